// SPDX-License-Identifier: GPL-3.0-or-later
// The lock that keeps one program to a folder: which holder is taken for
// the program already running there, what is distrusted at the lock file's
// name, what a new lock file is, and where no lock can be had. Holders are
// processes of their own: a POSIX lock is the process's, and a second lock
// of the same process would be granted. Root, whom every folder takes a
// new file from, runs the rows of a folder that takes none as nobody.

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "system/folder_lock.h"
#include "toolkit/application.h"

namespace {

constexpr const char* lockName = ".test.lock";
constexpr const char* kept = "KEPT.TXT";
constexpr uid_t nobody = 65534;
// A user and a group of numbers that differ from each other and from nobody's.
constexpr uid_t user = 1001;
constexpr gid_t userGroup = 1002;
const bool root = ::geteuid() == 0;

enum class Kind {
    ThisProgramHere,      // this test program, its working directory the folder
    ThisProgramElsewhere, // this test program, working elsewhere
    AnotherProgramHere,   // sleep(1), in the folder, with a POSIX lock of its own
    AnotherUserHere,      // this program in the folder, then turned into nobody (root only)
    KeptFileReader,       // a read lock on the kept file (its open file description's)
    ThisProgramKeeping,   // this test program here, which keeps its lock as the lock file changes
};

std::string userName(uid_t uid)
{
    const passwd* user = ::getpwuid(uid);
    return user ? user->pw_name : std::to_string(uid);
}

QString stateName(FolderLock::State state)
{
    switch (state) {
    case FolderLock::State::Held:
        return "held";
    case FolderLock::State::Busy:
        return "busy";
    case FolderLock::State::Unavailable:
        break;
    }
    return "unavailable";
}

// A process that takes a lock in the folder in its kind's way and keeps it
// until it is killed.
class Holder {
  public:
    Holder(const std::string& folder, Kind kind)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const char state = take(folder, kind, ready[1]);
            // The file it holds, looked at before the test may change it.
            struct stat held = {};
            ::stat(lockName, &held);
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &state, 1);
            if (kind == Kind::ThisProgramKeeping && state == 'h')
                follow(ready[1], held);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char state = 0;
        held_ = pid_ > 0 && ::read(ready[0], &state, 1) == 1 && state == 'h';
        // Another program's holder says so once more by closing the pipe at
        // its exec, when it is that program.
        while (held_ && kind == Kind::AnotherProgramHere && ::read(ready[0], &state, 1) > 0) {
        }
        if (kind == Kind::ThisProgramKeeping)
            reports_ = ready[0];
        else
            ::close(ready[0]);
    }
    ~Holder()
    {
        kill();
        if (reports_ >= 0)
            ::close(reports_);
    }

    // A keeping holder's next word on a change of the lock file: "taken"
    // again, or "lost" and why; "nothing" when it says nothing in 30 s (a
    // hang).
    QString nextReport() const
    {
        std::string line;
        char c = 0;
        pollfd ready = {reports_, POLLIN, 0};
        while (::poll(&ready, 1, 30000) == 1 && ::read(reports_, &c, 1) == 1 && c != '\n')
            line += c;
        return c == '\n' ? QString::fromStdString(line) : QString("nothing");
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool held() const { return held_; }
    pid_t pid() const { return pid_; }
    // SIGKILL, and its end waited for; whether SIGKILL ended it.
    bool kill()
    {
        if (pid_ <= 0)
            return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        const bool killed = ::waitpid(pid_, &status, 0) == pid_ && WIFSIGNALED(status);
        pid_ = -1;
        return killed;
    }

  private:
    static char take(const std::string& folder, Kind kind, int ready)
    {
        if (kind != Kind::ThisProgramElsewhere && ::chdir(folder.c_str()) != 0)
            return 'n';
        if (kind == Kind::AnotherProgramHere || kind == Kind::KeptFileReader) {
            const bool reader = kind == Kind::KeptFileReader;
            // Without O_CLOEXEC: the lock goes on with sleep.
            const int fd = reader ? ::open(kept, O_RDONLY) : ::open(lockName, O_RDWR | O_CREAT, 0600);
            struct flock lock = {};
            lock.l_type = reader ? F_RDLCK : F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, reader ? F_OFD_SETLK : F_SETLK, &lock) != 0)
                return 'n';
            if (reader)
                return 'h';
            const char held = 'h';
            ::fcntl(ready, F_SETFD, FD_CLOEXEC);
            if (::write(ready, &held, 1) == 1)
                ::execl("/bin/sleep", "sleep", "1000", nullptr);
            ::_exit(1);
        }
        taken = new FolderLock(lockName, kept, kind == Kind::ThisProgramElsewhere ? folder : ".");
        if (kind == Kind::AnotherUserHere &&
            (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0))
            return 'n';
        return taken->state() == FolderLock::State::Held ? 'h' : 'n';
    }

    // As the game's event loop does: waits for the lock file to change and
    // keeps the lock, saying "taken" when it took it again on another file
    // and "lost WHY" when it could not.
    [[noreturn]] static void follow(int report, struct stat held)
    {
        for (;;) {
            pollfd changed = {taken->changes(), POLLIN, 0};
            if (::poll(&changed, 1, -1) != 1)
                continue;
            std::string said;
            struct stat now = {};
            if (!taken->keep())
                said = "lost " + taken->why() + "\n";
            else if (::stat(lockName, &now) == 0 && (now.st_dev != held.st_dev || now.st_ino != held.st_ino))
                said = "taken\n";
            held = now;
            if (!said.empty() && ::write(report, said.data(), said.size()) != ssize_t(said.size()))
                ::_exit(1);
        }
    }

    static inline FolderLock* taken = nullptr; // the child's lock, for as long as it lives
    int reports_ = -1;

    pid_t pid_ = -1;
    bool held_ = false;
};

