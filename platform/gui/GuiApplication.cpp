#include <platform/gui/Forms.h>

#include <platform/Text.h>

#include "Native.h"

namespace cps {

namespace {
TGuiApplication TheGuiApplication;
}

TGuiApplication* GuiApplication = &TheGuiApplication;

TGuiApplication::TGuiApplication() = default;

TGuiApplication::~TGuiApplication()
{
    FreeForms();
}

void TGuiApplication::Initialize()
{
    if (FInitialized)
        return;
    FInitialized = true;
    gui::InitializeWindowSystem();
    if (!Application->OnException)
        Application->OnException = [this](TObject*, const std::exception& E) { ShowException(E); };
}

void TGuiApplication::AddForm(std::unique_ptr<TForm> Form, std::function<void()> ClearReference)
{
    if (FMainForm == nullptr)
        FMainForm = Form.get();
    FForms.push_back(TCreatedForm{std::move(Form), std::move(ClearReference)});
}

void TGuiApplication::Run()
{
    Initialize();
    FTerminated = false;
    if (FMainForm != nullptr) {
        FMainForm->Show();
        if (!FTerminated)
            gui::RunEventLoop();
    }
    FreeForms();
}

void TGuiApplication::Terminate()
{
    FTerminated = true;
    gui::QuitEventLoop();
}

bool TGuiApplication::HandleMessage(TClock::time_point Deadline)
{
    Initialize();
    return gui::HandleEvents(Deadline);
}

void TGuiApplication::ProcessMessages()
{
    Initialize();
    gui::ProcessEvents();
}

void TGuiApplication::ShowException(const std::exception& E)
{
    const auto* Own = dynamic_cast<const Exception*>(&E);
    const String Message = Own != nullptr ? Own->Message() : Utf8ToString(E.what());
    const String Title = FMainForm != nullptr ? FMainForm->Caption() : String(u"Error");
    gui::ShowErrorMessage(Title, Message);
}

void Beep()
{
    gui::RingBell();
}

void TGuiApplication::FreeForms()
{
    // Newest first, as they were created.
    while (!FForms.empty()) {
        TCreatedForm Created = std::move(FForms.back());
        FForms.pop_back();
        if (Created.Form.get() == FMainForm)
            FMainForm = nullptr;
        Created.Form.reset();
        if (Created.ClearReference)
            Created.ClearReference();
    }
}

}  // namespace cps
