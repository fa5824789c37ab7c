#include "core/services/messaging/file_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "core/foundation/log.h"
#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/json/json_document.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/piece_writes.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

namespace file_journal {

namespace {

constexpr std::string_view kInfix = ".journal.";
constexpr std::size_t kCheckDigits = 16;

// The first `digits` (an even number) hex digits of `digest`.
std::string hex(const Sha256Digest& digest, std::size_t digits) {
    return hexEncode(ByteView(digest.data(), digits / 2));
}

// A line's check covers its journal's generation, so the lines a reused journal file held
// before never pass as its own.
std::string checkOf(std::uint64_t generation, std::string_view payload) {
    Sha256 hasher;
    const std::string prefix = std::to_string(generation) + '\n';
    hasher.update(asBytes(prefix));
    hasher.update(asBytes(payload));
    return hex(hasher.finish(), kCheckDigits);
}

std::string line(std::uint64_t generation, std::string_view payload) {
    std::string out;
    out.reserve(payload.size() + kCheckDigits + 2);
    out += checkOf(generation, payload);
    out += ' ';
    out += payload;
    out += '\n';
    return out;
}

// Far more than a journal grows to before it is folded into its file.
constexpr std::size_t kMaxJournalBytes = std::size_t{256} << 20;

// The payload of one complete line, or nothing when it fails its check.
std::optional<std::string_view> checkedPayload(std::uint64_t generation, std::string_view text) {
    if (text.size() < kCheckDigits + 1 || text[kCheckDigits] != ' ')
        return std::nullopt;
    const auto payload = text.substr(kCheckDigits + 1);
    if (text.substr(0, kCheckDigits) != checkOf(generation, payload))
        return std::nullopt;
    return payload;
}

}  // namespace

std::filesystem::path path(const std::filesystem::path& file, std::uint64_t generation) {
    auto out = file;
    out += std::string(kInfix) + std::to_string(generation);
    return out;
}

std::optional<std::uint64_t> generationOf(const std::filesystem::path& file,
                                          std::string_view name) {
    const std::string prefix = file.filename().string() + std::string(kInfix);
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return std::nullopt;
    const auto digits = name.substr(prefix.size());
    std::uint64_t generation = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), generation);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.front() == '0')
        return std::nullopt;
    return generation;
}

std::vector<std::pair<std::uint64_t, std::filesystem::path>> list(
    const std::filesystem::path& file) {
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec))
        if (const auto generation = generationOf(file, it->path().filename().string()))
            out.emplace_back(*generation, it->path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string digest(std::string_view bytes) {
    return hex(sha256(asBytes(bytes)), 64);
}

std::string digest(Sha256&& hasher) {
    return hex(hasher.finish(), 64);
}

std::string headerLine(std::uint64_t generation, std::string_view base,
                       std::optional<std::string_view> follows) {
    std::string payload = "{\"base\":\"";
    payload += base;
    payload += follows ? "\",\"follows\":\"" + std::string(*follows) + "\"" : "\",\"follows\":null";
    payload += ",\"generation\":" + std::to_string(generation) + "}";
    return line(generation, payload);
}

std::string recordLine(std::uint64_t generation, std::string_view payload) {
    return line(generation, payload);
}

}  // namespace file_journal

namespace {

std::atomic<std::size_t> leastAheadBytes{JournaledFile::defaultLeastAheadBytes};

}  // namespace

void JournaledFile::setLeastAheadBytes(std::size_t bytes) {
    leastAheadBytes.store(std::max<std::size_t>(bytes, 1));
}

