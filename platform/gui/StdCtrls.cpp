#include <platform/gui/StdCtrls.h>

#include <algorithm>

#include <platform/Application.h>
#include <platform/gui/Forms.h>

#include "Native.h"

namespace cps {

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 75, 25);
    SetColor(clBtnFace);
}

TButton::~TButton()
{
    if (TForm* Form = ParentForm())
        Form->DefaultChanged(this, false);
}

void TButton::SetDefault(bool Value)
{
    FDefault = Value;
    if (Native() != nullptr)
        static_cast<gui::TNativeButton*>(Native())->SetDefault(FDefault);
    if (TForm* Form = ParentForm())
        Form->DefaultChanged(this, FDefault);
}

void TButton::Click()
{
    try {
        if (OnClick)
            OnClick(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

std::unique_ptr<gui::TNativeControl> TButton::CreateNative(gui::TNativeControl* ParentNative)
{
    return gui::CreateNativeButton(*this, *ParentNative);
}

void TButton::ApplySettings()
{
    TWinControl::ApplySettings();
    SetDefault(FDefault);
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 121, 21);
}

void TEdit::SetPasswordChar(char16_t Value)
{
    FPasswordChar = Value;
    if (gui::TNativeEdit* Edit = NativeEdit())
        Edit->SetPasswordChar(FPasswordChar);
}

Integer TEdit::SelStart() const
{
    const gui::TNativeEdit* Edit = NativeEdit();
    return Edit != nullptr ? Edit->SelStart() : 0;
}

void TEdit::SetSelStart(Integer Value)
{
    if (gui::TNativeEdit* Edit = NativeEdit())
        Edit->SetCaret(std::clamp<Integer>(Value, 0, static_cast<Integer>(Text().size())));
}

Integer TEdit::SelLength() const
{
    const gui::TNativeEdit* Edit = NativeEdit();
    return Edit != nullptr ? Edit->SelLength() : 0;
}

void TEdit::SelectAll()
{
    if (gui::TNativeEdit* Edit = NativeEdit())
        Edit->SelectAll();
}

bool TEdit::KeyDown(Word Key, TShiftState Shift)
{
    if (!OnKeyDown)
        return false;
    try {
        OnKeyDown(this, Key, Shift);
    } catch (...) {
        Application->HandleException(this);
    }
    return Key == 0;
}

std::unique_ptr<gui::TNativeControl> TEdit::CreateNative(gui::TNativeControl* ParentNative)
{
    return gui::CreateNativeEdit(*this, *ParentNative);
}

void TEdit::ApplySettings()
{
    TWinControl::ApplySettings();
    NativeEdit()->SetPasswordChar(FPasswordChar);
}

gui::TNativeEdit* TEdit::NativeEdit() const
{
    return static_cast<gui::TNativeEdit*>(Native());
}

}  // namespace cps
