# SPDX-License-Identifier: GPL-3.0-or-later
# Copies the game's files from SOURCE into the run folder DEST without
# touching a settings file that is already there. The build's run folder
# and the test scripts' fresh ones are filled by it:
#   cmake -DSOURCE=<assets> -DDEST=<folder> -P cmake/fill_run_dir.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run_files.cmake)
file(MAKE_DIRECTORY ${DEST})
foreach(picture ${VORNELS_PICTURES})
    file(COPY_FILE ${SOURCE}/${picture} ${DEST}/${picture} ONLY_IF_DIFFERENT)
endforeach()
if(NOT EXISTS ${DEST}/${VORNELS_SETTINGS})
    file(COPY_FILE ${SOURCE}/${VORNELS_SETTINGS} ${DEST}/${VORNELS_SETTINGS})
endif()
