// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The run folder of a test program, as the program's own: the working
// folder, holding copies of the files of assets/ that the test names.

#include <initializer_list>

#include <QDir>
#include <QFile>
#include <QString>

[[nodiscard]] inline bool enterRunFolder(const QString& path, std::initializer_list<const char*> assets)
{
    if (!QDir::setCurrent(path))
        return false;
    for (const char* name : assets)
        if (!QFile::copy(QString(ASSETS_DIR "/") + name, name))
            return false;
    return true;
}
