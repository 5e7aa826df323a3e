// Terminal mode against a real terminal emulator: tmux runs each of a table
// of streams and programs on a terminal of the same size and TERM as the
// component's, and the component's lines, cut into the terminal's rows, must
// be the rows tmux shows. Screen clears and the alternate screen are no part
// of a line's rows: where the stream clears the screen, the rows after the
// last clear are compared with the last rows tmux shows.
//
// Each case runs in a tmux window of its own, all of them at once, while the
// component runs them one after the other.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/CharacterWidth.h>
#include <platform/Text.h>
#include <platform/Utf8Step.h>

#include <process/CommandLine.h>
#include <process/ConsoleProcess.h>
#include <process/RunCommand.h>

#include "Tmux.h"
#include "support/TempFolder.h"
#include "support/Wait.h"

using namespace cps;

using testsupport::WaitUntil;

namespace {

constexpr Cardinal kColumns = 200;
constexpr Cardinal kRows = 50;

struct TCase {
    const char* Name;
    std::string Script;  // run by sh in the case's folder
};

// What the cases' programs read or compile.
const char* const kFixture = R"(
mkdir -p files/dir && cd files
for f in alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau upsilon phi chi psi omega; do : > "$f.txt"; done
printf '#!/bin/sh\n' > run.sh && chmod +x run.sh
printf 'one\n\tindented\nthree\n' > old && printf 'one\n\tindented more\nthree\n\tadded\n' > new
printf 'int main(void) { return undefined_name; }\n' > bad.c
cd ..
)";

std::string Letters(std::size_t Count)
{
    std::string Text;
    for (std::size_t I = 0; I < Count; ++I)
        Text += static_cast<char>('a' + I % 26);
    return Text;
}

const std::vector<TCase> kCases{
    {"tab stops", "printf 'a\\tb\\n'; printf 'abcdefghij\\r\\tX\\n'; printf 'x\\ty\\tz\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\tend\\n'"},
    {"bell and NUL", "printf 'ab\\007cd\\n'; printf 'ab\\000cd\\n'"},
    {"other controls", "printf 'a\\001b\\016c\\017d\\177e\\n'"},
    {"right margin", "printf 'abc\\033[300CX\\n'; printf '\\033[999C\\033[5Dright\\n'; printf '\\033[300GY\\n'"},
    {"wide and combining", "printf '\\344\\270\\255\\346\\226\\207\\345\\255\\227\\rX\\n'; printf '\\344\\270\\255\\346\\226\\207\\b\\bZ\\n'; "
                           "printf '\\344\\270\\255\\tT\\n'; printf 'e\\314\\201abc\\033[2GY\\n'; printf '\\360\\237\\230\\200 ok\\n'"},
    {"save and restore", "printf 'abc\\0337def\\0338X\\n'; printf 'spin: '; tput sc; printf /; tput rc; printf -- -; tput rc; printf 'x\\n'"},
    {"insert, delete, erase", "printf 'abcdef\\033[3D\\033[2P\\n'; printf 'abcdef\\033[3D\\033[2@XY\\n'; printf 'abcdef\\033[3D\\033[2X\\n'"},
    {"next line", "printf 'one\\033Etwo\\n'"},
    {"rows of a long line", "printf '" + Letters(250) + "\\rX\\n'; printf '" + Letters(250) + "\\033[5GZ\\n'; printf '" + Letters(250) +
                                "\\r\\033[10C\\033[K\\n'; printf '" + Letters(200) + "\\rX\\n'; printf '" + Letters(199) + "\\344\\270\\255\\n'"},
    {"erase in line", "printf 'abcdef\\r\\033[3C\\033[K\\n'; printf 'abcdef\\033[3D\\033[1K\\n'; printf 'abcdef\\r\\033[2Kxy\\n'"},
    {"clear", "echo gone; printf '\\033[H\\033[2J\\033[3J'; echo after; printf 'one\\033[2Jtwo\\n'"},
    {"controls inside sequences", "printf 'abc\\033[2\\bDX\\n'; printf 'A\\033]0;ti\\ttle\\007B\\n'"},
    {"an overlong sequence", "printf '\\033['; head -c 5000 /dev/zero | tr '\\0' 1; printf 'xZ\\n'"},
    {"colours", "printf 'red \\033[31mred\\033[0m \\033[1;38;5;196mbold\\033[m \\033[38:2:1:2:3mrgb\\033[m\\n'; "
                "tput bold; echo bold; tput sgr0; tput setaf 2; printf green; tput el; tput sgr0; echo"},
    {"ls", "ls --color=always files; ls -l --color=always files | sed 's/^.* [0-9][0-9]:[0-9][0-9] //'"},
    {"grep", "printf 'one two\\nthree two four\\n' | grep --color=always two"},
    {"diff", "cd files && diff -u old new | tail -n +3; cd .."},
    {"git diff", "cd files && git --no-pager diff --no-index --color=always old new | tail -n +5; cd .."},
    {"gcc", "cd files && gcc -fdiagnostics-color=always -c bad.c -o /dev/null; cd .."},
    {"python progress", "python3 -c \"import sys\nfor i in range(0, 101, 10):\n sys.stdout.write('\\r[%-10s] %3d%%' % ('#' * (i // 10), i)); sys.stdout.flush()\nprint()\""},
    {"printf of long text", "i=0; while [ $i -lt 30 ]; do printf '%s ' word$i; i=$((i+1)); done; echo; seq 1 120 | tr '\\n' ' '; echo"},
};

