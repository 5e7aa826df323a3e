// Throughput of a reader: bytes written to a pipe by a thread, read by the
// read thread, pulled and cut into lines in the main thread, against a plain
// loop of 1024-byte reads on the same kind of pipe in the same run; and the
// line assembly alone, with the reader's publisher, on bytes in memory, as
// pipe mode and as terminal mode do it.

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Messages.h>

#include <process/Reader.h>

#include "LineAssembler.h"
#include "LinePublisher.h"
#include "TerminalLine.h"
#include "support/ReaderOwner.h"

using namespace cps;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// The owner keeps its own data, as a program that shows the lines itself.
using testsupport::TTestReaderOwner;
constexpr bool kOwnerData = true;

// 1 MiB of 80-byte lines (79 characters and LF).
std::string LineBlock()
{
    std::string Block;
    for (std::size_t I = 0; Block.size() < kMiB; ++I) {
        std::string Line(79, static_cast<char>('a' + I % 26));
        Block += Line + '\n';
    }
    Block.resize(kMiB);
    Block.back() = '\n';
    return Block;
}

// One line of Size bytes whose only LF is its last byte.
std::string LongLine(std::size_t Size)
{
    std::string Line(Size, 'x');
    Line.back() = '\n';
    return Line;
}

// Writes Block Times times into the pipe's write end and closes it.
std::thread StartWriter(THandle& WriteEnd, const std::string& Block, std::size_t Times)
{
    return std::thread([&WriteEnd, &Block, Times] {
        for (std::size_t I = 0; I < Times; ++I) {
            const char* Data = Block.data();
            std::size_t Left = Block.size();
            while (Left > 0) {
                Cardinal Written = 0;
                if (!os::WriteFile(WriteEnd, Data, static_cast<Cardinal>(Left), Written))
                    throw std::runtime_error("pipe write failed");
                Data += Written;
                Left -= Written;
            }
        }
        CloseAndClear(WriteEnd);
    });
}

void MakePipe(THandle& ReadEnd, THandle& WriteEnd)
{
    if (!os::CreatePipe(ReadEnd, WriteEnd, false))
        RaiseLastOSError(u"CreatePipe");
}

void PlainReadLoop(benchmark::State& State, const std::string& Block, std::size_t Times)
{
    char Buffer[CPS_BUFFER_SIZE];
    for (auto _ : State) {
        THandle ReadEnd = 0;
        THandle WriteEnd = 0;
        MakePipe(ReadEnd, WriteEnd);
        std::thread Writer = StartWriter(WriteEnd, Block, Times);
        std::size_t Total = 0;
        Cardinal Count = 0;
        while (os::ReadFile(ReadEnd, Buffer, sizeof Buffer, Count))
            Total += Count;
        Writer.join();
        CloseAndClear(ReadEnd);
        if (Total != Block.size() * Times)
            State.SkipWithError("bytes lost");
        benchmark::DoNotOptimize(Total);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Block.size() * Times));
}

void ReaderRun(benchmark::State& State, const std::string& Block, std::size_t Times)
{
    for (auto _ : State) {
        TTestReaderOwner Owner(kOwnerData);
        TReader Reader(Owner);
        std::size_t Lines = 0;
        std::size_t Characters = 0;
        Reader.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
            Lines += StartsOnNewLine;
            Characters += S.size();
        };
        THandle ReadEnd = 0;
        THandle WriteEnd = 0;
        MakePipe(ReadEnd, WriteEnd);
        Reader.CreateThread(ReadEnd);
        std::thread Writer = StartWriter(WriteEnd, Block, Times);
        const auto Until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (Owner.Finished == 0 && Application->HandleMessage(Until)) {
        }
        Writer.join();
        if (Owner.Finished != 1)
            State.SkipWithError("the reader did not finish");
        benchmark::DoNotOptimize(Characters);
        State.counters["lines"] = static_cast<double>(Lines);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Block.size() * Times));
}

