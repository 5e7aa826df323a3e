// The window layer's controls: what the console window relies on, on the
// real backend.
#include <memory>

#include "GuiDriver.h"
#include "GuiTest.h"

using namespace guitest;

namespace {

// A form with a memo on it, and a memo without a parent: the line model
// must behave the same with and without a window.
class MemoLinesTest : public TGuiTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        TGuiTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Memo = new TMemo(Form.get());
        if (GetParam())
            Memo->SetParent(Form.get());
        Memo->Clear();
    }
    std::unique_ptr<TForm> Form;
    TMemo* Memo = nullptr;
};

TEST_P(MemoLinesTest, MaxLinesKeepsTheNewestLinesTheOldestGoingInBatches)
{
    struct TCase {
        Integer MaxLines;
        int Added;
    };
    const TCase Cases[] = {{1, 5}, {2, 3}, {64, 64}, {64, 65}, {64, 1000}, {1000, 5000}};
    for (const TCase& Case : Cases) {
        Memo->Clear();
        Memo->SetMaxLines(Case.MaxLines);
        for (int I = 0; I < Case.Added; ++I) {
            const std::string Number = std::to_string(I);
            Memo->Lines().Add(String(Number.begin(), Number.end()));
            ASSERT_LE(Memo->Lines().Count(), Case.MaxLines) << "at most the bound";
        }
        const auto Lines = LinesOf(*Memo);
        const auto Count = static_cast<int>(Lines.size());
        // The newest lines, in order; when lines went, a batch went at once.
        EXPECT_GE(Count, std::min(Case.Added, std::max(Case.MaxLines - Case.MaxLines / 32 - 1, 1)))
            << Case.MaxLines << " lines at most, " << Case.Added << " added";
        for (int I = 0; I < Count; ++I) {
            const std::string Number = std::to_string(Case.Added - Count + I);
            ASSERT_EQ(Lines[static_cast<std::size_t>(I)], String(Number.begin(), Number.end()));
        }
    }
    // Lowering the bound drops the lines over it at once; 0 is no bound.
    Memo->SetMaxLines(10);
    EXPECT_LE(Memo->Lines().Count(), 10);
    Memo->SetMaxLines(0);
    for (int I = 0; I < 50; ++I)
        Memo->Lines().Add(u"more");
    EXPECT_GE(Memo->Lines().Count(), 50);
}

TEST_P(MemoLinesTest, AddPutCountFollowTheLineModel)
{
    struct TStep {
        const char* What;
        std::function<void(TMemoLines&)> Do;
        std::vector<String> Expected;
    };
    const std::vector<TStep> Steps = {
        {"empty", [](TMemoLines&) {}, {}},
        {"put on an empty memo writes the first line", [](TMemoLines& L) { L.Put(0, u"first"); }, {u"first"}},
        {"add after a line without a break", [](TMemoLines& L) { L.Add(u"second"); }, {u"first", u"second"}},
        {"put replaces the last line", [](TMemoLines& L) { L.Put(1, u"second, longer"); },
         {u"first", u"second, longer"}},
        {"an empty line counts when added", [](TMemoLines& L) { L.Add(String()); },
         {u"first", u"second, longer", u""}},
        {"put into the empty last line", [](TMemoLines& L) { L.Put(2, u"third"); },
         {u"first", u"second, longer", u"third"}},
        {"insert in the middle", [](TMemoLines& L) { L.Insert(1, u"between"); },
         {u"first", u"between", u"second, longer", u"third"}},
        {"delete the first", [](TMemoLines& L) { L.Delete(0); }, {u"between", u"second, longer", u"third"}},
        {"delete the last", [](TMemoLines& L) { L.Delete(2); }, {u"between", u"second, longer"}},
        {"clear", [](TMemoLines& L) { L.Clear(); }, {}},
        {"add to an empty memo", [](TMemoLines& L) { L.Add(u"  blanks kept\t"); }, {u"  blanks kept\t"}},
    };
    for (const TStep& Step : Steps) {
        Step.Do(Memo->Lines());
        EXPECT_EQ(LinesOf(*Memo), Step.Expected) << Step.What;
    }
}

TEST_P(MemoLinesTest, TextEndsWithALineBreakAfterAddAndTheTrailingLineIsNotCounted)
{
    Memo->Lines().Add(u"one");
    Memo->Lines().Add(u"two");
    const String Text = Memo->Text();
    ASSERT_FALSE(Text.empty());
    EXPECT_EQ(Text.back(), u'\n');
    EXPECT_EQ(Memo->Lines().Count(), 2);
    EXPECT_EQ(Memo->GetTextLen(), static_cast<Integer>(Text.size()));

    Memo->SetText(u"a\r\nb\r\n\r\n");
    EXPECT_EQ(LinesOf(*Memo), (std::vector<String>{u"a", u"b", u""}));
}

