// Feeds arbitrary bytes, cut into chunks, through terminal mode's line
// assembly (the terminal parser with the line view as its performer, on a
// terminal 20 cells wide, the reader's publisher as their sink) and checks what must hold for any input:
// every chunk is read to its end, the cursor stays inside the line, no
// control character is ever published, every text published is the whole
// current line decoded, ConsoleOutput mirrors OnRead and OnClear, and the
// final ConsoleOutput, titles and bells are those of the same stream in one
// piece. The seeds in corpus/terminal_line reach every state of the parser.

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
    int Bells = 0;
};

// The stream in chunks of the sizes Cuts gives in turn (none: one piece).
TResult Assemble(const std::string& Stream, const std::vector<std::size_t>& Cuts)
{
    TTestReaderOwner Owner;
    TBaseReader Reader(Owner);
    TLinePublisher Publisher(Owner, Reader);
    TLineAssembler Assembler(Publisher);
    TTerminalLine Terminal(Assembler, Publisher);
    // A narrow terminal, so that long lines have many rows.
    Terminal.SetColumns(20);
    std::vector<String> Lines;
    TResult Result;
    Reader.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
        const std::string_view Line = Assembler.Line();
        for (const char C : Line)
            Check(static_cast<unsigned char>(C) >= 0x20 && C != 0x7F, "no control character is shown");
        ApplyRead(Lines, Assembler, S, StartsOnNewLine);
    };
    Reader.OnClear = [&](TObject*) {
        Check(Reader.ConsoleOutput().Count() == 0, "ConsoleOutput is emptied before OnClear");
        Lines.clear();
    };
    Reader.OnTitle = [&](TObject*, const String& Title) { Result.Titles.push_back(Title); };
    Reader.OnBell = [&](TObject*) { ++Result.Bells; };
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
    Result.Output = ListEntries(Reader.ConsoleOutput());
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
    Check(Cut.Bells == Whole.Bells, "the cut changes no bell");
    return 0;
}
