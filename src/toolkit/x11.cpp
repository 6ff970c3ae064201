// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/x11.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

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

// Whether the display has gone, as far as one round trip to the X server
// and a knock on the compositor's socket tell.
bool displayGone()
{
    xcb_connection_t* c = connection();
    if (c && !xcb_connection_has_error(c))
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return (c && xcb_connection_has_error(c)) || compositorGone();
}

// Ends the program as Qt ends it when it sees the display go, with exit(1),
// whose hook saves if nothing has saved yet.
[[noreturn]] void endForLostDisplay()
{
    qWarning("The X display has gone");
    std::exit(1);
}

// A window destroyed from outside is also what the display's loss looks
// like first: a server that shuts down destroys every window before it
// closes the connection, and a compositor that shuts down takes XWayland's
// windows before XWayland. Beside a compositor the end, saved first, waits
// a moment for the display to go, so that the loss gives its own status.
std::function<void()> whenServerAnswers(std::function<void()> callback)
{
    return [callback = std::move(callback)] {
        if (displayGone())
            endForLostDisplay();
        callback();
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return;
        for (int i = 0; i < 50; ++i) {
            ::usleep(20000);
            if (displayGone())
                endForLostDisplay();
        }
    };
}

class DestructionWatch : public QAbstractNativeEventFilter {
  public:
    struct Watched {
        QPointer<QWidget> widget;
        std::function<void()> callback;
    };
    std::map<WId, Watched> watched;
    std::set<WId> gone; // kept, since the errors about a window come late

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_DESTROY_NOTIFY) {
            const WId window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
            const auto it = watched.find(window);
            if (it != watched.end()) {
                gone.insert(window);
                // Dropped if the widget goes first.
                if (it->second.widget)
                    QMetaObject::invokeMethod(it->second.widget,
                                              whenServerAnswers(std::move(it->second.callback)),
                                              Qt::QueuedConnection);
                watched.erase(it);
            }
            return false;
        }
        return kind == 0 && gone.count(reinterpret_cast<xcb_generic_error_t*>(event)->resource_id) > 0;
    }
};

// One for the process, installed on each application made.
DestructionWatch* watch()
{
    static DestructionWatch* instance = new DestructionWatch;
    static QPointer<QCoreApplication> installedOn;
    if (installedOn != QCoreApplication::instance()) {
        installedOn = QCoreApplication::instance();
        installedOn->installNativeEventFilter(instance);
    }
    return instance;
}

} // namespace

void onDestroyedFromOutside(QWidget* widget, std::function<void()> callback)
{
    if (QGuiApplication::platformName() != "xcb")
        return;
    watch()->watched[widget->winId()] = {widget, std::move(callback)};
}

namespace {

struct Beyond {
    xcb_window_t right = 0, below = 0;
};

std::map<WId, Beyond> beyond;

} // namespace

bool coverBeyond(QWidget* widget, const QSize& covered, TColor color)
{
    xcb_connection_t* c = connection();
    const WId window = widget->internalWinId();
    if (!c || !window)
        return false;
    const uint32_t pixel = uint32_t(redOf(color)) << 16 | uint32_t(greenOf(color)) << 8 | blueOf(color);
    Beyond& b = beyond[window];
    if (!b.right) {
        // Without events of their own: clicks and motion go on to the window.
        for (xcb_window_t* child : {&b.right, &b.below}) {
            *child = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, *child, xcb_window_t(window), 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &pixel);
            xcb_map_window(c, *child);
        }
    }
    // As large as an X window may be: the parent clips them to its size,
    // whatever size it is given later.
    constexpr uint32_t far = 32767;
    const uint32_t w = uint32_t(covered.width()), h = uint32_t(covered.height());
    const uint32_t right[] = {w, 0, far, far}, below[] = {0, h, std::max(w, 1u), far};
    const uint16_t geometry =
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    xcb_configure_window(c, b.right, geometry, right);
    xcb_configure_window(c, b.below, geometry, below);
    for (xcb_window_t child : {b.right, b.below}) {
        xcb_change_window_attributes(c, child, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(c, 0, child, 0, 0, 0, 0);
    }
    xcb_flush(c);
    return true;
}

void forgetWindow(QWidget* widget)
{
    const WId window = widget->internalWinId();
    if (QGuiApplication::platformName() != "xcb" || !window)
        return;
    watch()->watched.erase(window);
    beyond.erase(window); // its children go with it
}