TEST_P(MemoLinesTest, OutOfRangeIndexesRaiseListErrors)
{
    Memo->Lines().Add(u"only");
    EXPECT_THROW(Memo->Lines().Get(1), EListError);
    EXPECT_THROW(Memo->Lines().Put(1, u"x"), EListError);
    EXPECT_THROW(Memo->Lines().Insert(2, u"x"), EListError);
    EXPECT_THROW(Memo->Lines().Delete(-1), EListError);
    EXPECT_EQ(LinesOf(*Memo), std::vector<String>{u"only"});
}

TEST_P(MemoLinesTest, CaretAtTextLengthMinusOneIsTheEndOfTheLastLine)
{
    for (const char16_t* Line : {u"banner", u"prompt> "})
        Memo->Lines().Add(Line);
    Memo->SetSelStart(Memo->GetTextLen() - 1);
    EXPECT_EQ(Memo->SelStart(), Memo->GetTextLen() - 1);
    EXPECT_EQ(Memo->SelLength(), 0);
    // Nothing of the last line lies after the caret but the line break.
    EXPECT_EQ(Memo->Text().substr(Memo->SelStart()).find_first_not_of(u"\r\n"), String::npos);
    Memo->SetSelStart(1'000'000);
    EXPECT_EQ(Memo->SelStart(), Memo->GetTextLen());
    Memo->SetSelStart(-5);
    EXPECT_EQ(Memo->SelStart(), 0);
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoLinesTest, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "OnForm" : "WithoutParent"; });

class MemoTest : public TGuiTest {};

TEST_F(MemoTest, KeepsItsTextWhenItMovesBetweenParents)
{
    TForm Form(nullptr);
    auto* Memo = new TMemo(&Form);
    Memo->Lines().Add(u"before a parent");
    Memo->SetParent(&Form);
    Memo->Lines().Add(u"on the form");
    Memo->SetParent(nullptr);
    Memo->Lines().Add(u"taken off");
    EXPECT_EQ(LinesOf(*Memo), (std::vector<String>{u"before a parent", u"on the form", u"taken off"}));
}

// A form laid out like the console window.
class FormTest : public TGuiTest {
protected:
    void SetUp() override
    {
        TGuiTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetCaption(u"FormTest");
        Form->SetBounds(0, 0, 726, 455);
        Button = new TButton(Form.get());
        Button->SetParent(Form.get());
        Button->SetBounds(5, 4, 75, 25);
        Button->OnClick = [this](TObject* Sender) {
            ++Clicks;
            EXPECT_EQ(Sender, Button);
        };
        Memo = new TMemo(Form.get());
        Memo->SetParent(Form.get());
        Memo->SetBounds(0, 33, 726, 422);
        Memo->SetAlign(alBottom);
        Memo->SetAnchors({akLeft, akTop, akRight, akBottom});
        Edit = new TEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(83, 7, 637, 23);
        Edit->SetAnchors({akLeft, akTop, akRight});
    }
    void TearDown() override
    {
        Form.reset();
        TGuiTest::TearDown();
    }

    void ShowWithFocusOn(TWinControl* Control)
    {
        Form->SetActiveControl(Control);
        Form->Show();
        ASSERT_TRUE(WaitUntil("the focus on the control", [&] { return Control->Focused(); }));
    }

    std::unique_ptr<TForm> Form;
    TButton* Button = nullptr;
    TMemo* Memo = nullptr;
    TEdit* Edit = nullptr;
    int Clicks = 0;
};

TEST_F(FormTest, AnchorsAndAlignmentFollowAResize)
{
    struct TCase {
        Integer Width, Height;
        TRect ButtonBounds, EditBounds, MemoBounds;
    };
    const TCase Cases[] = {
        {826, 555, {5, 4, 80, 29}, {83, 7, 820, 30}, {0, 33, 826, 555}},
        {400, 200, {5, 4, 80, 29}, {83, 7, 394, 30}, {0, 33, 400, 200}},
        {726, 455, {5, 4, 80, 29}, {83, 7, 720, 30}, {0, 33, 726, 455}},
    };
    for (const TCase& Case : Cases) {
        Form->SetBounds(Form->Left(), Form->Top(), Case.Width, Case.Height);
        EXPECT_EQ(Button->BoundsRect(), Case.ButtonBounds) << Case.Width << "x" << Case.Height;
        EXPECT_EQ(Edit->BoundsRect(), Case.EditBounds) << Case.Width << "x" << Case.Height;
        EXPECT_EQ(Memo->BoundsRect(), Case.MemoBounds) << Case.Width << "x" << Case.Height;
    }
}

