// tmux as the reference terminal the screen is compared with: a server of
// this test program's own (its socket in a temporary folder, no
// configuration read, ended with the program), a window per stream. A byte
// stream is written raw (no LF to CR LF) into a window of the size asked,
// and what the window then shows is read back.
#pragma once

#include <string>
#include <vector>

namespace tmuxtest {

struct TTmuxScreen {
    // One per row, trailing blanks left out: as text, and with the
    // rendition as SGR sequences (capture-pane -e).
    std::vector<std::string> Rows;
    std::vector<std::string> RenditionRows;
    unsigned CursorRow = 0;
    unsigned CursorColumn = 0;
    bool CursorVisible = true;
};

// Whether tmux can be run here.
bool TmuxAvailable();

// The screen a Columns x Rows window shows once it has been given Bytes.
// Fails the test (and returns what it could read) when tmux does not answer
// in time.
TTmuxScreen ShowInTmux(const std::string& Bytes, unsigned Columns, unsigned Rows);

}  // namespace tmuxtest
