// What the window benchmarks share: the files they have the interpreter
// print and the event loop they turn themselves, timing each turn.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "support/TempFolder.h"

namespace windowbench {

// A file in a temporary folder of this program's own, removed with it at the
// end: the benchmarks of several builds may run at once.
struct TBenchFile {
    explicit TBenchFile(const std::string& Name) : Path(Folder / Name) {}

    testsupport::TTempFolder Folder;
    std::filesystem::path Path;
};

// Numbered lines of a given length (the number, a blank, 'x' up to the line
// end) until the file holds the given MiB.
struct TFloodFile : TBenchFile {
    // LineBytes: each line's length, its line end included; LineEnd: "\n",
    // or "\r\n" for an interpreter that prints text files as they are and
    // expects CR LF.
    TFloodFile(long Mebibytes, long LineBytes, const std::string& LineEnd)
        : TBenchFile("cps_flood_" + std::to_string(Mebibytes) + "_" + std::to_string(LineBytes) + ".txt"),
          Lines(Mebibytes * 1024 * 1024 / LineBytes)
    {
        std::ofstream Out(Path, std::ios::binary);
        std::string Line(static_cast<std::size_t>(LineBytes), 'x');
        Line.replace(Line.size() - LineEnd.size(), LineEnd.size(), LineEnd);
        for (long I = 0; I < Lines; ++I) {
            const std::string Number = std::to_string(I);
            std::copy(Number.begin(), Number.end(), Line.begin());
            Line[Number.size()] = ' ';
            Out.write(Line.data(), static_cast<std::streamsize>(Line.size()));
            if (I + 1 == Lines)
                LastLine = Line.substr(0, Line.size() - LineEnd.size());
        }
    }

    long Lines = 0;
    std::string LastLine;  // without its line end
};

// Turns the window's event loop until Done(), at most Limit; each turn waits
// at most 5 ms for work. LongestTurn, where given, gets the longest turn in
// milliseconds if it was longer. False when Limit passed first.
template <class TDone>
bool TurnUntil(TDone Done, std::chrono::seconds Limit, double* LongestTurn = nullptr)
{
    using TClock = std::chrono::steady_clock;
    const auto End = TClock::now() + Limit;
    while (!Done()) {
        const auto Start = TClock::now();
        if (Start > End)
            return false;
        cps::GuiApplication->HandleMessage(Start + std::chrono::milliseconds(5));
        const double Turn = std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
        if (LongestTurn != nullptr)
            *LongestTurn = std::max(*LongestTurn, Turn);
    }
    return true;
}

// Waits for the interpreter's prompt: a last line that ends with PromptEnd.
inline bool WaitForPrompt(TForm1& Form, std::u16string_view PromptEnd, std::chrono::seconds Limit)
{
    cps::TMemoLines& Lines = Form.Memo1->Lines();
    return TurnUntil([&] { return Lines.Count() > 0 && Lines[Lines.Count() - 1].ends_with(PromptEnd); }, Limit);
}

}  // namespace windowbench
