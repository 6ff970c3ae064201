// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's promises that the game relies on: the canvas, the two kinds
// of paint, focus and keys of buttons, the timer, errors and the end.

#include <climits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "toolkit/application.h"
#include "toolkit/bitmap.h"
#include "toolkit/controls.h"
#include "toolkit/convert.h"
#include "toolkit/form.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/screen.h"
#include "toolkit/test_seam.h"
#include "toolkit/textfile.h"
#include "toolkit/timer.h"

Q_DECLARE_METATYPE(std::vector<Monitor>)

// A bare window with three buttons, counting what its handlers see.
struct Window {
    Form form;
    Button a{form}, b{form}, c{form};
    int paints = 0, hides = 0, clicks[3] = {0, 0, 0}, buttonKeys = 0, formKeys = 0;
    Word lastKey = 0;

    Window()
    {
        setMainForm(&form); // the one whose handlers end the program and show errors
        form.setBounds(0, 0, 300, 300);
        int order = 0;
        for (Button* button : {&a, &b, &c}) {
            button->setBounds(10, 10 + 50 * order, 100, 40);
            button->setTabOrder(order);
            const int index = order++;
            button->onClick = [this, index](Component*) { ++clicks[index]; };
            button->onKeyDown = [this](Component*, Word& key, ShiftState) {
                ++buttonKeys;
                lastKey = key;
            };
        }
        form.onPaint = [this](Component*) { ++paints; };
        form.onHide = [this](Component*) { ++hides; };
        form.onKeyDown = [this](Component*, Word& key, ShiftState) {
            ++formKeys;
            lastKey = key;
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(TestSeam::widget(form)));
        QCoreApplication::processEvents();
    }

    // A key as the keyboard sends it: to whatever holds the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    }
    QWidget* focus() const { return TestSeam::widget(form)->focusWidget(); }
};

// A screen room for one test; none again afterwards.
struct ScreenRoom {
    ScreenRoom(int width, int height, double pixelRatio = 1)
    {
        if (width > 0)
            setScreenRoom(0, 0, width, height, pixelRatio);
    }
    ~ScreenRoom() { clearScreenRoom(); }
};

// Rectangles in design pixels that meet the canvas's edge cases: a grid of
// 32-pixel cells sharing edges, rectangles too thin for a fill, one off
// the top-left, one past the bottom-right, overlaps.
struct Rect {
    int x1, y1, x2, y2;
    TColor fill;
};
static const Rect testRects[] = {
    {10, 5, 42, 37, clTeal},    {42, 5, 74, 37, clNavy},   {10, 37, 42, 69, clSkyBlue},
    {42, 37, 74, 69, clGray},   {80, 3, 81, 4, clRed},     {83, 3, 85, 12, clRed},
    {87, 3, 90, 6, clLime},     {-5, -7, 6, 4, clPurple},  {100, 70, 140, 110, clAqua},
    {60, 50, 96, 80, clMaroon}, {93, 20, 94, 60, clGreen}, {5, 75, 7, 77, clYellow},
};

// The first pixel where two images differ, or "" when they are equal.
// A Windows bitmap of the usual header, its palette made of paletteEntry,
// its header saying width x height, bits per pixel and compression (1 for
// rows compressed by runs of 8-bit pixels), then the rows as given.
static QRgb paletteEntry(int index) { return qRgb(40 * index, 255 - 40 * index, 100); }

static void appendLittleEndian(QByteArray& bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char(value >> (8 * i)));
}

static qint32 littleEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value |= quint32(quint8(bytes[at + i])) << (8 * i);
    return qint32(value);
}

static QByteArray bitmapFile(qint32 width, qint32 height, int bits, int compression, const QByteArray& rows)
{
    const int colours = 1 << bits, dataOffset = 14 + 40 + 4 * colours;
    QByteArray bytes("BM");
    appendLittleEndian(bytes, quint32(dataOffset + rows.size()), 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, quint32(dataOffset), 4);
    for (const quint32 field : {40u, quint32(width), quint32(height)})
        appendLittleEndian(bytes, field, 4);
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, quint32(bits), 2);
    for (const quint32 field :
         {quint32(compression), quint32(rows.size()), 2835u, 2835u, quint32(colours), 0u})
        appendLittleEndian(bytes, field, 4);
    for (int i = 0; i < colours; ++i)
        appendLittleEndian(bytes, paletteEntry(i) & 0xffffff, 4);
    return bytes + rows;
}

