// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/accessibility.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include "toolkit/qt_bridge.h"
#include "toolkit/test_seam.h"

namespace {

// The marks the factory tells the toolkit's widgets by, set as each is made.
constexpr const char* windowMark = "toolkit-window";
constexpr const char* labelMark = "toolkit-label";
constexpr const char* alertMark = "toolkit-alert";

// The words of each window, by its widget.
std::map<const QObject*, CanvasWords*>& wordsOf()
{
    static std::map<const QObject*, CanvasWords*> words;
    return words;
}

std::function<void(QAccessibleInterface*, int)>& watcher()
{
    static std::function<void(QAccessibleInterface*, int)> watch;
    return watch;
}

void notify(QAccessibleInterface* node, QAccessible::Event what)
{
    if (watcher())
        watcher()(node, what);
    QAccessibleEvent event(node, what);
    QAccessible::updateAccessibility(&event);
}

} // namespace

// A node of the words: a text (the status, a row of the list) or the list,
// whose children are its rows. It has no object of its own: the cache of
// accessible interfaces holds it under its id until it is dropped.
struct CanvasWords::Node : QAccessibleInterface {
    Node(QWidget* window, Place place, QAccessible::Role role, Node* parent)
        : window_(window), place_(std::move(place)), role_(role), parent_(parent)
    {
        QAccessible::registerAccessibleInterface(this);
    }

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_->windowHandle(); }

    QAccessibleInterface* parent() const override
    {
        return parent_ ? parent_ : QAccessible::queryAccessibleInterface(window_);
    }
    int childCount() const override { return int(rows_.size()); }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < childCount() ? rows_[size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto it = std::find(rows_.begin(), rows_.end(), child);
        return it == rows_.end() ? -1 : int(it - rows_.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (Node* row : rows_)
            if (row->rect().contains(x, y))
                return row;
        return nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? name_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return role_; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !window_->isVisible();
        state.readOnly = true;
        state.selectable = role_ == QAccessible::ListItem;
        state.selected = marked_;
        return state;
    }

    // On the screen: the place drawn, in the window's pixels, from the
    // window's corner; a list spans its title and its rows.
    QRect rect() const override
    {
        QRect box = place_(left_, top_, width_, height_);
        box.moveTopLeft(window_->mapToGlobal(box.topLeft()));
        for (const Node* row : rows_)
            box |= row->rect();
        return box;
    }

    // Takes what was told; true when its text is new.
    bool take(const PlacedText& placed)
    {
        left_ = placed.x, top_ = placed.y, width_ = placed.width, height_ = placed.height;
        const QString name = toQString(placed.text);
        if (name == name_)
            return false;
        name_ = name;
        return true;
    }

    QWidget* window_;
    Place place_;
    QAccessible::Role role_;
    Node* parent_;
    std::vector<Node*> rows_; // a list's
    QString name_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool marked_ = false;
};

namespace {

// The cache deletes a node it is told to forget.
void drop(CanvasWords::Node* node)
{
    if (node)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(node));
}

// A window: a frame named by its title (QAccessibleWidget's name for a
// window), its controls and then the words of its canvas.
class WindowAccessible : public QAccessibleWidget {
  public:
    explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

    int childCount() const override { return QAccessibleWidget::childCount() + int(words().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int controls = QAccessibleWidget::childCount();
        if (index < controls)
            return QAccessibleWidget::child(index);
        const auto& nodes = words();
        return size_t(index - controls) < nodes.size() ? nodes[size_t(index - controls)] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto& nodes = words();
        const auto it = std::find(nodes.begin(), nodes.end(), child);
        if (it != nodes.end())
            return QAccessibleWidget::childCount() + int(it - nodes.begin());
        return QAccessibleWidget::indexOfChild(child);
    }

  private:
    const std::vector<CanvasWords::Node*>& words() const
    {
        static const std::vector<CanvasWords::Node*> none;
        const auto it = wordsOf().find(widget());
        return it == wordsOf().end() ? none : it->second->nodes();
    }
};

// A label, read by its text; an alert, announced when it shows, when so marked.
class LabelAccessible : public QAccessibleWidget {
  public:
    explicit LabelAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QAccessible::Role role() const override
    {
        return widget()->property(alertMark).toBool() ? QAccessible::AlertMessage : QAccessible::StaticText;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(windowMark).toBool())
        return new WindowAccessible(widget);
    if (widget->property(labelMark).toBool() && qobject_cast<QLabel*>(widget))
        return new LabelAccessible(widget);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(factory);
    installed = true;
}

void markAsWindow(QWidget* widget) { widget->setProperty(windowMark, true); }
void markAsLabel(QWidget* widget) { widget->setProperty(labelMark, true); }
void setAlert(QWidget* label, bool alert) { label->setProperty(alertMark, alert); }

CanvasWords::CanvasWords(QWidget* window, Place place) : window_(window), place_(std::move(place))
{
    wordsOf()[window] = this;
}

CanvasWords::~CanvasWords()
{
    wordsOf().erase(window_);
    if (list_)
        for (Node* row : list_->rows_)
            drop(row);
    drop(list_);
    drop(status_);
}

CanvasWords::Node* CanvasWords::newNode(int role, Node* parent)
{
    return new Node(window_, place_, QAccessible::Role(role), parent);
}

// A node joins the window's children.
void CanvasWords::appear(Node* node)
{
    nodes_.push_back(node);
    notify(node, QAccessible::ObjectCreated);
}

void CanvasWords::status(const PlacedText& line)
{
    if (!status_) {
        status_ = newNode(QAccessible::StaticText, nullptr);
        status_->take(line);
        appear(status_);
    } else if (status_->take(line)) {
        notify(status_, QAccessible::NameChanged);
    }
}

void CanvasWords::list(const PlacedText& title, const std::vector<PlacedText>& rows, int marked)
{
    const bool fresh = !list_;
    if (fresh)
        list_ = newNode(QAccessible::List, nullptr);
    const bool renamed = list_->take(title);
    const bool reordered = list_->rows_.size() != rows.size();
    if (reordered) {
        for (Node* row : list_->rows_)
            drop(row);
        list_->rows_.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            list_->rows_.push_back(newNode(QAccessible::ListItem, list_));
    }
    // A change is told of the nodes already known.
    const bool told = !fresh && !reordered;
    for (size_t i = 0; i < rows.size(); ++i) {
        Node* row = list_->rows_[i];
        if (row->take(rows[i]) && told)
            notify(row, QAccessible::NameChanged);
        const bool mark = int(i) + 1 == marked;
        if (row->marked_ != mark) {
            row->marked_ = mark;
            if (told)
                notify(row, mark ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
        }
    }
    if (fresh)
        appear(list_);
    else if (reordered)
        notify(list_, QAccessible::ObjectReorder);
    else if (renamed)
        notify(list_, QAccessible::NameChanged);
}

void TestSeam::watchCanvasWords(std::function<void(QAccessibleInterface*, int)> watch)
{
    watcher() = std::move(watch);
}
