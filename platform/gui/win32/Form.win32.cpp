// A form is a top-level window of our own class. Its window procedure is a
// static thunk that finds the form's object in GWLP_USERDATA (stored at
// WM_NCCREATE) and hands the children's notifications to theirs.
//
// WS_EX_CONTROLPARENT makes the application's message loop pass the form's
// keyboard messages through IsDialogMessage: Tab and Shift+Tab move the
// focus in tab order, and Enter that the focused control does not use
// arrives here as IDOK, which presses the form's default button.
//
// A form shows the program's own icon, its icon resource 1, where it has one
// (the system's application icon otherwise), in the frame and the task bar.
#include <algorithm>

#include <platform/Errors.h>

#include "win32/Scale.win32.h"
#include "win32/Window.win32.h"

namespace cps::gui {

namespace win32 {

namespace {

constexpr wchar_t kFormClassName[] = L"CpsForm";
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
// The resource id of a program's main icon, as resource compilers and the
// shell take the first icon for it.
constexpr WORD kProgramIconId = 1;

// The program's icon at the size the system shows as Metric, or null when
// the program has none. Shared: loaded once, never destroyed.
HICON ProgramIcon(int WidthMetric, int HeightMetric)
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON,
                                         GetSystemMetrics(WidthMetric), GetSystemMetrics(HeightMetric),
                                         LR_DEFAULTCOLOR | LR_SHARED));
}

