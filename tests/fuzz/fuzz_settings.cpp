// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as the settings file, read at creation, then a
// game over, a repaint and the end of the program's writing, which must give
// back a well-formed file of ten lines. Built by the fuzz preset only:
//   cmake --preset fuzz && cmake --build --preset fuzz
//   LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp build/fuzz/tests/fuzz_settings -max_total_time=300 <corpus
//   folder>
// (the suppressions name fontconfig's font cache, kept to the end).

#include <cstdint>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/form.h"
#include "game/removal.h"
#include "game/state.h"
#include "game/test_seam.h"
#include "scores/scores.h"
#include "system/textfile.h"
#include "toolkit/application.h"
#include "toolkit/test_seam.h"

static TForm1* window()
{
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    static QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    setUpToolkit();
    TestSeam::setErrorReporter([](const std::string& message) {
        std::fprintf(stderr, "error box: %s\n", message.c_str());
        std::abort();
    });
    GameSeam::setFlashCount([] { return std::int64_t(0); });
    static TForm1 form;
    Form1 = &form;
    TestSeam::makeMain(form);
    return &form;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TForm1* form = window();
    {
        QFile file(settingsFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    GameSeam::resetScoreState();
    runHandler([&] {
        form->readSettings();
        form->switchToPlay();
        score = size > 0 ? int(data[0]) * 7 : 0;
        inGame = true;
        form->Timer1.setEnabled(true);
        command = cmdEnd;
        form->cycle1();
        form->scorePanel();
        form->FormHide(form);
    });
    const auto lines = readLines(settingsFile, 11);
    if (!lines[9].empty() || !lines[10].empty())
        std::abort();
    return 0;
}
