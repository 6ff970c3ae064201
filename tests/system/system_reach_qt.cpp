// SPDX-License-Identifier: GPL-3.0-or-later
// A file of the system's that includes Qt: the system is Qt-free, and so
// it must not compile (tests/CMakeLists.txt).
#include <QString>
