// SPDX-License-Identifier: GPL-3.0-or-later
// A game file that includes the toolkit's public headers and the system's,
// built as the other one is: it must compile, so that the other's failure
// is the headers' own (tests/CMakeLists.txt).
#include "system/textfile.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
