#include <platform/gui/StdCtrls.h>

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

std::unique_ptr<gui::TNativeControl> TEdit::CreateNative(gui::TNativeControl* ParentNative)
{
    return gui::CreateNativeEdit(*this, *ParentNative);
}

}  // namespace cps
