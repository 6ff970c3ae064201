// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A TForm1 for one test, built on the program's start state, as the
// program builds its window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "app/form.h"
#include "game/removal.h"
#include "game/state.h"
#include "game/test_seam.h"
#include "intro/intro.h"
#include "scores/scores.h"
#include "toolkit/application.h"
#include "toolkit/test_seam.h"
#include "well.h"

// Every error box the program would show, once recordErrorBoxes() has
// put this record in the boxes' place.
inline std::vector<std::string> errors;
inline void recordErrorBoxes()
{
    TestSeam::setErrorReporter([](const std::string& message) { errors.push_back(message); });
}

// A 526 x 900 form of the test's own whose canvas writes as the game writes
// its texts (purple, bold, 16 points, on silver): the reference to compare
// the game's drawing with.
inline Canvas& textCanvas(Form& form)
{
    form.setBounds(0, 0, 526, 900);
    Canvas& canvas = form.canvas();
    canvas.setFontSize(16);
    canvas.setFontColor(clPurple);
    canvas.setFontStyle(FontStyle::Bold);
    canvas.setBrushColor(clSilver);
    return canvas;
}

// One vertical run of three 1s in column 4, rows 24 to 26, found by the
// vertical scan and removed as in play: scored, flashed, emptied.
inline void removeColumnRun()
{
    setWell({"..1...", "..1...", "..1..."});
    Form1->col2p();
}

class GameWindow {
  public:
    GameWindow()
    {
        GameSeam::resetPlayState();
        GameSeam::resetFlashState();
        GameSeam::resetScoreState();
        GameSeam::resetIntroState();
        GameSeam::setFlashCount([] { return std::int64_t(0); }); // no flash waits unless a test asks
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
        TestSeam::makeMain(*form_); // as Application::createForm makes it
    }
    ~GameWindow()
    {
        form_.reset();
        Form1 = nullptr;
        GameSeam::setFlashCount(nullptr);
    }

    TForm1* operator->() const { return form_.get(); }
    TForm1& form() const { return *form_; }
    QWidget* widget() const { return TestSeam::widget(*form_); }

    // The Ready state: play mode, a new game prepared, START focused.
    void ready() { form_->switchToPlay(); }

    // Shows the window, active, with its first paints done.
    void show()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(widget()));
        QCoreApplication::processEvents();
    }

    // The control holding the keyboard focus within the window: a button's
    // widget, or the window's own.
    QWidget* focus() const { return widget()->focusWidget(); }

  private:
    std::unique_ptr<TForm1> form_;
};
