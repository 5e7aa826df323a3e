/// @file
/// Output readers: one per output stream of the child. A reader owns the
/// thread that reads the pipe, pulls what it collected when notified, cuts the
/// bytes into lines (pipes: CR, LF, BS, TAB, NUL and BEL become spaces; a
/// terminal: as a terminal shows them) and publishes them through OnRawRead,
/// OnRead and ConsoleOutput, all in the owner's thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <platform/Strings.h>

#include <process/ConsoleTypes.h>
#include <process/Screen.h>
#include <process/TerminalKeys.h>

namespace cps {

class TLineAssembler;
class TLinePublisher;
class TRawTextSplitter;
class TReadThread;
class TTerminalLine;
class TTerminalViews;
class TReaderScreenHost;

/// The reader of one output stream of the component's child (standard
/// output, or a separate standard error): its lines and its events.
class TBaseReader : public TObject {
public:
    /// A reader of the component ACreateProcess.
    explicit TBaseReader(TReaderOwner& ACreateProcess);
    ~TBaseReader() override;
    TBaseReader(const TBaseReader&) = delete;
    TBaseReader& operator=(const TBaseReader&) = delete;

    /// Every line as OnRead reports it, unless the owner keeps its own data
    /// (coOwnerData); grows across runs and is never trimmed.
    TStrings& ConsoleOutput() const { return *FConsoleOutput; }
    /// Terminal mode: the window title the child set last in this run
    /// (OSC 0 or 2), empty while it has set none.
    const String& Title() const { return FTitle; }

    /// One call per chunk pulled, with the chunk's bytes as they arrived; a
    /// character split between two chunks arrives whole with the second.
    TCPSRawReadEvent OnRawRead;
    /// StartsOnNewLine true: S is a new line; false: S replaces the last one.
    TCPSReadEvent OnRead;
    ///@{
    /// Terminal mode: the child cleared its screen (ConsoleOutput has been
    /// emptied, unless the owner keeps its own data; the next line starts
    /// anew), or set its window title.
    TNotifyEvent OnClear;
    TCPSTitleEvent OnTitle;
    ///@}
    /// Terminal mode: the child rang the bell (BEL), which shows nothing.
    TNotifyEvent OnBell;
    ///@{
    /// Terminal mode: a full-screen program took the screen (TReader::Screen
    /// has it) or left it.
    TNotifyEvent OnScreenStart;
    TNotifyEvent OnScreenEnd;
    ///@}
    /// Terminal mode: rows of the screen changed, once per batch of output.
    TCPSScreenChangeEvent OnScreenChange;
    ///@{
    /// The same with UTF-8 text, raised after OnRawRead and OnRead: on Linux
    /// the bytes as the child wrote them, not copied; on Windows converted
    /// from the ANSI code page (ASCII as it is). With only these set and
    /// coOwnerData, no UTF-16 text is made.
    TCPSRawReadUtf8Event OnRawReadUtf8;
    TCPSReadUtf8Event OnReadUtf8;
    ///@}

protected:
    TReaderOwner& FCreateProcess;                  ///< the component it reads for
    std::unique_ptr<TStringList> FConsoleOutput;   ///< the lines ConsoleOutput gives
    String FTitle;                                 ///< what Title gives

private:
    // Keeps the lines in ConsoleOutput and raises the events.
    friend class TLinePublisher;
};

/// The reader the component runs: its read thread and the line assembly.
class TReader : public TBaseReader {
public:
    /// A reader of the component ACreateProcess, without a thread yet.
    explicit TReader(TReaderOwner& ACreateProcess);
    /// Does not stop the thread: the owner calls Terminate first.
    ~TReader() override;

