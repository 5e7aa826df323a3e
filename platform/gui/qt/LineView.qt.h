// The widget of a memo: its lines (TLineStore) drawn in the cells of a
// fixed-pitch font, one line of the text per row (long lines scroll, they
// never wrap), with a caret and a selection the keys and the mouse move, and
// the editing keys of a plain text area. Only the rows in view are drawn,
// so a million lines cost their text and little more.
#pragma once

#include <QAbstractScrollArea>

#include <platform/gui/StdCtrls.h>

#include "qt/LineStore.qt.h"

namespace cps::gui {

class TLineView : public QAbstractScrollArea {
public:
    explicit TLineView(QWidget* Parent);

    const TLineStore& Lines() const { return FStore; }
    // Replaces Count characters at Start by Text (LF line breaks). A caret
    // or selection after the change moves with the text, the rows in view
    // stay in view (also when lines above them went).
    void Replace(Integer Start, Integer Count, std::u16string_view Text);
    // The whole text; the caret goes to its start.
    void SetText(std::u16string_view Text);

    Integer SelStart() const { return std::min(FCaret, FAnchor); }
    Integer SelLength() const { return std::abs(FCaret - FAnchor); }
    // Moves the caret (empty selection) and scrolls it into view.
    void SetCaret(Integer Position);
    void CopyToClipboard() const;
    // Whole cells in view: columns of the font's M, rows of its line height.
    TTextCells VisibleCells() const;
    // Where the first cell starts: inside the frame, past the padding.
    QPoint TextOrigin() const;
    // The last line is in view (the view follows the end).
    bool EndInView() const;

    void SetWantTabs(bool WantTabs) { FWantTabs = WantTabs; }
    void SetReadOnly(bool ReadOnly) { FReadOnly = ReadOnly; }

protected:
    bool event(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void MeasureFont();
    void UpdateScrollBars();
    void ScrollIntoView(Integer Position);
    // The caret to Position; Extend keeps the selection's other end.
    void MoveCaret(Integer Position, bool Extend);
    // What the user typed or pasted replaces the selection.
    void Type(std::u16string_view Text);
    Integer PositionAt(const QPoint& Point) const;
    // Cells before Offset in line Index, and the offset nearest to a place
    // in the line counted in half cells.
    int ColumnOf(Integer Index, Integer Offset) const;
    Integer OffsetAt(Integer Index, int HalfCells) const;
    // The size the rows are drawn in.
    QSize TextArea() const;
    Integer RowsInView() const;
    Integer ColumnsInView() const;
    void DrawLine(QPainter& Painter, Integer Index, int Top) const;

    TLineStore FStore;
    Integer FCaret = 0;
    Integer FAnchor = 0;
    // The column Up and Down keep while they pass shorter lines.
    int FCaretColumn = -1;
    bool FWantTabs = false;
    bool FReadOnly = false;
    qreal FCellWidth = 8;
    int FLineHeight = 16;
    int FAscent = 12;
};

}  // namespace cps::gui
