// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// Raised when a file cannot be opened, read or written; its text names the
// file and says why, for the error box.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Text files by relative name, found in the working directory.
bool fileExists(const std::string& name);

// The first `count` lines of the file. A line ends at LF, with or without a
// CR before it; a line past the end of the file reads as empty. Only the
// first 64 KB of the file are read and only the first 4 KB of a line are
// kept, so that a file of any size or content costs little.
std::vector<std::string> readLines(const std::string& name, int count);

// Replaces the file with these lines, each ending in CR LF. The new file is
// written beside the old one with its mode, owner and group, flushed to
// disk and renamed over it, so that a failure or a crash at any moment
// leaves the old file or the new one, whole. A link is followed to the
// regular file it names; anything else under the name (a device, a folder)
// is refused. In a folder that takes no new file the old file is rewritten
// in place. Raises FileError, naming the file and the reason, when the file
// cannot be written. Uses nothing of the window system.
void writeLines(const std::string& name, const std::vector<std::string>& lines);
