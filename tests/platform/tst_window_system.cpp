// SPDX-License-Identifier: GPL-3.0-or-later
// The window system's start gives Qt the program's name and title, as
// nameProgram gave them before: the name for the window's class and Qt's
// caches, the title for the window system's list. So does the start of a
// box before the program's (the launcher's box).

#include <memory>

#include <QApplication>
#include <QTest>

#include "platform/window_system.h"
#include "system/command_line.h"
#include "system/program.h"

class WindowSystemTest : public QObject {
    Q_OBJECT

  private slots:
    void namedForQt_data()
    {
        QTest::addColumn<bool>("box");
        QTest::newRow("the program's start") << false;
        QTest::newRow("a box's start") << true;
    }
    void namedForQt()
    {
        QFETCH(bool, box);
        // A name of each row's own: Qt keeps the last one given.
        const std::string name = box ? "boxed" : "started";
        nameProgram(
            {.name = name, .title = "The " + name + " title", .version = "1", .description = "a test"});
        int argc = 1;
        char program[] = "tst_window_system";
        char* argv[] = {program, nullptr};
        const std::unique_ptr<QApplication> app =
            box ? startForBox(argc, argv) : startWindowSystem(argc, argv);
        QVERIFY(app);
        QCOMPARE(QCoreApplication::applicationName(), QString::fromStdString(name));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QString::fromStdString("The " + name + " title"));
    }
};

QTEST_APPLESS_MAIN(WindowSystemTest)
#include "tst_window_system.moc"
