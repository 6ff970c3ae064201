// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window started as the program starts it (src/main.cpp: the
// command line read, then the application), ended right after its first
// paint: prints when that paint began, counted from the exec, as
// floor_window does for a bare Qt window. The first paint that counts is
// the first one after the game drew its intro; the window's earlier one, of
// the still blank canvas, is printed too.

#include <cstdio>

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "about.h"
#include "app/form.h"
#include "since_exec.h"
#include "toolkit/application.h"
#include "toolkit/test_seam.h"

namespace {
bool gameDrew = false;
double appAt = -1, createdAt = -1, blankPaint = -1, gameDrewAt = -1;

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || done_)
            return false;
        if (!gameDrew) {
            if (blankPaint < 0)
                blankPaint = msSinceExec();
            return false;
        }
        done_ = true;
        std::printf("first paint: %.1f ms, processor %.1f ms\n", msSinceExec(), processorMs());
        std::printf("application: %.1f ms; window made: %.1f ms; blank paint: %.1f ms; the game's paint "
                    "handler: %.1f ms\n",
                    appAt, createdAt, blankPaint, gameDrewAt);
        std::fflush(stdout);
        QTimer::singleShot(100, [] { runHandler([] { endProgram(); }); });
        return false;
    }

  private:
    bool done_ = false;
};
} // namespace

int main(int argc, char** argv)
{
    nameProgram(aboutProgram);
    if (const auto status = answerCommandLine(argc, argv, aboutProgram))
        return *status;
    Application application(argc, argv);
    appAt = msSinceExec();
    application.createForm(Form1);
    createdAt = msSinceExec();
    auto paint = Form1->onPaint;
    Form1->onPaint = [paint](Component* sender) {
        if (!gameDrew)
            gameDrewAt = msSinceExec();
        paint(sender);
        gameDrew = true;
    };
    FirstPaint firstPaint;
    TestSeam::widget(*Form1)->installEventFilter(&firstPaint);
    return application.run();
}
