// SPDX-License-Identifier: GPL-3.0-or-later
// How the launcher fills the player's run folder from the supplied files:
// the folder made if missing, the settings file put in once and from then on
// the player's, the pictures replaced whenever they differ from the supplied.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <QTest>

#include "launcher/run_folder.h"
#include "scores/scores.h"

namespace fs = std::filesystem;

namespace {

// The files the game reads in its folder.
const std::string pictures[] = {"stro0.bmp", "stro1.bmp"};

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}
              : "(unreadable)";
}

void put(const fs::path& path, const std::string& bytes)
{
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, dot files too, in order.
QStringList names(const fs::path& folder)
{
    QStringList list;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        list << QString::fromStdString(entry.path().filename().string());
    list.sort();
    return list;
}

ino_t inodeOf(const fs::path& path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Fills the folder; what went wrong, or nothing.
QString fill(const fs::path& data, const fs::path& folder)
{
    try {
        fillRunFolder(data, folder);
    } catch (const FileError& failure) {
        return failure.what();
    } catch (const fs::filesystem_error& error) {
        return error.what();
    }
    return {};
}

const QStringList filled{"VORNEL.TXT", "stro0.bmp", "stro1.bmp"};

// A user and a group of numbers that differ, for root's fills.
constexpr uid_t user = 1001;
constexpr gid_t userGroup = 1002;

// "UID:GID" of a name, not following a link.
QString ownerOf(const fs::path& path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 ? QString("%1:%2").arg(st.st_uid).arg(st.st_gid) : "nothing";
}

} // namespace

// What stands under a name in the folder before a later fill.
enum class Standing {
    otherBytes,  // a file as long as the supplied one, of other bytes
    equal,       // a file of the supplied bytes
    linkToEqual, // a link to a file of the supplied bytes
};
Q_DECLARE_METATYPE(Standing)

class RunFolderTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    fs::path data_; // the supplied files

  private slots:
    // The supplied files, read-only as an install may leave them.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        data_ = fs::path(dir_.path().toStdString()) / "share";
        fs::create_directory(data_);
        put(data_ / settingsFile, "713\r\n51\r\n10\r\n");
        for (const std::string& picture : pictures)
            put(data_ / picture, "BM picture " + picture);
        for (const fs::directory_entry& entry : fs::directory_iterator(data_))
            fs::permissions(entry.path(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    // A missing folder is made, its missing parent too, and holds the
    // supplied files and nothing else, each a file that its owner may read
    // and write although the supplied ones are read-only, and that the
    // others may read as they may read the supplied ones.
    void firstFill()
    {
        const fs::path folder = fs::path(dir_.path().toStdString()) / "home/share/vornels";
        QCOMPARE(fill(data_, folder), QString());
        QVERIFY(fs::is_directory(folder));
        QCOMPARE(names(folder), filled);
        for (const std::string& name : {std::string(settingsFile), pictures[0], pictures[1]}) {
            QVERIFY2(fs::is_regular_file(fs::symlink_status(folder / name)), name.c_str());
            QCOMPARE(contentsOf(folder / name), contentsOf(data_ / name));
            const fs::perms perms = fs::status(folder / name).permissions();
            QVERIFY2((perms & fs::perms::owner_read) != fs::perms::none, name.c_str());
            QVERIFY2((perms & fs::perms::owner_write) != fs::perms::none, name.c_str());
            QCOMPARE(perms, fs::perms(0644));
        }
    }

    // Run by root for a user whose ~/.local is root's (made by an install
    // run with sudo): every folder made and every file in them is the
    // user's, with the group of the user's home, whoever owns the folder
    // just above; what was there keeps its owner.
    void rootFillsForTheUser()
    {
        if (::geteuid() != 0)
            QSKIP("a folder of another user needs root");
        QTemporaryDir dir;
        const fs::path home = fs::path(dir.path().toStdString()) / "home";
        fs::create_directories(home / ".local");
        QCOMPARE(::chown(home.c_str(), user, userGroup), 0);
        const fs::path folder = home / ".local/share/vornels";
        QCOMPARE(fill(data_, folder), QString());
        const QString theirs = QString("%1:%2").arg(user).arg(userGroup);
        for (const fs::path& made : {folder.parent_path(), folder})
            QCOMPARE(ownerOf(made), theirs);
        for (const QString& name : filled)
            QCOMPARE(ownerOf(folder / name.toStdString()), theirs);
        QCOMPARE(ownerOf(home / ".local"), QString("0:0"));
    }

    // A later fill: the settings file stays the player's whatever it holds;
    // a picture that is a file of the supplied bytes stays as it is, and
    // any other (other bytes of the same length, a link) is replaced by a
    // file of the supplied bytes, what a link names left alone. Nothing
    // else is left in the folder.
    void laterFill_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Standing>("standing");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the player's settings file") << QString(settingsFile) << Standing::otherBytes << false;
        QTest::newRow("a picture of other bytes") << "stro0.bmp" << Standing::otherBytes << true;
        QTest::newRow("a picture as supplied") << "stro1.bmp" << Standing::equal << false;
        QTest::newRow("a picture as a link to the supplied bytes")
            << "stro1.bmp" << Standing::linkToEqual << true;
    }
    void laterFill()
    {
        QFETCH(QString, name);
        QFETCH(Standing, standing);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const fs::path folder = fs::path(dir.path().toStdString()) / "vornels";
        const fs::path aside = fs::path(dir.path().toStdString()) / "aside";
        const fs::path file = folder / name.toStdString(), supplied = data_ / name.toStdString();
        QCOMPARE(fill(data_, folder), QString());
        switch (standing) {
        case Standing::otherBytes: {
            std::string other = contentsOf(supplied);
            for (char& c : other)
                c = c == 'x' ? 'y' : 'x';
            put(file, other);
            break;
        }
        case Standing::equal:
            break;
        case Standing::linkToEqual:
            fs::copy_file(supplied, aside);
            fs::remove(file);
            fs::create_symlink(aside, file);
            break;
        }
        const std::string before = contentsOf(file);
        const ino_t standingFile = inodeOf(file);

        QCOMPARE(fill(data_, folder), QString());

        QVERIFY(fs::is_regular_file(fs::symlink_status(file)));
        QCOMPARE(contentsOf(file), replaced ? contentsOf(supplied) : before);
        QCOMPARE(inodeOf(file) == standingFile, !replaced);
        if (standing == Standing::linkToEqual)
            QCOMPARE(contentsOf(aside), contentsOf(supplied));
        for (const std::string& picture : pictures)
            QCOMPARE(contentsOf(folder / picture), contentsOf(data_ / picture));
        QCOMPARE(names(folder), filled);
    }
};

QTEST_GUILESS_MAIN(RunFolderTest)
#include "tst_run_folder.moc"