void BM_PlainReadLoop_64MiB_80ByteLines(benchmark::State& State)
{
    static const std::string Block = LineBlock();
    PlainReadLoop(State, Block, 64);
}

void BM_Reader_64MiB_80ByteLines(benchmark::State& State)
{
    static const std::string Block = LineBlock();
    ReaderRun(State, Block, 64);
}

// One line of 2, 4 or 8 MiB: the time should grow linearly with its length.
void BM_PlainReadLoop_LongLine(benchmark::State& State)
{
    const std::string Line = LongLine(static_cast<std::size_t>(State.range(0)) * kMiB);
    PlainReadLoop(State, Line, 1);
}

void BM_Reader_LongLine(benchmark::State& State)
{
    const std::string Line = LongLine(static_cast<std::size_t>(State.range(0)) * kMiB);
    ReaderRun(State, Line, 1);
}

// 1 MiB of lines as a directory listing in colour shows them: eight words of
// eight letters, each in an SGR colour and reset after it.
std::string ColouredBlock()
{
    std::string Line;
    for (int Word = 0; Word < 8; ++Word) {
        Line += "\x1b[01;3" + std::to_string(1 + Word % 7) + "m";
        Line += std::string(8, static_cast<char>('a' + Word));
        Line += Word < 7 ? "\x1b[0m " : "\x1b[0m\r\n";
    }
    std::string Block;
    while (Block.size() + Line.size() <= kMiB)
        Block += Line;
    return Block;
}

// The line assembly on 64 MiB in pieces of 1024 bytes, as the drain feeds
// them, with a handler that counts the lines: the assembler and the reader's
// publisher, after them in terminal mode (Terminal) the parser and the line
// view, what it costs beside the terminal that delivers the bytes.
void LineAssembly(benchmark::State& State, const std::string& Block, bool Terminal)
{
    std::string Piece;
    for (auto _ : State) {
        TTestReaderOwner Owner(kOwnerData);
        TBaseReader Reader(Owner);
        std::size_t Lines = 0;
        std::size_t Characters = 0;
        Reader.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
            Lines += StartsOnNewLine;
            Characters += S.size();
        };
        TLinePublisher Publisher(Owner, Reader);
        TLineAssembler Assembler(Publisher);
        TTerminalLine Line(Assembler, Publisher);
        Line.SetColumns(200);
        for (int Times = 0; Times < 64; ++Times) {
            for (std::size_t At = 0; At < Block.size(); At += CPS_BUFFER_SIZE) {
                Piece.assign(Block, At, CPS_BUFFER_SIZE);
                std::size_t Position = 0;
                if (Terminal)
                    Line.Feed(Piece.data(), Piece.size(), Position);
                else
                    Assembler.Feed(Piece.data(), Piece.size(), Position);
            }
        }
        Assembler.EmitLine();
        benchmark::DoNotOptimize(Characters);
        State.counters["lines"] = static_cast<double>(Lines);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Block.size() * 64));
}

void BM_LineAssembly_64MiB_80ByteLines(benchmark::State& State)
{
    static const std::string Block = LineBlock();
    LineAssembly(State, Block, false);
}

void BM_TerminalLineAssembly_64MiB_80ByteLines(benchmark::State& State)
{
    static const std::string Block = LineBlock();
    LineAssembly(State, Block, true);
}

void BM_TerminalLineAssembly_64MiB_ColouredWords(benchmark::State& State)
{
    static const std::string Block = ColouredBlock();
    LineAssembly(State, Block, true);
}

}  // namespace

BENCHMARK(BM_TerminalLineAssembly_64MiB_80ByteLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerminalLineAssembly_64MiB_ColouredWords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineAssembly_64MiB_80ByteLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadLoop_64MiB_80ByteLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reader_64MiB_80ByteLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadLoop_LongLine)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reader_LongLine)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
