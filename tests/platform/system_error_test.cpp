// The categories of the OS codes a std::system_error carries (a raised OS
// error itself: errors_test); the component's own errors stay what they were.
#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Strings.h>
#include <platform/Text.h>

using namespace cps;

namespace {

TEST(SystemErrorTest, EveryLayerCodeHasACategoryThatKnowsItsText)
{
    // The pipe codes of the layer: the system's own on Windows, the layer's
    // on Linux; both compare with the standard condition.
    struct TCase {
        Cardinal Code;
        std::errc Condition;
    };
    const TCase Cases[] = {
        {kErrorBrokenPipe, std::errc::broken_pipe},
        {kErrorNoData, std::errc::broken_pipe},
        {kErrorOperationAborted, std::errc::operation_canceled},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Code);
        try {
            RaiseOSError(Case.Code, u"ReadFile");
            FAIL() << "no exception";
        } catch (const std::system_error& E) {
            EXPECT_EQ(E.code().value(), static_cast<int>(Case.Code));
            EXPECT_FALSE(E.code().message().empty());
            // The system's category words its texts itself.
            if (&E.code().category() != &std::system_category()) {
                EXPECT_STREQ(E.code().category().name(), "cps");
                EXPECT_EQ(E.code().message(), StringToUtf8(os::SysErrorMessage(Case.Code)));
                EXPECT_EQ(E.code(), Case.Condition);
            }
        }
    }
}

TEST(SystemErrorTest, OwnErrorsAreNoSystemErrorsAndKeepTheirMessages)
{
    const auto Raise = [](auto Error) {
        try {
            throw Error;
        } catch (const std::system_error&) {
            ADD_FAILURE() << "an own error caught as an OS error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), u"Process is not running");
            EXPECT_STREQ(E.what(), "Process is not running");
        }
    };
    Raise(EComponentError(u"Process is not running"));
    Raise(EListError(u"Process is not running"));
    Raise(EConvertError(u"Process is not running"));
}

}  // namespace
