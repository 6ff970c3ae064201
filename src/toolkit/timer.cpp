// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/timer.h"

#include <QTimer>

#include "toolkit/guard.h"
#include "toolkit/test_seam.h"

Timer::Timer() : timer_(std::make_unique<QTimer>())
{
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(int(interval_));
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        if (onTimer)
            runHandler([this] { onTimer(this); });
    });
}

Timer::~Timer() = default;

// QTimer restarts on start() and setInterval() even when nothing changes,
// so every change is compared first.
void Timer::setEnabled(bool enabled)
{
    if (enabled == timer_->isActive())
        return;
    if (enabled)
        timer_->start();
    else
        timer_->stop();
}

bool Timer::enabled() const { return timer_->isActive(); }

void Timer::setInterval(unsigned milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    timer_->setInterval(int(milliseconds)); // restarts the period when running
}

QTimer* TestSeam::timer(const Timer& timer) { return timer.timer_.get(); }
