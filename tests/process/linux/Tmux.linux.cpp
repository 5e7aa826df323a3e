#include "Tmux.h"

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "support/Wait.h"

namespace tmuxtest {

namespace {

// Runs tmux with Arguments (already quoted for the shell) and returns its
// output; Status gets its exit status.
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
    TServer() : FSocket((FFolder / "socket").string()) {}
    ~TServer()
    {
        if (FStarted) {
            int Status = 0;
            Run(Tmux("kill-server"), Status);
        }
    }

    std::string Tmux(const std::string& Arguments) const { return "tmux -S '" + FSocket + "' -f /dev/null " + Arguments; }
    std::string operator()(const std::string& Arguments)
    {
        int Status = 0;
        return Run(Tmux(Arguments), Status);
    }

    // A session whose windows are Columns x Rows.
    std::string Session(unsigned Columns, unsigned Rows)
    {
        const std::string Name = "s" + std::to_string(Columns) + "x" + std::to_string(Rows);
        if (FSessions.insert(Name).second) {
            (*this)("new-session -d -s " + Name + " -x " + std::to_string(Columns) + " -y " + std::to_string(Rows) +
                    " 'exec sleep 1000000'");
            FStarted = true;
        }
        return Name;
    }
    std::string NextFile() { return (FFolder / ("stream" + std::to_string(++FFiles))).string(); }

private:
    testsupport::TTempFolder FFolder;
    std::string FSocket;
    std::set<std::string> FSessions;
    bool FStarted = false;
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

TTmuxScreen ShowInTmux(const std::string& Bytes, unsigned Columns, unsigned Rows)
{
    TServer& Tmux = Server();
    const std::string Session = Tmux.Session(Columns, Rows);
    const std::string File = Tmux.NextFile();
    std::ofstream(File, std::ios::binary) << Bytes;
    // CAN ends a sequence the stream left open, so that the title that
    // marks the end is read as one.
    const std::string Done = "cps-done-" + File.substr(File.rfind("stream") + 6);
    const std::string Pane =
        Tmux("new-window -d -P -F '#{pane_id}' -t " + Session + ": \"stty raw -echo; cat '" + File +
             "'; printf '\\030\\033]2;" + Done + "\\033\\\\'; exec sleep 1000000\"");
    const std::string Id = SplitLines(Pane).empty() ? std::string() : SplitLines(Pane)[0];
    TTmuxScreen Screen;
    EXPECT_FALSE(Id.empty()) << "tmux made no window";
    if (Id.empty())
        return Screen;
    EXPECT_TRUE(testsupport::WaitUntil("tmux to show the stream",
                                       [&] { return Tmux("display -p -t " + Id + " '#{pane_title}'") == Done + "\n"; }));
    Screen.Rows = SplitLines(Tmux("capture-pane -p -t " + Id));
    Screen.RenditionRows = SplitLines(Tmux("capture-pane -p -e -t " + Id));
    std::istringstream Cursor(Tmux("display -p -t " + Id + " '#{cursor_y} #{cursor_x} #{cursor_flag}'"));
    int Visible = 1;
    Cursor >> Screen.CursorRow >> Screen.CursorColumn >> Visible;
    Screen.CursorVisible = Visible != 0;
    for (std::string& Row : Screen.Rows)
        while (!Row.empty() && Row.back() == ' ')
            Row.pop_back();
    Screen.Rows.resize(Rows);
    Screen.RenditionRows.resize(Rows);
    Tmux("kill-window -t " + Id);
    return Screen;
}

}  // namespace tmuxtest
