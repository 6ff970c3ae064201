// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard focus between a window and its buttons, in the buttons' tab order.
#include <QWidget>

#include "toolkit/form.h"

bool Form::holdsFocus() const { return widget()->focusWidget() == widget() || !widget()->focusWidget(); }
