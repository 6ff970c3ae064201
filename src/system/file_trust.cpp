// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/file_trust.h"

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

// Judges stat results that the caller has already taken, and opens no file itself. An empty string
// means accepted, and any other text is the reason for refusal, checked in order so that the first
// failing test names it. Links to folders and to files share one rule, to which the file case adds
// its own.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The protected-symlinks rule for a link to a file or a folder, `what`.
static std::string distrust(const struct stat& link, const struct stat& target, const struct stat& folder,
                            const char* what)
{
    if (link.st_uid == ::geteuid())
        return {};
    // Both bits are needed: mode 1777 counts, while 0777 or 1755 leaves only the owner comparison
    // below.
    const bool sticky = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (sticky && link.st_uid != folder.st_uid)
        return "another user's link in a folder that anyone may write";
    if (link.st_uid != target.st_uid)
        return std::string("another user's link to a ") + what + " that is not theirs";
    return {};
}

std::string distrustFolderLink(const struct stat& link, const struct stat& target, const struct stat& folder)
{
    return distrust(link, target, folder, "folder");
}

std::string distrustFileLink(const struct stat& link, const struct stat& target, const struct stat& folder)
{
    if (std::string why = distrust(link, target, folder, "file"); !why.empty())
        return why;
    if (link.st_uid != ::geteuid() && ::geteuid() != 0)
        return "another user's link, and a save would make their file yours";
    return {};
}

std::string distrustLockFile(const struct stat& file, const struct stat& folder, const std::string& shown)
{
    if (!S_ISREG(file.st_mode))
        return shown + " is not a plain file";
    if (file.st_uid != ::geteuid() && file.st_uid != folder.st_uid)
        return shown + " belongs to the user " + userName(file.st_uid);
    // Any group or other bit refuses: 0640 & 077 leaves 040, while 0600 leaves 0.
    if ((file.st_mode & 077) != 0) {
        char mode[8];
        // The mask drops the file type bits, so 0100640 prints as 0640.
        std::snprintf(mode, sizeof mode, "%04o", unsigned(file.st_mode & 07777));
        return "others than its owner may open " + shown + " (its mode is " + mode + ")";
    }
    return {};
}

std::string userName(uid_t uid)
{
    passwd entry = {}, *found = nullptr;
    char buffer[4096];
    // An unknown user also returns 0, but with found null. The name lies in the local buffer, so
    // it is returned as a copy.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}
