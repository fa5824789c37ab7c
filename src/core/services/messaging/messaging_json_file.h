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
#include "core/platform/json/json_document.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/grouped_writes.h"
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

    // Appends one element, given as its JSON text, and returns once the file on disk holds it.
    // Appends that arrive while a write is in flight are added together by the next write, in
    // the order they arrived. The file is decoded (each element through `decode`) before it is
    // first extended, so a damaged one is moved aside rather than extended; the elements already
    // there are kept as they are instead of being encoded again. That first write replaces the
    // file; while the file on disk is the one this object last wrote, the next ones write only
    // the new elements over its closing bracket, so a long log costs each write what it adds,
    // not its whole length. Before such a write, unless the last record still covers it, the
    // file's length and how far the next appends may reach (a megabyte on) are flushed to
    // "<file>.append"; a crash in the middle of an append within that reach is undone at the
    // next read by cutting the file back to the longest prefix from that length that closes
    // into JSON, which holds every element written before it.
    template <typename Decode>
    void append(Decode decode, const std::string& elementJson) {
        std::unique_lock lock(queueMutex_);
        queued_.push_back(elementJson);
        appends_.settle(
            lock, appends_.changed(), [this] { return std::exchange(queued_, {}); },
            [this, &decode](const std::vector<std::string>& elements) {
                std::lock_guard guard(mutex_);
                appendLocked(decode, elements);
            });
    }

    // A turn for longer sequences around this file that must run one at a time per file (the
    // send rails' check, wait, send and record). Separate from the file's own lock, so loads
    // and saves go on while a turn is held.
    CancellableMutex& turn() { return turn_; }

    explicit MessagingJsonFile(std::filesystem::path path,
                               FileSystem& fileSystem = FileSystem::real())
        : file_(std::move(path), "messaging", kMaxFileBytes, fileSystem), fileSystem_(fileSystem) {}
    ~MessagingJsonFile();
    MessagingJsonFile(const MessagingJsonFile&) = delete;
    MessagingJsonFile& operator=(const MessagingJsonFile&) = delete;

  private:
    template <typename T, typename Decode>
    std::vector<T> loadLocked(Decode& decode) {
        if (!lastAppended_ || !onDiskLocked(*lastAppended_))
            undoInterruptedAppendLocked();
        return loadList<T>(file_, decode);
    }

    template <typename Decode>
    void appendLocked(Decode& decode, const std::vector<std::string>& elements) {
        if (lastAppended_ && onDiskLocked(*lastAppended_)) {
            std::string tail;
            for (const auto& element : elements) {
                tail += ',';  // the file holds at least the elements of its first write
                tail += element;
            }
            tail += ']';
            appendInPlaceLocked(tail);
            return;
        }
        lastAppended_.reset();
        undoInterruptedAppendLocked();
        auto text = file_.read();
        bool holdsElements = false;
        if (text) {
            try {
                const JsonDocument document = JsonDocument::parse(*text);
                const JsonValue root = document.root();
                if (!root.isArray())
                    throw DecodingError("expected an array");
                for (const JsonValue element : root) {
                    (void)decode(requireObject(element));
                    holdsElements = true;
                }
            } catch (const DecodingError& e) {
                file_.setAside(e.detail());
                text.reset();
            }
        }
        if (text && holdsElements) {
            // A valid array: its last byte other than white space is the closing bracket.
            text->resize(text->find_last_not_of(" \t\r\n"));
        } else {
            text = "[";
        }
        for (const auto& element : elements) {
            if (text->size() > 1)
                *text += ',';
            *text += element;
        }
        *text += ']';
        if (file_.write(*text))
            lastAppended_ = identityLocked();
    }

    // What tells one file on disk from another that replaced it.
    struct Identity {
        std::uint64_t device;
        std::uint64_t inode;
        std::int64_t size;
        std::int64_t modifiedSeconds;
        std::int64_t modifiedNanoseconds;
        bool operator==(const Identity&) const = default;
    };
    std::optional<Identity> identityLocked() const;
    bool onDiskLocked(const Identity& identity) const { return identityLocked() == identity; }

    // Writes `tail` over the closing bracket of the file this object last wrote, and flushes it.
    // On failure the file is put back as it was and the elements are dropped (logged).
    void appendInPlaceLocked(const std::string& tail);
    // After a crash in the middle of such a write: the file cut back to where that write began
    // or to an element written after it, when it no longer reads as JSON and that makes it read.
    void undoInterruptedAppendLocked();
    std::filesystem::path intentPath() const;
    // Records the length of the file before and after the write in flight (0, 0: none).
    void writeIntentLocked(std::uint64_t before, std::uint64_t after);

    void writeLocked(const std::string& bytes) {
        // The next append reads what this wrote instead of extending its own copy.
        lastAppended_.reset();
        intent_.reset();
        file_.write(bytes);
    }

    // The reading, setting aside and atomic writing of the one file, under `mutex_`.
    JsonListFile file_;
    FileSystem& fileSystem_;
    std::mutex mutex_;
    // The file as this object's last append left it (its length is where the next one goes);
    // under `mutex_`, like the open "<file>.append".
    std::optional<Identity> lastAppended_;
    int intentFd_ = -1;
    // The lengths the record on disk holds, while it covers the appends to come.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> intent_;
    // Elements waiting for the next write, under `queueMutex_`.
    std::mutex queueMutex_;
    std::vector<std::string> queued_;
    GroupedWrites appends_;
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
