// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QVersionNumber>

#include "toolkit/form.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/screen.h"
#include "toolkit/x11.h"

static Form* theForm = nullptr;
static int handlerDepth = 0;
static std::function<void(const std::string&)> errorReporter;
static std::string title;
// Errors that a running handler dealt with, shown once it has ended.
static std::vector<std::string> laterErrors;
// The error boxes on the screen, innermost last.
static std::vector<QMessageBox*> openBoxes;
// After a termination signal or the loss of the display nobody may be at
// the screen to press OK: errors go to standard error only.
static bool noBoxes = false;
static std::string programName = "program";

void endProgram() { throw ProgramEnd{}; }

Form* mainForm() { return theForm; }
void setMainForm(Form* form) { theForm = form; }

void setErrorReporter(std::function<void(const std::string&)> reporter)
{
    errorReporter = std::move(reporter);
}

// A platform with no screen anybody looks at: a box would wait for ever.
static bool invisiblePlatform()
{
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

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

static void closeBoxes()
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
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
    std::fflush(stderr);
    if (!noBoxes && !invisiblePlatform())
        showBox(title, message, theForm ? theForm->widget() : nullptr);
}

void reportErrorAndGoOn(const std::string& message)
{
    if (handlerDepth == 0)
        reportError(message);
    else
        laterErrors.push_back(message);
}

void reportErrorBeforeStart(int& argc, char** argv, const std::string& title, const std::string& message)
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
    if (!QCoreApplication::instance())
        app = std::make_unique<QApplication>(argc, argv);
    if (invisiblePlatform())
        return;
    showBox(title, message, nullptr);
}

std::string currentErrorText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        if (*e.what())
            return e.what();
    } catch (...) {
    }
    return "An unexpected error occurred.";
}

void runHandler(const std::function<void()>& handler)
{
    if (!handler || (theForm && theForm->ended()))
        return;
    std::optional<std::string> error;
    ++handlerDepth;
    try {
        handler();
    } catch (const ProgramEnd&) {
        --handlerDepth;
        if (theForm)
            theForm->end();
        if (handlerDepth > 0) // a handler run from inside another ends that one too
            throw;
        return;
    } catch (...) {
        error = currentErrorText();
    }
    --handlerDepth;
    if (error)
        laterErrors.push_back(*error);
    if (handlerDepth > 0)
        return;
    // What the handler drew is on the screen before any box, whose own event
    // loop runs once the handler is over.
    if (theForm)
        theForm->showCanvas(!laterErrors.empty());
    const std::vector<std::string> errors = std::move(laterErrors);
    laterErrors.clear();
    for (const std::string& message : errors)
        reportError(message);
}

void setUpToolkit()
{
    // Metric-compatible free faces for the names the window was designed with.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Lucida Sans", "Liberation Sans");
    QFont::insertSubstitution("Arial Narrow", "Liberation Sans Narrow");
    QFont::insertSubstitution("Arial Black", "DejaVu Sans");
}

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

// The save of a program whose window system is gone, on the window's
// thread, once: reading the window's last known place, showing no box.
static void saveWithoutWindowSystem()
{
    if (!theForm || theForm->ended())
        return;
    noBoxes = true;
    theForm->endWithoutWindowSystem();
}

// Whether the program's save is over, or nothing is left to save, for a
// thread that waits on it before the process ends.
static std::mutex settledLock;
static std::condition_variable settledChanged;
static bool settled = false;

static void settle()
{
    {
        const std::lock_guard lock(settledLock);
        settled = true;
    }
    settledChanged.notify_all();
}

static bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Asked from another thread that is about to end the process: the window's
// thread saves once it is back in an event loop, between two handlers, and
// this thread waits for that. A save made beside the window's thread could
// read a table half sorted or write beside its own save; a window thread
// stuck for good costs the save instead.
static void saveBeforeTheProcessEnds()
{
    if (onWindowThread()) {
        saveWithoutWindowSystem();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            saveWithoutWindowSystem();
            settle();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(settledLock);
    settledChanged.wait_for(lock, std::chrono::seconds(5), [] { return settled; });
}

// Qt's Wayland plugin ends the process with _exit when the compositor goes
// (status 1 on Qt 6.4, 255 on 6.8), from whichever of its threads sees it
// first, right after it says so: what it says is the last moment to save.
// Once saved the process ends itself, with the lost display's status on
// every Qt.
static QtMessageHandler passMessageOn = nullptr;

static void watchWaylandMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith("The Wayland connection")) {
        passMessageOn(type, context, text);
        return;
    }
    static std::atomic<bool> said = false; // each thread that sees the loss says it
    if (!said.exchange(true))
        passMessageOn(type, context, text);
    saveBeforeTheProcessEnds();
    std::fflush(nullptr);
    std::_Exit(1);
}

static void watchForLostWayland(QtMessageHandler previous)
{
    if (!QGuiApplication::platformName().startsWith("wayland"))
        return;
    passMessageOn = previous;
    qInstallMessageHandler(watchWaylandMessage);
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

void noteCommandLineChoices(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string option = argv[i];
        if (option == "-platform" || option == "--platform")
            platformAsked = argv[i + 1];
        else if (option == "-display" || option == "--display")
            displayAsked = argv[i + 1];
    }
}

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
        std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", programName.c_str(), display.c_str());
    } else if (displayRefused) {
        std::fprintf(stderr, "%s: cannot open the display: DISPLAY is not set\n", programName.c_str());
    } else {
        for (const StartupMessage& m : startupMessages)
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        // The plugin asked for, without its options; the program's own
        // choice of X11 is not the player's and goes unnamed.
        std::string platform = !platformAsked.empty() ? platformAsked : playersPlatform;
        platform = platform.substr(0, platform.find(':'));
        if (platform.empty())
            std::fprintf(stderr, "%s: cannot start the window system\n", programName.c_str());
        else
            std::fprintf(stderr, "%s: cannot start the window system \"%s\"\n", programName.c_str(),
                         platform.c_str());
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

// Only X11 lets a program put its window where the player left it: on a
// Wayland desktop with XWayland beside it, the program runs on X11 unless
// the player chose a platform (QT_QPA_PLATFORM, or -platform, which wins).
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv)
{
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
    std::fprintf(stderr, "%s: QT_SCALE_FACTOR=%s is not a positive number and is ignored\n",
                 programName.c_str(), text.constData());
    std::fflush(stderr);
    qunsetenv("QT_SCALE_FACTOR");
}

