#include "ScreenComparison.h"

#include <vector>

#include <platform/CharacterWidth.h>

#include "ScreenPerformer.h"
#include "TerminalParser.h"
#include "TerminalScreen.h"

using namespace cps;

namespace tmuxtest {

namespace {

std::string Describe(const TScreenCell& Cell)
{
    const auto Color = [](const TScreenColor& C) {
        switch (C.Kind) {
        case ckIndexed: return std::to_string(C.Index());
        case ckRgb: return "#" + std::to_string(C.Red()) + "," + std::to_string(C.Green()) + "," + std::to_string(C.Blue());
        default: return std::string("default");
        }
    };
    return "fg " + Color(Cell.Foreground) + " bg " + Color(Cell.Background) + " attributes " +
           std::to_string(Cell.Attributes.Bits());
}


// What a screen showed at one moment (a live one changes while tmux is
// waited for).
struct TSnapshot {
    Cardinal Rows = 0;
    Cardinal Columns = 0;
    std::vector<std::string> Texts;
    std::vector<std::vector<TScreenCell>> Cells;
    TScreenCursor Cursor;
};

TSnapshot SnapshotOf(const TScreenView& Screen)
{
    TSnapshot Snapshot{Screen.Rows(), Screen.Columns(), {}, {}, Screen.Cursor()};
    for (Cardinal Row = 0; Row < Snapshot.Rows; ++Row) {
        Snapshot.Texts.push_back(Screen.RowText(Row));
        Snapshot.Cells.emplace_back(Screen.Row(Row).begin(), Screen.Row(Row).end());
    }
    return Snapshot;
}

std::string Differences(const TSnapshot& Ours, const TTmuxScreen& Theirs)
{
    std::string Found;
    const Cardinal Rows = Ours.Rows;
    const Cardinal Columns = Ours.Columns;
    // tmux's capture with its rendition, read back into a screen of the
    // same size. It shows the DEC line-drawing set as SO and SI around the
    // ASCII it replaces: G1 is that set.
    TTerminalScreen Rendition(Columns, Rows);
    TScreenPerformer Performer(Rendition, CharacterWidth);
    TTerminalParser Parser;
    std::string Captured = "\033)0";
    for (std::size_t Row = 0; Row < Theirs.RenditionRows.size(); ++Row)
        Captured += (Row == 0 ? "" : "\r\n") + Theirs.RenditionRows[Row];
    std::size_t Position = 0;
    Parser.Feed(Captured.data(), Captured.size(), Position, Performer);
    for (Cardinal Row = 0; Row < Rows; ++Row) {
        const std::string& Text = Ours.Texts[Row];
        const std::string TheirText = Rendition.RowText(Row);
        if (Text != TheirText)
            Found += "row " + std::to_string(Row) + ": \"" + Text + "\", tmux \"" + TheirText + "\"\n";
    }
    for (Cardinal Row = 0; Row < Rows; ++Row) {
        const auto& Mine = Ours.Cells[Row];
        const auto Shown = Rendition.Row(Row);
        Cardinal End = Columns;
        while (End > 0 && Shown[End - 1].Char == U' ')
            --End;
        for (Cardinal Column = 0; Column < End; ++Column) {
            const TScreenCell& A = Mine[Column];
            const TScreenCell& B = Shown[Column];
            if (A.Foreground != B.Foreground || A.Background != B.Background || A.Attributes != B.Attributes) {
                Found += "cell " + std::to_string(Row) + "," + std::to_string(Column) + ": " + Describe(A) +
                         ", tmux " + Describe(B) + "\n";
                break;  // one per row is enough to tell
            }
        }
    }
    const TScreenCursor Cursor = Ours.Cursor;
    // tmux keeps a cursor waiting to wrap past the last column.
    const unsigned TheirColumn = std::min<unsigned>(Theirs.CursorColumn, Columns - 1);
    if (Cursor.Row != Theirs.CursorRow || Cursor.Column != TheirColumn)
        Found += "cursor " + std::to_string(Cursor.Row) + "," + std::to_string(Cursor.Column) + ", tmux " +
                 std::to_string(Theirs.CursorRow) + "," + std::to_string(TheirColumn) + "\n";
    if (Cursor.Visible != Theirs.CursorVisible)
        Found += std::string("cursor ") + (Cursor.Visible ? "shown" : "hidden") + ", tmux's not\n";
    return Found;
}

}  // namespace

::testing::AssertionResult AgreesWithTmux(const TScreenView& Ours, const std::string& Bytes)
{
    const TSnapshot Snapshot = SnapshotOf(Ours);
    const std::string Shown = Bytes;
    const std::string Found = Differences(Snapshot, ShowInTmux(Shown, Snapshot.Columns, Snapshot.Rows));
    if (Found.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen and tmux's differ:\n" << Found;
}

}  // namespace tmuxtest
