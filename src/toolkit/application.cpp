#include "toolkit/application.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

#include "toolkit/form.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/screen.h"

static Form* theForm = nullptr;
static int handlerDepth = 0;
static std::function<void(const std::string&)> errorReporter;
static std::string title;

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
    // The box runs an event loop of its own: the failed handler is over by then.
    if (!error.empty())
        reportError(error);
    if (handlerDepth == 0 && theForm)
        theForm->showCanvas(false);
}

void setUpToolkit()
{
    // Metric-compatible free faces for the names the window was designed with.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Lucida Sans", "Liberation Sans");
    QFont::insertSubstitution("Arial Narrow", "Liberation Sans Narrow");
    QFont::insertSubstitution("Arial Black", "DejaVu Sans");
}

Application::Application(int& argc, char** argv) : app_(std::make_unique<QApplication>(argc, argv))
{
    setUpToolkit();
    fitWindowsToScreen();
}

Application::~Application()
{
    form_.reset();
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
