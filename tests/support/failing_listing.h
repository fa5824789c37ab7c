#pragma once

#include <filesystem>

namespace velnor::testing {

// While alive, every listing of `folder` in this program ends in a read error (EIO) once it has
// returned all its names, as a failing disk's would. Linking this in replaces `readdir` for the
// whole test program; other folders list as usual.
class FailingListing {
  public:
    explicit FailingListing(const std::filesystem::path& folder);
    ~FailingListing();
    FailingListing(const FailingListing&) = delete;
    FailingListing& operator=(const FailingListing&) = delete;
};

}  // namespace velnor::testing
