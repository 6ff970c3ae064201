// SPDX-License-Identifier: GPL-3.0-or-later
// How a run folder is filled, one rule for the launcher's folder in the
// player's home and, through the build's tool fill_run_dir, for the build's
// and the test scripts' folders: made if missing, the supplied settings file
// put in once and from then on the player's, the pictures replaced whenever
// the supplied ones differ.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "system/folder.h"

// Throws a FileError: `what`, and why.
[[noreturn]] void fail(const std::string& what, const std::error_code& error);

// Fills `folder` from the supplied files in `data`, and returns it held
// open, so that the game can be started in the very folder that was
// filled. Throws FileError, or std::filesystem::filesystem_error, when it
// cannot.
Folder fillRunFolder(const std::filesystem::path& data, const std::filesystem::path& folder);
