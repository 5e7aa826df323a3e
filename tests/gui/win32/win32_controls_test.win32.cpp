// The Win32 backend's real windows, driven as the keyboard and the window
// manager drive them: posted key messages, a resized frame.
#include <gtest/gtest.h>

#include <memory>

#include "Win32Windows.win32.h"
#include "support/Wait.h"

using namespace cps;
using namespace testsupport::win32;

namespace {

// A form like the console window: a default button, an edit, a memo.
class Win32ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetCaption(u"Win32ControlsTest");
        Form->SetBounds(0, 0, 400, 300);
        Button = new TButton(Form.get());
        Button->SetParent(Form.get());
        Button->SetBounds(5, 4, 75, 25);
        Button->SetCaption(u"Send");
        Memo = new TMemo(Form.get());
        Memo->SetParent(Form.get());
        Memo->SetBounds(0, 33, 400, 267);
        Memo->SetAnchors({akLeft, akTop, akRight, akBottom});
        Memo->SetScrollBars(ssBoth);
        Memo->SetWordWrap(false);
        Edit = new TEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(83, 7, 311, 23);
        Edit->SetAnchors({akLeft, akTop, akRight});
        Button->SetDefault(true);
        Form->SetActiveControl(Edit);
        Form->Show();
        FormHandle = FormWindow(*Form);
        ASSERT_NE(FormHandle, nullptr);
        EditHandle = ControlWindow(*Edit);
        MemoHandle = ControlWindow(*Memo);
        ButtonHandle = ControlWindow(*Button);
        ASSERT_NE(EditHandle, nullptr);
        ASSERT_NE(MemoHandle, nullptr);
        ASSERT_NE(ButtonHandle, nullptr);
    }

    std::unique_ptr<TForm> Form;
    TButton* Button = nullptr;
    TMemo* Memo = nullptr;
    TEdit* Edit = nullptr;
    HWND FormHandle = nullptr;
    HWND EditHandle = nullptr;
    HWND MemoHandle = nullptr;
    HWND ButtonHandle = nullptr;
};

TEST_F(Win32ControlsTest, TheDefaultButtonIsDrawnAsTheDefault)
{
    EXPECT_EQ(GetWindowLongW(ButtonHandle, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    Button->SetDefault(false);
    EXPECT_EQ(GetWindowLongW(ButtonHandle, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(Win32ControlsTest, TabMovesTheFocusInTabOrder)
{
    // Tab order: button, memo, edit (the order the controls were added).
    ASSERT_EQ(GetFocus(), EditHandle);
    PostKey(EditHandle, VK_TAB);
    ASSERT_TRUE(testsupport::WaitUntilIn(*GuiApplication, "the focus to leave the edit", [&] { return GetFocus() != EditHandle; }));
    EXPECT_EQ(GetFocus(), ButtonHandle);
    Edit->SetTabOrder(0);
    PostKey(ButtonHandle, VK_TAB);
    ASSERT_TRUE(testsupport::WaitUntilIn(*GuiApplication, "the focus to leave the button", [&] { return GetFocus() != ButtonHandle; }));
    EXPECT_EQ(GetFocus(), MemoHandle);
}

TEST_F(Win32ControlsTest, ResizingTheWindowMovesTheAnchoredControls)
{
    RECT Frame;
    GetWindowRect(FormHandle, &Frame);
    // As the user dragging the frame: 100 pixels wider, 50 higher.
    SetWindowPos(FormHandle, nullptr, 0, 0, Frame.right - Frame.left + 100, Frame.bottom - Frame.top + 50,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT Client;
    GetClientRect(FormHandle, &Client);
    EXPECT_EQ(Client.right, 500);
    EXPECT_EQ(Client.bottom, 350);
    EXPECT_EQ(Form->ClientWidth(), 500);
    EXPECT_EQ(Form->ClientHeight(), 350);
    const RECT EditRect = ChildRect(EditHandle);
    EXPECT_EQ(EditRect.left, 83);
    EXPECT_EQ(EditRect.right, 494);
    const RECT MemoRect = ChildRect(MemoHandle);
    EXPECT_EQ(MemoRect.top, 33);
    EXPECT_EQ(MemoRect.right, 500);
    EXPECT_EQ(MemoRect.bottom, 350);
    const RECT ButtonRect = ChildRect(ButtonHandle);
    EXPECT_EQ(ButtonRect.left, 5);
    EXPECT_EQ(ButtonRect.right, 80);
}

TEST_F(Win32ControlsTest, TheMemoIsAMultiLineEditWithBothScrollBarsThatDoesNotWrap)
{
    const LONG Style = GetWindowLongW(MemoHandle, GWL_STYLE);
    EXPECT_TRUE(Style & ES_MULTILINE);
    EXPECT_TRUE(Style & ES_AUTOHSCROLL);
    EXPECT_TRUE(Style & WS_HSCROLL);
    EXPECT_TRUE(Style & WS_VSCROLL);
    // A line much wider than the memo stays one line.
    Memo->Lines().Add(String(500, u'x'));
    EXPECT_EQ(SendMessageW(MemoHandle, EM_GETLINECOUNT, 0, 0), 2);  // the line and the empty one after it
    EXPECT_EQ(Memo->Lines().Count(), 1);
}

TEST_F(Win32ControlsTest, TheMemoPaintsWithItsOwnColours)
{
    Memo->SetColor(clBlack);
    Memo->Font().SetColor(clWhite);
    const HDC Dc = GetDC(MemoHandle);
    const auto Brush = reinterpret_cast<HBRUSH>(
        SendMessageW(FormHandle, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(Dc), reinterpret_cast<LPARAM>(MemoHandle)));
    EXPECT_EQ(GetTextColor(Dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(Dc), RGB(0, 0, 0));
    ReleaseDC(MemoHandle, Dc);
    ASSERT_NE(Brush, nullptr);
    LOGBRUSH Log{};
    ASSERT_TRUE(GetObjectW(Brush, sizeof Log, &Log));
    EXPECT_EQ(Log.lbColor, RGB(0, 0, 0));
}

TEST_F(Win32ControlsTest, CaretAtTheEndAfterReplacingTheLastLine)
{
    Memo->Clear();
    Memo->Lines().Add(u"one");
    Memo->Lines().Add(u"two");
    Memo->Lines().Put(1, u"three");
    Memo->SetSelStart(Memo->GetTextLen() - 1);
    DWORD Start = 0;
    DWORD End = 0;
    SendMessageW(MemoHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    EXPECT_EQ(Start, static_cast<DWORD>(Memo->GetTextLen() - 1));
    EXPECT_EQ(Start, End);
    wchar_t Text[64];
    GetWindowTextW(MemoHandle, Text, 64);
    EXPECT_STREQ(Text, L"one\r\nthree\r\n");
}

}  // namespace
