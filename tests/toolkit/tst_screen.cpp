// SPDX-License-Identifier: GPL-3.0-or-later
// The screens as Qt has them, and a real window placed on them: shrunk to
// fit a room, opened on its monitor, the player's scale factor, a window on
// no screen. The placing rules themselves are tst_placement's.

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "platform/platform.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/qt_bridge_p.h"
#include "toolkit/screen_p.h"
#include "toolkit/test_seam.h"
#include "toolkit_window.h"

class ScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // A window larger than the room the screen gives it is scaled down in
    // steps of 1/32 of an image pixel to fit, its controls and their fonts
    // and its canvas with it, and is shown inside the room; one that fits
    // keeps its size and its place.
    void windowShrinksToFitScreen_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<double>("pixelRatio");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("shownAt");
        QTest::newRow("no room") << QSize() << 1.0 << 1.0 << QPoint(713, 51);
        QTest::newRow("fits") << QSize(1280, 1024) << 1.0 << 1.0 << QPoint(713, 51);
        // The design position lies beyond this room: the title bar is
        // brought back a grip's width onto it.
        QTest::newRow("just fits") << QSize(526, 900) << 1.0 << 1.0 << QPoint(526 - 64, 51);
        QTest::newRow("1366x768") << QSize(1366, 768) << 1.0 << 27.0 / 32 << QPoint(713, 9);
        QTest::newRow("1366x768 at 1.5") << QSize(1366, 768) << 1.5 << 40.0 / 48 << QPoint(713, 18);
        QTest::newRow("narrow") << QSize(400, 1000) << 1.0 << 24.0 / 32 << QPoint(5, 51);
    }
    void windowShrinksToFitScreen()
    {
        QFETCH(QSize, room);
        QFETCH(double, pixelRatio);
        QFETCH(double, scale);
        QFETCH(QPoint, shownAt);
        ScreenRoom screen(room.width(), room.height(), pixelRatio);
        QCOMPARE(scaleToFit(screensNow(), 526, 900), scale);
        Form form;
        form.setBounds(713, 51, 526, 900);
        Label label(form);
        label.setBounds(328, 40, 159, 42);
        label.setFont({"Lucida Sans", 28, FontStyle::Bold, clWindowText});
        Button button(form);
        button.setBounds(336, 224, 153, 41);
        button.setFont({"Arial Black", 18, FontStyle::Bold, clWindowText});
        QWidget* window = TestSeam::widget(form);
        QCOMPARE(window->size(), QSize(qRound(526 * scale), qRound(900 * scale)));
        const auto scaled = [&](int x, int y, int w, int h) {
            return QRect(QPoint(qRound(x * scale), qRound(y * scale)),
                         QPoint(qRound((x + w) * scale) - 1, qRound((y + h) * scale) - 1));
        };
        QCOMPARE(TestSeam::widget(label)->geometry().topLeft(),
                 scaled(328, 40, 159, 42).topLeft()); // sized to its text
        QCOMPARE(TestSeam::widget(button)->geometry(), scaled(336, 224, 153, 41));
        QCOMPARE(TestSeam::widget(label)->font().pixelSize(), qRound(37 * scale));
        QCOMPARE(TestSeam::widget(button)->font().pixelSize(), qRound(24 * scale));

        Canvas& canvas = form.canvas();
        canvas.setBrushColor(clTeal);
        canvas.Rectangle(42, 800, 74, 832);
        QCOMPARE(TestSeam::image(canvas).deviceIndependentSize().toSize(), window->size());
        QCOMPARE(canvas.pixel(60, 815), clTeal);
        QCOMPARE(QColor(TestSeam::image(canvas).pixel(int(60 * scale), int(815 * scale))), toQColor(clTeal));
        QCOMPARE(canvas.pixel(80, 815), clWhite);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->frameGeometry().topLeft(), shownAt);
    }

    // The window takes that place when it shows, after its controls were
    // laid out for the primary monitor: on a smaller second monitor they
    // follow the scale there, fonts too. Reading the position gives where
    // it opened.
    void windowOpensOnItsMonitor()
    {
        ScreenRoom screens(Screens{{{0, 0, 1920, 1080}, {1920, 0, 1366, 768}}});
        Form form;
        form.setBounds(713, 51, 526, 900);
        Button button(form);
        button.setBounds(336, 224, 153, 41);
        button.setFont({"Arial Black", 18, FontStyle::Bold, clWindowText});
        QWidget* window = TestSeam::widget(form);
        QCOMPARE(window->size(), QSize(526, 900));
        form.setLeft(2000);
        form.setTop(50);
        QCOMPARE(form.left(), 2000);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const double scale = 27.0 / 32;
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(2000, 9));
        QCOMPARE(QPoint(form.left(), form.top()), QPoint(2000, 9));
        QCOMPARE(window->frameGeometry().size(), QSize(qRound(526 * scale), qRound(900 * scale)));
        QCOMPARE(TestSeam::widget(button)->geometry().topLeft(),
                 QPoint(qRound(336 * scale), qRound(224 * scale)));
        QCOMPARE(TestSeam::widget(button)->font().pixelSize(), qRound(24 * scale));
        QCOMPARE(TestSeam::image(form.canvas()).deviceIndependentSize().toSize(),
                 window->frameGeometry().size());
    }

    // Left and Top each move the window one way only, before it shows and
    // while it shows: the other keeps its value.
    void leftAndTopApart()
    {
        ScreenRoom screen(1920, 1080);
        Form form;
        form.setBounds(713, 51, 526, 900);
        form.setTop(80);
        QCOMPARE(QPoint(form.left(), form.top()), QPoint(713, 80));
        form.setLeft(600);
        QCOMPARE(QPoint(form.left(), form.top()), QPoint(600, 80));
        QWidget* window = TestSeam::widget(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(600, 80));
        form.setLeft(300);
        QCOMPARE(QPoint(form.left(), form.top()), QPoint(300, 80));
        form.setTop(200);
        QCOMPARE(QPoint(form.left(), form.top()), QPoint(300, 200));
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(300, 200));
    }

    // The room comes from the primary screen, unless the player set Qt's
    // scale factor, or one for each screen: then the window keeps the size
    // the player asked for.
    void playersScaleFactorIsHonoured()
    {
        const QByteArray saved = qgetenv("QT_SCALE_FACTOR");
        qputenv("QT_SCALE_FACTOR", "1");
        QCOMPARE(scaleToFit(readScreens(true), 5000, 5000), 1.0);
        qunsetenv("QT_SCALE_FACTOR");
        const QByteArray savedScreens = qgetenv("QT_SCREEN_SCALE_FACTORS");
        qputenv("QT_SCREEN_SCALE_FACTORS", "1");
        QCOMPARE(scaleToFit(readScreens(true), 5000, 5000), 1.0);
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
        if (!savedScreens.isNull())
            qputenv("QT_SCREEN_SCALE_FACTORS", savedScreens);
        const Screens screens = readScreens(true);
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        QVERIFY(scaleToFit(screens, screen.width() * 2, screen.height()) < 1);
        QCOMPARE(scaleToFit(screens, screen.width(), screen.height()), 1.0);
        if (!saved.isNull())
            qputenv("QT_SCALE_FACTOR", saved);
    }

    // Where the platform places windows itself, only the primary monitor
    // counts, and the program places nothing; on offscreen, where nobody
    // looks, there is no room either.
    void screensOfThePlatform()
    {
        QVERIFY(readScreens(true).placesWindows);
        const Screens wayland = readScreens(false);
        QVERIFY(!wayland.placesWindows);
        QCOMPARE(wayland.monitors.size(), size_t(1));
        QCOMPARE(wayland.monitors.front().width, QGuiApplication::primaryScreen()->availableSize().width());
        if (platform() != Platform::NoScreen)
            QSKIP("the tests run on Qt's offscreen platform");
        const Screens nowhere = screensNow();
        QVERIFY(nowhere.monitors.empty());
        QVERIFY(!nowhere.placesWindows);
    }

    // On no screen that anybody looks at, a window keeps the place it was
    // given, however far off, before it shows and after: there is no place
    // to put it, and none to read back.
    void windowOnNoScreenKeepsItsPlace()
    {
        ScreenRoom nowhere(Screens{{}, true, false});
        Form form;
        form.setBounds(713, 51, 526, 900);
        form.show();
        QCoreApplication::processEvents();
        QCOMPARE(QPoint(form.left(), form.top()), QPoint(713, 51));
        form.setLeft(-99999999);
        form.setTop(99999999);
        QCOMPARE(QPoint(form.left(), form.top()), QPoint(-99999999, 99999999));
    }
};

QTEST_MAIN(ScreenTest)
#include "tst_screen.moc"
