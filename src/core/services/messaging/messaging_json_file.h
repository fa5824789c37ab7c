#pragma once

// The file routine of every outside-channel store (send log, sender links, thread store, channel
// preferences): one JSON array per file in the application-support folder, read whole and
// rewritten whole, compact, atomically and with owner-only permissions; dates as seconds since
// 2001-01-01T00:00:00Z.
//
// There is one MessagingJsonFile object per path in the process, so every store object over a
// file shares its lock, and a load-change-save holds that lock throughout: two writers through
// different store objects never lose each other's entries. A file that exists but cannot be read
// or decoded is read as empty and moved aside (under a dated name, logged) before anything is
// written over it; when it cannot be moved, writes are held back rather than destroy it.

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/json/json_document.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/grouped_writes.h"
#include "core/services/messaging/file_journal.h"
#include "core/services/people/json_list_file.h"

namespace velnor {

// A mutual exclusion whose wait ends with CancelledError as soon as the caller's stop token is
// requested. Used where a turn is held across a network call, so a cancelled caller never sits
// behind another one's send.
class CancellableMutex {
  public:
    // Throws CancelledError when `stop` is requested before the turn is free.
    void lock(std::stop_token stop);
    void unlock();

  private:
    std::mutex mutex_;
    std::condition_variable_any released_;
    bool held_ = false;
};

class MessagingJsonFile {
  public:
    // Files far bigger than any these stores write are not theirs (a send log of 100,000
    // entries is about 12 MB).
    static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

    // The one object for `path` in this process (compared as an absolute, normal path).
    static std::shared_ptr<MessagingJsonFile> at(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return file_.path(); }

    // The list decoded by `decode` (one call per array element); an empty list when the file
    // is missing, unreadable or undecodable (then it is moved aside).
    template <typename T, typename Decode>
    std::vector<T> load(Decode decode) {
        std::lock_guard guard(mutex_);
        return loadLocked<T>(decode);
    }

    // Replaces the file with `bytes`. Failures are logged and dropped.
    void save(const std::string& bytes) {
        std::lock_guard guard(mutex_);
        writeLocked(bytes);
    }

    // Load, change and save as one step under the file's lock. `change` edits the list and
    // answers whether to save; `encode` turns the list into the file's bytes.
    template <typename T, typename Decode, typename Change, typename Encode>
    void update(Decode decode, Change change, Encode encode) {
        std::lock_guard guard(mutex_);
        auto list = loadLocked<T>(decode);
        if (change(list))
            writeLocked(encode(list));
    }

    // Appends one element, given as its JSON text, and returns once the disk holds it.
    // Appends that arrive while a write is in flight are added together by the next write, in
    // the order they arrived, which the file's writer thread begins as soon as that one ends. The
    // file is decoded (each element through `decode`) before it is first extended, so a damaged
    // one is moved aside rather than extended; the elements already there are kept as they are
    // instead of being encoded again. That first write replaces the file; the next ones each
    // append one line to a journal beside it and flush it once (see file_journal.h), a journal
    // whose space is written ahead, so a flush changes no file size; once a journal outgrows the
    // file, the file is rewritten whole in the background, with the bytes in-place appends would
    // have left, while new lines go to the next journal. Reads and the object's end fold the
    // journal in; a file replaced behind its back is read again.
    // False when the write failed (logged): the element is dropped, and the next write replaces
    // the file whole.
    template <typename Decode>
    bool append(Decode decode, const std::string& elementJson) {
        return appendDeferred(decode, elementJson)();
    }
    // The same, but the wait for the disk is left to the function returned: the element is
    // written meanwhile, and a caller can wait for another file's write at the same time.
    template <typename Decode>
    std::function<bool()> appendDeferred(Decode decode, std::string elementJson) {
        std::unique_lock lock(queueMutex_);
        queued_.push_back(std::move(elementJson));
        // The check the writer reads the file with before it first extends it.
        appendCheck_ = [decode](const JsonValue& element) mutable {
            (void)decode(requireObject(element));
        };
        if (!appender_)
            appender_ = std::make_unique<GroupedWriter>(
                queueMutex_,
                [this](std::unique_lock<std::mutex>& held) { return writeQueued(held); });
        auto ticket = appender_->changed();
        return [this, ticket] {
            std::unique_lock wait(queueMutex_);
            return appender_->wait(wait, ticket);
        };
    }

    // A turn for longer sequences around this file that must run one at a time per file (the
    // send rails' check, wait, send and record). Separate from the file's own lock, so loads
    // and saves go on while a turn is held.
    CancellableMutex& turn() { return turn_; }

