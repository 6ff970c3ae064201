// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher/box.h"

#include <type_traits>

#include "about.h"
#include "toolkit/application.h"

extern "C" [[gnu::visibility("default")]] void vornelsShowBox(int* argc, char** argv, const char* message)
{
    nameProgram(aboutProgram);
    reportErrorBeforeStart(*argc, argv, message);
}

// The entry as the launcher calls it.
static_assert(std::is_same_v<decltype(vornelsShowBox), ShowBox>);
