// Closing the console window ends everything its shell started, also what
// the shell left in the background and what lost its parent there.
#include <cctype>
#include <memory>
#include <string>

#include <platform/Text.h>

#include "InterpreterWindow.h"
#include "support/ProcessIds.h"

using namespace guitest;

namespace {

class WindowTreeTest : public TInterpreterWindowTest {
protected:
    // The process id a line "NAME=ID" of the text area gives (not the
    // terminal's echo of the command, which shows "$!"); 0 while none does.
    Cardinal ShownId(const std::string& Name) const
    {
        for (const String& Line : Lines()) {
            const std::string Text = StringToUtf8(Line);
            if (Text.rfind(Name + "=", 0) == 0 && Text.size() > Name.size() + 1 &&
                std::isdigit(static_cast<unsigned char>(Text[Name.size() + 1])))
                return static_cast<Cardinal>(std::stoul(Text.substr(Name.size() + 1)));
        }
        return 0;
    }
};

TEST_F(WindowTreeTest, ClosingTheWindowEndsTheShellsJobsAndWhatTheyLeftRunning)
{
    ASSERT_TRUE(Start(u"/bin/bash"));
    Type(u"sleep 1000 & echo job=$!");
    Type(u"(sleep 1000 & echo orphan=$!)");
    ASSERT_TRUE(WaitFor("both ids", [&] { return ShownId("job") != 0 && ShownId("orphan") != 0; }));
    const testsupport::TProcessById Job(ShownId("job")), Orphan(ShownId("orphan"));
    ASSERT_TRUE(Job.Opened());
    ASSERT_TRUE(Orphan.Opened());

    Form.reset();
    EXPECT_TRUE(Job.WaitForEnd());
    EXPECT_TRUE(Orphan.WaitForEnd());
    Job.Kill();
    Orphan.Kill();
}

}  // namespace
