// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one rule of which files and links are trusted, and of when two looks
// at a name saw the same file: for the text files, the folder walk, the
// folder's lock and the launcher alike. Outside input, the player's own
// folder too: what another user planted there must not aim a read, a save
// or a lock at a file that is not theirs.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// Whether two looks at files (stat) saw the same one: one device, one inode.
bool sameFile(const struct stat& a, const struct stat& b);

// Why a link may not be followed, or nothing when it may: `link` looked at
// itself, the file or folder it leads to, and the folder it stands in. As
// the kernel's protected-symlinks rule has it: the running user's own link
// is followed, and another's only to a file or folder of that same user,
// never in a folder that anyone may write (such as /tmp) unless the link is
// that folder's owner's. So a link planted by someone else cannot aim a
// save or a read at a file that is not the planter's own.
std::string distrustFolderLink(const struct stat& link, const struct stat& target, const struct stat& folder);
// For a link to a file, also: only root follows another user's link at all.
// Anyone else's save would make the file theirs, and the link from then on
// one to a file not its owner's.
std::string distrustFileLink(const struct stat& link, const struct stat& target, const struct stat& folder);

// Why a file may not hold a lock that only its owner can take, or nothing
// when it may: a plain file, of the running user or of the folder's owner
// (what root makes in a user's folder is that user's), that nobody else
// may open, not even to read it, since a read lock would keep the write
// lock out as well. `shown` names the file in the reason.
std::string distrustLockFile(const struct stat& file, const struct stat& folder, const std::string& shown);

// A user by name, or by number where the system knows no name: how a
// reason names the owner of what it does not trust.
std::string userName(uid_t uid);
