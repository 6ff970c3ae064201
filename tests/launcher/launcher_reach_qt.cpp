// SPDX-License-Identifier: GPL-3.0-or-later
// A file of the launcher's that includes the toolkit and Qt: the launcher
// is Qt-free and shows a box only through the module it loads for it, so
// it must not compile, and each must be refused (tests/CMakeLists.txt).
// The toolkit first: a header not found ends the compilation.
// clang-format off
#include "toolkit/application.h"
#include <QString>
// clang-format on
