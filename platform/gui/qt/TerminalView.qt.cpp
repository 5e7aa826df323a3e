// The Qt widget behind TTerminalView: paints the view's cells, hands every
// key (Tab included) and the paste keys back to it.
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <array>

#include <platform/gui/TerminalView.h>

#include "qt/QtControl.qt.h"
#include "qt/QtKeys.qt.h"

namespace cps::gui {

namespace {

bool IsPasteKey(const QKeyEvent& Event)
{
    const Qt::KeyboardModifiers Modifiers = Event.modifiers() & ~Qt::KeypadModifier;
    return (Event.key() == Qt::Key_Insert && Modifiers == Qt::ShiftModifier) ||
           (Event.key() == Qt::Key_V && Modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

class TTerminalWidget : public QWidget {
public:
    TTerminalWidget(TTerminalView& View, QWidget* Parent) : QWidget(Parent), FView(View)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    // A cell is the font's advance rounded down: the program's columns,
    // counted in the text area's cells of the same font, then fit in the
    // same width.
    QSize Cell() const
    {
        const QFontMetrics Metrics(font());
        const auto Width = static_cast<int>(QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')));
        return {std::max(Width, 1), std::max(Metrics.lineSpacing(), 1)};
    }

    QPoint Origin() const { return {FView.Padding().X, FView.Padding().Y}; }

    void UpdateRows(Integer First, Integer Count)
    {
        // The first row takes the padding above it, the last the space below.
        const QSize Size = Cell();
        const int Top = First == 0 ? 0 : Origin().y() + First * Size.height();
        const int Bottom = First + Count >= FView.Rows() ? height() : Origin().y() + (First + Count) * Size.height();
        update(0, Top, width(), Bottom - Top);
    }

protected:
    bool event(QEvent* Event) override
    {
        // Tab and Shift+Tab are the program's, not a move of the focus; no
        // shortcut of the window takes a key from it.
        if (Event->type() == QEvent::ShortcutOverride) {
            Event->accept();
            return true;
        }
        if (Event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(Event));
            return true;
        }
        return QWidget::event(Event);
    }
    bool focusNextPrevChild(bool) override { return false; }

    void keyPressEvent(QKeyEvent* Event) override
    {
        Event->accept();
        if (IsPasteKey(*Event)) {
            FView.Pasted(FromQString(QGuiApplication::clipboard()->text()));
            return;
        }
        const Word Key = KeyCodeOf(Event->key());
        if (Key != 0)
            FView.KeyPressed(Key, ShiftOf(Event->modifiers()), FromQString(TypedText(*Event)));
    }
    void focusInEvent(QFocusEvent* Event) override
    {
        QWidget::focusInEvent(Event);
        UpdateRows(FView.CursorRow(), 1);
    }
    void focusOutEvent(QFocusEvent* Event) override
    {
        QWidget::focusOutEvent(Event);
        UpdateRows(FView.CursorRow(), 1);
    }

    void paintEvent(QPaintEvent* Event) override
    {
        QPainter Painter(this);
        const QSize Size = Cell();
        const int Ascent = QFontMetrics(font()).ascent();
        const QRect Area = Event->rect();
        Painter.fillRect(Area, ToQColor(FView.Color()));
        Painter.translate(Origin());
        const int Top = Area.top() - Origin().y();
        const int Bottom = Area.bottom() - Origin().y();
        const Integer First = std::max(Top / Size.height(), 0);
        const Integer Last = std::min(Bottom / Size.height(), FView.Rows() - 1);
        for (Integer Row = First; Row <= Last && Bottom >= 0; ++Row)
            PaintRow(Painter, Row, Size, Ascent);
    }

private:
    // The control's font with a cell's style, made once per style and font.
    const QFont& StyledFont(TCellStyles Style)
    {
        if (FFontsOf != font()) {
            FFontsOf = font();
            FMade = {};
        }
        const std::size_t Index = Style.Bits() & 7;
        if (!FMade[Index]) {
            QFont& Font = FFonts[Index] = font();
            Font.setBold(Style.Contains(csBold));
            Font.setItalic(Style.Contains(csItalic));
            Font.setUnderline(Style.Contains(csUnderline));
            // A run is drawn with the font's own advance, which has a
            // fraction the whole-pixel cell has not: spaced to the cell, each
            // character of a long run stays in its column.
            const qreal Advance = QFontMetricsF(Font).horizontalAdvance(QLatin1Char('M'));
            if (Advance > 0)
                Font.setLetterSpacing(QFont::AbsoluteSpacing, Cell().width() - Advance);
            FMade[Index] = true;
        }
        return FFonts[Index];
    }

    // Backgrounds first, then the text in runs of one style: single-width
    // ASCII in a fixed-pitch font takes exactly its cells, so a run is drawn
    // with one call; any other character is drawn in its own cells.
    void PaintRow(QPainter& Painter, Integer Row, const QSize& Size, int Ascent)
    {
        const std::vector<TViewCell>& Cells = FView.Row(Row);
        const int Top = Row * Size.height();
        const Integer Count = static_cast<Integer>(Cells.size());
        const bool Cursor = FView.CursorVisible() && FView.CursorRow() == Row;
        for (Integer C = 0; C < Count; ++C) {
            const TViewCell& Cell = Cells[C];
            const bool Inverted = Cursor && C == FView.CursorColumn() && hasFocus();
            const int Width = std::max<int>(Cell.Width, 1) * Size.width();
            Painter.fillRect(C * Size.width(), Top, Width, Size.height(),
                             ToQColor(Inverted ? FView.CellForeground(Cell) : FView.CellBackground(Cell)));
        }
        for (Integer C = 0; C < Count;) {
            const TViewCell& Cell = Cells[C];
            const bool Inverted = Cursor && C == FView.CursorColumn() && hasFocus();
            QString Run;
            Integer End = C;
            const auto Simple = [&](const TViewCell& Each) {
                return Each.Width == 1 && Each.Text.size() == 1 && Each.Text[0] < 0x80;
            };
            if (Simple(Cell) && !Inverted) {
                while (End < Count && Simple(Cells[End]) && Cells[End].Foreground == Cell.Foreground &&
                       Cells[End].Style == Cell.Style && !(Cursor && End == FView.CursorColumn() && hasFocus())) {
                    Run += QChar(Cells[End].Text[0]);
                    ++End;
                }
            } else {
                Run = ToQString(Cell.Text);
                End = C + 1;
            }
            if (!Run.trimmed().isEmpty() || Cell.Style.Contains(csUnderline)) {
                Painter.setFont(StyledFont(Cell.Style));
                Painter.setPen(ToQColor(Inverted ? FView.CellBackground(Cell) : FView.CellForeground(Cell)));
                Painter.drawText(C * Size.width(), Top + Ascent, Run);
            }
            C = End;
        }
        if (Cursor && !hasFocus()) {
            Painter.setPen(ToQColor(FView.Font().Color()));
            Painter.drawRect(FView.CursorColumn() * Size.width(), Top, Size.width() - 1, Size.height() - 1);
        }
    }

    TTerminalView& FView;
    std::array<QFont, 8> FFonts;
    std::array<bool, 8> FMade{};
    QFont FFontsOf;
};

class TQtTerminalView : public TQtControl<TTerminalWidget, TNativeTerminalView> {
public:
    TQtTerminalView(TTerminalView& View, QWidget* Parent)
        : TQtControl(new TTerminalWidget(View, Parent), QPalette::Window)
    {
    }

    void SetText(const String&) override {}
    String Text() const override { return String(); }
    void RowsChanged(Integer First, Integer Count) override { FWidget->UpdateRows(First, Count); }
    TTextCells CellSize() const override
    {
        const QSize Size = FWidget->Cell();
        return {Size.width(), Size.height()};
    }
};

}  // namespace

std::unique_ptr<TNativeTerminalView> CreateNativeTerminalView(TTerminalView& View, TNativeControl& Parent)
{
    return std::make_unique<TQtTerminalView>(View, ContainerOf(Parent));
}

}  // namespace cps::gui
