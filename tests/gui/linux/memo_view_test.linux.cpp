// The console window's text area as it is drawn (Qt): the rows it counts for
// the terminal are the rows it shows whole, and every character takes its
// cells, a wide one two, on rows of one height.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "GuiTest.h"

using namespace guitest;

namespace {

// The ink of a drawing: where its pixels differ from the background.
struct TInk {
    QImage Image;
    QRgb Background;

    bool At(int X, int Y) const { return Image.pixel(X, Y) != Background; }
    // The rows of pixels with ink between Left and Right, as bands.
    std::vector<std::pair<int, int>> Bands(int Left, int Right) const
    {
        std::vector<std::pair<int, int>> Found;
        int Top = -1;
        for (int Y = 0; Y <= Image.height(); ++Y) {
            bool Any = false;
            for (int X = Left; Y < Image.height() && X < Right && !Any; ++X)
                Any = At(X, Y);
            if (Any && Top < 0)
                Top = Y;
            if (!Any && Top >= 0) {
                Found.emplace_back(Top, Y);
                Top = -1;
            }
        }
        return Found;
    }
    // The rightmost column with ink between the pixel rows Top and Bottom.
    int Right(int Top, int Bottom) const
    {
        for (int X = Image.width() - 1; X >= 0; --X)
            for (int Y = Top; Y < Bottom; ++Y)
                if (At(X, Y))
                    return X;
        return -1;
    }
};

class MemoViewTest : public TGuiTest {
protected:
    void SetUp() override
    {
        TGuiTest::SetUp();
        // A text area as the console window has it.
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 726, 455);
        Memo = new TMemo(Form.get());
        Memo->SetParent(Form.get());
        Memo->SetBounds(0, 33, 726, 422);
        Memo->SetAnchors({akLeft, akTop, akRight, akBottom});
        Memo->SetScrollBars(ssBoth);
        Memo->SetWordWrap(false);
        Memo->SetColor(clBlack);
        Memo->Font().SetColor(clWhite);
        Memo->Font().SetName(u"Courier New");
        Memo->Font().SetPitch(fpFixed);
        Memo->Font().SetSize(12);
        Form->Show();
        for (QWidget* Window : QApplication::topLevelWidgets())
            for (QAbstractScrollArea* Area : Window->findChildren<QAbstractScrollArea*>())
                if (Window->isVisible())
                    View = Area;
        ASSERT_NE(View, nullptr);
    }
    void TearDown() override
    {
        Form.reset();
        TGuiTest::TearDown();
    }
    TInk Drawn() const
    {
        QApplication::processEvents();
        QImage Image = View->viewport()->grab().toImage();
        return {Image, Image.pixel(Image.width() - 1, Image.height() - 1)};
    }

    std::unique_ptr<TForm> Form;
    TMemo* Memo = nullptr;
    QAbstractScrollArea* View = nullptr;
};

TEST_F(MemoViewTest, TheRowsCountedAreTheRowsShownWhole)
{
    for (const auto& [Width, Height] : {std::pair{726, 455}, std::pair{500, 300}, std::pair{1000, 700}}) {
        Form->ClientResized(Width, Height);
        Memo->Clear();
        for (int I = 0; I < 100; ++I)
            Memo->Lines().Add(u"MMMM");
        Memo->SetSelStart(0);
        const TInk Ink = Drawn();
        // Right of the first cell, where the caret is not.
        const int Cell = QFontMetrics(View->font()).horizontalAdvance(QLatin1Char('M'));
        const auto Bands = Ink.Bands(Cell + Cell / 2, Ink.Image.width());
        ASSERT_GE(Bands.size(), 3u);
        // Rows are as far apart as the bands of their capitals; a row is
        // shown whole when its descent is above the bottom edge.
        const int Spacing = Bands[1].first - Bands[0].first;
        const int Descent = QFontMetrics(View->font()).descent();
        int Whole = 0;
        while (Bands[0].second + Whole * Spacing + Descent <= Ink.Image.height())
            ++Whole;
        EXPECT_EQ(Memo->VisibleCells().Rows, Whole) << Width << " x " << Height;
    }
}

