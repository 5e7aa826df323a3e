#include <platform/gui/Controls.h>

#include <algorithm>

#include <platform/gui/Forms.h>

#include "Layout.h"
#include "Native.h"

namespace cps {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    FFont.OnChange = [this](TObject*) {
        if (!FCopyingParentFont)
            FParentFont = false;
        FontChanged();
    };
}

TControl::~TControl()
{
    FFont.OnChange = nullptr;
    DestroyHandle(false);
    if (FParent != nullptr)
        FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* Value)
{
    if (FParent == Value)
        return;
    if (FParent != nullptr) {
        DestroyHandle(true);
        FParent->RemoveControl(this);
    }
    FParent = Value;
    if (FParent == nullptr)
        return;
    FParent->InsertControl(this);
    if (FParentFont)
        ParentFontChanged(FParent->Font());
    gui::TLayout::Remember(*this);
    if (FParent->Native() != nullptr)
        CreateHandle(FParent->Native());
    FParent->Realign();
    FParent->ApplyTabOrder();
}

TForm* TControl::ParentForm() const
{
    const TControl* Control = this;
    while (Control->FParent != nullptr)
        Control = Control->FParent;
    return dynamic_cast<TForm*>(const_cast<TControl*>(Control));
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    const TRect Bounds{ALeft, ATop, ALeft + std::max(AWidth, 0), ATop + std::max(AHeight, 0)};
    if (Bounds == FBounds)
        return;
    const bool Resized = Bounds.Width() != FBounds.Width() || Bounds.Height() != FBounds.Height();
    FBounds = Bounds;
    gui::TLayout::Remember(*this);
    ApplyBounds();
    if (Resized)
        if (auto* Container = dynamic_cast<TWinControl*>(this))
            Container->Realign();
}

void TControl::SetAnchors(TAnchors Value)
{
    FAnchors = Value;
    gui::TLayout::Remember(*this);
}

void TControl::SetAlign(TAlign Value)
{
    if (FAlign == Value)
        return;
    FAlign = Value;
    if (FParent != nullptr)
        FParent->Realign();
}

void TControl::SetParentFont(bool Value)
{
    FParentFont = Value;
    if (FParentFont && FParent != nullptr)
        ParentFontChanged(FParent->Font());
}

void TControl::ParentFontChanged(const TFont& ParentFont)
{
    if (!FParentFont)
        return;
    FCopyingParentFont = true;
    try {
        FFont.Assign(ParentFont);
    } catch (...) {
        FCopyingParentFont = false;
        throw;
    }
    FCopyingParentFont = false;
}

void TControl::SetColor(TColor Value)
{
    FColor = Value;
    if (FNative)
        FNative->SetColor(FColor);
}

void TControl::SetVisible(bool Value)
{
    FVisible = Value;
    if (FNative && dynamic_cast<TForm*>(this) == nullptr)
        FNative->SetVisible(FVisible);
}

void TControl::SetEnabled(bool Value)
{
    FEnabled = Value;
    if (FNative)
        FNative->SetEnabled(FEnabled);
}

String TControl::Text() const
{
    return FNative ? FNative->Text() : FText;
}

void TControl::SetText(const String& Value)
{
    FText = Value;
    if (FNative)
        FNative->SetText(Value);
}

void TControl::CreateHandle(gui::TNativeControl* ParentNative)
{
    // A control that had a window of its own (a memo's detached text) hands
    // its text over to the new one.
    if (FNative)
        FText = FNative->Text();
    FNative = CreateNative(ParentNative);
    ApplySettings();
}

void TControl::DestroyHandle(bool KeepText)
{
    if (auto* Container = dynamic_cast<TWinControl*>(this))
        for (TControl* Child : Container->FControls)
            Child->DestroyHandle(KeepText);
    if (FNative && KeepText)
        FText = FNative->Text();
    FNative.reset();
}

void TControl::ApplySettings()
{
    FNative->SetText(FText);
    FNative->SetFont(FFont);
    FNative->SetColor(FColor);
    FNative->SetEnabled(FEnabled);
    ApplyBounds();
    if (dynamic_cast<TForm*>(this) == nullptr)
        FNative->SetVisible(FVisible);
}

void TControl::FontChanged()
{
    if (FNative)
        FNative->SetFont(FFont);
}

void TControl::ApplyBounds()
{
    if (FNative)
        FNative->SetBounds(FBounds);
}

TWinControl::~TWinControl()
{
    // The children's windows go first: a window system frees the windows
    // inside a window together with it.
    DestroyHandle(false);
    for (TControl* Control : FControls)
        Control->FParent = nullptr;
    FControls.clear();
}

Integer TWinControl::TabOrder() const
{
    if (Parent() == nullptr)
        return -1;
    const auto& Siblings = Parent()->FControls;
    return static_cast<Integer>(std::find(Siblings.begin(), Siblings.end(), this) - Siblings.begin());
}

void TWinControl::SetTabOrder(Integer Value)
{
    if (Parent() == nullptr)
        return;
    auto& Siblings = Parent()->FControls;
    Siblings.erase(std::find(Siblings.begin(), Siblings.end(), this));
    const auto Index = std::clamp<Integer>(Value, 0, static_cast<Integer>(Siblings.size()));
    Siblings.insert(Siblings.begin() + Index, this);
    Parent()->ApplyTabOrder();
}

void TWinControl::SetTabStop(bool Value)
{
    FTabStop = Value;
    ApplyTabOrder();
}

Integer TWinControl::ClientWidth() const { return Width(); }
Integer TWinControl::ClientHeight() const { return Height(); }

bool TWinControl::CanFocus() const
{
    for (const TControl* Control = this; Control != nullptr; Control = Control->Parent())
        if (!Control->Visible() || !Control->Enabled())
            return false;
    return Native() != nullptr;
}

bool TWinControl::Focused() const
{
    return Native() != nullptr && Native()->Focused();
}

void TWinControl::SetFocus()
{
    if (Native() != nullptr)
        Native()->SetFocus();
}

void TWinControl::Realign()
{
    for (TControl* Control : FControls)
        gui::TLayout::Place(*Control, ClientWidth(), ClientHeight());
}

void TWinControl::ApplySettings()
{
    TControl::ApplySettings();
    for (TControl* Control : FControls)
        Control->CreateHandle(Native());
    Realign();
    ApplyTabOrder();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    for (TControl* Control : FControls)
        Control->ParentFontChanged(Font());
}

void TWinControl::InsertControl(TControl* Control)
{
    FControls.push_back(Control);
}

void TWinControl::RemoveControl(TControl* Control)
{
    FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
    ApplyTabOrder();
}

void TWinControl::ApplyTabOrder()
{
    TForm* Form = ParentForm();
    if (Form == nullptr || Form->Native() == nullptr)
        return;
    std::vector<gui::TNativeControl*> Order;
    gui::TLayout::CollectTabOrder(*Form, Order);
    static_cast<gui::TNativeForm*>(Form->Native())->SetTabOrder(Order);
}

}  // namespace cps
