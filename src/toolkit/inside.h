// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every header that only the toolkit uses includes this one. The build
// defines VORNELS_TOOLKIT_INSIDE for the toolkit's own sources and tests
// alone (vornels_toolkit_inside), as it gives Qt's headers to them alone:
// a game file that includes such a header does not compile.
#ifndef VORNELS_TOOLKIT_INSIDE
#error "a header of the toolkit's own: the game includes only the toolkit's public headers"
#endif
