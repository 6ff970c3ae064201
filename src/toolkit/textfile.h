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
// kept, so that a file of any size or content costs little. A link is
// followed only as writeLines follows it, and anything but a regular file
// is refused, with FileError.
std::vector<std::string> readLines(const std::string& name, int count);

// Replaces the file with these lines, each ending in CR LF. The new file is
// written beside the old one with its mode, owner and group, flushed to
// disk and renamed over it, so that a failure or a crash at any moment
// leaves the old file or the new one, whole. A link is followed to the
// regular file it names when it is the running user's own, or when its
// owner owns that file too, outside a folder that anyone may write (the
// kernel's protected-symlinks rule); any other link is refused and left as
// it is, and so is anything else under the name (a device, a folder). In a
// folder that takes no new file the old file is rewritten in place. A
// file-size limit fails the save as a full disk does. Raises FileError,
// naming the file and the reason, when the file cannot be written. Uses
// nothing of the window system.
void writeLines(const std::string& name, const std::vector<std::string>& lines);

// From now on a file-size limit (ulimit -f, a quota) makes a write fail
// with EFBIG, as a full disk does, instead of killing the process with
// SIGXFSZ: a save fails with its error, and a message to a log file at its
// limit is lost without ending the program. For the whole process, at its
// start.
void failWritesAtSizeLimit();

// Removes the new files of saves that were interrupted (killed) before
// they replaced the file: regular files named as writeLines names them,
// beside the file, of the running user or of the file's owner; never a
// link's target. Only while no save of another process can be under way
// (the folder's lock held). Returns how many it removed.
int removeLeftovers(const std::string& name);
