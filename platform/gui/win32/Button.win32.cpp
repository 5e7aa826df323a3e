// A push button: the system's BUTTON class. Being the default button only
// changes how it is drawn; Enter reaches it through the form.
#include "win32/Window.win32.h"

namespace cps::gui {

namespace win32 {

namespace {

class TWin32Button final : public TWin32Control<TNativeButton> {
public:
    TWin32Button(TButton& Button, HWND Parent) : FButton(Button)
    {
        CreateHandle(0, L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, Parent);
    }

    void SetDefault(bool Default) override
    {
        SendMessageW(Handle(), BM_SETSTYLE, Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }

    void Command(WORD Code) override
    {
        if (Code == BN_CLICKED)
            FButton.Click();
    }

private:
    TButton& FButton;
};

}  // namespace

}  // namespace win32

std::unique_ptr<TNativeButton> CreateNativeButton(TButton& Button, TNativeControl& Parent)
{
    return std::make_unique<win32::TWin32Button>(Button, win32::TWin32Window::HandleOf(Parent));
}

}  // namespace cps::gui
