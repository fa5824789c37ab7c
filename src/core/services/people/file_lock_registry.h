#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

namespace velnor {

// One mutex per file in the process, so every store object over the same files serialises its
// read-change-write steps with every other one.
std::shared_ptr<std::mutex> sharedFileLock(const std::filesystem::path& file);

}  // namespace velnor
