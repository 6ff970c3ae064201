#pragma once

// A TForm1 for one test, with the state of play reset, and the well as a
// small text picture: one line per row, the cells of x positions 2 to 7,
// '.' for an empty cell.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "app/form.h"
#include "game/removal.h"
#include "game/state.h"
#include "toolkit/application.h"
#include "toolkit/test_seam.h"

using Picture = std::vector<std::string>;

class GameWindow {
  public:
    GameWindow()
    {
        playMode = inGame = running = false;
        flashDelay = 0;
        flashCountSource = [] { return std::int64_t(0); };
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
    }
    ~GameWindow()
    {
        form_.reset();
        Form1 = nullptr;
        flashCountSource = measuredFlashCount;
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
        QVERIFY(QTest::qWaitForWindowActive(TestSeam::widget(*form_)));
        QCoreApplication::processEvents();
    }

    // The control holding the keyboard focus within the window: a button's
    // widget, or the window's own.
    QWidget* focus() const { return TestSeam::widget(*form_)->focusWidget(); }

  private:
    std::unique_ptr<TForm1> form_;
};

// An empty well with the picture's last line in row 26.
inline void setWell(const Picture& rows)
{
    for (int r = 1; r <= 26; ++r)
        for (int c = 2; c <= 7; ++c)
            field[r][c] = cellEmpty;
    const int top = 27 - int(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 2; c <= 7; ++c) {
            const char cell = rows[i].at(size_t(c - 2));
            field[top + int(i)][c] = cell == '.' ? cellEmpty : cell;
        }
}

// Rows from..26 of the well as a picture.
inline Picture wellRows(int from)
{
    Picture rows;
    for (int r = from; r <= 26; ++r) {
        std::string line;
        for (int c = 2; c <= 7; ++c)
            line += field[r][c] == cellEmpty ? '.' : field[r][c];
        rows.push_back(line);
    }
    return rows;
}

inline std::string joined(const Picture& rows)
{
    std::string text;
    for (const auto& row : rows)
        text += row + "\n";
    return text;
}

// Walls and floor as a new game leaves them.
inline bool wallsIntact()
{
    for (int r = 1; r <= 28; ++r)
        for (int c = 1; c <= 8; ++c)
            if ((c == 1 || c == 8 || r >= 27) && field[r][c] != cellWall)
                return false;
    return true;
}
