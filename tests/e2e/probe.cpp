// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end scripts' eyes: takes a screenshot of the X display and
// answers questions about the pixels of a picture, so that the scripts only
// start and drive the program. Coordinates are the picture's own; a
// rectangle is x y w h and must lie inside the picture. lib.sh tells the
// commands.
// The scripts run it thousands of times, so it links only libxcb and
// libpng: Qt's libraries took longer to load than most questions take.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <png.h>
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

// A PNG chunk: its length, type, data and the CRC-32 of type and data.
void putChunk(std::string& png, const char* type, const std::string& data)
{
    const auto put32 = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png += char(v >> shift);
    };
    put32(uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    put32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// The root window of $DISPLAY as it shows now, the same pixels as
// ImageMagick's `import -window root`, written to FILE as an RGB PNG. The
// rows go unfiltered and deflated at zlib's fastest: a screenshot is mostly
// flat colour, and libpng's choice of a filter for each row took most of a
// shot's time.
bool shoot(const char* file)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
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
    const int width = screen->width_in_pixels, height = screen->height_in_pixels;
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          uint16_t(width), uint16_t(height), ~0u),
                            &error);
    if (!reply || xcb_get_image_data_length(reply) < width * height * 4)
        die("the screen could not be read");
    const uint8_t* in = xcb_get_image_data(reply);
    std::vector<Bytef> rows(size_t(1 + 3 * width) * size_t(height));
    Bytef* out = rows.data();
    for (int y = 0; y < height; ++y) {
        *out++ = 0; // no filter
        for (int x = 0; x < width; ++x, in += 4) {
            *out++ = in[2];
            *out++ = in[1];
            *out++ = in[0];
        }
    }
    std::free(reply);
    xcb_disconnect(connection);

    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, rows.data(), uLong(rows.size()), 1) != Z_OK)
        die("the screen could not be compressed");
    packed.resize(packedSize);
    std::string header;
    for (const uint32_t v : {uint32_t(width), uint32_t(height)})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char(v >> shift);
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

// A picture read from a PNG file of any kind (weston's screenshots too).
struct Image {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;
    Pixel at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xffffff; }
};

Image load(const char* file)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file))
        die(std::string("cannot read the picture ") + file + ": " + png.message);
    png.format = PNG_FORMAT_BGRA; // a 32-bit 0xAARRGGBB in this byte order
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.pixels.resize(size_t(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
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
    std::fprintf(stderr, "usage: probe shoot FILE | probe size FILE | probe pixel FILE X Y\n"
                         "       probe region|colours|runs|mean|doubled FILE X Y W H\n"
                         "       probe shows FILE X Y W H R,G,B\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        usage();
    const std::string command = argv[1];
    const char* file = argv[2];
    if (command == "shoot") {
        if (argc != 3 || !shoot(file))
            die(std::string("cannot write ") + file);
        return 0;
    }
    const Image image = load(file);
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
        each(image, r, [&](int, int, Pixel p) { sum += 0.2126 * red(p) + 0.7152 * green(p) + 0.0722 * blue(p); });
        std::printf("%.4f\n", sum / (255.0 * r.w * r.h));
    } else if (command == "doubled") {
        std::printf("%ld\n", doubled(image, r));
    } else {
        usage();
    }
    return 0;
}
