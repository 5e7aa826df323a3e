// Starting processes: failures, the command line, environment, directory and
// the handles the child gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Process.h>
#include <platform/Text.h>

#include "process_test_expectations.h"
#include "process_test_report.h"
#include "support/ChildProcess.h"
#include "support/TestChild.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"

using namespace cps;

using namespace testsupport;
using process_test::ReportedArgv;
using process_test::ReportedItem;

namespace {

std::filesystem::path ChildDirectory()
{
    return std::filesystem::path(ChildPath()).parent_path();
}

// Goes through UTF-16 because a path built from a narrow string takes it in the platform's native
// encoding, which on Windows need not be UTF-8.
std::filesystem::path Utf8Path(const std::string& Text)
{
    return std::filesystem::path(Utf8ToString(Text));
}

// A file that exists but is no program, in a folder of the test's own.
class TNotAProgram {
public:
    // The stream is a temporary, so the file is written and closed when the statement ends, before
    // a test tries to start it.
    TNotAProgram() : FPath(FFolder / "cps_not_a_program.exe") { std::ofstream(FPath) << "this is text, not a program\n"; }
    String Path() const { return FPath.u16string(); }

private:
    // Must stay above FPath, whose initializer uses the folder; members are initialized in the
    // order of their declaration.
    TTempFolder FFolder;
    std::filesystem::path FPath;
};

struct TStartFailure {
    const char* Name;
    TChildOptions Options;
    Cardinal Error;
};

TEST(ProcessStart, FailsAtOnceWithTheOSError)
{
    const TNotAProgram NotAProgram;
    const String NoSuchProgram = (ChildDirectory() / "cps_no_such_program.exe").u16string();
    const String NoSuchDirectory = (ChildDirectory() / "cps_no_such_directory").u16string();

    std::vector<TStartFailure> Cases;
    // Each case starts with default options and then sets only the fields that make it fail,
    // through Cases.back(), before the next push_back.
    Cases.push_back({"unknown program name", {}, process_test::kErrorProgramNotFound});
    Cases.back().Options.CommandLine = u"cps-no-such-program-4711 exit 0";
    Cases.push_back({"missing program path", {}, process_test::kErrorProgramNotFound});
    Cases.back().Options.ApplicationName = NoSuchProgram;
    Cases.back().Options.CommandLine = QuoteArgument(NoSuchProgram) + u" exit 0";
    Cases.push_back({"missing program path in the command line", {}, process_test::kErrorProgramNotFound});
    Cases.back().Options.CommandLine = QuoteArgument(NoSuchProgram) + u" exit 0";
    Cases.push_back({"file that is no program", {}, process_test::kErrorNotExecutable});
    Cases.back().Options.ApplicationName = NotAProgram.Path();
    Cases.back().Options.CommandLine = QuoteArgument(NotAProgram.Path());
    // Only the directory is wrong here. The command line stays unset, so the argument list passed
    // below names a program that could otherwise start.
    Cases.push_back({"missing directory", {}, process_test::kErrorBadDirectory});
    Cases.back().Options.CurrentDirectory = NoSuchDirectory;

    for (const TStartFailure& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TChildProcess Child({u"exit", u"0"}, Case.Options);
        EXPECT_FALSE(Child.Started());
        EXPECT_EQ(Child.StartError(), Case.Error) << StringToUtf8(os::SysErrorMessage(Child.StartError()));
        // A failed start must leave no handle and no id behind, so there is nothing to wait for or
        // close.
        EXPECT_EQ(Child.Info().hProcess, 0u);
        EXPECT_EQ(Child.Info().dwProcessId, 0u);
    }
}

TEST(ProcessStart, ArgumentsArriveUnchanged)
{
    // Backslashes matter most next to a quote, where the Windows splitting rules give them a
    // second meaning. Shell text such as $HOME, * and %PATH% must arrive literally, so nothing on
    // the way may expand it. The empty string and the two spaces must each stay an argument of
    // their own.
    const std::vector<String> Arguments = {
        u"plain",        u"two words",    u"",          u"tab\there",     u"quote\"inside", u"\"",
        u"back\\slash",  u"trailing\\",   u"\\\"",      u"\\\\\"x\\\\",   u"single'quote",  u"'",
        u"$HOME",        u"`echo hi`",    u"*",         u"~",             u"a;b|c&d>e<f",   u"%PATH%",
        u"(paren)",      u"{brace}",      u"#hash",     u"caf\u00e9 \u65e5\u672c", u"  ",  u"new\nline"};
    std::vector<String> ChildArguments = {u"report"};
    ChildArguments.insert(ChildArguments.end(), Arguments.begin(), Arguments.end());
    TChildProcess Child(ChildArguments);
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    ASSERT_EQ(Child.WaitForExit(), 0u);
    ASSERT_TRUE(Child.WaitForOutputEnd());

    const std::vector<std::string> Argv = ReportedArgv(Child);
    ASSERT_EQ(Argv.size(), Arguments.size() + 2) << Child.Output();
    // Compared as paths rather than as text.
    EXPECT_EQ(Utf8Path(Argv[0]), std::filesystem::path(ChildPath()));
    EXPECT_EQ(Argv[1], "report");
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        std::string Expected = StringToUtf8(Arguments[I]);
        // The report escapes control characters but leaves backslashes alone, so only the
        // arguments with a newline or a tab differ from what was sent.
        if (Expected == "new\nline")
            Expected = "new\\x0aline";  // the report's escape
        if (Expected == "tab\there")
            Expected = "tab\\x09here";
        EXPECT_EQ(Argv[I + 2], Expected) << "argument " << I;
    }
    EXPECT_EQ(ReportedItem(Child, "argc"), std::to_string(Arguments.size() + 2));
}

