#include "toolkit/application.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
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

const std::string& applicationTitle() { return title; }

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

void runHandler(const std::function<void()>& handler)
{
    if (!handler || (theForm && theForm->ended()))
        return;
    std::string error;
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
    } catch (const std::exception& e) {
        error = e.what();
        if (error.empty())
            error = "An unexpected error occurred.";
    }
    --handlerDepth;
    if (!error.empty())
        laterErrors.push_back(error);
    if (handlerDepth > 0)
        return;
    // What the handler drew first, then the boxes: each runs an event loop
    // of its own, and the handler is over by then.
    if (theForm)
        theForm->showCanvas(false);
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

Application::Application(int& argc, char** argv) : app_(std::make_unique<QApplication>(argc, argv))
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
