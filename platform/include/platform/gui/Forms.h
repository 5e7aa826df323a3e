/// @file
/// Forms (top-level windows) and the window part of the application object:
/// the forms it created, the main form, the window system's event loop and
/// the default exception handler.
#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

#include <platform/Application.h>
#include <platform/gui/StdCtrls.h>

namespace cps {

/// poMainFormCenter centres the main form itself on the screen (there is no
/// other main form to centre on), kept within the screen's left and top edges.
enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };

/// A top-level window that holds controls: hidden until shown, with a
/// caption, a position, an active control and a default button.
class TForm : public TWinControl {
public:
    ///@{
    /// The window exists from construction on, hidden until Show.
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    ///@}

    ///@{
    /// The window's title, its Text.
    String Caption() const { return Text(); }
    void SetCaption(const String& Value) { SetText(Value); }
    ///@}
    ///@{
    /// The client area: where the controls are (Width/Height are the same
    /// here; the frame belongs to the window system).
    void SetClientWidth(Integer Value) { SetWidth(Value); }
    void SetClientHeight(Integer Value) { SetHeight(Value); }
    ///@}
    ///@{
    /// Where the form appears when first shown (TPosition; default
    /// poDesigned: at Left and Top).
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    ///@}

    ///@{
    /// The control that has, or gets when the form is shown, the focus.
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* Control);
    ///@}
    /// The button that Enter clicks; nullptr when none is the default.
    TButton* DefaultButton() const { return FDefaultButton; }

    /// Shows the window (placed by Position the first time); OnShow is raised
    /// just before it becomes visible.
    void Show();
    /// Hides the window; closing the main form ends GuiApplication->Run.
    void Close();
    /// Raised each time the window is shown; exceptions go to the
    /// application's handler.
    TNotifyEvent OnShow;
    /// Raised after the window system resized the client area and the
    /// controls were placed in it; exceptions go to the application's handler.
    TNotifyEvent OnResize;

    /// Called by the backend. Enter that no control used: clicks the default
    /// button; true when there was one to click.
    bool PressDefaultButton();
    /// The window system resized the client area (design pixels).
    void ClientResized(Integer AWidth, Integer AHeight);
    /// The user closed the window.
    void CloseRequested();

protected:
    std::unique_ptr<gui::TNativeControl> CreateNative(gui::TNativeControl* ParentNative) override;
    /// Called when the form is shown (the first time and after each Hide);
    /// forms extend it.
    virtual void DoShow();

private:
    friend class TButton;
    void DefaultChanged(TButton* Button, bool IsDefault);

    TPosition FPosition = poDesigned;
    TWinControl* FActiveControl = nullptr;
    TButton* FDefaultButton = nullptr;
    bool FShownOnce = false;
};

/// The window part of the application object (the message queue and its loop
/// are TApplication's, Application.h). The window system's event loop also
/// handles the queue's messages, a bounded share per loop turn, so a flood of
/// messages cannot freeze the windows.
class TGuiApplication {
public:
    /// The clock of ProcessMessagesFor's deadlines.
    using TClock = std::chrono::steady_clock;

    TGuiApplication();
    ~TGuiApplication();

    /// Starts the window system (also done by the first form) and installs the
    /// default exception handler unless Application->OnException is set.
    /// Forms show the program's icon: on Windows its icon resource 1, on
    /// Linux the PNG images among its Qt resources under :/program-icon/.
    void Initialize();
    /// The main form owns the taskbar button (Windows); Linux windows always do.
    bool MainFormOnTaskBar = false;

    ///@{
    /// Creates a form of class TFormClass owned by the application, stores it
    /// in Reference; the first form created is the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& Reference)
    {
        Initialize();
        auto Form = std::make_unique<TFormClass>(nullptr);
        Reference = Form.get();
        AddForm(std::move(Form), [&Reference] { Reference = nullptr; });
    }
    ///@}
    /// The first form created; nullptr before.
    TForm* MainForm() const { return FMainForm; }

    ///@{
    /// Shows the main form and runs the event loop until the main form is
    /// closed or Terminate is called; then frees the forms (and clears the
    /// references CreateForm filled).
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    ///@}

    /// One turn of the event loop: waits until window events or messages
    /// arrive or Deadline passes, and handles them; false when nothing came.
    bool HandleMessage(TClock::time_point Deadline);
    /// Handles what is waiting now, without waiting.
    void ProcessMessages();

    /// The default exception handler: shows E's message in a message box.
    void ShowException(const std::exception& E);

private:
    void AddForm(std::unique_ptr<TForm> Form, std::function<void()> ClearReference);
    void FreeForms();

    struct TCreatedForm {
        std::unique_ptr<TForm> Form;
        std::function<void()> ClearReference;
    };
    std::vector<TCreatedForm> FForms;
    TForm* FMainForm = nullptr;
    bool FInitialized = false;
    bool FTerminated = false;
};

/// The one window application object.
extern TGuiApplication* GuiApplication;

/// Rings the system's bell.
void Beep();

}  // namespace cps
