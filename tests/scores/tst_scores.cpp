// SPDX-License-Identifier: GPL-3.0-or-later
// The best-score table, its panel and the settings file that keeps it and
// the window's position between runs.

#include <linux/capability.h>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "accessible.h"
#include "game_window.h"
#include "run_folder.h"
#include "toolkit/convert.h"

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

// A file of these lines, each ending in CR LF, as the program writes them.
static QByteArray bytesOf(const Lines& lines)
{
    QByteArray bytes;
    for (const std::string& line : lines)
        bytes += QByteArray::fromStdString(line) + "\r\n";
    return bytes;
}

static void writeFile(const QByteArray& bytes)
{
    QFile file(settingsFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

static QByteArray readFile()
{
    QFile file(settingsFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

static Lines table() { return {bestList[1], bestList[2], bestList[3], bestList[4], bestList[5]}; }

// The row whose marker place holds the panel's one "$": 0 for none, -1 for
// a "$" in more than one row or anywhere else beside the panel, where a
// rank outside 1 to 5 would put it (row 0's place lies on the title). It
// looks at the whole height left of the entries, below the score line, and
// compares it with silver that holds the title alone.
static int markerRow(const Canvas& canvas)
{
    Form reference;
    Canvas& title = textCanvas(reference);
    title.Rectangle(-1, -1, 600, 1000);
    title.TextOut(340, 485, "BEST SCORE :");
    int row = 0;
    for (int y = 200; y < leastClientHeight; ++y)
        for (int x = 300; x < 360; ++x) {
            if (canvas.pixel(x, y) == title.pixel(x, y))
                continue;
            const int k = y >= 492 ? (y - 492) / 30 : -1;
            const bool inPlace = x >= 335 && y - 492 - 30 * k < TestSeam::textHeight(canvas);
            if (k < 1 || k > 5 || !inPlace || (row != 0 && row != k))
                return -1;
            row = k;
        }
    return row;
}

// A window as the program creates it, the settings file read, then in the
// Ready state after the intro.
struct ReadyWindow : GameWindow {
    ReadyWindow()
    {
        (*this)->create();
        ready();
        show();
    }
};

static void tick(GameWindow& w)
{
    runHandler([&] { w->Timer1Timer(&w->Timer1); });
}

// START, then ticks until the game is over, the trios falling as they come.
static void playToGameOver(GameWindow& w)
{
    runHandler([&] { w->Button1Click(&w->Button1); });
    for (int i = 0; i < 20000 && inGame; ++i)
        tick(w);
    QVERIFY(!inGame);
    QVERIFY(w->Label5.visible());
}

// A repaint of the whole window, as the window system asks for it.
static void repaint(GameWindow& w)
{
    w->invalidate();
    w->paintPending();
}

// A game over that scored `points`: the player's end at the next tick.
static void endGameWith(GameWindow& w, int points)
{
    runHandler([&] { w->Button1Click(&w->Button1); });
    score = points;
    command = cmdEnd;
    tick(w);
    QVERIFY(!inGame);
}

// While it lives, this thread opens files as their modes allow, root too:
// root's rights to read and write any file are put aside, and then back.
class AsModesAllow {
  public:
    AsModesAllow()
    {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct bound[2] = {saved_[0], saved_[1]};
        bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, bound);
    }
    ~AsModesAllow() { syscall(SYS_capset, &header_, saved_); }
    AsModesAllow(const AsModesAllow&) = delete;
    AsModesAllow& operator=(const AsModesAllow&) = delete;

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
};

static const Lines fiveScores{"713", "51", "120", "100", "80", "60", "40", "", "2", ""};

// One game over entered into a table read from the file.
struct ScoreCase {
    Lines file = fiveScores;
    int score = 0;
    Lines table{};
    std::string sixth{};
    int rank = 0;
    std::string rankText{};
    int marker = 0;    // the game-over panel's marked row; 0 for none
    int repainted = 0; // the marked row after a repaint
};
Q_DECLARE_METATYPE(ScoreCase)

class ScoresTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    void initTestCase()
    {
        setUpToolkit();
        recordErrorBoxes();
        QVERIFY(enterRunFolder(dir_.path(), {"stro0.bmp", "stro1.bmp"}));
    }
    void init()
    {
        errors.clear();
        QFile::remove(settingsFile);
    }
    void cleanup() { QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str()); }

    // A game over sorts the new score into the table, equal values never
    // swapped, marks the first row showing its value and keeps that row as
    // the rank text; a score found nowhere marks nothing and leaves the rank
    // text, whose row a repaint marks again. Texts that are not numbers rank
    // below every number, in their own order, and match no score.
    void gameOverEntersScore_data()
    {
        QTest::addColumn<ScoreCase>("s");
        QTest::newRow("90 between 100 and 80") << ScoreCase{.score = 90,
                                                            .table = {"120", "100", "90", "80", "60"},
                                                            .sixth = "40",
                                                            .rank = 3,
                                                            .rankText = "3",
                                                            .marker = 3,
                                                            .repainted = 3};
        QTest::newRow("80 below an 80 already there") << ScoreCase{.score = 80,
                                                                   .table = {"120", "100", "80", "80", "60"},
                                                                   .sixth = "40",
                                                                   .rank = 3,
                                                                   .rankText = "3",
                                                                   .marker = 3,
                                                                   .repainted = 3};
        QTest::newRow("40 equal to row 5 stays out, yet row 5 is marked")
            << ScoreCase{.score = 40,
                         .table = {"120", "100", "80", "60", "40"},
                         .sixth = "40",
                         .rank = 5,
                         .rankText = "5",
                         .marker = 5,
                         .repainted = 5};
        QTest::newRow("below all five") << ScoreCase{.score = 10,
                                                     .table = {"120", "100", "80", "60", "40"},
                                                     .sixth = "10",
                                                     .rank = 6,
                                                     .rankText = "2",
                                                     .marker = 0,
                                                     .repainted = 2};
        QTest::newRow("best of all") << ScoreCase{.score = 500,
                                                  .table = {"500", "120", "100", "80", "60"},
                                                  .sixth = "40",
                                                  .rank = 1,
                                                  .rankText = "1",
                                                  .marker = 1,
                                                  .repainted = 1};
        QTest::newRow("an empty table") << ScoreCase{.file = {"713", "51"},
                                                     .score = 30,
                                                     .table = {"30", "", "", "", ""},
                                                     .sixth = "",
                                                     .rank = 1,
                                                     .rankText = "1",
                                                     .marker = 1,
                                                     .repainted = 1};
        QTest::newRow("letters below the numbers, in their order")
            << ScoreCase{.file = {"713", "51", "abc", "100", "", "x", "50", "", "9"},
                         .score = 70,
                         .table = {"100", "70", "50", "abc", ""},
                         .sixth = "x",
                         .rank = 2,
                         .rankText = "2",
                         .marker = 2,
                         .repainted = 2};
        QTest::newRow("a number beyond 32 bits is no number")
            << ScoreCase{.file = {"713", "51", "99999999999", "20", "-5"},
                         .score = 30,
                         .table = {"30", "20", "-5", "99999999999", ""},
                         .sixth = "",
                         .rank = 1,
                         .rankText = "1",
                         .marker = 1,
                         .repainted = 1};
        QTest::newRow("a score matching no row keeps a damaged rank text")
            << ScoreCase{.file = {"713", "51", "9", "8", "7", "6", "5", "", "x"},
                         .score = 2,
                         .table = {"9", "8", "7", "6", "5"},
                         .sixth = "2",
                         .rank = 6,
                         .rankText = "x",
                         .marker = 0,
                         .repainted = 0};
    }
    void gameOverEntersScore()
    {
        QFETCH(ScoreCase, s);
        writeFile(bytesOf(s.file));
        ReadyWindow w;
        repaint(w);
        endGameWith(w, s.score);
        QCOMPARE(table(), s.table);
        QCOMPARE(bestList[6], s.sixth);
        QCOMPARE(rank, s.rank);
        QCOMPARE(bestList[7], s.rankText);
        QCOMPARE(markerRow(w->canvas()), s.marker);
        // A screen reader reads the panel as a list of its five rows, the
        // marked one selected.
        const auto read = [&] { return readList(onlyChild(accessibleWindow(w.form()), QAccessible::List)); };
        QStringList rows;
        for (const std::string& row : s.table)
            rows << QString::fromStdString(row);
        QCOMPARE(read().title, QString("BEST SCORE :"));
        QCOMPARE(read().rows, rows);
        QCOMPARE(read().selected, s.marker ? QList<int>{s.marker} : QList<int>{});
        repaint(w);
        QCOMPARE(markerRow(w->canvas()), s.repainted);
        QCOMPARE(read().rows, rows);
        QCOMPARE(read().selected, s.repainted ? QList<int>{s.repainted} : QList<int>{});
    }

    // The panel: its title and the five rows at their places, in the game's
    // font on silver, pixel for pixel what the canvas draws for those texts.
    void panelAsDesigned()
    {
        writeFile(bytesOf(fiveScores));
        ReadyWindow w;
        Canvas& canvas = w->canvas();
        canvas.setBrushColor(clSilver);
        canvas.Rectangle(300, 470, 526, 700);
        w->scorePanel();

        Form reference;
        Canvas& expected = textCanvas(reference);
        expected.Rectangle(300, 470, 526, 700);
        expected.TextOut(340, 485, "BEST SCORE :");
        const char* rows[] = {"120", "100", "80", "60", "40"};
        for (int k = 1; k <= 5; ++k)
            expected.TextOut(360, 492 + 30 * k, rows[k - 1]);
        expected.TextOut(335, 492 + 30 * 2, "$");
        const QRect panel(301, 471, 224, 228);
        QCOMPARE(TestSeam::image(canvas).copy(panel), TestSeam::image(expected).copy(panel));
    }

    // A repaint's panel draws in the brush the paint set, and at the marker
    // places of rows other than the rank's nothing at all: what the paint's
    // fill left there stays.
    void paintLeavesMarkerPlaces()
    {
        writeFile(bytesOf(fiveScores)); // rank 2
        ReadyWindow w;
        Canvas& canvas = w->canvas();
        canvas.setBrushColor(clRed);
        for (int k = 1; k <= 5; ++k)
            canvas.Rectangle(333, 490 + 30 * k, 359, 512 + 30 * k);
        canvas.setBrushColor(clYellow);
        w->scorePanel();
        QCOMPARE(canvas.brushColor(), clYellow);
        QCOMPARE(canvas.pixel(340, 485), clYellow); // the title's cell
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(canvas.pixel(336, 493 + 30 * k), k == 2 ? clYellow : clRed);
    }

    // The rank text read from the file marks its row in a repaint; any
    // text that is not a row from 1 to 5 marks none.
    void rankTextFromFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rankRead");
        QTest::addColumn<int>("marker");
        QTest::newRow("3") << "3" << 3 << 3;
        QTest::newRow("0") << "0" << 0 << 0;
        QTest::newRow("6") << "6" << 6 << 0;
        QTest::newRow("negative") << "-2" << -2 << 0;
        QTest::newRow("letters") << "x" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
    }
    void rankTextFromFile()
    {
        QFETCH(QString, text);
        QFETCH(int, rankRead);
        QFETCH(int, marker);
        Lines file = fiveScores;
        file[8] = text.toStdString();
        writeFile(bytesOf(file));
        GameWindow w;
        w->create();
        QCOMPARE(rank, rankRead);
        w.ready();
        w.show();
        repaint(w);
        QCOMPARE(markerRow(w->canvas()), marker);
    }

    // The file is read line by line, a line ending at LF with or without CR;
    // line 8 is skipped and lines past the end read as empty. The position
    // is kept as read: where the window then opens is the toolkit's choice.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<Lines>("table");
        QTest::addColumn<QString>("rankText");
        QTest::newRow("CR LF") << bytesOf({"100", "40", "5", "4", "3", "2", "1", "77", "4", ""}) << 100 << 40
                               << Lines{"5", "4", "3", "2", "1"} << "4";
        QTest::newRow("LF only") << QByteArray("100\n40\n5\n4\n3\n2\n1\n77\n4\n") << 100 << 40
                                 << Lines{"5", "4", "3", "2", "1"} << "4";
        QTest::newRow("mixed, no end of line at the end")
            << QByteArray("100\r\n40\n5\r\n4\n3\n2\n1\n\n4") << 100 << 40 << Lines{"5", "4", "3", "2", "1"}
            << "4";
        QTest::newRow("cut short after the scores")
            << QByteArray("100\n40\n5\n4\n") << 100 << 40 << Lines{"5", "4", "", "", ""} << "";
        QTest::newRow("empty position lines")
            << QByteArray("\n\n5\n") << 0 << 0 << Lines{"5", "", "", "", ""} << "";
        QTest::newRow("a position on no screen")
            << QByteArray("5000\n5000\n1\n") << 5000 << 5000 << Lines{"1", "", "", "", ""} << "";
        QTest::newRow("left of every screen") << QByteArray("-600\n51\n") << -600 << 51 << Lines(5, "") << "";
        QTest::newRow("partly off the screen")
            << QByteArray("-100\n-20\n") << -100 << -20 << Lines(5, "") << "";
        QTest::newRow("near the limits")
            << QByteArray("2147483123\n-2147483648\n") << 2147483123 << -2147483647 - 1 << Lines(5, "") << "";
        QTest::newRow("letters in the position") << QByteArray("x1\n 12\n") << 0 << 12 << Lines(5, "") << "";
    }
    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(Lines, table);
        QFETCH(QString, rankText);
        writeFile(bytes);
        GameWindow w;
        w->create();
        QVERIFY(haveFile);
        QCOMPARE(w->left(), left);
        QCOMPARE(w->top(), top);
        QCOMPARE(::table(), table);
        QCOMPARE(bestList[6], std::string());
        QCOMPARE(QString::fromStdString(bestList[7]), rankText);
    }

    // What the end writes is ten CR LF lines, the position and texts 1 to 7
    // then an empty one, and reads back as the same table, position and rank.
    void roundTrip()
    {
        writeFile(bytesOf({"100", "40", "120", "100", "80", "60", "40", "", "2", ""}));
        {
            ReadyWindow w;
            endGameWith(w, 90);
            runHandler([&] { w->Button3Click(&w->Button3); }); // the timer is stopped: the program ends
            QVERIFY(w->ended());
        }
        QCOMPARE(readFile(), bytesOf({"100", "40", "120", "100", "90", "80", "60", "40", "3", ""}));
        ReadyWindow again;
        QCOMPARE(again->left(), 100);
        QCOMPARE(again->top(), 40);
        QCOMPARE(table(), (Lines{"120", "100", "90", "80", "60"}));
        QCOMPARE(rank, 3);
        repaint(again);
        QCOMPARE(markerRow(again->canvas()), 3);
    }

    // Without a settings file a whole game plays, paints and ends without
    // an error, and the program makes no file.
    void noFile()
    {
        {
            ReadyWindow w;
            QVERIFY(!haveFile);
            playToGameOver(w);
            repaint(w);
            QCOMPARE(markerRow(w->canvas()), 1);
            runHandler([&] { w->Button3Click(&w->Button3); });
            QVERIFY(w->ended());
        }
        QVERIFY(!QFile::exists(settingsFile));
    }

    // A damaged file loads without an error, a whole game plays to its end
    // and repaints, and the end writes a well-formed file.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one line") << QByteArray("713");
        QTest::newRow("letters") << QByteArray("abc\ndef\nghi\njkl\nmno\npqr\nstu\nvwx\nyz\n");
        QTest::newRow("huge numbers") << QByteArray("99999999999\n-99999999999\n99999999999\n-2147483649\n"
                                                    "2147483648\n1e9\n0x10\n\n99999999999\n");
        QTest::newRow("a NUL byte") << QByteArray("71\0003\n51\n1\0002\n", 12);
        QTest::newRow("LF only") << QByteArray("\n\n\n\n\n\n\n\n\n\n");
        QTest::newRow("a megabyte-long line") << QByteArray(1 << 20, '7') + "\n51\n";
        QTest::newRow("CR only") << QByteArray("713\r51\r100\r");
        QTest::newRow("not text") << QByteArray("\xff\xfe\x80\x01\n\xc3\x28\n", 8);
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        writeFile(bytes);
        {
            ReadyWindow w;
            QVERIFY(haveFile);
            repaint(w);
            playToGameOver(w);
            repaint(w);
            runHandler([&] { w->Button3Click(&w->Button3); });
            QVERIFY(w->ended());
        }
        const QList<QByteArray> lines = readFile().split('\n');
        QCOMPARE(lines.size(), 11); // ten lines and nothing after the last
        for (int i = 0; i < 10; ++i)
            QVERIFY(lines[i].endsWith('\r'));
        QVERIFY(lines[9] == "\r");
    }

    // Random files of digits, signs, blanks, letters, ends of line and
    // bytes that are no text: each one reads, plays to a game over, repaints
    // and writes without an error or a crash.
    void randomFiles()
    {
        std::mt19937 random(12345);
        const char pieces[] = "0123456789-+ \r\n\nab\0\xff";
        for (int round = 0; round < 150; ++round) {
            QByteArray bytes;
            const int length = int(random() % 200);
            for (int i = 0; i < length; ++i)
                bytes += pieces[random() % (sizeof pieces - 1)];
            writeFile(bytes);
            ReadyWindow w;
            repaint(w);
            endGameWith(w, int(random() % 300));
            repaint(w);
            runHandler([&] { w->Button3Click(&w->Button3); });
            QVERIFY2(w->ended(), bytes.toHex().constData());
            QCOMPARE(readFile().count('\n'), 10);
        }
    }

    // A save that cannot be written (here: a full file system) shows one
    // error box with the reason, the program still ends, and the old file
    // stays as it was.
    void fullDisk()
    {
        const QString place = dir_.path() + "/full";
        QVERIFY(QDir().mkpath(place));
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", place.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("a small file system needs the right to mount one (root)");
        QVERIFY(enterRunFolder(place, {"stro0.bmp", "stro1.bmp"}));
        const QByteArray old = bytesOf(fiveScores);
        writeFile(old);
        {
            QFile filler("filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        {
            ReadyWindow w;
            endGameWith(w, 90);
            runHandler([&] { w->Button3Click(&w->Button3); });
            QVERIFY(w->ended());
        }
        QCOMPARE(errors.size(), size_t(1));
        QVERIFY2(errors[0].find("VORNEL.TXT") != std::string::npos &&
                     errors[0].find("No space left") != std::string::npos,
                 errors[0].c_str());
        errors.clear();
        QCOMPARE(readFile(), old);
        QVERIFY(QDir::setCurrent(dir_.path()));
        umount(place.toLocal8Bit().constData());
    }

    // A settings file that is there but cannot be read shows one error box
    // naming it, a game still plays to its end, and the end leaves the file
    // as it was: a file not read is never overwritten with the empty table.
    void unreadableFile()
    {
        const QByteArray old = bytesOf(fiveScores);
        writeFile(old);
        QVERIFY(QFile::setPermissions(settingsFile, {}));
        {
            GameWindow w;
            {
                const AsModesAllow modes;
                w->create();
            }
            QCOMPARE(errors.size(), size_t(1));
            QVERIFY2(errors[0].find("VORNEL.TXT") != std::string::npos &&
                         errors[0].find("Permission denied") != std::string::npos,
                     errors[0].c_str());
            errors.clear();
            w.ready();
            w.show();
            endGameWith(w, 90);
            runHandler([&] { w->Button3Click(&w->Button3); });
            QVERIFY(w->ended());
        }
        QVERIFY(QFile::setPermissions(settingsFile, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readFile(), old);
    }

    // A kill at any moment of a save leaves the old file or the new one,
    // never a torn one: a child saves two tables in turn, again and again,
    // and is killed at random moments.
    void killDuringSave()
    {
        const QString saver = QCoreApplication::applicationDirPath() + "/save_loop";
        const QByteArray one = bytesOf({"713", "51", "1", "1", "1", "1", "1", "", "1", ""});
        const QByteArray two = bytesOf({"713", "51", "2", "2", "2", "2", "2", "", "1", ""});
        writeFile(one);
        std::mt19937 random(777);
        int seenTwo = 0;
        for (int round = 0; round < 30; ++round) {
            QProcess child;
            child.setProgram(saver);
            child.start();
            QVERIFY(child.waitForReadyRead(5000)); // it saves from here on
            QTest::qWait(int(random() % 40));
            child.kill();
            QVERIFY(child.waitForFinished(5000));
            const QByteArray now = readFile();
            QVERIFY2(now == one || now == two, now.constData());
            seenTwo += now == two;
        }
        QVERIFY(seenTwo > 0); // the child did get to save
    }
};

QTEST_MAIN(ScoresTest)
#include "tst_scores.moc"
