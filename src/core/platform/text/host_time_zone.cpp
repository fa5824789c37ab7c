#include "core/platform/text/host_time_zone.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

#include "core/platform/text/current_time_zone.h"
#include "core/platform/text/libc_time_zone.h"

namespace velnor {

namespace {

// The system's zone files; ICU's tables name the same zones by their paths below this folder.
constexpr const char* kZoneFolder = "/usr/share/zoneinfo";
// The file the C library reads when TZ is unset.
constexpr const char* kLocalTimeFile = "/etc/localtime";

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool tablesKnow(const icu::UnicodeString& id) {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    return zone && *zone != icu::TimeZone::getUnknown();
}

// The name of the zone folder's file at `path`, links followed, when the file lies in the folder:
// "America/Denver" for /usr/share/zoneinfo/America/Denver or for a link to it. The files under
// posix/ are the zones themselves; those under right/ count leap seconds, which ICU's zones do
// not, so only the C library tells their times.
std::optional<std::string> zoneFolderName(const std::filesystem::path& path) {
    std::error_code error;
    const auto folder = std::filesystem::canonical(kZoneFolder, error);
    if (error)
        return std::nullopt;
    const auto file = std::filesystem::canonical(path, error);  // resolves, opens nothing
    if (error)
        return std::nullopt;
    const auto relative = file.lexically_relative(folder);
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return std::nullopt;
    std::string name = relative.generic_string();
    if (name.starts_with("posix/"))
        name.erase(0, 6);
    else if (name.starts_with("right/"))
        return std::nullopt;
    return name;
}

// The zone file the C library tries for TZ before it reads TZ as a POSIX rule; none where TZ
// names no file (a lone colon).
std::filesystem::path zoneFileFor(const char* tz) {
    if (!tz)
        return kLocalTimeFile;
    std::string_view name = tz;
    if (name.empty())
        name = "Universal";  // the C library reads an empty TZ as UTC
    if (name.front() == ':')
        name.remove_prefix(1);  // "implementation-defined": the C library takes a file name
    if (name.empty())
        return {};
    if (name.front() == '/')
        return std::filesystem::path(name);
    const char* folder = std::getenv("TZDIR");
    return std::filesystem::path(folder && *folder ? folder : kZoneFolder) / name;
}

// ICU's tables may be older than the system's zone files: where a zone's rules changed since
// (Mexico left daylight saving in 2022; ICU 72 keeps it), ICU's zone of that name tells another
// time than the C library. Compared from 2000 to 2050 every two weeks and on both sides of each
// of ICU's transitions, so a change moved or dropped shows too.
bool agreesWithCLibrary(const icu::TimeZone& zone) {
    const auto same = [&zone](UDate at) {
        int32_t raw = 0;
        int32_t dst = 0;
        UErrorCode status = U_ZERO_ERROR;
        zone.getOffset(at, false, raw, dst, status);
        const auto second = static_cast<std::time_t>(std::floor(at / 1000));
        std::tm local{};
        return U_SUCCESS(status) && ::localtime_r(&second, &local) &&
               local.tm_gmtoff * 1000 == raw + dst;
    };
    constexpr UDate kFrom = 946684800000.0;  // 2000-01-01
    constexpr UDate kTo = 2524608000000.0;   // 2050-01-01
    constexpr UDate kFortnight = 14 * 24 * 60 * 60 * 1000.0;
    for (UDate at = kFrom; at < kTo; at += kFortnight)
        if (!same(at))
            return false;
    const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone);
    icu::TimeZoneTransition transition;
    for (UDate at = kFrom;
         basic && basic->getNextTransition(at, false, transition) && transition.getTime() < kTo;
         at = transition.getTime())
        if (!same(transition.getTime()) || !same(transition.getTime() - 1000))
            return false;
    return true;
}

std::atomic<bool>& currentZoneChosen() {
    static std::atomic<bool> chosen{false};
    return chosen;
}

}  // namespace

std::unique_ptr<icu::TimeZone> createHostTimeZone() {
    ::tzset();  // the C library reads TZ afresh; localtime_r alone keeps what it read first
    const char* tz = std::getenv("TZ");
    // Named by TZ as the host gives it, or by the file the C library reads without TZ, or by
    // the zone folder's name where ICU's zone of that name keeps other rules.
    std::string id = tz ? tz : kLocalTimeFile;
    if (const auto file = zoneFileFor(tz); !file.empty()) {
        if (const auto name = zoneFolderName(file); name && tablesKnow(unicode(*name))) {
            std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(*name)));
            if (agreesWithCLibrary(*zone))
                return zone;
            id = *name;
        }
    }
    // Where a zone table would take the name for another zone ("GMT+3" is three hours east of
    // UTC to ICU and three hours west to the C library; ICU's "America/Mexico_City" keeps the
    // daylight saving Mexico left), it goes behind a colon, which begins no table's name.
    if (id.empty() || tablesKnow(unicode(id)))
        id.insert(0, ":");
    return std::make_unique<LibcTimeZone>(unicode(id), static_cast<int32_t>(-::timezone * 1000),
                                          ::daylight != 0);
}

std::unique_ptr<icu::TimeZone> createCurrentTimeZone() {
    // Left to itself, ICU would guess the host's zone at its first use.
    static std::once_flag first;
    std::call_once(first, [] {
        if (!currentZoneChosen())
            icu::TimeZone::adoptDefault(createHostTimeZone().release());
    });
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    if (!zone)
        zone.reset(icu::TimeZone::getGMT()->clone());
    return zone;
}

void adoptCurrentTimeZone(icu::TimeZone* zone) {
    currentZoneChosen() = true;
    icu::TimeZone::adoptDefault(zone);
}

std::string hostTimeZoneID() {
    const auto zone = createHostTimeZone();
    icu::UnicodeString id;
    zone->getID(id);
    std::string out;
    id.toUTF8String(out);
    if (out.starts_with(':'))
        out.erase(0, 1);  // the colon only keeps the name from the zone tables
    return out;
}

void followHostTimeZone() {
    adoptCurrentTimeZone(createHostTimeZone().release());
}

}  // namespace velnor
