// What the terminal view draws (Qt): each cell's background and text colour
// in its own place, the cursor as an inverted cell, bold heavier than plain.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <memory>

#include <platform/gui/TerminalView.h>

#include "GuiTest.h"

using namespace guitest;

namespace {

class TerminalViewPaintTest : public TGuiTest {
protected:
    void SetUp() override
    {
        TGuiTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        View = new TTerminalView(Form.get());
        View->SetParent(Form.get());
        View->SetBounds(0, 0, 400, 200);
        View->SetColor(clBlack);
        View->Font().SetColor(clWhite);
        View->Font().SetName(u"Courier New");
        View->Font().SetPitch(fpFixed);
        View->Font().SetHeight(-16);
        View->SetGridSize(10, 3);
        Form->Show();
    }
    void TearDown() override
    {
        Form.reset();
        TGuiTest::TearDown();
    }

    QImage Picture() const
    {
        for (QWidget* Widget : QApplication::allWidgets())
            if (Widget->geometry() == QRect(0, 0, 400, 200) && Widget->focusPolicy() == Qt::StrongFocus)
                return Widget->grab().toImage();
        ADD_FAILURE() << "no widget of the view";
        return {};
    }
    // The pixels of cell (Column, Row) with colour Color.
    int PixelsOf(const QImage& Image, Integer Column, Integer Row, QColor Color) const
    {
        const TTextCells Cell = View->CellSize();
        const TPoint At = View->Padding();
        int Count = 0;
        for (int Y = At.Y + Row * Cell.Rows; Y < At.Y + (Row + 1) * Cell.Rows; ++Y)
            for (int X = At.X + Column * Cell.Columns; X < At.X + (Column + 1) * Cell.Columns; ++X)
                Count += Image.pixelColor(X, Y) == Color ? 1 : 0;
        return Count;
    }

