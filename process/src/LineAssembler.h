// Line assembly: bytes in, the edits of one line and its publishes out. CR,
// LF, BS and TAB move the cursor or end the line, NUL and BEL become spaces,
// every other byte is text written at the cursor. No threads and no text
// decoding: what a published line becomes is up to the consumer.
#pragma once

#include <cstddef>
#include <string_view>

#include "LineBytes.h"

namespace cps {

// What a line assembler tells its consumer, in the order it happens. The
// line's bytes stay the assembler's; an edit names the bytes it is about to
// change, so that a consumer that keeps something made from them (decoded
// text) knows what of it still holds.
class TLineSink {
public:
    // The line's bytes from Offset on are about to be overwritten or added to.
    virtual void LineChanging(std::size_t Offset) = 0;
    // The line's Size bytes are about to move to a block of Room bytes.
    virtual void LineMoving(std::size_t Size, std::size_t Room) = 0;
    // The line as it stands, valid until the next edit: a new line when
    // StartsOnNewLine, else it replaces the one published last. The line
    // counts as published also when this raises.
    virtual void LinePublished(std::string_view Line, bool StartsOnNewLine) = 0;
    // The line published last has ended (an LF): an empty one starts.
    virtual void LineEnded() = 0;

protected:
    ~TLineSink() = default;
};

class TLineAssembler {
public:
    explicit TLineAssembler(TLineSink& Sink) : FSink(Sink) {}
    TLineAssembler(const TLineAssembler&) = delete;
    TLineAssembler& operator=(const TLineAssembler&) = delete;

    // Applies the bytes of Data from Position to Count; NUL and BEL are
    // overwritten by spaces in Data. Each LF publishes the line. Position
    // follows the scan, so that after an exception of the sink the scan
    // resumes behind the line that was published. False when the sink's
    // call stopped the assembler (Stop, Reset): the scan ends there.
    bool Feed(char* Data, std::size_t Count, std::size_t& Position);
    // Publishes the line; LineEnded (an LF) starts a new one. The state
    // moves on also when the sink raises, unless its call stopped the
    // assembler. False when it did.
    bool EmitLine(bool LineEnded = false);
    // Ends the work in progress: a Feed or EmitLine whose sink call stopped
    // the assembler returns false once that call returns, leaving the line's
    // state alone.
    void Stop() { ++FStops; }
    // Stops and starts afresh: an empty line, the cursor at 0, and the next
    // text starts a new line.
    void Reset();
    // Starts afresh as Reset does, without stopping the work in progress
    // (the screen was cleared).
    void Restart();
    // How many times the assembler was stopped, so that a caller of the
    // sink's owner can tell that it was stopped meanwhile.
    unsigned Stops() const { return FStops; }

    // The edits the control bytes make.
    // The Count bytes of Run at the cursor, overwriting what lies there and
    // extending the line.
    void FlushRun(const char* Run, std::size_t Count);
    // Eight spaces at the cursor.
    void PutTab();
    // The cursor one byte back, not below 0.
    void Backspace();
    // The cursor to the line's start.
    void CarriageReturn();
    // The terminal's edits (TerminalLine.h).
    // The cursor to byte Offset of the line (at most its size).
    void MoveCursor(std::size_t Offset);
    // Cuts the line at the cursor.
    void EraseToEnd();
    // The Length bytes at Offset become the Count bytes of Run; the cursor
    // goes behind them.
    void Replace(std::size_t Offset, std::size_t Length, const char* Run, std::size_t Count);

    std::string_view Line() const { return FLine.View(); }
    std::size_t Cursor() const { return FCursor; }
    // Whether the next publish begins a new line.
    bool StartsOnNewLine() const { return FStartsOnNewLine; }
    // Whether bytes were fed or a line ended since the line was published.
    bool PublishOwed() const { return FPublishOwed; }
    // Bytes fed since the line was last published.
    std::size_t FedSincePublish() const { return FFedSincePublish; }

private:
    // EmitLine's step after the sink: a new line starts, or the next text
    // replaces this one.
    void Delivered(bool LineEnded);
    // Room for a line of Size bytes, told to the sink before the line moves.
    void Grow(std::size_t Size);

    TLineSink& FSink;
    // The line's bytes; every one of them has been written.
    TLineBytes FLine;
    // 0 <= FCursor <= FLine.size().
    std::size_t FCursor = 0;
    bool FStartsOnNewLine = true;
    bool FPublishOwed = false;
    std::size_t FFedSincePublish = 0;
    // Counts Stop calls, so that a publish can tell that its sink stopped it.
    unsigned FStops = 0;
};

}  // namespace cps
