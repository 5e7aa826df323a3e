#include <platform/gui/Forms.h>

#include "Layout.h"
#include "Native.h"

namespace cps {

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    gui::InitializeWindowSystem();
    SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    CreateHandle(nullptr);
}

TForm::~TForm()
{
    FDefaultButton = nullptr;
    FActiveControl = nullptr;
}

TWinControl* TForm::ActiveControl() const
{
    // The focused control when the form has the focus; otherwise the one
    // that gets it.
    if (FActiveControl != nullptr && FActiveControl->Focused())
        return FActiveControl;
    std::vector<TWinControl*> Pending{const_cast<TForm*>(this)};
    while (!Pending.empty()) {
        TWinControl* Container = Pending.back();
        Pending.pop_back();
        for (TControl* Control : Container->Controls()) {
            auto* Child = dynamic_cast<TWinControl*>(Control);
            if (Child == nullptr)
                continue;
            if (Child->Focused())
                return Child;
            Pending.push_back(Child);
        }
    }
    return FActiveControl;
}

void TForm::SetActiveControl(TWinControl* Control)
{
    FActiveControl = Control;
    if (Control != nullptr && Native() != nullptr &&
        static_cast<gui::TNativeForm*>(Native())->IsShown() && Control->CanFocus())
        Control->SetFocus();
}

void TForm::Show()
{
    auto& Window = *static_cast<gui::TNativeForm*>(Native());
    if (Window.IsShown())
        return;
    DoShow();
    SetVisible(true);
    const bool Center = !FShownOnce && FPosition != poDesigned;
    if (!FShownOnce && FPosition == poDesigned)
        Native()->SetBounds(BoundsRect());
    FShownOnce = true;
    Window.Show(Center);
    if (FActiveControl != nullptr && FActiveControl->CanFocus()) {
        FActiveControl->SetFocus();
    } else {
        std::vector<gui::TNativeControl*> Order;
        gui::TLayout::CollectTabOrder(*this, Order);
        if (!Order.empty())
            Order.front()->SetFocus();
    }
}

void TForm::Close()
{
    if (Native() == nullptr)
        return;
    static_cast<gui::TNativeForm*>(Native())->Hide();
    SetVisible(false);
    if (GuiApplication->MainForm() == this)
        GuiApplication->Terminate();
}

void TForm::DoShow()
{
    try {
        if (OnShow)
            OnShow(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

bool TForm::PressDefaultButton()
{
    if (FDefaultButton == nullptr || !FDefaultButton->CanFocus())
        return false;
    FDefaultButton->Click();
    return true;
}

void TForm::ClientResized(Integer AWidth, Integer AHeight)
{
    if (AWidth == Width() && AHeight == Height())
        return;
    gui::TLayout::Resize(*this, AWidth, AHeight);
    try {
        if (OnResize)
            OnResize(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TForm::CloseRequested()
{
    Close();
}

std::unique_ptr<gui::TNativeControl> TForm::CreateNative(gui::TNativeControl*)
{
    return gui::CreateNativeForm(*this);
}

void TForm::DefaultChanged(TButton* Button, bool IsDefault)
{
    if (IsDefault) {
        if (FDefaultButton != nullptr && FDefaultButton != Button)
            FDefaultButton->SetDefault(false);
        FDefaultButton = Button;
    } else if (FDefaultButton == Button) {
        FDefaultButton = nullptr;
    }
}

}  // namespace cps
