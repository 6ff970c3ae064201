// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/error_box.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include "toolkit/command_line.h"
#include "toolkit/endings.h"
#include "toolkit/platform.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/test_seam.h"
#include "toolkit/x11.h"

static std::function<void(const std::string&)> errorReporter;
static std::string name = "program";
static std::string title;
static QWidget* boxParent = nullptr;
// The error boxes on the screen, innermost last.
static std::vector<QMessageBox*> openBoxes;
static bool noBoxes = false;

void TestSeam::setErrorReporter(std::function<void(const std::string&)> reporter)
{
    errorReporter = std::move(reporter);
}

void nameProgram(const ProgramInfo& program)
{
    name = program.name;
    title = program.title;
    QCoreApplication::setApplicationName(toQString(program.name));
    QGuiApplication::setApplicationDisplayName(toQString(program.title));
}

void sayLine(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
    std::fflush(stderr);
}

void setBoxParent(QWidget* parent) { boxParent = parent; }
void stopShowingBoxes() { noBoxes = true; }

// The error box, until OK is pressed or the box goes by any other means:
// closed, destroyed from outside, or the program's end.
static void showBox(const std::string& boxTitle, const std::string& message, QWidget* parent)
{
    QMessageBox box(QMessageBox::Critical, toQString(boxTitle), toQString(message), QMessageBox::Ok, parent);
    onDestroyedFromOutside(&box, [&box] { box.done(QMessageBox::Ok); });
    openBoxes.push_back(&box);
    box.exec();
    openBoxes.pop_back();
    forgetWindow(&box);
}

void closeBoxes()
{
    for (QMessageBox* box : openBoxes)
        box->done(QMessageBox::Ok);
}

void reportError(const std::string& message)
{
    if (errorReporter) {
        errorReporter(message);
        return;
    }
    sayLine(message);
    if (!noBoxes && platform() != Platform::NoScreen)
        showBox(title, message, boxParent);
}

void reportErrorBeforeStart(int& argc, char** argv, const std::string& message)
{
    if (errorReporter) {
        errorReporter(message);
        return;
    }
    // Qt ends the program when it finds no display; an invisible box would
    // wait for ever.
    if (!QCoreApplication::instance() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QSocketNotifier> signalWatch;
    if (!QCoreApplication::instance()) {
        app = std::make_unique<QApplication>(argc, argv);
        // Nothing waits behind this box: a termination signal only closes it,
        // and the program ends as after OK.
        signalWatch = endOnTerminationSignals([] {});
    }
    if (platform() == Platform::NoScreen)
        return;
    showBox(title, message, nullptr);
}

// Qt's complaints that it cannot paint, one for each paint of the box, say
// nothing that the box's message has not said.
static QtMessageHandler unfilteredMessages = nullptr;

static void dropPaintingComplaints(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith("QPainter::") && !text.startsWith("QWidget::paintEngine"))
        unfilteredMessages(type, context, text);
}

void reportDisplayRefused(const std::string& boxTitle, const std::string& message)
{
    sayLine(message);
    if (errorReporter) {
        errorReporter(message);
        return;
    }
    if (noBoxes || platform() == Platform::NoScreen)
        return;
    unfilteredMessages = qInstallMessageHandler(dropPaintingComplaints);
    showBox(boxTitle, message, nullptr);
    qInstallMessageHandler(unfilteredMessages);
}
