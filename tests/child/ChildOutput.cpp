#include "ChildOutput.h"

#include <cstdlib>

namespace child {

void Emit(std::FILE* Stream, const char* Data, std::size_t Size)
{
    if ((Size != 0 && std::fwrite(Data, 1, Size, Stream) != Size) || std::fflush(Stream) != 0)
        std::exit(3);
}

void EmitLine(const std::string& Line)
{
    const std::string Text = Line + "\n";
    Emit(stdout, Text.data(), Text.size());
}

}  // namespace child
