// SPDX-License-Identifier: GPL-3.0-or-later
// The program's errors and its end: the guard around handlers, error
// boxes, the main form.

#include <stdexcept>

#include <QApplication>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/test_seam.h"
#include "toolkit_window.h"

class ApplicationTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // An error that escapes a handler is shown once and the program goes
    // on: the next event is handled.
    void errorInHandlerIsReported()
    {
        Window w;
        std::vector<std::string> errors;
        TestSeam::setErrorReporter([&](const std::string& m) { errors.push_back(m); });
        bool rest = false;
        w.a.onClick = [&](Component*) {
            ++w.clicks[0];
            throw std::runtime_error("the handler failed");
            rest = true;
        };
        TestSeam::widget(w.a)->click();
        QCOMPARE(errors.size(), size_t(1));
        QCOMPARE(errors[0], std::string("the handler failed"));
        QVERIFY(!rest);
        TestSeam::widget(w.b)->click();
        QCOMPARE(w.clicks[1], 1);
        QCOMPARE(w.clicks[0], 1);
        TestSeam::setErrorReporter(nullptr);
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
        char name[] = "tst_application";
        char* argv[] = {name, nullptr};
        reportErrorBeforeStart(argc, argv, "cannot start");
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
        w.form.endOrderly();
        QCOMPARE(w.hides, 1);
    }

    // Any exception is shown with a generic text when it has none of its
    // own; the guard stays balanced, so a later end of the program inside a
    // handler ends it the orderly way. The hide handler has the same guard.
    void guardCatchesEverything()
    {
        Window w;
        std::vector<std::string> errors;
        TestSeam::setErrorReporter([&](const std::string& m) { errors.push_back(m); });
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
        TestSeam::setErrorReporter(nullptr);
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
        TestSeam::setErrorReporter(
            [&](const std::string&) { shownFirst = watch.painted.contains(QPoint(250, 250)); });
        w.form.onClick = [&](Component*) {
            w.form.canvas().setBrushColor(clRed);
            w.form.canvas().Rectangle(240, 240, 260, 260);
            throw std::runtime_error("failed after drawing");
        };
        QTest::mouseClick(TestSeam::widget(w.form), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        QVERIFY(shownFirst);
        TestSeam::setErrorReporter(nullptr);
    }

    // Making a form does not make it the main one: a second form, such as a
    // test's reference, leaves the main form's errors and end where they
    // are, and so does one that goes. The main one takes them along when
    // it goes.
    void newFormIsNotTheMainOne()
    {
        {
            Window gone;
        }
        QCOMPARE(TestSeam::boxParent(), nullptr);
        Window w;
        Form other;
        {
            Form passing;
        }
        QCOMPARE(TestSeam::boxParent(), TestSeam::widget(w.form));
        w.c.onClick = [](Component*) { endProgram(); };
        TestSeam::widget(w.c)->click();
        QVERIFY(w.form.ended());
        QVERIFY(!other.ended());
    }
};

QTEST_MAIN(ApplicationTest)
#include "tst_application.moc"
