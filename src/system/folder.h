// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Folders walked one name at a time and files put into them, by the text
// files' one way of writing (system/textfile.h): for the launcher, which
// fills the player's folder, as root too.

#include <string>
#include <sys/types.h>

#include "system/file_error.h"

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
// of system/file_trust.h (the running user's own, or one whose owner owns
// the folder it leads to, outside a folder that anyone may write), and, for
// root, every folder from the first one of another user's on is that
// user's or root's. So no link and no folder swapped in on the way, in a
// race too, can take what root writes out of that user's folder. With
// `make`, a missing folder is made (never through a link), with the owner
// and group of the folder it is made in; as root past a user's folder, that
// user's, with the group of their last folder on the way, whoever owns the
// folders just above. Throws FileError: `refused` and why.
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
