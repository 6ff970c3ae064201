// SPDX-License-Identifier: GPL-3.0-or-later
// The whole window under a long run of random events from a fixed seed:
// keys, clicks on the buttons and on the window, repaints the window system
// asks for, and ticks. After every event the well, the trio, the score, the
// modes and the focus must be as the game's rules allow, and no error box
// may have opened. The program's end starts a new run, as a new start would.
// SOAK_EVENTS sets the number of events (scripts/soak runs a million).

#include <chrono>
#include <cstdlib>
#include <random>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "game_window.h"
#include "run_folder.h"
#include "toolkit/convert.h"

static QString describe(const char* what)
{
    return QString("%1 (score %2, inGame %3, running %4, playMode %5, trio %6 at %7,%8)\n%9")
        .arg(what)
        .arg(score)
        .arg(inGame)
        .arg(running)
        .arg(playMode)
        .arg(pieceActive)
        .arg(topRow)
        .arg(pieceCol)
        .arg(QString::fromStdString(wellText()));
}

#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            QFAIL(qPrintable(describe(#condition)));                                                         \
    } while (false)

// The well holds only its codes, walls and floor intact, row 1 empty.
static bool wellSound()
{
    for (int r = 1; r <= fieldRows; ++r)
        for (int c = 1; c <= fieldCols; ++c) {
            const char code = field[r][c];
            if (!((code >= '0' && code <= '6') || code == cellWall))
                return false;
        }
    for (int c = 2; c <= 7; ++c)
        if (field[1][c] != cellEmpty)
            return false;
    return wallsIntact();
}

static bool trioSound()
{
    if (pieceActive == 0)
        return true;
    return pieceActive == 1 && pieceCol >= 2 && pieceCol <= 7 && midRow == topRow + 1 &&
           bottomRow == topRow + 2 && topRow >= firstJewelRow && bottomRow <= lastJewelRow;
}

static bool commandSound()
{
    for (int code : {0, cmdRight, cmdRotate, cmdLeft, cmdResume, cmdNone, cmdEnd})
        if (command == code)
            return true;
    return false;
}

// Rows 1 to 5 of the table in the table's order: numbers falling, and any
// text that is no number below them all.
static bool tableInOrder()
{
    bool numbers = true;
    int last = 0;
    for (int k = 1; k <= 5; ++k) {
        int value = 0;
        const bool number = tryStrToInt(bestList[size_t(k)], value);
        if (number && (!numbers || (k > 1 && value > last)))
            return false;
        numbers = numbers && number;
        last = value;
    }
    return true;
}

// The keys a player may press, and ones the game gives no meaning, with
// how often each comes in a thousand presses: mostly the trio's keys, and
// seldom the Esc that may end the program.
static const struct {
    Qt::Key key;
    unsigned weight;
} keys[] = {{Qt::Key_Left, 200}, {Qt::Key_Right, 200}, {Qt::Key_Up, 200},    {Qt::Key_Down, 200},
            {Qt::Key_Space, 60}, {Qt::Key_Tab, 50},    {Qt::Key_Return, 40}, {Qt::Key_A, 30},
            {Qt::Key_Z, 18},     {Qt::Key_Escape, 2}};

class Soak {
  public:
    explicit Soak(unsigned seed) : random_(seed) {}

