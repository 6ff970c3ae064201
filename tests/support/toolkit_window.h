// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the toolkit's tests share: a window with three buttons that counts
// what its handlers see, and the screens for one test.

#include <QApplication>
#include <QTest>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/placement.h"
#include "toolkit/test_seam.h"

// A bare window with three buttons, counting what its handlers see.
struct Window {
    Form form;
    Button a{form}, b{form}, c{form};
    int paints = 0, hides = 0, clicks[3] = {0, 0, 0}, buttonKeys = 0, formKeys = 0;
    Word lastKey = 0;

    Window()
    {
        TestSeam::makeMain(form); // the one whose handlers end the program and show errors
        form.setBounds(0, 0, 300, 300);
        int order = 0;
        for (Button* button : {&a, &b, &c}) {
            button->setBounds(10, 10 + 50 * order, 100, 40);
            button->setTabOrder(order);
            const int index = order++;
            button->onClick = [this, index](Component*) { ++clicks[index]; };
            button->onKeyDown = [this](Component*, Word& key, ShiftState) {
                ++buttonKeys;
                lastKey = key;
            };
        }
        form.onPaint = [this](Component*) { ++paints; };
        form.onHide = [this](Component*) { ++hides; };
        form.onKeyDown = [this](Component*, Word& key, ShiftState) {
            ++formKeys;
            lastKey = key;
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(TestSeam::widget(form)));
        QCoreApplication::processEvents();
    }

    // A key as the keyboard sends it: to whatever holds the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    }
    QWidget* focus() const { return TestSeam::widget(form)->focusWidget(); }
};

// The screens for one test, in place of Qt's: one room of this size at the
// top left (none for a width of 0: windows keep their size and place), or
// any; Qt's again afterwards.
struct ScreenRoom {
    explicit ScreenRoom(Screens screens) { TestSeam::setScreens(std::move(screens)); }
    ScreenRoom(int width, int height, double pixelRatio = 1)
        : ScreenRoom(width > 0 ? Screens{{{0, 0, width, height, pixelRatio}}} : Screens{})
    {
    }
    ~ScreenRoom() { TestSeam::setScreens(std::nullopt); }
    ScreenRoom(const ScreenRoom&) = delete;
    ScreenRoom& operator=(const ScreenRoom&) = delete;
};