std::unique_ptr<QApplication> startWindowSystem(int& argc, char** argv)
{
    programName = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString() : "program";
    ignoreBrokenPipes();
    noteCommandLineChoices(argc, argv);
    dropBrokenScaleFactor();
    const QtMessageHandler previous = qInstallMessageHandler(holdStartupMessage);
    auto app = makeApplication(argc, argv);
    qInstallMessageHandler(previous);
    for (const StartupMessage& m : startupMessages)
        replay(m);
    startupMessages.clear();
    watchForLostWayland(previous);
    return app;
}
} // namespace

// A termination signal only writes a byte into this pipe; the event loop,
// or a box's, reads it and ends the program the orderly way, as closing
// the window does. A second signal ends the program at once: the first
// one's end may be what hangs.
static int signalPipe[2] = {-1, -1};
static std::atomic<int> signalsSeen = 0;

static void onTerminationSignal(int signal)
{
    if (signalsSeen.fetch_add(1) > 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

void Application::endOnTerminationSignals()
{
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalNotifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
        char byte;
        while (read(signalPipe[0], &byte, 1) > 0) {
        }
        noBoxes = true;
        closeBoxes(); // an end already under way goes on past its box
        if (form_ && !refused_)
            form_->end();
        else
            QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Qt ends the process with exit() when the display goes (the X server
// dies, the ssh link drops). The settings are saved all the same, with the
// window's last known place, by a path that needs no window system; on the
// window's thread, whichever thread called exit().
static void endAtExit() { saveBeforeTheProcessEnds(); }

Application::Application(int& argc, char** argv) : app_(startWindowSystem(argc, argv))
{
    setUpToolkit();
    endOnTerminationSignals();
    if (invisiblePlatform())
        placeWindowsNowhere();
    else
        fitWindowsToScreen();
    std::atexit(endAtExit);
}

Application::~Application()
{
    form_.reset();
    signalNotifier_.reset();
    // Qt 6.4's Wayland plugin may wait for ever for its event thread when the
    // application is destroyed. By then the window is gone and the settings
    // are saved: the process ends without that wait. Qt 6.8's ends (6.5 to
    // 6.7 are untried); there the destructors run, and the leak checks.
    const bool hangingWayland = QLibraryInfo::version() < QVersionNumber(6, 8);
    if (ran_ && hangingWayland && QGuiApplication::platformName().startsWith("wayland")) {
        std::fflush(nullptr);
        std::_Exit(status_);
    }
    app_.reset();
}

void Application::setName(const std::string& name) { QApplication::setApplicationName(toQString(name)); }

void Application::setTitle(const std::string& text)
{
    title = text;
    QApplication::setApplicationDisplayName(toQString(text));
}

// The game's colours need thousands of colours at least: at 15 and 16 bits
// a pixel they show true enough, while at 8 Qt cannot paint at all and
// every window would stay black.
constexpr int leastColourDepth = 15;

// Why the display cannot show the program's window; empty when it can.
static std::string displayTooShallow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= leastColourDepth)
        return {};
    return "The display's colour depth is too low: it has " + std::to_string(screen->depth()) +
           " bits a pixel, and the game needs at least " + std::to_string(leastColourDepth) + ".";
}

// Qt's complaints that it cannot paint, one for each paint of the box, say
// nothing that the box's message has not said.
static QtMessageHandler unfilteredMessages = nullptr;

static void dropPaintingComplaints(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith("QPainter::") && !text.startsWith("QWidget::paintEngine"))
        unfilteredMessages(type, context, text);
}

static void showBoxWithoutPainting(const std::string& boxTitle, const std::string& message)
{
    unfilteredMessages = qInstallMessageHandler(dropPaintingComplaints);
    showBox(boxTitle, message, nullptr);
    qInstallMessageHandler(unfilteredMessages);
}

// A display that cannot show the window is refused before the window is
// made: nothing has been played, so nothing is read or written. The box
// itself may show black there; its title says it too, in the window
// manager's frame.
void Application::adopt(std::unique_ptr<Form> form)
{
    form_ = std::move(form);
    if (const std::string why = displayTooShallow(); !why.empty()) {
        refused_ = true;
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), why.c_str());
        std::fflush(stderr);
        if (errorReporter)
            errorReporter(why);
        else if (!noBoxes && !invisiblePlatform())
            showBoxWithoutPainting("The display's colours are too few", why);
        return;
    }
    setMainForm(form_.get());
    form_->create();
}

int Application::run()
{
    if (refused_) {
        settle();
        return 1;
    }
    if (!form_)
        return 0;
    form_->show();
    if (!form_->ended())
        QApplication::exec();
    form_->end();
    settle(); // a thread that ends the process now loses nothing
    status_ = form_->endFailed() ? 1 : 0;
    ran_ = true;
    form_.reset();
    return status_;
}
