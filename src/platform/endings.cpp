// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/endings.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <utility>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

// Of namespace scope: made before main, and so alive in the save inside
// exit() (endings.h).
static LastSave last;

void handLastSave(LastSave hooks) { last = std::move(hooks); }

// The save of a program whose window system is gone, on the window's
// thread, once: reading the window's last known place, showing no box.
static void saveWithoutWindowSystem()
{
    if (last.save)
        last.save();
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

// The window's thread's processor clock, for another thread that waits on
// it; known once the application is made.
static std::atomic<bool> windowClockKnown = false;
static std::atomic<clockid_t> windowClock;

static void noteWindowThread()
{
    clockid_t clock;
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0)
        return;
    windowClock = clock;
    windowClockKnown = true;
}

// The processor time the window's thread has had, in nanoseconds; -1 when
// unknown.
static std::int64_t windowThreadTime()
{
    timespec used = {};
    if (!windowClockKnown || clock_gettime(windowClock, &used) != 0)
        return -1;
    return std::int64_t(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
}

// Asked from another thread that is about to end the process: the window's
// thread saves once it is back in an event loop, between two handlers, and
// this thread waits for that. A save made beside the window's thread could
// read a table half sorted or write beside its own save.
//
// A handler that is running gets its time, however long: the flash is a
// busy wait counted in passes, which a starved process (a quota of the
// processor, a machine under load) stretches to many times its length.
// Its thread is waited for as long as it runs inside a handler and has had
// the processor in the last 5 s; a window thread blocked for good (or out
// of a handler and not answering) costs the save instead, after 5 s.
void saveBeforeTheProcessEnds()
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
    std::int64_t used = windowThreadTime();
    while (!settledChanged.wait_for(lock, std::chrono::seconds(5), [] { return settled; })) {
        const std::int64_t usedNow = windowThreadTime();
        if (!(last.busy && last.busy()) || usedNow <= used)
            return;
        used = usedNow;
    }
}

// A termination signal only writes a byte into this pipe; the event loop,
// or a box's, reads it and ends the program the orderly way, as closing
// the window does.
//
// The ordinary ends of a session send signals together: systemd stops a
// logged-out session with SIGTERM and then SIGHUP, a closed terminal brings
// SIGHUP from the shell and then from the kernel, microseconds apart. Those
// are one end, and it saves. A signal a while after the first is a player's
// who saw that end stall (a hung display, a handler that does not return),
// and ends the program at once. The while: 1 s from the first signal, many
// times what a loaded machine takes to deliver signals sent together (the
// process waiting its turn for the processor between them), and well short
// of how soon a player gives up on an end that shows nothing.
static constexpr std::int64_t togetherNanoseconds = 1'000'000'000;
static constexpr std::int64_t noSignalYet = std::numeric_limits<std::int64_t>::min();
static int signalPipe[2] = {-1, -1};
static std::atomic<std::int64_t> firstSignalAt = noSignalYet;
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "read and written in a signal handler");

static void onTerminationSignal(int signal)
{
    const int savedErrno = errno;
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t at = std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    // Each thread may take a signal, two at the same moment: the one that
    // sets the time is the first, and one that read its clock before that
    // came together with it.
    std::int64_t first = noSignalYet;
    if (firstSignalAt.compare_exchange_strong(first, at)) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    } else if (at - first >= togetherNanoseconds) {
        std::signal(signal, SIG_DFL);
        std::raise(signal); // taken once this handler returns
    }
    errno = savedErrno;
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

void saveAtExit()
{
    noteWindowThread();
    std::atexit(endAtExit);
}
