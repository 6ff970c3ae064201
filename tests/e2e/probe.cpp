// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end scripts' eyes: takes a screenshot of the X display and
// answers questions about the pixels of a picture, so that the scripts only
// start and drive the program. Coordinates are the picture's own; a
// rectangle is x y w h and must lie inside the picture. lib.sh tells the
// commands.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <xcb/xcb.h>

#include <QCryptographicHash>
#include <QImage>

namespace {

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
QRgb colour(const char* text)
{
    int r = 0, g = 0, b = 0;
    char rest = 0;
    if (std::sscanf(text, "%d,%d,%d%c", &r, &g, &b, &rest) != 3)
        die(std::string("not a colour r,g,b: ") + text);
    return qRgb(r, g, b);
}

std::string rgbText(QRgb p)
{
    return std::to_string(qRed(p)) + "," + std::to_string(qGreen(p)) + "," + std::to_string(qBlue(p));
}

// The root window of $DISPLAY as it shows now, the same pixels as
// ImageMagick's `import -window root`. Xvfb's screens of depth 24 keep a
// pixel in 32 bits, blue in the low byte: QImage's RGB32.
QImage grabScreen()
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
    QImage image(width, height, QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), data + std::ptrdiff_t(y) * width * 4, size_t(width) * 4);
    std::free(reply);
    xcb_disconnect(connection);
    return image;
}

QImage load(const char* file)
{
    QImage image(file);
    if (image.isNull())
        die(std::string("cannot read the picture ") + file);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The rectangle named by four arguments, inside the picture.
QRect rectangle(const QImage& image, char** at)
{
    const QRect r(number(at[0]), number(at[1]), number(at[2]), number(at[3]));
    if (r.isEmpty() || !image.rect().contains(r))
        die("the rectangle " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
            std::to_string(r.width()) + " " + std::to_string(r.height()) + " is not inside the " +
            std::to_string(image.width()) + " x " + std::to_string(image.height()) + " picture");
    return r;
}

// Calls f(x, y, pixel) for each pixel of r, row by row.
template <typename F> void each(const QImage& image, const QRect& r, F f)
{
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            f(x, y, line[x] | 0xff000000u);
    }
}

// The pixels of r as "count*RRGGBB" runs, e.g. "2*000000 60*A6CAF0".
std::string runs(const QImage& image, const QRect& r)
{
    std::string out;
    QRgb last = 0;
    int count = 0;
    const auto flush = [&] {
        char run[32];
        std::snprintf(run, sizeof run, "%s%d*%02X%02X%02X", out.empty() ? "" : " ", count, qRed(last),
                      qGreen(last), qBlue(last));
        out += run;
    };
    each(image, r, [&](int, int, QRgb p) {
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
long doubled(const QImage& image, const QRect& r)
{
    long differ = 0;
    each(image, r, [&](int x, int y, QRgb p) {
        const int sx = std::min(r.left() + (x - r.left()) / 2 * 2 + 1, r.right());
        const int sy = std::min(r.top() + (y - r.top()) / 2 * 2 + 1, r.bottom());
        differ += p != (image.pixel(sx, sy) | 0xff000000u);
    });
    return differ;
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
        // zlib's fastest level: these flat pictures still shrink a hundredfold.
        if (argc != 3 || !grabScreen().save(file, "PNG", 89))
            die(std::string("cannot write ") + file);
        return 0;
    }
    const QImage image = load(file);
    if (command == "size" && argc == 3) {
        std::printf("%dx%d\n", image.width(), image.height());
        return 0;
    }
    if (command == "pixel" && argc == 5) {
        const QPoint p(number(argv[3]), number(argv[4]));
        if (!image.rect().contains(p))
            die("the pixel is outside the picture");
        std::printf("%s\n", rgbText(image.pixel(p)).c_str());
        return 0;
    }
    if (argc < 7)
        usage();
    const QRect r = rectangle(image, argv + 3);
    if (command == "shows" && argc == 8) {
        const QRgb wanted = colour(argv[7]);
        bool found = false;
        each(image, r, [&](int, int, QRgb p) { found = found || p == wanted; });
        return found ? 0 : 1;
    }
    if (argc != 7)
        usage();
    if (command == "region") {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        each(image, r, [&](int, int, QRgb p) {
            const char rgb[3] = {char(qRed(p)), char(qGreen(p)), char(qBlue(p))};
            hash.addData(QByteArrayView(rgb, 3));
        });
        std::printf("%s\n", hash.result().toHex().constData());
    } else if (command == "colours") {
        std::set<QRgb> seen;
        each(image, r, [&](int, int, QRgb p) { seen.insert(p); });
        std::printf("%zu\n", seen.size());
    } else if (command == "runs") {
        std::printf("%s\n", runs(image, r).c_str());
    } else if (command == "mean") {
        // Rec. 709 luma, as ImageMagick's -colorspace gray.
        double sum = 0;
        each(image, r,
             [&](int, int, QRgb p) { sum += 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p); });
        std::printf("%.4f\n", sum / (255.0 * r.width() * r.height()));
    } else if (command == "doubled") {
        std::printf("%ld\n", doubled(image, r));
    } else {
        usage();
    }
    return 0;
}
