// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures: what is refused, named by its file, and the bound on what a
// header may promise.

#include <climits>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "toolkit/application.h"
#include "toolkit/bitmap.h"
#include "toolkit/form.h"
#include "toolkit/qt_bridge_p.h"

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

class BitmapTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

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
};

QTEST_MAIN(BitmapTest)
#include "tst_bitmap.moc"
