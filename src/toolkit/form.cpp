// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/form.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/endings.h"
#include "platform/x11.h"
#include "toolkit/accessibility_p.h"
#include "toolkit/error_box_p.h"
#include "toolkit/fonts_p.h"
#include "toolkit/guard.h"
#include "toolkit/qt_bridge_p.h"
#include "toolkit/screen_p.h"
#include "toolkit/test_seam.h"

// The posted events that carry out a window-system repaint request and
// bring what the program drew to the screen. They have low priority, as
// paints do: the events queued before them go first.
static const QEvent::Type PaintRequest = QEvent::Type(QEvent::registerEventType());
static const QEvent::Type ShowRequest = QEvent::Type(QEvent::registerEventType());

class FormWidget : public QWidget {
  public:
    explicit FormWidget(Form& form) : form_(form)
    {
        installAccessibility(); // before anything asks how this window reads
        markAsWindow(this);
        setFocusPolicy(Qt::NoFocus); // the form takes the focus only when asked to
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // The window system's repaint requests arrive at the native window;
        // Qt would answer them from its own copy without a paint event. A
        // window that comes into view is repainted whole; one in view is sent
        // the area to repaint as a paint event (then, unless taken, as an
        // expose with the same area).
        if (event->type() == QEvent::Expose) {
            const bool exposed = windowHandle() && windowHandle()->isExposed();
            if (exposed && !exposed_) {
                form_.seeFrame();
                form_.invalidate();
            }
            exposed_ = exposed;
        } else if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            if (!region.isEmpty() && exposed_) {
                form_.seeFrame();
                form_.invalidate(region);
            }
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            form_.seeFrame();
        }
        return false;
    }

  protected:
    bool event(QEvent* event) override
    {
        if (event->type() == PaintRequest) {
            form_.paintPending();
            return true;
        }
        if (event->type() == ShowRequest) {
            form_.showPosted_ = false;
            form_.showCanvas();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                form_.focusFirstButton(key->key() == Qt::Key_Tab ? 1 : -1);
                return true;
            }
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QImage& image = form_.canvas().image();
        if (image.devicePixelRatio() != devicePixelRatioF()) {
            // Moved to a screen of another density: draw everything anew there.
            form_.fitCanvas();
            form_.invalidate();
        }
        const QImage& shown = form_.canvas().image();
        if (shown.devicePixelRatio() == 1) {
            // Rectangle by rectangle: the labels are cut out of the region,
            // and under a clip of several rectangles QPainter would blend
            // the image span by span on a pool of threads; within one it
            // copies the rows.
            for (const QRect& r : event->region()) {
                painter.setClipRect(r);
                painter.drawImage(QPoint(0, 0), shown);
            }
            painter.setClipping(false); // the region itself still clips
        } else {
            painter.setClipRegion(event->region());
            painter.drawImage(QPoint(0, 0), shown);
        }
        // Beyond what the game draws, the window's colour, unless the
        // window system fills it (platform/x11.h).
        if (form_.beyondCovered_)
            return;
        const QRegion beyond = event->region() - QRect(QPoint(0, 0), shown.deviceIndependentSize().toSize());
        for (const QRect& r : beyond)
            painter.fillRect(r, toQColor(form_.color()));
    }

    void resizeEvent(QResizeEvent* event) override
    {
        form_.seeFrame(); // the frame's place changes with its extents
        const QSize old = event->oldSize().isValid() ? event->oldSize() : QSize(0, 0);
        form_.fitCanvas();
        // What a larger window uncovers must be painted; the rest keeps its pixels.
        const QRegion uncovered = QRegion(rect()) - QRegion(QRect(QPoint(0, 0), old));
        if (!uncovered.isEmpty())
            form_.invalidate(uncovered);
    }

    void showEvent(QShowEvent*) override
    {
        form_.seeFrame();
        form_.invalidate(QRegion());
    }

    void moveEvent(QMoveEvent*) override { form_.seeFrame(); }

    void keyPressEvent(QKeyEvent* event) override
    {
        event->accept();
        if (!form_.onKeyDown)
            return;
        Word key = virtualKey(*event);
        const ShiftState shift = shiftState(event->modifiers());
        runHandler([&] { form_.onKeyDown(&form_, key, shift); });
    }

    void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool click =
            pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        pressed_ = false;
        if (click && form_.onClick)
            runHandler([&] { form_.onClick(&form_); });
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        form_.endOrderly();
    }

  private:
    Form& form_;
    bool pressed_ = false;
    bool exposed_ = false; // the native window in view, as its last expose said
};

