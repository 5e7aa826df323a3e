#include <process/Reader.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include <platform/CharacterWidth.h>
#include <platform/Application.h>
#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Text.h>

#include "LineAssembler.h"
#include "LinePublisher.h"
#include "RawTextSplitter.h"
#include "ReadThread.h"
#include "TerminalLine.h"
#include "TerminalViews.h"

namespace cps {

// What the screen beside the line view asks of the reader and its owner.
class TReaderScreenHost final : public TTerminalViewsHost {
public:
    explicit TReaderScreenHost(TReader& Reader) : FReader(Reader) {}
    bool LeaderInFront() override { return FReader.FCreateProcess.LeaderInFront(); }
    void Answer(std::string_view Bytes) override { FReader.FCreateProcess.AnswerTerminal(Bytes); }
    bool ScreenStarted() override { return Raise(FReader.OnScreenStart); }
    bool ScreenEnded() override { return Raise(FReader.OnScreenEnd); }

private:
    // False when the handler stopped the run.
    bool Raise(const TNotifyEvent& Event)
    {
        const TRunToken Run = FReader.FRun;
        if (Event)
            Event(FReader.FCreateProcess.EventSender());
        return FReader.FRun == Run;
    }

    TReader& FReader;
};

namespace {

// The most bytes a pull takes from the read thread at once: all it can hold,
// so that the thread finds its buffer empty and reads on while the owner
// parses, instead of waiting for room after every read.
constexpr Cardinal kTakenAtOnce = TReadThread::kMaxInputBufferSize;

// One drain parses at most this much, or works about this long, before the
// owner's other messages get their turn.
constexpr std::size_t kDrainBytes = 64 * 1024;
constexpr auto kDrainTime = std::chrono::milliseconds(4);

}  // namespace

TBaseReader::TBaseReader(TReaderOwner& ACreateProcess)
    : FCreateProcess(ACreateProcess), FConsoleOutput(std::make_unique<TStringList>())
{
}

TBaseReader::~TBaseReader() = default;

TReader::TReader(TReaderOwner& ACreateProcess)
    : TBaseReader(ACreateProcess),
      FPublisher(std::make_unique<TLinePublisher>(ACreateProcess, *this)),
      FAssembler(std::make_unique<TLineAssembler>(*FPublisher)),
      FTerminalLine(std::make_unique<TTerminalLine>(*FAssembler, *FPublisher)),
      FScreenHost(std::make_unique<TReaderScreenHost>(*this)),
      FViews(std::make_unique<TTerminalViews>(*FTerminalLine, *FScreenHost, CharacterWidth, 80, 24)),
      FRawText(std::make_unique<TRawTextSplitter>())
{
    FTerminalLine->SetPerformer(*FViews);
}

TReader::~TReader() = default;

void TReader::CreateThread(THandle AReadHandle, bool Terminal)
{
    TOwnedHandle ReadEnd(AReadHandle);
    Terminate();
    FAssembler->Reset();
    FTerminalLine->Reset();
    FViews->Reset();
    FTitle.clear();
    FTerminalMode = Terminal;

    // A thread that cannot be made or started is deleted here, and the read
    // end with it: it was handed over with the call.
    auto Thread = std::make_unique<TReadThread>(this, std::move(ReadEnd), FCreateProcess.NotifyHandle());
    Thread->OnTerminate = [this](TObject* Sender) { ReadThreadDone(Sender); };
    Thread->Start();
    FThread = Thread.release();  // frees itself from here on
    FRun = FCreateProcess.JoinRun();
}

void TReader::CloseRead()
{
    if (FThread)
        FThread->CloseRead();
}

void TReader::FinishRead()
{
    if (FThread)
        FThread->FinishRead();
}

void TReader::Terminate()
{
    // The owner forgets the run: bytes of a thread that already ended go too,
    // and its end is not reported. A drain of the run that is still on the
    // stack (its handler stopped the run) returns when the handler does.
    FRun = TRunToken();
    FAssembler->Stop();
    FPublisher->Stop();
    FDraining = false;
    FChunkSize = 0;
    FChunkPosition = 0;
    FRawPending = false;
    FRawText->Clear();
    FChunk = nullptr;
    FTaken.clear();
    FTakenStart = 0;
    FTakenOver.clear();
    FFinishPending = false;
    if (FThread) {
        TReadThread* Thread = FThread;
        FThread = nullptr;
        Thread->OnTerminate = nullptr;
        Thread->TerminateThread();
    }
}

bool TReader::PullChunk()
{
    if (FTakenStart == FTaken.size()) {
        // The thread's bytes are taken in one lock round trip for many pieces.
        FTaken.clear();
        FTakenStart = 0;
        if (!FTakenOver.empty())
            FTaken.swap(FTakenOver);
        else if (FThread)
            FThread->ReadBuffer(FTaken, kTakenAtOnce);
        if (FTaken.empty())
            return false;
    }
    FChunk = FTaken.data() + FTakenStart;
    FChunkSize = std::min<std::size_t>(CPS_BUFFER_SIZE, FTaken.size() - FTakenStart);
    FChunkPosition = 0;
    FTakenStart += FChunkSize;
    return true;
}

void TReader::DrainThreadBuffer()
{
    // A handler further up the stack pumps messages: the drain it is called
    // from is still parsing its piece, and that drain's loop will pull what
    // has arrived since.
    if (FDraining)
        return;
    FDraining = true;
    const TRunToken Run = FRun;
    const auto Deadline = std::chrono::steady_clock::now() + kDrainTime;
    std::size_t Pulled = 0;
    bool MoreWaiting = false;
    try {
        if (FTerminalMode)
            FViews->OutputComing();
        for (;;) {
            if (FChunkPosition == FChunkSize) {
                // A flood must not hold the owner's thread: after a bounded
                // amount the drain ends and a follow-up continues.
                if (Pulled >= kDrainBytes || (Pulled > 0 && std::chrono::steady_clock::now() >= Deadline)) {
                    MoreWaiting = true;
                    break;
                }
                if (!PullChunk())
                    break;
                FRawPending = true;
                Pulled += FChunkSize;
            }
            if (!ParseChunk())
                return;
        }
        // The line is published at the end of the drain, not after every
        // chunk: a long line arriving in many chunks is then not published
        // (and copied) again for each of them. Every line's final text and
        // the append/replace order stay the same.
        if (FAssembler->PublishOwed() && (!MoreWaiting || LineWorthPublishing())) {
            if (!FAssembler->EmitLine())
                return;
        }
        if (FTerminalMode && !RaiseScreenChange())
            return;
    } catch (...) {
        if (FRun == Run) {
            FDraining = false;
            // What is left is parsed by a drain of its own rather than at the
            // thread's next read, which may be long in coming (or, for a
            // finished thread, never).
            if (FThread || FFinishPending || FChunkPosition < FChunkSize)
                PostDrainRequest();
        }
        throw;
    }
    FDraining = false;
    if (MoreWaiting)
        PostDrainRequest();
    else if (FFinishPending)
        FinishRun();
}

bool TReader::LineWorthPublishing() const
{
    // A handler that shows the line copies all of it at each publish: while
    // more bytes wait, the line is published again only once the bytes
    // scanned since its last publish pay for that copy (a growing line has
    // then about doubled), so the total copied stays linear in what arrived.
    return FAssembler->Line().size() <= 2 * FAssembler->FedSincePublish();
}

void TReader::TakeOverThreadBytes()
{
    // Not into FTaken: a piece of it may be being parsed further up the
    // stack (a handler that pumps messages).
    if (FThread)
        FThread->ReadBuffer(FTakenOver, TReadThread::kMaxInputBufferSize);
}

void TReader::ReadThreadDone(TObject*)
{
    // Exceptions raised here would go back to the finishing thread, which
    // keeps them unreported, and would leave the run unfinished: the run is
    // finished regardless and the exception goes to the application's handler.
    try {
        try {
            TakeOverThreadBytes();
        } catch (...) {
            // What could not be taken over goes with the thread.
            FThread = nullptr;
            FFinishPending = true;
            PostDrainRequest();
            throw;
        }
        FThread = nullptr;
        FFinishPending = true;
        // Called from a handler that pumps messages: the drain that is
        // running finishes the run after the chunk it is parsing.
        if (!FDraining)
            DrainThreadBuffer();
    } catch (...) {
        Application->HandleException(FCreateProcess.EventSender());
    }
}

void TReader::FinishRun()
{
    FFinishPending = false;
    const TRunToken Run = FRun;
    try {
        // The stream ended inside a character: its bytes go as they are.
        FlushRawTail();
        if (FRun == Run && FTerminalMode) {
            FTerminalLine->End();
            if (FRun == Run)
                FViews->Finish();
        }
        if (FRun == Run && !FAssembler->Line().empty())
            FAssembler->EmitLine();
    } catch (...) {
        if (FRun == Run)
            Run.Finished();
        throw;
    }
    if (FRun == Run)
        Run.Finished();
}

bool TReader::RaiseScreenChange()
{
    Cardinal First = 0;
    Cardinal Count = 0;
    if (!FViews->TakeChanges(First, Count) || !OnScreenChange)
        return true;
    const TRunToken Run = FRun;
    OnScreenChange(FCreateProcess.EventSender(), First, Count);
    return FRun == Run;
}

void TReader::SetTerminalSize(Cardinal Columns, Cardinal Rows)
{
    FTerminalLine->SetColumns(Columns);
    FViews->Resize(Columns, Rows);
}

TTerminalInputModes TReader::InputModes() const
{
    return FViews->InputModes();
}

const TScreenView* TReader::Screen() const
{
    return FViews->Screen();
}

TReader& TReader::Notified(const TMessage& Msg)
{
    return *static_cast<TReader*>(reinterpret_cast<TObject*>(Msg.WParam));
}

void TReader::PostDrainRequest()
{
    os::PostWindowMessage(FCreateProcess.NotifyHandle(), CPS_READ_AVAILABLE,
                          reinterpret_cast<std::uintptr_t>(static_cast<TObject*>(this)), 0);
}

bool TReader::ParseChunk()
{
    if (FRawPending) {
        FRawPending = false;
        const TRunToken Run = FRun;
        FireRawRead(FChunk, static_cast<Cardinal>(FChunkSize));
        if (FRun != Run)
            return false;
    }
    if (FTerminalMode)
        return FTerminalLine->Feed(FChunk, FChunkSize, FChunkPosition);
    return FAssembler->Feed(FChunk, FChunkSize, FChunkPosition);
}

void TReader::FireRawRead(const char* Data, Cardinal Count)
{
    if (!OnRawRead && !OnRawReadUtf8) {
        FRawText->Clear();
        return;
    }
    RaiseRawText(FRawText->Split(Data, Count));
}

void TReader::FlushRawTail()
{
    RaiseRawText(FRawText->Rest());
}

void TReader::RaiseRawText(std::string_view Text)
{
    if (Text.empty())
        return;
    const TRunToken Run = FRun;
    if (OnRawRead)
        OnRawRead(FCreateProcess.EventSender(), AnsiToString(Text.data(), Text.size()));
    if (FRun == Run && OnRawReadUtf8)
        OnRawReadUtf8(FCreateProcess.EventSender(), AnsiToUtf8(Text, FRawUtf8));
}

}  // namespace cps
