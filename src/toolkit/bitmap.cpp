// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/bitmap.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "toolkit/qt_bridge_p.h"

Bitmap::Bitmap() : image_(std::make_unique<QImage>()) {}
Bitmap::~Bitmap() = default;

static quint32 littleEndian32(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
           quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
}

// What a picture may decode to, each way: the game's are tiles of a few
// dozen pixels, and at this bound a picture costs at most 4 MB. The file's
// size says nothing of it, since compressed rows can be kilobytes that
// decode to a hundred megabytes.
constexpr qint64 pictureSideLimit = 1024;

// What a bitmap's header says of its picture.
struct BitmapHeader {
    quint64 dataOffset = 0, fileSize = 0;
    qint64 width = 0, height = 0; // the height's sign only says which row comes first
    quint32 bitsPerPixel = 0, compression = 0;
};

static std::optional<BitmapHeader> readHeader(const QByteArray& bytes)
{
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    BitmapHeader header;
    header.fileSize = littleEndian32(bytes, 2);
    header.dataOffset = littleEndian32(bytes, 10);
    const auto word = [&](int at) { return quint32(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
    if (littleEndian32(bytes, 14) == 12) { // the old header, of 16-bit sizes
        header.width = qint16(word(18));
        header.height = qint16(word(20));
        header.bitsPerPixel = word(24);
        return header;
    }
    if (bytes.size() < 34)
        return std::nullopt;
    header.width = qint32(littleEndian32(bytes, 18));
    header.height = qint32(littleEndian32(bytes, 22));
    header.bitsPerPixel = word(28);
    header.compression = littleEndian32(bytes, 30);
    return header;
}

static bool withinPictureLimit(qint64 width, qint64 height)
{
    return std::abs(width) <= pictureSideLimit && std::abs(height) <= pictureSideLimit;
}

// QImage accepts a truncated BMP and fills the missing rows with garbage, so
// the file's length is checked against what its header promises.
static bool wholeBitmap(const QByteArray& bytes, const BitmapHeader& header)
{
    if (header.compression != 0 && header.compression != 3) // compressed rows have no fixed size
        return header.fileSize <= quint64(bytes.size());
    const quint64 rowBytes = (quint64(std::abs(header.width)) * header.bitsPerPixel + 31) / 32 * 4;
    return header.dataOffset + rowBytes * quint64(std::abs(header.height)) <= quint64(bytes.size());
}

// A picture is read only from a regular file of sane size: a pipe would
// wait for ever, a device such as /dev/zero never ends.
constexpr qint64 pictureLimit = 8 * 1024 * 1024;

static QByteArray readPicture(const std::string& fileName)
{
    const auto refuse = [&](const std::string& why) {
        return BitmapError("Cannot open the picture file \"" + fileName + "\": " + why);
    };
    // Opened without waiting, then looked at: what is checked is what is read.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw refuse(std::strerror(errno));
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw refuse("it is not a regular file");
    }
    if (status.st_size > pictureLimit) {
        ::close(fd);
        throw refuse("it is larger than " + std::to_string(pictureLimit / (1024 * 1024)) + " MB");
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw refuse(file.errorString().toStdString());
    }
    // As much as the file holds, not a buffer of the limit's size for every
    // picture; a file that grows meanwhile stops past the limit.
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size) + 1);
    while (bytes.size() <= pictureLimit) {
        const QByteArray part = file.read(std::min<qint64>(pictureLimit + 1 - bytes.size(), 1 << 16));
        if (part.isEmpty())
            break;
        bytes += part;
    }
    if (file.error() != QFileDevice::NoError)
        throw refuse(file.errorString().toStdString());
    return bytes;
}

// Nothing is decoded before the header's size is known to be within the
// bound, as the header is read both here and by Qt's own reader.
void Bitmap::loadFromFile(const std::string& fileName)
{
    *image_ = QImage();
    const QByteArray bytes = readPicture(fileName);
    const std::optional<BitmapHeader> header = readHeader(bytes);
    const auto notWhole = [&] {
        return BitmapError("The picture file \"" + fileName + "\" is not a complete bitmap");
    };
    if (!header || bytes.size() > pictureLimit)
        throw notWhole();
    const auto tooLarge = [&](qint64 width, qint64 height) {
        return BitmapError("The picture file \"" + fileName + "\" is " + std::to_string(std::abs(width)) +
                           " x " + std::to_string(std::abs(height)) + " pixels, larger than the " +
                           std::to_string(pictureSideLimit) + " x " + std::to_string(pictureSideLimit) +
                           " a picture may be");
    };
    if (!withinPictureLimit(header->width, header->height))
        throw tooLarge(header->width, header->height);
    if (!wholeBitmap(bytes, *header))
        throw notWhole();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size(); // as Qt's reader reads the header
    if (!withinPictureLimit(size.width(), size.height()))
        throw tooLarge(size.width(), size.height());
    const QImage loaded = readImage(reader);
    if (loaded.isNull())
        throw notWhole();
    *image_ = loaded.convertToFormat(QImage::Format_RGB32);
}

int Bitmap::width() const { return image_->width(); }
int Bitmap::height() const { return image_->height(); }
const QImage& Bitmap::image() const { return *image_; }
