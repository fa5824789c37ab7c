#include "workspace/services/crash_report_harvester.h"

#include <algorithm>
#include <charconv>

#include "core/diagnostics/session_ledger.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

constexpr CrashReportHarvester::Seconds kDistantPast = -62135596800.0;

// A report or the watermark as this user's crash handler and harvester wrote them: nothing
// another user put in the folders, and nothing larger than any report.
std::optional<std::string> readFile(const fs::path& path) {
    try {
        return readOwnFile(path, 4 << 20);
    } catch (const RegularFileError&) {
        return std::nullopt;
    }
}

// Private to the user (0600), and whole or not at all.
bool writeAtomically(const fs::path& path, std::string_view bytes) {
    try {
        writeFileAtomically(path, asBytes(bytes), 0600);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

CrashReportHarvester::Seconds secondsOf(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration<double>(system.time_since_epoch()).count();
}

template <typename T>
std::optional<T> field(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if constexpr (std::is_same_v<T, std::string>) {
        if (found->is_string())
            return found->template get<std::string>();
    } else {
        if (found->is_number_integer())
            return found->template get<std::int64_t>();
    }
    return std::nullopt;
}

const Json* object(const Json& parent, const char* key) {
    const auto found = parent.find(key);
    return found != parent.end() && found->is_object() ? &*found : nullptr;
}

// A list whose every entry is an object.
bool isObjectList(const Json& parent, const char* key) {
    const auto found = parent.find(key);
    return found != parent.end() && found->is_array() &&
           std::all_of(found->begin(), found->end(), [](const Json& v) { return v.is_object(); });
}

struct Candidate {
    fs::path path;
    CrashReportHarvester::Seconds modified;
};

}  // namespace

std::string CrashReportHarvester::StagedReport::encoded() const {
    Json json = Json::object();  // nlohmann's object keeps keys sorted
    json["schema"] = schema;
    json["sourceName"] = sourceName;
    if (bundleVersion)
        json["bundleVersion"] = *bundleVersion;
    if (terminationNamespace)
        json["terminationNamespace"] = *terminationNamespace;
    if (terminationCode)
        json["terminationCode"] = *terminationCode;
    if (terminationIndicator)
        json["terminationIndicator"] = *terminationIndicator;
    if (exceptionType)
        json["exceptionType"] = *exceptionType;
    if (exceptionSignal)
        json["exceptionSignal"] = *exceptionSignal;
    if (asiClass)
        json["asiClass"] = *asiClass;
    if (asiLength)
        json["asiLength"] = *asiLength;
    json["frames"] = Json::array();
    for (const auto& frame : frames)
        json["frames"].push_back({{"imageIndex", frame.imageIndex}, {"offset", frame.offset}});
    return json.dump();
}

CrashReportHarvester::CrashReportHarvester(fs::path reportsDirectory,
                                           const fs::path& diagnosticsDirectory)
    : reports_(std::move(reportsDirectory)),
      pending_(diagnosticsDirectory / "pending"),
      watermark_(diagnosticsDirectory / "ips-watermark") {}

fs::path CrashReportHarvester::defaultReportsDirectory(const fs::path& diagnosticsDirectory) {
    return diagnosticsDirectory / "crashes";
}

CrashReportHarvester::Seconds CrashReportHarvester::readWatermark() const {
    const auto contents = readFile(watermark_);
    if (!contents || !text::isValidUtf8(*contents))
        return kDistantPast;
    // Unicode white space and line breaks, as a hand-edited file may hold.
    const std::string trimmed = text::trimmed(*contents);
    std::string_view number = trimmed;
    // A decimal number may carry its sign either way; from_chars takes only the minus.
    if (number.size() > 1 && number[0] == '+' && number[1] != '-' && number[1] != '+')
        number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        return kDistantPast;
    return value;
}

std::optional<CrashReportHarvester::StagedReport> CrashReportHarvester::stagedReport(
    std::string_view bytes, std::string_view sourceName) {
    if (!text::isValidUtf8(bytes))
        return std::nullopt;
    const auto newline = bytes.find('\n');
    if (newline == std::string_view::npos)
        return std::nullopt;
    Json body;
    try {
        body = Json::parse(bytes.substr(newline + 1));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!body.is_object())
        return std::nullopt;
    StagedReport report;
    report.sourceName = std::string(sourceName);
    if (const Json* bundle = object(body, "bundleInfo"))
        report.bundleVersion = field<std::string>(*bundle, "CFBundleVersion");
    if (const Json* termination = object(body, "termination")) {
        report.terminationNamespace = field<std::string>(*termination, "namespace");
        report.terminationCode = field<std::int64_t>(*termination, "code");
        report.terminationIndicator = field<std::string>(*termination, "indicator");
    }
    if (const Json* exception = object(body, "exception")) {
        report.exceptionType = field<std::string>(*exception, "type");
        report.exceptionSignal = field<std::string>(*exception, "signal");
    }
    if (const Json* asi = object(body, "asi")) {
        // The report's key order: nlohmann keeps object keys sorted, a stable order.
        for (const auto& [key, value] : asi->items()) {
            if (!value.is_array() || !std::all_of(value.begin(), value.end(),
                                                  [](const Json& v) { return v.is_string(); }))
                continue;
            if (value.empty())
                continue;
            const auto line = value.front().get<std::string>();
            const auto classified = CrashMessageClassifier::classify(line);
            report.asiClass = classified.label;
            report.asiLength = static_cast<std::int64_t>(classified.length);
            break;
        }
    }
    const auto faulting = body.find("faultingThread");
    const auto threads = body.find("threads");
    if (faulting != body.end() && faulting->is_number_integer() && isObjectList(body, "threads")) {
        const auto index = faulting->get<std::int64_t>();
        if (index >= 0 && static_cast<std::size_t>(index) < threads->size()) {
            const auto& thread = (*threads)[static_cast<std::size_t>(index)];
            if (isObjectList(thread, "frames")) {
                const auto& frames = thread["frames"];
                for (std::size_t i = 0; i < std::min(frames.size(), maxFrames); ++i) {
                    const auto image = field<std::int64_t>(frames[i], "imageIndex");
                    const auto offset = field<std::int64_t>(frames[i], "imageOffset");
                    if (image && offset)
                        report.frames.push_back({*image, *offset});
                }
            }
        }
    }
    return report;
}

std::vector<CrashReportHarvester::StagedReport> CrashReportHarvester::harvest(Seconds now) {
    std::error_code error;
    std::vector<Candidate> candidates;
    const Seconds watermark = readWatermark();
    // Stepped without throwing: a listing that fails partway counts as one that failed, since
    // the watermark could otherwise move past a report it never saw.
    for (fs::directory_iterator entry(reports_, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with(reportPrefix) || entry->path().extension() != ".ips")
            continue;
        std::error_code timeError;
        const auto time = entry->last_write_time(timeError);
        const Seconds modified = timeError ? now : secondsOf(time);
        if (!(watermark + watermarkTolerance < modified))
            continue;
        candidates.push_back({entry->path(), modified});
    }
    if (error)
        return {};
    ensurePrivateFolder(pending_);
    // Oldest first, so the watermark only ever moves forward over staged reports.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.modified < b.modified; });

    std::vector<StagedReport> staged;
    Seconds newest = watermark;
    // The watermark stops before the first report that could not be read or written: that one is
    // tried again next time. Reports after it are staged now and, being replaced by name, staged
    // again harmlessly then.
    bool advancing = true;
    for (const auto& candidate : candidates) {
        const auto bytes = readFile(candidate.path);
        if (!bytes) {
            advancing = false;
            continue;
        }
        const auto report = stagedReport(*bytes, candidate.path.filename().string());
        if (!report)
            continue;  // skipped; only a staged report moves the watermark
        fs::path target = pending_ / candidate.path.filename();
        target.replace_extension(".json");
        if (!writeAtomically(target, report->encoded())) {
            advancing = false;
            continue;
        }
        staged.push_back(*report);
        if (advancing)
            newest = std::max(newest, candidate.modified);
    }

    // Keep the newest reports: the oldest staged files make room.
    // A listing cut short removes nothing: its count would be too low.
    std::vector<std::pair<fs::file_time_type, fs::path>> pending;
    for (fs::directory_iterator entry(pending_, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().extension() == ".json") {
            std::error_code timeError;
            pending.emplace_back(entry->last_write_time(timeError), entry->path());
        }
    if (!error && pending.size() > maxStagedReports) {
        std::sort(pending.begin(), pending.end());
        for (std::size_t i = 0; i + maxStagedReports < pending.size(); ++i)
            fs::remove(pending[i].second, error);
    }

    if (newest > watermark) {
        char text[64];
        const auto [end, ignored] = std::to_chars(text, text + sizeof text, newest);
        writeAtomically(watermark_, std::string_view(text, static_cast<std::size_t>(end - text)));
    }
    return staged;
}

}  // namespace velnor
