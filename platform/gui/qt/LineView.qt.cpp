#include "qt/LineView.qt.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include <platform/CharacterWidth.h>

#include "TextMemo.h"
#include "qt/QtText.qt.h"

namespace cps::gui {

namespace {

// Space between the frame and the text.
constexpr int kPadding = 2;
constexpr int kTabCells = 8;

bool IsBlank(char16_t C)
{
    return C == u' ' || C == u'\t';
}

// One character of a line as drawn: its cells, its code units, and the zero
// width ones (combining marks) after it, drawn with it.
struct TCluster {
    std::size_t Offset;
    std::size_t Units;
    char32_t Character;
    int Cells;
};

// The cluster at Offset of Line; Column: where it starts (for tabs).
TCluster ClusterAt(std::u16string_view Line, std::size_t Offset, int Column)
{
    const auto Decode = [&](std::size_t At, std::size_t& Units) -> char32_t {
        const char16_t C = Line[At];
        if (QChar::isHighSurrogate(C) && At + 1 < Line.size() && QChar::isLowSurrogate(Line[At + 1])) {
            Units = 2;
            return QChar::surrogateToUcs4(C, Line[At + 1]);
        }
        Units = 1;
        return C;
    };
    std::size_t Units = 0;
    const char32_t Character = Decode(Offset, Units);
    const int Cells = Character == U'\t' ? kTabCells - Column % kTabCells : std::max(CharacterWidth(Character), 1);
    std::size_t End = Offset + Units;
    while (End < Line.size()) {
        std::size_t More = 0;
        if (CharacterWidth(Decode(End, More)) != 0)
            break;
        End += More;
    }
    return {Offset, End - Offset, Character, Cells};
}

}  // namespace

TLineView::TLineView(QWidget* Parent) : QAbstractScrollArea(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    MeasureFont();
}

void TLineView::MeasureFont()
{
    const QFontMetrics Metrics(font());
    // The advance as the font has it, fractions included: a run of text is
    // drawn with it, so the cells must be as wide.
    FCellWidth = std::max(QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')), 1.0);
    FLineHeight = std::max(Metrics.lineSpacing(), 1);
    FAscent = Metrics.ascent();
}

QSize TLineView::TextArea() const
{
    // The viewport once the widget is laid out; before, as it will be: the
    // widget's own size, which is set at once, less the scroll bars.
    if (isVisible() && !testAttribute(Qt::WA_PendingResizeEvent))
        return viewport()->size();
    const int ScrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize Size = contentsRect().size();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        Size.rwidth() -= ScrollBar;
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        Size.rheight() -= ScrollBar;
    return Size;
}

Integer TLineView::RowsInView() const
{
    // The rows drawn whole, below the padding.
    return std::max((TextArea().height() - kPadding) / FLineHeight, 1);
}

Integer TLineView::ColumnsInView() const
{
    return std::max(static_cast<Integer>((TextArea().width() - kPadding) / FCellWidth), 1);
}

TTextCells TLineView::VisibleCells() const
{
    return {ColumnsInView(), RowsInView()};
}

QPoint TLineView::TextOrigin() const
{
    return contentsRect().topLeft() + QPoint(kPadding, kPadding);
}

void TLineView::UpdateScrollBars()
{
    // The empty line after a final line break is no row of its own.
    Integer Lines = FStore.LineCount();
    if (Lines > 1 && FStore.LineLength(Lines - 1) == 0)
        --Lines;
    const Integer Rows = RowsInView();
    verticalScrollBar()->setRange(0, std::max(Lines - Rows, 0));
    verticalScrollBar()->setPageStep(Rows);
    const Integer Columns = ColumnsInView();
    horizontalScrollBar()->setRange(0, std::max(FStore.LongestLine() + 1 - Columns, 0));
    horizontalScrollBar()->setPageStep(Columns);
}

bool TLineView::EndInView() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void TLineView::Replace(Integer Start, Integer Count, std::u16string_view Text)
{
    Start = std::clamp<Integer>(Start, 0, FStore.Length());
    Count = std::clamp<Integer>(Count, 0, FStore.Length() - Start);
    // Only what differs changes: a caret or selection in the same start of
    // a line published again stays where it is.
    const Integer Line = FStore.LineAt(Start);
    if (Count > 0 && FStore.LineAt(Start + Count) == Line) {
        const std::u16string_view Old =
            FStore.Line(Line).substr(static_cast<std::size_t>(Start - FStore.LineStart(Line)), static_cast<std::size_t>(Count));
        std::size_t Same = 0;
        while (Same < Old.size() && Same < Text.size() && Old[Same] == Text[Same])
            ++Same;
        if (Same == Old.size() && Same == Text.size())
            return;
        Start += static_cast<Integer>(Same);
        Count -= static_cast<Integer>(Same);
        Text.remove_prefix(Same);
    }
    const Integer OldLines = FStore.LineCount();
    const Integer FirstInView = verticalScrollBar()->value();
    const bool AboveView = FStore.LineAt(Start + Count) < FirstInView;
    FStore.Replace(Start, Count, Text);
    const auto Delta = static_cast<Integer>(Text.size()) - Count;
    const auto Moved = [&](Integer Position) {
        if (Position <= Start)
            return Position;
        if (Position >= Start + Count)
            return Position + Delta;
        return Start + std::min(Position - Start, static_cast<Integer>(Text.size()));
    };
    FCaret = Moved(FCaret);
    FAnchor = Moved(FAnchor);
    UpdateScrollBars();
    if (AboveView)
        verticalScrollBar()->setValue(FirstInView + FStore.LineCount() - OldLines);
    viewport()->update();
}

void TLineView::SetText(std::u16string_view Text)
{
    FStore.SetText(Text);
    FCaret = FAnchor = 0;
    FCaretColumn = -1;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void TLineView::SetCaret(Integer Position)
{
    FCaretColumn = -1;
    MoveCaret(Position, false);
}

void TLineView::MoveCaret(Integer Position, bool Extend)
{
    FCaret = std::clamp<Integer>(Position, 0, FStore.Length());
    if (!Extend)
        FAnchor = FCaret;
    ScrollIntoView(FCaret);
    viewport()->update();
}

void TLineView::ScrollIntoView(Integer Position)
{
    const Integer Line = FStore.LineAt(Position);
    const Integer Rows = RowsInView();
    QScrollBar& Vertical = *verticalScrollBar();
    if (Line < Vertical.value())
        Vertical.setValue(Line);
    else if (Line >= Vertical.value() + Rows)
        Vertical.setValue(Line - Rows + 1);
    const int Column = ColumnOf(Line, Position - FStore.LineStart(Line));
    const Integer Columns = ColumnsInView();
    QScrollBar& Horizontal = *horizontalScrollBar();
    if (Column >= Horizontal.maximum() + Columns)
        Horizontal.setMaximum(Column - Columns + 1);
    if (Column < Horizontal.value())
        Horizontal.setValue(Column);
    else if (Column >= Horizontal.value() + Columns)
        Horizontal.setValue(Column - Columns + 1);
}

void TLineView::CopyToClipboard() const
{
    if (SelLength() > 0)
        QApplication::clipboard()->setText(ToQString(FStore.Range(SelStart(), SelLength())));
}

int TLineView::ColumnOf(Integer Index, Integer Offset) const
{
    const std::u16string_view Line = FStore.Line(Index);
    const auto End = std::min<std::size_t>(static_cast<std::size_t>(Offset), Line.size());
    int Column = 0;
    for (std::size_t At = 0; At < End;) {
        const TCluster Cluster = ClusterAt(Line, At, Column);
        Column += Cluster.Cells;
        At += Cluster.Units;
    }
    return Column;
}

Integer TLineView::OffsetAt(Integer Index, int HalfCells) const
{
    const std::u16string_view Line = FStore.Line(Index);
    int At = 0;
    for (std::size_t Offset = 0; Offset < Line.size();) {
        const TCluster Cluster = ClusterAt(Line, Offset, At);
        // The nearer edge of the character.
        if ((At + Cluster.Cells) * 2 > HalfCells)
            return static_cast<Integer>(HalfCells - At * 2 >= Cluster.Cells ? Offset + Cluster.Units : Offset);
        At += Cluster.Cells;
        Offset += Cluster.Units;
    }
    return static_cast<Integer>(Line.size());
}

Integer TLineView::PositionAt(const QPoint& Point) const
{
    const int Y = Point.y() - kPadding;
    const Integer Row = Y >= 0 ? Y / FLineHeight : -1;
    const Integer Line = std::clamp<Integer>(verticalScrollBar()->value() + Row, 0, FStore.LineCount() - 1);
    const int HalfCells =
        horizontalScrollBar()->value() * 2 + static_cast<int>(std::max(Point.x() - kPadding, 0) * 2 / FCellWidth);
    return FStore.LineStart(Line) + OffsetAt(Line, HalfCells);
}

void TLineView::DrawLine(QPainter& Painter, Integer Index, int Top) const
{
    const std::u16string_view Line = FStore.Line(Index);
    const Integer LineStart = FStore.LineStart(Index);
    const Integer SelectedFrom = SelStart() - LineStart;
    const Integer SelectedTo = SelStart() + SelLength() - LineStart;
    const int Left = horizontalScrollBar()->value();
    const int Right = Left + ColumnsInView() + 1;
    const auto X = [&](int Column) { return kPadding + (Column - Left) * FCellWidth; };
    const auto Cells = [&](int Column, int Count) { return QRectF(X(Column), Top, Count * FCellWidth, FLineHeight); };
    const QPalette& Colors = palette();
    // Plain ASCII goes in runs, one text per run; every other character is
    // drawn in its own cells, so that a wide one takes two and a character
    // from another font cannot push the rest out of their cells.
    QString Run;
    int RunColumn = 0;
    bool RunSelected = false;
    const auto Flush = [&] {
        if (Run.isEmpty())
            return;
        Painter.setPen(Colors.color(RunSelected ? QPalette::HighlightedText : QPalette::Text));
        Painter.drawText(QPointF(X(RunColumn), Top + FAscent), Run);
        Run.clear();
    };
    int Column = 0;
    for (std::size_t Offset = 0; Offset < Line.size() && Column < Right;) {
        const TCluster Cluster = ClusterAt(Line, Offset, Column);
        const bool Selected = static_cast<Integer>(Offset) >= SelectedFrom && static_cast<Integer>(Offset) < SelectedTo;
        if (Column + Cluster.Cells > Left) {
            if (Selected)
                Painter.fillRect(Cells(Column, Cluster.Cells), Colors.color(QPalette::Highlight));
            const bool Plain = Cluster.Units == 1 && Cluster.Character >= U' ' && Cluster.Character < 0x7F;
            if (Plain && Column >= Left) {
                if (Run.isEmpty() || Selected != RunSelected) {
                    Flush();
                    RunColumn = Column;
                    RunSelected = Selected;
                }
                Run += QChar(static_cast<char16_t>(Cluster.Character));
            } else {
                Flush();
                if (Cluster.Character > U' ' && Cluster.Character != 0x7F) {
                    Painter.setPen(Colors.color(Selected ? QPalette::HighlightedText : QPalette::Text));
                    const QString Text = QString::fromUtf16(Line.data() + Offset, static_cast<qsizetype>(Cluster.Units));
                    // Centred in its cells, on the line's baseline whatever
                    // font has the character.
                    const qreal Width = Cluster.Cells * FCellWidth;
                    const qreal Advance = QFontMetricsF(Painter.font()).horizontalAdvance(Text);
                    Painter.drawText(QPointF(X(Column) + (Width - Advance) / 2, Top + FAscent), Text);
                }
            }
        }
        Column += Cluster.Cells;
        Offset += Cluster.Units;
    }
    Flush();
    // A selection that goes on past the line's end takes its line break.
    if (SelectedTo > static_cast<Integer>(Line.size()) && SelectedFrom <= static_cast<Integer>(Line.size()) &&
        Column < Right)
        Painter.fillRect(Cells(Column, 1), Colors.color(QPalette::Highlight));
    if (hasFocus() && FStore.LineAt(FCaret) == Index) {
        const qreal CaretX = X(ColumnOf(Index, FCaret - LineStart));
        Painter.fillRect(QRectF(CaretX, Top, std::max(FCellWidth / 6, 1.0), FLineHeight), Colors.color(QPalette::Text));
    }
}

void TLineView::paintEvent(QPaintEvent*)
{
    QPainter Painter(viewport());
    Painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    Painter.setFont(font());
    const Integer First = verticalScrollBar()->value();
    const Integer Rows = viewport()->height() / FLineHeight + 1;
    for (Integer Row = 0; Row < Rows && First + Row < FStore.LineCount(); ++Row)
        DrawLine(Painter, First + Row, kPadding + Row * FLineHeight);
}

bool TLineView::event(QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && FWantTabs) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() == Qt::Key_Tab && Key->modifiers() == Qt::NoModifier) {
            keyPressEvent(Key);
            return true;
        }
    }
    return QAbstractScrollArea::event(Event);
}

