// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <sys/types.h>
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
// regular file it names when it is the running user's own, or, for root,
// when its owner owns that file too, outside a folder that anyone may write
// (the kernel's protected-symlinks rule). Only root can give the new file
// back to the old one's owner: anyone else's first save would make the file
// theirs, and the link from then on one to a file not its owner's, so they
// follow no other user's link at all. Any other link is refused and left as
// it is, and so is anything else under the name (a device, a folder). A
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

// A folder held open by its descriptor: what is done inside it stays
// inside it, whatever becomes of its path meanwhile.
class Folder {
  public:
    explicit Folder(int fd = -1) : fd_(fd) {}
    Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Folder& operator=(Folder&&) = delete;
    ~Folder();
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Opens the folder at `path` one name at a time, each without following a
// link: a link on the way is followed only by the protected-symlinks rule
// (the running user's own, or one whose owner owns the folder it leads to,
// outside a folder that anyone may write), and, for root, every folder from
// the first one of another user's on is that user's or root's. So no link
// and no folder swapped in on the way, in a race too, can take what root
// writes out of that user's folder. With `make`, a missing folder is made
// (never through a link), with the owner and group of the folder it is made
// in; as root past a user's folder, that user's, with the group of their
// last folder on the way, whoever owns the folders just above. Throws
// FileError: `refused` and why.
Folder openFolder(const std::string& path, bool make, const std::string& refused);

// Puts `bytes` under `name` in the folder the way writeLines saves: a new
// file beside it, of `mode`, owned by `owner` and `group` where the process
// may give it away (as root), flushed and renamed over the name, so that
// whatever stood there (a planted link) is replaced, never written through;
// with `keep`, linked in instead, so that a file there by then is kept. A
// file-size limit fails it as a full disk does. Throws FileError: `refused`
// and why, leaving no new file.
void putFile(const Folder& folder, const std::string& name, const std::string& bytes, mode_t mode,
             uid_t owner, gid_t group, bool keep, const std::string& refused);
