// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/test_seam.h"

#include <QRegion>
#include <QTimer>

#include "toolkit/canvas.h"
#include "toolkit/form.h"
#include "toolkit/timer.h"

// Passes the tests' calls straight on to the form, timer and canvas, with no checks or state of
// its own. The widget and timer pointers are lent: the components keep them.
void TestSeam::makeMain(Form& form) { form.makeMain(); }
QWidget* TestSeam::widget(const Form& form) { return form.widget(); }
// The buttons' and labels' are beside their widget classes, in controls.cpp.
QTimer* TestSeam::timer(const Timer& timer) { return timer.timer_.get(); }
// Handed on by reference: a test comparing before and after must copy it first.
const QImage& TestSeam::image(const Canvas& canvas) { return canvas.image(); }

void TestSeam::resize(Canvas& canvas, int width, int height, double pixelRatio, double scale)
{
    canvas.resize(width, height, pixelRatio, scale);
}

void TestSeam::clipTo(Canvas& canvas, const QRegion& region) { canvas.clipTo(region); }
void TestSeam::fill(Canvas& canvas, const QRegion& region, TColor color) { canvas.fill(region, color); }
void TestSeam::unclip(Canvas& canvas) { canvas.unclip(); }
