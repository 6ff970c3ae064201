// SPDX-License-Identifier: GPL-3.0-or-later
// The window's place as plain values: its walk from the settings file's
// Left and Top to the window and back (asked here, on these monitors, with
// this frame: opens there, at this scale, and saves this), and the rules it
// follows: the frame's fitting, the hidden frame (an invisible shadow counted
// in the extents) and when it is learnt, the size at a scale, where a window
// opens on several monitors, the shrunk window kept in its room, and what
// reading a window's place gives before it is placed, once placed and once
// the window system is gone.

#include <QPoint>
#include <QSize>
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
Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(std::vector<Monitor>)

namespace {

// A frame of a border and a title bar, and one whose extents also count a
// shadow that the window manager leaves out when it places the window.
const FrameMargins bordered{4, 24, 4, 4};
const FrameMargins shadowed{40, 60, 40, 40};

// A laptop panel and a large monitor, either of them the primary.
const std::vector<Monitor> laptopFirst{{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
const std::vector<Monitor> laptopSecond{{0, 0, 1920, 1080}, {1920, 0, 1366, 768}};
const double laptop = 27.0 / 32; // 759 of 768 pixels

// A frame seen at (left, top) with these extents, with the client area at
// the outer size as set.
FrameSeen seenAt(int left, int top, const FrameMargins& margins, int width = 526, int height = 900)
{
    return {true, left, top, margins, width, height, false};
}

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
        // Each side counts for itself: a frame's left and right, or its
        // top and bottom, need not be alike.
        QTest::newRow("uneven sides") << FrameMargins{1, 20, 7, 3} << 0 << 0 << 632 << 457;
        QTest::newRow("uneven sides, the other way") << FrameMargins{7, 3, 1, 20} << 0 << 0 << 632 << 457;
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
        // The top extent (60) is deeper than the left one (40).
        QTest::newRow("up by more than the left extent, within the top") << shadowed << 24 << 50 << true;
        QTest::newRow("left by more than the left extent, within the top") << shadowed << 50 << 24 << false;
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

    // Where a window of 526 by 900 opens when asked for somewhere: on the
    // monitor that holds most of it, at the scale that fits that monitor,
    // and inside it when shrunk; on no monitor of its own screen, at the
    // design's place (713, 51) on the primary. Its title bar is always where
    // it can be taken hold of: below every monitor's top and a grip's width
    // (64) on one, moved the least distance to get there.
    void placeWindow_data()
    {
        QTest::addColumn<std::vector<Monitor>>("monitors");
        QTest::addColumn<QPoint>("asked");
        QTest::addColumn<QPoint>("opens");
        QTest::addColumn<double>("scale");
        const std::vector<Monitor> one{{0, 0, 1920, 1080}};
        QTest::newRow("wholly on the large second monitor")
            << laptopFirst << QPoint(1500, 50) << QPoint(1500, 50) << 1.0;
        QTest::newRow("astride, mostly on the large one")
            << laptopFirst << QPoint(1200, 50) << QPoint(1200, 50) << 1.0;
        // The title bar is judged on every monitor, and the nearest place
        // that shows it wins: here where the window is, on the large one.
        QTest::newRow("astride, title bar past the panel's grip, on the large one")
            << laptopFirst << QPoint(1340, 50) << QPoint(1340, 50) << 1.0;
        QTest::newRow("astride, title bar below the panel, on the large one")
            << laptopFirst << QPoint(1000, 760) << QPoint(1000, 760) << 1.0;
        QTest::newRow("on the laptop panel, shrunk onto it")
            << laptopFirst << QPoint(100, 60) << QPoint(100, 9) << laptop;
        QTest::newRow("at the panel's right edge, shrunk and kept on it")
            << laptopFirst << QPoint(1000, 60) << QPoint(1366 - 444, 9) << laptop;
        QTest::newRow("on the small second monitor, shrunk onto it")
            << laptopSecond << QPoint(2000, 50) << QPoint(2000, 9) << laptop;
        QTest::newRow("on no monitor, fitted to a small primary")
            << laptopFirst << QPoint(5000, 5000) << QPoint(713, 9) << laptop;
        QTest::newRow("on another X screen only") << one << QPoint(2000, 1100) << QPoint(713, 51) << 1.0;
        QTest::newRow("near the limits of int")
            << one << QPoint(2147483123, 2147482749) << QPoint(713, 51) << 1.0;
        QTest::newRow("near the other limits")
            << one << QPoint(-2147483647 - 1, -2147483647 - 1) << QPoint(713, 51) << 1.0;
        QTest::newRow("left of every monitor") << one << QPoint(-600, 51) << QPoint(713, 51) << 1.0;
        QTest::newRow("partly off, and draggable") << one << QPoint(-300, 500) << QPoint(-300, 500) << 1.0;
        QTest::newRow("title bar above the top") << one << QPoint(-3, -30) << QPoint(-3, 0) << 1.0;
        QTest::newRow("less than a grip on the left")
            << one << QPoint(-500, 100) << QPoint(64 - 526, 100) << 1.0;
        QTest::newRow("less than a grip on the right")
            << one << QPoint(1900, 100) << QPoint(1920 - 64, 100) << 1.0;
        QTest::newRow("title bar below the bottom")
            << one << QPoint(100, 1070) << QPoint(100, 1080 - 24) << 1.0;
        // Rooms that a desktop's panels leave: a room's own edges count.
        const std::vector<Monitor> belowPanel{{0, 28, 1920, 1052}}, besidePanel{{64, 0, 1856, 1080}};
        QTest::newRow("title bar under a panel along the top")
            << belowPanel << QPoint(100, 10) << QPoint(100, 28) << 1.0;
        QTest::newRow("less than a grip beside a panel on the left")
            << besidePanel << QPoint(-420, 100) << QPoint(64 + 64 - 526, 100) << 1.0;
    }
    void placeWindow()
    {
        QFETCH(std::vector<Monitor>, monitors);
        QFETCH(QPoint, asked);
        const Placement at = ::placeWindow(Screens{monitors}, asked.x(), asked.y(), 526, 900, 713, 51);
        QTEST(QPoint(at.left, at.top), "opens");
        QTEST(at.scale, "scale");
    }

    // A window narrower than a grip has all of its title bar to be taken
    // hold of, no less and no more: brought back just onto the monitor.
    void narrowWindowWholeTitleBar()
    {
        const Screens one{{{0, 0, 1920, 1080}}};
        const Placement left = ::placeWindow(one, -20, 100, 40, 40, 713, 51);
        QCOMPARE(QPoint(left.left, left.top), QPoint(0, 100));
        const Placement right = ::placeWindow(one, 1900, 100, 40, 40, 713, 51);
        QCOMPARE(QPoint(right.left, right.top), QPoint(1880, 100));
    }

    // A window of 444 by 759 (526 by 900 shrunk to the laptop panel), its
    // frame seen at a place, with its hidden frame as measured: where it is
    // moved to keep it in the room of the monitor that holds it.
    void keptInRoom_data()
    {
        QTest::addColumn<std::vector<Monitor>>("monitors");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("frame");
        QTest::addColumn<QPoint>("hidden");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<QPoint>("to");
        const std::vector<Monitor> panel{{0, 0, 1366, 768}};
        QTest::newRow("full scale stays")
            << panel << 1.0 << QPoint(1000, 100) << QPoint() << false << QPoint();
        QTest::newRow("shrunk, in its room")
            << panel << laptop << QPoint(100, 9) << QPoint(24, 24) << false << QPoint();
        QTest::newRow("shrunk, moved in")
            << panel << laptop << QPoint(100, 20) << QPoint() << true << QPoint(100, 9);
        QTest::newRow("shrunk, moved in, hidden frame")
            << panel << laptop << QPoint(-30, 20) << QPoint(24, 16) << true << QPoint(24, 25);
        QTest::newRow("shrunk, moved left only")
            << panel << laptop << QPoint(1000, 9) << QPoint(24, 24) << true << QPoint(946, 33);
        QTest::newRow("shrunk, moved up only")
            << panel << laptop << QPoint(100, 50) << QPoint(0, 24) << true << QPoint(100, 33);
        QTest::newRow("shrunk, on no monitor, stays")
            << panel << laptop << QPoint(5000, 5000) << QPoint() << false << QPoint();
        QTest::newRow("kept on the monitor that holds most of it")
            << laptopFirst << laptop << QPoint(3000, 400) << QPoint() << true << QPoint(2842, 321);
        // Astride the panel and the large monitor, most of its area on the
        // panel (its width and its height weighed as they are).
        QTest::newRow("astride, most of its area on the panel")
            << laptopFirst << laptop << QPoint(1000, 300) << QPoint() << true << QPoint(922, 9);
    }
    void keptInRoom()
    {
        QFETCH(std::vector<Monitor>, monitors);
        QFETCH(double, scale);
        QFETCH(QPoint, frame);
        QFETCH(QPoint, hidden);
        const Move move =
            ::keptInRoom(Screens{monitors}, scale, frame.x(), frame.y(), 444, 759, hidden.x(), hidden.y());
        QTEST(move.move, "moves");
        if (move.move)
            QTEST(QPoint(move.left, move.top), "to");
    }

    // The walk from the file to the window and back: the game's window
    // (713, 51, 526 by 900, a least client area of 490 by 861) asked for
    // somewhere, on these screens. The window manager puts the visible frame
    // where the window is moved to, and Qt reports the frame the hidden
    // border further up and left, with these extents. It opens there (or,
    // where the program does not place it, stays where the bounds put it),
    // at this scale, its client fitted to the frame, and reading its place
    // gives what the file saves.
    void walk_data()
    {
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QPoint>("asked");
        QTest::addColumn<FrameMargins>("margins");
        QTest::addColumn<QPoint>("hidden");
        QTest::addColumn<double>("boundsScale");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QPoint>("opens");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("rescaled");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QPoint>("saves");
        const Screens large{{{0, 0, 1920, 1080}}};
        const FrameMargins openbox{1, 20, 1, 5}, weston{32, 64, 32, 32};
        const QPoint design(713, 51), none;
        const QSize shrunk(442, 734); // 444 by 759 less the frame
        QTest::newRow("no file, bare X: no frame") << large << design << FrameMargins{} << none << 1.0 << true
                                                   << design << 1.0 << false << QSize(526, 900) << design;
        QTest::newRow("the file's place, openbox's frame")
            << large << QPoint(300, 70) << openbox << none << 1.0 << true << QPoint(300, 70) << 1.0 << false
            << QSize(524, 875) << QPoint(300, 70);
        QTest::newRow("weston's shadow in the extents: the least client area")
            << large << QPoint(300, 70) << weston << QPoint(32, 32) << 1.0 << true << QPoint(300, 70) << 1.0
            << false << QSize(490, 861) << QPoint(300, 70);
        QTest::newRow("on the laptop panel: shrunk onto it")
            << Screens{laptopFirst} << QPoint(100, 60) << openbox << none << laptop << true << QPoint(100, 9)
            << laptop << false << shrunk << QPoint(100, 9);
        QTest::newRow("on a small second monitor: rescaled as it opens there")
            << Screens{laptopSecond} << QPoint(2000, 50) << openbox << none << 1.0 << true << QPoint(2000, 9)
            << laptop << true << shrunk << QPoint(2000, 9);
        // The scale set with the bounds is the monitor's the design place is
        // on, not the one that fits the primary.
        QTest::newRow("the design on a small monitor that is not the primary")
            << Screens{{{1366, 0, 1920, 1080}, {0, 0, 1366, 768}}} << design << openbox << none << laptop
            << true << QPoint(713, 9) << laptop << false << shrunk << QPoint(713, 9);
        QTest::newRow("on no monitor: the design's place")
            << Screens{laptopFirst} << QPoint(5000, 5000) << openbox << none << laptop << true
            << QPoint(713, 9) << laptop << false << shrunk << QPoint(713, 9);
        QTest::newRow("the player's scale factor: full size on the panel")
            << Screens{{laptopFirst.front()}, false} << QPoint(100, 60) << openbox << none << 1.0 << true
            << QPoint(100, 60) << 1.0 << false << QSize(524, 875) << QPoint(100, 60);
        QTest::newRow("no rooms: the place as asked")
            << Screens{} << QPoint(-30, 70) << openbox << none << 1.0 << true << QPoint(-30, 70) << 1.0
            << false << QSize(524, 875) << QPoint(-30, 70);
        // The compositor places the window, fitted to the primary; the file
        // keeps what it held.
        QTest::newRow("Wayland: the compositor places it")
            << Screens{{laptopFirst.front()}, true, false} << QPoint(100, 60) << FrameMargins{} << none
            << laptop << false << design << laptop << false << QSize(444, 759) << QPoint(100, 60);
        QTest::newRow("nobody looks: the place as read")
            << Screens{{}, true, false} << QPoint(-99999999, 99999999) << FrameMargins{} << none << 1.0
            << false << design << 1.0 << false << QSize(526, 900) << QPoint(-99999999, 99999999);
    }
    void walk()
    {
        QFETCH(Screens, screens);
        QFETCH(QPoint, asked);
        QFETCH(FrameMargins, margins);
        QFETCH(QPoint, hidden);
        WindowPlacement place;
        place.setScreens(screens);
        const WindowChange bounds = place.setBounds(713, 51, 526, 900);
        place.setLeastClientSize(490, 861);
        QVERIFY(bounds.move.move);
        QCOMPARE(QPoint(bounds.move.left, bounds.move.top), QPoint(713, 51));
        QTEST(place.scale(), "boundsScale");
        QVERIFY(!place.setPosition(asked.x(), asked.y()).move.move); // where it will open

        const WindowChange opening = place.open();
        QTEST(opening.move.move, "placed");
        const QPoint at = opening.move.move ? QPoint(opening.move.left, opening.move.top) : QPoint(713, 51);
        QTEST(at, "opens");
        QTEST(place.scale(), "scale");
        QTEST(opening.rescale, "rescaled");

        const WindowSize outer = place.outerSize();
        const FrameSeen first =
            seenAt(at.x() - hidden.x(), at.y() - hidden.y(), margins, outer.width, outer.height);
        const WindowChange fit = place.see(first);
        QTEST(fit.resize ? QSize(fit.client.width, fit.client.height) : QSize(outer.width, outer.height),
              "client");
        QVERIFY(!fit.move.move);
        QTEST(QPoint(place.left(first.left), place.top(first.top)), "saves");

        const WindowChange again = place.open(); // once only
        QVERIFY(!again.move.move);
        QVERIFY(!again.rescale);
    }

    // One window's life, step by step: what reading its place gives.
    void readingThePlace()
    {
        WindowPlacement place;
        place.setScreens(Screens{});
        place.setBounds(100, 50, 526, 900);
        QCOMPARE(place.left(999), 100); // not placed: what was set, whatever the frame
        QCOMPARE(place.top(999), 50);
        QVERIFY(!place.setPosition(-30, 70).move.move);
        QCOMPARE(place.left(0), -30);
        QCOMPARE(place.top(0), 70);
        place.see(seenAt(5, 5, shadowed)); // a frame seen before placing changes nothing read
        QCOMPARE(place.left(5), -30);

        place.setPosition(200, 150);
        const WindowChange opening = place.open();
        QCOMPARE(QPoint(opening.move.left, opening.move.top), QPoint(200, 150));
        QCOMPARE(place.left(200), 200); // once placed the frame tells, not what was asked
        QCOMPARE(place.top(150), 150);

        // The window manager puts the frame a shadow up and left of the place.
        place.see(seenAt(176, 126, shadowed));
        QVERIFY(place.hiddenSettled());
        QCOMPARE(place.hiddenLeft(), 24);
        QCOMPARE(place.hiddenTop(), 24);
        QCOMPARE(place.left(176), 200); // read back and moved to: the same place
        QCOMPARE(place.top(126), 150);
        const Move same = place.setPosition(place.left(176), place.top(126)).move;
        QCOMPARE(QPoint(same.left, same.top), QPoint(200, 150));
        place.setPosition(300, 300);
        place.see(seenAt(290, 290, shadowed)); // taken once only
        QCOMPARE(place.hiddenLeft(), 24);
        QCOMPARE(place.hiddenTop(), 24);

        place.see(seenAt(276, 276, shadowed));
        place.setPosition(8, 8); // a placed window is where it was seen, not where asked
        place.loseWindowSystem();
        QCOMPARE(place.left(0), 300); // gone: where it was last seen
        QCOMPARE(place.top(0), 300);
        QVERIFY(!place.setPosition(7, 7).move.move);
        QCOMPARE(place.left(0), 300);
        place.see(seenAt(0, 0, shadowed));
        QCOMPARE(place.top(0), 300);
    }

    // A window destroyed from outside is where it was last seen: what Qt
    // says of its frame after that (weston's XWayland: the client's place,
    // the extents gone) is no move of the player's, and the window system,
    // still there for a box, is not lost.
    void destroyedWindowStaysWhereSeen()
    {
        WindowPlacement place;
        place.setScreens(Screens{});
        place.setBounds(100, 60, 526, 900);
        place.open();
        place.see(seenAt(100, 60, shadowed)); // as asked
        place.see(seenAt(130, 90, shadowed)); // the player's move
        QCOMPARE(QPoint(place.left(130), place.top(90)), QPoint(130, 90));
        place.loseWindow();
        place.see(seenAt(154, 114, FrameMargins{}));
        QCOMPARE(QPoint(place.left(154), place.top(114)), QPoint(130, 90));
        QVERIFY(!place.windowSystemLost());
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
        WindowPlacement place;
        place.setScreens(Screens{});
        place.setBounds(100, 100, 526, 900);
        for (const SeenFrame& frame : seen) {
            if (frame.placed && !place.placed())
                place.open();
            place.see(seenAt(frame.left, frame.top, frame.frame));
        }
        QTEST(place.hiddenLeft(), "hiddenLeft");
        QTEST(place.hiddenTop(), "hiddenTop");
        const SeenFrame& last = seen.back();
        QCOMPARE(QPoint(place.left(last.left), place.top(last.top)),
                 QPoint(last.left + place.hiddenLeft(), last.top + place.hiddenTop()));
    }

    // The first frame known decides the fit once: a window that first
    // shows maximised by the player is left as it is, and so it stays when
    // restored to the size it was set to; the least size is never forced
    // on it later.
    void firstFrameLeftIsLeftForGood()
    {
        WindowPlacement place;
        place.setScreens(Screens{});
        place.setBounds(100, 100, 526, 900);
        place.setLeastClientSize(490, 861);
        place.open();
        FrameSeen maximised = seenAt(0, 0, bordered, 1920, 1080);
        maximised.byUser = true;
        QVERIFY(!place.see(maximised).resize);
        QVERIFY(!place.see(seenAt(100, 100, bordered)).resize);
    }

    // A lost window system that was never placed (Wayland) reads what was
    // set.
    void unplacedReadsWhatWasSet()
    {
        WindowPlacement unplaced;
        unplaced.setScreens(Screens{{}, true, false});
        unplaced.setBounds(713, 51, 526, 900);
        unplaced.setPosition(12, 34);
        unplaced.open();
        unplaced.loseWindowSystem();
        QCOMPARE(unplaced.left(500), 12);
        QCOMPARE(unplaced.top(500), 34);
    }
};

} // namespace

QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
