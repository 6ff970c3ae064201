// SPDX-License-Identifier: GPL-3.0-or-later
// The window's two kinds of paint: the program's own drawing and the
// window system's repaints.

#include <QPaintEvent>
#include <QTest>
#include <QWindow>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/test_seam.h"
#include "toolkit_window.h"

class FormTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // The program's own drawing is only shown; a window-system repaint fills
    // the invalidated part with the background brush and runs onPaint,
    // whose drawing lands inside that part only; in a window shrunk to fit
    // its screen too, where the part is given in design pixels.
    void twoKindsOfPaint_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("full size") << 0;
        QTest::newRow("shrunk to fit") << 200;
    }
    void twoKindsOfPaint()
    {
        QFETCH(int, room);
        ScreenRoom screen(room, room);
        Window w;
        w.paints = 0;
        Canvas& canvas = w.form.canvas();
        runHandler([&] {
            canvas.setBrushColor(clBlue);
            canvas.Rectangle(0, 0, 300, 300);
        });
        QCoreApplication::processEvents();
        QCOMPARE(w.paints, 0);
        QCOMPARE(canvas.pixel(150, 150), clBlue);

        w.form.onPaint = [&](Component*) {
            ++w.paints;
            QCOMPARE(canvas.pixel(205, 205), clGray); // filled before the handler
            canvas.setBrushColor(clLime);
            canvas.Rectangle(0, 0, 300, 300);
        };
        w.form.setBackgroundBrushColor(clGray);
        w.form.invalidate(200, 200, 50, 50);
        QCoreApplication::processEvents();
        QCOMPARE(w.paints, 1);
        QCOMPARE(canvas.pixel(220, 220), clLime);
        QCOMPARE(canvas.pixel(150, 150), clBlue);
    }

    // What a handler draws reaches the screen once the handler is over, at
    // the event loop's next turn and not before: the window paints the part
    // that was drawn, once, however much the handler drew there.
    void drawingShownAfterHandler()
    {
        Window w;
        struct PaintWatch : QObject {
            QList<QRegion> paints;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    paints.push_back(static_cast<QPaintEvent*>(event)->region());
                return false;
            }
        } watch;
        QCoreApplication::processEvents(); // the window's own first paints
        w.paints = 0;
        TestSeam::widget(w.form)->installEventFilter(&watch);
        Canvas& canvas = w.form.canvas();
        runHandler([&] {
            canvas.setBrushColor(clRed);
            canvas.Rectangle(200, 200, 220, 220);
            canvas.setBrushColor(clBlue);
            canvas.Rectangle(230, 230, 250, 250);
        });
        QCOMPARE(watch.paints.size(), 0);
        QTRY_COMPARE(watch.paints.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(watch.paints.size(), 1);
        QVERIFY(watch.paints[0].contains(QRect(200, 200, 50, 50)));
        QCOMPARE(w.paints, 0); // only shown: no repaint of the window system's
    }

    // A control hidden is a window-system repaint of its place: the part
    // it covered is filled with the background brush and onPaint runs, as
    // the window shows through it again.
    void hiddenControlRepaintsItsPlace_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("a label") << false;
        QTest::newRow("a button") << true;
    }
    void hiddenControlRepaintsItsPlace()
    {
        QFETCH(bool, button);
        Window w;
        Label label(w.form);
        label.setFont({"DejaVu Sans", 12, FontStyle::Regular, clBlack});
        label.setCaption("a label");
        label.setBounds(150, 200, 100, 30);
        label.setVisible(true);
        w.a.setBounds(150, 200, 100, 30);
        if (button)
            label.setVisible(false);
        else
            w.a.setVisible(false);
        Canvas& canvas = w.form.canvas();
        runHandler([&] {
            canvas.setBrushColor(clBlue);
            canvas.Rectangle(0, 0, 300, 300);
        });
        QCoreApplication::processEvents();
        w.form.setBackgroundBrushColor(clGray);
        w.paints = 0;
        if (button)
            w.a.setVisible(false);
        else
            label.setVisible(false);
        QCoreApplication::processEvents();
        QVERIFY(w.paints >= 1);
        QCOMPARE(canvas.pixel(155, 205), clGray);
        QCOMPARE(canvas.pixel(50, 250), clBlue);
    }

    // The window system asks a window in view to repaint an area with a
    // paint event on the native window: that area alone is filled and
    // onPaint runs; a window that comes into view again is repainted whole.
    void windowSystemRepaints()
    {
        Window w;
        Canvas& canvas = w.form.canvas();
        QWindow* native = TestSeam::widget(w.form)->windowHandle();
        QVERIFY(native && native->isExposed());
        w.form.setBackgroundBrushColor(clGray);
        const auto drawBlue = [&] {
            runHandler([&] {
                canvas.setBrushColor(clBlue);
                canvas.Rectangle(0, 0, 300, 300);
            });
            QCoreApplication::processEvents();
        };
        drawBlue();
        w.paints = 0;
        w.form.onPaint = [&](Component*) { ++w.paints; };

        QPaintEvent request(QRegion(200, 200, 50, 50));
        QCoreApplication::sendEvent(native, &request);
        QCoreApplication::processEvents();
        QCOMPARE(w.paints, 1);
        QCOMPARE(canvas.pixel(220, 220), clGray);
        QCOMPARE(canvas.pixel(150, 150), clBlue);

        drawBlue();
        TestSeam::widget(w.form)->hide();
        QCoreApplication::processEvents();
        w.paints = 0;
        TestSeam::widget(w.form)->show();
        QVERIFY(QTest::qWaitForWindowExposed(TestSeam::widget(w.form)));
        QCoreApplication::processEvents();
        QVERIFY(w.paints >= 1);
        QCOMPARE(canvas.pixel(150, 150), clGray);
        QCOMPARE(canvas.pixel(5, 5), clGray);
    }
};

QTEST_MAIN(FormTest)
#include "tst_form.moc"