TEST(ProcessStart, ApplicationNameRunsThatProgramWithTheCommandLineAsGiven)
{
    TChildOptions Options;
    Options.ApplicationName = ChildPath();
    // The first word becomes argv[0] even though it is not the program's name, and the quotes hold
    // the last two words together, which gives three arguments.
    Options.CommandLine = u"first-word report \"second word\"";
    TChildProcess Child({}, Options);
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    ASSERT_EQ(Child.WaitForExit(), 0u);
    ASSERT_TRUE(Child.WaitForOutputEnd());
    EXPECT_EQ(ReportedArgv(Child), (std::vector<std::string>{"first-word", "report", "second word"}));
}

TEST(ProcessStart, EnvironmentBlockReplacesTheParentsEnvironment)
{
    // Set in the parent for the whole test, so that its absence in a child proves that the block
    // replaced the environment rather than adding to it.
    const TScopedVariable Inherited(u"CPS_TEST_INHERITED", u"from the parent");
    struct TCase {
        const char* Name;
        // No value means that the child inherits the parent's environment; a block is all that it
        // gets.
        std::optional<String> Block;
        String Variable;
        // No value means that the variable must be missing, which is different from an empty
        // string, where it is set but has no text.
        std::optional<std::string> Expected;
    };
    // The value a=b shows that an entry is split at its first equals sign only.
    const std::vector<TCase> Cases = {
        {"value from the block", EnvironmentBlock({u"CPS_TEST_VALUE=hello world", u"CPS_OTHER=1"}),
         u"CPS_TEST_VALUE", "hello world"},
        {"text outside ASCII", EnvironmentBlock({u"CPS_TEST_VALUE=caf\u00e9 \u65e5\u672c"}), u"CPS_TEST_VALUE",
         "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
        {"value with an equals sign", EnvironmentBlock({u"CPS_TEST_VALUE=a=b"}), u"CPS_TEST_VALUE", "a=b"},
        {"empty value", EnvironmentBlock({u"CPS_TEST_VALUE="}), u"CPS_TEST_VALUE", ""},
        {"parent's variable absent", EnvironmentBlock({u"CPS_TEST_VALUE=1"}), u"CPS_TEST_INHERITED", std::nullopt},
        {"no block: inherited", std::nullopt, u"CPS_TEST_INHERITED", "from the parent"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TChildOptions Options;
        Options.Environment = Case.Block;
        TChildProcess Child({u"report", Case.Variable}, Options);
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        ASSERT_EQ(Child.WaitForExit(), 0u);
        ASSERT_TRUE(Child.WaitForOutputEnd());
        if (Case.Expected) {
            EXPECT_EQ(ReportedItem(Child, "env"), *Case.Expected) << Child.Output();
        } else {
            // The child states outright that the variable is missing, so a report that was lost or
            // cut short cannot pass for one.
            EXPECT_EQ(Child.OutputLines("env-missing").size(), 1u) << Child.Output();
        }
    }
}

TEST(ProcessStart, ChildRunsInTheGivenDirectory)
{
    const std::vector<std::pair<const char*, std::optional<String>>> Cases = {
        {"given directory", ChildDirectory().u16string()},
        {"the parent's directory", std::nullopt},
    };
    for (const auto& [Name, Directory] : Cases) {
        SCOPED_TRACE(Name);
        TChildOptions Options;
        Options.CurrentDirectory = Directory;
        TChildProcess Child({u"report"}, Options);
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        ASSERT_EQ(Child.WaitForExit(), 0u);
        ASSERT_TRUE(Child.WaitForOutputEnd());
        const std::optional<std::string> Reported = ReportedItem(Child, "cwd");
        ASSERT_TRUE(Reported) << Child.Output();
        const std::filesystem::path Expected =
            Directory ? std::filesystem::path(*Directory) : std::filesystem::current_path();
        // equivalent asks whether both paths lead to the same directory, so a symbolic link or
        // another spelling in the child's report does not fail the test.
        EXPECT_TRUE(std::filesystem::equivalent(Utf8Path(*Reported), Expected)) << *Reported;
    }
}

TEST(ProcessStart, ProgramPathIsResolvedBeforeTheDirectoryChanges)
{
    // A relative program path names a file relative to the parent, as on
    // Windows, even though the child starts elsewhere.
    const std::filesystem::path Relative =
        std::filesystem::relative(std::filesystem::path(ChildPath()), std::filesystem::current_path());
    TChildOptions Options;
    Options.ApplicationName = Relative.u16string();
    Options.CommandLine = QuoteArgument(Relative.u16string()) + u" exit 9";
    // The child starts in the temporary directory, where the relative path would normally lead
    // nowhere. Exit code 9 then shows that the program was found from the parent's directory and
    // received its arguments.
    Options.CurrentDirectory = std::filesystem::temp_directory_path().u16string();
    TChildProcess Child({}, Options);
    ASSERT_TRUE(Child.Started()) << Child.StartError() << " " << Relative;
    EXPECT_EQ(Child.WaitForExit(), 9u);
}

TEST(ProcessStart, OnlyTheThreeStandardHandlesAreInherited)
{
    // An inheritable pipe open in the parent while the child starts.
    THandle Read = 0, Write = 0;
    // Both ends are marked inheritable, so a start that passed on everything inheritable would
    // hand them to the child.
    ASSERT_TRUE(os::CreatePipe(Read, Write, true));
    TChildProcess Child({u"report"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    ASSERT_EQ(Child.WaitForExit(), 0u);
    ASSERT_TRUE(Child.WaitForOutputEnd());
    // An empty list means that the child found no handles besides its three standard ones. The
    // item must still be present, since a missing one does not equal an empty string.
    EXPECT_EQ(ReportedItem(Child, "handles"), "") << Child.Output();
    EXPECT_TRUE(CloseAndClear(Read));
    EXPECT_TRUE(CloseAndClear(Write));
}

TEST(ProcessStart, StandardStreamsAreTheGivenPipes)
{
    {
        TChildOptions Options;
        // With separate pipes each stream must hold exactly its own 10000 bytes; output that went
        // to the wrong pipe would show up in one of the comparisons.
        Options.SeparateError = true;
        TChildProcess Child({u"out", u"both", u"10000", u"999"}, Options);
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        ASSERT_EQ(Child.WaitForExit(), 0u);
        ASSERT_TRUE(Child.WaitForOutputEnd());
        // The expected text repeats the alphabet: index 26 is 'a' again and the last index, 9999,
        // gives 9999 % 26 = 15, which is 'p'. A lost or repeated piece therefore changes the
        // length or shifts the letters.
        std::string Pattern(10000, '\0');
        for (std::size_t I = 0; I < Pattern.size(); ++I)
            Pattern[I] = static_cast<char>('a' + I % 26);
        EXPECT_EQ(Child.Output(), Pattern);
        EXPECT_EQ(Child.ErrorOutput(), Pattern);
    }
    {
        TChildProcess Child({u"echo"});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        // The carriage return, the zero byte and the bytes that are not valid UTF-8 show that the
        // pipes carry raw data. The zero is added as a single char, because a string built from a
        // literal would stop at it.
        const std::string Input = std::string("line one\r\nline two\n") + '\0' + "\xff\x80 end";
        ASSERT_TRUE(Child.WriteInput(Input));
        // Closing the input tells the child that no more data will come, so it has to happen
        // before the wait for its exit.
        Child.CloseInput();
        ASSERT_EQ(Child.WaitForExit(), 0u);
        ASSERT_TRUE(Child.WaitForOutputEnd());
        EXPECT_EQ(Child.Output(), Input);
    }
}

}  // namespace
