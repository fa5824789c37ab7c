#include "core/services/messaging/messaging_json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/foundation/log.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/file_descriptor.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

void CancellableMutex::lock(std::stop_token stop) {
    std::unique_lock guard(mutex_);
    if (!released_.wait(guard, stop, [this] { return !held_; }))
        throw CancelledError();
    held_ = true;
}

void CancellableMutex::unlock() {
    {
        std::lock_guard guard(mutex_);
        held_ = false;
    }
    // Every waiter re-checks: one woken just as its own stop arrives must not swallow the turn.
    released_.notify_all();
}

std::shared_ptr<MessagingJsonFile> MessagingJsonFile::at(const std::filesystem::path& path) {
    static std::mutex registryMutex;
    static std::map<std::filesystem::path, std::weak_ptr<MessagingJsonFile>> files;
    std::error_code ec;
    auto key = std::filesystem::absolute(path, ec);
    if (ec)
        key = path;
    key = key.lexically_normal();
    std::lock_guard guard(registryMutex);
    if (auto file = files[key].lock())
        return file;
    std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
    auto file = std::make_shared<MessagingJsonFile>(key);
    files[key] = file;
    return file;
}

MessagingJsonFile::~MessagingJsonFile() {
    if (appender_)
        appender_->stop();
    if (!journal_)
        return;
    journal_->stop();
    std::lock_guard guard(mutex_);
    if (journal_->replacedElsewhere())
        return;
    // What the journal holds goes into the file, with the bytes in-place appends would have
    // left; a file that holds everything keeps no journal beside it.
    if ((journal_->holdsRecords() || wholeNeeded_) && !(kept_ && replaceWholeLocked({})))
        return;
    journal_->removeJournal();
}

