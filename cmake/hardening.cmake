# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening a distribution's package build gives, by default and each
# flag only where the compiler and linker take it: fortified functions in
# optimised builds, the stack protector, the platform's control-flow
# protection, and full RELRO with immediate binding. The flags go before
# the packager's own (CXXFLAGS, LDFLAGS), so that theirs win where they
# differ; CPPFLAGS, which CMake does not read, is taken too.
# -DVORNELS_HARDENING=OFF leaves out ours.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

# Read once, at the first configure, as CMake reads CXXFLAGS into CMAKE_CXX_FLAGS.
set(VORNELS_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING "Preprocessor flags; CPPFLAGS at the first configure")
separate_arguments(cppflags UNIX_COMMAND "${VORNELS_CPPFLAGS}")
add_compile_options(${cppflags})

option(VORNELS_HARDENING "Harden the programs: fortify, stack protector, RELRO with immediate binding" ON)
if(NOT VORNELS_HARDENING)
    return()
endif()

set(wanted -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    list(APPEND wanted -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    list(APPEND wanted -mbranch-protection=standard)
endif()
set(compile_flags)
foreach(flag IN LISTS wanted)
    string(MAKE_C_IDENTIFIER "VORNELS_HAVE${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
        list(APPEND compile_flags ${flag})
    endif()
endforeach()
list(JOIN compile_flags " " compile_flags)
string(PREPEND CMAKE_CXX_FLAGS "${compile_flags} ")

check_linker_flag(CXX "LINKER:-z,relro,-z,now" VORNELS_HAVE_RELRO_NOW)
if(VORNELS_HAVE_RELRO_NOW)
    foreach(kind EXE SHARED MODULE)
        string(PREPEND CMAKE_${kind}_LINKER_FLAGS "-Wl,-z,relro,-z,now ")
    endforeach()
endif()

# _FORTIFY_SOURCE works only with optimisation (glibc warns without), and is
# left to whoever sets it already: the packager's flags, or a compiler that
# defines it itself. The sanitizers check the same calls their own way and
# clash with it.
# optimised(FLAGS OUT): whether the last -O of FLAGS asks for optimisation.
function(optimised flags out)
    string(REGEX MATCHALL "(^| )-O[^ ]*" levels " ${flags}")
    list(POP_BACK levels level)
    if(level AND NOT level MATCHES "-O0$")
        set(${out} ON PARENT_SCOPE)
    else()
        set(${out} OFF PARENT_SCOPE)
    endif()
endfunction()
set(CMAKE_REQUIRED_FLAGS -O2)
check_cxx_source_compiles([[
#ifdef _FORTIFY_SOURCE
#error "_FORTIFY_SOURCE predefined"
#endif
int main() {}]] VORNELS_FORTIFY_UNSET)
unset(CMAKE_REQUIRED_FLAGS)
if(VORNELS_FORTIFY_UNSET AND NOT "${CMAKE_CXX_FLAGS} ${VORNELS_CPPFLAGS}" MATCHES "_FORTIFY_SOURCE|-fsanitize=")
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(multi_config)
        set(configs ${CMAKE_CONFIGURATION_TYPES})
    else()
        set(configs "${CMAKE_BUILD_TYPE}")
    endif()
    set(fortified)
    foreach(config IN LISTS configs)
        string(TOUPPER "${config}" upper)
        optimised("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}}" config_optimised)
        if(config_optimised)
            list(APPEND fortified "${config}")
        endif()
    endforeach()
    if(NOT multi_config AND fortified)
        add_compile_definitions(_FORTIFY_SOURCE=2)
    elseif(fortified)
        list(JOIN fortified "," fortified)
        add_compile_definitions($<$<CONFIG:${fortified}>:_FORTIFY_SOURCE=2>)
    endif()
endif()
