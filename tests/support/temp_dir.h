#pragma once

#include <filesystem>
#include <string>

namespace velnor::testing {

// A fresh folder under the system's temporary folder, removed with everything in it on
// destruction. Tests pass it wherever the system takes an application-support or config folder.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& child) const { return path_ / child; }

private:
    std::filesystem::path path_;
};

}  // namespace velnor::testing
