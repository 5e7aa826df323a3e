// Qt: key events through QTest into the focused widget of the form's window;
// the interpreter is SHELL. The tests run on Qt's offscreen platform, which
// needs no display.
#include "GuiDriver.h"

#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cstdlib>

#include "support/TestChild.h"

namespace guitest {

namespace {

// Before the first form creates the Qt application.
const bool OffscreenPlatform = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

QWidget& FormWindow(TForm& Form)
{
    const QString Title = QString::fromStdU16String(Form.Caption());
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window->isVisible() && Window->windowTitle() == Title)
            return *Window;
    throw std::runtime_error("no visible window of the form");
}

QWidget& FocusedWidget(TForm& Form)
{
    QWidget& Window = FormWindow(Form);
    QWidget* Focus = Window.focusWidget();
    return Focus != nullptr ? *Focus : Window;
}

}  // namespace

void TypeText(TForm& Form, const String& Text)
{
    QTest::keyClicks(&FocusedWidget(Form), QString::fromStdU16String(Text));
}

void PressEnter(TForm& Form)
{
    QTest::keyClick(&FocusedWidget(Form), Qt::Key_Return);
}

void PressKey(TForm& Form, Word Key, TShiftState Shift)
{
    Qt::KeyboardModifiers Modifiers;
    if (Shift.Contains(ssShift))
        Modifiers |= Qt::ShiftModifier;
    if (Shift.Contains(ssAlt))
        Modifiers |= Qt::AltModifier;
    if (Shift.Contains(ssCtrl))
        Modifiers |= Qt::ControlModifier;
    Qt::Key QtKey;
    switch (Key) {
    case vkReturn: QtKey = Qt::Key_Return; break;
    case vkEscape: QtKey = Qt::Key_Escape; break;
    case vkUp: QtKey = Qt::Key_Up; break;
    case vkDown: QtKey = Qt::Key_Down; break;
    case vkLeft: QtKey = Qt::Key_Left; break;
    case vkRight: QtKey = Qt::Key_Right; break;
    case vkHome: QtKey = Qt::Key_Home; break;
    case vkEnd: QtKey = Qt::Key_End; break;
    case vkBack: QtKey = Qt::Key_Backspace; break;
    case vkTab: QtKey = Shift.Contains(ssShift) ? Qt::Key_Backtab : Qt::Key_Tab; break;
    case vkPrior: QtKey = Qt::Key_PageUp; break;
    case vkNext: QtKey = Qt::Key_PageDown; break;
    case vkInsert: QtKey = Qt::Key_Insert; break;
    case vkDelete: QtKey = Qt::Key_Delete; break;
    default:
        if (Key >= vkF1 && Key <= vkF12) {
            QtKey = static_cast<Qt::Key>(Qt::Key_F1 + (Key - vkF1));
            break;
        }
        // Letters and digits: Qt's codes are their ASCII capitals.
        QtKey = static_cast<Qt::Key>(Key);
        break;
    }
    if (Key >= 'A' && Key <= 'Z') {
        // A letter types its capital with Shift, as a keyboard's does.
        const QString Text(QChar(Shift.Contains(ssShift) ? Key : Key - 'A' + 'a'));
        QTest::sendKeyEvent(QTest::Click, &FocusedWidget(Form), QtKey, Text, Modifiers);
        return;
    }
    QTest::keyClick(&FocusedWidget(Form), QtKey, Modifiers);
}

void ClickButton(TForm& Form, TButton& Button)
{
    const QString Caption = QString::fromStdU16String(Button.Caption());
    for (QPushButton* Widget : FormWindow(Form).findChildren<QPushButton*>())
        if (Widget->text() == Caption) {
            QTest::mouseClick(Widget, Qt::LeftButton);
            return;
        }
    throw std::runtime_error("no button of that caption on the form");
}

String ClipboardText()
{
    return QApplication::clipboard()->text().toStdU16String();
}

void SetClipboardText(const String& Text)
{
    QApplication::clipboard()->setText(QString::fromStdU16String(Text));
}

String FocusedEditDisplay(TForm& Form)
{
    auto* Edit = qobject_cast<QLineEdit*>(&FocusedWidget(Form));
    if (Edit == nullptr)
        throw std::runtime_error("the focus is not on an edit");
    return Edit->displayText().toStdU16String();
}

TLongRunning LongRunningCommand()
{
    return {u"sleep 100; echo slept", u"slept"};
}

void ResizeWindow(TForm& Form, Integer Width, Integer Height)
{
    FormWindow(Form).resize(Width, Height);
    QApplication::processEvents();
}

bool ProgramOnTheConsole(Cardinal)
{
    return true;
}

bool InterpreterEndsWithCtrlC()
{
    return false;
}

void DropConsole() {}

String InterpreterVariable()
{
    return u"SHELL";
}

String TestInterpreterValue()
{
    // The program runs SHELL with -i, which the test child takes for its
    // interpreter mode.
    return testsupport::ChildPath();
}

String MissingInterpreterValue()
{
    return u"/nonexistent/interpreter";
}

String HiddenStartReport()
{
    return u"show none";
}

std::vector<String> SystemInterpreters()
{
    std::vector<String> Found;
    for (const char* Shell : {"/bin/sh", "/bin/bash"})
        if (access(Shell, X_OK) == 0)
            Found.emplace_back(Shell, Shell + std::char_traits<char>::length(Shell));
    return Found;
}

}  // namespace guitest
