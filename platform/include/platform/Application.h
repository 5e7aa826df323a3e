/// @file
/// The application object: the main thread's message queue and its loop, and
/// the handler that windows hand their exceptions to.
#pragma once

#include <chrono>
#include <exception>

#include <platform/Object.h>

namespace cps {

/// A handler of exceptions that reached the message loop.
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

/// The application object (Application): the main thread's message queue,
/// its loop, and the handler of exceptions raised while it is pumped.
class TApplication : public TComponent {
public:
    /// The clock of the queue's deadlines.
    using TClock = std::chrono::steady_clock;

    TApplication();
    ~TApplication() override;

    /// Handles every message waiting now and returns without waiting.
    void ProcessMessages();
    /// For a program's own event loop: handles the messages that were waiting
    /// when it was called, not those posted meanwhile (a child's flood of
    /// output keeps posting), and returns without waiting, so that the loop's
    /// other sources get their turn. Call it when WakeHandle() is readable
    /// (Linux) or the thread's message queue has input (Windows:
    /// MsgWaitForMultipleObjectsEx with QS_ALLINPUT and MWMO_INPUTAVAILABLE);
    /// it is readable again at once when messages are left.
    void HandleDueMessages();
    /// Waits for a message and handles it; false when Deadline passed first.
    bool HandleMessage(TClock::time_point Deadline);
    /// Waits without limit for one message and handles it.
    void HandleMessage();
    ///@{
    /// The message loop: runs until Terminate() is called.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    ///@}

    ///@{
    /// Call inside a catch block: hands the current exception to OnException,
    /// or, when no handler is installed, shows it (ShowException).
    void HandleException(TObject* Sender);
    TExceptionEvent OnException;
    /// Shows E's message as one line on standard error (a program with
    /// windows installs a handler that shows a message box instead).
    void ShowException(const std::exception& E);
    ///@}

    /// A descriptor that is readable while messages wait, for an event loop to
    /// watch (poll, QSocketNotifier; Linux eventfd), and not once the calls
    /// above have emptied the queue (after HandleMessage has handled the last
    /// one: once its next call, or another, finds the queue empty); 0 on
    /// Windows, where the messages wait in the main thread's own message queue.
    THandle WakeHandle() const;

private:
    bool FTerminated = false;
};

/// The one application object, created before main() runs in the main thread.
extern TApplication* Application;

}  // namespace cps
