#include <process/Reader.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <platform/Application.h>
#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Text.h>

#include "LineDecoder.h"
#include "ReadThread.h"

namespace cps {

namespace {

// The bytes the scan acts on; everything else is text.
constexpr bool IsControl(unsigned char Byte)
{
    return Byte == 0x00 || Byte == 0x07 || Byte == 0x08 || Byte == 0x09 || Byte == 0x0A || Byte == 0x0D;
}

// The offset of the first of the eight bytes at Data that is below 0x0E, 8
// when there is none. The classic test for a byte below n in a word (n <=
// 0x80) sets the top bit of each such byte; a borrow may also set it in a
// more significant byte than one that is, never in a less significant one.
unsigned FirstByteBelow0E(const char* Data)
{
    std::uint64_t Word;
    std::memcpy(&Word, Data, sizeof Word);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t Found = (Word - kOnes * 0x0E) & ~Word & (kOnes * 0x80);
    if (Found == 0)
        return 8;
    // Little-endian: the least significant bit set is the first such byte.
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(Found)) / 8;
    // Big-endian: a borrow may mark a byte before it, so the bytes are
    // looked at in turn; one of them is below 0x0E.
    unsigned Offset = 0;
    while (static_cast<unsigned char>(Data[Offset]) >= 0x0E)
        ++Offset;
    return Offset;
}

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
    : TBaseReader(ACreateProcess), FDecoder(std::make_unique<TLineDecoder>())
{
}

TReader::~TReader() = default;

void TReader::CreateThread(THandle AReadHandle)
{
    Terminate();
    FStartsOnNewLine = true;
    FCurrentLine.clear();
    FCursorPosition = 0;
    // Not Reset: a handler that restarts the run may still hold the text
    // of the line it was given.
    FDecoder->Rewrite(0);
    FLinePending = false;

    TReadThread* Thread = nullptr;
    try {
        Thread = new TReadThread(this, AReadHandle, FCreateProcess.NotifyHandle());
    } catch (...) {
        // The handle was handed over with the call; nobody else will close it.
        CloseAndClear(AReadHandle);
        throw;
    }
    Thread->OnTerminate = [this](TObject* Sender) { ReadThreadDone(Sender); };
    try {
        Thread->Start();
    } catch (...) {
        delete Thread;  // never started, so it cannot free itself
        throw;
    }
    FThread = Thread;
}

void TReader::CloseRead()
{
    if (FThread)
        FThread->CloseRead();
}

void TReader::Terminate()
{
    // The owner forgets the run: bytes of a thread that already ended go too,
    // and its end is not reported. A drain of the run that is still on the
    // stack (its handler stopped the run) returns when the handler does.
    ++FRun;
    FDraining = false;
    FChunkSize = 0;
    FChunkPosition = 0;
    FRawPending = false;
    FRawTail.clear();
    FScannedSincePublish = 0;
    FChunk = nullptr;
    FTaken.clear();
    FTakenStart = 0;
    FTakenOver.clear();
    FFinishPending = false;
    FLinePending = false;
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
            FThread->TakeInput(FTaken, kTakenAtOnce);
        if (FTaken.empty())
            return false;
    }
    FChunk = FTaken.data() + FTakenStart;
    FChunkSize = static_cast<Cardinal>(std::min<std::size_t>(CPS_BUFFER_SIZE, FTaken.size() - FTakenStart));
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
    const unsigned Run = FRun;
    const auto Deadline = std::chrono::steady_clock::now() + kDrainTime;
    std::size_t Pulled = 0;
    bool MoreWaiting = false;
    try {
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
                // The line is published at the end of the drain, not after
                // every chunk: a long line arriving in many chunks is then
                // not published (and copied) again for each of them. Every
                // line's final text and the append/replace order stay the
                // same.
                FLinePending = true;
                Pulled += FChunkSize;
            }
            if (FRawPending) {
                FRawPending = false;
                FireRawRead(FChunk, FChunkSize);
                if (FRun != Run)
                    return;
            }
            if (!ScanChunk(FChunk, FChunkSize, FChunkPosition))
                return;
        }
        if (FLinePending && (!MoreWaiting || LineWorthPublishing())) {
            EmitLine(false);
            if (FRun != Run)
                return;
        }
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
    return FCurrentLine.size() <= 2 * FScannedSincePublish;
}

void TReader::TakeOverThreadBytes()
{
    // Not into FTaken: a piece of it may be being parsed further up the
    // stack (a handler that pumps messages).
    if (FThread)
        FThread->TakeInput(FTakenOver, TReadThread::kMaxInputBufferSize);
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
    const unsigned Run = FRun;
    try {
        // The stream ended inside a character: its bytes go as they are.
        FlushRawTail();
        if (FRun == Run && !FCurrentLine.empty())
            EmitLine(false);
    } catch (...) {
        if (FRun == Run)
            FCreateProcess.ReaderThreadFinished(*this);
        throw;
    }
    if (FRun == Run)
        FCreateProcess.ReaderThreadFinished(*this);
}

void TReader::PostDrainRequest()
{
    os::PostWindowMessage(FCreateProcess.NotifyHandle(), CPS_READ_AVAILABLE,
                          reinterpret_cast<std::uintptr_t>(static_cast<TObject*>(this)), 0);
}

void TReader::ParseChunk(char* Data, Cardinal Count)
{
    const unsigned Run = FRun;
    FireRawRead(Data, Count);
    Cardinal Position = 0;
    if (FRun == Run && ScanChunk(Data, Count, Position))
        EmitLine(false);
}

