#include "linux/ProcessSearch.linux.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cps {

namespace posix {
namespace {

// This process's current directory, ending in '/'; empty when it has none.
std::string CurrentDirectory()
{
    std::string Directory(256, '\0');
    while (!getcwd(Directory.data(), Directory.size())) {
        if (errno != ERANGE)
            return std::string();
        Directory.resize(Directory.size() * 2);
    }
    Directory.resize(Directory.find('\0'));
    if (Directory.empty() || Directory.back() != '/')
        Directory += '/';
    return Directory;
}

// Path made absolute; the current directory is asked for once, and only for
// a relative path. Without one, the path stays as it is.
std::string Absolute(const std::string& Path, std::string& Current)
{
    if (!Path.empty() && Path[0] == '/')
        return Path;
    if (Current.empty())
        Current = CurrentDirectory();
    return Current + Path;
}

}  // namespace

int ProgramCandidates(const std::string& Name, bool SearchPath, std::vector<std::string>& Paths)
{
    Paths.clear();
    if (Name.empty())
        return ENOENT;
    std::string Current;
    if (!SearchPath || Name.find('/') != std::string::npos) {
        Paths.push_back(Absolute(Name, Current));
        return 0;
    }
    const char* Variable = std::getenv("PATH");
    const std::string List = Variable ? Variable : "/bin:/usr/bin";
    std::size_t Start = 0;
    for (;;) {
        const std::size_t End = List.find(':', Start);
        std::string Candidate = List.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        if (Candidate.empty())
            Candidate.push_back('.');
        Candidate.push_back('/');
        Candidate.append(Name);
        Paths.push_back(Absolute(Candidate, Current));
        if (End == std::string::npos)
            break;
        Start = End + 1;
    }
    return 0;
}

}  // namespace posix

}  // namespace cps
