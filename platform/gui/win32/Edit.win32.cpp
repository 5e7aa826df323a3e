// A one-line edit: the system's EDIT class.
#include "win32/Window.win32.h"

namespace cps::gui {

namespace win32 {

namespace {

class TWin32Edit final : public TWin32Control<TNativeControl> {
public:
    explicit TWin32Edit(HWND Parent)
    {
        CreateHandle(WS_EX_CLIENTEDGE, L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, Parent);
    }
};

}  // namespace

}  // namespace win32

std::unique_ptr<TNativeControl> CreateNativeEdit(TEdit& /*Edit*/, TNativeControl& Parent)
{
    return std::make_unique<win32::TWin32Edit>(win32::TWin32Window::HandleOf(Parent));
}

}  // namespace cps::gui
