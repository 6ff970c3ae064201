// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's conversions between text and integers.

#include <QTest>

#include "toolkit/application.h"
#include "toolkit/convert.h"

class ConvertTest : public QObject {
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
        int strict = -1;
        QCOMPARE(tryStrToInt(s, strict), valid);
        if (valid)
            QCOMPARE(strict, value);
        QCOMPARE(strToIntLenient(s), value);
    }

    // Integer to text writes every int, the most negative one too.
    void intToText()
    {
        QCOMPARE(intToStr(-2147483647 - 1), std::string("-2147483648"));
        QCOMPARE(intToStr(2147483647), std::string("2147483647"));
        QCOMPARE(intToStr(0), std::string("0"));
    }
};

QTEST_MAIN(ConvertTest)
#include "tst_convert.moc"