namespace {

struct ParsedJournal {
    FileJournals::Journal* entry = nullptr;
    std::string base;
    std::optional<std::string> follows;
    std::string text;
    std::vector<std::string_view> records;
};

bool isDigest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The header's fields, or nothing when it is not a header of generation `generation`.
bool readHeader(std::string_view payload, std::uint64_t generation, ParsedJournal& out) {
    try {
        const JsonDocument document = JsonDocument::parse(payload);
        const JsonValue header = requireObject(document.root());
        const auto base = header.find("base");
        const auto follows = header.find("follows");
        const auto stamp = header.find("generation");
        if (!base || !base->isString() || !isDigest(base->stringValue()) || !follows ||
            !(follows->isNull() || (follows->isString() && isDigest(follows->stringValue()))) ||
            !stamp || stamp->integerValue() < 0 ||
            static_cast<std::uint64_t>(stamp->integerValue()) != generation)
            return false;
        out.base = std::string(base->stringValue());
        if (!follows->isNull())
            out.follows = std::string(follows->stringValue());
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Splits a journal into its checked lines: the header, then the records. The first line that is
// unfinished or fails its check is where the last write ended or was cut short, or where what a
// reused journal file held before begins (its lines were checked with another generation): it
// ends the journal, unless lines that pass follow it, which only damage explains; those are
// applied, and the journal is kept aside. A header failing its check before lines that pass is
// damage too; a journal with neither holds nothing ever acknowledged.
bool parseJournal(ParsedJournal& journal, FileJournals& out) {
    const std::string_view text = journal.text;
    const std::uint64_t generation = journal.entry->generation;
    const auto name = journal.entry->path.filename().string();
    std::vector<std::optional<std::string_view>> lines;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            break;
        lines.push_back(file_journal::checkedPayload(generation, text.substr(start, end - start)));
        start = end + 1;
    }
    const auto passing = [&](std::size_t from) {
        return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                           [](const auto& line) { return line.has_value(); });
    };
    if (lines.empty())
        return false;
    if (!lines.front() || !readHeader(*lines.front(), generation, journal)) {
        if (passing(1)) {
            journal.entry->damaged = true;
            out.problems.push_back(name + ": the header is damaged; the journal is not applied");
        }
        return false;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i]) {
            journal.records.push_back(*lines[i]);
        } else if (passing(i + 1)) {
            journal.entry->damaged = true;
            out.problems.push_back(name + ": line " + std::to_string(i + 1) +
                                   " fails its check and is skipped");
        } else {
            break;
        }
    }
    return true;
}

void apply(const ParsedJournal& journal,
           const std::function<void(std::string_view record)>& applyRecord, FileJournals& out) {
    std::size_t number = 1;
    for (const auto record : journal.records) {
        ++number;
        try {
            applyRecord(record);
            ++out.appliedRecords;
        } catch (const DecodingError& e) {
            journal.entry->damaged = true;
            out.problems.push_back(journal.entry->path.filename().string() + ": record " +
                                   std::to_string(number) + " is skipped: " + e.detail());
        }
    }
}

[[noreturn]] void failStep(const std::filesystem::path& path, const char* step, int error) {
    throw FileError(FileErrorKind::write, path, std::string(step) + ": " + std::strerror(error));
}

void syncData(FileSystem& fileSystem, int fd, const std::filesystem::path& path) {
    if (fileSystem.syncData(fd) != 0)
        failStep(path, "fsync", errno);
}

void syncFolder(FileSystem& fileSystem, const std::filesystem::path& path) {
    if (fileSystem.syncFolder(path.parent_path()) != 0)
        failStep(path, "fsync folder", errno);
}

}  // namespace

