// Feeds arbitrary bytes, cut into chunks, through terminal mode's line
// assembly (the escape interpreter in front of the line assembler, the
// reader's publisher as their sink) and checks what must hold for any input:
// every chunk is read to its end, the cursor stays inside the line, no escape
// character is ever published, every text published is the whole current
// line decoded, ConsoleOutput mirrors OnRead and OnClear, and the final
// ConsoleOutput and titles are those of the same stream in one piece.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <platform/Text.h>

#include <process/ConsoleTypes.h>

#include "LineAssembler.h"
#include "LinePublisher.h"
#include "TerminalLine.h"

using namespace cps;

namespace {

class TFuzzOwner : public TObject, public TReaderOwner {
public:
    bool OwnerData() const override { return false; }
    THandle NotifyHandle() override { return 0; }
    TObject* EventSender() override { return this; }
    TRunToken JoinRun() override { return {}; }
};

void Check(bool Condition, const char* What)
{
    if (!Condition) {
        std::fprintf(stderr, "invariant broken: %s\n", What);
        std::abort();
    }
}

struct TResult {
    std::vector<String> Output;
    std::vector<String> Titles;
};

// The stream in chunks of the sizes Cuts gives in turn (none: one piece).
TResult Assemble(const std::string& Stream, const std::vector<std::size_t>& Cuts)
{
    TFuzzOwner Owner;
    TStringList ConsoleOutput;
    TCPSReadEvent OnRead;
    TNotifyEvent OnClear;
    TCPSTitleEvent OnTitle;
    TLinePublisher Publisher(Owner, ConsoleOutput, OnRead, OnClear, OnTitle);
    TLineAssembler Assembler(Publisher);
    Assembler.SetCharacterCells(true);
    TTerminalLine Terminal(Assembler, Publisher);
    std::vector<String> Lines;
    TResult Result;
    OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
        const std::string_view Line = Assembler.Line();
        Check(S == AnsiToString(Line.data(), Line.size()), "OnRead publishes the whole current line");
        Check(Line.find('\x1b') == std::string_view::npos, "no escape character is shown");
        if (StartsOnNewLine || Lines.empty())
            Lines.push_back(S);
        else
            Lines.back() = S;
    };
    OnClear = [&](TObject*) {
        Check(ConsoleOutput.Count() == 0, "ConsoleOutput is emptied before OnClear");
        Lines.clear();
    };
    OnTitle = [&](TObject*, const String& Title) { Result.Titles.push_back(Title); };
    std::string Chunk;
    for (std::size_t At = 0, Next = 0; At < Stream.size(); ++Next) {
        const std::size_t Count = Cuts.empty() ? Stream.size() : std::min(Cuts[Next % Cuts.size()], Stream.size() - At);
        Chunk.assign(Stream, At, Count);
        std::size_t Position = 0;
        Check(Terminal.Feed(Chunk.data(), Count, Position) && Position == Count, "the whole chunk is read");
        if (Assembler.PublishOwed())
            Assembler.EmitLine();
        At += Count;
        Check(Assembler.Cursor() <= Assembler.Line().size(), "cursor inside the line");
    }
    Terminal.End();
    if (!Assembler.Line().empty())
        Assembler.EmitLine();
    for (Integer I = 0; I < ConsoleOutput.Count(); ++I)
        Result.Output.push_back(ConsoleOutput[I]);
    Check(Result.Output == Lines, "ConsoleOutput mirrors OnRead and OnClear");
    return Result;
}

}  // namespace

// The first byte says how many cut sizes follow (1..8), each 1..255 bytes (0:
// a whole piece of the read size); the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 2)
        return 0;
    const std::size_t CutCount = 1 + Data[0] % 8;
    if (Size < 1 + CutCount)
        return 0;
    std::vector<std::size_t> Cuts;
    for (std::size_t I = 0; I < CutCount; ++I)
        Cuts.push_back(Data[1 + I] == 0 ? CPS_BUFFER_SIZE : Data[1 + I]);
    const std::string Stream(reinterpret_cast<const char*>(Data) + 1 + CutCount, Size - 1 - CutCount);

    const TResult Cut = Assemble(Stream, Cuts);
    const TResult Whole = Assemble(Stream, {});
    Check(Cut.Output == Whole.Output, "the cut changes no line");
    Check(Cut.Titles == Whole.Titles, "the cut changes no title");
    return 0;
}
