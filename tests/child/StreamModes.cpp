// The modes that write patterns or copy streams.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildOutput.h"
#include "ChildSystem.h"
#include "Modes.h"

namespace child {
namespace {

char Pattern(unsigned long long Index)
{
    return static_cast<char>('a' + Index % 26);
}

// The pattern from Index on into Data. Filled by doubling copies of whole
// periods, so that a benchmark's fast reader is not held back by this
// program working out each byte.
void FillPattern(char* Data, std::size_t Size, unsigned long long Index)
{
    constexpr std::size_t kPeriod = 26;
    std::size_t Filled = Size < kPeriod ? Size : kPeriod;
    for (std::size_t I = 0; I < Filled; ++I)
        Data[I] = Pattern(Index + I);
    while (Filled < Size) {
        const std::size_t Copy = Size - Filled < Filled ? Size - Filled : Filled;
        std::memcpy(Data + Filled, Data, Copy);
        Filled += Copy;
    }
}

void EmitTo(const TStreams& Streams, const char* Data, std::size_t Size)
{
    if (Streams.Out)
        Emit(stdout, Data, Size);
    if (Streams.Err)
        Emit(stderr, Data, Size);
}

int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

}  // namespace

int ExitMode(const TArguments& Args)
{
    if (Args.empty())
        Usage("exit needs a code");
    return static_cast<int>(static_cast<unsigned>(NumberArgument(Args, 0, 0)));
}

int OutMode(const TArguments& Args)
{
    if (Args.size() < 2)
        Usage("out needs a stream and a count");
    const TStreams Streams = StreamArgument(Args, 0);
    const unsigned long long Count = NumberArgument(Args, 1, 0);
    const unsigned long long Chunk = NumberArgument(Args, 2, 4096);
    const unsigned long long Pause = NumberArgument(Args, 3, 0);
    if (Chunk == 0)
        Usage("out needs a chunk size above 0");
    std::string Buffer;
    for (unsigned long long Done = 0; Done < Count;) {
        if (Done != 0 && Pause != 0)
            PauseMilliseconds(static_cast<unsigned long>(Pause));
        const unsigned long long Size = Count - Done < Chunk ? Count - Done : Chunk;
        Buffer.resize(static_cast<std::size_t>(Size));
        FillPattern(Buffer.data(), Buffer.size(), Done);
        EmitTo(Streams, Buffer.data(), Buffer.size());
        Done += Size;
    }
    return 0;
}

int LinesMode(const TArguments& Args)
{
    if (Args.size() < 2)
        Usage("lines needs a count and a length");
    const unsigned long long Count = NumberArgument(Args, 0, 0);
    const unsigned long long Length = NumberArgument(Args, 1, 0);
    const TStreams Streams = StreamArgument(Args, 2);
    const unsigned long long WriteSize = NumberArgument(Args, 3, 65536);
    if (Length == 0)
        Usage("lines needs a length of at least 1 (the LF)");
    std::string Line(static_cast<std::size_t>(Length), '\n');
    for (std::size_t I = 0; I + 1 < Line.size(); ++I)
        Line[I] = Pattern(I);
    std::string Buffer;
    for (unsigned long long I = 0; I < Count; ++I) {
        Buffer += Line;
        if (Buffer.size() >= WriteSize) {
            EmitTo(Streams, Buffer.data(), Buffer.size());
            Buffer.clear();
        }
    }
    if (!Buffer.empty())
        EmitTo(Streams, Buffer.data(), Buffer.size());
    return 0;
}

int ColourMode(const TArguments& Args)
{
    // Eight words of eight letters a line, each in a colour of its own and
    // followed by a reset, as a directory listing in colour shows them.
    const unsigned long long Count = NumberArgument(Args, 0, 0);
    std::string Line;
    for (int Word = 0; Word < 8; ++Word) {
        Line += "\x1b[01;3" + std::to_string(1 + Word % 7) + "m";
        for (int Letter = 0; Letter < 8; ++Letter)
            Line += Pattern(static_cast<std::size_t>(Word * 8 + Letter));
        Line += Word < 7 ? "\x1b[0m " : "\x1b[0m\n";
    }
    std::string Buffer;
    for (unsigned long long I = 0; I < Count; ++I) {
        Buffer += Line;
        if (Buffer.size() >= 65536) {
            Emit(stdout, Buffer.data(), Buffer.size());
            Buffer.clear();
        }
    }
    if (!Buffer.empty())
        Emit(stdout, Buffer.data(), Buffer.size());
    return 0;
}

int RawMode(const TArguments& Args)
{
    if (Args.empty())
        Usage("raw needs hex bytes");
    const std::string& Hex = Args[0];
    if (Hex.size() % 2 != 0)
        Usage("odd number of hex digits: " + Hex);
    std::string Bytes;
    for (std::size_t I = 0; I < Hex.size(); I += 2) {
        const int High = HexDigit(Hex[I]);
        const int Low = HexDigit(Hex[I + 1]);
        if (High < 0 || Low < 0)
            Usage("not hex: " + Hex);
        Bytes += static_cast<char>(High * 16 + Low);
    }
    EmitTo(StreamArgument(Args, 1), Bytes.data(), Bytes.size());
    return 0;
}

int EchoMode(const TArguments& Args)
{
    const unsigned long long Pause = NumberArgument(Args, 0, 0);
    std::vector<char> Buffer(4096);
    while (const std::size_t Size = ReadStandardInput(Buffer.data(), Buffer.size())) {
        Emit(stdout, Buffer.data(), Size);
        if (Pause != 0)
            PauseMilliseconds(static_cast<unsigned long>(Pause));
    }
    return 0;
}

int WaitStdinMode(const TArguments& Args)
{
    const auto Code = static_cast<int>(static_cast<unsigned>(NumberArgument(Args, 0, 0)));
    char Buffer[4096];
    while (ReadStandardInput(Buffer, sizeof Buffer) != 0) {
    }
    return Code;
}

int ConsoleMode(const TArguments& Args)
{
    const bool Lengths = !Args.empty() && Args[0] == "lengths";
    if (!Args.empty() && !Lengths)
        Usage("console takes only \"lengths\"");
    if (!OpenConsole())
        return 3;
    WriteToConsole("console-ready\r\n");
    std::string Pending;
    char Buffer[4096];
    bool Ended = false;
    while (!Ended) {
        const std::size_t Size = ReadFromConsole(Buffer, sizeof Buffer);
        Ended = Size == 0;
        Pending.append(Buffer, Size);
        for (std::size_t End; !Ended && (End = Pending.find('\n')) != std::string::npos;) {
            std::string Line = Pending.substr(0, End);
            Pending.erase(0, End + 1);
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            // A console's line mode may pass Ctrl+Z on as a character.
            Ended = Line == "\x1a";
            if (!Ended)
                WriteToConsole(Lengths ? "got " + std::to_string(Line.size()) + " bytes\r\n" : "got:" + Line + "\r\n");
        }
    }
    WriteToConsole("input-ended\r\n");
    return 0;
}

int ReadLinesMode(const TArguments&)
{
    TextStandardInput();
    EmitLine("reading lines");
    std::size_t Count = 0;
    char Line[4096];
    while (std::fgets(Line, sizeof Line, stdin) != nullptr) {
        std::string Text(Line);
        while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r'))
            Text.pop_back();
        EmitLine("line: " + Text);
        ++Count;
    }
    EmitLine("end of input after " + std::to_string(Count) + " lines");
    return 0;
}

}  // namespace child
