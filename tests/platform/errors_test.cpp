// The exception classes, the OS error messages and the last error.

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <thread>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Text.h>

#include "support/TestEvent.h"

using namespace cps;
using testsupport::TTestEvent;

namespace {

String Decimal(Cardinal Value)
{
    return Utf8ToString(std::to_string(Value));
}

TEST(ErrorsTest, OSErrorMessageNamesTheCallTheCodeAndTheSystemText)
{
    const Cardinal Codes[] = {kErrorBrokenPipe, kErrorNoData, 2, 5};
    for (const Cardinal Code : Codes) {
        SCOPED_TRACE(Code);
        const String System = os::SysErrorMessage(Code);
        EXPECT_FALSE(System.empty());
        EXPECT_NE(System.back(), u'\n');
        EXPECT_NE(System.back(), u'\r');
        try {
            RaiseOSError(Code, u"CreatePipe");
        } catch (const EOSError& E) {
            EXPECT_EQ(E.ErrorCode(), Code);
            EXPECT_EQ(E.Message(), u"CreatePipe: OS error " + Decimal(Code) + u": " + System);
            EXPECT_EQ(std::string(E.what()), StringToUtf8(E.Message()));
        }
        try {
            RaiseOSError(Code);
        } catch (const EOSError& E) {
            EXPECT_EQ(E.Message(), u"OS error " + Decimal(Code) + u": " + System);
        }
    }
}

TEST(ErrorsTest, PipeErrorsHaveTheirOwnTexts)
{
    EXPECT_NE(os::SysErrorMessage(kErrorBrokenPipe), os::SysErrorMessage(kErrorNoData));
    EXPECT_NE(LowerCaseAscii(os::SysErrorMessage(kErrorBrokenPipe)).find(u"pipe"), String::npos);
    EXPECT_NE(LowerCaseAscii(os::SysErrorMessage(kErrorNoData)).find(u"pipe"), String::npos);
}

TEST(ErrorsTest, RaiseLastOSErrorReportsWhatTheFailingCallLeft)
{
    THandle Bogus = 0x00FFFFF0;
    ASSERT_FALSE(os::CloseHandle(Bogus));
    const Cardinal Code = os::GetLastError();
    ASSERT_NE(Code, 0u);
    // A C++ program catches it as a std::system_error with the OS code.
    try {
        RaiseLastOSError(u"CloseHandle");
        FAIL() << "no exception";
    } catch (const std::system_error& E) {
        EXPECT_EQ(E.code().value(), static_cast<int>(Code));
        EXPECT_EQ(&E.code().category(), &std::system_category());
        const auto* Own = dynamic_cast<const EOSError*>(&E);
        ASSERT_NE(Own, nullptr);
        EXPECT_EQ(Own->ErrorCode(), Code);
        EXPECT_EQ(Own->Message(), u"CloseHandle: OS error " + Decimal(Code) + u": " + os::SysErrorMessage(Code));
        // The text is the component's own, not the library's composition.
        EXPECT_EQ(std::string(E.what()), StringToUtf8(Own->Message()));
    }
    os::SetLastError(0);
    try {
        RaiseLastOSError(u"Something");
        FAIL() << "no exception";
    } catch (const EOSError& E) {
        EXPECT_EQ(E.ErrorCode(), 0u);
        EXPECT_EQ(E.Message(), u"Something: A call to an OS function failed");
    }
}

TEST(ErrorsTest, LastErrorIsKeptPerThread)
{
    // Each side sets its value while the other one holds its own; the checks
    // come right after waits that succeed, which leave the last error alone.
    TTestEvent WorkerSet;
    TTestEvent MainSet;
    Cardinal SeenAtStart = 99;
    Cardinal SeenAfterMainSet = 99;
    std::thread Worker([&] {
        SeenAtStart = os::GetLastError();
        os::SetLastError(4321);
        WorkerSet.Set();
        EXPECT_TRUE(MainSet.Wait("the main thread's error"));
        SeenAfterMainSet = os::GetLastError();
    });
    ASSERT_TRUE(WorkerSet.Wait("the worker's error"));
    os::SetLastError(1234);
    MainSet.Set();
    EXPECT_EQ(os::GetLastError(), 1234u);
    Worker.join();
    EXPECT_EQ(SeenAtStart, 0u) << "a new thread starts without an error";
    EXPECT_EQ(SeenAfterMainSet, 4321u) << "another thread's error does not reach this one";
}

TEST(ErrorsTest, ExceptionsCarryTheirTextAsUtf16AndUtf8)
{
    const EComponentError Error(u"Process already running \u00e9");
    EXPECT_EQ(Error.Message(), u"Process already running \u00e9");
    EXPECT_STREQ(Error.what(), "Process already running \xC3\xA9");
    const std::exception& AsStd = Error;
    EXPECT_STREQ(AsStd.what(), "Process already running \xC3\xA9");
    const EOSError OsError(7, u"text");
    EXPECT_EQ(OsError.ErrorCode(), 7u);
    EXPECT_EQ(OsError.Message(), u"text");
}

}  // namespace
