/// @file
/// The standard controls the console window uses: a push button, a one-line
/// edit and a multi-line memo with its line list.
#pragma once

#include <platform/Strings.h>
#include <platform/gui/Controls.h>

namespace cps {

namespace gui {
class TNativeEdit;
class TNativeMemo;
}

///@{
/// Keys as the layer reports them: the system-neutral codes below, a letter or
/// digit key by its capital letter or digit ('C' for C and c).
constexpr Word vkBack = 0x08;
constexpr Word vkTab = 0x09;
constexpr Word vkReturn = 0x0D;
constexpr Word vkEscape = 0x1B;
constexpr Word vkSpace = 0x20;
constexpr Word vkPrior = 0x21;
constexpr Word vkNext = 0x22;
constexpr Word vkEnd = 0x23;
constexpr Word vkHome = 0x24;
constexpr Word vkLeft = 0x25;
constexpr Word vkUp = 0x26;
constexpr Word vkRight = 0x27;
constexpr Word vkDown = 0x28;
constexpr Word vkInsert = 0x2D;
constexpr Word vkDelete = 0x2E;
/// F1 to F12: vkF1 + 0 to 11.
constexpr Word vkF1 = 0x70;
constexpr Word vkF12 = 0x7B;
///@}
/// Every other key (punctuation, function keys...) but Shift, Ctrl and Alt,
/// which come as the shift state of the other keys.
constexpr Word vkOther = 0xFF;

/// A modifier key held with a key.
enum TShiftKey { ssShift, ssAlt, ssCtrl };
/// The modifier keys held with a key.
using TShiftState = TSet<TShiftKey>;
/// Key: the key pressed; a handler that sets it to 0 takes the key.
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;

/// A push button.
class TButton : public TWinControl {
public:
    /// A button owned by AOwner.
    explicit TButton(TComponent* AOwner);
    ~TButton() override;

    ///@{
    /// Caption: the button's text.
    String Caption() const { return Text(); }
    void SetCaption(const String& Value) { SetText(Value); }
    ///@}
    ///@{
    /// The form's default button is clicked by Enter wherever the focus is,
    /// unless the focused control uses Enter itself (a memo). At most one
    /// button of a form is the default: setting it clears the previous one.
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    ///@}
    ///@{
    /// Raises OnClick, as a mouse click or Enter (for the default) does.
    /// An exception from the handler goes to the application's handler.
    virtual void Click();
    TNotifyEvent OnClick;
    ///@}

protected:
    std::unique_ptr<gui::TNativeControl> CreateNative(gui::TNativeControl* ParentNative) override;
    void ApplySettings() override;

private:
    bool FDefault = false;
};

/// A one-line text edit.
class TEdit : public TWinControl {
public:
    /// An edit owned by AOwner.
    explicit TEdit(TComponent* AOwner);

    ///@{
    /// Shown in place of every character of the text (a password's dots);
    /// 0 shows the text itself. While it is set the text cannot be copied.
    char16_t PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char16_t Value);
    ///@}

    ///@{
    /// The caret / selection start in characters; setting it empties the
    /// selection (clamped to the text).
    Integer SelStart() const;
    void SetSelStart(Integer Value);
    Integer SelLength() const;
    ///@}
    /// Selects the whole text: what is typed next replaces it.
    void SelectAll();

    /// Raised for each key pressed while the edit has the focus, before the
    /// edit (or the form, for Enter) acts on it. A handler that sets Key to 0
    /// takes the key: nothing else sees it, nor the character it would type.
    /// An exception from the handler goes to the application's handler.
    TKeyEvent OnKeyDown;
    /// Called by the backend; true when the handler took the key.
    bool KeyDown(Word Key, TShiftState Shift);

protected:
    std::unique_ptr<gui::TNativeControl> CreateNative(gui::TNativeControl* ParentNative) override;
    void ApplySettings() override;

private:
    gui::TNativeEdit* NativeEdit() const;

    char16_t FPasswordChar = 0;
};

/// The scroll bars of a memo.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

/// A text area's size in characters of its font: how many fit in one line of
/// what is visible, and how many lines are visible (each at least 1).
struct TTextCells {
    Integer Columns = 1;  ///< characters in one visible line
    Integer Rows = 1;     ///< visible lines
    bool operator==(const TTextCells&) const = default;  ///< same size
};

class TMemo;

/// A memo's text seen as lines. The line count is the control's own: a
/// trailing empty line after a final line break is not counted, so after
/// Add the last line is the added one. Put on an empty memo writes the first
/// line (index 0).
class TMemoLines : public TStrings {
public:
    /// The lines of Memo.
    explicit TMemoLines(TMemo& Memo) : FMemo(Memo) {}

    Integer Count() const override;
    String Get(Integer Index) const override;
    void Put(Integer Index, const String& S) override;
    /// Index = Count appends: the text then ends with a line break.
    void Insert(Integer Index, const String& S) override;
    void Delete(Integer Index) override;
    void Clear() override;

private:
    TMemo& FMemo;
};

/// A text area of several lines.
class TMemo : public TWinControl {
public:
    /// A memo owned by AOwner.
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;

    ///@{
    /// The text as lines (TMemoLines).
    TMemoLines& Lines() { return FLines; }
    const TMemoLines& Lines() const { return FLines; }
    ///@}
    /// Empties the text.
    void Clear() { SetText(String()); }

    ///@{
    /// The scroll bars shown (default ssNone).
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    ///@}
    ///@{
    /// Without wrapping every line of the memo is one line of the text (on
    /// Qt lines never wrap: long ones scroll).
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    ///@}
    ///@{
    /// Whether the user may change the text (the program always may).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    ///@}
    ///@{
    /// Whether Tab types a tab; without it (the default) Tab moves the focus
    /// on, as in any control that does not take tabs.
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value);
    ///@}
    ///@{
    /// The most lines the memo keeps (0: no bound). Lines added past it push
    /// the oldest out, a thirty-second of the bound at a time, so that a
    /// flood of lines trims now and then rather than at every line.
    Integer MaxLines() const { return FMaxLines; }
    void SetMaxLines(Integer Value);
    ///@}

    /// Length of the whole text in the control's own characters (a line break
    /// counts as the backend's line break: 1 on Qt, 2 on Win32).
    Integer GetTextLen() const;
    ///@{
    /// The caret / selection start, in the same characters. Setting it empties
    /// the selection and scrolls the caret into view; clamped to 0..GetTextLen().
    Integer SelStart() const;
    void SetSelStart(Integer Value);
    Integer SelLength() const;
    ///@}
    /// Whether the last line is in view: output added then is the user's to
    /// see, while a view scrolled up stays where the user left it.
    bool EndInView() const;
    /// Puts the selected text on the clipboard (nothing without a selection).
    void CopyToClipboard();
    /// The visible text area in characters of the memo's font (a fixed-pitch
    /// one: a variable font is measured by its widest letter, M).
    TTextCells VisibleCells() const;
    /// Where the text's first cell starts, from the memo's top left corner
    /// (inside its frame and margin).
    TPoint TextOrigin() const;

protected:
    std::unique_ptr<gui::TNativeControl> CreateNative(gui::TNativeControl* ParentNative) override;
    void ApplySettings() override;

private:
    friend class TMemoLines;
    // Drops the oldest lines when there are more than MaxLines.
    void KeepMaxLines();
    // The native memo; a memo without a parent gets a detached one, so that
    // its lines work from creation on.
    gui::TNativeMemo& NativeMemo() const;

    TMemoLines FLines;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
    bool FReadOnly = false;
    bool FWantTabs = false;
    Integer FMaxLines = 0;
};

}  // namespace cps