void TLineView::changeEvent(QEvent* Event)
{
    QAbstractScrollArea::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        MeasureFont();
        UpdateScrollBars();
    }
    viewport()->update();
}

void TLineView::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollBars();
}

void TLineView::Type(std::u16string_view Text)
{
    if (FReadOnly)
        return;
    const Integer Start = SelStart();
    Replace(Start, SelLength(), Text);
    FCaretColumn = -1;
    MoveCaret(Start + static_cast<Integer>(Text.size()), false);
}

void TLineView::keyPressEvent(QKeyEvent* Event)
{
    const bool Shift = Event->modifiers() & Qt::ShiftModifier;
    const bool Ctrl = Event->modifiers() & Qt::ControlModifier;
    if (Event->matches(QKeySequence::SelectAll)) {
        FAnchor = 0;
        FCaret = FStore.Length();
        viewport()->update();
        return;
    }
    if (Event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (Event->matches(QKeySequence::Cut)) {
        CopyToClipboard();
        Type({});
        return;
    }
    if (Event->matches(QKeySequence::Paste)) {
        Type(ToLineFeeds(FromQString(QApplication::clipboard()->text())));
        return;
    }
    const Integer Line = FStore.LineAt(FCaret);
    const Integer LineStart = FStore.LineStart(Line);
    const std::u16string_view Text = FStore.Line(Line);
    const auto Offset = static_cast<std::size_t>(FCaret - LineStart);
    const auto ToLine = [&](Integer Target) {
        if (FCaretColumn < 0)
            FCaretColumn = ColumnOf(Line, FCaret - LineStart);
        Target = std::clamp<Integer>(Target, 0, FStore.LineCount() - 1);
        const int KeptColumn = FCaretColumn;
        MoveCaret(FStore.LineStart(Target) + OffsetAt(Target, KeptColumn * 2), Shift);
        FCaretColumn = KeptColumn;
    };
    const auto To = [&](Integer Position) {
        FCaretColumn = -1;
        MoveCaret(Position, Shift);
    };
    // A step back or forth over one character (a surrogate pair is one),
    // or with Ctrl over a word.
    const auto Step = [&](bool Forward) -> Integer {
        Integer At = FCaret;
        if (!Forward) {
            if (At == 0)
                return 0;
            At -= At >= 2 && QChar::isLowSurrogate(FStore.Range(At - 1, 1)[0]) &&
                          QChar::isHighSurrogate(FStore.Range(At - 2, 1)[0])
                      ? 2
                      : 1;
            if (Ctrl) {
                while (At > LineStart && IsBlank(Text[static_cast<std::size_t>(At - LineStart)]))
                    --At;
                while (At > LineStart && !IsBlank(Text[static_cast<std::size_t>(At - LineStart - 1)]))
                    --At;
            }
            return At;
        }
        if (At >= FStore.Length())
            return At;
        if (Offset >= Text.size())
            return At + 1;  // over the line break
        At += QChar::isHighSurrogate(Text[Offset]) && Offset + 1 < Text.size() ? 2 : 1;
        if (Ctrl) {
            while (At - LineStart < static_cast<Integer>(Text.size()) && !IsBlank(Text[static_cast<std::size_t>(At - LineStart)]))
                ++At;
            while (At - LineStart < static_cast<Integer>(Text.size()) && IsBlank(Text[static_cast<std::size_t>(At - LineStart)]))
                ++At;
        }
        return At;
    };
    switch (Event->key()) {
    case Qt::Key_Left:
        To(!Shift && SelLength() > 0 ? SelStart() : Step(false));
        return;
    case Qt::Key_Right:
        To(!Shift && SelLength() > 0 ? SelStart() + SelLength() : Step(true));
        return;
    case Qt::Key_Up:
        ToLine(Line - 1);
        return;
    case Qt::Key_Down:
        ToLine(Line + 1);
        return;
    case Qt::Key_PageUp:
        ToLine(Line - RowsInView());
        return;
    case Qt::Key_PageDown:
        ToLine(Line + RowsInView());
        return;
    case Qt::Key_Home:
        To(Ctrl ? 0 : LineStart);
        return;
    case Qt::Key_End:
        To(Ctrl ? FStore.Length() : LineStart + static_cast<Integer>(Text.size()));
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (SelLength() == 0) {
            const Integer Other = Step(Event->key() == Qt::Key_Delete);
            FAnchor = Other;
        }
        Type({});
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Type(u"\n");
        return;
    case Qt::Key_Tab:
        Type(u"\t");
        return;
    default:
        break;
    }
    const QString Typed = Event->text();
    if (!Typed.isEmpty() && !Ctrl && Typed[0].isPrint()) {
        Type(FromQString(Typed));
        return;
    }
    QAbstractScrollArea::keyPressEvent(Event);
}

void TLineView::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(Event);
    FCaretColumn = -1;
    MoveCaret(PositionAt(Event->position().toPoint()), Event->modifiers() & Qt::ShiftModifier);
}

void TLineView::mouseMoveEvent(QMouseEvent* Event)
{
    if (!(Event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(Event);
    FCaretColumn = -1;
    MoveCaret(PositionAt(Event->position().toPoint()), true);
}

void TLineView::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(Event);
    // The word under the mouse: the characters up to the blanks around it.
    const Integer At = PositionAt(Event->position().toPoint());
    const Integer Line = FStore.LineAt(At);
    const std::u16string_view Text = FStore.Line(Line);
    auto Start = static_cast<std::size_t>(At - FStore.LineStart(Line));
    auto End = Start;
    while (Start > 0 && !IsBlank(Text[Start - 1]))
        --Start;
    while (End < Text.size() && !IsBlank(Text[End]))
        ++End;
    FAnchor = FStore.LineStart(Line) + static_cast<Integer>(Start);
    FCaret = FStore.LineStart(Line) + static_cast<Integer>(End);
    viewport()->update();
}

void TLineView::focusInEvent(QFocusEvent* Event)
{
    QAbstractScrollArea::focusInEvent(Event);
    viewport()->update();
}

void TLineView::focusOutEvent(QFocusEvent* Event)
{
    QAbstractScrollArea::focusOutEvent(Event);
    viewport()->update();
}

}  // namespace cps::gui
