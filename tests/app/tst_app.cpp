// SPDX-License-Identifier: GPL-3.0-or-later
// The window as designed, the modes of play, the keyboard focus and the keys.

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "game_window.h"

// A key as the keyboard sends it: to whatever holds the focus.
static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

// A click with the mouse, which gives a button the focus as it goes down.
static void click(Button& button) { QTest::mouseClick(TestSeam::widget(button), Qt::LeftButton); }

// Lets the repaints that the last steps asked for happen.
static void settle() { QCoreApplication::processEvents(); }

// A window in the Playing state with the focus where play leaves it.
static void startGame(GameWindow& w)
{
    w.ready();
    w.show();
    click(w->Button1);
    settle();
}

// One control as the window's design gives it: a label or a button by its
// number, and the font and colour of its text. Buttons all use the same
// bold face.
struct Design {
    int label = 0, button = 0;
    QString face = "DejaVu Sans";
    int pixels = 24;
    FontStyle style = FontStyle::Bold;
    TColor color = clBlack;
    bool visible = true;
};
Q_DECLARE_METATYPE(Design)

// How the program's end is asked for: the state the window is brought to,
// then what the player does there, in order.
enum class Before { ready, playing, paused };
enum class Act { focusWindow, clickFreeSpace, esc, space, clickExit, close };
struct EndCase {
    Before before = Before::ready;
    std::vector<Act> acts{};
    bool ended = false;
    int command = -1; // the command left for the next tick; -1: any
};
Q_DECLARE_METATYPE(EndCase)

class AppTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // The window opens where designed, 526 x 900 outside, white, titled.
    void windowAsDesigned()
    {
        GameWindow w;
        QVERIFY(!w->Timer1.enabled());
        w.show();
        QWidget* window = w.widget();
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(713, 51));
        QCOMPARE(window->frameGeometry().size(), QSize(526, 900));
        QCOMPARE(window->windowTitle(), QString("Vornels Dalgorin"));
        QVERIFY(!window->windowIcon().availableSizes().isEmpty()); // null-ness holds for a missing file too
        QCOMPARE(w->left(), 713);
        QCOMPARE(w->top(), 51);
    }

    // Labels and buttons show their texts in the installed faces, sizes,
    // styles and colours of the window's design, are visible as designed at
    // creation, and every text fits its place.
    void componentsAsDesigned_data()
    {
        QTest::addColumn<Design>("d");
        const FontStyle boldItalic = FontStyle::Bold | FontStyle::Italic;
        QTest::newRow("Label1") << Design{
            .label = 1, .face = "Liberation Sans", .pixels = 37, .style = boldItalic};
        QTest::newRow("Label2") << Design{
            .label = 2, .face = "Liberation Sans", .pixels = 37, .style = FontStyle::Bold};
        QTest::newRow("Label3") << Design{
            .label = 3, .face = "Liberation Sans Narrow", .pixels = 19, .style = boldItalic, .color = clNavy};
        QTest::newRow("Label4") << Design{.label = 4,
                                          .face = "Liberation Sans Narrow",
                                          .pixels = 21,
                                          .style = FontStyle::Regular,
                                          .color = clNavy};
        QTest::newRow("Label5") << Design{.label = 5,
                                          .face = "Liberation Sans Narrow",
                                          .pixels = 37,
                                          .style = FontStyle::Bold,
                                          .color = clNavy,
                                          .visible = false};
        QTest::newRow("Button1") << Design{.button = 1};
        QTest::newRow("Button2") << Design{.button = 2};
        QTest::newRow("Button3") << Design{.button = 3};
    }
    void componentsAsDesigned()
    {
        QFETCH(Design, d);
        GameWindow w; // as created, before the first paint
        QWidget* widget = nullptr;
        QString text;
        QPalette::ColorRole role = QPalette::WindowText;
        Label* labels[] = {&w->Label1, &w->Label2, &w->Label3, &w->Label4, &w->Label5};
        Button* buttons[] = {&w->Button1, &w->Button2, &w->Button3};
        if (d.label) {
            QLabel* label = TestSeam::widget(*labels[d.label - 1]);
            widget = label;
            text = label->text();
        } else {
            QPushButton* button = TestSeam::widget(*buttons[d.button - 1]);
            widget = button;
            text = button->text();
            role = QPalette::ButtonText;
            QVERIFY(button->isEnabled());
            QVERIFY(!button->isDefault() && !button->autoDefault());
        }
        QVERIFY(!text.isEmpty());
        const QFontInfo info(widget->font());
        QCOMPARE(info.family(), d.face);
        QCOMPARE(widget->font().pixelSize(), d.pixels);
        QCOMPARE(widget->font().bold(), hasStyle(d.style, FontStyle::Bold));
        QCOMPARE(widget->font().italic(), hasStyle(d.style, FontStyle::Italic));
        QCOMPARE(widget->palette().color(role), QColor(redOf(d.color), greenOf(d.color), blueOf(d.color)));
        QCOMPARE(widget->isVisibleTo(w.widget()), d.visible);
        // Every text fits its place: a label's box holds it, a button's
        // design size leaves room around it.
        const QFontMetrics metrics(widget->font());
        if (d.label)
            QVERIFY2(metrics.horizontalAdvance(text) <= widget->width() &&
                         metrics.height() <= widget->height(),
                     qPrintable(text));
        else
            QVERIFY(metrics.horizontalAdvance(text) < widget->width() - 8);
    }

    // A label's text stands on the baseline that the face's Windows ascent
    // gives, at the top of the label, whatever line metrics the face asks
    // Qt for: Liberation Sans Narrow 1.07.6 asks for its typographic ones,
    // which would lift it 4 pixels. The texts have no descenders, so their
    // ink ends on the baseline's row or the one above.
    void labelTextOnDesignedBaseline_data()
    {
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("baseline");
        // Liberation Sans: 1854 of 2048 units, at 37 pixels 33.5, rounded 34.
        QTest::newRow("Label1 Vornels") << 1 << 34;
        QTest::newRow("Label2 3-in-line") << 2 << 34;
        // Liberation Sans Narrow: 1888 of 2048 units, at 21 pixels 19.4.
        QTest::newRow("Label4 version 1.0") << 4 << 19;
    }
    void labelTextOnDesignedBaseline()
    {
        QFETCH(int, label);
        QFETCH(int, baseline);
        GameWindow w;
        Label* labels[] = {&w->Label1, &w->Label2, &w->Label3, &w->Label4, &w->Label5};
        QLabel* widget = TestSeam::widget(*labels[label - 1]);
        const QImage image = widget->grab().toImage();
        const QRgb background = image.pixel(0, 0);
        int inkBottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    inkBottom = y;
        QVERIFY2(inkBottom == baseline - 1 || inkBottom == baseline,
                 qPrintable(
                     QString("the ink ends on row %1, the baseline is row %2").arg(inkBottom).arg(baseline)));
    }

    // Tab order START, PAUSE/PLAY, EXIT-ESC and round again.
    void tabOrder()
    {
        GameWindow w;
        w.ready();
        w.show();
        QVERIFY(w->Button1.focused());
        press(Qt::Key_Tab);
        QVERIFY(w->Button2.focused());
        press(Qt::Key_Tab);
        QVERIFY(w->Button3.focused());
        press(Qt::Key_Tab);
        QVERIFY(w->Button1.focused());
    }

    // Through the states: Ready, Playing, Paused, Playing, Over and Playing
    // again, with flags, timer, caption and the focus after a paint.
    void stateTable()
    {
        GameWindow w;
        startGame(w);
        QVERIFY(inGame && running && w->Timer1.enabled());
        QCOMPARE(w.focus(), w.widget());

        w->invalidate();
        settle();
        QCOMPARE(w.focus(), w.widget()); // a paint while playing keeps the window's focus

        field[26][2] = '5'; // a change the paused picture must show at once
        press(Qt::Key_Space);
        QVERIFY(inGame && !running && !w->Timer1.enabled());
        QCOMPARE(w->Button2.caption(), std::string("PLAY"));
        QVERIFY(w->Button2.focused());
        QCOMPARE(w->canvas().pixel(32 * 2 + 20, 32 * 24 + 10), clPurple);
        w->invalidate();
        settle();
        QVERIFY(w->Button2.focused());

        command = cmdLeft;
        press(Qt::Key_Space); // the focused PAUSE/PLAY is clicked
        QVERIFY(inGame && running && w->Timer1.enabled());
        QCOMPARE(w->Button2.caption(), std::string("PAUSE"));
        QCOMPARE(command, cmdResume);
        QCOMPARE(w.focus(), w.widget());

        click(w->Button3);
        QCOMPARE(command, cmdEnd);
        QVERIFY(!w->ended());
        w->Timer1Timer(&w->Timer1);
        settle();
        QVERIFY(!inGame && !running && !w->Timer1.enabled());
        QVERIFY(w->Label5.visible());
        // A screen reader finds "game over" an alert, which it says as it shows.
        QAccessibleInterface* over = QAccessible::queryAccessibleInterface(TestSeam::widget(w->Label5));
        QCOMPARE(over->role(), QAccessible::AlertMessage);
        QCOMPARE(over->text(QAccessible::Name), QString("game over"));
        QVERIFY(!over->state().invisible);
        QVERIFY(w->Button1.focused());
        w->invalidate();
        settle();
        QVERIFY(w->Button1.focused());

        click(w->Button2); // no game: nothing
        QVERIFY(!w->Timer1.enabled());
        QCOMPARE(w->Button2.caption(), std::string("PAUSE"));

        click(w->Button1);
        settle();
        QVERIFY(inGame && running && w->Timer1.enabled());
        QVERIFY(!w->Label5.visible());
        QVERIFY(over->state().invisible);
        QCOMPARE(score, 0);
    }

    // START abandons a paused game at once for a new one, leaving the
    // PAUSE/PLAY caption as it was.
    void startWhilePaused()
    {
        GameWindow w;
        startGame(w);
        score = 50;
        press(Qt::Key_Space);
        click(w->Button1);
        settle();
        QVERIFY(inGame && running && w->Timer1.enabled());
        QCOMPARE(score, 0);
        QCOMPARE(w->Button2.caption(), std::string("PLAY"));
        QCOMPARE(w.focus(), w.widget());
    }

    // A click on free space while paused gives the window the focus, and
    // Space there resumes.
    void clickWhilePaused()
    {
        GameWindow w;
        startGame(w);
        press(Qt::Key_Space);
        QVERIFY(w->Button2.focused());
        QTest::mouseClick(w.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 700));
        QCOMPARE(w.focus(), w.widget());
        press(Qt::Key_Space);
        QVERIFY(running && w->Timer1.enabled());
    }

    // A click on free space takes the focus from whichever button holds it
    // while paused, the arrows having moved it there from PAUSE/PLAY.
    void clickTakesFocusFromAnyButton_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("START") << 1 << int(Qt::Key_Up);
        QTest::newRow("PAUSE/PLAY") << 2 << 0;
        QTest::newRow("EXIT-ESC") << 3 << int(Qt::Key_Down);
    }
    void clickTakesFocusFromAnyButton()
    {
        QFETCH(int, button);
        QFETCH(int, key);
        GameWindow w;
        startGame(w);
        press(Qt::Key_Space);
        if (key)
            press(Qt::Key(key));
        Button* const buttons[] = {&w->Button1, &w->Button2, &w->Button3};
        QVERIFY(buttons[button - 1]->focused());
        QTest::mouseClick(w.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 700));
        QCOMPARE(w.focus(), w.widget());
        QVERIFY(inGame && !running);
    }

    // Esc ends the program when no game runs, and whenever a button holds
    // the focus, each button holding it where play puts it (START when
    // ready, PAUSE/PLAY when paused, EXIT-ESC once clicked); during a game
    // on the window's focus it only leaves the end for the next tick, which
    // a resume drops. EXIT-ESC ends the program whenever the timer is
    // stopped, and closing the window ends it during a game too: without a
    // game over, the hide handler once.
    void programEnd_data()
    {
        QTest::addColumn<EndCase>("e");
        using A = Act;
        QTest::newRow("ready, Esc on the window") << EndCase{Before::ready, {A::focusWindow, A::esc}, true};
        QTest::newRow("ready, Esc on START") << EndCase{Before::ready, {A::esc}, true};
        QTest::newRow("playing, Esc on the window") << EndCase{Before::playing, {A::esc}, false, cmdEnd};
        QTest::newRow("playing, then Esc on EXIT-ESC clicked")
            << EndCase{Before::playing, {A::esc, A::clickExit, A::esc}, true};
        QTest::newRow("paused by Space, Esc on PAUSE/PLAY") << EndCase{Before::paused, {A::esc}, true};
        QTest::newRow("paused, Esc on the window")
            << EndCase{Before::paused, {A::clickFreeSpace, A::esc}, false, cmdEnd};
        QTest::newRow("paused, Esc on the window, resumed")
            << EndCase{Before::paused, {A::clickFreeSpace, A::esc, A::space}, false, cmdResume};
        QTest::newRow("ready, EXIT-ESC") << EndCase{Before::ready, {A::clickExit}, true};
        QTest::newRow("paused, EXIT-ESC") << EndCase{Before::paused, {A::clickExit}, true};
        QTest::newRow("playing, the window closed") << EndCase{Before::playing, {A::close}, true};
    }
    void programEnd()
    {
        QFETCH(EndCase, e);
        GameWindow w;
        int hides = 0;
        w->onHide = [&](Component*) { ++hides; };
        if (e.before == Before::ready) {
            w.ready();
            w.show();
        } else {
            startGame(w);
        }
        if (e.before == Before::paused)
            press(Qt::Key_Space);
        for (Act act : e.acts) {
            switch (act) {
            case Act::focusWindow:
                w->takeFocus();
                break;
            case Act::clickFreeSpace:
                w->FormClick(w.operator->());
                break;
            case Act::esc:
                press(Qt::Key_Escape);
                break;
            case Act::space:
                press(Qt::Key_Space);
                break;
            case Act::clickExit:
                click(w->Button3);
                break;
            case Act::close:
                w.widget()->close();
                break;
            }
        }
        QCOMPARE(w->ended(), e.ended);
        QCOMPARE(hides, e.ended ? 1 : 0);
        QCOMPARE(inGame, e.before != Before::ready);
        QVERIFY(!w->Label5.visible());
        if (e.command >= 0)
            QCOMPARE(command, e.command);
    }

    // Keys within one tick: the last command written wins, and Down hurries
    // the fall at once but only from the normal pace.
    void keysWithinOneTick_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("expectedCommand");
        QTest::addColumn<unsigned>("interval");
        QTest::addColumn<int>("column"); // of the trio after the tick
        QTest::addColumn<int>("topRowAfter");
        using K = QList<int>;
        const unsigned fall = fallInterval, hurried = hurriedInterval;
        QTest::newRow("left left") << K{Qt::Key_Left, Qt::Key_Left} << cmdLeft << fall << 4 << 10;
        QTest::newRow("left right") << K{Qt::Key_Left, Qt::Key_Right} << cmdRight << fall << 6 << 10;
        QTest::newRow("left down") << K{Qt::Key_Left, Qt::Key_Down} << cmdNone << hurried << 5 << 11;
        QTest::newRow("down left") << K{Qt::Key_Down, Qt::Key_Left} << cmdLeft << hurried << 4 << 10;
        QTest::newRow("esc left") << K{Qt::Key_Escape, Qt::Key_Left} << cmdLeft << fall << 4 << 10;
        QTest::newRow("down down") << K{Qt::Key_Down, Qt::Key_Down} << cmdNone << hurried << 5 << 11;
        QTest::newRow("up") << K{Qt::Key_Up} << cmdRotate << fall << 5 << 10;
        QTest::newRow("other key") << K{Qt::Key_A} << cmdNone << fall << 5 << 11;
    }
    void keysWithinOneTick()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, expectedCommand);
        QFETCH(unsigned, interval);
        QFETCH(int, column);
        QFETCH(int, topRowAfter);
        GameWindow w;
        startGame(w);
        // A trio falling in open space in column 5, drawn at rows 9..11.
        setWell(rowsFrom(9, {"...1..", "...2..", "...3.."}));
        setPiece({.active = 1, .col = 5, .top = 10, .cells = "123"});
        command = cmdNone;
        for (int key : keys)
            press(Qt::Key(key));
        QCOMPARE(command, expectedCommand);
        QCOMPARE(w->Timer1.interval(), interval);
        QVERIFY(inGame);
        w->Timer1Timer(&w->Timer1);
        QCOMPARE(pieceCol, column);
        QCOMPARE(topRow, topRowAfter);
        QCOMPARE(command, cmdNone);
    }

    // Down outside a game shortens the stopped timer's interval; the next
    // new game sets 700 again. A shorter interval is never divided again.
    void downOutsideGame()
    {
        GameWindow w;
        w.ready();
        w.show();
        w->takeFocus();
        press(Qt::Key_Down);
        QCOMPARE(w->Timer1.interval(), hurriedInterval);
        QVERIFY(!w->Timer1.enabled());
        click(w->Button1);
        QCOMPARE(w->Timer1.interval(), fallInterval);
        w->Timer1.setInterval(2);
        w->takeFocus();
        press(Qt::Key_Down);
        QCOMPARE(w->Timer1.interval(), 2u);
    }

    // Space while no game is in progress does nothing.
    void spaceWithoutGame()
    {
        GameWindow w;
        w.ready();
        w.show();
        w->takeFocus();
        press(Qt::Key_Space);
        QVERIFY(!inGame && !w->Timer1.enabled());
        QCOMPARE(w->Button2.caption(), std::string("PAUSE"));
    }

    // A tick goes to the game only in play mode.
    void tickDispatch()
    {
        GameWindow w;
        w->newgame1();
        w->Timer1Timer(&w->Timer1);
        QCOMPARE(score, 0);
        playMode = true;
        w->Timer1Timer(&w->Timer1);
        QCOMPARE(score, 2);
        QCOMPARE(pieceActive, 1);
    }
};

QTEST_MAIN(AppTest)
#include "tst_app.moc"
