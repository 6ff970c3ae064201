// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/controls.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "toolkit/accessibility.h"
#include "toolkit/fonts.h"
#include "toolkit/form.h"
#include "toolkit/guard.h"
#include "toolkit/qt_bridge.h"
#include "toolkit/test_seam.h"

// Backs the toolkit's Label and Button with Qt widgets that are children of the owner form's
// widget. Each control keeps its position and font in design units and turns them into window
// units through the form, so applyScale can redo both from the kept values. A key press on a
// button goes through ButtonWidget's event and keyDown to the form's focus order, a click or
// onKeyDown, while Qt's clicked signal leads to onClick.
class LabelWidget : public QLabel {
  public:
    explicit LabelWidget(QWidget* parent) : QLabel(parent) { markAsLabel(this); }

  protected:
    // A click on a label is not a click on the window.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

Label::Label(Form& owner) : Control(owner), widget_(new LabelWidget(owner.widget()))
{
    widget_->setAutoFillBackground(true);
    widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget_->setContentsMargins(0, 0, 0, 0);
    widget_->setMargin(0);
    widget_->setIndent(0);
}

// The label deletes its widget although that has a Qt parent: the widget then leaves the parent's
// children, so it is not deleted twice. The label must therefore go before the form's widget does.
Label::~Label() { delete widget_; }

// The size given is the one the design's fonts give; the box follows the
// text in the fonts at hand, from the same top-left corner.
void Label::setBounds(int left, int top, int, int)
{
    left_ = left;
    top_ = top;
    widget_->move(owner_.toWindow(left, top, 0, 0).topLeft());
    fitText();
}

// The font goes first because setBounds ends in fitText, which measures the widget's current font.
// The zero sizes are ignored.
void Label::applyScale()
{
    widget_->setFont(toQFont(font_, owner_.scale()));
    setBounds(left_, top_, 0, 0);
}

void Label::setCaption(const std::string& caption)
{
    widget_->setText(toQString(caption));
    fitText();
}

void Label::setFont(const Font& font)
{
    font_ = font;
    widget_->setFont(toQFont(font, owner_.scale()));
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::WindowText, toQColor(font.color));
    widget_->setPalette(palette);
    fitText();
}

// A label sizes itself to its text; the place it gives up is repainted.
void Label::fitText()
{
    const QFontMetrics metrics(widget_->font());
    const QString text = widget_->text();
    // An italic last glyph may reach past the advance.
    const int width = std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
    // The text's baseline where the design's line metrics put it.
    const LineMetrics line = lineMetrics(widget_->font());
    // With a design ascent of 15 and descent of 4 against a font's 12 and 3, above is 3 and the
    // height 3 + 12 + 4 = 19. A font taller than the design gets no space above and is not cut
    // off.
    const int above = std::max(0, line.ascent - metrics.ascent());
    widget_->setContentsMargins(0, above, 0, 0);
    // Taken before the resize, so that the subtraction below leaves just the strip given up:
    // shrinking from 80 to 60 wide at one height repaints 20, and growing repaints nothing.
    const QRect old = widget_->geometry();
    widget_->resize(width, above + metrics.ascent() + std::max(line.descent, metrics.descent()));
    if (visible())
        owner_.invalidate(QRegion(old) - QRegion(widget_->geometry()));
}

void Label::setVisible(bool visible)
{
    // Asked relative to the form's widget, so the answer holds even while the form itself is not
    // on the screen.
    if (visible == widget_->isVisibleTo(owner_.widget()))
        return;
    widget_->setVisible(visible);
    owner_.invalidate(QRegion(widget_->geometry()));
}

bool Label::visible() const { return widget_->isVisibleTo(owner_.widget()); }

// The leading :: reaches the free function; without it the name would find this member.
void Label::setAlert(bool alert) { ::setAlert(widget_, alert); }

