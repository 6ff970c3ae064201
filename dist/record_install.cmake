# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install`, before its first file (vornels_record_step
# begin) and after its last (end), in the install's own scope: the record
# of dist/CMakeLists.txt gains the files this install put and the folders
# it made, for the target uninstall. A staged install (DESTDIR, as cpack's)
# is no install of a player's and is not written down.

cmake_policy(VERSION 3.25)
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()
if(vornels_record_step STREQUAL "begin")
    if(DEFINED vornels_folders_made)
        return() # the first component of this install looked already
    endif()
    # The folders not there yet that the install will put files in, and
    # those above them up to the first one that is there.
    set(vornels_folders_made)
    foreach(dir ${vornels_install_dirs})
        cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
        while(NOT EXISTS "${dir}" AND NOT IS_SYMLINK "${dir}")
            list(APPEND vornels_folders_made "${dir}")
            cmake_path(GET dir PARENT_PATH dir)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES vornels_folders_made)
    return()
endif()

if(vornels_recorded OR NOT DEFINED vornels_folders_made)
    return() # written down by an earlier component of this install
endif()
set(vornels_recorded TRUE)
set(record "$ENV{VORNELS_INSTALL_RECORD}")
if(record STREQUAL "")
    set(record "${vornels_record_default}")
endif()
set(lines)
foreach(file ${CMAKE_INSTALL_MANIFEST_FILES})
    string(APPEND lines "file ${file}\n")
endforeach()
foreach(dir ${vornels_folders_made})
    if(IS_DIRECTORY "${dir}")
        string(APPEND lines "folder ${dir}\n")
    endif()
endforeach()
file(APPEND "${record}" "${lines}")
