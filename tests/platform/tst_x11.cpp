// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's own X11 requests: the colour of the windows that cover a
// window past its drawing, as a pixel of the display's visual.

#include <QColor>
#include <QTest>

#include "platform/x11/pixel.h"
#include "toolkit/colors.h"

class X11Test : public QObject {
    Q_OBJECT

  private slots:
    // Each channel goes into its mask's bits, rounded to the nearest of
    // them; at 24 bits a pixel the pixel is the colour's bytes.
    void truePixels_data()
    {
        QTest::addColumn<TColor>("color");
        QTest::addColumn<quint32>("red");
        QTest::addColumn<quint32>("green");
        QTest::addColumn<quint32>("blue");
        QTest::addColumn<quint32>("pixel");
        const quint32 r24 = 0xff0000, g24 = 0xff00, b24 = 0xff;
        const quint32 r16 = 0xf800, g16 = 0x7e0, b16 = 0x1f;
        const quint32 r15 = 0x7c00, g15 = 0x3e0, b15 = 0x1f;
        QTest::newRow("24 bits") << rgb(0x12, 0x34, 0x56) << r24 << g24 << b24 << quint32(0x123456);
        QTest::newRow("24 bits, blue high")
            << rgb(0x12, 0x34, 0x56) << b24 << g24 << r24 << quint32(0x563412);
        QTest::newRow("16 bits, white") << clWhite << r16 << g16 << b16 << quint32(0xffff);
        QTest::newRow("16 bits, red") << clRed << r16 << g16 << b16 << quint32(0xf800);
        QTest::newRow("16 bits, gray") << clGray << r16 << g16 << b16 << quint32(0x8410);
        QTest::newRow("16 bits, rounded up") << rgb(8, 4, 8) << r16 << g16 << b16 << quint32(0x0821);
        QTest::newRow("15 bits, white") << clWhite << r15 << g15 << b15 << quint32(0x7fff);
        QTest::newRow("15 bits, silver") << clSilver << r15 << g15 << b15 << quint32(0x5ef7);
        QTest::newRow("30 bits") << rgb(255, 0, 128) << quint32(0x3ff00000) << quint32(0xffc00)
                                 << quint32(0x3ff) << quint32(0x3ff00202);
    }
    void truePixels()
    {
        QFETCH(TColor, color);
        QFETCH(quint32, red);
        QFETCH(quint32, green);
        QFETCH(quint32, blue);
        QFETCH(quint32, pixel);
        QCOMPARE(truePixel(QColor(redOf(color), greenOf(color), blueOf(color)), red, green, blue), pixel);
    }
};

QTEST_APPLESS_MAIN(X11Test)
#include "tst_x11.moc"
