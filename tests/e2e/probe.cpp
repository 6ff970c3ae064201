// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end scripts' eyes: takes a screenshot of the X display and
// answers questions about the pixels of a picture, or of the screen
// itself, so that the scripts only start and drive the program.
// Coordinates are the picture's own; a rectangle is x y w h and must lie
// inside the picture. lib.sh tells the commands. The scripts run it
// thousands of times, so it links only libxcb and libpng: loading Qt's
// libraries took longer than most questions take.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <png.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <zlib.h>

namespace {

using Pixel = uint32_t; // 0xRRGGBB

int red(Pixel p) { return int(p >> 16 & 0xff); }
int green(Pixel p) { return int(p >> 8 & 0xff); }
int blue(Pixel p) { return int(p & 0xff); }

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "probe: %s\n", message.c_str());
    std::exit(2);
}

int number(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0')
        die(std::string("not a number: ") + text);
    return int(value);
}

// "r,g,b", as the scripts write a colour.
Pixel colour(const char* text)
{
    int r = 0, g = 0, b = 0;
    char rest = 0;
    if (std::sscanf(text, "%d,%d,%d%c", &r, &g, &b, &rest) != 3)
        die(std::string("not a colour r,g,b: ") + text);
    return Pixel((r & 0xff) << 16 | (g & 0xff) << 8 | (b & 0xff));
}

std::string rgbText(Pixel p)
{
    return std::to_string(red(p)) + "," + std::to_string(green(p)) + "," + std::to_string(blue(p));
}

// PNG's numbers: four bytes, the most significant first.
void put32(std::string& to, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        to += char(v >> shift);
}

// A PNG chunk: its length, type, data and the CRC-32 of type and data.
void putChunk(std::string& png, const char* type, const std::string& data)
{
    put32(png, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A picture from a PNG file, or as a shot took it: `width` x `height`,
// of which the pixels from (`left`, `top`) on, `stride` in a row, are held.
struct Image {
    int width = 0, height = 0, left = 0, top = 0, stride = 0;
    std::unique_ptr<Pixel[]> pixels;
    Pixel at(int x, int y) const
    {
        return pixels[size_t(y - top) * size_t(stride) + size_t(x - left)] & 0xffffff;
    }
};

// The root window of $DISPLAY, read as ImageMagick's `import -window
// root` reads it.
struct Screen {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int width = 0, height = 0;

    Screen()
    {
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection))
            die("cannot open the display");
        const xcb_setup_t* setup = xcb_get_setup(connection);
        auto screens = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        const xcb_screen_t* screen = screens.data;
        int bitsPerPixel = 0;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == screen->root_depth)
                bitsPerPixel = f.data->bits_per_pixel;
        // Xvfb's screens of depth 24 keep a pixel in 32 bits, blue in the low byte.
        if (screen->root_depth != 24 || bitsPerPixel != 32 ||
            setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            die("the screen is not of depth 24 in 32-bit pixels");
        root = screen->root;
        width = screen->width_in_pixels;
        height = screen->height_in_pixels;
    }
    ~Screen() { xcb_disconnect(connection); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The pixels of a rectangle, row by row, in the reply (freed by the caller).
    xcb_get_image_reply_t* read(int x, int y, int w, int h) const
    {
        xcb_generic_error_t* error = nullptr;
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x),
                                              int16_t(y), uint16_t(w), uint16_t(h), ~0u),
                                &error);
        if (!reply || xcb_get_image_data_length(reply) < w * h * 4)
            die("the screen could not be read");
        return reply;
    }
};

