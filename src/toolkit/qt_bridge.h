// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Conversions between the toolkit's plain values and Qt's; toolkit-internal.

#include <algorithm>
#include <map>

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QRawFont>
#include <QString>
#include <QtEndian>

#include "toolkit/colors.h"
#include "toolkit/font.h"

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

// Sizes are points at 96 dpi; the window's coordinates are 96-dpi pixels, so
// the font is given in those pixels and scales with the rest of the window.
inline int pixelsFromPoints(int points) { return (points * 96 + 36) / 72; }

// The families to ask for a design name. An installed substitute alone: Qt
// looks up a face's fallbacks at once when it is given more than one name (a
// fontconfig sort of every face, some 0.4 ms a font at start-up), and else
// only for a character the face lacks. Without one installed, the
// substitutes, then the design name; never the design name first, which
// would cost fontconfig a whole match before Qt tried the substitute anyway.
inline QStringList fontFamilies(const QString& name)
{
    QStringList families = QFont::substitutes(name);
    // The faces do not change while the program runs. (A std::map: GCC's
    // link-time optimiser warns falsely about QHash's first allocation.)
    static std::map<QString, bool> installed;
    if (families.size() == 1) {
        const QString& face = families.front();
        auto known = installed.find(face);
        if (known == installed.end())
            known =
                installed.emplace(face, QFontDatabase::families().contains(face, Qt::CaseInsensitive)).first;
        if (known->second)
            return families;
    }
    return families << name;
}

// At a scale below 1 (a window shrunk to fit its screen) the font shrinks with it.
inline QFont toQFont(const Font& font, double scale = 1)
{
    QFont f;
    f.setFamilies(fontFamilies(toQString(font.name)));
    f.setPixelSize(std::max(1, qRound(pixelsFromPoints(font.size) * scale)));
    f.setBold(hasStyle(font.style, FontStyle::Bold));
    f.setItalic(hasStyle(font.style, FontStyle::Italic));
    return f;
}

// A face's line metrics as the design's positions take them: the ascent
// and descent that its OS/2 table gives for Windows, rounded as Qt rounds
// its own. Qt takes the same, unless the face asks for its typographic
// metrics (Liberation Sans Narrow 1.07.6 does) and Qt honours that (6.8
// does): text would then sit some 4 pixels higher than designed. Without
// the table, Qt's own.
struct LineMetrics {
    int ascent = 0, descent = 0;
    int height() const { return ascent + descent; }
};

inline LineMetrics lineMetrics(const QFont& font)
{
    const QFontMetrics qt(font);
    LineMetrics line{qt.ascent(), qt.descent()};
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2"), head = raw.fontTable("head");
    if (os2.size() < 78 || head.size() < 20)
        return line;
    const int winAscent = qFromBigEndian<quint16>(os2.constData() + 74);
    const int winDescent = qFromBigEndian<quint16>(os2.constData() + 76);
    const int unitsPerEm = qFromBigEndian<quint16>(head.constData() + 18);
    if (winAscent == 0 || unitsPerEm == 0)
        return line;
    const auto pixels = [&](int units) {
        return (qRound(units * raw.pixelSize() * 64 / unitsPerEm) + 32) >> 6;
    };
    line.ascent = pixels(winAscent);
    line.descent = pixels(winDescent);
    return line;
}

#include <QKeyEvent>

#include "toolkit/component.h"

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
