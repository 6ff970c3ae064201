// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the toolkit's tests share: a window with three buttons that counts
// what its handlers see, and a screen room for one test.

#include <QApplication>
#include <QTest>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/screen.h"
#include "toolkit/test_seam.h"

// A bare window with three buttons, counting what its handlers see.
struct Window {
    Form form;
    Button a{form}, b{form}, c{form};
    int paints = 0, hides = 0, clicks[3] = {0, 0, 0}, buttonKeys = 0, formKeys = 0;
    Word lastKey = 0;

    Window()
    {
        setMainForm(&form); // the one whose handlers end the program and show errors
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

// A screen room for one test; none again afterwards.
struct ScreenRoom {
    ScreenRoom(int width, int height, double pixelRatio = 1)
    {
        if (width > 0)
            TestSeam::setScreenRoom(0, 0, width, height, pixelRatio);
    }
    ~ScreenRoom() { TestSeam::clearScreenRoom(); }
};
