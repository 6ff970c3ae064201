// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/form.h"

#include <cmath>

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

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/error_box.h"
#include "toolkit/fonts.h"
#include "toolkit/guard.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/screen.h"
#include "toolkit/x11.h"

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
        // Qt would answer them from its own copy without a paint event. A
        // window that comes into view is repainted whole; one in view is sent
        // the area to repaint as a paint event (then, unless taken, as an
        // expose with the same area).
        if (event->type() == QEvent::Expose) {
            const bool exposed = windowHandle() && windowHandle()->isExposed();
            if (exposed && !exposed_) {
                form_.fitOuterSize();
                form_.invalidate();
            }
            exposed_ = exposed;
        } else if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            if (!region.isEmpty() && exposed_) {
                form_.fitOuterSize();
                form_.invalidate(region);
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
        // window system fills it (toolkit/x11.h).
        if (form_.beyondCovered_)
            return;
        const QRegion beyond = event->region() - QRect(QPoint(0, 0), shown.deviceIndependentSize().toSize());
        for (const QRect& r : beyond)
            painter.fillRect(r, toQColor(form_.color()));
    }

    void resizeEvent(QResizeEvent* event) override
    {
        form_.notePosition(); // the frame's place changes with its extents
        const QSize old = event->oldSize().isValid() ? event->oldSize() : QSize(0, 0);
        form_.fitCanvas();
        // What a larger window uncovers must be painted; the rest keeps its pixels.
        const QRegion uncovered = QRegion(rect()) - QRegion(QRect(QPoint(0, 0), old));
        if (!uncovered.isEmpty())
            form_.invalidate(uncovered);
    }

    void showEvent(QShowEvent*) override
    {
        form_.notePosition();
        form_.invalidate(QRegion());
    }

    void moveEvent(QMoveEvent*) override { form_.notePosition(); }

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
    bool exposed_ = false; // the native window in view, as its last expose said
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
    forgetWindow(widget_);
    if (mainForm() == this)
        setMainForm(nullptr);
    // The controls' widgets are children of the window and go with it; the
    // Button and Label objects of a derived form are already gone.
    widgetOwner_.reset();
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

// Far beyond any screen, and still nowhere near the limits of Qt's arithmetic.
static int sane(int position) { return std::clamp(position, -(1 << 24), 1 << 24); }

void Form::setLeft(int left)
{
    place_.ask(left, this->top());
    if (place_.placed())
        moveTo(sane(left), top());
    notePosition();
}

void Form::setTop(int top)
{
    place_.ask(this->left(), top);
    if (place_.placed())
        moveTo(left(), sane(top));
    notePosition();
}

void Form::moveTo(int left, int top)
{
    place_.moved(left, top);
    widget_->move(left, top);
}

// The hidden frame's rule is toolkit/placement.h's; it counts only where the
// platform places windows and reports their frames.
void Form::measureHiddenFrame()
{
    if (place_.hiddenSettled() || !place_.placed() || !widget_->windowHandle() || !platformPlacesWindows())
        return;
    const QPoint frame = framePosition();
    place_.measureHiddenFrame(frame.x(), frame.y(), frameMargins(widget_->windowHandle()->frameMargins()));
}

void Form::notePosition()
{
    measureHiddenFrame();
    const QPoint frame = framePosition();
    place_.note(frame.x(), frame.y());
}

void Form::setBounds(int left, int top, int outerWidth, int outerHeight)
{
    place_.setDesign(left, top);
    place_.ask(left, top);
    designWidth_ = outerWidth;
    designHeight_ = outerHeight;
    const double scale =
        boundsScale(platformPlacesWindows(), placeWindow(left, top, outerWidth, outerHeight, left, top).scale,
                    scaleToFit(outerWidth, outerHeight));
    moveTo(sane(left), sane(top));
    notePosition();
    rescale(scale);
    fitOuterSize();
}

