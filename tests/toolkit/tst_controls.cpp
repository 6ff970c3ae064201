// SPDX-License-Identifier: GPL-3.0-or-later
// Buttons and labels: focus, keys, and a label sized to its text.

#include <algorithm>
#include <memory>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/test_seam.h"
#include "toolkit_window.h"

class ControlsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // Disabling the button that holds the focus gives the focus to the
    // window, and enabling it again leaves it there.
    void disabledButtonHandsFocusToWindow()
    {
        Window w;
        w.b.setFocus();
        QVERIFY(w.b.focused());
        w.b.setEnabled(false);
        QCOMPARE(w.focus(), TestSeam::widget(w.form));
        w.b.setEnabled(true);
        QCOMPARE(w.focus(), TestSeam::widget(w.form));
        QVERIFY(TestSeam::holdsFocus(w.form));
        w.c.setFocus();
        w.a.setEnabled(false); // not the focused one: nothing moves
        QVERIFY(w.c.focused());
    }

    // A focused button takes every key: the window's handler sees none.
    // Arrows and Tab move the focus with wrap, in tab order.
    void focusedButtonKeys()
    {
        Window w;
        w.a.setFocus();
        w.key(Qt::Key_A);
        w.key(Qt::Key_Escape);
        QCOMPARE(w.buttonKeys, 2);
        QCOMPARE(w.lastKey, Word(27));
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            Button* expected;
        } moves[] = {
            {Qt::Key_Right, Qt::NoModifier, &w.b}, {Qt::Key_Down, Qt::NoModifier, &w.c},
            {Qt::Key_Right, Qt::NoModifier, &w.a}, {Qt::Key_Left, Qt::NoModifier, &w.c},
            {Qt::Key_Up, Qt::NoModifier, &w.b},    {Qt::Key_Tab, Qt::NoModifier, &w.c},
            {Qt::Key_Tab, Qt::NoModifier, &w.a},   {Qt::Key_Backtab, Qt::NoModifier, &w.c},
        };
        for (const auto& move : moves) {
            w.key(move.key, move.mods);
            QVERIFY2(move.expected->focused(), qPrintable(QString::number(move.key, 16)));
        }
        QCOMPARE(w.buttonKeys, 2);
        QCOMPARE(w.formKeys, 0);
        QCOMPARE(w.clicks[0] + w.clicks[1] + w.clicks[2], 0);
    }

    // Tab goes through the buttons by their tab order, not the order they
    // were made in (a, b, c); buttons of one order go as they were made.
    void tabFollowsTabOrder_data()
    {
        QTest::addColumn<QList<int>>("orders"); // of a, b, c
        QTest::addColumn<QString>("visited");   // from the first Tab on
        QTest::newRow("as made") << QList<int>{0, 1, 2} << "abca";
        QTest::newRow("backwards") << QList<int>{2, 1, 0} << "cbac";
        QTest::newRow("mixed") << QList<int>{1, 2, 0} << "cabc";
        QTest::newRow("a tie first") << QList<int>{3, 3, 1} << "cabc";
        QTest::newRow("a tie last") << QList<int>{0, 5, 5} << "abca";
        QTest::newRow("all tied") << QList<int>{4, 4, 4} << "abca";
    }
    void tabFollowsTabOrder()
    {
        QFETCH(QList<int>, orders);
        QFETCH(QString, visited);
        Window w;
        Button* buttons[] = {&w.a, &w.b, &w.c};
        for (int i = 0; i < 3; ++i)
            buttons[i]->setTabOrder(orders[i]);
        // The names of the buttons that hold the focus after each key.
        const auto press = [&](Qt::Key key, int times) {
            QString seen;
            for (int step = 0; step < times; ++step) {
                w.key(key);
                for (int i = 0; i < 3; ++i)
                    if (buttons[i]->focused())
                        seen += QChar('a' + i);
            }
            return seen;
        };
        w.form.takeFocus();
        QCOMPARE(press(Qt::Key_Tab, 4), visited);
        // Backtab from the first button: the same way back.
        QString back = visited.left(3);
        std::reverse(back.begin(), back.end());
        QCOMPARE(press(Qt::Key_Backtab, 3), back);
    }

    // Hiding the button that holds the focus gives the focus to the window,
    // as disabling it does (Qt would pass it on to the next button); a
    // hidden or disabled button is out of the way of Tab, Backtab and the
    // arrows, and comes back into it when shown or enabled again.
    void focusSkipsHiddenAndDisabled()
    {
        Window w;
        w.b.setFocus();
        w.b.setVisible(false);
        QCOMPARE(w.focus(), TestSeam::widget(w.form));
        QVERIFY(TestSeam::holdsFocus(w.form));
        w.a.setFocus();
        w.key(Qt::Key_Tab);
        QVERIFY(w.c.focused());
        w.key(Qt::Key_Up);
        QVERIFY(w.a.focused());
        w.b.setVisible(true);
        w.c.setEnabled(false);
        w.key(Qt::Key_Down);
        QVERIFY(w.b.focused());
        w.key(Qt::Key_Right);
        QVERIFY(w.a.focused());
        w.key(Qt::Key_Backtab);
        QVERIFY(w.b.focused());
        w.form.takeFocus();
        w.key(Qt::Key_Backtab); // from the window, the last button that can take it
        QVERIFY(w.b.focused());
        // Shift+Tab as some keyboards send it, Tab with Shift held: back.
        w.c.setEnabled(true);
        QKeyEvent shiftTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ShiftModifier);
        QCoreApplication::sendEvent(TestSeam::widget(w.b), &shiftTab);
        QVERIFY(w.a.focused());
        QCOMPARE(w.formKeys + w.buttonKeys, 0);
    }

    // A button that has gone is out of the focus's way, and a label never
    // takes it: Tab, Backtab and the arrows go round the buttons left.
    void focusSkipsWhatIsGone()
    {
        Window w;
        Label label(w.form);
        auto gone = std::make_unique<Button>(w.form);
        gone->setBounds(10, 200, 100, 40);
        gone->setTabOrder(9); // last: where the focus goes from c and from the window backwards
        gone.reset();
        w.c.setFocus();
        w.key(Qt::Key_Tab);
        QVERIFY(w.a.focused());
        w.key(Qt::Key_Left);
        QVERIFY(w.c.focused());
        w.form.takeFocus();
        w.key(Qt::Key_Backtab);
        QVERIFY(w.c.focused());
        QCOMPARE(w.focus(), TestSeam::widget(w.c));
    }

    // Space clicks on release, after the key handler has seen it go down;
    // Enter clicks. The window's own keys reach its handler, and Tab there
    // gives the focus to the first button.
    void activationKeys()
    {
        Window w;
        w.b.setFocus();
        QTest::keyPress(TestSeam::widget(w.b), Qt::Key_Space);
        QCOMPARE(w.buttonKeys, 1);
        QCOMPARE(w.clicks[1], 0);
        QTest::keyRelease(TestSeam::widget(w.b), Qt::Key_Space);
        QCOMPARE(w.clicks[1], 1);
        w.key(Qt::Key_Return);
        w.key(Qt::Key_Enter);
        QCOMPARE(w.clicks[1], 3);
        QCOMPARE(w.buttonKeys, 1);
        // Enter with Shift, Ctrl or Alt is a chord of its own: no click.
        for (const Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
            w.key(Qt::Key_Return, mod);
            w.key(Qt::Key_Enter, mod);
        }
        QCOMPARE(w.clicks[1], 3);
        QVERIFY(w.b.focused());

        w.form.takeFocus();
        w.key(Qt::Key_Left);
        QCOMPARE(w.formKeys, 1);
        QCOMPARE(w.lastKey, Word(37));
        w.key(Qt::Key_Tab);
        QVERIFY(w.a.focused());
        QCOMPARE(w.formKeys, 1);
    }

    // A label keeps its top-left corner and sizes itself to its text: a
    // wider face or a longer text widens it, a shorter one narrows it.
    void labelFollowsText()
    {
        Form form;
        form.setBounds(0, 0, 600, 200);
        Label label(form);
        label.setBounds(336, 88, 149, 42);
        label.setFont({"Liberation Sans Narrow", 28, FontStyle::Bold, clBlack});
        label.setCaption("3-in-line");
        QLabel* widget = TestSeam::widget(label);
        const auto holdsText = [&] {
            const QFontMetrics metrics(widget->font());
            return metrics.horizontalAdvance(widget->text()) <= widget->width() &&
                   metrics.height() <= widget->height();
        };
        QVERIFY(holdsText());
        const int narrow = widget->width();
        label.setFont({"DejaVu Sans", 28, FontStyle::Bold, clBlack});
        QVERIFY(holdsText());
        QVERIFY2(widget->width() > narrow + 20, qPrintable(QString::number(widget->width())));
        QVERIFY(widget->width() > 149); // wider than the design's box: it would have clipped
        const int wide = widget->width();
        label.setCaption("3-in-line, wider");
        QVERIFY(holdsText() && widget->width() > wide);
        label.setCaption("3");
        QVERIFY(holdsText() && widget->width() < narrow);
        QCOMPARE(widget->pos(), QPoint(336, 88));
    }

    // The button that holds the keyboard focus shows it, however the focus
    // came; the others, and the window holding the focus itself, show none.
    void focusIsVisible()
    {
        Window w;
        const auto look = [](Button& b) { return TestSeam::widget(b)->grab().toImage(); };
        w.form.takeFocus();
        const QImage aPlain = look(w.a), cPlain = look(w.c);
        w.a.setFocus(); // in code, not by the keyboard
        QVERIFY(w.a.focused());
        QVERIFY(look(w.a) != aPlain);
        QCOMPARE(look(w.c), cPlain);
        w.key(Qt::Key_Up); // by the keyboard, to the last button
        QVERIFY(w.c.focused());
        QVERIFY(look(w.c) != cPlain);
        QCOMPARE(look(w.a), aPlain);
        QTest::mouseClick(TestSeam::widget(w.b), Qt::LeftButton); // by the mouse
        QVERIFY(w.b.focused());
        QVERIFY(look(w.b) != look(w.a));
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
