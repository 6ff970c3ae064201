// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard focus between a window and its buttons, in the buttons' tab order.
#include <algorithm>
#include <utility>
#include <vector>

#include <QWidget>

#include "toolkit/controls.h"
#include "toolkit/form.h"

void Form::takeFocus() { widget()->setFocus(Qt::OtherFocusReason); }

bool Form::holdsFocus() const { return widget()->focusWidget() == widget() || !widget()->focusWidget(); }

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
