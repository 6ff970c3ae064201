// SPDX-License-Identifier: GPL-3.0-or-later
// The run folder's files as outside input: which links a save and a read
// follow, what a file-size limit does to a save, the leftovers of killed
// saves, and how a folder is reached and filled (the launcher's way).

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "system/folder.h"
#include "system/textfile.h"

namespace {

// Users and groups of numbers that all differ, so that an owner and a group
// given the wrong way round show.
constexpr uid_t other = 1001;       // another user
constexpr gid_t otherGroup = 1002;  // their group
constexpr uid_t player = 1003;      // a third user, of the other's group
constexpr gid_t playerGroup = 1004; // the third user's own group

// The group of a user of the fixtures: theirs, or the process's own.
gid_t groupOf(uid_t user) { return user == other ? otherGroup : user == player ? playerGroup : ::getegid(); }

std::string contentsOf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(unreadable)";
}

void put(const std::string& path, const std::string& bytes, mode_t mode)
{
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    QCOMPARE(::chmod(path.c_str(), mode), 0);
}

// The names in a folder, dot files too.
QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Acts as another user, group and those other groups (none unless
// given), while it lives: root sets only its effective ids, so that it can
// come back.
class ActingAs {
  public:
    ActingAs(uid_t uid, gid_t gid, const std::vector<gid_t>& others = {})
    {
        if (uid == ::geteuid())
            return;
        groups_.resize(size_t(::getgroups(0, nullptr)));
        groups_.resize(size_t(::getgroups(int(groups_.size()), groups_.data())));
        acting_ =
            ::setgroups(others.size(), others.data()) == 0 && ::setegid(gid) == 0 && ::seteuid(uid) == 0;
    }
    ~ActingAs()
    {
        if (!groups_.empty() || acting_) {
            [[maybe_unused]] const bool back =
                ::seteuid(0) == 0 && ::setegid(0) == 0 && ::setgroups(groups_.size(), groups_.data()) == 0;
        }
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

  private:
    std::vector<gid_t> groups_;
    bool acting_ = false;
};

// What `write` raises under a file-size limit of `bytes` (nothing when it
// succeeds); the limit is put back.
template <class Write> std::string errorUnderSizeLimit(rlim_t bytes, Write write)
{
    rlimit before = {};
    if (::getrlimit(RLIMIT_FSIZE, &before) != 0)
        return "no limit to set";
    rlimit limit = before;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return "no limit set";
    std::string error;
    try {
        write();
    } catch (const FileError& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    return error;
}

// Every name under a folder, links not followed.
QStringList tree(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(folder.size());
    names.sort();
    return names;
}

// A group of the running user's beside its own, for the rows about a file's
// group that any user runs; as root any number will do. 0 when it has none.
gid_t secondGroup()
{
    if (::geteuid() == 0)
        return 1005;
    std::vector<gid_t> groups(size_t(::getgroups(0, nullptr)));
    groups.resize(size_t(::getgroups(int(groups.size()), groups.data())));
    for (const gid_t group : groups)
        if (group != ::getegid())
            return group;
    return 0;
}

// The save's people: "me", whom file permissions stop (as root the third
// user); "other", another user; "root"; and the group "games", of which
// "me" is one in the rows that say so.
uid_t userNamed(const QString& who)
{
    if (who == "root")
        return 0;
    if (who == "other")
        return other;
    return ::geteuid() == 0 ? player : ::geteuid();
}
gid_t groupNamed(const QString& group)
{
    return group == "games" ? secondGroup() : group == "root" ? 0 : groupOf(userNamed(group));
}

// "OWNER:GROUP MODE" of a file, in the names above where they fit.
QString ownership(const std::string& path)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    QString owner = QString::number(st.st_uid), group = QString::number(st.st_gid);
    for (const char* who : {"me", "other", "root"}) {
        if (st.st_uid == userNamed(who))
            owner = who;
        if (st.st_gid == groupNamed(who))
            group = who;
    }
    if (st.st_gid == groupNamed("games"))
        group = "games";
    return QString("%1:%2 %3").arg(owner, group).arg(st.st_mode & 07777, 4, 8, QChar('0'));
}

} // namespace

class FilesTest : public QObject {
    Q_OBJECT

  private slots:
    // A link is followed only when it is the running user's, or, for root,
    // when its owner owns the file it names and the folder is not one that
    // anyone may write (there only the folder's owner's links count). A
    // player follows no other user's link at all: the first save would make
    // the file theirs, and the next start would refuse the link, so it is
    // refused from the first. Refused, the save and the read both fail
    // naming the file, and neither the link nor the file behind it changes.
    void linksOfOthers_data()
    {
        QTest::addColumn<uint>("runner");
        QTest::addColumn<uint>("linkOwner");
        QTest::addColumn<uint>("targetOwner");
        QTest::addColumn<uint>("folderMode"); // 1777 like /tmp; 775 a group's shared folder
        QTest::addColumn<uint>("folderOwner");
        QTest::addColumn<QString>("refusal"); // empty: followed
        const uint me = ::geteuid();
        const QString notTheirs = "another user's link to a file that is not theirs";
        const QString shared = "another user's link in a folder that anyone may write";
        const QString wouldTake = "another user's link, and a save would make their file yours";
        QTest::newRow("another's link to my file") << me << uint(other) << me << 0755u << me << notTheirs;
        QTest::newRow("another's link to their own file")
            << me << uint(other) << uint(other) << 0755u << me << QString();
        QTest::newRow("my link to another's file") << me << me << uint(other) << 0755u << me << QString();
        QTest::newRow("another's link to their own file, shared folder")
            << me << uint(other) << uint(other) << 01777u << me << shared;
        // Shared as /tmp is: sticky and anyone's to write, both.
        QTest::newRow("another's link to their own file, a sticky folder only its group may write")
            << me << uint(other) << uint(other) << 01775u << me << QString();
        QTest::newRow("another's link to their own file, a folder anyone may write, not sticky")
            << me << uint(other) << uint(other) << 0777u << me << QString();
        QTest::newRow("the shared folder's owner's link to their own file")
            << me << uint(other) << uint(other) << 01777u << uint(other) << QString();
        QTest::newRow("my link in a shared folder")
            << me << me << uint(other) << 01777u << uint(other) << QString();
        QTest::newRow("another's link to my file, in their shared folder")
            << me << uint(other) << me << 01777u << uint(other) << notTheirs;
        QTest::newRow("a player: another member's link to their own file, in the group's folder")
            << uint(player) << uint(other) << uint(other) << 0775u << uint(other) << wouldTake;
        QTest::newRow("a player: another member's link to the player's file, in the group's folder")
            << uint(player) << uint(other) << uint(player) << 0775u << uint(other) << notTheirs;
    }
    void linksOfOthers()
    {
        QFETCH(uint, runner);
        QFETCH(uint, linkOwner);
        QFETCH(uint, targetOwner);
        QFETCH(uint, folderMode);
        QFETCH(uint, folderOwner);
        QFETCH(QString, refusal);
        // Every row has a file of another user, which only root can make.
        if (::geteuid() != 0)
            QSKIP("files of another user need root");
        QTemporaryDir dir;
        const std::string folder = (dir.path() + "/run").toStdString();
        const std::string link = folder + "/VORNEL.TXT", target = dir.path().toStdString() + "/target";
        QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
        put(target, "1\r\n2\r\n", 0640);
        QCOMPARE(::chown(target.c_str(), targetOwner, groupOf(targetOwner)), 0);
        QCOMPARE(::symlink(target.c_str(), link.c_str()), 0);
        QCOMPARE(::lchown(link.c_str(), linkOwner, groupOf(linkOwner)), 0);
        QCOMPARE(::chown(folder.c_str(), folderOwner, groupOf(folderOwner)), 0);
        QCOMPARE(::chmod(folder.c_str(), folderMode), 0);
        // A player shares the other's group, which may write both folders: a
        // save could replace the file.
        QCOMPARE(::chown(dir.path().toLocal8Bit().constData(), 0, otherGroup), 0);
        QCOMPARE(::chmod(dir.path().toLocal8Bit().constData(), 0775), 0);

        const ActingAs as(runner, otherGroup);
        QCOMPARE(::geteuid(), uid_t(runner));
        if (refusal.isEmpty()) {
            QCOMPARE(readLines(link, 2), (std::vector<std::string>{"1", "2"}));
            writeLines(link, {"3", "4"});
            QCOMPARE(contentsOf(target), std::string("3\r\n4\r\n"));
        } else {
            for (const bool writing : {false, true}) {
                try {
                    if (writing)
                        writeLines(link, {"3", "4"});
                    else
                        readLines(link, 2);
                    QFAIL("the link was followed");
                } catch (const FileError& e) {
                    const std::string what = e.what();
                    QVERIFY2(what.find("\"" + link + "\"") != std::string::npos, e.what());
                    QVERIFY2(what.find(refusal.toStdString()) != std::string::npos, e.what());
                }
            }
            QCOMPARE(contentsOf(target), std::string("1\r\n2\r\n"));
        }
        struct stat st = {};
        QCOMPARE(::lstat(link.c_str(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(uint(st.st_uid), linkOwner);
        QCOMPARE(::stat(target.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(uint(st.st_uid), targetOwner);
        QCOMPARE(st.st_gid, groupOf(targetOwner));
        // Nothing new beside the link or the file.
        QCOMPARE(listing(QString::fromStdString(folder)), QStringList{"VORNEL.TXT"});
        QCOMPARE(listing(dir.path()), (QStringList{"run", "target"}));
    }

    // A chain of links is judged by its first link and the file at its end:
    // another's link by way of their own second link to a file not theirs
    // is refused.
    void chainOfLinks()
    {
        if (::geteuid() != 0)
            QSKIP("files of another user need root");
        QTemporaryDir dir;
        const std::string first = (dir.path() + "/VORNEL.TXT").toStdString();
        const std::string second = (dir.path() + "/second").toStdString();
        const std::string target = (dir.path() + "/target").toStdString();
        put(target, "root's\n", 0644);
        QCOMPARE(::symlink("target", second.c_str()), 0);
        QCOMPARE(::symlink("second", first.c_str()), 0);
        QCOMPARE(::lchown(first.c_str(), other, otherGroup), 0);
        QCOMPARE(::lchown(second.c_str(), other, otherGroup), 0);
        QVERIFY_THROWS_EXCEPTION(FileError, writeLines(first, {"1"}));
        QCOMPARE(contentsOf(target), std::string("root's\n"));
    }

    // Under a file-size limit a save fails as on a full disk: its error
    // (the process is not killed by SIGXFSZ), the old file whole, no new
    // file left beside it.
    void fileSizeLimit()
    {
        QTemporaryDir dir;
        const std::string file = (dir.path() + "/VORNEL.TXT").toStdString();
        put(file, "old\r\n", 0644);
        const std::string error = errorUnderSizeLimit(0, [&] { writeLines(file, {"1", "2"}); });
        QVERIFY2(error.find(std::strerror(EFBIG)) != std::string::npos, error.c_str());
        QCOMPARE(contentsOf(file), std::string("old\r\n"));
        QCOMPARE(listing(dir.path()), QStringList{"VORNEL.TXT"});
        // The signal's own disposition is back as it was.
        struct sigaction now = {};
        QCOMPARE(::sigaction(SIGXFSZ, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_DFL);
    }

    // The new files of killed saves go: only regular files named exactly as
    // a save names them, of the running user or of the file's owner. A
    // player's own file of a name like it stays (a backup of theirs, the
    // short names of old, a lock beside the file), and so do a folder and a
    // link of that very form, and what the link leads to.
    void leftoversRemoved()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        const std::string file = (d + "VORNEL.TXT").toStdString();
        put(file, "1\r\n", 0644);
        const QStringList removed{".VORNEL.TXT.saving~a1B2c3d4e5F6", ".VORNEL.TXT.saving~ZZZZZZZZZZZZ"};
        const QStringList kept{".VORNEL.TXT.backup",
                               ".VORNEL.TXT.a1B2c3",
                               ".VORNEL.TXT.lock",
                               ".VORNEL.TXT.saving~a1B2c3d4e5F",
                               ".VORNEL.TXT.saving~a1B2c3d4e5F67",
                               ".VORNEL.TXT.saving~a1B2c3-4e5F6",
                               ".VORNEL.TXT.saving-a1B2c3d4e5F6",
                               ".VORNEL.TXT.saving~a1B2c3d4e5F6~",
                               ".OTHER.TXT.saving~a1B2c3d4e5F6",
                               "VORNEL.TXT.saving~a1B2c3d4e5F6",
                               ".VORNEL.TXT.saving~folder123456",
                               ".VORNEL.TXT.saving~linked123456",
                               "target"};
        for (const QString& name : removed + kept)
            if (!name.contains("folder") && !name.contains("linked"))
                put((d + name).toStdString(), "x", 0600);
        QVERIFY(QDir().mkdir(d + ".VORNEL.TXT.saving~folder123456"));
        QCOMPARE(::symlink("target", (d + ".VORNEL.TXT.saving~linked123456").toLocal8Bit().constData()), 0);
        QCOMPARE(removeLeftovers(file), int(removed.size()));
        QStringList left = kept + QStringList{"VORNEL.TXT"};
        left.sort();
        QCOMPARE(listing(dir.path()), left);
        QCOMPARE(contentsOf((d + "target").toStdString()), std::string("x"));

        if (::geteuid() != 0)
            return;
        // As root, another user's leftover goes only when that user owns the file.
        const std::string theirs = (d + ".VORNEL.TXT.saving~other1234567").toStdString();
        put(theirs, "x", 0600);
        QCOMPARE(::chown(theirs.c_str(), other, otherGroup), 0);
        QCOMPARE(removeLeftovers(file), 0);
        QCOMPARE(::chown(file.c_str(), other, otherGroup), 0);
        QCOMPARE(removeLeftovers(file), 1);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(theirs)));
    }

    // What a save or a copy leaves when it is killed half-way is what the
    // cleanup takes: a child saves and copies in turn, again and again, and
    // is killed at random moments; after the cleanup the folder holds the
    // file alone, whole.
    void killedSavesLeaveLeftoversOnly()
    {
        QTemporaryDir dir;
        const std::string file = (dir.path() + "/VORNEL.TXT").toStdString();
        const std::string one = "1\r\n", two = "2\r\n";
        put(file, one, 0644);
        std::mt19937 random(4242);
        int leftovers = 0;
        for (int round = 0; round < 30; ++round) {
            int ready[2];
            QCOMPARE(::pipe(ready), 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                const Folder folder = openFolder(dir.path().toStdString(), false, "");
                for (bool first = true;; first = false) {
                    writeLines(file, {"1"});
                    putFile(folder, "VORNEL.TXT", two, 0644, ::geteuid(), ::getegid(), false, "");
                    if (first && ::write(ready[1], "s", 1) != 1)
                        ::_exit(1);
                }
            }
            ::close(ready[1]);
            char byte = 0;
            QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1)); // it saves from here on
            ::close(ready[0]);
            ::usleep(useconds_t(random() % 3000));
            QCOMPARE(::kill(child, SIGKILL), 0);
            QCOMPARE(::waitpid(child, nullptr, 0), child);
            const int names = int(listing(dir.path()).size());
            QCOMPARE(removeLeftovers(file), names - 1);
            leftovers += names - 1;
            QCOMPARE(listing(dir.path()), QStringList{"VORNEL.TXT"});
            const std::string now = contentsOf(file);
            QVERIFY2(now == one || now == two, now.c_str());
        }
        QVERIFY(leftovers > 0); // the kills did land inside saves
    }

    // A folder is reached one name at a time: a link on the way is followed
    // by the protected-symlinks rule, and for root every folder from the
    // first of a user's on is that user's or root's. Missing folders are
    // made, each with the owner of the one it is made in, and by root past a
    // user's folder that user's, whoever owns the folder just above. A
    // refusal names the link or folder, and nothing is made past it.
    void openFolders_data()
    {
        // What is there: "d PATH OWNER" a folder, "f PATH OWNER" a file,
        // "l PATH OWNER TEXT" a link (%d in its text the test's folder);
        // OWNER is me, user or third.
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("path");    // opened, made where missing
        QTest::addColumn<QString>("refusal"); // empty: opened
        QTest::addColumn<QString>("reached"); // the folder it opens
        QTest::addColumn<QString>("madeBy");  // whose are the folders made: owner of reached
        QTest::addColumn<bool>("needsRoot");
        QTest::newRow("folders made, each owned as the one it is made in")
            << QStringList{"d home user"} << "home/.local/share/vornels" << QString()
            << "home/.local/share/vornels"
            << "user" << true;
        QTest::newRow("folders made past root's folder in the user's, the user's")
            << QStringList{"d home user", "d home/.local me"} << "home/.local/share/vornels" << QString()
            << "home/.local/share/vornels"
            << "user" << true;
        QTest::newRow("my folders made") << QStringList{"d home me"} << "home/.local/share/vornels"
                                         << QString() << "home/.local/share/vornels"
                                         << "me" << false;
        QTest::newRow("the user's link to root's folder on the way")
            << QStringList{"d home user", "d system me", "l home/share user ../system"}
            << "home/share/vornels"
            << "home/share is another user's link to a folder that is not theirs" << QString() << QString()
            << true;
        QTest::newRow("the user's link to root's folder in the last place")
            << QStringList{"d home user", "d system me", "l home/vornels user ../system"} << "home/vornels"
            << "home/vornels is another user's link to a folder that is not theirs" << QString() << QString()
            << true;
        QTest::newRow("the user's link to a folder of theirs")
            << QStringList{"d home user", "d disk user", "l home/share user ../disk"} << "home/share/vornels"
            << QString() << "disk/vornels"
            << "user" << true;
        QTest::newRow("my link to a folder of mine")
            << QStringList{"d home me", "d disk me", "l home/share me ../disk"} << "home/share/vornels"
            << QString() << "disk/vornels"
            << "me" << false;
        QTest::newRow("my link by its whole path to a folder of mine")
            << QStringList{"d home me", "d disk me", "l home/share me %d/disk"} << "home/share/vornels"
            << QString() << "disk/vornels"
            << "me" << false;
        QTest::newRow("the user's link by its whole path to root's folder")
            << QStringList{"d home user", "d system me", "l home/share user %d/system"}
            << "home/share/vornels"
            << "home/share is another user's link to a folder that is not theirs" << QString() << QString()
            << true;
        QTest::newRow("a third user's folder past the user's")
            << QStringList{"d home user", "d home/share third"} << "home/share/vornels"
            << "home/share on the way belongs to another user" << QString() << QString() << true;
        QTest::newRow("a file on the way")
            << QStringList{"d home me", "f home/share me"} << "home/share/vornels"
            << QString(std::strerror(ENOTDIR)) << QString() << QString() << false;
        QTest::newRow("a link to nothing on the way")
            << QStringList{"d home me", "l home/share me ../nothing"} << "home/share/vornels"
            << QString(std::strerror(ENOENT)) << QString() << QString() << false;
        QTest::newRow("a chain of eight links of mine")
            << QStringList{"d disk me", "l a me b", "l b me c", "l c me d",   "l d me e",
                           "l e me f",  "l f me g", "l g me h", "l h me disk"}
            << "a/vornels" << QString() << "disk/vornels"
            << "me" << false;
        QTest::newRow("links in a loop") << QStringList{"l a me b", "l b me a"} << "a/vornels"
                                         << QString(std::strerror(ELOOP)) << QString() << QString() << false;
    }
    void openFolders()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, path);
        QFETCH(QString, refusal);
        QFETCH(QString, reached);
        QFETCH(QString, madeBy);
        QFETCH(bool, needsRoot);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("folders of other users need root");
        const auto ownerOf = [](const QString& who) {
            return who == "user" ? other : who == "third" ? player : ::geteuid();
        };
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        for (const QString& entry : layout) {
            const QStringList part = entry.split(' ');
            const QByteArray at = (d + part[1]).toLocal8Bit();
            if (part[0] == "d")
                QVERIFY(QDir().mkdir(d + part[1]));
            else if (part[0] == "f")
                put(at.toStdString(), "x", 0644);
            else
                QCOMPARE(::symlink(QString(part[3]).replace("%d", dir.path()).toLocal8Bit().constData(),
                                   at.constData()),
                         0);
            const uid_t owner = ownerOf(part[2]);
            QCOMPARE(::lchown(at.constData(), owner, groupOf(owner)), 0);
        }
        const QStringList before = tree(dir.path());
        try {
            const Folder folder = openFolder((d + path).toStdString(), true, "refused: ");
            QVERIFY2(refusal.isEmpty(), "opened");
            struct stat got = {}, want = {};
            QCOMPARE(::fstat(folder.fd(), &got), 0);
            QCOMPARE(::stat((d + reached).toLocal8Bit().constData(), &want), 0);
            QVERIFY(got.st_dev == want.st_dev && got.st_ino == want.st_ino);
            // Every folder made on the way, up to the one that was there.
            const auto wasThere = [&](const QString& folder) {
                return !layout.filter(QRegularExpression("^d " + QRegularExpression::escape(folder) + " "))
                            .isEmpty();
            };
            for (QString made = reached; !wasThere(made) && made.contains('/');
                 made = made.section('/', 0, -2)) {
                struct stat st = {};
                QCOMPARE(::lstat((d + made).toLocal8Bit().constData(), &st), 0);
                QVERIFY2(S_ISDIR(st.st_mode), qPrintable(made));
                QCOMPARE(st.st_uid, ownerOf(madeBy));
                QCOMPARE(st.st_gid, groupOf(ownerOf(madeBy)));
            }
        } catch (const FileError& e) {
            QVERIFY2(!refusal.isEmpty(), e.what());
            QVERIFY2(std::string(e.what()).rfind("refused: ", 0) == 0, e.what());
            QVERIFY2(std::string(e.what()).find(refusal.toStdString()) != std::string::npos, e.what());
            // Nothing made past the refusal, here or through a link.
            QCOMPARE(tree(dir.path()), before);
        }
    }

    // A copy is a new file renamed over the name: a link there is replaced,
    // never written through; with `keep` a file there stays as it is; as
    // root the copy is given the owner asked for; under a file-size limit it
    // fails as on a full disk, leaving nothing.
    void putFileReplacesNeverThrough()
    {
        QTemporaryDir dir;
        const std::string d = dir.path().toStdString() + "/";
        put(d + "precious", "precious", 0644);
        QCOMPARE(::symlink("precious", (d + "picture").c_str()), 0);
        put(d + "kept", "player's", 0600);
        const Folder folder = openFolder(d, false, "");
        const bool root = ::geteuid() == 0;
        const uid_t owner = root ? other : ::geteuid();
        const gid_t group = groupOf(owner);
        putFile(folder, "picture", "new", 0640, owner, group, false, "");
        putFile(folder, "kept", "supplied", 0644, owner, group, true, "");
        putFile(folder, "made", "supplied", 0644, owner, group, true, "");
        QCOMPARE(contentsOf(d + "precious"), std::string("precious"));
        QCOMPARE(contentsOf(d + "picture"), std::string("new"));
        QCOMPARE(contentsOf(d + "kept"), std::string("player's"));
        QCOMPARE(contentsOf(d + "made"), std::string("supplied"));
        struct stat st = {};
        QCOMPARE(::lstat((d + "picture").c_str(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(st.st_uid, owner);
        QCOMPARE(st.st_gid, group);
        QCOMPARE(::stat((d + "made").c_str(), &st), 0);
        QCOMPARE(st.st_uid, owner);
        QCOMPARE(st.st_gid, group);

        const std::string error = errorUnderSizeLimit(
            2, [&] { putFile(folder, "picture", "larger", 0644, owner, group, false, "refused: "); });
        QCOMPARE(error, std::string("refused: ") + std::strerror(EFBIG));
        QCOMPARE(contentsOf(d + "picture"), std::string("new"));
        QCOMPARE(listing(dir.path()), (QStringList{"kept", "made", "picture", "precious"}));
    }

    // A file of any size costs little to read: only its first 64 KB are
    // read, and of a line its first 4 KB kept; what lies beyond reads as
    // empty lines.
    void readsBounded()
    {
        QTemporaryDir dir;
        const std::string file = (dir.path() + "/VORNEL.TXT").toStdString();
        put(file, std::string(10000, 'a') + "\r\nb\n" + std::string(60000, 'c') + "\ntail\n", 0644);
        QCOMPARE(readLines(file, 5),
                 (std::vector<std::string>{std::string(4096, 'a'), "b", std::string(4096, 'c'), "", ""}));
    }

    // A file saved where there was none has the mode that the umask
    // leaves of 0666, as any new file of the player's, and the umask stays.
    void newFileTakesTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 022") << 022 << 0644;
        QTest::newRow("umask 027") << 027 << 0640;
        QTest::newRow("umask 0") << 0 << 0666;
    }
    void newFileTakesTheUmask()
    {
        QFETCH(int, mask);
        QTemporaryDir dir;
        const std::string file = (dir.path() + "/VORNEL.TXT").toStdString();
        const mode_t old = ::umask(mode_t(mask));
        writeLines(file, {"1"});
        QCOMPARE(int(::umask(old)), mask); // left as it was
        struct stat st = {};
        QCOMPARE(::stat(file.c_str(), &st), 0);
        QTEST(int(st.st_mode & 07777), "mode");
        QCOMPARE(contentsOf(file), std::string("1\r\n"));
    }

    // In a folder that takes no new file the save rewrites the file in
    // place: the same file, holding the new lines and nothing of the old
    // ones past them, however much longer those were. (As root every
    // folder takes a new file: the save is made as another user.)
    void savedInPlaceWhereNoNewFile()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString(), file = folder + "/VORNEL.TXT";
        put(file, "300\r\n200\r\n" + std::string(500, 'x') + "\r\n9\r\n", 0666);
        struct stat before = {};
        QCOMPARE(::stat(file.c_str(), &before), 0);
        QCOMPARE(::chmod(folder.c_str(), 0555), 0);
        {
            const uid_t user = ::geteuid() == 0 ? other : ::geteuid();
            const ActingAs as(user, groupOf(user));
            writeLines(file, {"1", "2", "", "3"});
        }
        QCOMPARE(::chmod(folder.c_str(), 0755), 0);
        QCOMPARE(contentsOf(file), std::string("1\r\n2\r\n\r\n3\r\n"));
        struct stat after = {};
        QCOMPARE(::stat(file.c_str(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(listing(dir.path()), QStringList{"VORNEL.TXT"});
    }

    // Who may save what: a save goes as a truncation in place would (the
    // file itself must be writable: one made read-only, or another's that
    // the player may not write, is refused and left as it is; root writes
    // any), though by a new file renamed over it wherever it may be; where
    // it may not (no new file in the folder, another user's file in a
    // sticky folder) the file is written in place, unless it has other
    // names. A player who cannot give the file back to its owner keeps its
    // group, where they are one of it, so that its owner can still open it.
    // Before the save, whySaveFails says what the save will raise: the start
    // and the end never disagree.
    void whoMaySave_data()
    {
        QTest::addColumn<QString>("runner");  // me, me in games, or root
        QTest::addColumn<QString>("folder");  // OWNER:GROUP MODE
        QTest::addColumn<QString>("file");    // OWNER:GROUP MODE, and "linked": with another name elsewhere
        QTest::addColumn<QString>("outcome"); // "replaced" or "in place" and OWNER:GROUP MODE; "refused: WHY"
        QTest::addColumn<QString>("alsoOpens"); // another who can then read and save it
        const auto row = [](const char* name, const char* runner, const char* folder, const char* file,
                            const QString& outcome, const char* alsoOpens = "") {
            QTest::newRow(name) << runner << folder << file << outcome << alsoOpens;
        };
        const QString denied = QString("refused: ") + std::strerror(EACCES);
        row("my file, made read-only, in my folder", "me", "me:me 0755", "me:me 0444", denied);
        row("my file that only others may write", "me", "me:me 0755", "me:me 0466", denied);
        row("my file, in my folder", "me", "me:me 0755", "me:me 0640", "replaced me:me 0640");
        row("my file of my other group", "me in games", "me:me 0755", "me:games 0640",
            "replaced me:games 0640");
        row("a folder that takes no new file, its file writable", "me", "me:me 0555", "me:me 0666",
            "in place me:me 0666");
        row("a folder that takes no new file, its file read-only", "me", "me:me 0555", "me:me 0444", denied);
        row("a folder that takes no new file, its file of other names", "me", "me:me 0555",
            "me:me 0666 linked",
            "refused: it has other names (hard links), and the folder takes no new file");
        row("root, the player's read-only file", "root", "other:other 0755", "other:other 0444",
            "replaced other:other 0444");
        row("a group's folder: another member's file, the group kept", "me in games", "other:games 0775",
            "other:games 0660", "replaced me:games 0660", "other");
        row("a group's setgid folder: another member's file, the group kept", "me in games",
            "other:games 2775", "other:games 0660", "replaced me:games 0660", "other");
        row("a group's folder, a player not of the group", "me", "other:games 0777", "other:games 0660",
            denied);
        row("a sticky folder that anyone may write, another user's file", "me", "root:root 1777",
            "other:other 0644", denied);
        row("a sticky folder, another user's file that anyone may write", "me", "root:root 1777",
            "other:other 0666", "in place other:other 0666", "other");
        row("a sticky folder, another user's file that anyone may write, of other names", "me",
            "root:root 1777", "other:other 0666 linked",
            "refused: it has other names (hard links), and only its owner may replace it in this folder");
        row("a sticky folder, my file", "me", "root:root 1777", "me:me 0644", "replaced me:me 0644");
    }
    void whoMaySave()
    {
        QFETCH(QString, runner);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QString, outcome);
        QFETCH(QString, alsoOpens);
        const QString setting = runner + " " + folder + " " + file;
        if ((setting.contains("other") || setting.contains("root")) && ::geteuid() != 0)
            QSKIP("files of other users need root");
        if (setting.contains("games") && secondGroup() == 0)
            QSKIP("the user is of no group beside their own");
        QTemporaryDir dir;
        QCOMPARE(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
        const std::string run = (dir.path() + "/run").toStdString(), path = run + "/VORNEL.TXT";
        const auto setUp = [](const std::string& at, const QString& how) {
            const QStringList part = how.split(QRegularExpression("[: ]"));
            QCOMPARE(::chown(at.c_str(), userNamed(part[0]), groupNamed(part[1])), 0);
            QCOMPARE(::chmod(at.c_str(), mode_t(part[2].toUInt(nullptr, 8))), 0);
        };
        QCOMPARE(::mkdir(run.c_str(), 0700), 0);
        const auto removable = qScopeGuard([&] { ::chmod(run.c_str(), 0700); });
        put(path, "old\r\n", 0600);
        setUp(path, file);
        if (file.endsWith(" linked"))
            QCOMPARE(::link(path.c_str(), (dir.path() + "/other-name").toLocal8Bit().constData()), 0);
        setUp(run, folder);
        struct stat before = {};
        QCOMPARE(::stat(path.c_str(), &before), 0);

        std::string foretold, raised;
        {
            const std::vector<gid_t> games{secondGroup()};
            const uid_t user = userNamed(runner.section(' ', 0, 0));
            const ActingAs as(user, groupOf(user), runner.endsWith("games") ? games : std::vector<gid_t>{});
            QCOMPARE(::geteuid(), user);
            foretold = whySaveFails(path);
            try {
                writeLines(path, {"1", "2"});
            } catch (const FileError& e) {
                raised = e.what();
            }
        }
        QCOMPARE(foretold, raised);
        struct stat now = {};
        QCOMPARE(::stat(path.c_str(), &now), 0);
        if (outcome.startsWith("refused: ")) {
            const std::string why = outcome.mid(9).toStdString();
            QVERIFY2(raised.find("\"" + path + "\": " + why) != std::string::npos, raised.c_str());
            QCOMPARE(contentsOf(path), std::string("old\r\n"));
            QCOMPARE(now.st_ino, before.st_ino);
            QCOMPARE(now.st_mode, before.st_mode);
            QCOMPARE((QPair<uid_t, gid_t>(now.st_uid, now.st_gid)),
                     (QPair<uid_t, gid_t>(before.st_uid, before.st_gid)));
        } else {
            QVERIFY2(raised.empty(), raised.c_str());
            QCOMPARE(contentsOf(path), std::string("1\r\n2\r\n"));
            const bool inPlace = outcome.startsWith("in place ");
            QCOMPARE(ownership(path), outcome.mid(9)); // past "replaced " or "in place "
            QCOMPARE(now.st_ino == before.st_ino, inPlace);
        }
        QCOMPARE(listing(QString::fromStdString(run)), QStringList{"VORNEL.TXT"});
        if (!alsoOpens.isEmpty()) {
            const uid_t user = userNamed(alsoOpens);
            const ActingAs as(user, groupOf(user), {secondGroup()});
            QCOMPARE(::geteuid(), user);
            try {
                QCOMPARE(readLines(path, 2), (std::vector<std::string>{"1", "2"}));
            } catch (const FileError& e) {
                QFAIL(e.what());
            }
            QCOMPARE(whySaveFails(path), std::string());
        }
    }

    // A save follows a link to the regular file it names and keeps the old
    // file's owner, group and mode; a link to anything else, a link to
    // nothing and a folder in the file's place are refused and left as they
    // were.
    void savesKeepWhatTheFileIs()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const std::string file = folder + "/VORNEL.TXT", target = folder + "/scores.txt";
        const std::vector<std::string> lines{"1", "2"};
        writeLines(target, {"old"});
        QCOMPARE(symlink("scores.txt", file.c_str()), 0);
        QCOMPARE(chmod(target.c_str(), 0640), 0);
        const bool root = geteuid() == 0;
        if (root)
            QCOMPARE(chown(target.c_str(), other, otherGroup), 0);
        writeLines(file, lines);
        struct stat st = {};
        QCOMPARE(lstat(file.c_str(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(stat(target.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        if (root)
            QCOMPARE((QPair<uid_t, gid_t>(st.st_uid, st.st_gid)), (QPair<uid_t, gid_t>(other, otherGroup)));
        QCOMPARE(readLines(target, 3), (std::vector<std::string>{"1", "2", ""}));

        const auto refused = [&](const char* why) {
            try {
                writeLines(file, lines);
                QFAIL("no error");
            } catch (const FileError& e) {
                QVERIFY2(std::string(e.what()).find("VORNEL.TXT") != std::string::npos, e.what());
                QVERIFY2(std::string(e.what()).find(why) != std::string::npos, e.what());
            }
        };
        QCOMPARE(unlink(file.c_str()), 0);
        QCOMPARE(symlink("nothing", file.c_str()), 0);
        refused("link to nothing");
        QCOMPARE(unlink(file.c_str()), 0);
        QCOMPARE(mkfifo((folder + "/pipe").c_str(), 0600), 0);
        QCOMPARE(symlink("pipe", file.c_str()), 0);
        refused("not a file");
        QCOMPARE(lstat((folder + "/pipe").c_str(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        QCOMPARE(unlink(file.c_str()), 0);
        QVERIFY(QDir().mkdir(QString::fromStdString(file)));
        refused("not a regular file");
        QVERIFY(QFileInfo(QString::fromStdString(file)).isDir());
        // No new file left behind by the refused saves.
        QCOMPARE(QDir(dir.path()).entryList({".*"}, QDir::Hidden | QDir::Files | QDir::System),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(FilesTest)
#include "tst_textfile.moc"