void RegisterFormClass(WNDPROC WindowProc)
{
    static const bool Registered = [WindowProc] {
        WNDCLASSEXW Class{};
        Class.cbSize = sizeof Class;
        Class.lpfnWndProc = WindowProc;
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        Class.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
        if (Class.hIcon == nullptr)
            Class.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        Class.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
        Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        Class.lpszClassName = kFormClassName;
        if (!RegisterClassExW(&Class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            RaiseLastOSError(u"RegisterClassEx");
        return true;
    }();
    (void)Registered;
}

class TWin32Form final : public TWin32Control<TNativeForm> {
public:
    explicit TWin32Form(TForm& Form) : FForm(Form)
    {
        RegisterFormClass(Thunk);
        CreateHandle(kFormExStyle, kFormClassName, kFormStyle, nullptr, this);
        // Set on the window too, so that it reports the icon it shows.
        if (const HICON Big = ProgramIcon(SM_CXICON, SM_CYICON))
            SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Big));
        if (const HICON Small = ProgramIcon(SM_CXSMICON, SM_CYSMICON))
            SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Small));
        FCreated = true;
    }

    // The class's window procedure: finds the object and calls WindowProc.
    static LRESULT CALLBACK Thunk(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT WindowProc(UINT Msg, WPARAM WParam, LPARAM LParam);

    // The form's size is its client area's; its position the frame's.
    void SetBounds(const TRect& Bounds) override
    {
        RECT Frame{0, 0, ToScreen(Bounds.Width()), ToScreen(Bounds.Height())};
        AdjustWindowRectEx(&Frame, kFormStyle, FALSE, kFormExStyle);
        SetWindowPos(Handle(), nullptr, ToScreen(Bounds.Left), ToScreen(Bounds.Top), Frame.right - Frame.left,
                     Frame.bottom - Frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Visibility of a form goes through Show and Hide only.
    void SetVisible(bool Visible) override
    {
        if (!Visible)
            Hide();
    }

    void Show(bool Center) override
    {
        if (Center)
            CenterOnScreen();
        ShowWindow(Handle(), SW_SHOW);
        SetForegroundWindow(Handle());
        UpdateWindow(Handle());
    }

    void Hide() override { ShowWindow(Handle(), SW_HIDE); }

    bool IsShown() const override { return IsWindowVisible(Handle()) != FALSE; }

    // The z-order of child windows is the order in which Tab visits them.
    void SetTabOrder(const std::vector<TNativeControl*>& Order) override
    {
        HWND After = HWND_TOP;
        for (TNativeControl* Control : Order) {
            const HWND Child = HandleOf(*Control);
            if (!Child)
                continue;
            SetWindowLongW(Child, GWL_STYLE, GetWindowLongW(Child, GWL_STYLE) | WS_TABSTOP);
            SetWindowPos(Child, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            After = Child;
        }
    }

private:
    void CenterOnScreen()
    {
        RECT Frame;
        GetWindowRect(Handle(), &Frame);
        MONITORINFO Monitor{};
        Monitor.cbSize = sizeof Monitor;
        GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &Monitor);
        const RECT& Work = Monitor.rcWork;
        const LONG Width = Frame.right - Frame.left;
        const LONG Height = Frame.bottom - Frame.top;
        // Kept within the left and top edges: the caption stays reachable.
        const LONG Left = std::max(Work.left, Work.left + (Work.right - Work.left - Width) / 2);
        const LONG Top = std::max(Work.top, Work.top + (Work.bottom - Work.top - Height) / 2);
        SetWindowPos(Handle(), nullptr, Left, Top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    // Moves the focus as a dialog does: to the next or previous tab stop,
    // selecting an edit's whole text on the way in.
    void MoveFocus(WPARAM WParam, LPARAM LParam)
    {
        HWND Target = LOWORD(LParam) ? reinterpret_cast<HWND>(WParam)
                                     : GetNextDlgTabItem(Handle(), GetFocus(), WParam != 0);
        if (!Target)
            return;
        ::SetFocus(Target);
        if (SendMessageW(Target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageW(Target, EM_SETSEL, 0, -1);
    }

    TForm& FForm;
    bool FCreated = false;
    // The child that had the focus when the form was last deactivated.
    HWND FFocus = nullptr;
};

LRESULT TWin32Form::WindowProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_SIZE:
        // Creation sizes the window before the form knows its native one.
        if (FCreated && WParam != SIZE_MINIMIZED)
            FForm.ClientResized(ToDesign(LOWORD(LParam)), ToDesign(HIWORD(LParam)));
        return 0;
    case WM_CLOSE:
        FForm.CloseRequested();
        return 0;
    case WM_COMMAND: {
        const HWND Child = reinterpret_cast<HWND>(LParam);
        if (Child) {
            if (TWin32Window* Control = FromHandle(Child))
                Control->Command(HIWORD(WParam));
        } else if (LOWORD(WParam) == IDOK) {
            FForm.PressDefaultButton();
        }
        return 0;
    }
    case WM_NEXTDLGCTL:
        MoveFocus(WParam, LParam);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(WParam) == WA_INACTIVE) {
            const HWND Focus = GetFocus();
            if (Focus && IsChild(Handle(), Focus))
                FFocus = Focus;
        }
        break;
    case WM_SETFOCUS:
        // The form itself takes no keys: the focus goes back to the child
        // that had it, or to the first tab stop.
        if (!(FFocus && IsWindow(FFocus) && IsChild(Handle(), FFocus)))
            FFocus = GetNextDlgTabItem(Handle(), nullptr, FALSE);
        if (FFocus)
            ::SetFocus(FFocus);
        return 0;
    case WM_ERASEBKGND:
        if (HBRUSH Brush = BackgroundBrush()) {
            RECT Client;
            GetClientRect(Handle(), &Client);
            FillRect(reinterpret_cast<HDC>(WParam), &Client, Brush);
            return 1;
        }
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (TWin32Window* Control = FromHandle(reinterpret_cast<HWND>(LParam))) {
            if (HBRUSH Brush = Control->ControlColor(reinterpret_cast<HDC>(WParam)))
                return reinterpret_cast<LRESULT>(Brush);
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(Handle(), Msg, WParam, LParam);
}

LRESULT CALLBACK TWin32Form::Thunk(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE) {
        auto* Create = reinterpret_cast<CREATESTRUCTW*>(LParam);
        auto* Form = static_cast<TWin32Form*>(Create->lpCreateParams);
        Form->AttachHandle(Window);
    }
    auto* Form = static_cast<TWin32Form*>(FromHandle(Window));
    if (!Form)
        return DefWindowProcW(Window, Msg, WParam, LParam);
    try {
        return Form->WindowProc(Msg, WParam, LParam);
    } catch (...) {
        HandleCallbackException();
        return 0;
    }
}

}  // namespace

}  // namespace win32

std::unique_ptr<TNativeForm> CreateNativeForm(TForm& Form)
{
    return std::make_unique<win32::TWin32Form>(Form);
}

}  // namespace cps::gui