TEST_F(MemoViewTest, AWideCharacterTakesTwoCellsAndRowsKeepOneHeight)
{
    // Eight cells each: two wide characters among four narrow ones, and
    // eight narrow ones.
    Memo->Lines().Add(u"ab\u6f22\u5b57cd");
    Memo->Lines().Add(u"abcdefgh");
    Memo->Lines().Add(u"MMMM");
    const TInk Wide = Drawn();
    Memo->Clear();
    Memo->Lines().Add(u"abcdefgh");
    Memo->Lines().Add(u"abcdefgh");
    Memo->Lines().Add(u"MMMM");
    const TInk Narrow = Drawn();
    const auto WideBands = Wide.Bands(0, Wide.Image.width());
    const auto NarrowBands = Narrow.Bands(0, Narrow.Image.width());
    ASSERT_FALSE(WideBands.empty());
    ASSERT_FALSE(NarrowBands.empty());
    EXPECT_EQ(WideBands.back(), NarrowBands.back()) << "the third row is where it is below narrow rows";
    // The ends of the first two rows line up: d ends where h does.
    const int Cell = QFontMetrics(View->font()).horizontalAdvance(QLatin1Char('M'));
    const int Spacing = QFontMetrics(View->font()).lineSpacing();
    const int FirstRowEnd = Wide.Right(0, Spacing);
    const int SecondRowEnd = Wide.Right(Spacing, 2 * Spacing);
    EXPECT_NEAR(FirstRowEnd, SecondRowEnd, Cell / 2);
}

TEST_F(MemoViewTest, CharactersTakeTheCellsTheTerminalGivesThem)
{
    // Eight cells each, as the terminal mode counts them: regional
    // indicators (emoji presentation) take two, the Hangul vowel and final
    // consonant that join a syllable none, a combining accent none.
    Memo->Lines().Add(u"abcdefgh");
    Memo->Lines().Add(u"ab\U0001F1E9\U0001F1EAcd");
    Memo->Lines().Add(u"ab\u1100\u1161\u11A8cdef");
    Memo->Lines().Add(u"abcde\u0301fgh");
    const TInk Ink = Drawn();
    const int Cell = QFontMetrics(View->font()).horizontalAdvance(QLatin1Char('M'));
    const int Spacing = QFontMetrics(View->font()).lineSpacing();
    const int FirstRowEnd = Ink.Right(0, Spacing);
    ASSERT_GT(FirstRowEnd, 0);
    for (int Row = 1; Row < 4; ++Row)
        EXPECT_NEAR(Ink.Right(Row * Spacing, (Row + 1) * Spacing), FirstRowEnd, Cell / 2) << "row " << Row;
}

TEST_F(MemoViewTest, RandomTextDrawsWithoutTheToolkitsFontWarnings)
{
    // Characters from all over the basic plane, as random bytes decode to.
    std::mt19937 Random(29);
    std::uniform_int_distribution<int> Character(0x20, 0xFFFD);
    const int Rows = 400;
    const int Width = 60;
    for (int Row = 0; Row < Rows; ++Row) {
        String Line;
        for (int I = 0; I < Width; ++I) {
            const auto C = static_cast<char16_t>(Character(Random));
            Line += C >= 0xD800 && C < 0xE000 ? u'?' : C;
        }
        Memo->Lines().Add(Line);
    }
    const std::string Path = ::testing::TempDir() + "memo_view_stderr.txt";
    std::fflush(stderr);
    const int Saved = dup(2);
    const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(File, 0);
    dup2(File, 2);
    close(File);
    // Every row drawn once: the view moved down a screen at a time.
    const Integer InView = Memo->VisibleCells().Rows;
    for (Integer Top = 0; Top < Rows; Top += InView) {
        Memo->SetSelStart(0);
        Memo->SetSelStart(std::min<Integer>(Top + InView - 1, Rows - 1) * (Width + 1));
        Drawn();
    }
    std::fflush(stderr);
    dup2(Saved, 2);
    close(Saved);
    std::stringstream Written;
    Written << std::ifstream(Path).rdbuf();
    std::remove(Path.c_str());
    EXPECT_EQ(Written.str().find("OpenType support missing"), std::string::npos) << Written.str().substr(0, 500);
}

}  // namespace
