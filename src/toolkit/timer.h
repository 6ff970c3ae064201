// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "toolkit/component.h"

class QTimer;
struct TestSeam;

// A precise timer whose ticks run onTimer on the window's thread. Setting
// the interval or the enabled state to the value it has changes nothing; a
// new interval restarts a running timer's period.
class Timer : public Component {
  public:
    Timer();
    ~Timer() override;

    void setEnabled(bool enabled);
    bool enabled() const;
    void setInterval(unsigned milliseconds);
    unsigned interval() const { return interval_; }

    std::function<void(Component*)> onTimer;

  private:
    friend struct TestSeam;
    std::unique_ptr<QTimer> timer_;
    unsigned interval_ = 1000;
};
