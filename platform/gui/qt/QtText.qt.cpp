#include "qt/QtText.qt.h"

#include <QApplication>

namespace cps::gui {

QColor ToQColor(TColor Color)
{
    if ((Color & kSystemColor) == 0)
        return QColor(RedOf(Color), GreenOf(Color), BlueOf(Color));
    const QPalette Palette = QApplication::palette();
    switch (Color & 0xFF) {
    case clWindow & 0xFF: return Palette.color(QPalette::Base);
    case clWindowText & 0xFF: return Palette.color(QPalette::Text);
    case clBtnFace & 0xFF: return Palette.color(QPalette::Button);
    default: return Palette.color(QPalette::Window);
    }
}

QFont ToQFont(const TFont& Font)
{
    QFont Result(ToQString(Font.Name()));
    // Qt's logical pixels are already scaled for the screen: a design pixel
    // is one of them.
    Result.setPixelSize(Font.Height() < 0 ? -Font.Height() : std::max(Font.Height(), 1));
    if (Font.Pitch() == fpFixed) {
        Result.setFixedPitch(true);
        Result.setStyleHint(QFont::TypeWriter);
    }
    return Result;
}

void ApplyColors(QWidget& Widget, QPalette::ColorRole Background, TColor Color, TColor FontColor)
{
    QPalette Palette = Widget.palette();
    Palette.setColor(Background, ToQColor(Color));
    const QColor Text = ToQColor(FontColor);
    Palette.setColor(QPalette::Text, Text);
    Palette.setColor(QPalette::WindowText, Text);
    Palette.setColor(QPalette::ButtonText, Text);
    Widget.setPalette(Palette);
    Widget.setAutoFillBackground(Background == QPalette::Window);
}

}  // namespace cps::gui
