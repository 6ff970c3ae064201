#include "toolkit/test_seam.h"

#include <QTimer>

#include "toolkit/canvas.h"
#include "toolkit/form.h"
#include "toolkit/timer.h"

QWidget* TestSeam::widget(const Form& form) { return form.widget(); }
// The buttons' and labels' are beside their widget classes, in controls.cpp.
QTimer* TestSeam::timer(const Timer& timer) { return timer.timer_.get(); }
const QImage& TestSeam::image(const Canvas& canvas) { return canvas.image(); }
