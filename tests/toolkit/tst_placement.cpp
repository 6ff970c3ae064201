// SPDX-License-Identifier: GPL-3.0-or-later
// Where a window is and how its frame is fitted, as plain values: the frame's
// fitting, the hidden frame (an invisible shadow counted in the extents), the
// size at a scale, the shrunk window kept on the screen, and what reading a
// window's place gives before it is placed, once placed and once the window
// system is gone.

#include <vector>

#include <QPoint>
#include <QTest>

#include "toolkit/placement.h"

// A frame seen at (left, top) with these extents, once the window is placed
// or before.
struct SeenFrame {
    int left = 0, top = 0;
    FrameMargins frame;
    bool placed = true;
};

Q_DECLARE_METATYPE(FrameMargins)
Q_DECLARE_METATYPE(std::vector<SeenFrame>)

namespace {

// A frame of a border and a title bar, and one whose extents also count a
// shadow that the window manager leaves out when it places the window.
const FrameMargins bordered{4, 24, 4, 4};
const FrameMargins shadowed{40, 60, 40, 40};

class TestPlacement : public QObject {
    Q_OBJECT

  private slots:
    void clientIsOuterLessFrame_data()
    {
        QTest::addColumn<FrameMargins>("frame");
        QTest::addColumn<int>("leastWidth");
        QTest::addColumn<int>("leastHeight");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // An outer size of 640 by 480 throughout.
        QTest::newRow("no frame") << FrameMargins{} << 0 << 0 << 640 << 480;
        QTest::newRow("border and title") << bordered << 0 << 0 << 632 << 452;
        QTest::newRow("least size below what is left") << bordered << 600 << 400 << 632 << 452;
        QTest::newRow("least size what is left") << bordered << 632 << 452 << 632 << 452;
        QTest::newRow("shadow: least width holds") << shadowed << 600 << 300 << 600 << 380;
        QTest::newRow("shadow: least height holds") << shadowed << 500 << 400 << 560 << 400;
        QTest::newRow("frame wider than the window") << FrameMargins{400, 300, 400, 300} << 0 << 0 << 0 << 0;
        QTest::newRow("frame wider, least size") << FrameMargins{400, 300, 400, 300} << 10 << 20 << 10 << 20;
    }
    void clientIsOuterLessFrame()
    {
        QFETCH(FrameMargins, frame);
        QFETCH(int, leastWidth);
        QFETCH(int, leastHeight);
        const ClientSize client = fitClientSize(640, 480, frame, leastWidth, leastHeight);
        QTEST(client.width, "width");
        QTEST(client.height, "height");
    }

