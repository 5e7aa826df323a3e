/*
 * Reads arguments and keyed values back out of the line-based report that the test child printed.
 */
#include "process_test_report.h"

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

}  // namespace process_test
