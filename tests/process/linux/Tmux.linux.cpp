#include "Tmux.h"

#include <stdio.h>

#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "support/Wait.h"

namespace tmuxtest {

namespace {

// The title a window's line sets when it is done.
const char* const kDone = "cps-done";

std::string Quoted(const std::string& Argument)
{
    std::string Result = "'";
    for (const char C : Argument)
        Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Result + "'";
}

// Runs Command under sh and returns its output; Status gets its exit status.
std::string Run(const std::string& Command, int& Status)
{
    std::string Output;
    FILE* Pipe = popen((Command + " 2>/dev/null").c_str(), "r");
    if (Pipe == nullptr) {
        Status = -1;
        return Output;
    }
    char Buffer[4096];
    std::size_t Count;
    while ((Count = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0)
        Output.append(Buffer, Count);
    Status = pclose(Pipe);
    return Output;
}

std::vector<std::string> SplitLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
        Lines.push_back(Line);
    return Lines;
}

class TServer {
public:
    ~TServer()
    {
        if (!FSessions.empty()) {
            int Status = 0;
            Run(Command({"kill-server"}), Status);
        }
    }

    std::string Command(const std::vector<std::string>& Arguments) const
    {
        std::string Line = "tmux -u -S " + Quoted(FSocket) + " -f /dev/null";
        for (const std::string& Argument : Arguments)
            Line += " " + Quoted(Argument);
        return Line;
    }

    // A session whose windows are Columns x Rows.
    std::string Session(unsigned Columns, unsigned Rows)
    {
        const std::string Name = "s" + std::to_string(Columns) + "x" + std::to_string(Rows);
        if (FSessions.insert(Name).second) {
            Tmux({"new-session", "-d", "-s", Name, "-x", std::to_string(Columns), "-y", std::to_string(Rows),
                  "exec sleep 1000000"});
            if (FSessions.size() == 1)
                Tmux({"set-option", "-g", "history-limit", "10000"});
        }
        return Name;
    }
    std::string NextFile() { return (FFolder / ("stream" + std::to_string(++FFiles))).string(); }

private:
    testsupport::TTempFolder FFolder;
    std::string FSocket = (FFolder / "socket").string();
    std::set<std::string> FSessions;
    int FFiles = 0;
};

TServer& Server()
{
    static TServer Instance;
    return Instance;
}

}  // namespace

bool TmuxAvailable()
{
    int Status = 0;
    Run("tmux -V", Status);
    return Status == 0;
}

std::string Tmux(const std::vector<std::string>& Arguments)
{
    int Status = 0;
    std::string Output = Run(Server().Command(Arguments), Status);
    EXPECT_EQ(Status, 0) << "tmux " << Arguments.front();
    return Output;
}

std::string StartWindow(const std::string& Command, unsigned Columns, unsigned Rows)
{
    // CAN ends a sequence the line left open, so that the title is read as one.
    const std::string Pane =
        Tmux({"new-window", "-d", "-P", "-F", "#{pane_id}", "-t", Server().Session(Columns, Rows) + ":",
              Command + "; printf '\\030\\033]2;" + kDone + "\\033\\\\'; exec sleep 1000000"});
    const std::vector<std::string> Lines = SplitLines(Pane);
    EXPECT_FALSE(Lines.empty()) << "tmux made no window";
    return Lines.empty() ? std::string() : Lines[0];
}

bool WaitForEnd(const std::string& Pane)
{
    return testsupport::WaitUntil("tmux to show the end of the window's output", [&] {
        return Tmux({"display-message", "-p", "-t", Pane, "#{pane_title}"}) == std::string(kDone) + "\n";
    });
}

std::vector<std::string> Capture(const std::string& Pane, TCapture What)
{
    std::vector<std::string> Arguments{"capture-pane", "-p", "-t", Pane};
    if (What == TCapture::Rendition)
        Arguments.push_back("-e");
    if (What == TCapture::TextAndHistory)
        Arguments.insert(Arguments.end(), {"-S", "-", "-E", "-"});
    std::vector<std::string> Rows = SplitLines(Tmux(Arguments));
    if (What != TCapture::Rendition)
        for (std::string& Row : Rows)
            Row.erase(Row.find_last_not_of(' ') + 1);
    return Rows;
}

TTmuxScreen ShowInTmux(const std::string& Bytes, unsigned Columns, unsigned Rows)
{
    const std::string File = Server().NextFile();
    std::ofstream(File, std::ios::binary) << Bytes;
    const std::string Pane = StartWindow("stty raw -echo; cat " + Quoted(File), Columns, Rows);
    TTmuxScreen Screen;
    if (Pane.empty() || !WaitForEnd(Pane))
        return Screen;
    Screen.Rows = Capture(Pane, TCapture::Text);
    Screen.RenditionRows = Capture(Pane, TCapture::Rendition);
    std::istringstream Cursor(Tmux({"display-message", "-p", "-t", Pane, "#{cursor_y} #{cursor_x} #{cursor_flag}"}));
    int Visible = 1;
    Cursor >> Screen.CursorRow >> Screen.CursorColumn >> Visible;
    Screen.CursorVisible = Visible != 0;
    Screen.Rows.resize(Rows);
    Screen.RenditionRows.resize(Rows);
    Tmux({"kill-window", "-t", Pane});
    return Screen;
}

}  // namespace tmuxtest
