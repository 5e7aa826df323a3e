#include "support/TempFolder.h"

#include <chrono>
#include <random>
#include <string>
#include <system_error>

namespace testsupport {

TTempFolder::TTempFolder()
{
    const std::filesystem::path Parent = std::filesystem::temp_directory_path();
    std::mt19937_64 Random(std::random_device{}() ^
                           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // create_directory says whether it made the folder, so a name taken by
    // someone else at the same moment is never shared.
    for (int Attempt = 0;; ++Attempt) {
        std::filesystem::path Candidate = Parent / ("cps_test_" + std::to_string(Random()));
        std::error_code Error;
        if (std::filesystem::create_directory(Candidate, Error)) {
            FPath = std::move(Candidate);
            return;
        }
        if (Attempt == 99)
            throw std::filesystem::filesystem_error("cannot make a temporary folder", Candidate,
                                                    Error ? Error : std::make_error_code(std::errc::file_exists));
    }
}

TTempFolder::~TTempFolder()
{
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
}

}  // namespace testsupport
