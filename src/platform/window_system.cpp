// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_system.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QScreen>

#include "platform/endings.h"
#include "platform/wayland.h"
#include "system/command_line.h"
#include "system/program.h"

// A message that cannot be written (standard error a pipe whose reader has
// gone) must not end the program before its box or its save: the write
// fails with EPIPE instead. A handler and not SIG_IGN, which whatever the
// program started would inherit.
static void ignoreBrokenPipes()
{
    struct sigaction action = {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

// What Qt says while it connects to the window system is held back until it
// has: when it cannot, Qt would abort with a page of advice, and the player
// gets one line and an exit status instead.
namespace {
struct StartupMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<StartupMessage> startupMessages;
bool displayRefused = false;
// QT_QPA_PLATFORM as the player set it, before the program's own choice.
std::string playersPlatform;

// What the command line asked for, which wins over the environment.
std::string platformAsked, displayAsked;

void holdStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::string category = context.category ? context.category : "default";
    if (type != QtFatalMsg) {
        if (category == "qt.qpa.xcb" && text.startsWith("could not connect to display"))
            displayRefused = true;
        startupMessages.push_back({type, category, text});
        return;
    }
    const char* environment = std::getenv("DISPLAY");
    const std::string display = !displayAsked.empty() ? displayAsked : environment ? environment : "";
    if (displayRefused && !display.empty()) {
        sayLine("cannot open the display \"" + display + "\"");
    } else if (displayRefused) {
        sayLine("cannot open the display: DISPLAY is not set");
    } else {
        for (const StartupMessage& m : startupMessages)
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        // The plugin asked for, without its options; the program's own
        // choice of X11 is not the player's and goes unnamed.
        std::string platform = !platformAsked.empty() ? platformAsked : playersPlatform;
        platform = platform.substr(0, platform.find(':'));
        if (platform.empty())
            sayLine("cannot start the window system");
        else
            sayLine("cannot start the window system \"" + platform + "\"");
    }
    std::fflush(stderr);
    std::_Exit(1); // nothing has been shown or written yet
}

void replay(const StartupMessage& m)
{
    const QMessageLogger logger(nullptr, 0, nullptr, m.category.c_str());
    switch (m.type) {
    case QtDebugMsg:
        logger.debug("%s", qPrintable(m.text));
        break;
    case QtInfoMsg:
        logger.info("%s", qPrintable(m.text));
        break;
    case QtWarningMsg:
        logger.warning("%s", qPrintable(m.text));
        break;
    default:
        logger.critical("%s", qPrintable(m.text));
        break;
    }
}

// Qt takes the program's name for the window's class and its caches, and
// its title for the window system's list; before the application is made.
void nameForQt()
{
    QCoreApplication::setApplicationName(QString::fromStdString(programName()));
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(programTitle()));
}

// Only X11 lets a program put its window where the player left it: on a
// Wayland desktop with XWayland beside it, the program runs on X11 unless
// the player chose a platform (QT_QPA_PLATFORM, or -platform, which wins).
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv)
{
    nameForQt();
    playersPlatform = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    const bool preferX11 = playersPlatform.empty() && platformAsked.empty() &&
                           (!qEnvironmentVariableIsEmpty("DISPLAY") || !displayAsked.empty());
    // Wayland only as the second choice, and only where there is one: its
    // library would add a complaint of its own to the failure's one line.
    if (preferX11)
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "xcb;wayland");
    auto app = std::make_unique<QApplication>(argc, argv);
    if (preferX11)
        qunsetenv("QT_QPA_PLATFORM"); // nothing the program starts inherits the choice
    return app;
}

// Qt takes QT_SCALE_FACTOR as it is when it is a number: 0 or below gives a
// window of no size or of 65376 pixels. Such a factor is dropped, as Qt
// drops one that is not a number, and either is said.
void dropBrokenScaleFactor()
{
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        return;
    const QByteArray text = qgetenv("QT_SCALE_FACTOR");
    bool isNumber = false;
    const double factor = text.toDouble(&isNumber);
    if (isNumber && std::isfinite(factor) && factor > 0)
        return;
    sayLine("QT_SCALE_FACTOR=" + text.toStdString() + " is not a positive number and is ignored");
    qunsetenv("QT_SCALE_FACTOR");
}

} // namespace

std::unique_ptr<QApplication> startWindowSystem(int& argc, char** argv)
{
    ignoreBrokenPipes();
    platformAsked = qtOptionValue(argc, argv, "platform");
    displayAsked = qtOptionValue(argc, argv, "display");
    dropBrokenScaleFactor();
    const QtMessageHandler previous = qInstallMessageHandler(holdStartupMessage);
    auto app = makeApplication(argc, argv);
    qInstallMessageHandler(previous);
    for (const StartupMessage& m : startupMessages)
        replay(m);
    startupMessages.clear();
    watchForLostWayland(previous, saveBeforeTheProcessEnds);
    return app;
}

std::unique_ptr<QApplication> startForBox(int& argc, char** argv)
{
    nameForQt();
    return std::make_unique<QApplication>(argc, argv);
}

// The game's colours need thousands of colours at least: at 15 and 16 bits
// a pixel they show true enough, while at 8 Qt cannot paint at all and
// every window would stay black.
constexpr int leastColourDepth = 15;

// Why the display cannot show the program's window; empty when it can.
std::string displayTooShallow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= leastColourDepth)
        return {};
    return "The display's colour depth is too low: it has " + std::to_string(screen->depth()) +
           " bits a pixel, and the game needs at least " + std::to_string(leastColourDepth) + ".";
}
