// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QLibraryInfo>
#include <QString>
#include <QVersionNumber>

#include "platform/platform.h"

// Whether the Wayland compositor that the session names has gone: its
// socket refuses. XWayland, the X server beside it, goes with it.
bool compositorGone()
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    const QByteArray path = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                         (errno == ECONNREFUSED || errno == ENOENT);
    ::close(fd);
    return refused;
}

// Qt's Wayland plugin ends the process with _exit when the compositor goes
// (status 1 on Qt 6.4, 255 on 6.8), from whichever of its threads sees it
// first, right after it says so: what it says is the last moment to save.
// Once saved the process ends itself, with the lost display's status on
// every Qt.
static QtMessageHandler passMessageOn = nullptr;
static void (*saveFirst)() = nullptr;

static void watchWaylandMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith("The Wayland connection")) {
        passMessageOn(type, context, text);
        return;
    }
    static std::atomic<bool> said = false; // each thread that sees the loss says it
    if (!said.exchange(true))
        passMessageOn(type, context, text);
    saveFirst();
    std::fflush(nullptr);
    std::_Exit(1);
}

void watchForLostWayland(QtMessageHandler previous, void (*save)())
{
    if (platform() != Platform::Wayland)
        return;
    passMessageOn = previous;
    saveFirst = save;
    qInstallMessageHandler(watchWaylandMessage);
}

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
