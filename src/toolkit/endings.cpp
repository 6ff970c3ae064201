// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/endings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QVersionNumber>

#include "toolkit/application.h"
#include "toolkit/error_box.h"
#include "toolkit/form.h"
#include "toolkit/platform.h"

// The save of a program whose window system is gone, on the window's
// thread, once: reading the window's last known place, showing no box.
static void saveWithoutWindowSystem()
{
    Form* form = mainForm();
    if (!form || form->ended())
        return;
    stopShowingBoxes();
    form->endWithoutWindowSystem();
}

// Whether the program's save is over, or nothing is left to save, for a
// thread that waits on it before the process ends.
static std::mutex settledLock;
static std::condition_variable settledChanged;
static bool settled = false;

void settle()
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

void watchForLostWayland(QtMessageHandler previous)
{
    if (platform() != Platform::Wayland)
        return;
    passMessageOn = previous;
    qInstallMessageHandler(watchWaylandMessage);
}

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

std::unique_ptr<QSocketNotifier> endOnTerminationSignals(std::function<void()> end)
{
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [end = std::move(end)] {
        char byte;
        while (read(signalPipe[0], &byte, 1) > 0) {
        }
        stopShowingBoxes();
        closeBoxes(); // an end already under way goes on past its box
        end();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    return notifier;
}

// Qt ends the process with exit() when the display goes (the X server
// dies, the ssh link drops). The settings are saved all the same, with the
// window's last known place, by a path that needs no window system; on the
// window's thread, whichever thread called exit().
static void endAtExit() { saveBeforeTheProcessEnds(); }

void saveAtExit() { std::atexit(endAtExit); }

// Qt 6.4's Wayland plugin may wait for ever for its event thread when the
// application is destroyed. By then the window is gone and the settings
// are saved: the process ends without that wait. Qt 6.8's ends (6.5 to
// 6.7 are untried); there the destructors run, and the leak checks.
void endBeforeHangingTeardown(int status)
{
    const bool hangingWayland = QLibraryInfo::version() < QVersionNumber(6, 8);
    if (hangingWayland && platform() == Platform::Wayland) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
}
