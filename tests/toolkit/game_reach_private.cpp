// SPDX-License-Identifier: GPL-3.0-or-later
// A game file that includes a header only the toolkit uses, one without Qt
// in it: it must not compile (tests/CMakeLists.txt).
#include "toolkit/platform.h"
