// What the shared window layer needs of a backend: one native window per
// control, with the same operations on every window system. The shared code
// keeps the settings and the logic (anchors, alignment, tab order, default
// button, the memo's lines); a backend only mirrors them into real windows and
// reports back what the user did.
#pragma once

#include <memory>
#include <vector>

#include <platform/gui/Forms.h>
#include <platform/gui/TerminalView.h>

namespace cps::gui {

// Rectangles and font heights given to a backend are in design pixels
// (96 dpi); the backend scales them for its screen.
class TNativeControl {
public:
    virtual ~TNativeControl() = default;

    virtual void SetBounds(const TRect& Bounds) = 0;
    virtual void SetText(const String& Text) = 0;
    virtual String Text() const = 0;
    virtual void SetFont(const TFont& Font) = 0;
    virtual void SetColor(TColor Color) = 0;
    virtual void SetVisible(bool Visible) = 0;
    virtual void SetEnabled(bool Enabled) = 0;
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
};

class TNativeButton : public TNativeControl {
public:
    // Drawn as the default button (Enter itself is routed by the form).
    virtual void SetDefault(bool Default) = 0;
};

// A one-line edit; it reports the keys pressed in it to its TEdit
// (TEdit::KeyDown) before acting on them, and acts on none that was taken.
class TNativeEdit : public TNativeControl {
public:
    virtual void SetPasswordChar(char16_t PasswordChar) = 0;
    virtual Integer SelStart() const = 0;
    virtual Integer SelLength() const = 0;
    // Moves the caret (empty selection) to Position, within the text.
    virtual void SetCaret(Integer Position) = 0;
    virtual void SelectAll() = 0;
};

// A multi-line text. Positions count characters, a line break as
// LineBreak().size() of them; a text of n line breaks has n + 1 lines.
class TNativeMemo : public TNativeControl {
public:
    virtual const String& LineBreak() const = 0;
    virtual Integer TextLength() const = 0;
    virtual Integer LineCount() const = 0;
    virtual Integer LineStart(Integer Index) const = 0;
    virtual Integer LineLength(Integer Index) const = 0;
    virtual String Line(Integer Index) const = 0;
    // Replaces Length characters at Start by Text (line breaks as LineBreak()).
    virtual void Replace(Integer Start, Integer Length, const String& Text) = 0;
    virtual Integer SelStart() const = 0;
    virtual Integer SelLength() const = 0;
    // Moves the caret (empty selection) and scrolls it into view. Replace
    // leaves a caret and selection with the text around them and the rows
    // in view in view.
    virtual void SetCaret(Integer Position) = 0;
    virtual bool EndInView() const = 0;
    virtual void CopyToClipboard() = 0;
    virtual TTextCells VisibleCells() const = 0;
    // In design pixels, from the control's top left corner.
    virtual TPoint TextOrigin() const = 0;
    virtual void SetScrollBars(TScrollStyle ScrollBars) = 0;
    virtual void SetWordWrap(bool WordWrap) = 0;
    virtual void SetReadOnly(bool ReadOnly) = 0;
    virtual void SetWantTabs(bool WantTabs) = 0;
};

// The cells of a TTerminalView, which the native window paints from the
// view itself, and the keys pressed in it, which it hands back to the view.
class TNativeTerminalView : public TNativeControl {
public:
    // Rows First to First + Count - 1 (cells or cursor) are to be painted again.
    virtual void RowsChanged(Integer First, Integer Count) = 0;
    // One cell in the screen's pixels: Columns its width, Rows its height.
    virtual TTextCells CellSize() const = 0;
};

class TNativeForm : public TNativeControl {
public:
    // Shows the window; Center: centred on the screen, within its left/top.
    virtual void Show(bool Center) = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    // The children's order for Tab, first to last.
    virtual void SetTabOrder(const std::vector<TNativeControl*>& Order) = 0;
};

// Factories; Parent is the native window of the control's parent. The
// backend calls back into the given control for what the user does (click,
// Enter, resize, close).
std::unique_ptr<TNativeForm> CreateNativeForm(TForm& Form);
std::unique_ptr<TNativeButton> CreateNativeButton(TButton& Button, TNativeControl& Parent);
std::unique_ptr<TNativeEdit> CreateNativeEdit(TEdit& Edit, TNativeControl& Parent);
std::unique_ptr<TNativeMemo> CreateNativeMemo(TMemo& Memo, TNativeControl& Parent);
std::unique_ptr<TNativeTerminalView> CreateNativeTerminalView(TTerminalView& View, TNativeControl& Parent);

// The window system behind TGuiApplication.
void InitializeWindowSystem();
void RunEventLoop();      // until QuitEventLoop
void QuitEventLoop();
bool HandleEvents(TGuiApplication::TClock::time_point Deadline);
void ProcessEvents();
void ShowErrorMessage(const String& Title, const String& Message);
void RingBell();

}  // namespace cps::gui
