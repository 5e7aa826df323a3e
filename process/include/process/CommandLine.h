/// @file
/// A command line built from a list of arguments, so that the child gets
/// exactly that list: no argument is split, merged or changed on the way.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <platform/Types.h>

namespace cps {

///@{
/// Arguments[0] is the program, the rest its arguments; the result goes to
/// TConsoleProcess::SetCommandLine (the UTF-16 form) or RunAndCapture.
///
/// The line follows Windows' rules, as the C runtime and CommandLineToArgvW
/// split a command line: an argument with a blank (space, tab, CR, LF), a
/// quote of either kind, a backslash or nothing in it is put in double quotes,
/// a double quote in it becomes \", and backslashes are doubled where they
/// stand before a quote.
/// The Linux backend's splitter reads the same line back into the same list:
/// it quotes like a shell, and the line is written so that both readings agree
/// (a backslash that would be an escape for the shell and a literal for
/// Windows is written where both take it the same way, outside the quotes in
/// front of a reopening one). Every argument survives: empty ones, spaces,
/// tabs, line breaks, quotes, backslashes anywhere, any non-ASCII text.
///
/// The program is written as Windows reads a program name: in double quotes
/// when it holds a blank or a single quote or is empty, backslashes as they
/// are. It cannot hold a double quote or a line break (std::invalid_argument).
/// On Linux a program path with a backslash in front of \, $ or ` or at its
/// end would read differently; Linux paths practically never hold one.
///
/// Not made safe: the line is for a program's own argument parsing. When the
/// program is cmd.exe (or a batch file, which runs in it) or a shell, that
/// interpreter reads the line again with its own rules: & | < > ^ % ( ) and,
/// for a shell, $ ` ; * ? keep their meaning for it, quoted or not. Outside
/// text never belongs in such a line unless running it is the job.
std::string BuildCommandLine(const std::vector<std::string>& Arguments);  ///< UTF-8
String BuildCommandLine(const std::vector<String>& Arguments);           ///< UTF-16
///@}
///@{
/// For a list written in place, BuildCommandLine({"prog", "a b"}): without
/// these, two texts in braces would also read as a vector's iterator pair.
inline std::string BuildCommandLine(std::initializer_list<std::string> Arguments)
{
    return BuildCommandLine(std::vector<std::string>(Arguments));
}
inline String BuildCommandLine(std::initializer_list<String> Arguments)
{
    return BuildCommandLine(std::vector<String>(Arguments));
}
///@}

}  // namespace cps
