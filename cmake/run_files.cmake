# SPDX-License-Identifier: GPL-3.0-or-later
# The files of a run folder, for the build, the install and the launcher:
# the pictures, replaced whenever the supplied ones differ, and the
# settings file, supplied once and from then on the player's.
set(VORNELS_PICTURES stro0.bmp stro1.bmp)
set(VORNELS_SETTINGS VORNEL.TXT)
