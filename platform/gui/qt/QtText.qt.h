// Conversions between the layer's texts, colours and fonts and Qt's.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <platform/gui/Graphics.h>

namespace cps::gui {

inline QString ToQString(const String& Text)
{
    return QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size()));
}

inline String FromQString(const QString& Text)
{
    return Text.toStdU16String();
}

// A plain colour as it is; a system colour from the application's palette.
QColor ToQColor(TColor Color);
QFont ToQFont(const TFont& Font);
// Background colour into Background's role, the font colour into the text roles.
void ApplyColors(QWidget& Widget, QPalette::ColorRole Background, TColor Color, TColor FontColor);

}  // namespace cps::gui
