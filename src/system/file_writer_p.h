// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one way a file is written, which the text files' saves and the
// folder's copies share (system/textfile.h, system/folder.h).

#include <csignal>
#include <string>
#include <sys/types.h>

// Writes all of bytes, through short writes and interruptions; false with
// errno set when the file system refuses.
bool writeAll(int fd, const std::string& bytes);

// A file-size limit (ulimit -f, a quota) would kill the process with
// SIGXFSZ in the middle of the save; ignored while it writes, the write
// fails with EFBIG instead, as on a full disk.
class FileSizeSignalIgnored {
  public:
    FileSizeSignalIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &previous_);
    }
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &previous_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

  private:
    struct sigaction previous_ = {};
};

// Whether a name in a folder is that of a save's new file beside the file
// `base` (see replace), and so the leftover of a save that was killed.
bool isTemporaryOf(const std::string& entry, const std::string& base);

// How a replacement went: 0, or the errno of the step that failed, with no
// new file left; `noNewFile` when the folder took none.
struct Replaced {
    int error = 0;
    bool noNewFile = false;
};

// The one way a file is written: a new file beside `base` in the folder,
// of `mode` and, where the process may give it away, of that owner and
// group, flushed, and renamed over the name (with `keep` linked in, so that
// a file there by then stays; a file system without hard links gets the
// rename).
Replaced replace(int folder, const std::string& base, const std::string& bytes, mode_t mode, uid_t owner,
                 gid_t group, bool keep);
