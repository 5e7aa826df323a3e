// "report [ENVNAME]": what the child was started with, one item per line:
//   argc N
//   argv I <text>        for each argument, argv[0] included
//   cwd <dir>
//   env <value>          or env-missing (no line without ENVNAME)
//   handles <v> <v> ...  inherited handles beyond the standard three; with
//                        none, nothing follows the word
// Text is UTF-8; control characters in it are written as \xHH so that every
// item stays on its line.
#include <optional>
#include <string>

#include "ChildOutput.h"
#include "ChildSystem.h"
#include "Modes.h"

namespace child {
namespace {

std::string Printable(const std::string& Text)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string Result;
    for (const char C : Text) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte < 0x20 || Byte == 0x7F) {
            Result += "\\x";
            Result += kDigits[Byte >> 4];
            Result += kDigits[Byte & 15];
        } else {
            Result += C;
        }
    }
    return Result;
}

}  // namespace

int ReportMode(const TArguments& Args, const std::vector<std::string>& Argv)
{
    std::string Report = "argc " + std::to_string(Argv.size()) + "\n";
    for (std::size_t I = 0; I < Argv.size(); ++I)
        Report += "argv " + std::to_string(I) + " " + Printable(Argv[I]) + "\n";
    Report += "cwd " + Printable(CurrentDirectory()) + "\n";
    if (!Args.empty()) {
        const std::optional<std::string> Value = EnvironmentValue(Args[0]);
        Report += Value ? "env " + Printable(*Value) + "\n" : std::string("env-missing\n");
    }
    Report += "handles";
    for (const std::string& Handle : InheritedHandles())
        Report += " " + Handle;
    Report += "\n";
    Emit(stdout, Report.data(), Report.size());
    return 0;
}

}  // namespace child
