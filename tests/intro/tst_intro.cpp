// SPDX-License-Identifier: GPL-3.0-or-later
// The intro: its two pictures, the frames of the animation, its ticks, its
// restart at every repaint, and the switch to play mode.

#include <cstdint>
#include <set>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "game_window.h"

using Corner = std::pair<int, int>;
using Corners = std::set<Corner>;

// The nine tile corners of a diamond whose corners span x from `left` to
// left + 224 and y from `top` to top + 224: the middle tile (2, 2) in its
// centre, tile (1, 1) at the bottom, (3, 3) at the top.
static Corners diamond(int left, int top)
{
    Corners corners;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            corners.insert({left + 112 + 56 * (i - j), top + 112 + 56 * (i + j - 4)});
    return corners;
}

// A picture of the tile's size in one colour, its top-left pixel marked.
static void writeMarkedTile(const QString& name, QColor fill, QColor mark)
{
    QImage tile(56, 56, QImage::Format_RGB888);
    tile.fill(fill);
    tile.setPixelColor(0, 0, mark);
    QVERIFY(tile.save(name, "BMP"));
}

// Where the marked corners landed on the canvas.
static Corners cornersOf(const Canvas& canvas, TColor mark)
{
    Corners corners;
    const QImage& image = TestSeam::image(canvas);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb p = image.pixel(x, y); rgb(qRed(p), qGreen(p), qBlue(p)) == mark)
                corners.insert({x, y});
    return corners;
}

constexpr TColor mark0 = clRed, mark1 = clBlue;

static void step(GameWindow& w, int ticks = 1)
{
    for (int i = 0; i < ticks; ++i)
        runHandler([&] { w->Timer1Timer(&w->Timer1); });
}

// What the canvas holds now, to tell whether a tick drew anything.
static QImage snapshot(const GameWindow& w) { return TestSeam::image(w->canvas()).copy(); }

class IntroTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A window created in a folder whose pictures have marked corners, its
    // canvas white and the intro just started, as the first paint does.
    // Without the second picture, all corners of the first can be seen.
    void startIntro(GameWindow& w, bool both = true)
    {
        if (!both)
            QFile::remove("stro1.bmp");
        w->create();
        errors.clear();
        w->canvas().setBrushColor(clWhite);
        w->canvas().Rectangle(-1, -1, 527, 901);
        runHandler([&] { w->nachalo(); });
    }

  private slots:
    void initTestCase()
    {
        setUpToolkit();
        recordErrorBoxes();
        QVERIFY(QDir::setCurrent(dir_.path()));
    }
    void init()
    {
        errors.clear();
        for (const char* name : {"stro0.bmp", "stro1.bmp", "VORNEL.TXT"})
            QFile::remove(name);
        writeMarkedTile("stro0.bmp", QColor(200, 200, 0), QColor(255, 0, 0));
        writeMarkedTile("stro1.bmp", QColor(0, 200, 200), QColor(0, 0, 255));
    }

    // Creation loads both pictures and sets the intro's 2 ms tick, the timer
    // still stopped.
    void creation()
    {
        GameWindow w;
        w->create();
        QVERIFY(errors.empty());
        QCOMPARE(introBmp0->width(), 56);
        QCOMPARE(introBmp1->height(), 56);
        QCOMPARE(w->Timer1.interval(), 2u);
        QVERIFY(!w->Timer1.enabled());
    }

    // The first frame (t = s = 174) and the last (t = s = 434) put the tile
    // corners of each picture where the design's table says: a diamond of
    // nine, the first rising to the left, the second to the right.
    void frames_data()
    {
        QTest::addColumn<int>("t");
        QTest::addColumn<bool>("first"); // which picture is loaded
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("first frame, stro0") << 174 << true << 269 << 535;
        QTest::newRow("first frame, stro1") << 174 << false << 10 << 505;
        QTest::newRow("last frame, stro0") << 434 << true << 9 << 275;
        QTest::newRow("last frame, stro1") << 434 << false << 270 << 245;
    }
    void frames()
    {
        QFETCH(int, t);
        QFETCH(bool, first);
        QFETCH(int, left);
        QFETCH(int, top);
        QFile::remove(first ? "stro1.bmp" : "stro0.bmp"); // only the other group draws
        GameWindow w;
        w->create();
        errors.clear();
        w->canvas().setBrushColor(clWhite);
        w->canvas().Rectangle(-1, -1, 527, 901);
        introTick = introShift = t;
        w->stroy1();
        QVERIFY(cornersOf(w->canvas(), first ? mark0 : mark1) == diamond(left, top));
        QVERIFY(cornersOf(w->canvas(), first ? mark1 : mark0).empty());
    }

    // Where the groups overlap, the second picture covers the first.
    void secondGroupOnTop()
    {
        GameWindow w;
        startIntro(w);
        // At the first frame the right tile of stro1 (corner 234, 617) covers
        // the left tile of stro0, whose corner (269, 647) lies under it.
        QCOMPARE(w->canvas().pixel(269, 647), rgb(0, 200, 200));
        QCOMPARE(w->canvas().pixel(235, 618), rgb(0, 200, 200));
        QCOMPARE(w->canvas().pixel(325, 703), clRed); // a corner of stro0 in the open
    }

    // From its start the intro holds the first frame for 83 ticks, moves it
    // one pixel a tick for 260, holds the last for 114, and switches to play
    // at the tick after: 458 ticks in all.
    void ticks()
    {
        GameWindow w;
        startIntro(w, false);
        QVERIFY(w->Timer1.enabled());
        QVERIFY(!playMode);
        QVERIFY(cornersOf(w->canvas(), mark0) == diamond(269, 535));
        const QImage first = snapshot(w);
        step(w, 83);
        QCOMPARE(snapshot(w), first);
        step(w);
        QVERIFY(cornersOf(w->canvas(), mark0) == diamond(268, 534)); // one pixel on, over the first
        step(w, 259);
        QCOMPARE(introTick, 435);
        const QImage last = snapshot(w);
        QVERIFY(last != first);
        step(w, 114);
        QCOMPARE(snapshot(w), last);
        QVERIFY(!playMode);
        QCOMPARE(introTick, 549);
        step(w);
        QVERIFY(playMode);
        QVERIFY(errors.empty());
    }

    // The switch to play: the Ready state, with the silver window, the
    // buttons shown and enabled, START holding the focus, the timer stopped
    // at the fall's pace, a new game prepared and the flash calibrated.
    void switchToReady()
    {
        GameWindow w;
        w->create();
        w.show(); // the first paint starts the intro
        QVERIFY(!playMode);
        QVERIFY(introTick >= 92 && introTick < 549);
        int calibrations = 0;
        static int* count = nullptr;
        count = &calibrations;
        GameSeam::setFlashCount([] {
            ++*count;
            return std::int64_t(3.4e11);
        });
        step(w, 550 - introTick); // up to the switch, with no tick after it
        QVERIFY(playMode);
        QCOMPARE(introTick, 92);
        QVERIFY(!inGame);
        QVERIFY(running);
        QVERIFY(!w->Timer1.enabled());
        QCOMPARE(w->Timer1.interval(), fallInterval);
        QCOMPARE(w->color(), clSilver);
        for (Button* b : {&w->Button1, &w->Button2, &w->Button3})
            QVERIFY(b->visible() && b->enabled());
        QVERIFY(w->Button1.focused());
        QCOMPARE(score, 0);
        QCOMPARE(calibrations, 1);
        QCOMPARE(flashDelay, 68.0);
        QCoreApplication::processEvents(); // the repaint that the new colour asks for
        QCOMPARE(w->canvas().pixel(100, 500), clBlack);
        QCOMPARE(w->canvas().pixel(50, 500), clSkyBlue);
        QCOMPARE(w->canvas().pixel(320, 300), clSilver);
        QVERIFY(cornersOf(w->canvas(), mark0).empty()); // no trace of the intro
        QVERIFY(cornersOf(w->canvas(), mark1).empty());
    }

    // A repaint that the window system asks for during the intro starts it
    // again, the first frame drawn within the repainted part; the intro's
    // own drawing does not. After the switch a repaint never brings it back.
    void repaintRestarts()
    {
        GameWindow w;
        w->create();
        w.show();
        step(w, 200);
        QVERIFY(introTick >= 292);
        w->invalidate(0, 0, 526, 900);
        w->paintPending();
        QCOMPARE(introTick, 92);
        QVERIFY(!playMode);
        QCOMPARE(w->canvas().pixel(325, 703), clRed); // the first frame again
        step(w, 550 - introTick);
        QVERIFY(playMode);
        QCoreApplication::processEvents();
        w->invalidate();
        w->paintPending();
        QVERIFY(playMode);
        QVERIFY(!w->Timer1.enabled());
        QVERIFY(cornersOf(w->canvas(), mark0).empty());
    }

    // A picture that is missing or damaged costs one error box naming it;
    // creation goes on, so the settings file is read and the intro ticks at
    // 2 ms, showing the other picture, and switches to play as usual.
    void missingPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // of stro0.bmp; empty: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a bitmap") << QByteArray("BM this is no picture");
    }
    void missingPicture()
    {
        QFETCH(QByteArray, bytes);
        QFile::remove("stro0.bmp");
        if (!bytes.isEmpty()) {
            QFile file("stro0.bmp");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QFile settings(settingsFile);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("700\r\n60\r\n55\r\n");
        settings.close();
        GameWindow w;
        runHandler([&] { w->create(); });
        QCOMPARE(errors.size(), size_t(1));
        QVERIFY2(errors[0].find("stro0.bmp") != std::string::npos, errors[0].c_str());
        errors.clear();
        QCOMPARE(w->Timer1.interval(), 2u);
        QVERIFY(haveFile);
        QCOMPARE(bestList[1], std::string("55"));
        QCOMPARE(w->left(), 700);
        w.show();
        QVERIFY(cornersOf(w->canvas(), mark0).empty());
        QVERIFY(cornersOf(w->canvas(), mark1) == diamond(10, 505));
        step(w, 550 - introTick);
        QVERIFY(playMode);
        runHandler([&] { w->Button1Click(&w->Button1); });
        step(w, 3);
        QVERIFY(inGame && pieceActive == 1);
        QVERIFY(errors.empty());
    }
};

QTEST_MAIN(IntroTest)
#include "tst_intro.moc"
