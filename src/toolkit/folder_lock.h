// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// One program per folder: a lock on the folder itself, held from its
// making to its end, so that a second start in the same folder can tell
// that the first one runs and leave its files alone. It is an flock on the
// folder opened for reading: it needs no file of its own (a folder that
// takes no new file is locked as well), it does not go with a file that a
// save replaces, and it dies with its process, however that ends.
class FolderLock {
  public:
    enum class State {
        Held,       // this process holds it
        Busy,       // another process holds it
        Unavailable // the folder cannot be locked (it cannot be read, a file system without locks)
    };

    explicit FolderLock(const std::string& folder = ".");
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }

    // The holder's window comes forward, where the window system lets a
    // program ask for it (X11); false when none was found.
    bool bringHolderForward() const;

  private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

// For a second start where the program already runs: the message on
// standard error and in a box, and the running one's window brought
// forward, before the box and once more after it.
void sayFolderBusy(const FolderLock& lock, int& argc, char** argv, const std::string& title,
                   const std::string& message);
