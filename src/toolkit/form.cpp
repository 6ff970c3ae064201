// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/form.h"

#include <cmath>

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/screen.h"

// The posted event that carries out a window-system repaint request. It has
// low priority, as paints do: the events queued before it go first.
static const QEvent::Type PaintRequest = QEvent::Type(QEvent::registerEventType());

class FormWidget : public QWidget {
  public:
    explicit FormWidget(Form& form) : form_(form)
    {
        setFocusPolicy(Qt::NoFocus); // the form takes the focus only when asked to
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // The window system's repaint requests arrive at the native window;
        // Qt would answer them from its own copy without a paint event.
        if (event->type() == QEvent::Expose) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            const QRegion exposed = static_cast<QExposeEvent*>(event)->region();
            QT_WARNING_POP
            if (!exposed.isEmpty() && windowHandle() && windowHandle()->isExposed()) {
                form_.fitOuterSize();
                form_.invalidate(exposed);
            }
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            form_.fitOuterSize();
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
        painter.setClipRegion(event->region());
        const QImage& image = form_.canvas().image();
        if (image.devicePixelRatio() != devicePixelRatioF()) {
            // Moved to a screen of another density: draw everything anew there.
            form_.fitCanvas();
            form_.invalidate();
        }
        painter.drawImage(QPoint(0, 0), form_.canvas().image());
    }

    void resizeEvent(QResizeEvent* event) override
    {
        const QSize old = event->oldSize().isValid() ? event->oldSize() : QSize(0, 0);
        form_.fitCanvas();
        // What a larger window uncovers must be painted; the rest keeps its pixels.
        const QRegion uncovered = QRegion(rect()) - QRegion(QRect(QPoint(0, 0), old));
        if (!uncovered.isEmpty())
            form_.invalidate(uncovered);
    }

    void showEvent(QShowEvent*) override { form_.invalidate(QRegion()); }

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
        form_.end();
    }

  private:
    Form& form_;
    bool pressed_ = false;
};

// An X window can be destroyed from outside (xdotool windowclose, a crashed
// compositor); Qt would go on running without it. This ends the program the
// orderly way instead, and keeps quiet the errors that Qt's last requests to
// the vanished window bring.
class DestructionWatch : public QAbstractNativeEventFilter {
  public:
    DestructionWatch(Form& form, QWidget* widget) : form_(form), widget_(widget), window_(widget->winId()) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_DESTROY_NOTIFY &&
            reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window_) {
            destroyed_ = true;
            QMetaObject::invokeMethod(
                widget_, [form = &form_] { form->end(); }, Qt::QueuedConnection);
        }
        return kind == 0 && destroyed_ &&
               reinterpret_cast<xcb_generic_error_t*>(event)->resource_id == window_;
    }

  private:
    Form& form_;
    QWidget* widget_;
    WId window_;
    bool destroyed_ = false;
};

// The native window is made only when the window is shown: made before the
// first move, it would be placed by its client area and not by its frame.
Form::Form() : widget_(new FormWidget(*this)), widgetOwner_(widget_), invalid_(std::make_unique<QRegion>())
{
    widget_->setAutoFillBackground(false);
    setColor(color_);
}

Form::~Form()
{
    if (destructionWatch_)
        QCoreApplication::instance()->removeNativeEventFilter(destructionWatch_.get());
    if (mainForm() == this)
        setMainForm(nullptr);
    // The controls' widgets are children of the window and go with it; the
    // Button and Label objects of a derived form are already gone.
    widgetOwner_.reset();
}

QWidget* Form::widget() const { return widget_; }

void Form::watchForDestruction()
{
    destructionWatch_ = std::make_unique<DestructionWatch>(*this, widget_);
    QCoreApplication::instance()->installNativeEventFilter(destructionWatch_.get());
}

int Form::left() const { return widget_->x(); }
int Form::top() const { return widget_->y(); }
void Form::setLeft(int left) { widget_->move(left, widget_->y()); }
void Form::setTop(int top) { widget_->move(widget_->x(), top); }

void Form::setBounds(int left, int top, int outerWidth, int outerHeight)
{
    scale_ = scaleToFit(outerWidth, outerHeight);
    outerWidth_ = qRound(outerWidth * scale_);
    outerHeight_ = qRound(outerHeight * scale_);
    widget_->move(left, top);
    widget_->resize(outerWidth_, outerHeight_); // until the frame is known
    fitCanvas();                                // a hidden window gets its resize event only when shown
    fitOuterSize();
}

bool Form::onAnyScreen() const
{
    const QRect outer(left(), top(), std::max(outerWidth_, 1), std::max(outerHeight_, 1));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(outer))
            return true;
    return false;
}

// The canvas covers the client area and never shrinks, so that what was
// drawn survives the window being made smaller and larger again.
void Form::fitCanvas()
{
    const QSize size = canvas_.image().deviceIndependentSize().toSize();
    canvas_.resize(std::max(widget_->width(), size.width()), std::max(widget_->height(), size.height()),
                   widget_->devicePixelRatioF(), scale_);
}

