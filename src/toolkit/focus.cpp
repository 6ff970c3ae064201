// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard focus between a window and its buttons, in the buttons' tab order.
#include <algorithm>

#include <QWidget>

#include "toolkit/controls.h"
#include "toolkit/form.h"

void Form::takeFocus() { widget()->setFocus(Qt::OtherFocusReason); }

bool Form::holdsFocus() const { return widget()->focusWidget() == widget() || !widget()->focusWidget(); }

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
