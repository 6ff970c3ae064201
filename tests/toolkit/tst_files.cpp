// SPDX-License-Identifier: GPL-3.0-or-later
// The run folder's files as outside input: which links a save and a read
// follow, what a file-size limit does to a save and the leftovers of killed
// saves.

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "toolkit/textfile.h"

namespace {

constexpr uid_t other = 65534; // nobody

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

} // namespace

class FilesTest : public QObject {
    Q_OBJECT

  private slots:
    // A link is followed only when it is the running user's, or when its
    // owner owns the file it names and the folder is not one that anyone
    // may write (there only the folder's owner's links count). Refused, the
    // save and the read both fail naming the file, and neither the link nor
    // the file behind it changes.
    void linksOfOthers_data()
    {
        QTest::addColumn<uint>("linkOwner");
        QTest::addColumn<uint>("targetOwner");
        QTest::addColumn<bool>("sharedFolder"); // mode 1777, like /tmp
        QTest::addColumn<uint>("folderOwner");
        QTest::addColumn<QString>("refusal"); // empty: followed
        const uint me = ::geteuid();
        const QString notTheirs = "another user's link to a file that is not theirs";
        const QString shared = "another user's link in a folder that anyone may write";
        QTest::newRow("another's link to my file") << uint(other) << me << false << me << notTheirs;
        QTest::newRow("another's link to their own file")
            << uint(other) << uint(other) << false << me << QString();
        QTest::newRow("my link to another's file") << me << uint(other) << false << me << QString();
        QTest::newRow("another's link to their own file, shared folder")
            << uint(other) << uint(other) << true << me << shared;
        QTest::newRow("the shared folder's owner's link to their own file")
            << uint(other) << uint(other) << true << uint(other) << QString();
        QTest::newRow("my link in a shared folder") << me << uint(other) << true << uint(other) << QString();
        QTest::newRow("another's link to my file, in their shared folder")
            << uint(other) << me << true << uint(other) << notTheirs;
    }
    void linksOfOthers()
    {
        QFETCH(uint, linkOwner);
        QFETCH(uint, targetOwner);
        QFETCH(bool, sharedFolder);
        QFETCH(uint, folderOwner);
        QFETCH(QString, refusal);
        // Every row has a file of another user (nobody), which only root can
        // make, and which is nobody's own when the tests run as nobody.
        if (::geteuid() != 0)
            QSKIP("files of another user need root");
        QTemporaryDir dir;
        const std::string folder = (dir.path() + "/run").toStdString();
        const std::string link = folder + "/VORNEL.TXT", target = dir.path().toStdString() + "/target";
        QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
        put(target, "1\r\n2\r\n", 0640);
        QCOMPARE(::chown(target.c_str(), targetOwner, targetOwner), 0);
        QCOMPARE(::symlink(target.c_str(), link.c_str()), 0);
        QCOMPARE(::lchown(link.c_str(), linkOwner, linkOwner), 0);
        QCOMPARE(::chown(folder.c_str(), folderOwner, folderOwner), 0);
        QCOMPARE(::chmod(folder.c_str(), sharedFolder ? 01777 : 0755), 0);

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
        QCOMPARE(::lchown(first.c_str(), other, other), 0);
        QCOMPARE(::lchown(second.c_str(), other, other), 0);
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
        rlimit limit = {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit before = limit;
        limit.rlim_cur = 0;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        std::string error;
        try {
            writeLines(file, {"1", "2"});
        } catch (const FileError& e) {
            error = e.what();
        }
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &before), 0);
        QVERIFY2(error.find(std::strerror(EFBIG)) != std::string::npos, error.c_str());
        QCOMPARE(contentsOf(file), std::string("old\r\n"));
        QCOMPARE(listing(dir.path()), QStringList{"VORNEL.TXT"});
        // The signal's own disposition is back as it was.
        struct sigaction now = {};
        QCOMPARE(::sigaction(SIGXFSZ, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_DFL);
    }

    // The new files of killed saves go: only regular files named exactly as
    // a save names them, of the running user or of the file's owner; a link
    // of that name goes (never what it leads to), and nothing else.
    void leftoversRemoved()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        const std::string file = (d + "VORNEL.TXT").toStdString();
        put(file, "1\r\n", 0644);
        const QStringList removed{".VORNEL.TXT.a1B2c3", ".VORNEL.TXT.zzzzzz"};
        const QStringList kept{
            ".VORNEL.TXT.abc12", ".VORNEL.TXT.abc1234", ".VORNEL.TXT.ab-123", ".OTHER.TXT.abc123",
            "VORNEL.TXT.abc123", ".VORNEL.TXT.dir123",  ".VORNEL.TXT.lnk123", "target"};
        for (const QString& name : removed + kept)
            if (!name.contains("dir") && !name.contains("lnk"))
                put((d + name).toStdString(), "x", 0600);
        QVERIFY(QDir().mkdir(d + ".VORNEL.TXT.dir123"));
        QCOMPARE(::symlink("target", (d + ".VORNEL.TXT.lnk123").toLocal8Bit().constData()), 0);
        QCOMPARE(removeLeftovers(file), int(removed.size()));
        QStringList left = kept + QStringList{"VORNEL.TXT"};
        left.sort();
        QCOMPARE(listing(dir.path()), left);
        QCOMPARE(contentsOf((d + "target").toStdString()), std::string("x"));

        if (::geteuid() != 0)
            return;
        // As root, another user's leftover goes only when that user owns the file.
        const std::string theirs = (d + ".VORNEL.TXT.other1").toStdString();
        put(theirs, "x", 0600);
        QCOMPARE(::chown(theirs.c_str(), other, other), 0);
        QCOMPARE(removeLeftovers(file), 0);
        QCOMPARE(::chown(file.c_str(), other, other), 0);
        QCOMPARE(removeLeftovers(file), 1);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(theirs)));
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
            QCOMPARE(chown(target.c_str(), 65534, 65534), 0);
        writeLines(file, lines);
        struct stat st = {};
        QCOMPARE(lstat(file.c_str(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(stat(target.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        if (root)
            QCOMPARE((QPair<uid_t, gid_t>(st.st_uid, st.st_gid)), (QPair<uid_t, gid_t>(65534, 65534)));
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
#include "tst_files.moc"
