// Feeds arbitrary bytes, cut into chunks, through the line assembler, with the
// reader's publisher as its sink, and
// checks what must hold for any input: the cursor stays inside the line, every
// text published is the whole current line decoded, ConsoleOutput mirrors
// the OnRead protocol, and the final ConsoleOutput matches an independent
// model of the stream, whatever the cut.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <platform/Text.h>

#include <process/ConsoleTypes.h>

#include "LineAssembler.h"
#include "LinePublisher.h"
#include "tests/process/reader_line_model.h"

using namespace cps;

namespace {

using reader_test::ModelConsoleOutput;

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

}  // namespace

// The first byte picks the largest chunk (1..256, or a whole piece); the
// next ones are the sizes of the chunks, cycled; the rest is the stream.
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

    TFuzzOwner Owner;
    TStringList ConsoleOutput;
    TCPSReadEvent OnRead;
    TLinePublisher Publisher(Owner, ConsoleOutput, OnRead);
    TLineAssembler Assembler(Publisher);
    std::vector<String> Lines;
    OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
        const std::string_view Line = Assembler.Line();
        Check(S == AnsiToString(Line.data(), Line.size()), "OnRead publishes the whole current line");
        if (StartsOnNewLine || Lines.empty())
            Lines.push_back(S);
        else
            Lines.back() = S;
    };
    std::string Chunk;
    for (std::size_t At = 0, Next = 0; At < Stream.size(); ++Next) {
        const std::size_t Count = std::min(Cuts[Next % Cuts.size()], Stream.size() - At);
        Chunk.assign(Stream, At, Count);
        std::size_t Position = 0;
        Check(Assembler.Feed(Chunk.data(), Count, Position) && Position == Count, "the whole chunk is scanned");
        Assembler.EmitLine();
        At += Count;
        Check(Assembler.Cursor() <= Assembler.Line().size(), "cursor inside the line");
        Check(Chunk.find('\0') == std::string::npos && Chunk.find('\a') == std::string::npos,
              "NUL and BEL become spaces in the parse buffer");
    }
    if (!Assembler.Line().empty())
        Assembler.EmitLine();

    std::vector<String> Output;
    for (Integer I = 0; I < ConsoleOutput.Count(); ++I)
        Output.push_back(ConsoleOutput[I]);
    Check(Output == Lines, "ConsoleOutput mirrors OnRead");
    Check(Output == ModelConsoleOutput(Stream), "ConsoleOutput matches the model");
    return 0;
}
