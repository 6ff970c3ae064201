# SPDX-License-Identifier: GPL-3.0-or-later
# Copies the game's files into its run folder without touching a settings
# file that is already there.
file(MAKE_DIRECTORY ${DEST})
foreach(picture stro0.bmp stro1.bmp)
    file(COPY_FILE ${SOURCE}/${picture} ${DEST}/${picture} ONLY_IF_DIFFERENT)
endforeach()
if(NOT EXISTS ${DEST}/VORNEL.TXT)
    file(COPY_FILE ${SOURCE}/VORNEL.TXT ${DEST}/VORNEL.TXT)
endif()