    std::unique_ptr<TForm> Form;
    TTerminalView* View = nullptr;
};

TViewCell Cell(const String& Text, TColor Foreground = clViewDefault, TColor Background = clViewDefault)
{
    TViewCell Result;
    Result.Text = Text;
    Result.Foreground = Foreground;
    Result.Background = Background;
    return Result;
}

TEST_F(TerminalViewPaintTest, CellsShowTheirColoursInTheirPlace)
{
    const TColor Red = 0x0000FF;
    const TColor Blue = 0xFF0000;
    const TColor Green = 0x00FF00;
    View->SetRow(1, {Cell(u" "), Cell(u" ", clViewDefault, Red), Cell(u"X", Green), Cell(u"Y", Green, Blue)});
    View->SetCursor(0, 2, false);
    const QImage Image = Picture();
    const TTextCells Size = View->CellSize();
    ASSERT_GT(Size.Columns, 3);
    ASSERT_GT(Size.Rows, 6);
    const int Area = Size.Columns * Size.Rows;
    EXPECT_EQ(PixelsOf(Image, 0, 1, Qt::black), Area) << "a blank cell in the view's colour";
    EXPECT_EQ(PixelsOf(Image, 1, 1, Qt::red), Area) << "the whole cell in its background";
    const int GreenInX = PixelsOf(Image, 2, 1, Qt::green);
    EXPECT_GT(GreenInX, 0) << "the letter in its colour";
    EXPECT_GT(PixelsOf(Image, 3, 1, Qt::blue), Area / 2) << "a letter's cell in its background";
    EXPECT_GT(PixelsOf(Image, 3, 1, Qt::green), 0);
    EXPECT_EQ(PixelsOf(Image, 2, 0, Qt::green), 0) << "nothing spills into the row above";
    EXPECT_EQ(PixelsOf(Image, 4, 1, Qt::green), 0) << "nor into the next cell";
}

TEST_F(TerminalViewPaintTest, TheCursorIsAnInvertedCellWhileItShows)
{
    View->SetRow(0, {Cell(u"a"), Cell(u"b")});
    View->SetFocus();
    ASSERT_TRUE(WaitUntil("the view's focus", [&] { return View->Focused(); }));
    const int Area = View->CellSize().Columns * View->CellSize().Rows;
    View->SetCursor(1, 0, true);
    QImage Image = Picture();
    EXPECT_GT(PixelsOf(Image, 1, 0, Qt::white), Area / 2) << "the cursor's cell in the text's colour";
    EXPECT_GT(PixelsOf(Image, 1, 0, Qt::black), 0) << "with its letter in the background's";
    EXPECT_LT(PixelsOf(Image, 0, 0, Qt::white), Area / 2);
    View->SetCursor(1, 0, false);
    Image = Picture();
    EXPECT_LT(PixelsOf(Image, 1, 0, Qt::white), Area / 2) << "a hidden cursor leaves the cell as it is";
}

TEST_F(TerminalViewPaintTest, BoldTextIsHeavierAndAWideCharacterTakesTwoCells)
{
    TViewCell Bold = Cell(u"W");
    Bold.Style.Include(csBold);
    TViewCell Wide = Cell(u"\u4E2D", clViewDefault, 0x0000FF);
    Wide.Width = 2;
    TViewCell Second = Cell(u"", clViewDefault, 0x0000FF);
    Second.Width = 0;
    View->SetRow(0, {Cell(u"W"), Bold, Wide, Second});
    View->SetCursor(9, 2, false);
    const QImage Image = Picture();
    EXPECT_GT(PixelsOf(Image, 1, 0, Qt::white), PixelsOf(Image, 0, 0, Qt::white));
    EXPECT_GT(PixelsOf(Image, 2, 0, Qt::red), 0);
    EXPECT_GT(PixelsOf(Image, 3, 0, Qt::red), 0) << "the second cell has the wide character's background";
}

TEST_F(TerminalViewPaintTest, ThePaddingIsBlankAndTheGridStartsAfterIt)
{
    const TColor Red = 0x0000FF;
    View->SetRow(0, {Cell(u" ", clViewDefault, Red)});
    View->SetCursor(9, 2, false);
    const TTextCells Size = View->CellSize();
    View->SetPadding({7, 5});
    EXPECT_EQ(View->Padding(), (TPoint{7, 5}));
    const QImage Image = Picture();
    const int Area = Size.Columns * Size.Rows;
    EXPECT_EQ(PixelsOf(Image, 0, 0, Qt::red), Area) << "the first cell, moved by the padding";
    EXPECT_EQ(Image.pixelColor(6, 5), QColor(Qt::black)) << "the padding left of it";
    EXPECT_EQ(Image.pixelColor(7, 4), QColor(Qt::black)) << "the padding above it";
    EXPECT_EQ(Image.pixelColor(7 + Size.Columns, 5), QColor(Qt::black));
    View->SetPadding({-3, -1});
    EXPECT_EQ(View->Padding(), (TPoint{0, 0}));
}

TEST_F(TerminalViewPaintTest, EveryCharacterOfALongRunStaysInItsCell)
{
    // Ten cells of one run: the letter sits at the same place in the last
    // cell as in the first, however the font's advance rounds.
    View->SetRow(0, std::vector<TViewCell>(10, Cell(u"M")));
    View->SetCursor(9, 2, false);
    const QImage Image = Picture();
    const TTextCells Size = View->CellSize();
    const auto FirstLit = [&](Integer Column) {
        for (int X = Column * Size.Columns; X < (Column + 1) * Size.Columns; ++X)
            for (int Y = 0; Y < Size.Rows; ++Y)
                if (Image.pixelColor(X, Y).lightness() > 128)
                    return X - Column * Size.Columns;
        return -1;
    };
    ASSERT_GE(FirstLit(0), 0);
    EXPECT_EQ(FirstLit(9), FirstLit(0));
    EXPECT_EQ(FirstLit(5), FirstLit(0));
}

}  // namespace
