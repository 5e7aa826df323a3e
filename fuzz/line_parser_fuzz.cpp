// Feeds arbitrary bytes, cut into chunks, through the reader's line parser and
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
#include <vector>

#include <platform/Text.h>

#include <process/Reader.h>
#include "tests/process/reader_line_model.h"

using namespace cps;

namespace {

using reader_test::ModelConsoleOutput;

class TFuzzOwner : public TObject, public TReaderOwner {
public:
    bool OwnerData() const override { return false; }
    THandle NotifyHandle() override { return 0; }
    TObject* EventSender() override { return this; }
    void ReaderThreadFinished(TReader&) override {}
};

class TFuzzReader : public TReader {
public:
    using TReader::TReader;
    void Parse(char* Data, Cardinal Count) { ParseChunk(Data, Count); }
    void Finish()
    {
        if (!FCurrentLine.empty())
            EmitLine(false);
    }
    const AnsiString& CurrentLine() const { return FCurrentLine; }
    Integer CursorPosition() const { return FCursorPosition; }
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
    TFuzzReader Reader(Owner);
    std::vector<String> Lines;
    Reader.OnRead = [&](TObject*, const String& S, bool StartsOnNewLine) {
        Check(S == AnsiToString(Reader.CurrentLine()), "OnRead publishes the whole current line");
        if (StartsOnNewLine || Lines.empty())
            Lines.push_back(S);
        else
            Lines.back() = S;
    };
    std::string Chunk;
    for (std::size_t At = 0, Next = 0; At < Stream.size(); ++Next) {
        const std::size_t Count = std::min(Cuts[Next % Cuts.size()], Stream.size() - At);
        Chunk.assign(Stream, At, Count);
        Reader.Parse(Chunk.data(), static_cast<Cardinal>(Count));
        At += Count;
        Check(Reader.CursorPosition() >= 0, "cursor not negative");
        Check(static_cast<std::size_t>(Reader.CursorPosition()) <= Reader.CurrentLine().size(), "cursor inside the line");
        Check(Chunk.find('\0') == std::string::npos && Chunk.find('\a') == std::string::npos,
              "NUL and BEL become spaces in the parse buffer");
    }
    Reader.Finish();

    std::vector<String> Output;
    for (Integer I = 0; I < Reader.ConsoleOutput().Count(); ++I)
        Output.push_back(Reader.ConsoleOutput()[I]);
    Check(Output == Lines, "ConsoleOutput mirrors OnRead");
    Check(Output == ModelConsoleOutput(Stream), "ConsoleOutput matches the model");
    return 0;
}