// The screen as it shows now, written to FILE as an RGB PNG. The rows go
// unfiltered and deflated at zlib's fastest, a band of them at a time: a
// screenshot is mostly flat colour, and libpng's choice of a filter for
// each row, and the whole screen held three times over, took most of a
// shot's time. The picture is kept in `kept` too, when asked.
bool shoot(const char* file, Image* kept)
{
    const Screen screen;
    const int width = screen.width, height = screen.height;
    Pixel* keep = nullptr;
    if (kept) {
        kept->width = kept->stride = width;
        kept->height = height;
        kept->pixels = std::make_unique_for_overwrite<Pixel[]>(size_t(width) * size_t(height));
        keep = kept->pixels.get();
    }

    z_stream zip{};
    if (deflateInit(&zip, 1) != Z_OK)
        die("zlib would not start");
    std::string packed;
    std::vector<Bytef> row(size_t(1 + 3 * width)); // its first byte 0: no filter
    const auto pack = [&](int flush) {
        zip.next_in = row.data();
        zip.avail_in = uInt(row.size());
        do {
            const size_t done = packed.size();
            packed.resize(done + 65536);
            zip.next_out = reinterpret_cast<Bytef*>(packed.data() + done);
            zip.avail_out = 65536;
            deflate(&zip, flush);
            packed.resize(done + 65536 - zip.avail_out);
        } while (zip.avail_out == 0);
    };
    constexpr int band = 64;
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        xcb_get_image_reply_t* reply = screen.read(0, top, width, rows);
        const uint8_t* in = xcb_get_image_data(reply);
        if (keep)
            std::memcpy(keep + std::ptrdiff_t(top) * width, in, size_t(width) * size_t(rows) * 4);
        for (int y = 0; y < rows; ++y) {
            Bytef* out = row.data() + 1;
            for (int x = 0; x < width; ++x, in += 4) {
                *out++ = in[2];
                *out++ = in[1];
                *out++ = in[0];
            }
            pack(top + y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
        }
        std::free(reply);
    }
    deflateEnd(&zip);

    std::string header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, deflate, no filter, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    std::FILE* f = std::fopen(file, "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && written;
}

// The picture in a PNG file of any kind (weston's screenshots too).
Image load(const char* file)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file))
        die(std::string("cannot read the picture ") + file + ": " + png.message);
    // Blue, green, red and alpha in memory: a Pixel, with alpha on top.
    static_assert(std::endian::native == std::endian::little);
    png.format = PNG_FORMAT_BGRA;
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.stride = image.width;
    image.pixels = std::make_unique_for_overwrite<Pixel[]>(size_t(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, image.pixels.get(), 0, nullptr))
        die(std::string("cannot read the picture ") + file + ": " + png.message);
    return image;
}

struct Rect {
    int x, y, w, h;
};

// The rectangle named by four arguments, inside the picture.
Rect rectangle(const Image& image, char** at)
{
    const Rect r{number(at[0]), number(at[1]), number(at[2]), number(at[3])};
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > image.width || r.y + r.h > image.height)
        die("the rectangle " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) +
            " " + std::to_string(r.h) + " is not inside the " + std::to_string(image.width) + " x " +
            std::to_string(image.height) + " picture");
    return r;
}

// Calls f(x, y, pixel) for each pixel of r, row by row.
template <typename F> void each(const Image& image, const Rect& r, F f)
{
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            f(x, y, image.at(x, y));
}

// The pixels of r as "count*RRGGBB" runs, e.g. "2*000000 60*A6CAF0".
std::string runs(const Image& image, const Rect& r)
{
    std::string out;
    Pixel last = 0;
    int count = 0;
    const auto flush = [&] {
        char run[32];
        std::snprintf(run, sizeof run, "%s%d*%06X", out.empty() ? "" : " ", count, unsigned(last));
        out += run;
    };
    each(image, r, [&](int, int, Pixel p) {
        if (count > 0 && p != last) {
            flush();
            count = 0;
        }
        last = p;
        ++count;
    });
    flush();
    return out;
}

// How many pixels of r differ from r drawn again with each 2 x 2 block in
// the colour of one of its pixels (the lower right): 0 when the picture was
// drawn at half the resolution and scaled up.
long doubled(const Image& image, const Rect& r)
{
    const int right = r.x + r.w - 1, bottom = r.y + r.h - 1;
    long differ = 0;
    each(image, r, [&](int x, int y, Pixel p) {
        const int sx = std::min(r.x + (x - r.x) / 2 * 2 + 1, right);
        const int sy = std::min(r.y + (y - r.y) / 2 * 2 + 1, bottom);
        differ += p != image.at(sx, sy);
    });
    return differ;
}

// A fingerprint of r's pixels: 64-bit FNV-1a over their red, green and blue.
std::string fingerprint(const Image& image, const Rect& r)
{
    uint64_t hash = 0xcbf29ce484222325u;
    each(image, r, [&](int, int, Pixel p) {
        for (const int byte : {red(p), green(p), blue(p)})
            hash = (hash ^ uint64_t(byte)) * 0x100000001b3u;
    });
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: probe shoot SECONDS FILE [QUESTION ARGS...] | probe look SECONDS QUESTION ARGS...\n"
                 "       probe size FILE | probe pixel FILE X Y\n"
                 "       probe region|colours|runs|mean|doubled FILE X Y W H\n"
                 "       probe shows FILE X Y W H R,G,B\n");
    std::exit(2);
}