class ButtonWidget : public QPushButton {
  public:
    ButtonWidget(Button& button, QWidget* parent) : QPushButton(parent), button_(button)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAutoDefault(false);
        setDefault(false);
    }

  protected:
    // Key presses are caught here and not in keyPressEvent, because QWidget::event uses Tab to
    // move the focus before that handler would see it.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return keyDown(*static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space)
                QPushButton::event(event); // the click comes on release
            event->accept();
            return true;
        }
        return QPushButton::event(event);
    }

    // The button that holds the keyboard focus shows it with a dotted
    // rectangle inside, however the focus came and whatever the style: most
    // styles draw their cue only after the keyboard moved the focus, and
    // some never do.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.state &= ~QStyle::State_HasFocus; // one cue, ours
        painter.drawControl(QStyle::CE_PushButton, option);
        if (!hasFocus())
            return;
        QPen pen(palette().color(QPalette::ButtonText), 1, Qt::CustomDashLine);
        pen.setDashPattern({1, 1});
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The outline drawn is one pixel wider and higher than its rectangle, hence the extra 1.
        // On a 100 by 30 button it runs from 3 to 96 across and 3 to 26 down, leaving 3 pixels on
        // each side.
        painter.drawRect(rect().adjusted(focusInset, focusInset, -focusInset - 1, -focusInset - 1));
    }

  private:
    static constexpr int focusInset = 3;

    // Returns true on every path, so no key press travels on to the parent widget.
    bool keyDown(QKeyEvent& event)
    {
        event.accept();
        switch (event.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (event.key() != Qt::Key_Tab || !(event.modifiers() & Qt::ShiftModifier)) {
                button_.owner().focusNextButton(&button_, 1);
                return true;
            }
            [[fallthrough]];
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Up:
            button_.owner().focusNextButton(&button_, -1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
                click();
            return true;
        default:
            break;
        }
        if (button_.onKeyDown) {
            Word key = virtualKey(event);
            const ShiftState shift = shiftState(event.modifiers());
            // The handler may destroy this button. The pointer then turns null and must be tested
            // before button_ or the event code below is touched.
            QPointer<ButtonWidget> self(this);
            runHandler([&] { button_.onKeyDown(&button_, key, shift); });
            if (!self || button_.owner().ended())
                return true;
        }
        if (event.key() == Qt::Key_Space)
            QPushButton::event(&event); // pressed now, clicked on release
        return true;
    }

    Button& button_;
};

Button::Button(Form& owner) : Control(owner), widget_(new ButtonWidget(*this, owner.widget()))
{
    QObject::connect(widget_, &QPushButton::clicked, [this] {
        // Tested at each click, so onClick may be set, replaced or left empty after construction.
        if (onClick)
            runHandler([this] { onClick(this); });
    });
}

Button::~Button() { delete widget_; }

void Button::setBounds(int left, int top, int width, int height)
{
    left_ = left, top_ = top, width_ = width, height_ = height;
    widget_->setGeometry(owner_.toWindow(left, top, width, height));
}

void Button::applyScale()
{
    widget_->setFont(toQFont(font_, owner_.scale()));
    setBounds(left_, top_, width_, height_);
}

void Button::setCaption(const std::string& caption) { widget_->setText(toQString(caption)); }

std::string Button::caption() const { return widget_->text().toStdString(); }

void Button::setFont(const Font& font)
{
    font_ = font;
    widget_->setFont(toQFont(font, owner_.scale()));
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::ButtonText, toQColor(font.color));
    widget_->setPalette(palette);
}

void Button::releaseFocus()
{
    if (focused())
        owner_.takeFocus();
}

void Button::setEnabled(bool enabled)
{
    // Must come before the widget is disabled: Qt would by then have moved the focus on, and
    // focused() would no longer be true here.
    if (!enabled)
        releaseFocus();
    widget_->setEnabled(enabled);
}

bool Button::enabled() const { return widget_->isEnabled(); }

void Button::setVisible(bool visible)
{
    if (visible == this->visible())
        return;
    if (!visible)
        releaseFocus();
    widget_->setVisible(visible);
    // A shown button paints itself; a hidden one leaves its place for the form to repaint.
    if (!visible) {
        owner_.invalidate(QRegion(widget_->geometry()));
    }
}

bool Button::visible() const { return widget_->isVisibleTo(owner_.widget()); }

void Button::setFocus() { widget_->setFocus(Qt::OtherFocusReason); }

// Within its window, whether or not the window is active just now.
bool Button::focused() const { return owner_.widget()->focusWidget() == widget_; }

bool Button::canFocus() const { return visible() && enabled(); }

// Defined here because the conversion to QPushButton needs ButtonWidget's full definition, which
// the header only declares.
QPushButton* TestSeam::widget(const Button& button) { return button.widget_; }
QLabel* TestSeam::widget(const Label& label) { return label.widget_; }
