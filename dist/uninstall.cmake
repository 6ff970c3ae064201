# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DRECORD_DEFAULT=FILE -P uninstall.cmake, the target uninstall:
# removes the files that the installs written down in the record put (the
# record is FILE, or $VORNELS_INSTALL_RECORD), then the folders they made,
# each once it is empty and never one that still holds anything, such as the
# player's folder. What cannot be removed stays in the record, and the
# uninstall fails saying what; the rest leaves it (the record is removed,
# or emptied).

cmake_policy(VERSION 3.25)
set(record "$ENV{VORNELS_INSTALL_RECORD}")
if(record STREQUAL "")
    set(record "${RECORD_DEFAULT}")
endif()
if(NOT EXISTS "${record}")
    message(STATUS "Nothing to uninstall: no install is written down in ${record}")
    return()
endif()
file(STRINGS "${record}" lines)
set(files)
set(folders)
foreach(line IN LISTS lines)
    if(line MATCHES "^file (/.+)$")
        list(APPEND files "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^folder (/.+)$")
        list(APPEND folders "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(REMOVE_DUPLICATES files)
list(REMOVE_DUPLICATES folders)

set(kept "")
set(failed "")
foreach(file IN LISTS files)
    if(IS_DIRECTORY "${file}" AND NOT IS_SYMLINK "${file}")
        continue() # no longer the file installed there
    endif()
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
        if(EXISTS "${file}" OR IS_SYMLINK "${file}")
            string(APPEND kept "file ${file}\n")
            list(APPEND failed "${file}")
        endif()
    endif()
endforeach()
# Deepest first: a folder's path sorts after those of the folders above it.
list(SORT folders ORDER DESCENDING)
foreach(dir IN LISTS folders)
    if(NOT IS_DIRECTORY "${dir}" OR IS_SYMLINK "${dir}")
        continue()
    endif()
    # rmdir removes only an empty folder, in one step: nothing put there
    # meanwhile is lost.
    execute_process(COMMAND rmdir -- "${dir}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
        message(STATUS "Removing ${dir}/")
    elseif(failed)
        string(APPEND kept "folder ${dir}\n") # for when its files can go
    else()
        message(STATUS "Keeping ${dir}/, which holds files the install did not put there")
    endif()
endforeach()

if(kept STREQUAL "")
    # Emptied where its folder is not the uninstaller's to remove it from.
    file(REMOVE "${record}")
    if(EXISTS "${record}")
        file(WRITE "${record}" "")
    endif()
else()
    file(WRITE "${record}" "${kept}")
    list(JOIN failed "\n  " failed)
    message(FATAL_ERROR "Could not remove (kept in ${record}):\n  ${failed}")
endif()