FileJournals readFileJournals(const std::filesystem::path& file,
                              const std::optional<std::string>& base, bool unreadable,
                              const std::function<void(std::string_view record)>& applyRecord) {
    FileJournals out;
    for (auto& [generation, path] : file_journal::list(file))
        out.journals.push_back({std::move(path), generation, unreadable});
    if (unreadable)
        return out;

    std::vector<ParsedJournal> parsed;
    for (auto& journal : out.journals) {
        ParsedJournal one;
        one.entry = &journal;
        try {
            one.text = readOwnFile(journal.path, file_journal::kMaxJournalBytes);
        } catch (const RegularFileError& e) {
            if (e.kind() != RegularFileErrorKind::missing) {
                journal.damaged = true;
                out.problems.push_back(journal.path.filename().string() + ": " + e.detail());
            }
            continue;
        }
        if (parseJournal(one, out))
            parsed.push_back(std::move(one));
    }

    // The newest journal begun on the file as it is, then those that follow it.
    const ParsedJournal* current = nullptr;
    if (base)
        for (const auto& journal : parsed)
            if (journal.base == *base)
                current = &journal;
    while (current) {
        apply(*current, applyRecord, out);
        const ParsedJournal* next = nullptr;
        for (const auto& journal : parsed)
            if (journal.entry->generation > current->entry->generation &&
                journal.follows == current->base) {
                next = &journal;
                break;
            }
        current = next;
    }
    return out;
}

JournaledFile::JournaledFile(JsonListFile& file, FileSystem& fileSystem, std::size_t foldAfterBytes,
                             const std::vector<FileJournals::Journal>& found,
                             std::string logChannel)
    : file_(file),
      fileSystem_(fileSystem),
      foldAfterBytes_(foldAfterBytes),
      logChannel_(std::move(logChannel)) {
    for (const auto& journal : found) {
        if (journal.damaged)
            keptAside_.insert(journal.path);
        nextGeneration_ = std::max(nextGeneration_, journal.generation + 1);
    }
    worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
}

JournaledFile::~JournaledFile() {
    stop();
    if (journal_.fd >= 0)
        ::close(journal_.fd);
}

void JournaledFile::stop() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    // A fold or journal the worker had not begun is left to the owner's last write, and nothing
    // is asked of the worker again: a whole write would wait for it.
    std::lock_guard lock(workMutex_);
    stopped_ = true;
    fold_.reset();
    nextWanted_ = false;
    if (next_) {
        ::close(next_->fd);
        ::unlink(file_journal::path(file_.path(), next_->generation).c_str());
        next_.reset();
    }
}

void JournaledFile::removeJournal() {
    // The file holds everything now: its own journal goes last, so no older one is ever alone
    // beside it.
    ::unlink(file_journal::path(file_.path(), journal_.generation).c_str());
    if (journal_.fd >= 0)
        ::close(std::exchange(journal_.fd, -1));
}

bool JournaledFile::writeFile(const std::string& bytes) {
    const auto written = file_.writeStamped(bytes);
    if (!written)
        return false;
    std::lock_guard lock(workMutex_);
    written_ = written;
    return true;
}

bool JournaledFile::replacedElsewhere() const {
    std::lock_guard lock(workMutex_);
    // A fold rewrites the file itself, and the journal begun on it applies to what it writes.
    return !fold_ && written_ && fileStampAt(file_.path()) != written_;
}

bool JournaledFile::append(std::string_view payload, const std::function<Base()>& base) {
    std::optional<OpenJournal> next;
    {
        std::lock_guard lock(workMutex_);
        if (next_ && !fold_ && next_->generation > journal_.generation &&
            (!journalPresized_ || journalBytes_ >= switchAt() - switchAt() / 4))
            next = std::exchange(next_, std::nullopt);
    }
    const std::string record =
        file_journal::recordLine(next ? next->generation : journal_.generation, payload);
    const auto& path = next ? file_journal::path(file_.path(), next->generation)
                            : file_journal::path(file_.path(), journal_.generation);
    try {
        if (next) {
            // The next journal begins on the file as the disk holds it now; this record is its
            // first, and the worker writes those bytes as the file meanwhile, unless the file
            // holds them already (nothing was appended since it was written whole): a rewrite
            // then gains nothing and would only race whoever else writes the file.
            Base now = base();
            const bool foldDue = now.digest != journalBase_;
            const std::string header = file_journal::headerLine(
                next->generation, now.digest,
                foldDue ? std::optional<std::string_view>(journalBase_) : std::nullopt);
            writeAllAt(next->fd, 0, header + record, path, fileSystem_);
            syncData(fileSystem_, next->fd, path);
            ::close(journal_.fd);
            journal_ = *next;
            journalPresized_ = true;
            journalBase_ = std::move(now.digest);
            headerBytes_ = header.size();
            journalBytes_ = header.size() + record.size();
            fileBytes_ = now.size;
            if (foldDue) {
                {
                    std::lock_guard lock(workMutex_);
                    fold_ = Fold{std::move(now.bytes), next->generation};
                }
                workChanged_.notify_all();
            }
        } else {
            writeAllAt(journal_.fd, journalBytes_, record, path, fileSystem_);
            syncData(fileSystem_, journal_.fd, path);
            journalBytes_ += record.size();
        }
    } catch (const FileError& e) {
        log::warning(logChannel_, "{} was not saved: {}", file_.path().filename().string(),
                     e.detail());
        // The journal ends where it did; what this write held goes to the next whole write.
        if (next) {
            ::close(next->fd);
            ::unlink(path.c_str());
        } else if (::ftruncate(journal_.fd, static_cast<off_t>(journalBytes_)) != 0) {
            // Left as it is, the cut-off line fails its check at the next reading.
        }
        return false;
    }
    wantNextJournal();
    return true;
}

