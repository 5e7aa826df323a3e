// Qt: key events through QTest into the focused widget of the form's window;
// the interpreter is SHELL. The tests run on Qt's offscreen platform, which
// needs no display.
#include "GuiDriver.h"

#include <unistd.h>

#include <QApplication>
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

QWidget& FocusedWidget(TForm& Form)
{
    const QString Title = QString::fromStdU16String(Form.Caption());
    for (QWidget* Window : QApplication::topLevelWidgets()) {
        if (Window->isVisible() && Window->windowTitle() == Title) {
            QWidget* Focus = Window->focusWidget();
            return Focus != nullptr ? *Focus : *Window;
        }
    }
    throw std::runtime_error("no visible window of the form");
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

std::vector<String> SystemInterpreters()
{
    std::vector<String> Found;
    for (const char* Shell : {"/bin/sh", "/bin/bash"})
        if (access(Shell, X_OK) == 0)
            Found.emplace_back(Shell, Shell + std::char_traits<char>::length(Shell));
    return Found;
}

}  // namespace guitest
