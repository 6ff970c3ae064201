// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule of which links and files are trusted, as rows of what a
// look at them (stat) finds: whose link, leading to whose file or folder,
// standing in what folder; whose lock file, of what mode. The running user
// is whoever runs the test, root or not; the others are users of numbers
// of their own, whom the system need not know.

#include <sys/stat.h>
#include <unistd.h>

#include <QTest>

#include "system/file_trust.h"

namespace {

const uid_t me = ::geteuid();
const uid_t other = me + 1001, third = me + 1002;
const bool root = me == 0;

struct stat owned(uid_t owner, mode_t mode)
{
    struct stat st = {};
    st.st_uid = owner;
    st.st_mode = mode;
    return st;
}

const char* folderLink = "folder link";
const char* fileLink = "file link";

} // namespace

class FileTrustTest : public QObject {
    Q_OBJECT

  private slots:
    // Two looks saw the same file when, and only when, both its device and
    // its inode are the same.
    void sameFile_data()
    {
        QTest::addColumn<int>("dev");
        QTest::addColumn<int>("ino");
        QTest::addColumn<bool>("same");
        QTest::newRow("device and inode") << 0 << 0 << true;
        QTest::newRow("the inode of another device") << 1 << 0 << false;
        QTest::newRow("another inode of the device") << 0 << 1 << false;
    }
    void sameFile()
    {
        QFETCH(int, dev);
        QFETCH(int, ino);
        QFETCH(bool, same);
        struct stat a = {}, b = {};
        a.st_dev = 7, a.st_ino = 42;
        b.st_dev = 7 + dev, b.st_ino = 42 + ino;
        QCOMPARE(::sameFile(a, b), same);
        QCOMPARE(::sameFile(b, a), same);
    }

    // A link is followed as the kernel's protected-symlinks rule follows
    // it: the running user's own always; another's only to what that user
    // owns, and in a folder that anyone may write (sticky, as /tmp) only
    // when the link is the folder owner's. To a file, only root follows
    // another user's link at all.
    void links_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<uint>("link");
        QTest::addColumn<uint>("target");
        QTest::addColumn<uint>("folder");
        QTest::addColumn<uint>("folderMode");
        QTest::addColumn<QString>("why");
        const QString mine, notTheirs = "another user's link to a %1 that is not theirs",
                            anyoneMayWrite = "another user's link in a folder that anyone may write",
                            wouldBeYours = "another user's link, and a save would make their file yours";
        for (const char* kind : {folderLink, fileLink}) {
            const QString what = kind == folderLink ? "folder" : "file";
            const QString theirOwn = kind == folderLink || root ? mine : wouldBeYours;
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", kind, name) << QString(kind);
            };
            row("mine, to another's, in a folder anyone may write") << me << other << third << 01777u << mine;
            row("another's, to their own") << other << other << me << 0755u << theirOwn;
            row("another's, to a third user's") << other << third << other << 0755u << notTheirs.arg(what);
            row("another's, to mine") << other << me << me << 0755u << notTheirs.arg(what);
            row("another's, to their own, in a third user's folder anyone may write")
                << other << other << third << 01777u << anyoneMayWrite;
            row("another's, to their own, in their own folder anyone may write")
                << other << other << other << 01777u << theirOwn;
            row("another's, to their own, in a folder anyone may write, not sticky")
                << other << other << third << 0777u << theirOwn;
            row("another's, to their own, in a sticky folder only its group may write")
                << other << other << third << 01770u << theirOwn;
        }
    }
    void links()
    {
        QFETCH(QString, kind);
        QFETCH(uint, link);
        QFETCH(uint, target);
        QFETCH(uint, folder);
        QFETCH(uint, folderMode);
        QFETCH(QString, why);
        const struct stat l = owned(link, S_IFLNK | 0777), t = owned(target, S_IFDIR | 0755),
                          f = owned(folder, S_IFDIR | folderMode);
        const std::string told = kind == folderLink ? distrustFolderLink(l, t, f) : distrustFileLink(l, t, f);
        QCOMPARE(QString::fromStdString(told), why);
    }

    // A lock file is trusted as a plain file of the running user's or of
    // the folder's owner, that nobody else may open: a read lock, which
    // anyone who could read it might take, would keep the write lock out.
    void lockFiles_data()
    {
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QString>("why");
        const QString number = QString::number(third);
        QTest::newRow("mine, 0600") << me << (S_IFREG | 0600u) << QString();
        QTest::newRow("the folder owner's, 0600") << other << (S_IFREG | 0600u) << QString();
        QTest::newRow("mine, 0400") << me << (S_IFREG | 0400u) << QString();
        QTest::newRow("a third user's") << third << (S_IFREG | 0600u) << "K belongs to the user " + number;
        QTest::newRow("a third user's, open to all")
            << third << (S_IFREG | 0666u) << "K belongs to the user " + number;
        QTest::newRow("mine, its group may read it")
            << me << (S_IFREG | 0640u) << "others than its owner may open K (its mode is 0640)";
        QTest::newRow("mine, anyone may write it")
            << me << (S_IFREG | 0602u) << "others than its owner may open K (its mode is 0602)";
        QTest::newRow("mine, set-user-id, only its owner's") << me << (S_IFREG | 04600u) << QString();
        QTest::newRow("a folder") << me << (S_IFDIR | 0700u) << "K is not a plain file";
        QTest::newRow("a link") << me << (S_IFLNK | 0600u) << "K is not a plain file";
    }
    void lockFiles()
    {
        QFETCH(uint, owner);
        QFETCH(uint, mode);
        QFETCH(QString, why);
        const struct stat file = owned(owner, mode), folder = owned(other, S_IFDIR | 0700);
        QCOMPARE(QString::fromStdString(distrustLockFile(file, folder, "K")), why);
    }

    // A user is named by name where the system knows one, else by number.
    void userNames()
    {
        QCOMPARE(QString::fromStdString(userName(0)), QString("root"));
        QCOMPARE(QString::fromStdString(userName(uid_t(4000000000u))), QString("4000000000"));
    }
};

QTEST_APPLESS_MAIN(FileTrustTest)
#include "tst_file_trust.moc"