namespace {

// "<before> <after>\n", each length in 20 digits, as earlier builds wrote it before an append.
constexpr std::size_t kIntentBytes = 42;

bool isJsonText(std::string_view text) {
    try {
        (void)JsonDocument::parse(text);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Not flushed: a record left standing over a file that reads is ignored.
void clearIntent(int fd) {
    char none[kIntentBytes + 1];
    std::snprintf(none, sizeof none, "%020d %020d\n", 0, 0);
    (void)!::pwrite(fd, none, kIntentBytes, 0);
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The array whose opening part (`size` bytes) is the pieces followed by `tail`, closed.
std::string closedArray(const std::vector<std::shared_ptr<const std::string>>& pieces,
                        std::string_view tail, std::size_t size) {
    std::string text;
    text.reserve(size + 1);
    for (const auto& piece : pieces)
        text += *piece;
    text += tail;
    text += ']';
    return text;
}

}  // namespace

std::filesystem::path MessagingJsonFile::intentPath() const {
    auto path = file_.path();
    path += ".append";
    return path;
}

bool MessagingJsonFile::openLocked(const Check& check) {
    if (!opened_) {
        opened_ = true;
        undoInterruptedAppendLocked();
        // Lines a crash left in a journal are read with the file; the first write folds them.
        if (!file_journal::list(file_.path()).empty()) {
            keepLocked(readOpenLocked(check));
            wholeNeeded_ = true;
        }
    }
    return kept_;
}

std::string MessagingJsonFile::readOpenLocked(const Check& check) {
    std::error_code ec;
    const bool present = std::filesystem::exists(file_.path(), ec);
    auto text = file_.read();
    bool unreadable = present && !text;
    bool holdsElements = false;
    if (text) {
        try {
            const JsonDocument document = JsonDocument::parse(*text);
            const JsonValue root = document.root();
            if (!root.isArray())
                throw DecodingError("expected an array");
            for (const JsonValue element : root) {
                check(element);
                holdsElements = true;
            }
        } catch (const DecodingError& e) {
            file_.setAside(e.detail());
            text.reset();
            unreadable = true;
        }
    }
    std::optional<std::string> base;
    std::string open = "[";
    if (text) {
        base = file_journal::digest(*text);
        // A valid array: its last byte other than white space is the closing bracket.
        if (holdsElements)
            open = text->substr(0, text->find_last_not_of(" \t\r\n"));
    }
    auto found = readFileJournals(file_.path(), base, unreadable, [&](std::string_view record) {
        const JsonDocument document = JsonDocument::parse(record);
        const JsonValue root = document.root();
        const auto list = trimmed(record);
        if (!root.isArray() || !list.starts_with('[') || !list.ends_with(']'))
            throw DecodingError("expected an array of elements");
        for (const JsonValue element : root)
            check(element);
        // The elements' bytes as the line holds them, as an in-place append would have written.
        const auto elements = trimmed(list.substr(1, list.size() - 2));
        if (elements.empty())
            return;
        if (open.size() > 1)
            open += ',';
        open += elements;
    });
    for (const auto& problem : found.problems)
        log::error("messaging", "{}: {}; kept aside at the next write",
                   file_.path().filename().string(), problem);
    found_ = std::move(found.journals);
    return open;
}

void MessagingJsonFile::keepLocked(std::string open) {
    keptHash_ = Sha256();
    keptHash_.update(asBytes(open));
    keptBytes_ = open.size();
    pieces_.clear();
    pieces_.push_back(std::make_shared<const std::string>(std::move(open)));
    tail_.clear();
    kept_ = true;
}

std::string MessagingJsonFile::textLocked() const {
    return closedArray(pieces_, tail_, keptBytes_);
}

JournaledFile& MessagingJsonFile::journalLocked() {
    if (!journal_)
        journal_ = std::make_unique<JournaledFile>(file_, fileSystem_, foldAfterBytes_, found_,
                                                   "messaging");
    return *journal_;
}

bool MessagingJsonFile::replaceWholeLocked(std::string tail) {
    std::string bytes = textLocked();
    bytes.insert(bytes.size() - 1, tail);
    if (!journalLocked().replaceWhole(bytes)) {
        wholeNeeded_ = true;
        return false;
    }
    bytes.pop_back();
    keepLocked(std::move(bytes));
    wholeNeeded_ = false;
    return true;
}

bool MessagingJsonFile::rereadIfReplacedLocked(const Check& check) {
    if (!journal_ || !journal_->replacedElsewhere())
        return false;
    keepLocked(readOpenLocked(check));
    wholeNeeded_ = true;
    return true;
}

bool MessagingJsonFile::appendElementsLocked(const Check& check,
                                             const std::vector<std::string>& elements) {
    if (openLocked(check))
        rereadIfReplacedLocked(check);
    std::string joined;
    for (const auto& element : elements) {
        if (!joined.empty())
            joined += ',';
        joined += element;
    }
    std::string piece = keptBytes_ > 1 ? "," + joined : joined;
    if (kept_ && journal_ && !wholeNeeded_) {
        const bool written = journal_->append("[" + joined + "]", [this] {
            // The file as it stands with every line so far; the worker joins the pieces, which
            // stay as they are from here on.
            if (!tail_.empty())
                pieces_.push_back(std::make_shared<const std::string>(std::exchange(tail_, {})));
            Sha256 hash = keptHash_.copy();
            hash.update(asBytes(std::string_view("]")));
            return JournaledFile::Base{
                file_journal::digest(std::move(hash)), keptBytes_ + 1,
                [pieces = pieces_, size = keptBytes_] { return closedArray(pieces, {}, size); }};
        });
        if (!written) {
            // Dropped as a failed write drops them (logged, and told to whoever waits); the
            // next write replaces the file.
            wholeNeeded_ = true;
            return false;
        }
        keptHash_.update(asBytes(piece));
        keptBytes_ += piece.size();
        tail_ += piece;
        return true;
    }
    // The first write, one after a failed write or over a file replaced behind this object's
    // back (read again, so nothing written there is lost).
    if (!kept_) {
        keepLocked(readOpenLocked(check));
        piece = keptBytes_ > 1 ? "," + joined : joined;
    }
    return replaceWholeLocked(std::move(piece));
}

bool MessagingJsonFile::writeQueued(std::unique_lock<std::mutex>& held) {
    const auto queued = std::exchange(queued_, {});
    const Check check = appendCheck_;
    held.unlock();
    bool written;
    {
        std::lock_guard guard(mutex_);
        written = appendElementsLocked(check, queued);
    }
    held.lock();
    return written;
}

void MessagingJsonFile::writeLocked(const std::string& bytes) {
    if (!kept_ && !journal_) {
        file_.write(bytes);
        return;
    }
    // A journal beside the file would apply to a file of the same bytes: the new file is
    // written through it, and the next append reads what this wrote.
    if (journalLocked().replaceWhole(bytes)) {
        kept_ = false;
        wholeNeeded_ = false;
        pieces_.clear();
        tail_.clear();
        keptBytes_ = 0;
    }
}

void MessagingJsonFile::undoInterruptedAppendLocked() {
    const auto path = intentPath();
    std::optional<std::string> record;
    try {
        record = readOwnFileIfPresent(path, kIntentBytes);
    } catch (const FileError&) {
    }
    if (!record || record->size() != kIntentBytes)
        return;
    std::uint64_t before = 0, after = 0;
    const char* end = record->data() + record->size();
    const auto first = std::from_chars(record->data(), end, before);
    if (first.ec != std::errc() || first.ptr == end ||
        std::from_chars(first.ptr + 1, end, after).ec != std::errc() || before < 2)
        return;
    auto text = file_.read();
    if (text && text->size() >= before && text->size() <= after && !isJsonText(*text)) {
        // The append in flight began at or after `before - 1`, where the closing bracket stood:
        // the longest prefix from there that closes into JSON, after an element or at that
        // bracket, keeps every element written before that append.
        std::optional<std::string> whole;
        for (std::size_t kept = text->size(); kept >= before - 1 && !whole; --kept) {
            if (kept != before - 1 && (*text)[kept - 1] != '}')
                continue;
            std::string candidate = text->substr(0, kept) + "]";
            if (isJsonText(candidate))
                whole = std::move(candidate);
        }
        if (whole && file_.write(*whole))
            log::warning("messaging", "{}: an append cut short by a crash was undone",
                         file_.path().filename().string());
    }
    if (const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
        fd.get() >= 0)
        clearIntent(fd.get());
}

std::optional<std::filesystem::path> messagingFilePath(std::string_view name) {
    try {
        return messagingFilePath(AppPaths::fromEnvironment(), name);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

std::filesystem::path messagingFilePath(const AppPaths& paths, std::string_view name) {
    return paths.applicationSupportFolder() / std::string(name);
}

// The same stored form as the people files.
double referenceDateSeconds(Timestamp t) {
    return storedSeconds(t);
}

Timestamp requiredReferenceDate(const JsonValue& record, std::string_view key) {
    return requiredStoredDate(record, key);
}

std::optional<Timestamp> optionalReferenceDate(const JsonValue& record, std::string_view key) {
    return optionalStoredDate(record, key);
}

}  // namespace velnor
