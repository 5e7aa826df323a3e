/*
 * Cuts a command line into words in one pass from left to right, each branch moving the index past
 * what it has consumed. Quoted, escaped and plain pieces all append to the same pending word, so
 * a"b c"d gives the single word ab cd. A word ends only at a blank outside quotes with no
 * backslash before it, or at the end of the text.
 */
#include "linux/ProcessCommandLine.linux.h"

namespace cps {

namespace posix {
namespace {

bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

bool EscapableInDoubleQuotes(char C)
{
    return C == '"' || C == '\\' || C == '$' || C == '`';
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& CommandLine)
{
    std::vector<std::string> Words;
    std::string Word;
    bool InWord = false;  // also true for a word made only of quotes
    const std::size_t Size = CommandLine.size();
    std::size_t I = 0;
    while (I < Size) {
        const char C = CommandLine[I];
        if (IsBlank(C)) {
            if (InWord) {
                Words.push_back(Word);
                Word.clear();
                InWord = false;
            }
            ++I;
        } else if (C == '\'') {
            InWord = true;
            const std::size_t End = CommandLine.find('\'', I + 1);
            const std::size_t Stop = End == std::string::npos ? Size : End;
            Word.append(CommandLine, I + 1, Stop - I - 1);
            I = Stop == Size ? Size : Stop + 1;
        } else if (C == '"') {
            InWord = true;
            ++I;
            while (I < Size && CommandLine[I] != '"') {
                if (CommandLine[I] == '\\' && I + 1 < Size) {
                    const char Next = CommandLine[I + 1];
                    if (EscapableInDoubleQuotes(Next)) {
                        Word += Next;
                        I += 2;
                        continue;
                    }
                    if (Next == '\n') {
                        I += 2;
                        continue;
                    }
                }
                // A backslash before any other character, or as the last one, lands here and is
                // kept itself; the character after it is then read as usual.
                Word += CommandLine[I++];
            }
            if (I < Size)
                ++I;  // the closing quote
        } else if (C == '\\') {
            if (I + 1 < Size && CommandLine[I + 1] == '\n') {
                I += 2;  // line continuation: no character, no word
                continue;
            }
            InWord = true;
            if (I + 1 >= Size) {
                Word += C;  // a trailing backslash stands for itself
                ++I;
            } else {
                Word += CommandLine[I + 1];
                I += 2;
            }
        } else {
            InWord = true;
            Word += C;
            ++I;
        }
    }
    // The last word has no blank after it to push it.
    if (InWord)
        Words.push_back(Word);
    return Words;
}

}  // namespace posix

}  // namespace cps
