// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "system/fd_p.h"
#include "system/file_trust.h"
#include "system/file_writer_p.h"

Folder::~Folder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// The walk of a folder's path: what a refusal says first, the links it has
// followed (against a loop), and, for root, the user whose folders these are.
struct Walk {
    const std::string& refused;
    int links = 0;
    uid_t user = 0;  // none yet: only root's so far
    gid_t group = 0; // the group of the user's last folder on the way

    [[noreturn]] void fail(const std::string& why) const { throw FileError(refused + why); }

    // As root, each folder from the first one of another user's on must be
    // that user's or root's.
    void owned(const struct stat& folder, const std::string& shown)
    {
        if (::geteuid() != 0 || folder.st_uid == 0)
            return;
        if (user == 0)
            user = folder.st_uid;
        else if (folder.st_uid != user)
            fail("the folder " + shown + " on the way belongs to another user than the folders before it");
        group = folder.st_gid;
    }

    // Whom a folder made in `parent` goes to: as root past a user's folder,
    // that user, with the group of their last folder, whoever owns the
    // folders just above (a ~/.local of root's); else the parent's owner and
    // group.
    std::pair<uid_t, gid_t> heir(const struct stat& parent) const
    {
        return user != 0 ? std::pair(user, group) : std::pair(parent.st_uid, parent.st_gid);
    }
};

// A folder made by root in another user's folder would be root's, and its
// owner could not use it: it is given to `owner`, if it is still the one
// just made. Whether it changed hands.
bool takeOwnerOf(int made, const struct stat& st, const std::pair<uid_t, gid_t>& owner)
{
    // A player may not give a folder away: it stays theirs.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_uid != owner.first || st.st_gid != owner.second) &&
           ::fchownat(made, "", owner.first, owner.second, AT_EMPTY_PATH) == 0;
}

// The folder that `path` leads to from the folder `from` (or from the root),
// opened for its path only, one name at a time.
Fd walkTo(int from, const std::string& path, bool make, Walk& walk)
{
    const bool absolute = !path.empty() && path[0] == '/';
    Fd folder(::openat(absolute ? AT_FDCWD : from, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat folderSt = {};
    if (folder.get() < 0 || ::fstat(folder.get(), &folderSt) != 0)
        walk.fail(std::strerror(errno));
    std::string shown = absolute ? "/" : "";
    walk.owned(folderSt, absolute ? shown : ".");
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        shown += (shown.empty() || shown.back() == '/' ? "" : "/") + name;
        Fd next(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        bool made = false;
        if (next.get() < 0 && errno == ENOENT && make) {
            made = ::mkdirat(folder.get(), name.c_str(), 0777) == 0;
            if (!made && errno != EEXIST)
                walk.fail(std::strerror(errno));
            next = Fd(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat st = {};
        if (next.get() < 0 || ::fstat(next.get(), &st) != 0)
            walk.fail(std::strerror(errno));
        if (made && takeOwnerOf(next.get(), st, walk.heir(folderSt)) && ::fstat(next.get(), &st) != 0)
            walk.fail(std::strerror(errno));
        if (S_ISLNK(st.st_mode)) {
            if (++walk.links > 40)
                walk.fail(std::strerror(ELOOP));
            const std::string text = readLink(next.get());
            if (text.empty())
                walk.fail(std::strerror(errno));
            Fd target = walkTo(folder.get(), text, false, walk);
            struct stat targetSt = {};
            if (::fstat(target.get(), &targetSt) != 0)
                walk.fail(std::strerror(errno));
            if (const std::string why = distrustFolderLink(st, targetSt, folderSt); !why.empty())
                walk.fail(shown + " is " + why + "; it is left as it is");
            next = std::move(target);
            st = targetSt;
        } else if (!S_ISDIR(st.st_mode)) {
            walk.fail(std::strerror(ENOTDIR));
        }
        walk.owned(st, shown);
        folder = std::move(next);
        folderSt = st;
    }
    return folder;
}

} // namespace

Folder openFolder(const std::string& path, bool make, const std::string& refused)
{
    Walk walk{refused};
    Fd walked = walkTo(AT_FDCWD, path, make, walk);
    // Opened for reading too where it may be, for a flush of its names.
    const int readable = ::openat(walked.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return Folder(readable >= 0 ? readable : walked.release());
}

void putFile(const Folder& folder, const std::string& name, const std::string& bytes, mode_t mode,
             uid_t owner, gid_t group, bool keep, const std::string& refused)
{
    if (const Replaced replaced = replace(folder.fd(), name, bytes, mode, owner, group, keep);
        replaced.error != 0)
        throw FileError(refused + std::strerror(replaced.error));
}
