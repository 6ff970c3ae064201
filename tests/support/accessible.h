// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What assistive technology reads of a window, through Qt's accessible
// interfaces as the AT-SPI bridge reads them, and what it is told.

#include <map>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QString>
#include <QStringList>

#include "toolkit/form.h"
#include "toolkit/test_seam.h"

inline QAccessibleInterface* accessibleWindow(const Form& form)
{
    return QAccessible::queryAccessibleInterface(TestSeam::widget(form));
}

// The children of a node that have this role, in their order.
inline std::vector<QAccessibleInterface*> childrenOf(QAccessibleInterface* node, QAccessible::Role role)
{
    std::vector<QAccessibleInterface*> found;
    for (int i = 0; node && i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i); child && child->role() == role)
            found.push_back(child);
    return found;
}

// The one child of a node with this role; nullptr when there is none or more.
inline QAccessibleInterface* onlyChild(QAccessibleInterface* node, QAccessible::Role role)
{
    const auto found = childrenOf(node, role);
    return found.size() == 1 ? found.front() : nullptr;
}

inline QString nameOf(const QAccessibleInterface* node)
{
    return node ? node->text(QAccessible::Name) : "(none)";
}

// A list as a screen reader reads it: its name, its rows' names and the
// selected ones (from 1).
struct ReadList {
    QString title;
    QStringList rows;
    QList<int> selected;
};

inline ReadList readList(QAccessibleInterface* list)
{
    ReadList read;
    if (!list)
        return read;
    read.title = nameOf(list);
    for (int i = 0; i < list->childCount(); ++i) {
        read.rows << nameOf(list->child(i));
        if (list->child(i)->state().selected)
            read.selected << i + 1;
    }
    return read;
}

// The events the words of a window's canvas tell assistive technology
// while this lives, node by node.
class ToldEvents {
  public:
    using Events = std::vector<QAccessible::Event>;

    ToldEvents()
    {
        told().clear();
        TestSeam::watchCanvasWords([](QAccessibleInterface* node, int event) {
            told()[QAccessible::uniqueId(node)].push_back(QAccessible::Event(event));
        });
    }
    ~ToldEvents() { TestSeam::watchCanvasWords({}); }
    ToldEvents(const ToldEvents&) = delete;
    ToldEvents& operator=(const ToldEvents&) = delete;

    // What each node was told since the last call, in order; forgets it.
    std::map<QAccessible::Id, Events> take() { return std::exchange(told(), {}); }
    // What one node was told, and forgets what all were.
    Events take(QAccessibleInterface* node) { return take()[QAccessible::uniqueId(node)]; }

  private:
    static std::map<QAccessible::Id, Events>& told()
    {
        static std::map<QAccessible::Id, Events> events;
        return events;
    }
};
