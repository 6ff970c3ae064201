// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Conversions between the toolkit's plain values and Qt's.

#include <string>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QString>

#include "toolkit/colors.h"
#include "toolkit/component.h"

inline QColor toQColor(TColor c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

inline TColor fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

inline QString toQString(const std::string& text) { return QString::fromStdString(text); }

// An image read by its own format's reader alone; a null image when that
// fails. Left to choose, Qt first asks every image plugin (GIF, ICO, JPEG)
// whether it reads the format too, loading each one's library to ask.
inline QImage readImage(QImageReader& reader)
{
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The virtual-key code of a key, for the keys the game can meet: letters and
// digits by their capital ASCII code, the named keys by theirs; 0 otherwise.
inline Word virtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    default:
        break;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return Word(key);
    return 0;
}

inline ShiftState shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? ssShift : 0) | (modifiers & Qt::AltModifier ? ssAlt : 0) |
           (modifiers & Qt::ControlModifier ? ssCtrl : 0);
}