    // A journal is folded into the file once it holds more than `foldAfterBytes` and more
    // than the file.
    explicit MessagingJsonFile(std::filesystem::path path,
                               FileSystem& fileSystem = FileSystem::real(),
                               std::size_t foldAfterBytes = kFoldAfterBytes)
        : file_(std::move(path), "messaging", kMaxFileBytes, fileSystem),
          fileSystem_(fileSystem),
          foldAfterBytes_(foldAfterBytes) {}
    ~MessagingJsonFile();
    MessagingJsonFile(const MessagingJsonFile&) = delete;
    MessagingJsonFile& operator=(const MessagingJsonFile&) = delete;

    static constexpr std::size_t kFoldAfterBytes = std::size_t{4} << 20;

  private:
    using Check = std::function<void(const JsonValue&)>;

    template <typename T, typename Decode>
    std::vector<T> loadLocked(Decode& decode) {
        if (openLocked(checkOf(decode)) && !rereadIfReplacedLocked(checkOf(decode)))
            return decodeList<T>(textLocked(), decode);
        return loadList<T>(file_, decode);
    }

    template <typename Decode>
    static Check checkOf(Decode& decode) {
        return [&decode](const JsonValue& element) { (void)decode(requireObject(element)); };
    }

    // Reads what the disk holds once: when journals are found beside the file, the file and its
    // journals become the text kept in memory. True while that text is the truth.
    bool openLocked(const Check& check);
    // The file and the journals that apply to it, each element checked; an undecodable file is
    // set aside and read as empty. Without its closing bracket, and "[" for an empty list.
    std::string readOpenLocked(const Check& check);
    // When the file was replaced behind this object's back, its text kept is what the file
    // holds from then on, and the next write replaces it whole (the journal no longer fits it).
    // False while the text kept is the truth.
    bool rereadIfReplacedLocked(const Check& check);
    // Whether the disk holds them.
    bool appendElementsLocked(const Check& check, const std::vector<std::string>& elements);
    // On the writer's thread, with `queueMutex_` held on entry and return: the queued elements
    // appended; whether the disk holds them.
    bool writeQueued(std::unique_lock<std::mutex>& held);
    // The file replaced by the text kept plus `tail`, and the text kept from then on.
    bool replaceWholeLocked(std::string tail);
    std::string textLocked() const;
    void keepLocked(std::string open);
    JournaledFile& journalLocked();

    // After a crash in the middle of an in-place append an earlier build made: the file cut back
    // to where that write began or to an element written after it, when it no longer reads as
    // JSON and that makes it read.
    void undoInterruptedAppendLocked();
    std::filesystem::path intentPath() const;

    void writeLocked(const std::string& bytes);

    // The reading, setting aside and atomic writing of the one file, under `mutex_` (and by
    // the journal's worker while it folds).
    JsonListFile file_;
    FileSystem& fileSystem_;
    std::size_t foldAfterBytes_;
    std::mutex mutex_;
    // Under `mutex_`: whether the disk was looked at, the journals found then, and, once
    // appends or those journals made it so, the journal and the file's text as the disk holds it
    // with the journal's lines (without its closing bracket, in pieces the worker may share).
    bool opened_ = false;
    std::vector<FileJournals::Journal> found_;
    std::unique_ptr<JournaledFile> journal_;
    bool kept_ = false;
    std::vector<std::shared_ptr<const std::string>> pieces_;
    std::string tail_;  // the lines since the last piece, this object's alone
    std::size_t keptBytes_ = 0;
    Sha256 keptHash_;
    bool wholeNeeded_ = false;
    bool appended_ = false;
    // Elements waiting for the next write, under `queueMutex_`, and the writer that appends
    // them, made at the first append and stopped before the object's end folds the journal in.
    std::mutex queueMutex_;
    std::vector<std::string> queued_;
    Check appendCheck_;
    std::unique_ptr<GroupedWriter> appender_;
    CancellableMutex turn_;
};

// "<name>" in the application-support folder ($XDG_DATA_HOME/Velnor); nothing when the
// environment gives no home folder (the shared temporary folder is never used instead).
std::optional<std::filesystem::path> messagingFilePath(std::string_view name);
std::filesystem::path messagingFilePath(const AppPaths& paths, std::string_view name);

// Seconds since 2001-01-01T00:00:00Z, with fraction: the stored form of every date of these
// files.
double referenceDateSeconds(Timestamp t);
// A date in that form, rounded to the millisecond; DecodingError when missing, mistyped or out
// of range.
Timestamp requiredReferenceDate(const JsonValue& record, std::string_view key);
std::optional<Timestamp> optionalReferenceDate(const JsonValue& record, std::string_view key);

// A JSON array of `list` written compact; text that is not valid UTF-8 is written as U+FFFD
// rather than losing the whole file.
template <typename T, typename Write>
std::string encodeJsonList(const std::vector<T>& list, Write write) {
    Json array = Json::array();
    for (const auto& element : list)
        array.push_back(write(element));
    return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace velnor
