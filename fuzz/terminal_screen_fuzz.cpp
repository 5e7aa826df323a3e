// Feeds arbitrary bytes, cut into chunks, through terminal mode's two views
// (the terminal parser, the views routing to the line view or the screen)
// at a small size, with the leader or another program in front as the
// input's first byte says, and checks what must hold for any input: every
// chunk is read to its end, the screen's cursor stays on it, a wide
// character's two cells stay together, the screen starts and ends in turn,
// and the screen, the lines and the answers are those of the same stream in
// one piece. The seeds in corpus/terminal_screen reach the screen's
// sequences.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "TerminalLine.h"
#include "TerminalViews.h"

using namespace cps;
using namespace fuzz;

namespace {

// Two cells for the ideographs and the emoji, none for the combining marks,
// so that both kinds come up in any input.
int Width(char32_t Char)
{
    if ((Char >= 0x4E00 && Char <= 0x9FFF) || (Char >= 0x1F300 && Char <= 0x1FAFF))
        return 2;
    return Char >= 0x300 && Char <= 0x36F ? 0 : 1;
}

class THost final : public TTerminalViewsHost {
public:
    explicit THost(bool AProgramInFront) : ProgramInFront(AProgramInFront) {}
    bool LeaderInFront() override { return !ProgramInFront; }
    void Answer(std::string_view Bytes) override { Answers += Bytes; }
    bool ScreenStarted() override
    {
        Check(!On, "the screen starts only when it is off");
        On = true;
        return true;
    }
    bool ScreenEnded() override
    {
        Check(On, "the screen ends only when it is on");
        On = false;
        return true;
    }

    bool ProgramInFront;
    bool On = false;
    std::string Answers;
};

struct TResult {
    std::vector<String> Output;
    std::vector<std::string> Rows;
    Cardinal CursorRow = 0;
    Cardinal CursorColumn = 0;
    std::string Answers;
};

void CheckScreen(const TScreenView& Screen)
{
    const TScreenCursor Cursor = Screen.Cursor();
    Check(Cursor.Row < Screen.Rows() && Cursor.Column < Screen.Columns(), "the cursor is on the screen");
    for (Cardinal Row = 0; Row < Screen.Rows(); ++Row) {
        const auto Cells = Screen.Row(Row);
        Check(Cells.size() == Screen.Columns(), "each row has every column");
        for (Cardinal Column = 0; Column < Cells.size(); ++Column) {
            if (Cells[Column].Width == 2)
                Check(Column + 1 < Cells.size() && Cells[Column + 1].Width == 0, "a wide character has its second cell");
            if (Cells[Column].Width == 0)
                Check(Column > 0 && Cells[Column - 1].Width == 2, "a second cell follows a wide character");
        }
    }
}

TResult Read(const std::string& Stream, const std::vector<std::size_t>& Cuts, bool ProgramInFront, Cardinal Columns,
             Cardinal Rows)
{
    TTestReaderOwner Owner;
    TBaseReader Reader(Owner);
    TLinePublisher Publisher(Owner, Reader);
    TLineAssembler Assembler(Publisher);
    TTerminalLine Line(Assembler, Publisher);
    Line.SetColumns(Columns);
    THost Host(ProgramInFront);
    TTerminalViews Views(Line, Host, Width, Columns, Rows);
    Line.SetPerformer(Views);
    ForEachCut(Stream, Cuts, [&](std::string& Chunk) {
        Views.OutputComing();
        std::size_t Position = 0;
        Check(Line.Feed(Chunk.data(), Chunk.size(), Position) && Position == Chunk.size(), "the whole chunk is read");
        if (Assembler.PublishOwed())
            Assembler.EmitLine();
        Check((Views.Screen() != nullptr) == Host.On, "the screen is there while it is on");
        if (const TScreenView* Screen = Views.Screen())
            CheckScreen(*Screen);
        Cardinal First = 0;
        Cardinal Count = 0;
        if (Views.TakeChanges(First, Count))
            Check(Count > 0 && First + Count <= Rows, "the changed rows are on the screen");
    });
    TResult Result;
    if (const TScreenView* Screen = Views.Screen()) {
        for (Cardinal Row = 0; Row < Rows; ++Row)
            Result.Rows.push_back(Screen->RowText(Row));
        Result.CursorRow = Screen->Cursor().Row;
        Result.CursorColumn = Screen->Cursor().Column;
    }
    Line.End();
    Views.Finish();
    Check(!Host.On, "the end of the stream ends the screen");
    if (!Assembler.Line().empty())
        Assembler.EmitLine();
    Result.Output = ListEntries(Reader.ConsoleOutput());
    Result.Answers = Host.Answers;
    return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 2)
        return 0;
    // The first byte: who is in front, and the screen's size.
    const bool ProgramInFront = (Data[0] & 1) != 0;
    const Cardinal Columns = 1 + (Data[0] >> 1) % 24;
    const Cardinal Rows = 1 + (Data[0] >> 5);
    TCutInput Input;
    if (!ReadCutInput(Data + 1, Size - 1, Input))
        return 0;
    const TResult Cut = Read(Input.Stream, Input.Cuts, ProgramInFront, Columns, Rows);
    const TResult Whole = Read(Input.Stream, {}, ProgramInFront, Columns, Rows);
    Check(Cut.Rows == Whole.Rows, "the cut changes no row of the screen");
    Check(Cut.CursorRow == Whole.CursorRow && Cut.CursorColumn == Whole.CursorColumn, "the cut moves no cursor");
    Check(Cut.Output == Whole.Output, "the cut changes no line");
    Check(Cut.Answers == Whole.Answers, "the cut changes no answer");
    return 0;
}