    /// Resets the line state and starts a read thread on AReadHandle, which the
    /// thread owns from now on. Its notifications go to the owner's window.
    /// Terminal: the bytes come from a terminal, whose escape sequences are
    /// interpreted (TerminalLine.h), never shown; OnRawRead still gets the
    /// bytes as they came.
    void CreateThread(THandle AReadHandle, bool Terminal = false);
    /// The size of the terminal in cells: its lines wrap into rows at the
    /// width (0: none), its screen has that size; also while a thread runs
    /// (the terminal was resized).
    void SetTerminalSize(Cardinal Columns, Cardinal Rows);
    /// Terminal mode: the screen while a full-screen program holds it, else
    /// none.
    const TScreenView* Screen() const;
    /// Terminal mode: the input modes the program has set.
    TTerminalInputModes InputModes() const;
    /// Closes the thread's read end; the thread then ends and reports as usual.
    void CloseRead();
    /// Has the thread read what its read end holds already, without waiting
    /// for more, and then end and report as usual (a terminal whose session's
    /// leader has ended, with programs it left behind still on it).
    void FinishRead();
    /// Forgets the thread without a callback and tells it to stop. Nothing is raised and bytes not yet
    /// published are dropped; a drain running further up the stack (a handler
    /// that stops the run) returns as soon as that handler does.
    void Terminate();
    /// Pulls and parses what is waiting, up to a bounded amount of work; when
    /// more waits it requests a follow-up by posting CPS_READ_AVAILABLE to the
    /// owner's window, so that the owner's other messages are handled in
    /// between. The owner calls it for each CPS_READ_AVAILABLE naming this
    /// reader. A handler's exception ends it and propagates; the event counts
    /// as delivered and the rest is parsed by a follow-up drain. A call from
    /// inside a handler (one that pumps messages) returns at once: the drain
    /// already running picks the bytes up.
    void DrainThreadBuffer();
    /// The reader a CPS_READ_AVAILABLE names in its WPARAM, as the read
    /// thread and the reader post it.
    static TReader& Notified(const TMessage& Msg);

private:
    friend class TReaderScreenHost;

    // The thread's OnTerminate, run in the owner's thread while the thread
    // waits: takes over what the thread still holds and forgets the thread;
    // once everything is published, the end is reported to the run.
    // A handler's exception goes to Application's handler with the owner as
    // sender, and the run still finishes.
    void ReadThreadDone(TObject* Sender);
    // Raises OnRawRead once for the piece being parsed, then applies its
    // control characters from where its scan stands. False when a handler
    // abandoned the run: the parse stopped.
    bool ParseChunk();
    // Raises OnRawRead with the text of the piece up to its last complete
    // character; the bytes after it wait for the next piece.
    void FireRawRead(const char* Data, Cardinal Count);
    // OnRawRead, then OnRawReadUtf8 unless the first stopped the run.
    void RaiseRawText(std::string_view Text);
    // Raises OnRawRead with the bytes still waiting for the rest of their
    // character, as they are (the stream has ended).
    void FlushRawTail();
    // Hands out the next piece of FTaken, refilled when it runs out from
    // FTakenOver or else from the thread; false when nothing waits.
    bool PullChunk();
    // Takes every byte the thread still holds into FTakenOver (the thread
    // object is freed once its callback returns).
    void TakeOverThreadBytes();
    // After the last byte of a finished thread: the unfinished line once
    // more, then the end of the thread to its run.
    void FinishRun();
    // Asks for another drain through the owner's window.
    void PostDrainRequest();
    // OnScreenChange for the rows changed since it was last raised; false
    // when its handler stopped the run.
    bool RaiseScreenChange();
    // Whether the unfinished line is worth publishing at the end of a drain
    // while more bytes wait.
    bool LineWorthPublishing() const;

    TReadThread* FThread = nullptr;  // not owned: it frees itself
    // The run of the thread, none once the thread is forgotten; a drain
    // whose run changed under it (a handler stopped or restarted the run)
    // stops.
    TRunToken FRun;
    bool FDraining = false;
    // The piece being parsed, where it lies in FTaken: FChunkSize bytes at
    // FChunk, scanned up to FChunkPosition; FRawPending until its OnRawRead
    // has been raised.
    char* FChunk = nullptr;
    std::size_t FChunkSize = 0;
    std::size_t FChunkPosition = 0;
    bool FRawPending = false;
    // Bytes taken from the thread, handed out as pieces from FTakenStart on.
    // The pieces are parsed where they lie, so only PullChunk changes FTaken,
    // once its last piece has been parsed.
    AnsiString FTaken;
    std::size_t FTakenStart = 0;
    // What the thread still held when it finished, parsed after FTaken, and
    // whether the thread's end still has to be reported.
    AnsiString FTakenOver;
    bool FFinishPending = false;
    // Line assembly, and what becomes of its lines (ConsoleOutput, OnRead).
    std::unique_ptr<TLinePublisher> FPublisher;
    std::unique_ptr<TLineAssembler> FAssembler;
    // Terminal mode's interpretation in front of the assembler, and whether
    // the run is in terminal mode.
    std::unique_ptr<TTerminalLine> FTerminalLine;
    bool FTerminalMode = false;
    // The screen beside the line view, and what it tells the reader.
    std::unique_ptr<TReaderScreenHost> FScreenHost;
    std::unique_ptr<TTerminalViews> FViews;
    // The raw text's character tail.
    std::unique_ptr<TRawTextSplitter> FRawText;
    // The UTF-8 of a raw piece where it is not its bytes (Windows).
    std::string FRawUtf8;
};

}  // namespace cps