std::string TrimmedRight(std::string Row)
{
    Row.erase(Row.find_last_not_of(' ') + 1);
    return Row;
}

void DropTrailingEmpty(std::vector<std::string>& Rows)
{
    while (!Rows.empty() && Rows.back().empty())
        Rows.pop_back();
}

// A line as a terminal of kColumns cells wraps it into rows.
std::vector<std::string> RowsOf(const std::string& Line)
{
    std::vector<std::string> Rows(1);
    std::size_t Cells = 0;
    for (std::size_t I = 0; I < Line.size();) {
        char32_t Code = 0;
        const std::size_t Length = utf8::Next(Line.data() + I, Line.size() - I, Code);
        const auto Width = static_cast<std::size_t>(CharacterWidth(Code));
        if (Cells + Width > kColumns) {
            Rows.emplace_back();
            Cells = 0;
        }
        Rows.back().append(Line, I, Length);
        Cells += Width;
        I += Length;
    }
    for (std::string& Row : Rows)
        Row = TrimmedRight(Row);
    return Rows;
}

class TerminalModeAgainstTmux : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        Folder = new testsupport::TTempFolder();
        std::ofstream(Folder->Path() / "fixture.sh") << kFixture;
        ASSERT_EQ(RunAndCapture({"sh", "-c", "cd '" + Folder->Path().string() + "' && sh fixture.sh"}).ExitCode, 0u);
    }
    static void TearDownTestSuite()
    {
        delete Folder;
        Folder = nullptr;
    }

    // The script of a case as the shell line both terminals run.
    static std::string ShellLine(std::size_t Index, const std::string& Term)
    {
        const std::string Script = (Folder->Path() / ("case" + std::to_string(Index) + ".sh")).string();
        std::ofstream(Script) << kCases[Index].Script << "\n";
        return "cd '" + Folder->Path().string() + "' && env TERM=" + Term + " LC_ALL=C.UTF-8 sh '" + Script + "'";
    }

    // The rows the component shows for a case, and whether it cleared.
    static std::vector<std::string> ComponentRows(const std::string& Line, const std::string& Term, bool& Cleared)
    {
        TConsoleProcess Process(nullptr);
        Process.SetConsoleOptions({coTerminal});
        Process.SetTerminalSize(kColumns, kRows);
        Process.SetTerminalType(Utf8ToString(Term));
        Process.SetCommandLine(Utf8ToString(BuildCommandLine({"sh", "-c", Line})));
        Cleared = false;
        Process.SetOnClear([&](TObject*) { Cleared = true; });
        bool Ended = false;
        Process.OnTerminate = [&](TObject*, Cardinal) { Ended = true; };
        Process.Run();
        EXPECT_TRUE(WaitUntil("the end of the case", [&] { return Ended; }));
        std::vector<std::string> Rows;
        for (Integer I = 0; I < Process.ConsoleOutput().Count(); ++I) {
            for (const std::string& Row : RowsOf(StringToUtf8(Process.ConsoleOutput().Get(I))))
                Rows.push_back(Row);
        }
        DropTrailingEmpty(Rows);
        return Rows;
    }

    static inline testsupport::TTempFolder* Folder = nullptr;
};

TEST_P(TerminalModeAgainstTmux, TheLinesAreTheRowsTmuxShows)
{
    if (!tmuxtest::TmuxAvailable())
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    const std::string Term = GetParam();
    // Every case starts in tmux at once.
    std::vector<std::string> Panes;
    for (std::size_t I = 0; I < kCases.size(); ++I)
        Panes.push_back(tmuxtest::StartWindow(ShellLine(I, Term), kColumns, kRows));
    for (std::size_t I = 0; I < kCases.size(); ++I) {
        SCOPED_TRACE(kCases[I].Name);
        bool Cleared = false;
        const std::vector<std::string> Rows = ComponentRows(ShellLine(I, Term), Term, Cleared);
        ASSERT_TRUE(tmuxtest::WaitForEnd(Panes[I]));
        std::vector<std::string> Shown = tmuxtest::Capture(Panes[I], tmuxtest::TCapture::TextAndHistory);
        DropTrailingEmpty(Shown);
        tmuxtest::Tmux({"kill-window", "-t", Panes[I]});
        // After a clear tmux keeps what it showed before in its history.
        if (Cleared && Shown.size() > Rows.size())
            Shown.erase(Shown.begin(), Shown.end() - static_cast<std::ptrdiff_t>(Rows.size()));
        EXPECT_EQ(Rows, Shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalModeAgainstTmux, ::testing::Values("dumb", "xterm-256color"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.param) == "dumb" ? std::string("dumb") : std::string("xterm256color");
                         });

}  // namespace
