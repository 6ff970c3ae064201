// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's room: a window shrunk to fit it, placed on its monitor,
// the player's scale factor, a window on no screen.

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/screen.h"
#include "toolkit/test_seam.h"
#include "toolkit_window.h"

Q_DECLARE_METATYPE(std::vector<Monitor>)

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
        QCOMPARE(scaleToFit(526, 900), scale);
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

    // A window opens on the monitor that holds most of it, at the scale
    // that fits that monitor, and inside it when shrunk; on no monitor of
    // its own screen, at the design's place on the primary. Its title bar is
    // always where it can be taken hold of: below every monitor's top and a
    // grip's width (64) on one, moved the least distance to get there.
    void placement_data()
    {
        QTest::addColumn<std::vector<Monitor>>("monitors");
        QTest::addColumn<QPoint>("asked");
        QTest::addColumn<QPoint>("opens");
        QTest::addColumn<double>("scale");
        const std::vector<Monitor> laptopFirst{{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
        const std::vector<Monitor> laptopSecond{{0, 0, 1920, 1080}, {1920, 0, 1366, 768}};
        const std::vector<Monitor> one{{0, 0, 1920, 1080}};
        const double laptop = 27.0 / 32; // 759 of 768 pixels
        QTest::newRow("wholly on the large second monitor")
            << laptopFirst << QPoint(1500, 50) << QPoint(1500, 50) << 1.0;
        QTest::newRow("astride, mostly on the large one")
            << laptopFirst << QPoint(1200, 50) << QPoint(1200, 50) << 1.0;
        QTest::newRow("on the laptop panel, shrunk onto it")
            << laptopFirst << QPoint(100, 60) << QPoint(100, 9) << laptop;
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
    }
    void placement()
    {
        QFETCH(std::vector<Monitor>, monitors);
        QFETCH(QPoint, asked);
        QFETCH(QPoint, opens);
        QFETCH(double, scale);
        TestSeam::setScreenRooms(monitors);
        const Placement at = placeWindow(asked.x(), asked.y(), 526, 900, 713, 51);
        TestSeam::clearScreenRoom();
        QCOMPARE(QPoint(at.left, at.top), opens);
        QCOMPARE(at.scale, scale);
    }

    // The window takes that place when it shows, after its controls were
    // laid out for the primary monitor: on a smaller second monitor they
    // follow the scale there, fonts too. Reading the position gives where
    // it opened.
    void windowOpensOnItsMonitor()
    {
        TestSeam::setScreenRooms({{0, 0, 1920, 1080}, {1920, 0, 1366, 768}});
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
        TestSeam::clearScreenRoom();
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

    // The room comes from the primary screen, unless the player set Qt's
    // scale factor: then the window keeps the size the player asked for.
    void playersScaleFactorIsHonoured()
    {
        const QByteArray saved = qgetenv("QT_SCALE_FACTOR");
        qputenv("QT_SCALE_FACTOR", "1");
        fitWindowsToScreen();
        QCOMPARE(scaleToFit(5000, 5000), 1.0);
        qunsetenv("QT_SCALE_FACTOR");
        fitWindowsToScreen();
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        QVERIFY(scaleToFit(screen.width() * 2, screen.height()) < 1);
        QCOMPARE(scaleToFit(screen.width(), screen.height()), 1.0);
        TestSeam::clearScreenRoom();
        if (!saved.isNull())
            qputenv("QT_SCALE_FACTOR", saved);
    }

    // On no screen that anybody looks at, a window keeps the place it was
    // given, however far off, before it shows and after: there is no place
    // to put it, and none to read back.
    void windowOnNoScreenKeepsItsPlace()
    {
        ScreenRoom room(800, 600);
        placeWindowsNowhere();
        const auto undo = qScopeGuard([] { placeWindowsNowhere(false); });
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
