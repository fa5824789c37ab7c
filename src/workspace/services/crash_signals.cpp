/*
 * Splits crash recording into a setup phase that may allocate and a handler phase that only reads
 * what setup left behind. install fills the file-level globals: one entry per handled signal, the
 * report path, the executable's address range and the ledger descriptor. handleTrap then finds the
 * entry for its signal, writes the trap line, lets writeReport add the backtrace between a
 * prepared head and a fixed tail, and raises the signal again. The globals must be complete before
 * the first sigaction call, because a signal can arrive right after it.
 */
#include "workspace/services/crash_signals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/diagnostics/session_ledger.h"
#include "core/platform/storage/atomic_file.h"

namespace velnor::CrashSignals {

namespace {

constexpr int kMaxFrames = 64;
constexpr std::size_t kSignalCount = std::size(handledSignals);

struct Entry {
    int signal = 0;
    std::vector<std::uint8_t> trapLine;
    std::string reportHead;  // the report up to its frames
};

// Written before the first handler is installed and never changed after, except the descriptor.
Entry gEntries[kSignalCount];
// Stays empty when the reports folder could not be prepared; the handler then skips the report but
// still writes the trap line.
std::string gReportPath;
std::uintptr_t gImageStart = 0;
std::uintptr_t gImageEnd = 0;
// Atomic because detach may change it while a handler reads it; -1 means there is no ledger to
// write to.
std::atomic<int> gDescriptor{-1};
std::atomic<bool> gInstalled{false};

// The bounds of the executable's own loaded segments, so frames are written as offsets in it.
int findMainImage(dl_phdr_info* info, std::size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0] != '\0')
        return 0;  // the main program has the empty name and comes first
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        low = std::min(low, start);
        high = std::max(high, start + header.p_memsz);
    }
    gImageStart = low;
    gImageEnd = high;
    // A nonzero result ends dl_iterate_phdr, so shared libraries never overwrite the bounds.
    return 1;
}

// Async-signal-safe decimal form.
std::size_t formatUnsigned(char* out, std::uintptr_t value) {
    // A 64-bit value has at most 20 digits. They come out lowest first, so 407 is stored as 7, 0,
    // 4 and copied out reversed, with no terminator.
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return;
        // After a short write the loop carries on with the remaining bytes.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void writeReport(const Entry& entry) {
    const int fd = ::open(gReportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, entry.reportHead.data(), entry.reportHead.size());
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    // The longest line is a comma, the 30-character prefix, 20 digits and a brace: 52 bytes.
    char line[96];
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        // The end is exclusive. With the image at 0x1000, address 0x1040 is written as image 0,
        // offset 64; an address outside goes under image 1 unchanged, as an absolute address.
        const bool own = address >= gImageStart && address < gImageEnd;
        std::size_t n = 0;
        if (i > 0)
            line[n++] = ',';
        const char* prefix =
            own ? "{\"imageIndex\":0,\"imageOffset\":" : "{\"imageIndex\":1,\"imageOffset\":";
        const std::size_t prefixSize = std::strlen(prefix);
        std::memcpy(line + n, prefix, prefixSize);
        n += prefixSize;
        n += formatUnsigned(line + n, own ? address - gImageStart : address);
        line[n++] = '}';
        writeAll(fd, line, n);
    }
    // Closes, in order, the frames array, the thread object, the threads array and the report
    // object that reportHead leaves open.
    static constexpr char tail[] = "]}]}\n";
    writeAll(fd, tail, sizeof tail - 1);
    ::close(fd);
}

void handleTrap(int signal) {
    for (const auto& entry : gEntries) {
        if (entry.signal != signal)
            continue;
        // Comes before the report, so the ledger already has its line if unwinding the stack
        // fails.
        const int fd = gDescriptor.load(std::memory_order_relaxed);
        if (fd >= 0 && !entry.trapLine.empty()) {
            [[maybe_unused]] const ssize_t ignored =
                ::write(fd, entry.trapLine.data(), entry.trapLine.size());
        }
        if (!gReportPath.empty())
            writeReport(entry);
        break;
    }
    ::raise(signal);
}

}  // namespace

std::string reportFileName(std::string_view sessionID, long pid) {
    // Begins with the same text as CrashReportHarvester::reportPrefix; session "ab" and pid 42
    // give "Velnor-ab-42.ips".
    return "Velnor-" + std::string(sessionID) + "-" + std::to_string(pid) + ".ips";
}

void install(SessionLedger& ledger, const std::filesystem::path& reportsFolder,
             std::string_view build) {
    if (gInstalled.load())
        return;
    const auto descriptor = ledger.crashDescriptor();
    // Returns before gInstalled is set, which is what lets a later call try again.
    if (!descriptor || *descriptor < 0)
        return;
    const std::string session = ledger.currentSessionID();
    if (ensurePrivateFolder(reportsFolder))
        gReportPath =
            (reportsFolder / reportFileName(session, static_cast<long>(::getpid()))).string();
    dl_iterate_phdr(findMainImage, nullptr);
    // The first backtrace loads the unwinder, which allocates: done now, not in the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);
    // The build is spliced into JSON text below without escaping, so it is sanitized first.
    const std::string safeBuild = SessionLedger::sanitized(build);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        const auto [number, name] = handledSignals[i];
        gEntries[i].signal = number;
        gEntries[i].trapLine = ledger.preformattedTrapRecord(name);
        gEntries[i].reportHead =
            "{\"app_name\":\"Velnor\",\"session_id\":\"" + session + "\"}\n" +
            "{\"bundleInfo\":{\"CFBundleVersion\":\"" + safeBuild + "\"}," +
            "\"exception\":{\"type\":\"EXC_CRASH\",\"signal\":\"" + std::string(name) + "\"}," +
            "\"termination\":{\"namespace\":\"SIGNAL\",\"code\":" + std::to_string(number) +
            ",\"indicator\":\"" + std::string(name) + "\"}," +
            "\"faultingThread\":0,\"threads\":[{\"frames\":[";
    }
    gDescriptor.store(*descriptor);
    gInstalled.store(true);
    for (const auto& [number, name] : handledSignals) {
        struct sigaction action {};
        action.sa_handler = handleTrap;
        sigemptyset(&action.sa_mask);
        // The default action is restored on entry, while the signal itself stays blocked until
        // handleTrap returns. The raise there is therefore pending until then, and ends the
        // process instead of re-entering the handler.
        action.sa_flags = SA_RESETHAND;
        ::sigaction(number, &action, nullptr);
    }
}

void detach() {
    // gInstalled stays true, so a later install does nothing and cannot bring the trap lines back.
    gDescriptor.store(-1);
}

bool isInstalled() {
    return gInstalled.load();
}

}  // namespace velnor::CrashSignals