// The native window is made only when the window is shown: made before the
// first move, it would be placed by its client area and not by its frame.
Form::Form()
    : widget_(new FormWidget(*this)), widgetOwner_(widget_), invalid_(std::make_unique<QRegion>()),
      words_(std::make_unique<CanvasWords>(widget_, [this](int left, int top, int width, int height) {
          return toWindow(left, top, width, height);
      }))
{
    widget_->setAutoFillBackground(false);
    setColor(color_);
    // What a handler draws reaches the screen once the handler is over; what
    // is drawn outside one waits for its showCanvas.
    canvas_.drawn_ = [this] {
        if (insideHandler())
            postShow();
    };
}

Form::~Form()
{
    forgetWindow(widget_);
    if (main_) {
        guardEnding({});
        handLastSave({});
        setBoxParent(nullptr);
    }
    // The controls' widgets are children of the window and go with it; the
    // Button and Label objects of a derived form are already gone.
    words_.reset();
    widgetOwner_.reset();
}

void Form::makeMain()
{
    main_ = true;
    // What it drew is on the screen before a box stands over it; without
    // the display, nothing is asked of the window system.
    setBoxParent(widget_, [this] {
        if (!place_.windowSystemLost())
            showCanvas();
    });
    guardEnding({[this] { return ended(); }, [this] { endOrderly(); }});
    handLastSave({[this] { endWithoutWindowSystem(); }, insideHandler});
}

QWidget* Form::widget() const { return widget_; }

// Where the window system has the frame now. QWidget keeps the frame's
// extents of its last move or resize, which under a window manager that
// changes them just after (openbox's maximised frame has no border) stay
// stale; the native window's are those of its last configure.
QPoint Form::framePosition() const
{
    const QWindow* native = widget_->windowHandle();
    return native && widget_->isVisible() ? native->framePosition() : widget_->pos();
}

int Form::left() const { return place_.left(framePosition().x()); }

int Form::top() const { return place_.top(framePosition().y()); }

static FrameMargins frameMargins(const QMargins& m) { return {m.left(), m.top(), m.right(), m.bottom()}; }

FrameSeen Form::frameSeen() const
{
    const QWindow* native = widget_->windowHandle();
    const bool shown = native && widget_->isVisible();
    const QPoint at = framePosition();
    const Qt::WindowStates byUser = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    return {shown,
            at.x(),
            at.y(),
            shown ? frameMargins(native->frameMargins()) : FrameMargins{},
            widget_->width(),
            widget_->height(),
            bool(widget_->windowState() & byUser)};
}

void Form::seeFrame() { apply(place_.see(frameSeen())); }

void Form::apply(const WindowChange& change)
{
    if (change.rescale)
        rescale(true);
    if (change.resize)
        widget_->resize(change.client.width, change.client.height);
    if (change.move.move)
        widget_->move(change.move.left, change.move.top);
}

void Form::setLeft(int left)
{
    apply(place_.setPosition(left, top()));
    seeFrame();
}

void Form::setTop(int top)
{
    apply(place_.setPosition(left(), top));
    seeFrame();
}

void Form::setBounds(int left, int top, int outerWidth, int outerHeight)
{
    place_.setScreens(screensNow());
    const WindowChange change = place_.setBounds(left, top, outerWidth, outerHeight);
    widget_->move(change.move.left, change.move.top);
    rescale(change.rescale);
    seeFrame();
}

