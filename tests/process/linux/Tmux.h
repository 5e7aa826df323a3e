// tmux as the reference terminal the tests compare with: one server of this
// test program's own (its socket in a temporary folder, no configuration
// read, ended with the program), a session per terminal size, a window per
// case. A window runs a shell line and marks its end in its title, so that
// what it shows is read once all its output has been.
#pragma once

#include <string>
#include <vector>

namespace tmuxtest {

// Whether tmux can be run here.
bool TmuxAvailable();

// Runs tmux with Arguments on this program's server and returns what it
// printed; a failure of tmux fails the test.
std::string Tmux(const std::vector<std::string>& Arguments);

// Starts Command (a line for sh) in a new window of Columns x Rows and
// returns its pane's id (empty, and the test failed, when tmux made none).
std::string StartWindow(const std::string& Command, unsigned Columns, unsigned Rows);

// Waits until Command of Pane has ended, with a deadline that fails the test.
bool WaitForEnd(const std::string& Pane);

// What Pane shows, a string per row: as text with trailing blanks left out,
// or with the rendition as SGR sequences (Rendition); with the rows it has
// scrolled off first (History).
enum class TCapture { Text, TextAndHistory, Rendition };
std::vector<std::string> Capture(const std::string& Pane, TCapture What);

struct TTmuxScreen {
    // One per row: as text, and with the rendition (as Capture gives them).
    std::vector<std::string> Rows;
    std::vector<std::string> RenditionRows;
    unsigned CursorRow = 0;
    unsigned CursorColumn = 0;
    bool CursorVisible = true;
};

// The screen a Columns x Rows window shows once it has been given Bytes,
// written raw (no LF to CR LF).
TTmuxScreen ShowInTmux(const std::string& Bytes, unsigned Columns, unsigned Rows);

}  // namespace tmuxtest
