// A folder of one test's own in the system's temporary folder: made with a
// name no other test program has (test programs of several builds may run at
// once in the same temporary folder), and removed with its contents at the end.
#pragma once

#include <filesystem>

namespace testsupport {

class TTempFolder {
public:
    // Raises std::filesystem::filesystem_error when no folder can be made.
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(const std::filesystem::path& Name) const { return FPath / Name; }

private:
    std::filesystem::path FPath;
};

}  // namespace testsupport
