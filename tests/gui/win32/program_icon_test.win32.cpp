// The program's icon on Windows: a form shows the program's icon resource 1
// (the test program carries the console window's icon for this) at the sizes
// the system asks for, and says so when asked (WM_GETICON).
#include "GuiTest.h"
#include "win32/Win32Windows.win32.h"

namespace {

class ProgramIconTest : public guitest::TGuiTest {};

SIZE IconSize(HICON Icon)
{
    ICONINFO Info{};
    if (!GetIconInfo(Icon, &Info))
        return {0, 0};
    BITMAP Bitmap{};
    GetObjectW(Info.hbmColor ? Info.hbmColor : Info.hbmMask, sizeof Bitmap, &Bitmap);
    if (Info.hbmColor)
        DeleteObject(Info.hbmColor);
    DeleteObject(Info.hbmMask);
    return {Bitmap.bmWidth, Info.hbmColor ? Bitmap.bmHeight : Bitmap.bmHeight / 2};
}

TEST_F(ProgramIconTest, FormsShowTheProgramsIconAtTheSystemsSizes)
{
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetCaption(u"ProgramIconTest");
    Form->Show();
    const HWND Window = testsupport::win32::FormWindow(*Form);
    ASSERT_NE(Window, nullptr);
    struct TCase {
        WPARAM Kind;
        int Width;
        int Height;
    };
    for (const TCase Case : {TCase{ICON_BIG, SM_CXICON, SM_CYICON}, TCase{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
        const auto Icon = reinterpret_cast<HICON>(SendMessageW(Window, WM_GETICON, Case.Kind, 0));
        ASSERT_NE(Icon, nullptr) << "no icon of kind " << Case.Kind;
        const SIZE Size = IconSize(Icon);
        EXPECT_EQ(Size.cx, GetSystemMetrics(Case.Width)) << "kind " << Case.Kind;
        EXPECT_EQ(Size.cy, GetSystemMetrics(Case.Height)) << "kind " << Case.Kind;
    }
    EXPECT_NE(reinterpret_cast<HICON>(GetClassLongPtrW(Window, GCLP_HICON)),
              LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)));
}

}  // namespace
