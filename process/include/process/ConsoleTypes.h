/// @file
/// Types shared by the console process component and its readers and threads.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <platform/Messages.h>
#include <platform/Object.h>
#include <platform/Set.h>
#include <platform/Types.h>

namespace cps {

///@{
/// The unit in which output is pulled and parsed, and the size of the input queue.
constexpr Cardinal CPS_BUFFER_SIZE = 1024;
using TCPSBuffer = std::array<char, CPS_BUFFER_SIZE>;
///@}

///@{
/// Posted to the component's notification window.
/// CPS_READ_AVAILABLE: bytes wait in a read thread; WPARAM = the TReader.
/// CPS_THREAD_FINISHED: a worker of a run ended; LPARAM = the run's tag (only
/// the run posts it, through the worker's TRunToken).
/// CPS_INPUT_WRITTEN: the input queue, which refused a write, has been
/// written to the child; WPARAM = the console thread.
constexpr Cardinal CPS_READ_AVAILABLE = kUserMessage + 1;   ///< 1025
constexpr Cardinal CPS_THREAD_FINISHED = kUserMessage + 2;  ///< 1026
constexpr Cardinal CPS_INPUT_WRITTEN = kUserMessage + 3;    ///< 1027
///@}

/// S begins a new line when StartsOnNewLine is true; otherwise it replaces the
/// line delivered last.
using TCPSReadEvent = std::function<void(TObject* Sender, const String& S, bool StartsOnNewLine)>;
///@{
/// One call per raw chunk, decoded as it arrived.
using TCPSRawReadEvent = std::function<void(TObject* Sender, const String& S)>;
using TCPSTerminateEvent = std::function<void(TObject* Sender, Cardinal ExitCode)>;
///@}
/// A window title the child set (terminal mode).
using TCPSTitleEvent = std::function<void(TObject* Sender, const String& Title)>;
///@{
/// The same two events with UTF-8 text: the bytes of the line or chunk (on
/// Windows converted from the ANSI code page), valid during the call only.
using TCPSReadUtf8Event = std::function<void(TObject* Sender, std::string_view S, bool StartsOnNewLine)>;
using TCPSRawReadUtf8Event = std::function<void(TObject* Sender, std::string_view S)>;
///@}

/// The component's state: psReady (no child watched), psRunning (a child
/// runs and is watched), psWaiting (its end is being taken in).
enum TCPSState { psReady, psRunning, psWaiting };

/// coTerminal: the child runs on a terminal of its own (a pty on Linux, a
/// pseudo console on Windows) instead of pipes; it implies coRedirect, and its
/// standard error is its output, as on any terminal (coSeparateError has no
/// effect then). The terminal lives as long as the run: when the child ends
/// (the run ends with it, after the output written until then, even where
/// programs it left in the background still hold the terminal), or
/// StopWaiting lets it go, it hangs up, and what still runs on it loses it
/// (Linux: a child still there gets SIGHUP, as the foreground group did when
/// the child ended, and later writes fail; Windows: the pseudo console ends
/// its programs).
enum TConsoleOption { coOwnerData, coRedirect, coSeparateError, coTerminal };
/// How a child runs: TConsoleOption values.
using TConsoleOptions = TSet<TConsoleOption>;

/// Process creation flags, as Windows has them (CREATE_NEW_CONSOLE, ...);
/// on Linux cfNewProcGroup, cfNewConsole and cfDetached put the child in a
/// process group of its own, cfSuspended is refused, the rest are ignored.
enum TCPSFlag {
    cfDefaultErrorMode,
    cfNewConsole,
    cfNewProcGroup,
    cfSeparateWdm,
    cfSharedWdm,
    cfSuspended,
    cfUnicode,
    cfDetached
};
/// A set of TCPSFlag values.
using TCPSFlags = TSet<TCPSFlag>;

/// The child's priority class (Linux: a nice value).
enum TProcessPriority { ppIdle, ppNormal, ppHigh, ppRealTime, ppBelowNormal, ppAboveNormal };

class TRun;

/// What a worker holds of the run it belongs to: the same token as long as
/// it belongs to that run, and the report of its end.
class TRunToken {
public:
    TRunToken() = default;
    /// Reports the end of the worker holding it; the run counts it once the
    /// notifications already queued have been handled. Nothing for a token
    /// of no run.
    void Finished() const;
    /// Whether both are the token of the same run.
    bool operator==(const TRunToken&) const = default;

private:
    friend class TRun;
    TRunToken(TRun* ARun, std::intptr_t ATag) : FRun(ARun), FTag(ATag) {}
    TRun* FRun = nullptr;
    std::intptr_t FTag = 0;
};

/// What an output reader needs of the component that owns it.
class TReaderOwner {
public:
    /// True when coOwnerData is set: the readers leave ConsoleOutput alone.
    virtual bool OwnerData() const = 0;
    /// The notification window in the owner's thread (created on first use).
    virtual THandle NotifyHandle() = 0;
    /// The object passed as Sender of every reader event.
    virtual TObject* EventSender() = 0;
    /// A reader's thread has started in the owner's current run: the token
    /// the reader reports its end with, once everything the thread read has
    /// been published.
    virtual TRunToken JoinRun() = 0;
    /// Terminal mode: whether the session's leader has the terminal rather
    /// than a program it started (TPseudoTerminal::LeaderInFront).
    virtual bool LeaderInFront() = 0;
    /// Terminal mode: bytes the terminal answers a program's query with, for
    /// the child's input.
    virtual void AnswerTerminal(std::string_view Bytes) = 0;

protected:
    ~TReaderOwner() = default;
};

}  // namespace cps
