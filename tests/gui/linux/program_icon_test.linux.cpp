// The program's icon on Linux: the window layer takes it from the PNG images
// among the program's Qt resources under :/program-icon/ (here the console
// window's own, compiled into the test program as into the window program).
#include <QApplication>
#include <QIcon>
#include <QWidget>

#include "GuiTest.h"

namespace {

class ProgramIconTest : public guitest::TGuiTest {};

TEST_F(ProgramIconTest, FormsShowEverySizeOfTheProgramsIcon)
{
    auto Form = std::make_unique<TForm>(nullptr);
    Form->Show();
    const QList<QWidget*> Windows = QApplication::topLevelWidgets();
    ASSERT_FALSE(Windows.isEmpty());
    for (const QWidget* Window : Windows) {
        const QList<QSize> Sizes = Window->windowIcon().availableSizes();
        for (const int Size : {16, 24, 32, 48, 64, 128, 256})
            EXPECT_TRUE(Sizes.contains(QSize(Size, Size))) << Size << " x " << Size << " missing";
    }
}

}  // namespace
