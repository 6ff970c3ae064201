// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as an intro picture, loaded from its file as
// the window's creation loads it. It either loads, within the bound of what
// a picture may decode to, or is refused with an error that names the file;
// nothing else may happen (a crash, a sanitizer's report, an allocation
// past -malloc_limit_mb). Built by the fuzz preset only:
//   cmake --preset fuzz && cmake --build --preset fuzz
//   mkdir -p /tmp/bitmaps && cp tests/fuzz/bitmap_seeds/* /tmp/bitmaps
//   build/fuzz/tests/fuzz_bitmap -max_total_time=300 -malloc_limit_mb=64 /tmp/bitmaps
// (the seeds are a few tiny pictures, one of each kind the reader takes).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include "toolkit/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const std::string name = (dir.path() + "/stro0.bmp").toStdString();
    {
        QFile file(QString::fromStdString(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Bitmap bitmap;
    try {
        bitmap.loadFromFile(name);
    } catch (const BitmapError& e) {
        if (std::string(e.what()).find(name) == std::string::npos || bitmap.width() != 0)
            std::abort();
        return 0;
    }
    if (bitmap.width() < 1 || bitmap.width() > 1024 || bitmap.height() < 1 || bitmap.height() > 1024) {
        std::fprintf(stderr, "loaded as %d x %d\n", bitmap.width(), bitmap.height());
        std::abort();
    }
    return 0;
}
