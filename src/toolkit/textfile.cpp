// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

constexpr qint64 readLimit = 64 * 1024;
constexpr qsizetype lineLimit = 4 * 1024;

static QString qName(const std::string& name) { return QString::fromStdString(name); }

bool fileExists(const std::string& name) { return QFileInfo(qName(name)).isFile(); }

std::vector<std::string> readLines(const std::string& name, int count)
{
    QFile file(qName(name));
    if (!file.open(QIODevice::ReadOnly))
        throw FileError("Cannot open the file \"" + name + "\": " + file.errorString().toStdString());
    const QByteArray bytes = file.read(readLimit);
    if (file.error() != QFileDevice::NoError)
        throw FileError("Cannot read the file \"" + name + "\": " + file.errorString().toStdString());
    std::vector<std::string> lines;
    qsizetype start = 0;
    while (int(lines.size()) < count) {
        if (start >= bytes.size()) {
            lines.emplace_back();
            continue;
        }
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype length = end - start;
        if (length > 0 && bytes[end - 1] == '\r')
            --length;
        lines.emplace_back(bytes.constData() + start, size_t(std::min(length, lineLimit)));
        start = end + 1;
    }
    return lines;
}

void writeLines(const std::string& name, const std::vector<std::string>& lines)
{
    QByteArray bytes;
    for (const std::string& line : lines)
        bytes += QByteArray::fromStdString(line) + "\r\n";
    QSaveFile file(qName(name));
    const auto failed = [&] {
        return FileError("Cannot write the file \"" + name + "\": " + file.errorString().toStdString());
    };
    // Unbuffered, so that a failed write is seen here: QSaveFile does not
    // notice one that happens while its buffer is flushed, and would then
    // put an empty file in the old one's place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failed();
    if (file.write(bytes) != bytes.size()) {
        const FileError error = failed();
        file.cancelWriting();
        throw error;
    }
    // commit() flushes the new file to disk before it takes the old one's name.
    if (!file.commit())
        throw failed();
}