// The design sizes at the scale, with the controls' when it changed: set
// again at the same one, a label not yet given its font would load a face
// nothing shows.
void Form::rescale(bool controls)
{
    const WindowSize outer = place_.outerSize();
    widget_->resize(outer.width, outer.height); // until the frame is known
    widget_->setFont(toQFont(font_, scale()));
    if (controls)
        for (Control* control : controls_)
            control->applyScale();
    fitCanvas(); // a hidden window gets its resize event only when shown
    invalidate();
}

Control::Control(Form& owner) : owner_(owner) { owner.addControl(this); }
Control::~Control() { owner_.removeControl(this); }

void Form::removeControl(Control* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// The keyboard focus to the window itself, away from its buttons.
void Form::takeFocus() { widget_->setFocus(Qt::OtherFocusReason); }

// Controls of one tab order keep the order they were made in: the place
// made is the second key. Not std::stable_sort, whose buffer libstdc++ 12
// takes through get_temporary_buffer, deprecated, which clang 19 reports.
std::vector<Control*> Form::inTabOrder() const
{
    std::vector<std::pair<int, size_t>> keys;
    for (size_t i = 0; i < controls_.size(); ++i)
        keys.emplace_back(controls_[i]->tabOrder(), i);
    std::sort(keys.begin(), keys.end());
    std::vector<Control*> order;
    for (const auto& [tabOrder, made] : keys)
        order.push_back(controls_[made]);
    return order;
}

void Form::focusNextButton(const Control* from, int step)
{
    const auto order = inTabOrder();
    const int count = int(order.size());
    const int start = int(std::find(order.begin(), order.end(), from) - order.begin());
    for (int i = 1; i <= count; ++i) {
        Control* next = order[size_t(((start + step * i) % count + count) % count)];
        if (next->canFocus()) {
            next->setFocus();
            return;
        }
    }
}

void Form::focusFirstButton(int step)
{
    const auto order = inTabOrder();
    if (order.empty())
        return;
    focusNextButton(step > 0 ? order.back() : order.front(), step);
}

// The canvas covers what the game draws, the window's design size at its
// scale, whatever size the window is given: a window made huge costs no
// memory, and what was drawn survives it being made smaller again.
void Form::fitCanvas()
{
    const WindowSize outer = place_.outerSize();
    const QSize size = outer.width > 0 ? QSize(outer.width, outer.height) : widget_->size();
    canvas_.resize(size.width(), size.height(), widget_->devicePixelRatioF(), scale());
    coverBeyondCanvas();
}

void Form::coverBeyondCanvas()
{
    beyondCovered_ = coverBeyond(widget_, canvas_.image().size(), toQColor(color_));
}

// Edges rounded as the canvas rounds them, so that a control lands where
// the canvas would draw the same rectangle.
QRect Form::toWindow(int left, int top, int width, int height) const
{
    const double scale = this->scale();
    const int x = qRound(left * scale), y = qRound(top * scale);
    return QRect(x, y, qRound((left + width) * scale) - x, qRound((top + height) * scale) - y);
}

void Form::setLeastClientSize(int width, int height) { place_.setLeastClientSize(width, height); }

void Form::setColor(TColor color)
{
    color_ = color;
    backgroundBrush_ = color;
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    widget_->setPalette(palette);
    if (beyondCovered_)
        coverBeyondCanvas();
    invalidate();
}

// Out of line, so that a busy wait made of these calls is never optimised away.
void Form::setBackgroundBrushColor(TColor color) { backgroundBrush_ = color; }

void Form::setCaption(const std::string& caption) { widget_->setWindowTitle(toQString(caption)); }

void Form::setFont(const Font& font)
{
    font_ = font;
    widget_->setFont(toQFont(font, scale()));
}

// The picture read by the reader of the format its suffix names.
void Form::setIcon(const std::string& resource)
{
    const QString name = toQString(resource);
    QImageReader reader(name, QFileInfo(name).suffix().toLatin1());
    widget_->setWindowIcon(QIcon(QPixmap::fromImage(readImage(reader))));
}

void Form::create()
{
    if (onCreate)
        runHandler([this] { onCreate(this); });
}

void Form::show()
{
    if (ended_)
        return;
    // On the monitor that holds the position asked for, at that monitor's
    // scale; where the platform places windows itself, where it puts it.
    place_.setScreens(screensNow());
    apply(place_.open());
    seeFrame();
    if (!widget_->windowHandle()) {
        widget_->winId(); // the native window, so that its exposes can be watched
        widget_->windowHandle()->installEventFilter(widget_);
        onDestroyedFromOutside(widget_, [this] {
            place_.loseWindow();
            endOrderly();
        });
        coverBeyondCanvas();
    }
    widget_->show();
    seeFrame();
    widget_->activateWindow(); // without a window manager nothing else would
}

void Form::runOnHide()
{
    if (!onHide)
        return;
    try {
        onHide(this);
    } catch (const ProgramEnd&) {
    } catch (...) {
        endFailed_ = true;
        reportError(currentErrorText());
    }
}

// exit() and not quit(): it ends every event loop, a box's too, and also
// before the main loop has begun, when quit() would be ignored.
void Form::endOrderly()
{
    if (ended_)
        return;
    ended_ = true;
    runOnHide();
    widget_->hide();
    QCoreApplication::exit(0);
}

void Form::endWithoutWindowSystem()
{
    if (ended_)
        return;
    ended_ = true;
    stopShowingBoxes(); // nobody may be at the screen to answer one
    place_.loseWindowSystem();
    runOnHide();
}

void Form::invalidate() { invalidate(QRegion(QRect(QPoint(0, 0), widget_->size()))); }

void Form::invalidate(int x, int y, int width, int height)
{
    const double scale = this->scale();
    const int left = int(std::floor(x * scale)), top = int(std::floor(y * scale));
    invalidate(QRegion(left, top, int(std::ceil((x + width) * scale)) - left,
                       int(std::ceil((y + height) * scale)) - top));
}

void Form::invalidate(const QRegion& region)
{
    *invalid_ += region;
    if (invalid_->isEmpty() || paintPosted_ || !widget_->isVisible())
        return; // a hidden window is painted when it is shown
    paintPosted_ = true;
    QCoreApplication::postEvent(widget_, new QEvent(PaintRequest), Qt::LowEventPriority);
}

void Form::paintPending()
{
    paintPosted_ = false;
    if (invalid_->isEmpty() || !widget_->isVisible() || ended_)
        return;
    const QRegion region = *invalid_ & QRect(QPoint(0, 0), canvas_.image().deviceIndependentSize().toSize());
    *invalid_ = QRegion();
    canvas_.clipTo(region);
    canvas_.fill(region, backgroundBrush_);
    if (onPaint)
        runHandler([this] { onPaint(this); });
    canvas_.unclip();
    widget_->update(region);
}

// A text's place: its corner, the width the canvas gives it and a line's height.
PlacedText Form::placed(const DrawnText& drawn) const
{
    return {drawn.x, drawn.y, canvas_.textWidth(drawn.text), canvas_.lineHeight(), drawn.text};
}

void Form::tellStatus(const DrawnText& line) { words_->status(placed(line)); }

void Form::tellList(const DrawnText& title, const std::vector<DrawnText>& rows, int marked)
{
    std::vector<PlacedText> placedRows;
    for (const DrawnText& row : rows)
        placedRows.push_back(placed(row));
    words_->list(placed(title), placedRows, marked);
}

// At the next chance, once the handler that drew is over.
void Form::postShow()
{
    if (showPosted_)
        return;
    showPosted_ = true;
    QCoreApplication::postEvent(widget_, new QEvent(ShowRequest), Qt::LowEventPriority);
}

void Form::showCanvas()
{
    if (!canvas_.dirty())
        return;
    int left, top, right, bottom;
    canvas_.takeDirty(left, top, right, bottom);
    widget_->repaint(QRect(left, top, right - left, bottom - top));
}

void TestSeam::makeMain(Form& form) { form.makeMain(); }
QWidget* TestSeam::widget(const Form& form) { return form.widget(); }

bool TestSeam::holdsFocus(const Form& form)
{
    const QWidget* window = form.widget();
    return window->focusWidget() == window || !window->focusWidget();
}