TEST_F(FormTest, TheWindowSystemsResizeLaysOutTheControls)
{
    Form->Show();
    Form->ClientResized(900, 600);
    EXPECT_EQ(Form->Width(), 900);
    EXPECT_EQ(Edit->BoundsRect(), (TRect{83, 7, 894, 30}));
    EXPECT_EQ(Memo->BoundsRect(), (TRect{0, 33, 900, 600}));
}

TEST_F(FormTest, TabOrderMovesTheOtherControls)
{
    EXPECT_EQ(Button->TabOrder(), 0);
    EXPECT_EQ(Memo->TabOrder(), 1);
    EXPECT_EQ(Edit->TabOrder(), 2);
    Edit->SetTabOrder(0);
    EXPECT_EQ(Edit->TabOrder(), 0);
    EXPECT_EQ(Button->TabOrder(), 1);
    EXPECT_EQ(Memo->TabOrder(), 2);
    Button->SetTabOrder(99);
    EXPECT_EQ(Button->TabOrder(), 2);
    EXPECT_EQ(Memo->TabOrder(), 1);
}

TEST_F(FormTest, EnterInTheEditClicksTheDefaultButtonOnly)
{
    ShowWithFocusOn(Edit);
    PressEnter(*Form);
    EXPECT_EQ(Clicks, 0) << "no default button yet";
    Button->SetDefault(true);
    EXPECT_EQ(Form->DefaultButton(), Button);
    PressEnter(*Form);
    EXPECT_EQ(Clicks, 1);
    TypeText(*Form, u"dir");
    EXPECT_EQ(Edit->Text(), u"dir");
    PressEnter(*Form);
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Edit->Text(), u"dir") << "Enter leaves the edit's text alone";
}

TEST_F(FormTest, EnterInTheMemoIsTheMemosOwn)
{
    Button->SetDefault(true);
    ShowWithFocusOn(Memo);
    TypeText(*Form, u"ab");
    PressEnter(*Form);
    TypeText(*Form, u"cd");
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(LinesOf(*Memo), (std::vector<String>{u"ab", u"cd"}));
}

TEST_F(FormTest, OnlyOneButtonIsTheDefault)
{
    auto* Other = new TButton(Form.get());
    Other->SetParent(Form.get());
    Button->SetDefault(true);
    Other->SetDefault(true);
    EXPECT_FALSE(Button->Default());
    EXPECT_EQ(Form->DefaultButton(), Other);
    delete Other;
    EXPECT_EQ(Form->DefaultButton(), nullptr);
}

TEST_F(FormTest, ShowRaisesOnShowAndFocusesTheActiveControl)
{
    int Shown = 0;
    Form->OnShow = [&](TObject* Sender) {
        ++Shown;
        EXPECT_EQ(Sender, Form.get());
    };
    ShowWithFocusOn(Edit);
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(Form->ActiveControl(), Edit);
    TypeText(*Form, u"typed");
    EXPECT_EQ(Edit->Text(), u"typed");
}

TEST_F(FormTest, AnExceptionInAHandlerGoesToTheApplication)
{
    Button->OnClick = [](TObject*) { throw Exception(u"handler failed"); };
    Button->Click();
    EXPECT_EQ(Errors, std::vector<std::string>{"handler failed"});
}

TEST_F(FormTest, TextsAndFontsReachTheControls)
{
    Button->SetCaption(u"Button1");
    Edit->SetText(u"Edit1 \u00e9\u4e2d");
    EXPECT_EQ(Button->Caption(), u"Button1");
    EXPECT_EQ(Edit->Text(), u"Edit1 \u00e9\u4e2d");
    Memo->Font().SetSize(12);
    EXPECT_EQ(Memo->Font().Height(), -16);
    EXPECT_FALSE(Memo->ParentFont());
    Form->Font().SetName(u"Tahoma");
    Form->Font().SetHeight(-11);
    EXPECT_EQ(Button->Font().Height(), -11) << "a control without a font of its own follows the form's";
    EXPECT_EQ(Memo->Font().Height(), -16) << "one with its own keeps it";
}

