// SPDX-License-Identifier: GPL-3.0-or-later
// The timer changes only on a change.

#include <QTest>
#include <QTimer>

#include "toolkit/application.h"
#include "toolkit/test_seam.h"
#include "toolkit/timer.h"

class TimerTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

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
};

QTEST_MAIN(TimerTest)
#include "tst_timer.moc"
