// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's floor: a bare Qt window of the game's size, with as many
// buttons and labels as the game shows first, and nothing else. Prints when
// its first paint began, counted from the exec, and ends shortly after.

#include <cstdio>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "since_exec.h"

namespace {
double appAt = -1, madeAt = -1;

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            std::printf("first paint: %.1f ms, processor %.1f ms\n", msSinceExec(), processorMs());
            std::printf("application: %.1f ms; window made: %.1f ms\n", appAt, madeAt);
            std::fflush(stdout);
            QTimer::singleShot(100, qApp, &QApplication::quit);
        }
        return false;
    }

  private:
    bool seen_ = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    appAt = msSinceExec();
    QWidget window;
    window.setWindowTitle("Floor");
    window.resize(526, 900);
    const char* captions[] = {"START", "PAUSE", "EXIT-ESC"};
    for (int i = 0; i < 3; ++i)
        (new QPushButton(captions[i], &window))->setGeometry(336, 224 + 56 * i, 153, 41);
    (new QLabel("Floor", &window))->move(328, 40);
    (new QLabel("window", &window))->move(336, 88);
    madeAt = msSinceExec();
    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.show();
    return app.exec();
}