    // The first frame known, on a window of 640 by 480 outer size.
    void firstFrame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<FrameMargins>("frame");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("clientHeight");
        const int wait = FrameFit::Wait, leave = FrameFit::Leave, resize = FrameFit::Resize;
        QTest::newRow("no frame yet") << 640 << 480 << false << FrameMargins{} << wait << 0 << 0;
        QTest::newRow("no frame yet, maximised") << 1920 << 1080 << true << FrameMargins{} << wait << 0 << 0;
        QTest::newRow("as set: outer less frame") << 640 << 480 << false << bordered << resize << 632 << 452;
        QTest::newRow("only a title bar")
            << 640 << 480 << false << FrameMargins{0, 24, 0, 0} << resize << 640 << 456;
        QTest::newRow("as set, shadow: least size")
            << 640 << 480 << false << shadowed << resize << 600 << 400;
        QTest::newRow("resized wider") << 700 << 480 << false << bordered << leave << 0 << 0;
        QTest::newRow("resized taller") << 640 << 500 << false << bordered << leave << 0 << 0;
        QTest::newRow("maximised at the size set") << 640 << 480 << true << bordered << leave << 0 << 0;
    }
    void firstFrame()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, byUser);
        QFETCH(FrameMargins, frame);
        const FrameFit fit = fitFirstFrame(640, 480, width, height, byUser, frame, 600, 400);
        QTEST(int(fit.step), "step");
        if (fit.step == FrameFit::Resize) {
            QTEST(fit.client.width, "clientWidth");
            QTEST(fit.client.height, "clientHeight");
        }
    }

    // How far up and left of where the window was moved the frame is seen.
    void hiddenFrame_data()
    {
        QTest::addColumn<FrameMargins>("frame");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("placed as asked") << shadowed << 0 << 0 << false;
        QTest::newRow("client still where asked") << shadowed << 40 << 60 << false;
        QTest::newRow("shadow left and top") << shadowed << 24 << 24 << true;
        QTest::newRow("shadow left only") << shadowed << 24 << 0 << true;
        QTest::newRow("shadow top only") << shadowed << 0 << 24 << true;
        QTest::newRow("whole left extent, part of the top") << shadowed << 40 << 24 << true;
        QTest::newRow("beyond the left extent") << shadowed << 41 << 24 << false;
        QTest::newRow("beyond the top extent") << shadowed << 24 << 61 << false;
        QTest::newRow("down of the place asked") << shadowed << 24 << -1 << false;
        QTest::newRow("right of the place asked") << shadowed << -1 << 24 << false;
        QTest::newRow("no frame, moved elsewhere") << FrameMargins{} << 0 << 0 << false;
        QTest::newRow("moved elsewhere by the manager") << bordered << 300 << 200 << false;
    }
    void hiddenFrame()
    {
        QFETCH(FrameMargins, frame);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QTEST(showsHiddenFrame(dx, dy, frame), "hidden");
    }

    // The outer size of a 640 by 480 design, and of an odd one, at a scale.
    void sizeAtScale_data()
    {
        QTest::addColumn<int>("designWidth");
        QTest::addColumn<int>("designHeight");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("full scale") << 640 << 480 << 1.0 << 640 << 480;
        QTest::newRow("three quarters") << 640 << 480 << 0.75 << 480 << 360;
        QTest::newRow("halves round up") << 333 << 101 << 0.5 << 167 << 51;
        QTest::newRow("below a half rounds down") << 333 << 101 << 0.49 << 163 << 49;
        QTest::newRow("in 32nds of a pixel") << 641 << 479 << 27.0 / 32 << 541 << 404;
        QTest::newRow("no design size yet") << 0 << 0 << 0.5 << 0 << 0;
    }
    void sizeAtScale()
    {
        QFETCH(int, designWidth);
        QFETCH(int, designHeight);
        QFETCH(double, scale);
        const WindowSize size = ::sizeAtScale(designWidth, designHeight, scale);
        QTEST(size.width, "width");
        QTEST(size.height, "height");
    }

    // The scale set with the bounds, and opening on the screen: where the
    // platform places windows the monitor's scale counts, and a window is
    // placed once only.
    void scaleAndOpening()
    {
        QCOMPARE(boundsScale(true, 0.5, 0.75), 0.5);
        QCOMPARE(boundsScale(false, 0.5, 0.75), 0.75);

        const Opening same = openOnScreen(false, true, 0.5, 0.5);
        QVERIFY(same.place);
        QVERIFY(!same.rescale);
        const Opening other = openOnScreen(false, true, 1, 0.5);
        QVERIFY(other.place);
        QVERIFY(other.rescale);
        QVERIFY(!openOnScreen(true, true, 1, 0.5).place); // placed already
        QVERIFY(!openOnScreen(true, true, 1, 0.5).rescale);
        QVERIFY(!openOnScreen(false, false, 1, 0.5).place); // the platform places it
        QVERIFY(!openOnScreen(false, false, 1, 0.5).rescale);
    }

    // A window whose frame is at (100, 80) and that its room keeps at
    // (kept...), its hidden frame as measured.
    void keptOnScreen_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("keptLeft");
        QTest::addColumn<int>("keptTop");
        QTest::addColumn<int>("hiddenLeft");
        QTest::addColumn<int>("hiddenTop");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("full scale stays") << 1.0 << 0 << 0 << 0 << 0 << false << 0 << 0;
        QTest::newRow("shrunk, in its room") << 0.5 << 100 << 80 << 24 << 24 << false << 0 << 0;
        QTest::newRow("shrunk, moved in") << 0.5 << 0 << 20 << 0 << 0 << true << 0 << 20;
        QTest::newRow("shrunk, moved in, hidden frame") << 0.5 << 0 << 20 << 24 << 16 << true << 24 << 36;
        QTest::newRow("shrunk, moved left only") << 0.75 << 60 << 80 << 24 << 24 << true << 84 << 104;
        QTest::newRow("shrunk, moved up only") << 0.75 << 100 << 0 << 0 << 24 << true << 100 << 24;
    }
    void keptOnScreen()
    {
        QFETCH(double, scale);
        QFETCH(int, keptLeft);
        QFETCH(int, keptTop);
        QFETCH(int, hiddenLeft);
        QFETCH(int, hiddenTop);
        const Move move = ::keptOnScreen(scale, 100, 80, keptLeft, keptTop, hiddenLeft, hiddenTop);
        QTEST(move.move, "moves");
        if (move.move) {
            QTEST(move.left, "left");
            QTEST(move.top, "top");
        }
    }

    // One window's life, step by step: what reading its place gives.
    void readingThePlace()
    {
        WindowPlace place;
        place.setDesign(100, 50);
        place.ask(100, 50);
        QCOMPARE(place.left(999), 100); // not placed: what was set, whatever the frame
        QCOMPARE(place.top(999), 50);
        place.ask(-30, 70);
        QCOMPARE(place.left(0), -30);
        QCOMPARE(place.top(0), 70);
        QCOMPARE(place.designLeft(), 100); // the design's stays for a window on no monitor
        QCOMPARE(place.designTop(), 50);
        place.note(5, 5); // a move event before placing changes nothing read
        QCOMPARE(place.left(5), -30);

        place.place();
        place.moved(200, 150);
        place.ask(1, 1); // once placed the frame tells, not what was asked
        QCOMPARE(place.left(200), 200);
        QCOMPARE(place.top(150), 150);

        // The window manager puts the frame a shadow up and left of the place.
        place.measureHiddenFrame(176, 126, shadowed);
        QVERIFY(place.hiddenSettled());
        QCOMPARE(place.hiddenLeft(), 24);
        QCOMPARE(place.hiddenTop(), 24);
        QCOMPARE(place.left(176), 200); // read back and moved to: the same place
        QCOMPARE(place.top(126), 150);
        place.moved(300, 300);
        place.measureHiddenFrame(290, 290, shadowed); // taken once only
        QCOMPARE(place.hiddenLeft(), 24);
        QCOMPARE(place.hiddenTop(), 24);

        place.note(276, 276);
        place.ask(8, 8); // a placed window is where it was seen, not where asked
        place.loseWindowSystem();
        QCOMPARE(place.left(0), 300); // gone: where it was last seen
        QCOMPARE(place.top(0), 300);
        place.ask(7, 7);
        QCOMPARE(place.left(0), 300);
        place.note(0, 0);
        QCOMPARE(place.top(0), 300);
    }

    // The frames seen after the program moved its window to (100, 100), and
    // the hidden frame they leave: only the window manager's answer to that
    // first move counts, whatever moves, maximises and stale extents follow.
    void hiddenFrameSettlesOnce_data()
    {
        QTest::addColumn<std::vector<SeenFrame>>("seen");
        QTest::addColumn<int>("hiddenLeft");
        QTest::addColumn<int>("hiddenTop");
        const FrameMargins none{};
        QTest::newRow("placed as asked") << std::vector<SeenFrame>{{100, 100, bordered}} << 0 << 0;
        QTest::newRow("a shadow up and left") << std::vector<SeenFrame>{{76, 76, shadowed}} << 24 << 24;
        QTest::newRow("a shadow on the left only") << std::vector<SeenFrame>{{90, 100, shadowed}} << 10 << 0;
        QTest::newRow("no frame yet, then a shadow")
            << std::vector<SeenFrame>{{100, 100, none}, {76, 76, shadowed}} << 24 << 24;
        QTest::newRow("client still where asked, then a shadow")
            << std::vector<SeenFrame>{{60, 40, shadowed}, {76, 76, shadowed}} << 24 << 24;
        QTest::newRow("seen before placing, then as asked")
            << std::vector<SeenFrame>{{76, 76, shadowed, false}, {100, 100, shadowed}} << 0 << 0;
        QTest::newRow("weston: at 0, 0 until placed, then a shadow")
            << std::vector<SeenFrame>{{0, 0, shadowed}, {0, 0, shadowed}, {76, 76, shadowed}} << 24 << 24;
        QTest::newRow("no answer yet, then as asked, then 1 up and left")
            << std::vector<SeenFrame>{{0, 0, bordered}, {100, 100, bordered}, {99, 99, bordered}} << 0 << 0;
        QTest::newRow("placed, then moved 10 up by the player")
            << std::vector<SeenFrame>{{100, 100, bordered}, {100, 90, bordered}} << 0 << 0;
        QTest::newRow("placed, then moved 1 up and left")
            << std::vector<SeenFrame>{{100, 100, bordered}, {99, 99, bordered}} << 0 << 0;
        // Maximised: Qt gives the new client place with the old extents,
        // then the frame without borders.
        QTest::newRow("placed, then maximised")
            << std::vector<SeenFrame>{{100, 100, bordered}, {99, 99, bordered}, {0, 0, {0, 19, 0, 0}}} << 0
            << 0;
        QTest::newRow("a shadow, then moved by the player")
            << std::vector<SeenFrame>{{76, 76, shadowed}, {70, 60, shadowed}, {500, 300, shadowed}} << 24
            << 24;
    }
    void hiddenFrameSettlesOnce()
    {
        QFETCH(std::vector<SeenFrame>, seen);
        WindowPlace place;
        place.ask(100, 100);
        place.moved(100, 100);
        for (const SeenFrame& frame : seen) {
            if (frame.placed && !place.placed())
                place.place();
            place.measureHiddenFrame(frame.left, frame.top, frame.frame);
        }
        QTEST(place.hiddenLeft(), "hiddenLeft");
        QTEST(place.hiddenTop(), "hiddenTop");
        const SeenFrame& last = seen.back();
        QCOMPARE(QPoint(place.left(last.left), place.top(last.top)),
                 QPoint(last.left + place.hiddenLeft(), last.top + place.hiddenTop()));
    }

    // A lost window system that was never placed (Wayland) reads what was
    // set.
    void unplacedReadsWhatWasSet()
    {
        WindowPlace unplaced;
        unplaced.ask(12, 34);
        unplaced.loseWindowSystem();
        QCOMPARE(unplaced.left(500), 12);
        QCOMPARE(unplaced.top(500), 34);
    }
};

} // namespace

QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