// The same with the old 12-byte header of 16-bit sizes: 1 bit a pixel,
// each row of zeros, the palette of 3-byte entries.
static QByteArray oldBitmapFile(qint16 width, qint16 height)
{
    const int dataOffset = 14 + 12 + 2 * 3, rowBytes = (width + 31) / 32 * 4;
    QByteArray bytes("BM");
    appendLittleEndian(bytes, quint32(dataOffset + rowBytes * height), 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, quint32(dataOffset), 4);
    appendLittleEndian(bytes, 12, 4);
    for (const quint32 field : {quint32(quint16(width)), quint32(quint16(height)), 1u, 1u})
        appendLittleEndian(bytes, field, 2);
    for (int i = 0; i < 2; ++i)
        appendLittleEndian(bytes, paletteEntry(i) & 0xffffff, 3);
    return bytes + QByteArray(rowBytes * height, 0);
}

static QString firstDifference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return QString("size %1x%2, not %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return QString("pixel (%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y), 8, 16)
                    .arg(want.pixel(x, y), 8, 16);
    return QString();
}

class ToolkitTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // The strict conversion takes decimal integers with leading blanks and a
    // sign and fails on anything else; the lenient one gives 0 instead.
    void conversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "120" << true << 120;
        QTest::newRow("negative") << "-45" << true << -45;
        QTest::newRow("plus") << "+7" << true << 7;
        QTest::newRow("leading blanks") << "  713" << true << 713;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank") << " " << false << 0;
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("letters") << "12a" << false << 0;
        QTest::newRow("two signs") << "+-3" << false << 0;
        QTest::newRow("too large") << "99999999999" << false << 0;
    }
    void conversions()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const std::string s = text.toStdString();
        if (valid) {
            QCOMPARE(strToInt(s), value);
        } else {
            QVERIFY_THROWS_EXCEPTION(ConvertError, strToInt(s));
        }
        QCOMPARE(strToIntLenient(s), value);
    }

    // Integer to text writes every int, the most negative one too.
    void intToText()
    {
        QCOMPARE(intToStr(-2147483647 - 1), std::string("-2147483648"));
        QCOMPARE(intToStr(2147483647), std::string("2147483647"));
        QCOMPARE(intToStr(0), std::string("0"));
    }

    // Rectangle fills inside its bounds and outlines the outermost pixels in
    // black; the right and bottom edges are not part of it.
    void rectangleFillsAndOutlines()
    {
        Form form;
        form.setBounds(0, 0, 100, 100);
        Canvas& canvas = form.canvas();
        canvas.setBrushColor(clWhite);
        canvas.Rectangle(0, 0, 100, 100);
        canvas.setBrushColor(clTeal);
        canvas.Rectangle(10, 20, 42, 52);
        for (auto [x, y] :
             {std::pair{10, 20}, {41, 20}, {10, 51}, {41, 51}, {25, 20}, {10, 35}, {41, 35}, {25, 51}})
            QCOMPARE(canvas.pixel(x, y), clBlack);
        for (auto [x, y] : {std::pair{11, 21}, {40, 50}, {25, 35}})
            QCOMPARE(canvas.pixel(x, y), clTeal);
        for (auto [x, y] : {std::pair{42, 35}, {25, 52}, {9, 35}, {25, 19}})
            QCOMPARE(canvas.pixel(x, y), clWhite);
        QCOMPARE(canvas.brushColor(), clTeal);
    }

    // At any pixel ratio of 1 or more a rectangle has exactly the pixels of
    // QPainter's two fills (the black square, then the brush inside), and a
    // repaint's fill and clip cover exactly what QPainter's would.
    void rectanglesAsPainterDrawsThem_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRegion>("clip");
        const QRegion whole(0, 0, 120, 90);
        const QRegion one(7, 9, 61, 45);
        const QRegion three = QRegion(3, 5, 37, 41) + QRegion(50, 13, 61, 57) + QRegion(20, 71, 101, 13);
        for (double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
            for (const auto& [name, clip] :
                 {std::pair{"whole", whole}, {"one rect", one}, {"three rects", three}})
                QTest::addRow("%g, %s", ratio, name) << ratio << 1.0 << clip;
        QTest::newRow("2, shrunk by 27/32, three rects") << 2.0 << 27.0 / 32 << three;
    }
    void rectanglesAsPainterDrawsThem()
    {
        QFETCH(double, ratio);
        QFETCH(double, scale);
        QFETCH(QRegion, clip);
        Form form;
        Canvas& canvas = form.canvas();
        TestSeam::resize(canvas, 120, 90, ratio, scale);
        TestSeam::fill(canvas, QRegion(0, 0, 120, 90), clWhite);
        TestSeam::clipTo(canvas, clip);
        TestSeam::fill(canvas, clip, clSilver);
        for (const Rect& r : testRects) {
            canvas.setBrushColor(r.fill);
            canvas.Rectangle(r.x1, r.y1, r.x2, r.y2);
        }
        TestSeam::unclip(canvas);

        QImage want(TestSeam::image(canvas).size(), QImage::Format_RGB32);
        want.setDevicePixelRatio(ratio);
        want.fill(Qt::white);
        QPainter p(&want);
        p.setClipRegion(clip);
        for (const QRect& r : clip)
            p.fillRect(r, toQColor(clSilver));
        p.scale(scale, scale);
        for (const Rect& r : testRects) {
            p.fillRect(QRect(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1), Qt::black);
            if (r.x2 - r.x1 > 2 && r.y2 - r.y1 > 2)
                p.fillRect(QRect(r.x1 + 1, r.y1 + 1, r.x2 - r.x1 - 2, r.y2 - r.y1 - 2), toQColor(r.fill));
        }
        p.end();
        const QString difference = firstDifference(TestSeam::image(canvas), want);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Below a ratio of 1 no outline is rounded away: every side of every
    // cell keeps one black image pixel around a fill of the brush alone, and
    // at the 1/32 steps of a shrunk window all 32-pixel cells are the same size.
    void shrunkCellsKeepTheirOutlines_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("27/32") << 27.0 / 32;
        QTest::newRow("21/32") << 21.0 / 32;
        QTest::newRow("0.8 (between steps)") << 0.8;
    }
    void shrunkCellsKeepTheirOutlines()
    {
        QFETCH(double, scale);
        Form form;
        Canvas& canvas = form.canvas();
        TestSeam::resize(canvas, 300, 200, 1, scale);
        const TColor fills[] = {clTeal, clSkyBlue, clNavy};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 8; ++c) {
                canvas.setBrushColor(fills[(r + c) % 3]);
                canvas.Rectangle(32 * c + 10, 32 * r + 5, 32 * c + 42, 32 * r + 37);
            }
        const QImage& image = TestSeam::image(canvas);
        const quint32 black = 0xFF000000u;
        std::set<int> sizes;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 8; ++c) {
                const int left = qRound((32 * c + 10) * scale), right = qRound((32 * c + 42) * scale);
                const int top = qRound((32 * r + 5) * scale), bottom = qRound((32 * r + 37) * scale);
                const quint32 fill = toQColor(fills[(r + c) % 3]).rgb();
                const QString cell = QString("cell %1,%2").arg(r).arg(c);
                sizes.insert({right - left, bottom - top});
                for (int i = 0; i < right - left; ++i) {
                    QVERIFY2(image.pixel(left + i, top) == black, qPrintable(cell));
                    QVERIFY2(image.pixel(left + i, bottom - 1) == black, qPrintable(cell));
                }
                for (int j = 0; j < bottom - top; ++j) {
                    QVERIFY2(image.pixel(left, top + j) == black, qPrintable(cell));
                    QVERIFY2(image.pixel(right - 1, top + j) == black, qPrintable(cell));
                }
                for (int j = 1; j < bottom - top - 1; ++j)
                    for (int i = 1; i < right - left - 1; ++i)
                        QVERIFY2(image.pixel(left + i, top + j) == fill, qPrintable(cell));
            }
        if (qFuzzyCompare(scale * 32, std::round(scale * 32)))
            QCOMPARE(sizes, std::set<int>{qRound(scale * 32)});
    }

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
        setScreenRooms(monitors);
        const Placement at = placeWindow(asked.x(), asked.y(), 526, 900, 713, 51);
        clearScreenRoom();
        QCOMPARE(QPoint(at.left, at.top), opens);
        QCOMPARE(at.scale, scale);
    }

    // The window takes that place when it shows, after its controls were
    // laid out for the primary monitor: on a smaller second monitor they
    // follow the scale there, fonts too. Reading the position gives where
    // it opened.
    void windowOpensOnItsMonitor()
    {
        setScreenRooms({{0, 0, 1920, 1080}, {1920, 0, 1366, 768}});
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
        clearScreenRoom();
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
        clearScreenRoom();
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

    // TextOut fills the whole cell of its text with the brush.
    void textOutIsOpaque()
    {
        Form form;
        form.setBounds(0, 0, 300, 100);
        Canvas& canvas = form.canvas();
        canvas.setBrushColor(clRed);
        canvas.Rectangle(0, 0, 300, 100);
        canvas.setFontSize(16);
        canvas.setBrushColor(clSilver);
        canvas.TextOut(20, 10, "     ");
        const int w = canvas.textWidth("     "), h = canvas.textHeight();
        QVERIFY(w > 20 && h > 15);
        QCOMPARE(canvas.pixel(20, 10), clSilver);
        QCOMPARE(canvas.pixel(20 + w - 1, 10 + h - 1), clSilver);
        QCOMPARE(canvas.pixel(20 + w, 10), clRed);
        QCOMPARE(canvas.pixel(19, 10), clRed);
    }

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
        QVERIFY(w.form.holdsFocus());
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

        w.form.takeFocus();
        w.key(Qt::Key_Left);
        QCOMPARE(w.formKeys, 1);
        QCOMPARE(w.lastKey, Word(37));
        w.key(Qt::Key_Tab);
        QVERIFY(w.a.focused());
        QCOMPARE(w.formKeys, 1);
    }

    // Setting a timer's interval or enabled state to the value it has
    // changes nothing; a new interval restarts a running period.
    void timerChangesOnlyOnChange()
    {
        Timer timer;
        timer.setInterval(1000);
        timer.setEnabled(true);
        QTest::qWait(300);
        timer.setInterval(1000);
        timer.setEnabled(true);
        QVERIFY(TestSeam::timer(timer)->remainingTime() < 800);
        timer.setInterval(2000);
        QVERIFY(TestSeam::timer(timer)->remainingTime() > 1900);
        QCOMPARE(timer.interval(), 2000u);
        QCOMPARE(TestSeam::timer(timer)->timerType(), Qt::PreciseTimer);
        timer.setEnabled(false);
        QVERIFY(!timer.enabled());
    }

    // An error that escapes a handler is shown once and the program goes
    // on: the next event is handled.
    void errorInHandlerIsReported()
    {
        Window w;
        std::vector<std::string> errors;
        setErrorReporter([&](const std::string& m) { errors.push_back(m); });
        bool rest = false;
        w.a.onClick = [&](Component*) {
            ++w.clicks[0];
            strToInt("abc");
            rest = true;
        };
        TestSeam::widget(w.a)->click();
        QCOMPARE(errors.size(), size_t(1));
        QCOMPARE(errors[0], std::string("'abc' is not a valid integer value"));
        QVERIFY(!rest);
        TestSeam::widget(w.b)->click();
        QCOMPARE(w.clicks[1], 1);
        QCOMPARE(w.clicks[0], 1);
        setErrorReporter(nullptr);
    }

    // An error told before any window exists shows no box where nobody can
    // see or answer it, as on the offscreen platform, so the program ends.
    void errorBeforeStartWaitsForNoOneOffscreen()
    {
        bool shown = false;
        QTimer::singleShot(200, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                shown = true;
                box->close();
            }
        });
        int argc = 1;
        char name[] = "tst_toolkit";
        char* argv[] = {name, nullptr};
        reportErrorBeforeStart(argc, argv, "Title", "cannot start");
        QTest::qWait(300);
        QVERIFY(!shown);
    }

    // The immediate end leaves the handler, and closing the window takes the
    // same way: the hide handler once, the window hidden, nothing handled
    // any more; closing or ending again afterwards adds nothing.
    void endsOnce_data()
    {
        QTest::addColumn<bool>("fromHandler");
        QTest::newRow("the immediate end in a handler") << true;
        QTest::newRow("the window closed") << false;
    }
    void endsOnce()
    {
        QFETCH(bool, fromHandler);
        Window w;
        bool rest = false;
        w.a.onClick = [&](Component*) {
            endProgram();
            rest = true;
        };
        if (fromHandler) {
            TestSeam::widget(w.a)->click();
            QVERIFY(!rest);
        } else {
            TestSeam::widget(w.form)->close();
        }
        QCOMPARE(w.hides, 1);
        QVERIFY(w.form.ended());
        QVERIFY(!TestSeam::widget(w.form)->isVisible());
        TestSeam::widget(w.b)->click();
        QCOMPARE(w.clicks[1], 0);
        TestSeam::widget(w.form)->close();
        w.form.end();
        QCOMPARE(w.hides, 1);
    }

    // Any exception is shown with a generic text when it has none of its
    // own; the guard stays balanced, so a later end of the program inside a
    // handler ends it the orderly way. The hide handler has the same guard.
    void guardCatchesEverything()
    {
        Window w;
        std::vector<std::string> errors;
        setErrorReporter([&](const std::string& m) { errors.push_back(m); });
        w.a.onClick = [](Component*) { throw 42; };
        w.b.onClick = [](Component*) { throw std::runtime_error(""); };
        w.c.onClick = [](Component*) { endProgram(); };
        w.form.onHide = [&](Component*) {
            ++w.hides;
            throw "hide failed";
        };
        TestSeam::widget(w.a)->click();
        TestSeam::widget(w.b)->click();
        QCOMPARE(errors, std::vector<std::string>(2, "An unexpected error occurred."));
        TestSeam::widget(w.c)->click(); // would escape the guard if a depth were left over
        QVERIFY(w.form.ended());
        QCOMPARE(w.hides, 1);
        QCOMPARE(errors.size(), size_t(3));
        QVERIFY(!TestSeam::widget(w.form)->isVisible());
        setErrorReporter(nullptr);
    }

    // What a failed handler drew is painted on the window before the error
    // box opens.
    void drawingShownBeforeErrorBox()
    {
        Window w;
        struct PaintWatch : QObject {
            QRegion painted;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent*>(event)->region();
                return false;
            }
        } watch;
        QCoreApplication::processEvents();
        TestSeam::widget(w.form)->installEventFilter(&watch);
        bool shownFirst = false;
        setErrorReporter([&](const std::string&) { shownFirst = watch.painted.contains(QPoint(250, 250)); });
        w.form.onClick = [&](Component*) {
            w.form.canvas().setBrushColor(clRed);
            w.form.canvas().Rectangle(240, 240, 260, 260);
            throw std::runtime_error("failed after drawing");
        };
        QTest::mouseClick(TestSeam::widget(w.form), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        QVERIFY(shownFirst);
        setErrorReporter(nullptr);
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

    // Making a form does not make it the main one: a second form, such as a
    // test's reference, leaves the main form's errors and end where they are.
    void newFormIsNotTheMainOne()
    {
        Window w;
        Form other;
        QCOMPARE(mainForm(), &w.form);
        w.c.onClick = [](Component*) { endProgram(); };
        TestSeam::widget(w.c)->click();
        QVERIFY(w.form.ended());
        QVERIFY(!other.ended());
    }

    // A picture that is missing, cut short, or not a regular file of a few
    // megabytes (a pipe would wait for ever, a device never end) raises an
    // error naming its file, at once.
    void bitmapLoading()
    {
        QTemporaryDir dir;
        const std::string good = (dir.path() + "/good.bmp").toStdString();
        const std::string cut = (dir.path() + "/cut.bmp").toStdString();
        QImage image(56, 40, QImage::Format_RGB888);
        image.fill(Qt::red);
        QVERIFY(image.save(QString::fromStdString(good)));
        QFile file(QString::fromStdString(good));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QFile short_(QString::fromStdString(cut));
        QVERIFY(short_.open(QIODevice::WriteOnly));
        short_.write(file.readAll().chopped(500));
        short_.close();

        Bitmap bitmap;
        bitmap.loadFromFile(good);
        QCOMPARE(bitmap.width(), 56);
        QCOMPARE(bitmap.height(), 40);
        const std::string pipe = (dir.path() + "/pipe.bmp").toStdString();
        const std::string folder = (dir.path() + "/folder.bmp").toStdString();
        const std::string huge = (dir.path() + "/huge.bmp").toStdString();
        QCOMPARE(mkfifo(pipe.c_str(), 0600), 0);
        QVERIFY(QDir().mkdir(QString::fromStdString(folder)));
        QFile sparse(QString::fromStdString(huge));
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(9 << 20));
        sparse.close();
        const std::pair<std::string, std::string> refused[] = {
            {cut, "not a complete bitmap"}, {dir.path().toStdString() + "/missing.bmp", "No such file"},
            {pipe, "not a regular file"},   {folder, "not a regular file"},
            {huge, "larger than 8 MB"},
        };
        for (const auto& [name, why] : refused) {
            try {
                bitmap.loadFromFile(name);
                QFAIL("no error");
            } catch (const BitmapError& e) {
                QVERIFY2(std::string(e.what()).find(name) != std::string::npos, e.what());
                QVERIFY2(std::string(e.what()).find(why) != std::string::npos, e.what());
            }
            QCOMPARE(bitmap.width(), 0);
        }
    }

    // What a picture may decode to is bounded by its header's size, checked
    // before anything is decoded: a few bytes of compressed rows that say
    // 5700 x 5700, a height of INT_MIN, or a side past 1024 pixels are
    // refused naming the file; a picture within the bound loads, compressed
    // or stored from its top row down.
    void bitmapSizeBound_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("refusal"); // empty: it loads
        QTest::addColumn<QColor>("topLeft");
        const QByteArray endOfBitmap("\x00\x01", 2);
        // Rows from the bottom: 3 pixels of palette entry 1, then 1 of entry 2.
        const QByteArray twoRows("\x03\x01\x01\x02\x00\x00\x02\x02\x02\x01\x00\x01", 12);
        QTest::newRow("compressed, says 5700 x 5700")
            << bitmapFile(5700, 5700, 8, 1, endOfBitmap)
            << "is 5700 x 5700 pixels, larger than the 1024 x 1024" << QColor();
        QTest::newRow("height INT_MIN")
            << bitmapFile(4, INT_MIN, 8, 0, QByteArray(4, 1)) << "is 4 x 2147483648 pixels" << QColor();
        QTest::newRow("width INT_MIN")
            << bitmapFile(INT_MIN, 1, 8, 0, QByteArray(4, 1)) << "is 2147483648 x 1 pixels" << QColor();
        QTest::newRow("one pixel too wide")
            << bitmapFile(1025, 1, 1, 0, QByteArray(132, 0)) << "is 1025 x 1 pixels" << QColor();
        QTest::newRow("one pixel too high, top row first")
            << bitmapFile(1, -1025, 1, 0, QByteArray(4 * 1025, 0)) << "is 1 x 1025 pixels" << QColor();
        QTest::newRow("old header, too high") << oldBitmapFile(1, 4000) << "is 1 x 4000 pixels" << QColor();
        QTest::newRow("1024 x 1024") << bitmapFile(1024, 1024, 1, 0, QByteArray(128 * 1024, 0)) << QString()
                                     << QColor(paletteEntry(0));
        QTest::newRow("compressed, 4 x 2")
            << bitmapFile(4, 2, 8, 1, twoRows) << QString() << QColor(paletteEntry(2));
        QTest::newRow("top row first, 4 x 2")
            << bitmapFile(4, -2, 8, 0, QByteArray("\x02\x01\x01\x01\x01\x01\x01\x01", 8)) << QString()
            << QColor(paletteEntry(2));
        QTest::newRow("old header, 2 x 1") << oldBitmapFile(2, 1) << QString() << QColor(paletteEntry(0));
    }

    void bitmapSizeBound()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, refusal);
        QFETCH(QColor, topLeft);
        QTemporaryDir dir;
        const std::string name = (dir.path() + "/stro0.bmp").toStdString();
        QFile out(QString::fromStdString(name));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        out.close();
        Bitmap bitmap;
        if (!refusal.isEmpty()) {
            try {
                bitmap.loadFromFile(name);
                QFAIL("no error");
            } catch (const BitmapError& e) {
                QVERIFY2(std::string(e.what()).find(name) != std::string::npos, e.what());
                QVERIFY2(std::string(e.what()).find(refusal.toStdString()) != std::string::npos, e.what());
            }
            QCOMPARE(bitmap.width(), 0);
            return;
        }
        bitmap.loadFromFile(name);
        const qint32 width = littleEndian(file, 18, 4), height = littleEndian(file, 22, 4);
        const bool oldHeader = littleEndian(file, 14, 4) == 12;
        QCOMPARE(bitmap.width(), oldHeader ? qint16(littleEndian(file, 18, 2)) : width);
        QCOMPARE(bitmap.height(), oldHeader ? qint16(littleEndian(file, 20, 2)) : qAbs(height));
        Form form;
        form.setBounds(0, 0, 8, 8);
        form.canvas().Draw(0, 0, bitmap);
        QCOMPARE(form.canvas().pixel(0, 0), fromQColor(topLeft));
    }

    // A save follows a link to the regular file it names and keeps the old
    // file's owner, group and mode; a link to anything else, a link to
    // nothing and a folder in the file's place are refused and left as they
    // were.
    void savesKeepWhatTheFileIs()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const std::string file = folder + "/VORNEL.TXT", target = folder + "/scores.txt";
        const std::vector<std::string> lines{"1", "2"};
        writeLines(target, {"old"});
        QCOMPARE(symlink("scores.txt", file.c_str()), 0);
        QCOMPARE(chmod(target.c_str(), 0640), 0);
        const bool root = geteuid() == 0;
        if (root)
            QCOMPARE(chown(target.c_str(), 65534, 65534), 0);
        writeLines(file, lines);
        struct stat st = {};
        QCOMPARE(lstat(file.c_str(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(stat(target.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        if (root)
            QCOMPARE((QPair<uid_t, gid_t>(st.st_uid, st.st_gid)), (QPair<uid_t, gid_t>(65534, 65534)));
        QCOMPARE(readLines(target, 3), (std::vector<std::string>{"1", "2", ""}));

        const auto refused = [&](const char* why) {
            try {
                writeLines(file, lines);
                QFAIL("no error");
            } catch (const FileError& e) {
                QVERIFY2(std::string(e.what()).find("VORNEL.TXT") != std::string::npos, e.what());
                QVERIFY2(std::string(e.what()).find(why) != std::string::npos, e.what());
            }
        };
        QCOMPARE(unlink(file.c_str()), 0);
        QCOMPARE(symlink("nothing", file.c_str()), 0);
        refused("link to nothing");
        QCOMPARE(unlink(file.c_str()), 0);
        QCOMPARE(mkfifo((folder + "/pipe").c_str(), 0600), 0);
        QCOMPARE(symlink("pipe", file.c_str()), 0);
        refused("not a file");
        QCOMPARE(lstat((folder + "/pipe").c_str(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        QCOMPARE(unlink(file.c_str()), 0);
        QVERIFY(QDir().mkdir(QString::fromStdString(file)));
        refused("not a regular file");
        QVERIFY(QFileInfo(QString::fromStdString(file)).isDir());
        // No new file left behind by the refused saves.
        QCOMPARE(QDir(dir.path()).entryList({".*"}, QDir::Hidden | QDir::Files | QDir::System),
                 QStringList());
    }
};

QTEST_MAIN(ToolkitTest)
#include "tst_toolkit.moc"
