// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"

#include <cctype>

#include <QApplication>
#include <QSocketNotifier>

#include "platform/endings.h"
#include "platform/wayland.h"
#include "platform/window_system.h"
#include "platform/x11.h"
#include "system/folder_lock.h"
#include "toolkit/error_box_p.h"
#include "toolkit/fonts_p.h"
#include "toolkit/form.h"

void setUpToolkit() { substituteDesignFonts(); }

// After a termination signal nobody may be at the screen to press OK: the
// boxes on it close, and an end already under way goes on past its box.
static void endBoxes()
{
    stopShowingBoxes();
    closeBoxes();
}

void reportErrorBeforeStart(int& argc, char** argv, const std::string& message)
{
    if (reportedToTest(message))
        return;
    // Qt ends the program when it finds no display; an invisible box would
    // wait for ever.
    if (!QCoreApplication::instance() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QSocketNotifier> signalWatch;
    if (!QCoreApplication::instance()) {
        app = startForBox(argc, argv);
        // Nothing waits behind this box: a termination signal only closes it,
        // and the program ends as after OK.
        signalWatch = endOnTerminationSignals(endBoxes);
    }
    showBoxOfItsOwn(message);
}

bool bringHolderForward(const FolderLock& lock)
{
    const long holder = lock.holder();
    return lock.state() == FolderLock::State::Busy && holder > 0 &&
           bringForward([holder](long pid) { return pid == holder; });
}

void sayFolderBusy(const FolderLock& lock, int& argc, char** argv, const std::string& message)
{
    std::string shown = message;
    if (!shown.empty() && shown.back() == '.')
        shown.pop_back();
    if (lock.holder() <= 0)
        shown += ", in another PID namespace: its window cannot be brought forward";
    std::string line = shown;
    if (!line.empty())
        line[0] = char(std::tolower(static_cast<unsigned char>(line[0])));
    sayLine(line);
    bringHolderForward(lock);
    reportErrorBeforeStart(argc, argv, shown + ".");
    bringHolderForward(lock); // the keyboard goes back to it once the box is gone
}

Application::Application(int& argc, char** argv) : app_(startWindowSystem(argc, argv))
{
    setUpToolkit();
    signalNotifier_ = endOnTerminationSignals([this] {
        endBoxes();
        if (form_ && !refused_)
            form_->endOrderly();
        else
            QCoreApplication::exit(0);
    });
    saveAtExit();
}

Application::~Application()
{
    form_.reset();
    signalNotifier_.reset();
    readables_.clear();
    if (ran_)
        endBeforeHangingTeardown(status_);
    app_.reset();
}

void Application::whenReadable(int fd, std::function<void()> ready)
{
    if (fd < 0)
        return;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [ready = std::move(ready)] { ready(); });
    readables_.push_back(std::move(notifier));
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
        reportDisplayRefused("The display's colours are too few", why);
        return;
    }
    form_->makeMain();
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
    const int loopStatus = form_->ended() ? 0 : QApplication::exec();
    // Nothing of the program's ends the loop with a failure: Qt does, when
    // the display is lost (Qt 6.11's X11 plugin; 6.4's and 6.8's call
    // exit(1) instead, whose hook saves). The same save as that hook's,
    // then, with the window's last known place and no box, and the same
    // status.
    const bool displayLost = loopStatus != 0;
    if (displayLost) {
        form_->endWithoutWindowSystem();
    } else {
        form_->endOrderly();
    }
    settle(); // a thread that ends the process now loses nothing
    status_ = displayLost || form_->endFailed() ? 1 : 0;
    ran_ = true;
    form_.reset();
    return status_;
}
