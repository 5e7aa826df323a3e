/*
 * Turns a program name into an absolute path, either directly or by trying the directories of a
 * search list until one holds a regular file that may be executed. A name that is not searched for
 * is returned without a check that it exists. Path is written only when the result is 0.
 */
#include "linux/ProcessSearch.linux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cps {

namespace posix {
namespace {

std::string Absolute(const std::string& Path)
{
    if (!Path.empty() && Path[0] == '/')
        return Path;
    std::string Directory(256, '\0');
    while (!getcwd(Directory.data(), Directory.size())) {
        if (errno != ERANGE)
            return Path;  // no current directory to resolve against
        Directory.resize(Directory.size() * 2);
    }
    // Cuts the buffer at the terminator getcwd wrote, dropping the unused rest.
    Directory.resize(Directory.find('\0'));
    if (Directory.empty() || Directory.back() != '/')
        Directory += '/';
    return Directory + Path;
}

}  // namespace

int FindProgram(const std::string& Name, bool SearchPath, std::string& Path)
{
    if (Name.empty())
        return ENOENT;
    if (!SearchPath || Name.find('/') != std::string::npos) {
        Path = Absolute(Name);
        return 0;
    }
    const char* Variable = std::getenv("PATH");
    const std::string List = Variable ? Variable : "/bin:/usr/bin";
    // Once EACCES is stored it stays, even if later directories do not have the file.
    int Error = ENOENT;
    std::size_t Start = 0;
    for (;;) {
        const std::size_t End = List.find(':', Start);
        // A list such as /bin: gives /bin and then an empty entry, since Start may equal the
        // list's length.
        std::string Candidate = List.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        if (Candidate.empty())
            Candidate.push_back('.');
        Candidate.push_back('/');
        Candidate.append(Name);
        struct stat Info;
        if (stat(Candidate.c_str(), &Info) == 0) {
            if (S_ISREG(Info.st_mode) && access(Candidate.c_str(), X_OK) == 0) {
                Path = Absolute(Candidate);
                return 0;
            }
            Error = EACCES;
        } else if (errno == EACCES) {
            Error = EACCES;
        }
        if (End == std::string::npos)
            break;
        Start = End + 1;
    }
    return Error;
}

}  // namespace posix

}  // namespace cps
