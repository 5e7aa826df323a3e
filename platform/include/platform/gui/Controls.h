/// @file
/// The window layer's control bases: TControl (a rectangle in its parent, with
/// anchors, alignment, font, colour and tab order) and TWinControl (a control
/// that holds other controls).
///
/// Controls are components: the form that owns them frees them. A control
/// appears once it has a parent; its settings may be made before or after.
/// Positions and sizes are in pixels at the design resolution (96 dpi); the
/// backend scales them for the screen. Everything here belongs to the main thread.
#pragma once

#include <memory>
#include <vector>

#include <platform/Set.h>
#include <platform/gui/Graphics.h>

namespace cps {

/// The window layer's backends (Qt 6 Widgets or Win32 controls).
namespace gui {
class TNativeControl;  // the backend's window for a control
struct TLayout;
}

/// An edge of a control that can keep its distance to the parent's.
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
/// The anchored edges of a control.
using TAnchors = TSet<TAnchorKind>;

/// Where a control is placed in its parent: alNone where its bounds say;
/// alBottom: the full width of the parent, at its bottom edge; with akTop among
/// the anchors the distance to the top edge is kept too, so the control grows
/// with the parent.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

/// A point, or a distance along both axes, in pixels.
struct TPoint {
    Integer X = 0;  ///< across
    Integer Y = 0;  ///< down
    bool operator==(const TPoint&) const = default;  ///< same coordinates
};

/// A rectangle in pixels; Right and Bottom lie just outside it.
struct TRect {
    Integer Left = 0;    ///< the left edge
    Integer Top = 0;     ///< the top edge
    Integer Right = 0;   ///< the first column right of it
    Integer Bottom = 0;  ///< the first row below it
    constexpr Integer Width() const { return Right - Left; }    ///< Right - Left
    constexpr Integer Height() const { return Bottom - Top; }   ///< Bottom - Top
    bool operator==(const TRect&) const = default;              ///< same edges
};

class TWinControl;
class TForm;

/// A control: a rectangle in its parent, with anchors, alignment, font,
/// colour and text.
class TControl : public TComponent {
public:
    /// A control owned (and freed) by AOwner; it has no parent yet.
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    ///@{
    /// The control appears in Parent (nullptr: removed from it).
    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* Value);
    ///@}
    /// The form the control is on (itself for a form); nullptr without one.
    TForm* ParentForm() const;

    ///@{
    /// The position in the parent's client area and the size, in pixels at
    /// 96 dpi; setting them moves the anchored children too.
    Integer Left() const { return FBounds.Left; }
    Integer Top() const { return FBounds.Top; }
    Integer Width() const { return FBounds.Width(); }
    Integer Height() const { return FBounds.Height(); }
    TRect BoundsRect() const { return FBounds; }
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    void SetLeft(Integer Value) { SetBounds(Value, Top(), Width(), Height()); }
    void SetTop(Integer Value) { SetBounds(Left(), Value, Width(), Height()); }
    void SetWidth(Integer Value) { SetBounds(Left(), Top(), Value, Height()); }
    void SetHeight(Integer Value) { SetBounds(Left(), Top(), Width(), Value); }
    ///@}

    ///@{
    /// The edges whose distance to the parent's same edge stays fixed when the
    /// parent is resized (default: left and top).
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    ///@}
    ///@{
    /// The place in the parent (TAlign); alNone: where the bounds say.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    ///@}

    ///@{
    /// Changing the font makes it the control's own; until then it follows the
    /// parent's (ParentFont).
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    ///@}
    ///@{
    /// The background colour (default clWindow).
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    ///@}

    ///@{
    /// Whether the control shows (default: true).
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    ///@}
    ///@{
    /// Whether the control takes input (default: true).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    ///@}

    ///@{
    /// The control's text: a button's caption, an edit's or memo's contents,
    /// a form's title.
    String Text() const;
    void SetText(const String& Value);
    ///@}

    /// The backend's window; nullptr until the control has a parent (a form
    /// has one from the start).
    gui::TNativeControl* Native() const { return FNative.get(); }

protected:
    /// Creates the backend's window for this control inside ParentNative
    /// (nullptr for a form, and for a memo's detached text).
    virtual std::unique_ptr<gui::TNativeControl> CreateNative(gui::TNativeControl* ParentNative) = 0;
    /// Creates the native window now (a form calls it from its constructor)
    /// and pushes every setting to it.
    void CreateHandle(gui::TNativeControl* ParentNative);
    /// Frees the native windows of the control and its children; KeepText
    /// keeps their texts for windows created later.
    void DestroyHandle(bool KeepText);
    /// Pushes the settings to a new native window; controls extend it.
    virtual void ApplySettings();
    /// Called after the font changed (its own or, through ParentFont, the
    /// parent's); controls extend it.
    virtual void FontChanged();
    /// Text kept while there is no native window.
    String FText;

private:
    friend class TWinControl;
    friend struct gui::TLayout;
    void ParentFontChanged(const TFont& ParentFont);
    void ApplyBounds();

    TWinControl* FParent = nullptr;
    TRect FBounds;
    TAnchors FAnchors{akLeft, akTop};
    TAlign FAlign = alNone;
    TFont FFont;
    bool FParentFont = true;
    bool FCopyingParentFont = false;
    TColor FColor = clWindow;
    bool FVisible = true;
    bool FEnabled = true;
    std::unique_ptr<gui::TNativeControl> FNative;
    // The distances to the parent's right and bottom edges, taken when the
    // bounds were set: the anchors keep them.
    Integer FAnchorRight = 0;
    Integer FAnchorBottom = 0;
};

/// A control that holds other controls and can have the keyboard focus.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    ~TWinControl() override;

    ///@{
    /// The controls that have this one as parent, in tab order.
    const std::vector<TControl*>& Controls() const { return FControls; }
    Integer ControlCount() const { return static_cast<Integer>(FControls.size()); }
    ///@}

    ///@{
    /// The position among the parent's controls when tabbing, from 0; setting
    /// it moves the others up or down. -1 while without a parent.
    Integer TabOrder() const;
    void SetTabOrder(Integer Value);
    ///@}
    ///@{
    /// Whether Tab stops at the control (default: true).
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    ///@}

    ///@{
    /// Size of the area that holds the child controls.
    Integer ClientWidth() const;
    Integer ClientHeight() const;
    ///@}

    ///@{
    /// Keyboard focus.
    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();
    ///@}

protected:
    /// Applies anchors and alignment to the children after the client area
    /// changed size.
    void Realign();
    void ApplySettings() override;
    void FontChanged() override;

private:
    friend class TControl;
    friend struct gui::TLayout;
    void InsertControl(TControl* Control);
    void RemoveControl(TControl* Control);
    void ApplyTabOrder();

    std::vector<TControl*> FControls;
    bool FTabStop = true;
};

}  // namespace cps
