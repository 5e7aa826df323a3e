// The terminal view: its grid of cells and cursor, and the keys it hands on
// (every one, Tab and Enter included, with the text it types) and pastes.
#include <memory>
#include <string>
#include <vector>

#include <platform/gui/TerminalView.h>

#include "GuiDriver.h"
#include "GuiTest.h"

using namespace guitest;

namespace {

TViewCell Cell(const String& Text, TColor Foreground = clViewDefault, TColor Background = clViewDefault)
{
    TViewCell Result;
    Result.Text = Text;
    Result.Foreground = Foreground;
    Result.Background = Background;
    return Result;
}

String RowText(const TTerminalView& View, Integer Row)
{
    String Text;
    for (const TViewCell& Each : View.Row(Row))
        Text += Each.Text;
    return Text;
}

class TerminalViewTest : public TGuiTest {
protected:
    void SetUp() override
    {
        TGuiTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetCaption(u"TerminalViewTest");
        Edit = new TEdit(Form.get());
        Edit->SetParent(Form.get());
        Button = new TButton(Form.get());
        Button->SetParent(Form.get());
        Button->SetDefault(true);
        Button->OnClick = [this](TObject*) { ++Clicks; };
        View = new TTerminalView(Form.get());
        View->SetParent(Form.get());
        View->SetBounds(0, 40, 400, 200);
        View->SetColor(clBlack);
        View->Font().SetColor(clWhite);
        View->Font().SetName(u"Courier New");
        View->Font().SetPitch(fpFixed);
        View->OnKey = [this](TObject*, Word Key, TShiftState Shift, const String& Text) {
            Keys.push_back({Key, Shift, Text});
        };
        View->OnPaste = [this](TObject*, const String& Text) { Pastes.push_back(Text); };
    }
    void TearDown() override
    {
        Form.reset();
        TGuiTest::TearDown();
    }

    struct TKey {
        Word Key;
        TShiftState Shift;
        String Text;
        bool operator==(const TKey&) const = default;
    };