// Edges rounded as the canvas rounds them, so that a control lands where
// the canvas would draw the same rectangle.
QRect Form::toWindow(int left, int top, int width, int height) const
{
    const int x = qRound(left * scale_), y = qRound(top * scale_);
    return QRect(x, y, qRound((left + width) * scale_) - x, qRound((top + height) * scale_) - y);
}

// The window manager's frame is known only once the window is on the screen;
// then, once, the client area is sized so that frame and client make the
// outer size. Later frames (a maximised one, say) are the user's business.
void Form::fitOuterSize()
{
    if (outerFitted_ || outerWidth_ == 0 || !widget_->isVisible() || !widget_->windowHandle())
        return;
    const QMargins frame = widget_->windowHandle()->frameMargins();
    if (frame.isNull())
        return; // no frame yet, or none at all: the client is the whole window
    outerFitted_ = true;
    const bool asSet = widget_->size() == QSize(outerWidth_, outerHeight_);
    const Qt::WindowStates byUser = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!asSet || (widget_->windowState() & byUser))
        return; // resized or maximised already: leave it as the user has it
    widget_->resize(outerWidth_ - frame.left() - frame.right(), outerHeight_ - frame.top() - frame.bottom());
    keepOnScreen();
}

// A window shrunk to fit its screen is also kept on it, frame included
// once the frame is known.
void Form::keepOnScreen()
{
    if (scale_ >= 1)
        return;
    const QRect frame = widget_->frameGeometry();
    int left = frame.x(), top = frame.y();
    keepInRoom(left, top, outerWidth_, outerHeight_);
    if (left != frame.x() || top != frame.y())
        widget_->move(left, top);
}

void Form::setColor(TColor color)
{
    color_ = color;
    backgroundBrush_ = color;
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    widget_->setPalette(palette);
    invalidate();
}

// Out of line, so that a busy wait made of these calls is never optimised away.
void Form::setBackgroundBrushColor(TColor color) { backgroundBrush_ = color; }

void Form::setCaption(const std::string& caption) { widget_->setWindowTitle(toQString(caption)); }

void Form::setFont(const Font& font) { widget_->setFont(toQFont(font, scale_)); }

void Form::setIcon(const std::string& resource) { widget_->setWindowIcon(QIcon(toQString(resource))); }

void Form::create()
{
    if (onCreate)
        runHandler([this] { onCreate(this); });
}

void Form::show()
{
    if (ended_)
        return;
    keepOnScreen();
    if (!widget_->windowHandle()) {
        widget_->winId(); // the native window, so that its exposes can be watched
        widget_->windowHandle()->installEventFilter(widget_);
        watchForDestruction();
    }
    widget_->show();
    fitOuterSize();
    widget_->activateWindow(); // without a window manager nothing else would
}

void Form::end()
{
    if (ended_)
        return;
    ended_ = true;
    if (onHide) {
        try {
            onHide(this);
        } catch (const ProgramEnd&) {
        } catch (...) {
            const std::string error = currentErrorText();
            showCanvas(true);
            reportError(error);
        }
    }
    widget_->hide();
    QCoreApplication::quit();
}

void Form::invalidate() { invalidate(QRegion(QRect(QPoint(0, 0), widget_->size()))); }

void Form::invalidate(int x, int y, int width, int height)
{
    const int left = int(std::floor(x * scale_)), top = int(std::floor(y * scale_));
    invalidate(QRegion(left, top, int(std::ceil((x + width) * scale_)) - left,
                       int(std::ceil((y + height) * scale_)) - top));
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

void Form::showCanvas(bool now)
{
    if (!canvas_.dirty())
        return;
    int left, top, right, bottom;
    canvas_.takeDirty(left, top, right, bottom);
    const QRect changed(left, top, right - left, bottom - top);
    if (now)
        widget_->repaint(changed);
    else
        widget_->update(changed);
}

void Form::takeFocus() { widget_->setFocus(Qt::OtherFocusReason); }

bool Form::holdsFocus() const { return widget_->focusWidget() == widget_ || !widget_->focusWidget(); }

static std::vector<Button*> inTabOrder(std::vector<Button*> buttons)
{
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const Button* a, const Button* b) { return a->tabOrder() < b->tabOrder(); });
    return buttons;
}

void Form::focusNextButton(Button* from, int step)
{
    const auto order = inTabOrder(buttons_);
    const int count = int(order.size());
    const int start = int(std::find(order.begin(), order.end(), from) - order.begin());
    for (int i = 1; i <= count; ++i) {
        Button* next = order[size_t(((start + step * i) % count + count) % count)];
        if (next->canFocus()) {
            next->setFocus();
            return;
        }
    }
}

void Form::focusFirstButton(int step)
{
    const auto order = inTabOrder(buttons_);
    if (order.empty())
        return;
    focusNextButton(step > 0 ? order.back() : order.front(), step);
}