// Design sizes at a new scale, the controls' with them. Until the window
// is placed, the scale is that of the monitor its design position is on.
void Form::rescale(double scale)
{
    const bool changed = scale != scale_;
    scale_ = scale;
    const WindowSize outer = sizeAtScale(designWidth_, designHeight_, scale);
    outerWidth_ = outer.width;
    outerHeight_ = outer.height;
    widget_->resize(outerWidth_, outerHeight_); // until the frame is known
    widget_->setFont(toQFont(font_, scale_));
    // Controls are set at the scale of their time; set again at the same
    // one, a label not yet given its font would load a face nothing shows.
    if (changed)
        for (Control* control : controls_)
            control->applyScale();
    fitCanvas(); // a hidden window gets its resize event only when shown
    invalidate();
}

// On the monitor that holds the position asked for, at that monitor's
// scale; where the platform places windows itself, where it puts it.
void Form::placeOnScreen()
{
    const Placement at =
        placeWindow(left(), top(), designWidth_, designHeight_, place_.designLeft(), place_.designTop());
    const Opening opening = openOnScreen(place_.placed(), platformPlacesWindows(), scale_, at.scale);
    if (!opening.place)
        return;
    if (opening.rescale)
        rescale(at.scale);
    moveTo(at.left, at.top);
    place_.place();
    notePosition();
}

void Form::removeControl(Control* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// The canvas covers what the game draws, the window's design size at its
// scale, whatever size the window is given: a window made huge costs no
// memory, and what was drawn survives it being made smaller again.
void Form::fitCanvas()
{
    const QSize size = outerWidth_ > 0 ? QSize(outerWidth_, outerHeight_) : widget_->size();
    canvas_.resize(size.width(), size.height(), widget_->devicePixelRatioF(), scale_);
    coverBeyondCanvas();
}

void Form::coverBeyondCanvas() { beyondCovered_ = coverBeyond(widget_, canvas_.image().size(), color_); }

// Edges rounded as the canvas rounds them, so that a control lands where
// the canvas would draw the same rectangle.
QRect Form::toWindow(int left, int top, int width, int height) const
{
    const int x = qRound(left * scale_), y = qRound(top * scale_);
    return QRect(x, y, qRound((left + width) * scale_) - x, qRound((top + height) * scale_) - y);
}

// Once, when the frame is first known: toolkit/placement.h's rule.
void Form::fitOuterSize()
{
    if (outerFitted_ || outerWidth_ == 0 || !widget_->isVisible() || !widget_->windowHandle())
        return;
    const Qt::WindowStates byUser = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    const FrameFit fit = fitFirstFrame(
        outerWidth_, outerHeight_, widget_->width(), widget_->height(), bool(widget_->windowState() & byUser),
        frameMargins(widget_->windowHandle()->frameMargins()), qRound(leastClientWidth_ * scale_),
        qRound(leastClientHeight_ * scale_));
    if (fit.step == FrameFit::Wait)
        return;
    outerFitted_ = true;
    if (fit.step == FrameFit::Leave)
        return;
    widget_->resize(fit.client.width, fit.client.height);
    keepOnScreen();
}

// A window shrunk to fit its screen is also kept on it, frame included
// once the frame is known: the room is toolkit/screen.h's, the move
// toolkit/placement.h's.
void Form::keepOnScreen()
{
    const QRect frame = widget_->frameGeometry();
    int left = frame.x(), top = frame.y();
    keepInRoom(left, top, outerWidth_, outerHeight_);
    const Move move =
        keptOnScreen(scale_, frame.x(), frame.y(), left, top, place_.hiddenLeft(), place_.hiddenTop());
    if (move.move)
        moveTo(move.left, move.top);
}

void Form::setLeastClientSize(int width, int height)
{
    leastClientWidth_ = width;
    leastClientHeight_ = height;
}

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
    widget_->setFont(toQFont(font, scale_));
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
    placeOnScreen();
    if (!widget_->windowHandle()) {
        widget_->winId(); // the native window, so that its exposes can be watched
        widget_->windowHandle()->installEventFilter(widget_);
        onDestroyedFromOutside(widget_, [this] { end(); });
        coverBeyondCanvas();
    }
    widget_->show();
    fitOuterSize();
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
        const std::string error = currentErrorText();
        if (!place_.windowSystemLost())
            showCanvas(true);
        reportError(error);
    }
}

// exit() and not quit(): it ends every event loop, a box's too, and also
// before the main loop has begun, when quit() would be ignored.
void Form::end()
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
    place_.loseWindowSystem();
    runOnHide();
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