bool TReader::ScanChunk(char* Data, Cardinal Count, Cardinal& Position)
{
    const unsigned Run = FRun;
    Cardinal RunStart = Position;
    // The bytes scanned since the last publish start here.
    Cardinal Unpublished = Position;
    for (Cardinal I = Position; I < Count; ++I) {
        // Plain text is skipped eight bytes at a time, up to the first byte
        // below 0x0E, the highest control byte.
        while (Count - I >= 8) {
            const unsigned Offset = FirstByteBelow0E(Data + I);
            I += Offset;
            if (Offset < 8)
                break;
        }
        if (I == Count)
            break;
        const auto Byte = static_cast<unsigned char>(Data[I]);
        if (!IsControl(Byte))
            continue;
        if (Byte == 0x00 || Byte == 0x07) {
            Data[I] = ' ';
            continue;
        }
        FlushRun(Data + RunStart, I - RunStart);
        RunStart = I + 1;
        switch (Byte) {
        case 0x08:
            if (FCursorPosition > 0)
                --FCursorPosition;
            break;
        case 0x09:
            PutTab();
            break;
        case 0x0A:
            // Moved on first: if OnRead raises, the scan resumes behind the LF.
            Position = I + 1;
            Unpublished = I + 1;
            EmitLine(true);
            if (FRun != Run)
                return false;
            break;
        default:  // 0x0D
            FCursorPosition = 0;
            break;
        }
    }
    FlushRun(Data + RunStart, Count - RunStart);
    FScannedSincePublish += Count - Unpublished;
    Position = Count;
    return true;
}

void TReader::FlushRun(const char* Run, Cardinal Count)
{
    if (Count == 0)
        return;
    const auto Cursor = static_cast<std::size_t>(FCursorPosition);
    FDecoder->Rewrite(Cursor);
    if (Cursor + Count > FCurrentLine.capacity())
        FDecoder->LineMoves(FCurrentLine.size());
    // Overwrites what lies under the cursor and appends the rest, so that no
    // byte of the line is filled before it is written.
    const std::size_t Overwritten = std::min<std::size_t>(Count, FCurrentLine.size() - Cursor);
    std::memcpy(FCurrentLine.data() + Cursor, Run, Overwritten);
    FCurrentLine.append(Run + Overwritten, Count - Overwritten);
    FCursorPosition += static_cast<Integer>(Count);
}

void TReader::PutTab()
{
    static constexpr char kTab[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    FlushRun(kTab, sizeof kTab);
}

void TReader::KeepLine(const String& Text)
{
    const Integer Count = FConsoleOutput->Count();
    if (FStartsOnNewLine || Count == 0) {
        FConsoleOutput->Add(Text);
    } else if (FLineKept && FConsoleOutput->Changes() == FKeptChanges) {
        // The last entry is the text decoded before, which nobody has
        // changed since: only what the decoder changed is written.
        FConsoleOutput->PutTail(Count - 1, Text, FDecoder->Unchanged());
    } else {
        FConsoleOutput->Put(Count - 1, Text);
    }
    FLineKept = true;
    FKeptChanges = FConsoleOutput->Changes();
}

void TReader::EmitLine(bool LineEnded)
{
    // After an LF the new line is owed a publish (the placeholder).
    FLinePending = LineEnded;
    FScannedSincePublish = 0;
    // Nobody sees the text when no handler is set and the owner keeps its
    // own data: it is then not decoded at all.
    static const String kUnseen;
    const bool Kept = !FCreateProcess.OwnerData();
    const String& Text = Kept || OnRead ? FDecoder->Decode(FCurrentLine) : kUnseen;
    if (Kept)
        KeepLine(Text);
    else
        FLineKept = false;  // the list no longer holds the text decoded last
    if (OnRead) {
        // A handler that raises has still been given the line: the state
        // moves on as if it had returned, so the next line neither repeats
        // nor extends it. One that abandoned the run leaves the new run's
        // state alone.
        const unsigned Run = FRun;
        try {
            OnRead(FCreateProcess.EventSender(), Text, FStartsOnNewLine);
        } catch (...) {
            if (FRun == Run)
                LineDelivered(LineEnded);
            throw;
        }
        if (FRun != Run)
            return;
    }
    LineDelivered(LineEnded);
}

void TReader::LineDelivered(bool LineEnded)
{
    if (LineEnded) {
        FCurrentLine.clear();
        FCursorPosition = 0;
        FDecoder->Reset();
    }
    FStartsOnNewLine = LineEnded;
}

void TReader::FireRawRead(const char* Data, Cardinal Count)
{
    if (!OnRawRead) {
        FRawTail.clear();
        return;
    }
    // A character split between two pieces is raised whole, with the second.
    AnsiString Joined;
    if (!FRawTail.empty()) {
        Joined.reserve(FRawTail.size() + Count);
        Joined.append(FRawTail).append(Data, Count);
        Data = Joined.data();
        Count = static_cast<Cardinal>(Joined.size());
    }
    const auto Complete = static_cast<Cardinal>(Count - IncompleteAnsiTail(Data, Count));
    FRawTail.assign(Data + Complete, Count - Complete);
    if (Complete > 0)
        OnRawRead(FCreateProcess.EventSender(), AnsiToString(Data, Complete));
}

void TReader::FlushRawTail()
{
    if (FRawTail.empty())
        return;
    const String Text = AnsiToString(FRawTail);
    FRawTail.clear();
    if (OnRawRead)
        OnRawRead(FCreateProcess.EventSender(), Text);
}

}  // namespace cps
