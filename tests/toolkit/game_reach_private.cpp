// SPDX-License-Identifier: GPL-3.0-or-later
// A game file that includes headers out of the game's reach, each known as
// such by its name or its folder, and none with Qt in it: a header of the
// toolkit's own (_p.h), one of the platform's, one of the system's own. It
// must not compile, and each must be refused (tests/CMakeLists.txt).
#include "platform/platform.h"
#include "system/fd_p.h"
#include "toolkit/screen_p.h"
