// Feeds arbitrary bytes, cut into chunks, through the line assembler, with the
// reader's publisher as its sink, and
// checks what must hold for any input: the cursor stays inside the line, every
// text published is the whole current line decoded, ConsoleOutput mirrors
// the OnRead protocol, and the final ConsoleOutput matches an independent
// model of the stream, whatever the cut.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHarness.h"

using namespace cps;
using namespace fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TCutInput Input;
    if (!ReadCutInput(Data, Size, Input))
        return 0;

    TTestReaderOwner Owner;
    TBaseReader Reader(Owner);
    TLinePublisher Publisher(Owner, Reader);
    TLineAssembler Assembler(Publisher);
    std::vector<String> Lines;
    Reader.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) { ApplyRead(Lines, Assembler, S, StartsOnNewLine); };
    ForEachCut(Input.Stream, Input.Cuts, [&](std::string& Chunk) {
        std::size_t Position = 0;
        Check(Assembler.Feed(Chunk.data(), Chunk.size(), Position) && Position == Chunk.size(),
              "the whole chunk is scanned");
        Assembler.EmitLine();
        Check(Assembler.Cursor() <= Assembler.Line().size(), "cursor inside the line");
        Check(Chunk.find('\0') == std::string::npos && Chunk.find('\a') == std::string::npos,
              "NUL and BEL become spaces in the parse buffer");
    });
    if (!Assembler.Line().empty())
        Assembler.EmitLine();

    const std::vector<String> Output = ListEntries(Reader.ConsoleOutput());
    Check(Output == Lines, "ConsoleOutput mirrors OnRead");
    Check(Output == reader_test::ModelConsoleOutput(Input.Stream), "ConsoleOutput matches the model");
    return 0;
}