// The part of the screen that `probe QUESTION FILE ARGS...` asks about,
// as it shows now.
Image look(int argc, char** argv)
{
    const Screen screen;
    Image image;
    image.width = screen.width;
    image.height = screen.height;
    const std::string question = argv[1];
    if (question == "size")
        return image;
    if (argc < 5)
        usage();
    image.left = number(argv[3]);
    image.top = number(argv[4]);
    int w = 1, h = 1;
    if (question != "pixel") {
        if (argc < 7)
            usage();
        const Rect r = rectangle(image, argv + 3);
        w = r.w;
        h = r.h;
    } else if (image.left < 0 || image.top < 0 || image.left >= image.width || image.top >= image.height) {
        die("the pixel is outside the picture");
    }
    xcb_get_image_reply_t* reply = screen.read(image.left, image.top, w, h);
    image.stride = w;
    image.pixels = std::make_unique_for_overwrite<Pixel[]>(size_t(w) * size_t(h));
    std::memcpy(image.pixels.get(), xcb_get_image_data(reply), size_t(w) * size_t(h) * 4);
    std::free(reply);
    return image;
}

// The answer to `probe QUESTION FILE ARGS...` about the picture.
int answer(const Image& image, int argc, char** argv)
{
    const std::string command = argv[1];
    if (command == "size" && argc == 3) {
        std::printf("%dx%d\n", image.width, image.height);
        return 0;
    }
    if (command == "pixel" && argc == 5) {
        const int x = number(argv[3]), y = number(argv[4]);
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            die("the pixel is outside the picture");
        std::printf("%s\n", rgbText(image.at(x, y)).c_str());
        return 0;
    }
    if (argc < 7)
        usage();
    const Rect r = rectangle(image, argv + 3);
    if (command == "shows" && argc == 8) {
        const Pixel wanted = colour(argv[7]);
        bool found = false;
        each(image, r, [&](int, int, Pixel p) { found = found || p == wanted; });
        return found ? 0 : 1;
    }
    if (argc != 7)
        usage();
    if (command == "region") {
        std::printf("%s\n", fingerprint(image, r).c_str());
    } else if (command == "colours") {
        std::set<Pixel> seen;
        each(image, r, [&](int, int, Pixel p) { seen.insert(p); });
        std::printf("%zu\n", seen.size());
    } else if (command == "runs") {
        std::printf("%s\n", runs(image, r).c_str());
    } else if (command == "mean") {
        // Rec. 709 luma, as ImageMagick's -colorspace gray.
        double sum = 0;
        each(image, r,
             [&](int, int, Pixel p) { sum += 0.2126 * red(p) + 0.7152 * green(p) + 0.0722 * blue(p); });
        std::printf("%.4f\n", sum / (255.0 * r.w * r.h));
    } else if (command == "doubled") {
        std::printf("%ld\n", doubled(image, r));
    } else {
        usage();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        usage();
    const bool shooting = std::strcmp(argv[1], "shoot") == 0;
    if (!shooting && std::strcmp(argv[1], "look") != 0)
        return answer(load(argv[2]), argc, argv);
    // shoot SECONDS FILE [QUESTION ARGS...], look SECONDS QUESTION ARGS...:
    // ended by SIGALRM if the display does not answer in time.
    if (argc < 4)
        usage();
    alarm(unsigned(std::max(1, number(argv[2]))));
    if (!shooting) {
        // The question about the screen itself, reading only what it asks about.
        std::vector<char*> asked{argv[0], argv[3], const_cast<char*>("the screen")};
        asked.insert(asked.end(), argv + 4, argv + argc);
        return answer(look(int(asked.size()), asked.data()), int(asked.size()), asked.data());
    }
    const char* file = argv[3];
    Image shot;
    if (!shoot(file, argc > 4 ? &shot : nullptr))
        die(std::string("cannot write ") + file);
    if (argc == 4)
        return 0;
    // The question about the shot just taken, from the picture in memory.
    std::vector<char*> asked{argv[0], argv[4], argv[3]};
    asked.insert(asked.end(), argv + 5, argv + argc);
    return answer(shot, int(asked.size()), asked.data());
}
