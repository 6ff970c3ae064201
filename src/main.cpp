// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"
#include "toolkit/application.h"

int main(int argc, char** argv)
{
    Application application(argc, argv);
    application.setName("vornels");
    application.setTitle("Vornels Dalgorin");
    application.createForm(Form1);
    return application.run();
}