void JournaledFile::wantNextJournal() {
    // A journal made by a whole write grows with each line, which its flush then has to record:
    // it is left for one whose space is written already as soon as one is ready. Otherwise the
    // next one is asked for at half the way to the switch, so it is ready before this one is
    // full, and sized for four times what this one took, up to twice the fold: room for lines
    // while a fold that a busy disk holds up keeps the journal after it waiting.
    const std::size_t foldAt = std::max(foldAfterBytes_, fileBytes_);
    if (journalPresized_ && journalBytes_ <= switchAt() / 2)
        return;
    const std::size_t least = leastAheadBytes.load();
    std::lock_guard lock(workMutex_);
    if (!stopped_ && !next_ && !fold_ && !nextWanted_) {
        nextWanted_ = true;
        nextBytes_ = std::min(2 * foldAt + least, std::max(least, 4 * journalBytes_));
        workChanged_.notify_all();
    }
}

std::size_t JournaledFile::switchAt() const {
    return std::min(std::max(foldAfterBytes_, fileBytes_), journal_.bytes);
}

bool JournaledFile::replaceWhole(const std::string& bytes) {
    std::uint64_t generation;
    std::optional<OpenJournal> unused;
    {
        // The worker's fold writes the file too, and its journal must stay the newest.
        std::unique_lock lock(workMutex_);
        workChanged_.wait(lock, [this] { return !working_ && !fold_ && !nextWanted_; });
        unused = std::exchange(next_, std::nullopt);
        reusable_.reset();
        generation = nextGeneration_++;
    }
    if (unused) {
        ::close(unused->fd);
        ::unlink(file_journal::path(file_.path(), unused->generation).c_str());
    }
    std::string base = file_journal::digest(bytes);
    const auto path = file_journal::path(file_.path(), generation);
    const std::string header = file_journal::headerLine(generation, base, std::nullopt);
    int fd = -1;
    try {
        // The journal is on disk before the file it applies to, so a file this old replaced is
        // never read with an older journal of the same bytes.
        createPrivateDirectories(path.parent_path());
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            failStep(path, "open", errno);
        writeAllAt(fd, 0, header, path, fileSystem_);
        syncData(fileSystem_, fd, path);
        syncFolder(fileSystem_, path);
    } catch (const FileError& e) {
        log::warning(logChannel_, "{} was not saved: {}", file_.path().filename().string(),
                     e.detail());
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
        return false;
    }
    if (!writeFile(bytes)) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    if (journal_.fd >= 0)
        ::close(journal_.fd);
    journal_ = {fd, generation, 0};
    journalPresized_ = false;
    journalBase_ = std::move(base);
    headerBytes_ = journalBytes_ = header.size();
    fileBytes_ = bytes.size();
    removeJournalsBefore(generation, false);
    wantNextJournal();
    return true;
}

