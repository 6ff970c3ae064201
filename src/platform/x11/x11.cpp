// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QGuiApplication>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "platform/platform.h"
#include "platform/wayland.h"
#include "platform/x11/pixel.h"
#include "platform/x11/res.h"

// A channel of 0 to 255 in the bits of its mask.
static std::uint32_t channel(int value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t most = mask >> shift;
    return (std::uint32_t(value) * most + 127) / 255 << shift & mask;
}

std::uint32_t truePixel(const QColor& color, std::uint32_t redMask, std::uint32_t greenMask,
                        std::uint32_t blueMask)
{
    return channel(color.red(), redMask) | channel(color.green(), greenMask) |
           channel(color.blue(), blueMask);
}

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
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
    // Never destroyed, as the rule for the save inside exit() asks (endings.h).
    static DestructionWatch* instance = new DestructionWatch;
    static auto& installedOn = *new QPointer<QCoreApplication>;
    if (installedOn != QCoreApplication::instance()) {
        installedOn = QCoreApplication::instance();
        installedOn->installNativeEventFilter(instance);
    }
    return instance;
}

} // namespace

void onDestroyedFromOutside(QWidget* widget, std::function<void()> callback)
{
    if (platform() != Platform::X11)
        return;
    watch()->watched[widget->winId()] = {widget, std::move(callback)};
}

namespace {

struct Beyond {
    xcb_window_t right = 0, below = 0;
    const xcb_visualtype_t* visual = nullptr; // the window's, which its children share
};

// The visual of that id among the screens' depths; null when none has it.
const xcb_visualtype_t* findVisual(xcb_connection_t* c, xcb_visualid_t id)
{
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == id)
                    return visuals.data;
    return nullptr;
}

// The window's visual when its pixels are made from channel masks.
const xcb_visualtype_t* trueVisualOf(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const xcb_visualtype_t* visual = attributes ? findVisual(c, attributes->visual) : nullptr;
    std::free(attributes);
    if (!visual ||
        (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR))
        return nullptr;
    return visual;
}

std::map<WId, Beyond> beyond;

} // namespace

bool coverBeyond(QWidget* widget, const QSize& covered, const QColor& color)
{
    xcb_connection_t* c = connection();
    const WId window = widget->internalWinId();
    if (!c || !window)
        return false;
    Beyond& b = beyond[window];
    if (!b.visual)
        b.visual = trueVisualOf(c, xcb_window_t(window));
    if (!b.visual)
        return false; // a visual of colour maps: the game refuses such displays
    const uint32_t pixel = truePixel(color, b.visual->red_mask, b.visual->green_mask, b.visual->blue_mask);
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
    if (platform() != Platform::X11 || !window)
        return;
    watch()->watched.erase(window);
    beyond.erase(window); // its children go with it
}

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The property's value as bytes; empty when it is not set.
std::string property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 4096), nullptr);
    std::string value;
    if (reply && reply->type != XCB_ATOM_NONE)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

std::vector<uint32_t> words(const std::string& bytes)
{
    std::vector<uint32_t> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

// The process that the window is of: the X server's word where it has one,
// else the window's own (_NET_WM_PID), which any client may set and which
// counts only when the window names this machine (WM_CLIENT_MACHINE); 0
// when neither tells.
long processOf(xcb_connection_t* c, xcb_window_t window, bool serverTells, xcb_atom_t pidAtom,
               const std::string& host)
{
    if (serverTells)
        if (const long pid = processOfClient(c, window))
            return pid;
    const std::vector<uint32_t> pid = words(property(c, window, pidAtom, XCB_ATOM_CARDINAL));
    const std::string machine = property(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING).c_str();
    return !pid.empty() && !host.empty() && machine == host ? long(pid[0]) : 0;
}

} // namespace

bool bringForward(const std::function<bool(long pid)>& ofProcess)
{
    xcb_connection_t* c = qApp ? connection() : nullptr;
    if (!c)
        return false;
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST"), pidAtom = atom(c, "_NET_WM_PID"),
                     active = atom(c, "_NET_ACTIVE_WINDOW");
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    const bool serverTells = serverTellsProcesses(c);
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem; xcb_screen_next(&roots)) {
        const xcb_window_t root = roots.data->root;
        // The window manager's list of its windows, or without one the
        // windows on the screen.
        std::vector<uint32_t> windows = words(property(c, root, clientList, XCB_ATOM_WINDOW));
        const bool managed = !windows.empty();
        if (!managed) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
            if (tree)
                windows.assign(xcb_query_tree_children(tree),
                               xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        for (const xcb_window_t window : windows) {
            const long pid = processOf(c, window, serverTells, pidAtom, host);
            // A box is not the main window.
            if (pid <= 0 || !ofProcess(pid) ||
                !property(c, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).empty())
                continue;
            if (managed) {
                xcb_client_message_event_t event = {};
                event.response_type = XCB_CLIENT_MESSAGE;
                event.format = 32;
                event.window = window;
                event.type = active;
                event.data.data32[0] = 2; // asked for by the user, as by a taskbar
                event.data.data32[1] = XCB_CURRENT_TIME;
                xcb_send_event(c, 0, root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                               reinterpret_cast<const char*>(&event));
            } else {
                xcb_get_window_attributes_reply_t* attributes =
                    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
                const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
                if (!viewable)
                    continue;
                const uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
            }
            xcb_flush(c);
            return true;
        }
    }
    return false;
}
