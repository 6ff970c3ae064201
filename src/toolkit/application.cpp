// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QSocketNotifier>

#include "toolkit/form.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/screen.h"

static Form* theForm = nullptr;
static int handlerDepth = 0;
static std::function<void(const std::string&)> errorReporter;
static std::string title;
// Errors that a running handler dealt with, shown once it has ended.
static std::vector<std::string> laterErrors;

void endProgram() { throw ProgramEnd{}; }

Form* mainForm() { return theForm; }
void setMainForm(Form* form) { theForm = form; }

void setErrorReporter(std::function<void(const std::string&)> reporter)
{
    errorReporter = std::move(reporter);
}

void reportError(const std::string& message)
{
    if (errorReporter) {
        errorReporter(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, toQString(title), toQString(message), QMessageBox::Ok,
                    theForm ? theForm->widget() : nullptr);
    box.exec();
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
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal")
        return;
    QMessageBox box(QMessageBox::Critical, toQString(title), toQString(message), QMessageBox::Ok);
    box.exec();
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
std::string programName;
bool displayRefused = false;

void holdStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::string category = context.category ? context.category : "default";
    if (type != QtFatalMsg) {
        if (category == "qt.qpa.xcb" && text.startsWith("could not connect to display"))
            displayRefused = true;
        startupMessages.push_back({type, category, text});
        return;
    }
    const char* display = std::getenv("DISPLAY");
    if (displayRefused && display && *display) {
        std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", programName.c_str(), display);
    } else if (displayRefused) {
        std::fprintf(stderr, "%s: cannot open the display: DISPLAY is not set\n", programName.c_str());
    } else {
        for (const StartupMessage& m : startupMessages)
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        std::fprintf(stderr, "%s: cannot start the window system%s%s\n", programName.c_str(),
                     platform ? " " : "", platform ? platform : "");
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

std::unique_ptr<QApplication> startWindowSystem(int& argc, char** argv)
{
    programName = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString() : "program";
    const QtMessageHandler previous = qInstallMessageHandler(holdStartupMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const StartupMessage& m : startupMessages)
        replay(m);
    startupMessages.clear();
    return app;
}
} // namespace

// A termination signal only writes a byte into this pipe; the event loop
// reads it and ends the program the orderly way, as closing the window does.
static int signalPipe[2] = {-1, -1};

static void onTerminationSignal(int)
{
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
        if (form_)
            form_->end();
        else
            QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

Application::Application(int& argc, char** argv) : app_(startWindowSystem(argc, argv))
{
    setUpToolkit();
    endOnTerminationSignals();
    fitWindowsToScreen();
}

Application::~Application()
{
    form_.reset();
    signalNotifier_.reset();
    app_.reset();
}

void Application::setName(const std::string& name) { QApplication::setApplicationName(toQString(name)); }

void Application::setTitle(const std::string& text)
{
    title = text;
    QApplication::setApplicationDisplayName(toQString(text));
}

void Application::adopt(std::unique_ptr<Form> form)
{
    form_ = std::move(form);
    setMainForm(form_.get());
    form_->create();
}

int Application::run()
{
    if (!form_)
        return 0;
    form_->show();
    if (!form_->ended())
        QApplication::exec();
    form_->end();
    form_.reset();
    return 0;
}
