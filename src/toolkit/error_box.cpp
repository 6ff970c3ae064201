// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <QMessageBox>

#include "platform/platform.h"
#include "platform/x11.h"
#include "system/program.h"
#include "toolkit/error_box_p.h"
#include "toolkit/qt_bridge_p.h"
#include "toolkit/test_seam.h"

static std::function<void(const std::string&)> errorReporter;
static QWidget* boxParent = nullptr;
static std::function<void()> beforeBox;
// The error boxes on the screen, innermost last.
static std::vector<QMessageBox*> openBoxes;
static bool noBoxes = false;

void TestSeam::setErrorReporter(std::function<void(const std::string&)> reporter)
{
    errorReporter = std::move(reporter);
}

QWidget* TestSeam::boxParent() { return ::boxParent; }

void setBoxParent(QWidget* parent, std::function<void()> before)
{
    boxParent = parent;
    beforeBox = std::move(before);
}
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

bool reportedToTest(const std::string& message)
{
    if (!errorReporter)
        return false;
    errorReporter(message);
    return true;
}

void reportError(const std::string& message)
{
    if (beforeBox)
        beforeBox();
    if (reportedToTest(message))
        return;
    sayLine(message);
    if (!noBoxes && platform() != Platform::NoScreen)
        showBox(programTitle(), message, boxParent);
}

void showBoxOfItsOwn(const std::string& message)
{
    if (platform() == Platform::NoScreen)
        return;
    showBox(programTitle(), message, nullptr);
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
    if (reportedToTest(message))
        return;
    if (noBoxes || platform() == Platform::NoScreen)
        return;
    unfilteredMessages = qInstallMessageHandler(dropPaintingComplaints);
    showBox(boxTitle, message, nullptr);
    qInstallMessageHandler(unfilteredMessages);
}
