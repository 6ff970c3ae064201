// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// One program per folder: a lock held from its making to the program's end,
// so that a second start in the same folder can tell that the first one
// runs and leave its files alone. It dies with its process, however that
// ends, and only those who may write the folder can take it, so that a
// neighbour who can merely read the folder cannot keep its owner out.
//
// It is a POSIX write lock (fcntl) on a lock file of the program's own in
// the folder, made with mode 0600, which only its owner (and root) can open
// at all: a read lock, which anyone who could read the file might take,
// would keep the write lock out as well. A link in its place, a file of
// another user or one that others may open is not trusted, and no lock is
// had. Where the folder takes no new file and the lock file is not there,
// the kept file, which is then rewritten in place and so keeps its inode,
// is locked instead, by its open file description (a POSIX lock would go
// with the first close of any of the process's descriptors of that file).
//
// A held lock is not yet a running program: Busy only when the holder is
// this program, run by this user, in this folder, or a holder of the lock
// file that the kernel hides (in a PID namespace that this process cannot
// see), which, since only the player and root may open that file, is the
// player's own; any other holder is named in why(), and the state is
// Unavailable.
//
// Held on the lock file, it is kept while the program runs: should that
// file be removed or replaced, the lock is taken again on what stands under
// its name then (a new lock file where none does), so that a second start
// still finds the program running.
//
// One per folder in a process: the POSIX lock belongs to the process, and
// goes with any descriptor of the lock file that the process closes.
class FolderLock {
  public:
    enum class State {
        Held,       // this process holds it
        Busy,       // this program runs in the folder and holds it
        Unavailable // no lock: why() says why (another holds it, or it cannot be had)
    };

    // `lockName` and `keptFile` are names in `folder`.
    FolderLock(const std::string& lockName, const std::string& keptFile, const std::string& folder = ".");
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    // Why there is no lock, for a message; empty unless Unavailable.
    const std::string& why() const { return why_; }
    // The running program's process, when Busy; 0 when it is out of sight.
    long holder() const { return holder_; }

    // The holder's window comes forward, where the window system lets a
    // program ask for it (X11); false when none was found.
    bool bringHolderForward() const;

    // A descriptor that turns readable when the lock file changes, for the
    // event loop to wait on; -1 when the lock is not on a lock file.
    int changes() const { return changes_; }
    // Once changes() is readable: the lock kept, taken again on the file
    // now under its name where it was removed or replaced. False when it
    // cannot be had again: why() says why, and the state is Unavailable.
    bool keep();

  private:
    void watch();

    std::string lockName_, keptFile_, folder_;
    int dir_ = -1;     // the folder, held open
    int fd_ = -1;      // the locked file
    int changes_ = -1; // inotify's, on the locked lock file
    int watched_ = -1;
    std::vector<int> spares_; // other descriptors of the locked file, which must stay open
    State state_ = State::Unavailable;
    long holder_ = 0;
    std::string why_;
};

// For a second start where the program already runs: the message on
// standard error and in a box, and the running one's window brought
// forward, before the box and once more after it; for a running one out of
// sight, the message says that its window cannot be.
void sayFolderBusy(const FolderLock& lock, int& argc, char** argv, const std::string& message);

// For a start without the lock: the message and why there is none, on
// standard error; the program goes on.
void sayFolderUnlocked(const FolderLock& lock, const std::string& message);
