// The window's reading of the component's screen: each cell's text (wide
// characters, combining marks), its colours as xterm's palette has them,
// inverse and faint, and its style; and the keys of the screen view as the
// bytes an xterm sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenCells.h"
#include "ScreenKeys.h"

using namespace cps;

namespace {

// A screen of one row, as the component gives it.
class TOneRow final : public TScreenView {
public:
    explicit TOneRow(std::vector<TScreenCell> Cells) : FCells(std::move(Cells)) {}
    Cardinal Rows() const override { return 1; }
    Cardinal Columns() const override { return static_cast<Cardinal>(FCells.size()); }
    std::span<const TScreenCell> Row(Cardinal) const override { return FCells; }
    std::string CellText(Cardinal, Cardinal Column) const override
    {
        return FCells[Column].Marks != 0 ? "e\xCC\x81" : std::string(1, static_cast<char>(FCells[Column].Char));
    }
    std::string RowText(Cardinal) const override { return {}; }
    TScreenCursor Cursor() const override { return {}; }
    bool Alternate() const override { return true; }

private:
    std::vector<TScreenCell> FCells;
};

TScreenCell Cell(char32_t Char, TScreenColor Foreground = {}, TScreenColor Background = {},
                 TCellAttributes Attributes = {})
{
    TScreenCell Result;
    Result.Char = Char;
    Result.Foreground = Foreground;
    Result.Background = Background;
    Result.Attributes = Attributes;
    return Result;
}

constexpr TColor kText = 0xC0C0C0;
constexpr TColor kBack = 0x101010;

TEST(ScreenCellsTest, ColoursAreXtermsAndInverseAndFaintAreApplied)
{
    struct TCase {
        const char* What;
        TScreenCell In;
        TColor Foreground;
        TColor Background;
    };
    const TCase Cases[] = {
        {"default colours", Cell(U'a'), kText, kBack},
        {"red", Cell(U'a', TScreenColor::Indexed(1)), 0x0000CD, kBack},
        {"bright blue on white", Cell(U'a', TScreenColor::Indexed(12), TScreenColor::Indexed(7)), 0xFF5C5C, 0xE5E5E5},
        {"the cube's first", Cell(U'a', TScreenColor::Indexed(16)), 0x000000, kBack},
        {"the cube's 196: red", Cell(U'a', TScreenColor::Indexed(196)), 0x0000FF, kBack},
        {"the cube's 110", Cell(U'a', TScreenColor::Indexed(110)), 0xD7AF87, kBack},
        {"the first grey", Cell(U'a', TScreenColor::Indexed(232)), 0x080808, kBack},
        {"the last grey", Cell(U'a', {}, TScreenColor::Indexed(255)), kText, 0xEEEEEE},
        {"direct", Cell(U'a', TScreenColor::Rgb(1, 2, 3), TScreenColor::Rgb(250, 128, 0)), 0x030201, 0x0080FA},
        {"inverse of the defaults", Cell(U'a', {}, {}, {caInverse}), kBack, kText},
        {"inverse of colours", Cell(U'a', TScreenColor::Indexed(1), TScreenColor::Indexed(4), {caInverse}), 0xEE0000,
         0x0000CD},
        {"faint: halfway to the background", Cell(U'a', TScreenColor::Rgb(200, 100, 0), {}, {caFaint}), 0x083A6C,
         kBack},
    };
    for (const TCase& Case : Cases) {
        const std::vector<TViewCell> Row = ViewRow(TOneRow({Case.In}), 0, kText, kBack);
        ASSERT_EQ(Row.size(), 1u);
        EXPECT_EQ(Row[0].Foreground, Case.Foreground) << Case.What;
        EXPECT_EQ(Row[0].Background, Case.Background) << Case.What;
    }
}

TEST(ScreenCellsTest, TextAndStylesOfEachCell)
{
    TScreenCell Wide = Cell(U'\u4E2D');
    Wide.Width = 2;
    TScreenCell Second = Cell(U' ');
    Second.Width = 0;
    TScreenCell Marked = Cell(U'e');
    Marked.Marks = 1;
    const std::vector<TViewCell> Row =
        ViewRow(TOneRow({Cell(U'a', {}, {}, {caBold, caUnderline}), Wide, Second, Marked, Cell(U'\U0001F600'),
                         Cell(U'i', {}, {}, {caItalic})}),
                0, kText, kBack);
    ASSERT_EQ(Row.size(), 6u);
    EXPECT_EQ(Row[0].Text, u"a");
    EXPECT_EQ(Row[0].Style, (TCellStyles{csBold, csUnderline}));
    EXPECT_EQ(Row[1].Text, u"\u4E2D");
    EXPECT_EQ(Row[1].Width, 2);
    EXPECT_EQ(Row[2].Text, u"") << "a wide character's second cell has no text";
    EXPECT_EQ(Row[2].Width, 0);
    EXPECT_EQ(Row[3].Text, u"e\u0301") << "with its combining mark";
    EXPECT_EQ(Row[4].Text, u"\U0001F600");
    EXPECT_EQ(Row[5].Style, TCellStyles{csItalic});
}

TEST(ScreenCellsTest, ViewKeysAreTheBytesXtermSends)
{
    struct TCase {
        Word Key;
        TShiftState Shift;
        String Text;
        TTerminalInputModes Modes;
        std::string Expected;
    };
    const TCase Cases[] = {
        {'A', {}, u"a", {}, "a"},
        {'A', {ssShift}, u"A", {}, "A"},
        {'X', {ssCtrl}, u"x", {}, "\x18"},
        {'X', {ssCtrl, ssShift}, u"X", {}, "\x18"},
        {'B', {ssAlt}, u"b", {}, "\x1B" "b"},
        {vkSpace, {ssCtrl}, u" ", {}, std::string(1, '\0')},
        {vkOther, {}, u"\u00E9", {}, "\xC3\xA9"},
        {vkOther, {}, u"\U0001F600", {}, "\xF0\x9F\x98\x80"},
        {vkOther, {}, u"", {}, ""},
        {vkReturn, {}, u"", {}, "\r"},
        {vkTab, {ssShift}, u"", {}, "\x1B[Z"},
        {vkBack, {}, u"", {}, "\x7F"},
        {vkUp, {}, u"", {}, "\x1B[A"},
        {vkUp, {}, u"", {.ApplicationCursorKeys = true}, "\x1BOA"},
        {vkRight, {ssCtrl}, u"", {.ApplicationCursorKeys = true}, "\x1B[1;5C"},
        {vkInsert, {}, u"", {}, "\x1B[2~"},
        {vkNext, {ssShift}, u"", {}, "\x1B[6;2~"},
        {vkF1, {}, u"", {}, "\x1BOP"},
        {static_cast<Word>(vkF1 + 4), {ssCtrl}, u"", {}, "\x1B[15;5~"},
        {vkF12, {}, u"", {}, "\x1B[24~"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(ScreenKeyBytes(Case.Key, Case.Shift, Case.Text, Case.Modes), Case.Expected)
            << "key " << Case.Key << " shift " << Case.Shift.Bits();
}

}  // namespace
