// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"
#include "toolkit/application.h"
#include "toolkit/command_line.h"

int main(int argc, char** argv)
{
    if (const auto status = answerCommandLine(argc, argv, {"vornels", VORNELS_VERSION, VORNELS_DESCRIPTION}))
        return *status;
    Application application(argc, argv);
    application.setName("vornels");
    application.setTitle("Vornels Dalgorin");
    application.createForm(Form1);
    return application.run();
}
