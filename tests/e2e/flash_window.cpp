// The game's window with one run flashing for about three seconds, so that
// a screenshot taken during the busy wait shows whether the flash reached
// the screen before the wait began.

#include <QTimer>

#include "game_window.h"

int main(int argc, char** argv)
{
    Application application(argc, argv);
    application.setTitle("Vornels Dalgorin");
    application.createForm(Form1);
    QTimer::singleShot(1500, [] {
        runHandler([] {
            setWell({"..1...", "..1...", "..1..."}); // column 4, rows 24 to 26
            Form1->col1p();
            runLen = 3;
            for (int i = 1; i <= 3; ++i) {
                runRow[i] = 23 + i;
                runCol[i] = 4;
            }
            runCell = std::string(1, '1');
            // measuredFlashCount() is the count of a fifth of a second.
            flashDelay = std::trunc(double(measuredFlashCount()) / 1.6e11) * 34 * 15;
            Form1->col3p();
        });
    });
    return application.run();
}
