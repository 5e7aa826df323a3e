#include <process/CommandLine.h>

#include <stdexcept>

namespace cps {

namespace {

// Bytes or UTF-16 units: every character that matters is ASCII, and no unit
// of a multi-unit character is an ASCII value in either encoding.
template <typename TChar>
bool NeedsQuotes(const std::basic_string<TChar>& Argument)
{
    if (Argument.empty())
        return true;
    for (const TChar C : Argument) {
        if (C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '"' || C == '\'' || C == '\\')
            return true;
    }
    return false;
}

template <typename TChar>
void AppendProgram(std::basic_string<TChar>& Line, const std::basic_string<TChar>& Program)
{
    for (const TChar C : Program) {
        if (C == '"' || C == '\r' || C == '\n')
            throw std::invalid_argument("BuildCommandLine: a program name cannot hold a double quote or a line break");
    }
    const bool Quoted = Program.empty() || Program.find_first_of(std::basic_string<TChar>{' ', '\t', '\'', '\\'}) !=
                                               std::basic_string<TChar>::npos;
    if (!Quoted) {
        Line += Program;
        return;
    }
    Line += '"';
    Line += Program;
    Line += '"';
}

// Inside double quotes both readings agree on everything but backslashes: for
// Windows they are literal unless a quote follows, for the shell \\ is one
// backslash. So a run of N backslashes is written as 2N in front of a quote,
// where both take them as N: in front of a literal quote (\" after them), in
// front of the closing quote at the end, and else outside the quotes in front
// of a reopening one. A quote that closes is never followed by another quote,
// which the Windows readers take differently.
template <typename TChar>
void AppendArgument(std::basic_string<TChar>& Line, const std::basic_string<TChar>& Argument)
{
    if (!NeedsQuotes(Argument)) {
        Line += Argument;
        return;
    }
    bool InQuotes = false;
    const auto Open = [&] {
        if (!InQuotes)
            Line += '"';
        InQuotes = true;
    };
    const std::size_t Size = Argument.size();
    std::size_t I = 0;
    while (I < Size) {
        if (Argument[I] != '\\') {
            Open();
            if (Argument[I] == '"')
                Line += '\\';
            Line += Argument[I++];
            continue;
        }
        std::size_t Run = 0;
        while (I < Size && Argument[I] == '\\') {
            ++Run;
            ++I;
        }
        if (I == Size) {
            Open();
            Line.append(2 * Run, '\\');  // then the closing quote
        } else if (Argument[I] == '"') {
            Open();
            Line.append(2 * Run + 1, '\\');
            Line += '"';
            ++I;
        } else {
            if (InQuotes)
                Line += '"';
            Line.append(2 * Run, '\\');
            Line += '"';
            InQuotes = true;
        }
    }
    Open();  // an empty argument is ""
    Line += '"';
}

template <typename TChar>
std::basic_string<TChar> Build(const std::vector<std::basic_string<TChar>>& Arguments)
{
    std::basic_string<TChar> Line;
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        if (I == 0) {
            AppendProgram(Line, Arguments[0]);
            continue;
        }
        Line += ' ';
        AppendArgument(Line, Arguments[I]);
    }
    return Line;
}

}  // namespace

std::string BuildCommandLine(const std::vector<std::string>& Arguments)
{
    return Build(Arguments);
}

String BuildCommandLine(const std::vector<String>& Arguments)
{
    return Build(Arguments);
}

}  // namespace cps
