#pragma once

// Stages the essentials of this application's crash reports (written by its own signal handler
// into the diagnostics folder's "crashes" folder) as small JSON files in the "pending" folder:
// termination, exception and signal, a classified message and the faulting thread's first frames
// as image index and offset. Paths, names and message text are dropped. A watermark remembers the
// newest report staged, so each is staged once. Never throws; runs off the main thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

class CrashReportHarvester {
  public:
    static constexpr std::size_t maxFrames = 40;
    static constexpr std::size_t maxStagedReports = 200;
    static constexpr double watermarkTolerance = 0.001;  // seconds
    static constexpr std::string_view reportPrefix = "Velnor-";

    struct Frame {
        std::int64_t imageIndex = 0;
        std::int64_t offset = 0;
        bool operator==(const Frame&) const = default;
    };

    struct StagedReport {
        int schema = 1;
        std::string sourceName;
        std::optional<std::string> bundleVersion;
        std::optional<std::string> terminationNamespace;
        std::optional<std::int64_t> terminationCode;
        std::optional<std::string> terminationIndicator;
        std::optional<std::string> exceptionType;
        std::optional<std::string> exceptionSignal;
        std::optional<std::string> asiClass;
        std::optional<std::int64_t> asiLength;
        std::vector<Frame> frames;
        bool operator==(const StagedReport&) const = default;

        // Compact JSON, keys sorted, absent fields left out.
        std::string encoded() const;
    };

    using Seconds = double;  // since 1970

    CrashReportHarvester(std::filesystem::path reportsDirectory,
                         const std::filesystem::path& diagnosticsDirectory);

    // "crashes" in the diagnostics folder: where the signal handler writes.
    static std::filesystem::path defaultReportsDirectory(
        const std::filesystem::path& diagnosticsDirectory);

    // Stages the reports newer than the watermark, oldest first. The watermark moves only past
    // reports that were staged (a report whose file cannot be written is tried again next time),
    // and the pending folder keeps the newest `maxStagedReports`: the oldest go to make room.
    std::vector<StagedReport> harvest(Seconds now);

    static std::optional<StagedReport> stagedReport(std::string_view bytes,
                                                    std::string_view sourceName);

    const std::filesystem::path& pendingDirectory() const { return pending_; }
    const std::filesystem::path& watermarkFile() const { return watermark_; }
    Seconds readWatermark() const;

  private:
    std::filesystem::path reports_;
    std::filesystem::path pending_;
    std::filesystem::path watermark_;
};

}  // namespace velnor
