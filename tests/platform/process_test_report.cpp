#include "process_test_report.h"

#include <gtest/gtest.h>

#include "support/TestChild.h"

using namespace cps;

namespace process_test {

std::vector<std::string> ReportedArgv(const testsupport::TChildProcess& Child)
{
    std::vector<std::string> Argv;
    for (const std::string& Line : Child.OutputLines("argv ")) {
        // Searching from 5 skips the blank inside "argv ", so "argv 1 a b" gives "a b".
        const std::size_t Space = Line.find(' ', 5);
        Argv.push_back(Space == std::string::npos ? std::string() : Line.substr(Space + 1));
    }
    return Argv;
}

std::optional<std::string> ReportedItem(const testsupport::TChildProcess& Child, const std::string& Key)
{
    for (const std::string& Line : Child.OutputLines(Key)) {
        if (Line == Key)
            return std::string();
        // The blank check rejects longer keys.
        if (Line.size() > Key.size() && Line[Key.size()] == ' ')
            return Line.substr(Key.size() + 1);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> ArgumentsReported(const String& Arguments)
{
    testsupport::TChildOptions Options;
    Options.CommandLine = testsupport::QuoteArgument(testsupport::ChildPath()) + u" report " + Arguments;
    testsupport::TChildProcess Child({}, Options);
    if (!Child.Started()) {
        ADD_FAILURE() << Child.StartError();
        return std::nullopt;
    }
    if (Child.WaitForExit() != 0u || !Child.WaitForOutputEnd()) {
        ADD_FAILURE() << "the child did not end as it should: " << Child.Output();
        return std::nullopt;
    }
    std::vector<std::string> Argv = ReportedArgv(Child);
    if (Argv.size() < 2) {
        ADD_FAILURE() << "no arguments reported: " << Child.Output();
        return std::nullopt;
    }
    Argv.erase(Argv.begin(), Argv.begin() + 2);
    return Argv;
}

}  // namespace process_test