    // One random event, then the checks. False once the run failed.
    void event()
    {
        if (!window_ || window_->form().ended())
            startRun();
        GameWindow& w = *window_;
        bool painted = false;
        const unsigned pick = random_() % 1000;
        // A repaint starts the intro again, so during the intro they are rare.
        const unsigned repaints = playMode ? 70 : 1;
        if (pick < 450) {
            if (w->Timer1.enabled())
                runHandler([&] { w->Timer1Timer(&w->Timer1); });
        } else if (pick < 800) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.widget();
            unsigned roll = random_() % 1000;
            size_t k = 0;
            while (roll >= keys[k].weight)
                roll -= keys[k++].weight;
            QTest::keyClick(target, keys[k].key);
        } else if (pick < 880) {
            // START and PAUSE/PLAY often, EXIT-ESC, which may end the program, seldom.
            const unsigned roll = random_() % 10;
            Button& button = roll < 5 ? w->Button1 : roll < 9 ? w->Button2 : w->Button3;
            if (button.visible() && button.enabled())
                QTest::mouseClick(TestSeam::widget(button), Qt::LeftButton);
        } else if (pick < 1000 - repaints) {
            QTest::mouseClick(w.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 700));
        } else {
            const int x = int(random_() % 500), y = int(random_() % 880);
            w->invalidate(x, y, 1 + int(random_() % 300), 1 + int(random_() % 300));
            w->paintPending();
            painted = true;
        }
        if (!w->ended())
            QCoreApplication::sendPostedEvents(); // what the event loop does next: the paints asked for
        ++events_;
        check(painted);
    }

    long events() const { return events_; }
    long runs() const { return runs_; }
    long games() const { return games_; }
    long gameOvers() const { return gameOvers_; }

  private:
    void startRun()
    {
        window_.reset();
        window_ = std::make_unique<GameWindow>();
        GameWindow& w = *window_;
        auto start = w->Button1.onClick;
        w->Button1.onClick = [this, start](Component* sender) {
            newGame_ = true;
            start(sender);
        };
        runHandler([&] { w->create(); });
        w.show();
        lastScore_ = 0;
        wasInGame_ = false;
        ++runs_;
    }

    void check(bool painted)
    {
        GameWindow& w = *window_;
        CHECK(errors.empty());
        if (w->ended())
            return;
        CHECK(commandSound());
        if (wasInGame_ && !inGame && w->Label5.visible())
            ++gameOvers_;
        wasInGame_ = inGame;
        if (newGame_) {
            newGame_ = false;
            lastScore_ = 0;
            ++games_;
        }
        if (!playMode) { // the intro
            CHECK(w->Timer1.enabled());
            CHECK(!w->Button1.visible() && !w->Button2.visible() && !w->Button3.visible());
            CHECK(!inGame);
            return;
        }
        CHECK(wellSound());
        CHECK(trioSound());
        CHECK(score >= lastScore_);
        lastScore_ = score;
        CHECK(tableInOrder());
        if (inGame && running)
            CHECK(w->Timer1.enabled());
        if (inGame && !running)
            CHECK(!w->Timer1.enabled() && w->Button2.caption() == "PLAY");
        if (!inGame)
            CHECK(!w->Timer1.enabled());
        CHECK(w->Label5.visible() == (!inGame && !running)); // "game over" in the Over state only
        CHECK(w->Button1.visible() && w->Button2.visible() && w->Button3.visible());
        if (painted) { // where the focus rules leave the focus
            if (!inGame)
                CHECK(w->Button1.focused());
            else if (!running)
                CHECK(w->Button2.focused());
            else
                CHECK(TestSeam::holdsFocus(w.form()));
        }
    }

    std::mt19937 random_;
    std::unique_ptr<GameWindow> window_;
    long events_ = 0, runs_ = 0, games_ = 0, gameOvers_ = 0;
    bool wasInGame_ = false;
    int lastScore_ = 0;
    bool newGame_ = false;
};

class SoakTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    void initTestCase()
    {
        setUpToolkit();
        recordErrorBoxes();
        QVERIFY(enterRunFolder(dir_.path(), {"stro0.bmp", "stro1.bmp", "VORNEL.TXT"}));
    }

    // Random events, bounded in number and in time: the run stops early,
    // saying so, if the machine is too slow for the number asked.
    void randomEvents()
    {
        const long wanted =
            qEnvironmentVariableIsSet("SOAK_EVENTS") ? qEnvironmentVariableIntValue("SOAK_EVENTS") : 100000;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::minutes(wanted > 100000 ? 60 : 10);
        Soak soak(20261222);
        while (soak.events() < wanted && std::chrono::steady_clock::now() < deadline) {
            soak.event();
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%ld events in %ld runs, %ld games begun and %ld played to their end", soak.events(),
              soak.runs(), soak.games(), soak.gameOvers());
        QVERIFY2(soak.events() == wanted, "stopped by the time limit");
        QVERIFY(soak.gameOvers() > 0);
    }

    // Whole games to their end, the trio moved and turned at random: each
    // game over leaves the table in order, the score in it when it beats
    // the fifth row, and the marker on the first row showing it.
    void wholeGames()
    {
        std::mt19937 random(4242);
        GameWindow w;
        runHandler([&] { w->create(); });
        w.ready();
        w.show();
        const Word moves[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
        for (int game = 0; game < 30; ++game) {
            runHandler([&] { w->Button1Click(&w->Button1); });
            for (int tick = 0; inGame && tick < 20000; ++tick) {
                if (random() % 2) {
                    Word key = moves[random() % 4];
                    runHandler([&] { w->FormKeyDown(&w.form(), key, 0); });
                }
                runHandler([&] { w->Timer1Timer(&w->Timer1); });
            }
            QVERIFY(!inGame);
            QVERIFY(errors.empty());
            QVERIFY(tableInOrder());
            int fifth = 0;
            const bool full = tryStrToInt(bestList[5], fifth);
            if (full && score > fifth)
                QCOMPARE(bestList[size_t(rank)], intToStr(score));
            if (rank <= 5) {
                for (int k = 1; k < rank; ++k)
                    QVERIFY(bestList[size_t(k)] != intToStr(score));
            }
        }
    }
};

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