// What a second start in the folder finds beside a holder of that kind:
// its state, why() and the holder's process, the process it names checked
// against the holder's; then, the holder gone, the state and why() of a
// start there.
QStringList secondStart(const std::string& folder, Kind kind)
{
    QStringList found;
    {
        Holder holder(folder, kind);
        if (!holder.held())
            return {"no holder"};
        const FolderLock second(lockName, kept, folder);
        const bool busy = second.state() == FolderLock::State::Busy;
        found << stateName(second.state()) << QString::fromStdString(second.why())
              << QString::number(holder.pid());
        if (second.holder() != (busy ? long(holder.pid()) : 0L))
            found << "the holder is " + QString::number(second.holder());
        if (bringHolderForward(second)) // no window system here
            found << "brought forward";
    }
    const FolderLock after(lockName, kept, folder);
    return found << stateName(after.state()) << QString::fromStdString(after.why());
}

// What `look` finds, looked at by a child process of this program that is
// that user's alone, seen by the kernel as any process of theirs.
template <class Look> QStringList asUser(uid_t uid, Look look)
{
    int said[2];
    if (::pipe(said) != 0)
        return {"no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(said[0]);
        QStringList found{"could not become the user"};
        // Dumpable again after the change of user: its /proc is then its
        // own, as for any process the user starts.
        if (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
            ::setresuid(uid, uid, uid) == 0 && ::prctl(PR_SET_DUMPABLE, 1) == 0)
            found = look();
        const QByteArray bytes = found.join('\n').toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(said[1], bytes.constData(), size_t(bytes.size()));
        ::_exit(0);
    }
    ::close(said[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(said[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(said[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(bytes).split('\n');
}

// The folder's names, dot files too.
QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

void put(const std::string& path, mode_t mode)
{
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1\r\n");
    file.close();
    QCOMPARE(::chmod(path.c_str(), mode), 0);
}

// What a name in the folder is, for telling that nothing changed it.
QString looks(const std::string& path)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    char link[256] = {};
    if (S_ISLNK(st.st_mode) && ::readlink(path.c_str(), link, sizeof link - 1) < 0)
        link[0] = '?';
    return QString("mode %1 owner %2 size %3 link %4")
        .arg(st.st_mode, 0, 8)
        .arg(st.st_uid)
        .arg(st.st_size)
        .arg(link);
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class FolderLockTest : public QObject {
    Q_OBJECT

  private slots:
    // Only this program, run by this user in the folder, is the program
    // already running there: it makes a second start Busy, with its
    // process for bringing its window forward. Any other holder is named,
    // and no lock is had. Without the holder the lock is free again. A
    // folder that can be entered but not read is locked as well, and one
    // that takes no new file by its kept file.
    void holders_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("why"); // %1 the lock file, %2 the holder's process
        const QString notThis = ", which is not this program of yours running in this folder";
        const QString me = QString::fromStdString(userName(::geteuid()));
        QTest::newRow("this program here") << Kind::ThisProgramHere << 0700 << "busy" << QString();
        QTest::newRow("this program here, in a folder that can be entered but not read")
            << Kind::ThisProgramHere << 0300 << "busy" << QString();
        QTest::newRow("this program, working in another folder")
            << Kind::ThisProgramElsewhere << 0700 << "unavailable"
            << "%1/.test.lock is held by process %2 (tst_folder_lock) of the user " + me + notThis;
        QTest::newRow("another program here")
            << Kind::AnotherProgramHere << 0700 << "unavailable"
            << "%1/.test.lock is held by process %2 (sleep) of the user " + me + notThis;
        if (root)
            QTest::newRow("this program here, as another user")
                << Kind::AnotherUserHere << 0700 << "unavailable"
                << "%1/.test.lock is held by process %2 (tst_folder_lock) of the user nobody" + notThis;
        // As root every folder takes a new file: root runs these as nobody.
        QTest::newRow("this program here, the folder taking no new file")
            << Kind::ThisProgramHere << 0555 << "busy" << QString();
        QTest::newRow("a reader of the kept file, the folder taking no new file")
            << Kind::KeptFileReader << 0555 << "unavailable"
            << "%1/KEPT.TXT is locked by a process" + notThis;
    }
    void holders()
    {
        QFETCH(Kind, kind);
        QFETCH(int, folderMode);
        QFETCH(QString, state);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        put(folder + "/" + kept, 0600);
        // A folder that takes no new file stops no one as root: the holder
        // and the second start are then nobody's, in a folder of theirs.
        const bool asNobody = root && folderMode == 0555;
        if (asNobody) {
            QCOMPARE(::chown(folder.c_str(), nobody, nobody), 0);
            QCOMPARE(::chown((folder + "/" + kept).c_str(), nobody, nobody), 0);
        }
        QCOMPARE(::chmod(folder.c_str(), mode_t(folderMode)), 0);
        const QStringList found =
            asNobody ? asUser(nobody, [&] { return secondStart(folder, kind); }) : secondStart(folder, kind);
        const QString holder = found.value(2);
        QCOMPARE(found, (QStringList{state, why.replace("%1", dir.path()).replace("%2", holder), holder,
                                     "held", ""}));
        QCOMPARE(::chmod(folder.c_str(), 0700), 0);
    }

    // The running program keeps the folder's key: its lock file removed,
    // moved away or replaced by a copy, it takes the lock again on the new
    // file there (made anew, only its owner's, where there is none), and a
    // second start still finds it running. Replaced by a link or by
    // another user's file, which it does not trust, it says that it has
    // lost the lock, and why; the thing planted stays as it is.
    void keepsTheKey_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("othersFolder"); // as root, in another user's folder
        QTest::addColumn<QString>("report");    // "taken", or "lost WHY" (LOCK the lock file)
        QTest::newRow("removed") << "remove" << false << "taken";
        QTest::newRow("moved away") << "move away" << false << "taken";
        QTest::newRow("a copy renamed over it") << "copy over" << false << "taken";
        QTest::newRow("a link renamed over it") << "link over" << false << "lost LOCK is a link";
        if (root) {
            QTest::newRow("removed, as root in another user's folder") << "remove" << true << "taken";
            QTest::newRow("another user's copy renamed over it")
                << "nobody's copy over" << false << "lost LOCK belongs to the user nobody";
        }
    }
    void keepsTheKey()
    {
        QFETCH(QString, change);
        QFETCH(bool, othersFolder);
        QFETCH(QString, report);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString(), path = folder + "/" + lockName;
        const std::string copy = folder + "/copy";
        if (othersFolder)
            QCOMPARE(::chown(folder.c_str(), user, userGroup), 0);
        put(folder + "/" + kept, 0600);
        Holder holder(folder, Kind::ThisProgramKeeping);
        QVERIFY(holder.held());
        if (change == "remove") {
            QCOMPARE(::unlink(path.c_str()), 0);
        } else if (change == "move away") {
            QCOMPARE(::rename(path.c_str(), (folder + "/away").c_str()), 0);
        } else if (change == "link over") {
            QCOMPARE(::symlink(kept, copy.c_str()), 0);
            QCOMPARE(::rename(copy.c_str(), path.c_str()), 0);
        } else {
            put(copy, 0600);
            if (change.startsWith("nobody's"))
                QCOMPARE(::chown(copy.c_str(), nobody, nobody), 0);
            QCOMPARE(::rename(copy.c_str(), path.c_str()), 0);
        }
        const QString planted = looks(path);
        QCOMPARE(holder.nextReport(), report.replace("LOCK", QString::fromStdString(path)));

        const FolderLock second(lockName, kept, folder);
        if (report == "taken") {
            QCOMPARE(stateName(second.state()), QString("busy"));
            QCOMPARE(second.holder(), long(holder.pid()));
            struct stat st = {};
            QCOMPARE(::lstat(path.c_str(), &st), 0);
            QVERIFY(S_ISREG(st.st_mode));
            QCOMPARE(st.st_mode & 07777, mode_t(0600));
            QCOMPARE(st.st_uid, othersFolder ? user : ::geteuid());
            QCOMPARE(st.st_gid, othersFolder ? userGroup : ::getegid());
            // And the new lock file is watched in its turn.
            QCOMPARE(::unlink(path.c_str()), 0);
            QCOMPARE(holder.nextReport(), QString("taken"));
            QCOMPARE(stateName(FolderLock(lockName, kept, folder).state()), QString("busy"));
        } else {
            QCOMPARE(stateName(second.state()), QString("unavailable"));
            QCOMPARE(looks(path), planted);
        }
    }

    // A holder killed by SIGKILL leaves no lock behind.
    void killedHolderLeavesNoLock()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        Holder holder(folder, Kind::ThisProgramHere);
        QVERIFY(holder.held());
        QCOMPARE(stateName(FolderLock(lockName, kept, folder).state()), QString("busy"));
        QVERIFY(holder.kill());
        QCOMPARE(stateName(FolderLock(lockName, kept, folder).state()), QString("held"));
    }

    // A start in a PID namespace of its own, with its own /proc (as a
    // sandbox starts it), is told no process for the holder of the lock
    // file: only the player or root can hold that file, so it is the
    // player's game, Busy, though its window cannot be brought forward.
    // Without a holder the start there holds the lock.
    void holderOutOfSight()
    {
        if (!root)
            QSKIP("a PID namespace of its own needs root");
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        put(folder + "/" + kept, 0600);
        // What a start in a namespace of its own finds: "STATE HOLDER", and why.
        const auto startOutOfSight = [&folder]() -> QString {
            int said[2];
            if (::pipe(said) != 0)
                return "no pipe";
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(said[0]);
                if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0 ||
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                    ::_exit(2);
                const pid_t first = ::fork(); // the namespace's first process
                if (first == 0) {
                    if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                        ::_exit(3);
                    const FolderLock lock(lockName, kept, folder);
                    const std::string answer = stateName(lock.state()).toStdString() + " " +
                                               std::to_string(lock.holder()) + " " + lock.why();
                    ::_exit(::write(said[1], answer.data(), answer.size()) == ssize_t(answer.size()) ? 0 : 4);
                }
                int status = -1;
                ::_exit(first > 0 && ::waitpid(first, &status, 0) == first && WIFEXITED(status)
                            ? WEXITSTATUS(status)
                            : 5);
            }
            ::close(said[1]);
            char text[512] = {};
            const ssize_t got = ::read(said[0], text, sizeof text - 1);
            ::close(said[0]);
            int status = -1;
            ::waitpid(child, &status, 0);
            return got > 0 ? QString(text) : QString("no answer, status %1").arg(status);
        };
        {
            Holder holder(folder, Kind::ThisProgramHere);
            QVERIFY(holder.held());
            QCOMPARE(startOutOfSight(), QString("busy 0 "));
            // The same start in sight of the holder names it.
            const FolderLock inSight(lockName, kept, folder);
            QCOMPARE(stateName(inSight.state()), QString("busy"));
            QCOMPARE(inSight.holder(), long(holder.pid()));
        }
        QCOMPARE(startOutOfSight(), QString("held 0 "));
    }

    // What is at the lock file's name and might be another's to lock, or
    // lead elsewhere, is not locked, and is left as it is; why is said.
    void distrusted_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("why"); // %1 the lock file
        QTest::newRow("a link to a file of mine") << "link"
                                                  << "%1 is a link";
        QTest::newRow("a link to nothing") << "dangling link"
                                           << "%1 is a link";
        QTest::newRow("a file that others may read")
            << "0644"
            << "others than its owner may open %1 (its mode is 0644)";
        QTest::newRow("a file that its group may write")
            << "0620"
            << "others than its owner may open %1 (its mode is 0620)";
        QTest::newRow("a file that others may write")
            << "0602"
            << "others than its owner may open %1 (its mode is 0602)";
        QTest::newRow("a named pipe") << "fifo"
                                      << "%1 is not a plain file";
        QTest::newRow("a folder") << "folder"
                                  << "cannot open %1: Is a directory";
        if (root)
            QTest::newRow("another user's file") << "nobody's"
                                                 << "%1 belongs to the user nobody";
    }
    void distrusted()
    {
        QFETCH(QString, planted);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString(), path = folder + "/" + lockName;
        const std::string target = folder + "/target";
        put(target, 0600);
        if (planted == "link")
            QCOMPARE(::symlink("target", path.c_str()), 0);
        else if (planted == "dangling link")
            QCOMPARE(::symlink("nothing", path.c_str()), 0);
        else if (planted == "fifo")
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        else if (planted == "folder")
            QCOMPARE(::mkdir(path.c_str(), 0700), 0);
        else if (planted == "nobody's") {
            put(path, 0600);
            QCOMPARE(::chown(path.c_str(), nobody, nobody), 0);
        } else
            put(path, mode_t(planted.toInt(nullptr, 8)));
        const QStringList names = listing(dir.path());
        const QString before = looks(path), targetBefore = looks(target);

        const FolderLock lock(lockName, kept, folder);
        QCOMPARE(stateName(lock.state()), QString("unavailable"));
        QCOMPARE(QString::fromStdString(lock.why()), why.replace("%1", QString::fromStdString(path)));
        QCOMPARE(looks(path), before);
        QCOMPARE(looks(target), targetBefore);
        QCOMPARE(listing(dir.path()), names);
    }

    // A new lock file only its owner may open, whatever the umask; made by
    // root in another user's folder, it is that user's, who can open it.
    void made_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("othersFolder");
        QTest::newRow("umask 022") << 022 << false;
        QTest::newRow("umask 0") << 0 << false;
        QTest::newRow("umask 0277") << 0277 << false;
        if (root)
            QTest::newRow("as root, in another user's folder") << 022 << true;
    }
    void made()
    {
        QFETCH(int, mask);
        QFETCH(bool, othersFolder);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString(), path = folder + "/" + lockName;
        const uid_t owner = othersFolder ? user : ::geteuid();
        const gid_t group = othersFolder ? userGroup : ::getegid();
        if (othersFolder)
            QCOMPARE(::chown(folder.c_str(), user, userGroup), 0);
        const mode_t old = ::umask(mode_t(mask));
        const FolderLock lock(lockName, kept, folder);
        ::umask(old);
        QCOMPARE(stateName(lock.state()), QString("held"));
        struct stat st = {};
        QCOMPARE(::lstat(path.c_str(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(st.st_uid, owner);
        QCOMPARE(st.st_gid, group);
        QCOMPARE(listing(dir.path()), QStringList{lockName});
        if (othersFolder) {
            // The folder's owner's own start finds the lock held, by root.
            const pid_t child = ::fork();
            if (child == 0) {
                const bool dropped = ::setgroups(0, nullptr) == 0 &&
                                     ::setresgid(userGroup, userGroup, userGroup) == 0 &&
                                     ::setresuid(user, user, user) == 0;
                const FolderLock theirs(lockName, kept, folder);
                ::_exit(dropped && theirs.why().find(" is held by process ") != std::string::npos ? 0 : 1);
            }
            int status = -1;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QCOMPARE(status, 0);
        }
    }

    // No lock can be had, and why is said.
    void unavailable_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("keptMode"); // 0: no kept file
        QTest::addColumn<QString>("why");  // %1 the folder
        QTest::newRow("no folder") << -1 << 0
                                   << "cannot open the folder %1/missing: No such file or directory";
        // As root every folder takes a new file and every file is writable:
        // root runs these as nobody.
        const QString noNewFile = "the folder takes no new file for its lock file %1/.test.lock, and ";
        QTest::newRow("a folder that takes no new file, without the kept file")
            << 0555 << 0 << noNewFile + "%1/KEPT.TXT cannot be opened for writing: No such file or directory";
        QTest::newRow("a folder that takes no new file, the kept file read-only")
            << 0555 << 0444 << noNewFile + "%1/KEPT.TXT cannot be opened for writing: Permission denied";
    }
    void unavailable()
    {
        QFETCH(int, folderMode);
        QFETCH(int, keptMode);
        QFETCH(QString, why);
        QTemporaryDir dir;
        std::string folder = dir.path().toStdString();
        if (keptMode)
            put(folder + "/" + kept, mode_t(keptMode));
        const bool asNobody = root && folderMode == 0555;
        if (asNobody) {
            QCOMPARE(::chown(folder.c_str(), nobody, nobody), 0);
            if (keptMode)
                QCOMPARE(::chown((folder + "/" + kept).c_str(), nobody, nobody), 0);
        }
        if (folderMode < 0)
            folder += "/missing";
        else
            QCOMPARE(::chmod(folder.c_str(), mode_t(folderMode)), 0);
        const QStringList names = listing(dir.path());
        const auto start = [&folder] {
            const FolderLock lock(lockName, kept, folder);
            return QStringList{stateName(lock.state()), QString::fromStdString(lock.why())};
        };
        QCOMPARE(asNobody ? asUser(nobody, start) : start(),
                 (QStringList{"unavailable", why.replace("%1", dir.path())}));
        QCOMPARE(listing(dir.path()), names);
        QCOMPARE(::chmod(dir.path().toLocal8Bit().constData(), 0700), 0);
    }
};

QTEST_APPLESS_MAIN(FolderLockTest)
#include "tst_folder_lock.moc"
