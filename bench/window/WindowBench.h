// The text file the window flood benchmarks have the interpreter print:
// numbered lines of a given length (the number, a blank, 'x' up to the line
// end) until the file holds the given MiB, in the system's temporary folder.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace windowbench {

struct TFloodFile {
    // LineBytes: each line's length, its line end included; LineEnd: "\n",
    // or "\r\n" for an interpreter that prints text files as they are and
    // expects CR LF.
    TFloodFile(long Mebibytes, long LineBytes, const std::string& LineEnd)
        : Path(std::filesystem::temp_directory_path() /
               ("cps_flood_" + std::to_string(Mebibytes) + "_" + std::to_string(LineBytes) + ".txt")),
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
    ~TFloodFile()
    {
        std::error_code Ignored;
        std::filesystem::remove(Path, Ignored);
    }
    TFloodFile(const TFloodFile&) = delete;
    TFloodFile& operator=(const TFloodFile&) = delete;

    std::filesystem::path Path;
    long Lines = 0;
    std::string LastLine;  // without its line end
};

}  // namespace windowbench
