// Feeds arbitrary bytes, cut into chunks, through terminal mode's line
// assembly (the escape interpreter in front of the line assembler, the
// reader's publisher as their sink) and checks what must hold for any input:
// every chunk is read to its end, the cursor stays inside the line, no escape
// character is ever published, every text published is the whole current
// line decoded, ConsoleOutput mirrors OnRead and OnClear, and the final
// ConsoleOutput and titles are those of the same stream in one piece.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "TerminalLine.h"

using namespace cps;
using namespace fuzz;

namespace {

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
        Check(Assembler.Line().find('\x1b') == std::string_view::npos, "no escape character is shown");
        ApplyRead(Lines, Assembler, S, StartsOnNewLine);
    };
    OnClear = [&](TObject*) {
        Check(ConsoleOutput.Count() == 0, "ConsoleOutput is emptied before OnClear");
        Lines.clear();
    };
    OnTitle = [&](TObject*, const String& Title) { Result.Titles.push_back(Title); };
    ForEachCut(Stream, Cuts, [&](std::string& Chunk) {
        std::size_t Position = 0;
        Check(Terminal.Feed(Chunk.data(), Chunk.size(), Position) && Position == Chunk.size(),
              "the whole chunk is read");
        if (Assembler.PublishOwed())
            Assembler.EmitLine();
        Check(Assembler.Cursor() <= Assembler.Line().size(), "cursor inside the line");
    });
    Terminal.End();
    if (!Assembler.Line().empty())
        Assembler.EmitLine();
    Result.Output = ListEntries(ConsoleOutput);
    Check(Result.Output == Lines, "ConsoleOutput mirrors OnRead and OnClear");
    return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TCutInput Input;
    if (!ReadCutInput(Data, Size, Input))
        return 0;
    const TResult Cut = Assemble(Input.Stream, Input.Cuts);
    const TResult Whole = Assemble(Input.Stream, {});
    Check(Cut.Output == Whole.Output, "the cut changes no line");
    Check(Cut.Titles == Whole.Titles, "the cut changes no title");
    return 0;
}
