// The Qt widgets behind the forms, buttons, edits and memos.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <unordered_map>

#include "TextMemo.h"
#include "qt/LineView.qt.h"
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

// The memo's lines live in the view's own store (TLineView), not in a text
// document: a line costs its characters and a few bytes, and only the rows
// in view are ever laid out.
class TQtMemo : public TQtControl<TLineView, TNativeMemo> {
public:
    explicit TQtMemo(QWidget* Parent) : TQtControl(new TLineView(Parent), QPalette::Base) {}

    void SetText(const String& Text) override { FWidget->SetText(ToLineFeeds(Text)); }
    String Text() const override { return FWidget->Lines().Text(); }

    const String& LineBreak() const override
    {
        static const String Break = u"\n";
        return Break;
    }
    Integer TextLength() const override { return FWidget->Lines().Length(); }
    Integer LineCount() const override { return FWidget->Lines().LineCount(); }
    Integer LineStart(Integer Index) const override { return FWidget->Lines().LineStart(Index); }
    Integer LineLength(Integer Index) const override { return FWidget->Lines().LineLength(Index); }
    String Line(Integer Index) const override { return String(FWidget->Lines().Line(Index)); }

    void Replace(Integer Start, Integer Length, const String& Text) override
    {
        if (Text.find(u'\r') == String::npos)
            FWidget->Replace(Start, Length, Text);
        else
            FWidget->Replace(Start, Length, ToLineFeeds(Text));
    }
    Integer SelStart() const override { return FWidget->SelStart(); }
    Integer SelLength() const override { return FWidget->SelLength(); }
    void SetCaret(Integer Position) override { FWidget->SetCaret(Position); }
    bool EndInView() const override { return FWidget->EndInView(); }
    void SetScrollBars(TScrollStyle ScrollBars) override
    {
        const bool Horizontal = ScrollBars == ssHorizontal || ScrollBars == ssBoth;
        const bool Vertical = ScrollBars == ssVertical || ScrollBars == ssBoth;
        FWidget->setHorizontalScrollBarPolicy(Horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        FWidget->setVerticalScrollBarPolicy(Vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    // Every line is one row: long lines scroll (WordWrap is not drawn).
    void SetWordWrap(bool) override {}
    void SetReadOnly(bool ReadOnly) override { FWidget->SetReadOnly(ReadOnly); }
    void SetWantTabs(bool WantTabs) override { FWidget->SetWantTabs(WantTabs); }
    void CopyToClipboard() override { FWidget->CopyToClipboard(); }
    TTextCells VisibleCells() const override { return FWidget->VisibleCells(); }
    TPoint TextOrigin() const override
    {
        const QPoint Origin = FWidget->TextOrigin();
        return {Origin.x(), Origin.y()};
    }
};

}  // namespace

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
