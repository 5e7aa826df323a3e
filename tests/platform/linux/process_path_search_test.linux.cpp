// Without an application name the program is looked up in PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <platform/Process.h>
#include <platform/Text.h>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"

using namespace cps;

using namespace testsupport;

namespace {

class ProcessPathSearchPosix : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(FDirectory / "first");
        std::filesystem::create_directories(FDirectory / "second");
        // "cps_found" in the second directory is the test child.
        std::filesystem::create_symlink(std::filesystem::path(ChildPath()), FDirectory / "second" / "cps_found");
    }
    String PathOf(std::initializer_list<const char*> Names) const
    {
        std::string Path;
        for (const char* Name : Names)
            Path += (Path.empty() ? "" : ":") + (FDirectory / Name).string();
        return Utf8ToString(Path);
    }
    // Starts "cps_found exit 6" with the two folders as PATH: the exit code
    // of the program found.
    std::optional<Cardinal> ExitCodeOfTheProgramFound() const
    {
        const TScopedVariable Path(u"PATH", PathOf({"first", "second"}));
        TChildOptions Options;
        Options.CommandLine = u"cps_found exit 6";
        TChildProcess Child({}, Options);
        if (!Child.Started()) {
            ADD_FAILURE() << "not started: " << Child.StartError();
            return std::nullopt;
        }
        return Child.WaitForExit();
    }

    TTempFolder FFolder;
    const std::filesystem::path& FDirectory = FFolder.Path();
};

TEST_F(ProcessPathSearchPosix, FindsTheProgramInPath)
{
    EXPECT_EQ(ExitCodeOfTheProgramFound(), 6u);
}

TEST_F(ProcessPathSearchPosix, SkipsFilesThatAreNotExecutable)
{
    std::ofstream(FDirectory / "first" / "cps_found") << "not a program\n";
    EXPECT_EQ(ExitCodeOfTheProgramFound(), 6u);
}

TEST_F(ProcessPathSearchPosix, ReportsWhyNothingWasFound)
{
    std::ofstream(FDirectory / "first" / "cps_text") << "not a program\n";
    const TScopedVariable Path(u"PATH", PathOf({"first", "second"}));
    const struct {
        const char16_t* CommandLine;
        Cardinal Error;
    } Cases[] = {
        {u"cps_missing exit 0", ENOENT},
        {u"cps_text exit 0", EACCES},
        {u"   ", ENOENT},
        {u"'' exit 0", ENOENT},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(StringToUtf8(Case.CommandLine));
        TChildOptions Options;
        Options.CommandLine = Case.CommandLine;
        TChildProcess Child({}, Options);
        EXPECT_FALSE(Child.Started());
        EXPECT_EQ(Child.StartError(), Case.Error);
    }
}

TEST_F(ProcessPathSearchPosix, ApplicationNameIsNotSearched)
{
    const TScopedVariable Path(u"PATH", PathOf({"second"}));
    TChildOptions Options;
    Options.ApplicationName = u"cps_found";
    Options.CommandLine = u"cps_found exit 6";
    TChildProcess Child({}, Options);
    EXPECT_FALSE(Child.Started());
    EXPECT_EQ(Child.StartError(), static_cast<Cardinal>(ENOENT));
}

}  // namespace
