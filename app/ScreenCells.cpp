#include "ScreenCells.h"

#include <array>

#include <platform/Text.h>

using namespace cps;

namespace {

constexpr TColor Rgb(Integer Red, Integer Green, Integer Blue)
{
    return static_cast<TColor>(Red) | (static_cast<TColor>(Green) << 8) | (static_cast<TColor>(Blue) << 16);
}

// xterm's sixteen: the normal eight, then the bright ones.
constexpr std::array<TColor, 16> kSixteen = {
    Rgb(0, 0, 0),       Rgb(205, 0, 0),     Rgb(0, 205, 0),     Rgb(205, 205, 0),
    Rgb(0, 0, 238),     Rgb(205, 0, 205),   Rgb(0, 205, 205),   Rgb(229, 229, 229),
    Rgb(127, 127, 127), Rgb(255, 0, 0),     Rgb(0, 255, 0),     Rgb(255, 255, 0),
    Rgb(92, 92, 255),   Rgb(255, 0, 255),   Rgb(0, 255, 255),   Rgb(255, 255, 255),
};

TColor Indexed(std::uint8_t Index)
{
    if (Index < 16)
        return kSixteen[Index];
    if (Index < 232) {
        // The 6 x 6 x 6 cube.
        static constexpr std::array<Integer, 6> Levels = {0, 95, 135, 175, 215, 255};
        const Integer Cube = Index - 16;
        return Rgb(Levels[Cube / 36], Levels[(Cube / 6) % 6], Levels[Cube % 6]);
    }
    const Integer Grey = 8 + 10 * (Index - 232);
    return Rgb(Grey, Grey, Grey);
}

// Halfway from Color to Background: faint text.
TColor Faint(TColor Color, TColor Background)
{
    return Rgb((RedOf(Color) + RedOf(Background)) / 2, (GreenOf(Color) + GreenOf(Background)) / 2,
               (BlueOf(Color) + BlueOf(Background)) / 2);
}

void AppendUtf16(String& Text, char32_t Code)
{
    if (Code >= 0x10000) {
        Code -= 0x10000;
        Text += static_cast<char16_t>(0xD800 + (Code >> 10));
        Text += static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
    } else {
        Text += static_cast<char16_t>(Code);
    }
}

}  // namespace

TColor ColorOf(const TScreenColor& Color, TColor Default)
{
    switch (Color.Kind) {
    case ckIndexed: return Indexed(Color.Index());
    case ckRgb: return Rgb(Color.Red(), Color.Green(), Color.Blue());
    default: return Default;
    }
}

std::vector<TViewCell> ViewRow(const TScreenView& Screen, Cardinal Row, TColor Foreground, TColor Background)
{
    const auto Cells = Screen.Row(Row);
    std::vector<TViewCell> Result(Cells.size());
    for (std::size_t C = 0; C < Cells.size(); ++C) {
        const TScreenCell& Cell = Cells[C];
        TViewCell& View = Result[C];
        View.Width = Cell.Width;
        View.Text.clear();
        if (Cell.Width == 0) {
            // The second cell of a wide character: drawn by the first.
        } else if (Cell.Marks != 0) {
            View.Text = Utf8ToString(Screen.CellText(Row, static_cast<Cardinal>(C)));
        } else {
            AppendUtf16(View.Text, Cell.Char);
        }
        TColor Text = ColorOf(Cell.Foreground, Foreground);
        TColor Back = ColorOf(Cell.Background, Background);
        if (Cell.Attributes.Contains(caInverse))
            std::swap(Text, Back);
        if (Cell.Attributes.Contains(caFaint))
            Text = Faint(Text, Back);
        View.Foreground = Text;
        View.Background = Back;
        if (Cell.Attributes.Contains(caBold))
            View.Style.Include(csBold);
        if (Cell.Attributes.Contains(caItalic))
            View.Style.Include(csItalic);
        if (Cell.Attributes.Contains(caUnderline))
            View.Style.Include(csUnderline);
    }
    return Result;
}
