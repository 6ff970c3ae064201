// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/bitmap.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "toolkit/qt_bridge.h"

Bitmap::Bitmap() : image_(std::make_unique<QImage>()) {}
Bitmap::~Bitmap() = default;

static quint32 littleEndian32(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
           quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
}

// QImage accepts a truncated BMP and fills the missing rows with garbage, so
// the file's length is checked against what its header promises.
static bool wholeBitmap(const QByteArray& bytes)
{
    if (bytes.size() < 30 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const quint64 dataOffset = littleEndian32(bytes, 10);
    const qint32 width = qint32(littleEndian32(bytes, 18));
    const qint32 height = qint32(littleEndian32(bytes, 22));
    const quint16 bitsPerPixel = quint16(quint8(bytes[28]) | quint8(bytes[29]) << 8);
    const quint32 compression = bytes.size() >= 34 ? littleEndian32(bytes, 30) : 0;
    if (compression != 0 && compression != 3) // compressed rows have no fixed size
        return littleEndian32(bytes, 2) <= quint64(bytes.size());
    const quint64 rowBytes = (quint64(qAbs(width)) * bitsPerPixel + 31) / 32 * 4;
    return dataOffset + rowBytes * quint64(qAbs(height)) <= quint64(bytes.size());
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
    const QByteArray bytes = file.read(pictureLimit + 1); // a file that grows meanwhile stops here
    if (file.error() != QFileDevice::NoError)
        throw refuse(file.errorString().toStdString());
    return bytes;
}

void Bitmap::loadFromFile(const std::string& fileName)
{
    *image_ = QImage();
    const QByteArray bytes = readPicture(fileName);
    QImage loaded;
    if (bytes.size() <= pictureLimit && wholeBitmap(bytes)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "bmp");
        loaded = readImage(reader);
    }
    if (loaded.isNull())
        throw BitmapError("The picture file \"" + fileName + "\" is not a complete bitmap");
    *image_ = loaded.convertToFormat(QImage::Format_RGB32);
}

int Bitmap::width() const { return image_->width(); }
int Bitmap::height() const { return image_->height(); }
const QImage& Bitmap::image() const { return *image_; }
