// The Qt widgets behind the forms, buttons, edits and memos.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "TextMemo.h"
#include "qt/QtControl.qt.h"
#include "qt/QtKeys.qt.h"

namespace cps::gui {

namespace {

// The top-level window of a form; reports resizes, closing and the Enter
// that no control used back to the form.
class TFormWidget : public QWidget {
public:
    explicit TFormWidget(TForm& Form) : FForm(Form) {}

protected:
    void resizeEvent(QResizeEvent* Event) override
    {
        QWidget::resizeEvent(Event);
        FForm.ClientResized(width(), height());
    }
    void closeEvent(QCloseEvent* Event) override
    {
        Event->accept();
        FForm.CloseRequested();
    }
    void keyPressEvent(QKeyEvent* Event) override
    {
        if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && FForm.PressDefaultButton()) {
            Event->accept();
            return;
        }
        QWidget::keyPressEvent(Event);
    }

private:
    TForm& FForm;
};

class TQtForm : public TQtControl<TFormWidget, TNativeForm> {
public:
    explicit TQtForm(TForm& Form) : TQtControl(new TFormWidget(Form), QPalette::Window) {}

    void SetText(const String& Text) override { FWidget->setWindowTitle(ToQString(Text)); }
    String Text() const override { return FromQString(FWidget->windowTitle()); }
    void SetVisible(bool) override {}

    void Show(bool Center) override
    {
        if (Center)
            CenterOnScreen();
        FWidget->show();
        FWidget->activateWindow();
    }
    void Hide() override { FWidget->hide(); }
    bool IsShown() const override { return FWidget->isVisible(); }

    void SetTabOrder(const std::vector<TNativeControl*>& Order) override
    {
        for (std::size_t I = 1; I < Order.size(); ++I)
            QWidget::setTabOrder(ContainerOf(*Order[I - 1]), ContainerOf(*Order[I]));
    }

private:
    void CenterOnScreen()
    {
        QScreen* Screen = QGuiApplication::primaryScreen();
        if (Screen == nullptr)
            return;
        const QRect Area = Screen->availableGeometry();
        const QSize Frame = FWidget->frameGeometry().size();
        FWidget->move(std::max(Area.left(), Area.left() + (Area.width() - Frame.width()) / 2),
                      std::max(Area.top(), Area.top() + (Area.height() - Frame.height()) / 2));
    }
};

class TQtButton : public TQtControl<QPushButton, TNativeButton> {
public:
    TQtButton(TButton& Button, QWidget* Parent) : TQtControl(new QPushButton(Parent), QPalette::Button)
    {
        FWidget->setAutoDefault(false);
        QObject::connect(FWidget.data(), &QPushButton::clicked, [&Button] { Button.Click(); });
    }

    void SetText(const String& Text) override { FWidget->setText(ToQString(Text)); }
    String Text() const override { return FromQString(FWidget->text()); }
    void SetDefault(bool Default) override { FWidget->setDefault(Default); }
};

// The style that draws a password edit's characters as PasswordChar; one per
// character, never destroyed (widgets do not own their styles, and Qt's own
// globals outlive static objects).
QStyle* PasswordStyle(char16_t PasswordChar)
{
    class TPasswordStyle : public QProxyStyle {
    public:
        explicit TPasswordStyle(char16_t Character) : FCharacter(Character) {}
        int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                      QStyleHintReturn* Return) const override
        {
            if (Hint == SH_LineEdit_PasswordCharacter)
                return FCharacter;
            return QProxyStyle::styleHint(Hint, Option, Widget, Return);
        }

    private:
        char16_t FCharacter;
    };
    static auto& Styles = *new std::unordered_map<char16_t, QStyle*>;
    QStyle*& Style = Styles[PasswordChar];
    if (Style == nullptr)
        Style = new TPasswordStyle(PasswordChar);
    return Style;
}

// A line edit that offers each key to its TEdit first.
class TEditWidget : public QLineEdit {
public:
    TEditWidget(TEdit& Edit, QWidget* Parent) : QLineEdit(Parent), FEdit(Edit) {}

protected:
    void keyPressEvent(QKeyEvent* Event) override
    {
        const Word Key = KeyCodeOf(Event->key());
        if (Key != 0 && FEdit.KeyDown(Key, ShiftOf(Event->modifiers()))) {
            Event->accept();
            return;
        }
        QLineEdit::keyPressEvent(Event);
    }

private:
    TEdit& FEdit;
};

class TQtEdit : public TQtControl<TEditWidget, TNativeEdit> {
public:
    TQtEdit(TEdit& Edit, QWidget* Parent) : TQtControl(new TEditWidget(Edit, Parent), QPalette::Base) {}

