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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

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
const std::filesystem::path kLocalTimeFile = HostZoneFiles{}.localTime;

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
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
std::filesystem::path zoneFileFor(const char* tz, const std::filesystem::path& localTime) {
    if (!tz)
        return localTime;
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

// The bytes of the regular file at `path`; none for anything else (no file, a FIFO, a device)
// or for a file larger than any zone's. The file is opened without waiting and checked as
// opened, and no more than the bound is read: a file that says it is small but never ends (a
// /proc file) or one swapped for a FIFO after a look at its name costs nothing.
std::optional<std::string> smallFileBytes(const std::filesystem::path& path) {
    constexpr std::size_t kMostBytes = 1 << 20;  // a zone's file is a few kilobytes
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))  // a device is not even opened
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uintmax_t>(st.st_size) <= kMostBytes) {
        // One byte past what it says it holds: a file that goes on is not the file it said.
        const auto size = static_cast<std::size_t>(st.st_size);
        std::string read(size + 1, '\0');
        std::size_t have = 0;
        bool failed = false;
        while (have < read.size()) {
            const ssize_t got = ::read(fd, read.data() + have, read.size() - have);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            have += static_cast<std::size_t>(got);
        }
        if (!failed && have <= size) {
            read.resize(have);
            bytes = std::move(read);
        }
    }
    ::close(fd);
    return bytes;
}

// The zone that `files.zoneName` names ("Europe/Paris" on its first line) where the zone folder's
// file of that name holds the same bytes as the local-time copy: a name left behind by another
// setting is not taken.
std::optional<std::string> zoneNamedBeside(const HostZoneFiles& files, const std::string& copy) {
    const auto text = smallFileBytes(files.zoneName);
    if (!text)
        return std::nullopt;
    std::string_view line(*text);
    line = line.substr(0, line.find('\n'));
    constexpr std::string_view kBlank = " \t\r";
    const auto first = line.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return std::nullopt;
    line = line.substr(first, line.find_last_not_of(kBlank) + 1 - first);
    const auto file = std::filesystem::path(kZoneFolder) / std::string(line);
    auto name = zoneFolderName(file);
    if (!name || smallFileBytes(file) != copy)
        return std::nullopt;
    return name;
}

// The name of the zone the C library reads. `sameFile` where ICU's zone of that name is made from
// the file the C library reads (the zone folder's), so that ICU may tell its times where they
// agree.
struct HostZoneName {
    std::string name;
    bool sameFile = true;
};

// ICU's name for the system's local-time file, which it finds by searching the zone folder for a
// file of the same bytes (a name it knows, or none). Where that search fails, ICU guesses from the
// zone's abbreviations; where it strips right/ from a leap-second file's name, the name is another
// file's. Neither tells the times.
std::optional<HostZoneName> icuHostZoneName(const std::string& copy) {
    static std::mutex detecting;  // ICU's host detection fills buffers of its own
    std::unique_ptr<icu::TimeZone> zone;
    {
        const std::lock_guard lock(detecting);
        zone.reset(icu::TimeZone::detectHostTimeZone());
    }
    icu::UnicodeString id;
    if (zone)
        zone->getID(id);
    if (id.isEmpty() || !tablesKnow(id))
        return std::nullopt;
    const auto file = std::filesystem::path(kZoneFolder) / utf8(id);
    if (auto name = zoneFolderName(file); name && smallFileBytes(file) == copy)
        return HostZoneName{*name};
    return HostZoneName{utf8(id), false};
}

// The zone folder's name of the zone the C library reads for TZ, where it has one.
std::optional<HostZoneName> hostZoneName(const char* tz, const HostZoneFiles& files) {
    // After the colon, an empty file name is the C library's own UTC; no file is read.
    if (tz && std::string_view(tz) == ":")
        return HostZoneName{"Etc/UTC"};
    const auto file = zoneFileFor(tz, files.localTime);
    if (file.empty())
        return std::nullopt;
    if (auto name = zoneFolderName(file))
        return HostZoneName{*name};
    if (tz)
        return std::nullopt;
    // The local-time file is a copy of a zone's file rather than a link into the folder.
    const auto copy = smallFileBytes(file);
    if (!copy)
        return std::nullopt;
    if (auto name = zoneNamedBeside(files, *copy))
        return HostZoneName{*name};
    if (file == kLocalTimeFile)  // the only file ICU's own search looks for
        return icuHostZoneName(*copy);
    return std::nullopt;
}

std::atomic<bool>& currentZoneChosen() {
    static std::atomic<bool> chosen{false};
    return chosen;
}

}  // namespace

std::unique_ptr<icu::TimeZone> createHostTimeZone(const HostZoneFiles& files) {
    ::tzset();  // the C library reads TZ afresh; localtime_r alone keeps what it read first
    const char* tz = std::getenv("TZ");
    // Named by TZ as the host gives it (an empty TZ is the C library's "Universal"), or by the
    // file the C library reads without TZ, or by the zone folder's name where ICU's zone of that
    // name keeps other rules.
    std::string id = tz ? (*tz ? tz : "Universal") : files.localTime.string();
    if (const auto host = hostZoneName(tz, files); host && tablesKnow(unicode(host->name))) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(host->name)));
        if (host->sameFile && agreesWithCLibrary(*zone))
            return zone;
        id = host->name;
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
    return hostTimeZoneID(HostZoneFiles{});
}

std::string hostTimeZoneID(const HostZoneFiles& files) {
    const auto zone = createHostTimeZone(files);
    icu::UnicodeString id;
    zone->getID(id);
    std::string out = utf8(id);
    if (out.starts_with(':'))
        out.erase(0, 1);  // the colon only keeps the name from the zone tables
    return out;
}

void followHostTimeZone() {
    adoptCurrentTimeZone(createHostTimeZone().release());
}

}  // namespace velnor