TEST_F(FormTest, TheEditOffersEachKeyToItsHandlerFirst)
{
    Button->SetDefault(true);
    struct TPress {
        Word Key;
        TShiftState Shift;
    };
    std::vector<TPress> Pressed;
    bool Take = false;
    Edit->OnKeyDown = [&](TObject* Sender, Word& Key, TShiftState Shift) {
        EXPECT_EQ(Sender, Edit);
        Pressed.push_back({Key, Shift});
        if (Take)
            Key = 0;
    };
    ShowWithFocusOn(Edit);
    struct TCase {
        Word Key;
        TShiftState Shift;
        bool Take;
        String TextAfter;
        int ClicksAfter;
    };
    const TCase Cases[] = {
        {'X', {}, false, u"x", 0},          // left: the edit types it
        {'Y', {}, true, u"x", 0},           // taken: its character is gone too
        {'Z', {}, false, u"xz", 0},
        {vkHome, {ssShift}, true, u"xz", 0},
        {vkReturn, {}, true, u"xz", 0},     // taken: no default button
        {vkReturn, {}, false, u"xz", 1},    // left: the form clicks it
        {vkEscape, {}, false, u"xz", 1},
        {'C', {ssCtrl}, true, u"xz", 1},
        {vkUp, {}, true, u"xz", 1},
        {vkLeft, {}, true, u"xz", 1},
    };
    for (const TCase& Case : Cases) {
        Take = Case.Take;
        Pressed.clear();
        PressKey(*Form, Case.Key, Case.Shift);
        ASSERT_EQ(Pressed.size(), 1u) << "key " << Case.Key;
        EXPECT_EQ(Pressed[0].Key, Case.Key);
        EXPECT_EQ(Pressed[0].Shift, Case.Shift) << "key " << Case.Key;
        EXPECT_EQ(Edit->Text(), Case.TextAfter) << "key " << Case.Key;
        EXPECT_EQ(Clicks, Case.ClicksAfter) << "key " << Case.Key;
    }
    // Left taken: the caret stayed at the end.
    EXPECT_EQ(Edit->SelStart(), 2);
}

TEST_F(FormTest, APasswordCharShowsInPlaceOfTheTextWhichStaysAsTyped)
{
    ShowWithFocusOn(Edit);
    TypeText(*Form, u"open");
    EXPECT_EQ(FocusedEditDisplay(*Form), u"open");
    Edit->SetPasswordChar(u'\u25CF');
    TypeText(*Form, u"!");
    EXPECT_EQ(Edit->Text(), u"open!");
    EXPECT_EQ(FocusedEditDisplay(*Form), u"\u25CF\u25CF\u25CF\u25CF\u25CF");
    EXPECT_EQ(Edit->PasswordChar(), u'\u25CF');
    Edit->SetPasswordChar(0);
    EXPECT_EQ(FocusedEditDisplay(*Form), u"open!");
    Edit->SetSelStart(2);
    TypeText(*Form, u"_");
    EXPECT_EQ(Edit->Text(), u"op_en!") << "SetSelStart moves the caret";
}

TEST_F(FormTest, TheMemosVisibleCellsFollowItsSizeAndFont)
{
    Memo->SetScrollBars(ssBoth);
    Memo->Font().SetName(u"Courier New");
    Memo->Font().SetPitch(fpFixed);
    Memo->Font().SetSize(12);
    Form->Show();
    int Resized = 0;
    Form->OnResize = [&](TObject*) {
        ++Resized;
        EXPECT_EQ(Memo->Width(), Form->Width()) << "raised once the controls are placed";
    };
    Form->ClientResized(420, 233);
    const TTextCells Small = Memo->VisibleCells();
    Form->ClientResized(820, 433);
    const TTextCells Large = Memo->VisibleCells();
    EXPECT_EQ(Resized, 2);
    // 400 more pixels are about 40 characters of 10 pixels and 20 lines of
    // about 19 (12 points at 96 dpi).
    EXPECT_GE(Small.Columns, 20);
    EXPECT_GE(Small.Rows, 5);
    EXPECT_NEAR(Large.Columns - Small.Columns, 40, 8);
    EXPECT_NEAR(Large.Rows - Small.Rows, 200 / 19, 3);
    Memo->Font().SetSize(24);
    const TTextCells Bigger = Memo->VisibleCells();
    EXPECT_NEAR(Bigger.Columns, Large.Columns / 2, 3);
    EXPECT_NEAR(Bigger.Rows, Large.Rows / 2, 2);
}

}  // namespace
