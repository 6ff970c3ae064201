// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"

#include <QApplication>
#include <QSocketNotifier>

#include "toolkit/endings.h"
#include "toolkit/error_box.h"
#include "toolkit/fonts.h"
#include "toolkit/form.h"
#include "toolkit/wayland.h"
#include "toolkit/window_system.h"

void setUpToolkit() { substituteDesignFonts(); }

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
        app = std::make_unique<QApplication>(argc, argv);
        // Nothing waits behind this box: a termination signal only closes it,
        // and the program ends as after OK.
        signalWatch = endOnTerminationSignals([] {});
    }
    showBoxOfItsOwn(message);
}

Application::Application(int& argc, char** argv) : app_(startWindowSystem(argc, argv))
{
    setUpToolkit();
    signalNotifier_ = endOnTerminationSignals([this] {
        if (form_ && !refused_)
            form_->end();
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
        stopShowingBoxes();
        form_->endWithoutWindowSystem();
    } else {
        form_->end();
    }
    settle(); // a thread that ends the process now loses nothing
    status_ = displayLost || form_->endFailed() ? 1 : 0;
    ran_ = true;
    form_.reset();
    return status_;
}