    std::unique_ptr<TForm> Form;
    TEdit* Edit = nullptr;
    TButton* Button = nullptr;
    TTerminalView* View = nullptr;
    std::vector<TKey> Keys;
    std::vector<String> Pastes;
    int Clicks = 0;
};

TEST_F(TerminalViewTest, RowsKeepTheirCellsAndTheGridItsSize)
{
    View->SetGridSize(5, 3);
    ASSERT_EQ(View->Columns(), 5);
    ASSERT_EQ(View->Rows(), 3);
    for (Integer Row = 0; Row < 3; ++Row) {
        EXPECT_EQ(RowText(*View, Row), u"     ");
        EXPECT_EQ(View->CellBackground(View->Row(Row)[0]), clBlack) << "a blank cell has the view's colours";
        EXPECT_EQ(View->CellForeground(View->Row(Row)[0]), clWhite);
    }
    // A short row is filled with blanks, a long one cut; a wide character's
    // second cell has no text.
    View->SetRow(0, {Cell(u"a"), Cell(u"b", 0x0000FF)});
    TViewCell Wide = Cell(u"\u4E2D");
    Wide.Width = 2;
    TViewCell Second = Cell(u"");
    Second.Width = 0;
    View->SetRow(1, {Wide, Second, Cell(u"c"), Cell(u"d"), Cell(u"e"), Cell(u"f"), Cell(u"g")});
    EXPECT_EQ(RowText(*View, 0), u"ab   ");
    EXPECT_EQ(View->CellForeground(View->Row(0)[1]), 0x0000FFu);
    View->SetColor(0x303030);
    EXPECT_EQ(View->CellBackground(View->Row(0)[1]), 0x303030u) << "the view's own colour follows it";
    EXPECT_EQ(RowText(*View, 1), u"\u4E2Dcde");
    EXPECT_EQ(View->Row(1).size(), 5u);
    // Growing keeps what is there, shrinking cuts it.
    View->SetGridSize(7, 4);
    EXPECT_EQ(RowText(*View, 0), u"ab     ");
    EXPECT_EQ(RowText(*View, 3), u"       ");
    View->SetGridSize(1, 1);
    EXPECT_EQ(RowText(*View, 0), u"a");
    View->SetGridSize(0, -3);
    EXPECT_EQ(View->Columns(), 1) << "a grid has at least one cell";
    EXPECT_EQ(View->Rows(), 1);
    EXPECT_THROW(View->SetRow(1, {}), std::out_of_range);
}

TEST_F(TerminalViewTest, TheCursorStaysOnTheGrid)
{
    View->SetGridSize(10, 4);
    View->SetCursor(3, 2, true);
    EXPECT_EQ(View->CursorColumn(), 3);
    EXPECT_EQ(View->CursorRow(), 2);
    EXPECT_TRUE(View->CursorVisible());
    View->SetCursor(50, -1, false);
    EXPECT_EQ(View->CursorColumn(), 9);
    EXPECT_EQ(View->CursorRow(), 0);
    EXPECT_FALSE(View->CursorVisible());
    View->SetCursor(9, 3, true);
    View->SetGridSize(5, 2);
    EXPECT_EQ(View->CursorColumn(), 4) << "a smaller grid takes the cursor along";
    EXPECT_EQ(View->CursorRow(), 1);
}

TEST_F(TerminalViewTest, EveryKeyGoesToTheViewWithTheTextItTypes)
{
    Form->Show();
    View->SetFocus();
    ASSERT_TRUE(WaitUntil("the view's focus", [&] { return View->Focused(); }));
    TypeText(*Form, u"a1");
    PressKey(*Form, 'Z', {ssShift});
    PressKey(*Form, vkTab);
    PressKey(*Form, vkTab, {ssShift});
    PressEnter(*Form);
    PressKey(*Form, vkEscape);
    PressKey(*Form, vkUp);
    PressKey(*Form, vkF1);
    PressKey(*Form, vkF12, {ssCtrl});
    PressKey(*Form, vkDelete);
    PressKey(*Form, 'X', {ssCtrl});
    PressKey(*Form, 'B', {ssAlt});
    const std::vector<TKey> Expected = {
        {'A', {}, u"a"},
        {'1', {}, u"1"},
        {'Z', {ssShift}, u"Z"},
        {vkTab, {}, u""},
        {vkTab, {ssShift}, u""},
        {vkReturn, {}, u""},
        {vkEscape, {}, u""},
        {vkUp, {}, u""},
        {vkF1, {}, u""},
        {vkF12, {ssCtrl}, u""},
        {vkDelete, {}, u""},
        {'X', {ssCtrl}, u"x"},
        {'B', {ssAlt}, u"b"},
    };
    ASSERT_EQ(Keys.size(), Expected.size());
    for (std::size_t I = 0; I < Expected.size(); ++I) {
        EXPECT_EQ(Keys[I].Key, Expected[I].Key) << I;
        EXPECT_EQ(Keys[I].Shift, Expected[I].Shift) << I;
        EXPECT_EQ(Keys[I].Text, Expected[I].Text) << I;
    }
    EXPECT_TRUE(View->Focused()) << "Tab does not take the focus away";
    EXPECT_EQ(Clicks, 0) << "Enter does not press the default button";
    EXPECT_EQ(Edit->Text(), u"") << "no key reached another control";
}

TEST_F(TerminalViewTest, PasteKeysHandTheClipboardsTextOver)
{
    Form->Show();
    View->SetFocus();
    ASSERT_TRUE(WaitUntil("the view's focus", [&] { return View->Focused(); }));
    SetClipboardText(u"one\ntwo \u00E9");
    PressKey(*Form, vkInsert, {ssShift});
    PressKey(*Form, 'V', {ssCtrl, ssShift});
    EXPECT_EQ(Pastes, (std::vector<String>{u"one\ntwo \u00E9", u"one\ntwo \u00E9"}));
    EXPECT_TRUE(Keys.empty()) << "a paste key is no key for the program";
    // Ctrl+V alone is the program's (an editor's own key).
    PressKey(*Form, 'V', {ssCtrl});
    ASSERT_EQ(Keys.size(), 1u);
    EXPECT_EQ(Keys[0].Key, 'V');
    EXPECT_EQ(Pastes.size(), 2u);
}

}  // namespace
