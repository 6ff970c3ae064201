// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "system/file_error.h"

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
// regular file it names when it is the running user's own, or, for root,
// when its owner owns that file too, outside a folder that anyone may write
// (the kernel's protected-symlinks rule, system/file_trust.h). Only root
// can give the new file back to the old one's owner: anyone else's first
// save would make the file theirs, and the link from then on one to a file
// not its owner's, so they follow no other user's link at all. Any other
// link is refused and left as it is, and so is anything else under the
// name (a device, a folder). A
// file that could not be written in place (made read-only by its owner,
// another user's that the process may not write, on a read-only file
// system) is refused and left as it is, never replaced. Where no new file
// can be renamed over the old one (a shared folder that takes no new file,
// another user's file in a sticky folder such as /tmp) the old file is
// rewritten in place. A file-size limit fails the save as a full disk does.
// Raises FileError, naming the file and the reason, when the file cannot be
// written. Uses nothing of the window system.
void writeLines(const std::string& name, const std::vector<std::string>& lines);

// What writeLines would raise for the file as things stand, by the same
// rule, before anything is written; empty when the save can be made. So a
// start can say what its end would find (all but a full disk and the like).
std::string whySaveFails(const std::string& name);

// From now on a file-size limit (ulimit -f, a quota) makes a write fail
// with EFBIG, as a full disk does, instead of killing the process with
// SIGXFSZ: a save fails with its error, and a message to a log file at its
// limit is lost without ending the program. For the whole process, at its
// start.
void failWritesAtSizeLimit();

// Removes the new files of saves that were interrupted (killed) before
// they replaced the file: regular files named exactly as a save names its
// new file beside this one (".NAME.saving~" and twelve letters or digits,
// a name nobody gives a file of their own), of the running user or of the
// file's owner; never a link's target. Only while no save of another
// process can be under way (the folder's lock held). Returns how many it
// removed.
int removeLeftovers(const std::string& name);