    void SetText(const String& Text) override { FWidget->setText(ToQString(Text)); }
    String Text() const override { return FromQString(FWidget->text()); }

    void SetPasswordChar(char16_t PasswordChar) override
    {
        // The edit takes its password character from its style when the echo
        // mode is set.
        FWidget->setEchoMode(QLineEdit::Normal);
        if (PasswordChar == 0)
            return;
        FWidget->setStyle(PasswordStyle(PasswordChar));
        FWidget->setEchoMode(QLineEdit::Password);
    }
    Integer SelStart() const override
    {
        return FWidget->hasSelectedText() ? FWidget->selectionStart() : FWidget->cursorPosition();
    }
    Integer SelLength() const override { return static_cast<Integer>(FWidget->selectedText().size()); }
    void SetCaret(Integer Position) override
    {
        FWidget->deselect();
        FWidget->setCursorPosition(Position);
    }
    void SelectAll() override { FWidget->selectAll(); }
};

class TQtMemo;

// The memos with changes of this turn of the event loop not yet finished.
std::unordered_set<TQtMemo*>& OpenTurns()
{
    static std::unordered_set<TQtMemo*> Memos;
    return Memos;
}

// The text lives in the widget's document; positions are the document's
// (one character per line break). Changes made in one turn of the event loop
// form one edit block, and the caret moves (and the view scrolls) once, when
// the turn is over: the layout then runs once for all lines that arrived in
// the turn instead of once per line. The turn ends when the queue's share of
// the loop is used up (AfterQueueTurn), or else at the next loop iteration
// (a zero timer; under a flood the queue's descriptor keeps the loop busy
// and timers may wait).
class TQtMemo : public TQtControl<QPlainTextEdit, TNativeMemo> {
public:
    explicit TQtMemo(QWidget* Parent) : TQtControl(new QPlainTextEdit(Parent), QPalette::Base)
    {
        // Output only ever grows: an undo history would keep a second copy.
        FWidget->setUndoRedoEnabled(false);
        FEndOfTurn.setSingleShot(true);
        FEndOfTurn.setInterval(0);
        QObject::connect(&FEndOfTurn, &QTimer::timeout, [this] { FinishTurn(); });
    }
    ~TQtMemo() override
    {
        OpenTurns().erase(this);
        EndEditBlock();
    }

    void SetText(const String& Text) override
    {
        EndEditBlock();
        FPendingCaret = -1;
        FWidget->setPlainText(ToQString(ToLineFeeds(Text)));
    }
    String Text() const override { return FromQString(Document().toPlainText()); }

    const String& LineBreak() const override
    {
        static const String Break = u"\n";
        return Break;
    }
    Integer TextLength() const override { return Document().characterCount() - 1; }
    Integer LineCount() const override { return Document().blockCount(); }
    Integer LineStart(Integer Index) const override { return BlockOf(Index).position(); }
    Integer LineLength(Integer Index) const override { return std::max(BlockOf(Index).length() - 1, 0); }
    String Line(Integer Index) const override { return FromQString(BlockOf(Index).text()); }

