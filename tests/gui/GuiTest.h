// Shared parts of the window tests: a form with a fresh exception handler,
// and reading a memo's lines.
#pragma once

#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <platform/gui/Forms.h>

#include "support/Wait.h"

using namespace cps;

namespace guitest {

inline std::vector<String> LinesOf(const TMemo& Memo)
{
    std::vector<String> Lines;
    for (Integer I = 0; I < Memo.Lines().Count(); ++I)
        Lines.push_back(Memo.Lines()[I]);
    return Lines;
}

// Records the exceptions handed to the application instead of showing them.
class TGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->OnException = [this](TObject*, const std::exception& E) { Errors.push_back(E.what()); };
        GuiApplication->Initialize();
    }
    void TearDown() override
    {
        GuiApplication->ProcessMessages();
        Application->OnException = nullptr;
    }

    // Runs the window system's event loop (which also handles the queue's
    // messages) until Done() or the tests' wait limit.
    template <class TPredicate>
    [[nodiscard]] ::testing::AssertionResult WaitUntil(std::string_view What, TPredicate Done)
    {
        return testsupport::WaitUntilIn(*GuiApplication, What, std::move(Done));
    }

    std::vector<std::string> Errors;
};

}  // namespace guitest

// Readable failure messages for UTF-16 texts and line lists.
namespace cps {
inline void PrintTo(const String& S, std::ostream* Out)
{
    *Out << '"' << std::string(S.begin(), S.end()) << '"';
}
}  // namespace cps
