// Terminal mode's two views of one stream: the line view (TTerminalLine)
// while the output is lines, the screen (TScreenPerformer on a
// TTerminalScreen) while a full-screen program holds the terminal. This is
// the performer the parser calls; it routes each piece to the view on,
// starts and ends the screen, and does what both views share: it answers the
// program's queries (device attributes, cursor position) and keeps the modes
// the program set for its keys.
//
// The screen starts when the program switches to the alternate screen
// (DECSET 1049, 1047, 47) and ends when it switches back; the line view never
// sees what the alternate screen showed. It also starts when a program in
// front of the session's leader addresses the rows of the main screen (top),
// and then ends when the leader is back in front: what the screen showed
// stays behind as lines.
#pragma once

#include <string>
#include <string_view>

#include <process/TerminalKeys.h>

#include "ScreenPerformer.h"
#include "TerminalLine.h"
#include "TerminalParser.h"
#include "TerminalScreen.h"

namespace cps {

class TTerminalViewsHost {
public:
    // Whether the session's leader has the terminal (not a program it
    // started); asked only when the answer can change the view.
    virtual bool LeaderInFront() = 0;
    // Bytes for the child's input: the answer to a query.
    virtual void Answer(std::string_view Bytes) = 0;
    // The screen started or ended; false when the owner stopped the work.
    virtual bool ScreenStarted() = 0;
    virtual bool ScreenEnded() = 0;

protected:
    ~TTerminalViewsHost() = default;
};

class TTerminalViews final : public TTerminalPerformer, private TScreenHistory {
public:
    TTerminalViews(TTerminalLine& Line, TTerminalViewsHost& Host, TCharacterWidth Width, Cardinal Columns,
                   Cardinal Rows);
    TTerminalViews(const TTerminalViews&) = delete;
    TTerminalViews& operator=(const TTerminalViews&) = delete;

    // The screen while it is on, else none.
    const TScreenView* Screen() const { return FOn ? &FScreen : nullptr; }
    TTerminalInputModes InputModes() const { return FKeys; }
    // The size the child was given.
    void Resize(Cardinal Columns, Cardinal Rows) { FScreen.Resize(Columns, Rows); }
    // Output is about to be read: a screen that a program held on the main
    // screen ends, before that output, once the leader is back in front.
    void OutputComing();
    // The rows changed since the last call; false when none did or the
    // screen is off.
    bool TakeChanges(Cardinal& First, Cardinal& Count);
    // The stream has ended: the screen ends (false when the line view's
    // consumer stopped the work while the main screen became lines).
    bool Finish();
    // A new stream: the screen is off and blank, the modes reset, without
    // events.
    void Reset();

    bool Print(std::string_view Text) override;
    bool Execute(unsigned char Control) override;
    bool CsiDispatch(const TTerminalSequence& Sequence) override;
    bool EscDispatch(const TTerminalSequence& Sequence) override;
    bool OscDispatch(std::string_view Data) override;

private:
    // Both false when the owner stopped the work.
    bool Start(bool MainScreen);
    // Ends the screen; the main screen's rows go to the line view first.
    bool End();
    bool MainScreenToLines();
    // A query answered, in either view; false: not a query.
    bool AnswerQuery(const TTerminalSequence& Sequence);
    void KeyModes(const TTerminalSequence& Sequence, bool On);
    bool EndIfPending() { return !FStopped && (!FEndPending || End()); }
    // A row of the main screen becomes a line of the line view, after what
    // the line view holds; false when its consumer stopped the work.
    bool ToLines(const std::string& Text);
    // TScreenHistory: the main screen's rows that scroll off become lines.
    void RowScrolledOff(const std::string& Text) override;

    TTerminalLine& FLine;
    TTerminalViewsHost& FHost;
    TTerminalScreen FScreen;
    TScreenPerformer FPerformer;
    bool FOn = false;
    // The screen was started by a program on the main screen, not by the
    // alternate screen.
    bool FMainScreen = false;
    // The leader is back in front: the main screen ends before what comes.
    bool FEndPending = false;
    // The line view's consumer stopped the work while rows became lines:
    // the performer's next call says so.
    bool FStopped = false;
    TTerminalInputModes FKeys;
};

}  // namespace cps
