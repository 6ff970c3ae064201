// The window as designed, the modes of play, the keyboard focus and the keys.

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
    w.show();
    click(w->Button1);
    settle();
}

class AppTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // The window opens where designed, 526 x 900 outside, white, titled.
    void windowAsDesigned()
    {
        GameWindow w;
        w.show();
        QWidget* window = w.widget();
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(713, 51));
        QCOMPARE(window->frameGeometry().size(), QSize(526, 900));
        QCOMPARE(window->windowTitle(), QString("Vornels Dalgorin"));
        QVERIFY(!window->windowIcon().availableSizes().isEmpty()); // null-ness holds for a missing file too
        QCOMPARE(w->left(), 713);
        QCOMPARE(w->top(), 51);
        QVERIFY(!w->Timer1.enabled());
    }

    // Labels and buttons sit, read and look as the window's design gives them.
    void componentsAsDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("color");
        QTest::addColumn<bool>("visible");
        QTest::newRow("Label1") << "Label1" << QRect(328, 40, 159, 42) << "Vornels"
                                << "Liberation Sans" << 37 << true << true << clBlack << true;
        QTest::newRow("Label2") << "Label2" << QRect(336, 88, 149, 42) << "3-in-line"
                                << "Liberation Sans" << 37 << true << false << clBlack << true;
        QTest::newRow("Label3") << "Label3" << QRect(34, 5, 431, 23) << ""
                                << "Liberation Sans Narrow" << 19 << true << true << clNavy << true;
        QTest::newRow("Label4") << "Label4" << QRect(96, 835, 156, 25) << ""
                                << "Liberation Sans Narrow" << 21 << false << false << clNavy << true;
        QTest::newRow("Label5") << "Label5" << QRect(336, 408, 153, 43) << "game over"
                                << "Liberation Sans Narrow" << 37 << true << false << clNavy << false;
        QTest::newRow("Button1") << "Button1" << QRect(336, 224, 153, 41) << "START"
                                 << "DejaVu Sans" << 24 << true << false << clBlack << true;
        QTest::newRow("Button2") << "Button2" << QRect(336, 280, 153, 41) << "PAUSE"
                                 << "DejaVu Sans" << 24 << true << false << clBlack << true;
        QTest::newRow("Button3") << "Button3" << QRect(336, 336, 153, 41) << "EXIT-ESC"
                                 << "DejaVu Sans" << 24 << true << false << clBlack << true;
    }
    void componentsAsDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        QFETCH(QString, caption);
        QFETCH(QString, face);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(int, color);
        QFETCH(bool, visible);
        GameWindow w; // as created, before the first paint
        QWidget* widget = nullptr;
        QString text;
        QPalette::ColorRole role = QPalette::WindowText;
        Label* labels[] = {&w->Label1, &w->Label2, &w->Label3, &w->Label4, &w->Label5};
        Button* buttons[] = {&w->Button1, &w->Button2, &w->Button3};
        if (name.startsWith("Label")) {
            QLabel* label = TestSeam::widget(*labels[name.back().digitValue() - 1]);
            widget = label;
            text = label->text();
        } else {
            QPushButton* button = TestSeam::widget(*buttons[name.back().digitValue() - 1]);
            widget = button;
            text = button->text();
            role = QPalette::ButtonText;
            QVERIFY(button->isEnabled());
            QVERIFY(!button->isDefault() && !button->autoDefault());
        }
        if (name.startsWith("Label")) // sized to its text, from the design's corner
            QCOMPARE(widget->geometry().topLeft(), bounds.topLeft());
        else
            QCOMPARE(widget->geometry(), bounds);
        if (!caption.isEmpty())
            QCOMPARE(text, caption);
        QVERIFY(!text.isEmpty());
        const QFontInfo info(widget->font());
        QCOMPARE(info.family(), face);
        QCOMPARE(widget->font().pixelSize(), pixels);
        QCOMPARE(widget->font().bold(), bold);
        QCOMPARE(widget->font().italic(), italic);
        QCOMPARE(widget->palette().color(role), QColor(redOf(color), greenOf(color), blueOf(color)));
        QCOMPARE(widget->isVisibleTo(w.widget()), visible);
        // Every text fits its place: a label's box holds it, a button's
        // design size leaves room around it.
        const QFontMetrics metrics(widget->font());
        if (name.startsWith("Label"))
            QVERIFY2(metrics.horizontalAdvance(text) <= widget->width() &&
                         metrics.height() <= widget->height(),
                     qPrintable(text));
        else
            QVERIFY(metrics.horizontalAdvance(text) < bounds.width() - 8);
    }

    // Tab order START, PAUSE/PLAY, EXIT-ESC and round again.
    void tabOrder()
    {
        GameWindow w;
        w.show();
        QVERIFY(w->Button1.focused());
        press(Qt::Key_Tab);
        QVERIFY(w->Button2.focused());
        press(Qt::Key_Tab);
        QVERIFY(w->Button3.focused());
        press(Qt::Key_Tab);
        QVERIFY(w->Button1.focused());
    }

    // The first paint leads to Ready: silver, buttons shown, START focused,
    // the timer stopped at 700 ms, the empty well and "YOUR SCORE: 0".
    void readyAfterFirstPaint()
    {
        GameWindow w;
        w.show();
        QVERIFY(playMode);
        QVERIFY(!inGame);
        QVERIFY(running);
        QVERIFY(!w->Timer1.enabled());
        QCOMPARE(w->Timer1.interval(), 700u);
        QCOMPARE(w->color(), clSilver);
        QVERIFY(w->Button1.visible() && w->Button2.visible() && w->Button3.visible());
        QVERIFY(w->Button1.focused());
        QCOMPARE(w->canvas().pixel(100, 500), clBlack);
        QCOMPARE(w->canvas().pixel(50, 500), clSkyBlue);
        QCOMPARE(w->canvas().pixel(320, 300), clSilver);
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

    // EXIT-ESC ends the program at once whenever the timer is stopped, and
    // the hide handler runs once.
    void exitWhileStopped_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("ready") << false;
        QTest::newRow("paused") << true;
    }
    void exitWhileStopped()
    {
        QFETCH(bool, paused);
        GameWindow w;
        int hides = 0;
        w->onHide = [&](Component*) { ++hides; };
        if (paused) {
            startGame(w);
            press(Qt::Key_Space);
        } else {
            w.show();
        }
        click(w->Button3);
        QVERIFY(w->ended());
        QCOMPARE(hides, 1);
        QVERIFY(!w->Label5.visible());
    }

    // Esc ends the program when no game runs, and whenever a button holds
    // the focus; during a game on the window's focus it only ends the game.
    void escape()
    {
        {
            GameWindow w;
            w.show();
            w->takeFocus();
            press(Qt::Key_Escape);
            QVERIFY(w->ended());
        }
        {
            GameWindow w;
            startGame(w);
            press(Qt::Key_Escape);
            QVERIFY(!w->ended());
            QCOMPARE(command, cmdEnd);
            w->Button3.setFocus();
            press(Qt::Key_Escape);
            QVERIFY(w->ended());
        }
        {
            GameWindow w; // paused, window focused: the resume drops the Esc
            startGame(w);
            press(Qt::Key_Space);
            w->FormClick(w.operator->());
            press(Qt::Key_Escape);
            QCOMPARE(command, cmdEnd);
            press(Qt::Key_Space);
            QCOMPARE(command, cmdResume);
            QVERIFY(inGame && !w->ended());
        }
    }

    // Keys within one tick: the last command written wins, and Down hurries
    // the fall at once but only from the normal pace.
    void keysWithinOneTick_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("expectedCommand");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("column"); // of the trio after the tick
        QTest::addColumn<int>("topRowAfter");
        using K = QList<int>;
        QTest::newRow("left left") << K{Qt::Key_Left, Qt::Key_Left} << cmdLeft << 700 << 4 << 10;
        QTest::newRow("left right") << K{Qt::Key_Left, Qt::Key_Right} << cmdRight << 700 << 6 << 10;
        QTest::newRow("left down") << K{Qt::Key_Left, Qt::Key_Down} << cmdNone << 233 << 5 << 11;
        QTest::newRow("down left") << K{Qt::Key_Down, Qt::Key_Left} << cmdLeft << 233 << 4 << 10;
        QTest::newRow("esc left") << K{Qt::Key_Escape, Qt::Key_Left} << cmdLeft << 700 << 4 << 10;
        QTest::newRow("down down") << K{Qt::Key_Down, Qt::Key_Down} << cmdNone << 233 << 5 << 11;
        QTest::newRow("up") << K{Qt::Key_Up} << cmdRotate << 700 << 5 << 10;
        QTest::newRow("other key") << K{Qt::Key_A} << cmdNone << 700 << 5 << 11;
    }
    void keysWithinOneTick()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, expectedCommand);
        QFETCH(int, interval);
        QFETCH(int, column);
        QFETCH(int, topRowAfter);
        GameWindow w;
        startGame(w);
        // A trio falling in open space in column 5, drawn at rows 9..11.
        pieceActive = 1;
        pieceCol = 5;
        topRow = 10, midRow = 11, bottomRow = 12;
        topCell = '1', midCell = '2', bottomCell = '3';
        field[9][5] = '1', field[10][5] = '2', field[11][5] = '3';
        command = cmdNone;
        for (int key : keys)
            press(Qt::Key(key));
        QCOMPARE(command, expectedCommand);
        QCOMPARE(w->Timer1.interval(), unsigned(interval));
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
        w.show();
        w->takeFocus();
        press(Qt::Key_Down);
        QCOMPARE(w->Timer1.interval(), 233u);
        QVERIFY(!w->Timer1.enabled());
        click(w->Button1);
        QCOMPARE(w->Timer1.interval(), 700u);
        w->Timer1.setInterval(2);
        w->takeFocus();
        press(Qt::Key_Down);
        QCOMPARE(w->Timer1.interval(), 2u);
    }

    // Space while no game is in progress does nothing.
    void spaceWithoutGame()
    {
        GameWindow w;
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

    // Closing the window during a game ends the program without a game over;
    // the hide handler runs once.
    void closeDuringGame()
    {
        GameWindow w;
        int hides = 0;
        w->onHide = [&](Component*) { ++hides; };
        startGame(w);
        w.widget()->close();
        QVERIFY(w->ended());
        QCOMPARE(hides, 1);
        QVERIFY(inGame);
        QVERIFY(!w->Label5.visible());
    }
};

QTEST_MAIN(AppTest)
#include "tst_app.moc"
