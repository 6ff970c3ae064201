// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <map>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <QString>
#include <QtEndian>

#include "toolkit/fonts_p.h"
#include "toolkit/qt_bridge_p.h"

void substituteDesignFonts()
{
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Lucida Sans", "Liberation Sans");
    QFont::insertSubstitution("Arial Narrow", "Liberation Sans Narrow");
    QFont::insertSubstitution("Arial Black", "DejaVu Sans");
}

// The families to ask for a design name. An installed substitute alone: Qt
// looks up a face's fallbacks at once when it is given more than one name (a
// fontconfig sort of every face, some 0.4 ms a font at start-up), and else
// only for a character the face lacks. Without one installed, the
// substitutes, then the design name; never the design name first, which
// would cost fontconfig a whole match before Qt tried the substitute anyway.
QStringList fontFamilies(const QString& name)
{
    QStringList families = QFont::substitutes(name);
    // The faces do not change while the program runs. (A std::map: GCC's
    // link-time optimiser warns falsely about QHash's first allocation.)
    // Never destroyed: the save inside exit() may ask for a font after the
    // destructors of the statics made since its hook ran (see endings.h).
    static auto& installed = *new std::map<QString, bool>;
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
QFont toQFont(const Font& font, double scale)
{
    QFont f;
    f.setFamilies(fontFamilies(toQString(font.name)));
    f.setPixelSize(std::max(1, qRound(pixelsFromPoints(font.size) * scale)));
    f.setBold(hasStyle(font.style, FontStyle::Bold));
    f.setItalic(hasStyle(font.style, FontStyle::Italic));
    return f;
}

LineMetrics lineMetrics(const QFont& font)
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
