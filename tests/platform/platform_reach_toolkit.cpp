// SPDX-License-Identifier: GPL-3.0-or-later
// A file of the platform's that includes a header of the toolkit's, one
// without Qt in it: the platform lies below the toolkit and reaches none
// of its headers, so it must not compile (tests/CMakeLists.txt).
#include "toolkit/colors.h"