    void Replace(Integer Start, Integer Length, const String& Text) override
    {
        if (!FInEditBlock) {
            FEditCursor = QTextCursor(&Document());
            FEditCursor.beginEditBlock();
            FInEditBlock = true;
            OpenTurn();
        }
        // Only what differs is replaced. With undo off the document keeps
        // replaced characters as garbage in its one text buffer and, once
        // there is enough of it, copies the whole text at the end of an edit
        // to compact it: a last line published again, longer, after every
        // drain would make that happen again and again in a flood.
        const QString New = ToQString(ToLineFeeds(Text));
        const Integer Same = Length > 0 ? SharedStart(Start, Length, New) : 0;
        if (Same == Length && Same == New.size())
            return;
        FEditCursor.setPosition(Start + Same);
        FEditCursor.setPosition(Start + Length, QTextCursor::KeepAnchor);
        FEditCursor.insertText(Same > 0 ? New.mid(Same) : New);
    }
    Integer SelStart() const override
    {
        return FPendingCaret >= 0 ? FPendingCaret : FWidget->textCursor().selectionStart();
    }
    Integer SelLength() const override
    {
        if (FPendingCaret >= 0)
            return 0;
        const QTextCursor Cursor = FWidget->textCursor();
        return Cursor.selectionEnd() - Cursor.selectionStart();
    }
    void SetCaret(Integer Position) override
    {
        FPendingCaret = Position;
        OpenTurn();
    }
    void SetScrollBars(TScrollStyle ScrollBars) override
    {
        const bool Horizontal = ScrollBars == ssHorizontal || ScrollBars == ssBoth;
        const bool Vertical = ScrollBars == ssVertical || ScrollBars == ssBoth;
        FWidget->setHorizontalScrollBarPolicy(Horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        FWidget->setVerticalScrollBarPolicy(Vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    void SetWordWrap(bool WordWrap) override
    {
        FWidget->setLineWrapMode(WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
    void SetReadOnly(bool ReadOnly) override { FWidget->setReadOnly(ReadOnly); }
    void SetWantTabs(bool WantTabs) override { FWidget->setTabChangesFocus(!WantTabs); }
    void CopyToClipboard() override
    {
        if (SelLength() > 0)
            FWidget->copy();
    }
    TTextCells VisibleCells() const override
    {
        // From the widget's own size, which is set at once, rather than its
        // viewport's, which follows only once the widget is laid out.
        const QFontMetrics Metrics(FWidget->font());
        const int ScrollBar = FWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FWidget.data());
        const int Margin = 2 * static_cast<int>(Document().documentMargin());
        int Width = FWidget->contentsRect().width() - Margin;
        int Height = FWidget->contentsRect().height() - Margin;
        if (FWidget->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            Width -= ScrollBar;
        if (FWidget->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            Height -= ScrollBar;
        return {std::max(Width / std::max(Metrics.horizontalAdvance(QLatin1Char('M')), 1), 1),
                std::max(Height / std::max(Metrics.lineSpacing(), 1), 1)};
    }

    void FinishTurn()
    {
        OpenTurns().erase(this);
        FEndOfTurn.stop();
        EndEditBlock();
        if (FPendingCaret < 0 || FWidget.isNull())
            return;
        QTextCursor Cursor = FWidget->textCursor();
        Cursor.setPosition(std::clamp(FPendingCaret, 0, TextLength()));
        FPendingCaret = -1;
        FWidget->setTextCursor(Cursor);
        FWidget->ensureCursorVisible();
    }

private:
    QTextDocument& Document() const { return *FWidget->document(); }
    // The lines are the document's blocks; the last one, the one output
    // changes, is found without a search by number.
    QTextBlock BlockOf(Integer Index) const
    {
        const QTextDocument& Doc = Document();
        return Index == Doc.blockCount() - 1 ? Doc.lastBlock() : Doc.findBlockByNumber(Index);
    }
    // How many characters New shares with the start of the range; 0 for a
    // range that crosses a line break (it is replaced whole).
    Integer SharedStart(Integer Start, Integer Length, const QString& New) const
    {
        const QTextBlock Block = Document().findBlock(Start);
        const Integer Offset = Start - Block.position();
        if (Offset + Length > Block.length() - 1)
            return 0;
        const QString Line = Block.text();
        const Integer Most = std::min<Integer>(Length, static_cast<Integer>(New.size()));
        Integer Same = 0;
        while (Same < Most && Line[Offset + Same] == New[Same])
            ++Same;
        return Same;
    }

    void OpenTurn()
    {
        if (OpenTurns().insert(this).second)
            FEndOfTurn.start();
    }
    void EndEditBlock()
    {
        if (!FInEditBlock)
            return;
        FInEditBlock = false;
        FEditCursor.endEditBlock();
    }
    QTextCursor FEditCursor;
    bool FInEditBlock = false;
    Integer FPendingCaret = -1;
    QTimer FEndOfTurn;
};

}  // namespace

void AfterQueueTurn()
{
    while (!OpenTurns().empty())
        (*OpenTurns().begin())->FinishTurn();
}

QWidget* ContainerOf(TNativeControl& Native)
{
    return dynamic_cast<TQtWidgetHolder&>(Native).QtWidget();
}

std::unique_ptr<TNativeForm> CreateNativeForm(TForm& Form)
{
    InitializeWindowSystem();
    return std::make_unique<TQtForm>(Form);
}

std::unique_ptr<TNativeButton> CreateNativeButton(TButton& Button, TNativeControl& Parent)
{
    return std::make_unique<TQtButton>(Button, ContainerOf(Parent));
}

std::unique_ptr<TNativeEdit> CreateNativeEdit(TEdit& Edit, TNativeControl& Parent)
{
    return std::make_unique<TQtEdit>(Edit, ContainerOf(Parent));
}

std::unique_ptr<TNativeMemo> CreateNativeMemo(TMemo&, TNativeControl& Parent)
{
    return std::make_unique<TQtMemo>(ContainerOf(Parent));
}

}  // namespace cps::gui
