// BuildCommandLine: the child receives exactly the list it was built from, on
// every backend (the Linux backend's shell-like splitter and the Windows C
// runtime's rules read the same line).
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <platform/Text.h>

#include <process/CommandLine.h>
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TestChild.h"

using namespace cps;
using namespace testsupport;

namespace {

// The hard cases, each once alone (so that its start and end are an
// argument's) and all of them together in one line.
const std::vector<std::string> kHardArguments = {
    "",
    "two words",
    " leading and trailing ",
    "tab\there",
    "line\nbreak",
    "carriage\rreturn",
    "say \"hi\"",
    "\"",
    "\"\"",
    "back\\slash",
    "two\\\\backslashes",
    "\\",
    "\\\\",
    "trailing\\",
    "trailing two\\\\",
    "\\\"",
    "\\\\\"x",
    "a\\\\\\\"b",
    "\\\\server\\share",
    "'single'",
    "it's",
    "$HOME `date` $(id)",
    "\\$HOME \\` \\\n",
    "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
    "&|<>^%PATH%!x!",
    "a&b",
    "^",
    "*.txt ?",
    "--option=a b",
    "-",
};

// How the child's report shows an argument (control characters as \xHH).
std::string Reported(const std::string& Argument)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string Result;
    for (const char C : Argument) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte < 0x20 || Byte == 0x7F)
            Result += std::string("\\x") + kDigits[Byte >> 4] + kDigits[Byte & 15];
        else
            Result += C;
    }
    return Result;
}

// The arguments after "report" as the test child received them.
std::vector<std::string> ReceivedArguments(const String& CommandLine)
{
    TChildOptions Options;
    Options.CommandLine = CommandLine;
    TChildProcess Child({}, Options);
    EXPECT_TRUE(Child.Started()) << Child.StartError();
    EXPECT_EQ(Child.WaitForExit(), 0u) << Child.Output();
    EXPECT_TRUE(Child.WaitForOutputEnd());
    std::vector<std::string> Received;
    for (const std::string& Line : Child.OutputLines("argv ")) {
        const std::size_t Space = Line.find(' ', 5);
        if (Space != std::string::npos && std::stoul(Line.substr(5, Space - 5)) >= 2)
            Received.push_back(Line.substr(Space + 1));
    }
    return Received;
}

void ExpectRoundTrip(const std::vector<std::string>& Arguments)
{
    std::vector<std::string> Line = {StringToUtf8(ChildPath()), "report"};
    Line.insert(Line.end(), Arguments.begin(), Arguments.end());
    const std::string CommandLine = BuildCommandLine(Line);
    SCOPED_TRACE(CommandLine);
    std::vector<std::string> Expected;
    for (const std::string& Argument : Arguments)
        Expected.push_back(Reported(Argument));
    EXPECT_EQ(ReceivedArguments(Utf8ToString(CommandLine)), Expected);
}

TEST(CommandLineTest, TheChildReceivesEachHardArgumentUnchanged)
{
    for (const std::string& Argument : kHardArguments)
        ExpectRoundTrip({Argument});
}

TEST(CommandLineTest, TheChildReceivesTheWholeListInOrder)
{
    ExpectRoundTrip(kHardArguments);
    // Neighbours that could run into each other.
    ExpectRoundTrip({"a\\", "\"b", "", "", "c\\\\", "\\"});
}

TEST(CommandLineTest, UsesQuotesOnlyWhereNeeded)
{
    EXPECT_EQ(BuildCommandLine({"prog", "plain", "--x=1", "a,b"}), "prog plain --x=1 a,b");
    EXPECT_EQ(BuildCommandLine({"my prog", "", "a b"}), "\"my prog\" \"\" \"a b\"");
    EXPECT_EQ(BuildCommandLine({"C:\\Program Files\\x.exe", "a\\"}), "\"C:\\Program Files\\x.exe\" \"a\\\\\"");
    // The UTF-16 form writes the same line.
    EXPECT_EQ(BuildCommandLine({u"my prog", u"say \"hi\"", u"\u65e5"}),
              Utf8ToString(BuildCommandLine({"my prog", "say \"hi\"", "\xe6\x97\xa5"})));
    EXPECT_EQ(BuildCommandLine(std::vector<std::string>{}), "");
}

TEST(CommandLineTest, AProgramNameWindowsCannotTakeIsRefused)
{
    for (const char* Program : {"a\"b", "a\nb", "a\rb"})
        EXPECT_THROW(BuildCommandLine({Program, "x"}), std::invalid_argument) << Program;
}

TEST(CommandLineTest, AProgramPathWithBlanksAndQuotesStartsTheProgram)
{
    TTempFolder Temp;
    const std::filesystem::path Folder = Temp / "the child's folder";
    std::filesystem::create_directory(Folder);
    const std::filesystem::path Child = std::filesystem::path(CPS_TEST_CHILD);
    const std::filesystem::path Copy = Folder / ("a " + Child.filename().string());
    std::filesystem::copy_file(Child, Copy);
    const std::string Line = BuildCommandLine({Copy.string(), "report", "x y"});
    EXPECT_EQ(ReceivedArguments(Utf8ToString(Line)), std::vector<std::string>{"x y"}) << Line;
}

}  // namespace
