// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window placed and read back as the settings file does it: with
// "left top" it is moved there before it shows, and its position is printed
// when it ends ("end left top"), which is what the file keeps. With a second
// pair it moves there a second after it shows and prints what reading gives
// at once ("moved left top").
// Usage: position_window [left top [left2 top2]]

#include <cstdio>
#include <cstdlib>

#include <QTimer>

#include "about.h"
#include "app/form.h"
#include "toolkit/application.h"

int main(int argc, char** argv)
{
    nameProgram(aboutProgram);
    Application application(argc, argv);
    application.createForm(Form1);
    if (argc >= 3) {
        Form1->setLeft(std::atoi(argv[1]));
        Form1->setTop(std::atoi(argv[2]));
    }
    const auto hide = Form1->onHide;
    Form1->onHide = [hide](Component* sender) {
        std::printf("end %d %d\n", Form1->left(), Form1->top());
        std::fflush(stdout);
        hide(sender);
    };
    if (argc >= 5) {
        const int left = std::atoi(argv[3]), top = std::atoi(argv[4]);
        QTimer::singleShot(1000, [=] {
            runHandler([=] {
                Form1->setLeft(left);
                Form1->setTop(top);
                std::printf("moved %d %d\n", Form1->left(), Form1->top());
                std::fflush(stdout);
            });
        });
    }
    return application.run();
}