std::optional<std::filesystem::path> JournaledFile::removeJournalsBefore(std::uint64_t generation,
                                                                         bool keepNewest) {
    std::optional<std::filesystem::path> kept;
    for (const auto& [found, path] : file_journal::list(file_.path())) {
        if (found >= generation)
            continue;
        if (!keptAside_.contains(path)) {
            if (kept)
                ::unlink(kept->c_str());
            kept = path;
            continue;
        }
        try {
            const auto aside = moveAside(path, unreadableLabel());
            log::warning(logChannel_, "{} kept as {}", path.filename().string(),
                         aside.filename().string());
        } catch (const FileError& e) {
            log::error(logChannel_, "{} could not be kept aside: {}", path.filename().string(),
                       e.detail());
        }
        keptAside_.erase(path);
    }
    if (kept && !keepNewest) {
        ::unlink(kept->c_str());
        kept.reset();
    }
    return kept;
}

void JournaledFile::openNextJournal(std::optional<std::filesystem::path> reuse, std::size_t bytes) {
    std::uint64_t generation;
    {
        std::lock_guard lock(workMutex_);
        generation = nextGeneration_++;
    }
    const auto path = file_journal::path(file_.path(), generation);
    // A retired journal's space is written already; under its new name its old lines fail
    // their checks.
    if (reuse && ::rename(reuse->c_str(), path.c_str()) != 0)
        ::unlink(reuse->c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    std::size_t size = 0;
    try {
        if (fd < 0)
            failStep(path, "open", errno);
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            failStep(path, "stat", errno);
        size = static_cast<std::size_t>(info.st_size);
        if (size < bytes) {
            // In pieces, each sent to the device before the next: the lines flushed meanwhile
            // never wait behind all of it.
            const std::string zeros(std::min(std::size_t{1} << 20, bytes - size), '\0');
            for (std::size_t at = size; at < bytes; at += zeros.size())
                writeInPieces(fd, at,
                              std::string_view(zeros).substr(0, std::min(zeros.size(), bytes - at)),
                              path, fileSystem_);
            syncData(fileSystem_, fd, path);
        }
        // Its name must be on disk before a line in it can be relied on.
        syncFolder(fileSystem_, path);
    } catch (const FileError& e) {
        log::warning(logChannel_, "{} could not be made: {}", path.filename().string(), e.detail());
        if (fd >= 0)
            ::close(fd);
        ::unlink(path.c_str());
        return;
    }
    std::lock_guard lock(workMutex_);
    next_ = OpenJournal{fd, generation, std::max(size, bytes)};
}

void JournaledFile::work(std::stop_token stop) {
    // Folds and journals made ahead are background work: their large writes go at a pace that
    // leaves the device to the lines callers wait for.
    PacedWrites paced(SystemClock::shared(), SystemSleeper::shared(), stop);
    std::unique_lock lock(workMutex_);
    while (workChanged_.wait(lock, stop, [this] { return nextWanted_ || fold_.has_value(); })) {
        working_ = true;
        if (fold_) {
            auto makeBytes = fold_->bytes;
            const std::uint64_t generation = fold_->generation;
            lock.unlock();
            // Until the file holds these bytes, the older journal is read before the newer one.
            std::optional<std::filesystem::path> retired;
            const std::string bytes = makeBytes();
            const auto written = file_.writeStamped(bytes);
            if (written)
                retired = removeJournalsBefore(generation, true);
            lock.lock();
            if (written)
                written_ = written;
            fold_.reset();
            if (retired)
                reusable_ = std::move(retired);
        } else {
            nextWanted_ = false;
            auto reuse = std::exchange(reusable_, std::nullopt);
            const std::size_t bytes = nextBytes_;
            lock.unlock();
            openNextJournal(std::move(reuse), bytes);
            lock.lock();
        }
        working_ = false;
        workChanged_.notify_all();
    }
}

}  // namespace velnor
