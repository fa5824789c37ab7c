#pragma once

// A journal beside a file that is otherwise replaced whole: each write appends one line to a
// small file and flushes it once, instead of replacing the file; now and then the file is
// rewritten whole, in the background, and the journals it holds are retired.
//
// "<file>.journal.<generation>": a header line, then one line per write, each line
// "<check> <payload>\n", the check being the first 16 hex digits of the SHA-256 of the
// generation and the payload. The journal ends at the first line that is unfinished or fails its
// check: where the last write ended or a crash cut it short, or where what a reused journal file
// held before begins (a file is reused, its space already written, so that a flush of a new line
// changes no file size and commits no file-system metadata). The header names the file the
// journal applies to by the SHA-256 of its bytes ("base"), and, for a journal begun while an
// older one was still being folded into the file, that older journal's base ("follows"): its
// lines come after all of the older one's. What a record holds is the file's owner's business.
//
// What a start reads: the file, then, of the journals whose base is the file as it is, the
// newest, then each journal that follows it. A journal whose base is no longer the file was
// folded into it before a crash could remove it, and is ignored. A damaged header with checked
// lines after it, or a checked record its owner cannot read, is named in the problems, and its
// journal is kept aside rather than removed.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/platform/crypto/sha256.h"
#include "core/platform/storage/atomic_file.h"
#include "core/services/people/json_list_file.h"

namespace velnor {

namespace file_journal {

std::filesystem::path path(const std::filesystem::path& file, std::uint64_t generation);
// The generation of a journal of `file` named `name`, or nothing for any other name.
std::optional<std::uint64_t> generationOf(const std::filesystem::path& file, std::string_view name);

// The journals of `file` on disk, oldest first.
std::vector<std::pair<std::uint64_t, std::filesystem::path>> list(
    const std::filesystem::path& file);

// 64 hex digits of the SHA-256 of `bytes`: how a header names a file.
std::string digest(std::string_view bytes);
// The same of what `hasher` was given.
std::string digest(Sha256&& hasher);

std::string headerLine(std::uint64_t generation, std::string_view base,
                       std::optional<std::string_view> follows);
std::string recordLine(std::uint64_t generation, std::string_view payload);

}  // namespace file_journal

struct FileJournals {
    struct Journal {
        std::filesystem::path path;
        std::uint64_t generation = 0;
        bool damaged = false;
    };
    // Every journal file found, applied or not, oldest first.
    std::vector<Journal> journals;
    std::size_t appliedRecords = 0;
    // Damaged headers and records, for the log.
    std::vector<std::string> problems;
};

// Reads the journals of `file` without changing them, handing each record that applies to
// `apply`, in order; `apply` throws DecodingError for a record it cannot read. `base` is the
// digest of the file's bytes as they are, nothing when it is missing or `unreadable`; beside an
// unreadable file every journal counts as damaged.
FileJournals readFileJournals(const std::filesystem::path& file,
                              const std::optional<std::string>& base, bool unreadable,
                              const std::function<void(std::string_view record)>& apply);

// The writing side. One write at a time (its owner's grouped writes see to that) replaces the
// file or appends a record; a worker of its own makes the next journal ahead, its space written,
// and rewrites the file whole once a journal outgrows it, while new records go to the next one.
class JournaledFile {
  public:
    // The file as a journal begun on it will find it: its digest, and its bytes, asked for on
    // the worker when the file is rewritten (so a large file is not copied on a write's road).
    struct Base {
        std::string digest;
        std::size_t size = 0;
        std::function<std::string()> bytes;
    };

    // `found` are the journals the start read; the damaged ones are kept aside at the first
    // whole write. A journal is folded into the file once it holds more than `foldAfterBytes`
    // and more than the file.
    JournaledFile(JsonListFile& file, FileSystem& fileSystem, std::size_t foldAfterBytes,
                  const std::vector<FileJournals::Journal>& found, std::string logChannel);

    // The least space a journal is made ahead with, for every journal opened afterwards. Only
    // fuzz targets and tests, which open a journal per case, make it smaller.
    static constexpr std::size_t defaultLeastAheadBytes = std::size_t{1} << 20;
    static void setLeastAheadBytes(std::size_t bytes);
    ~JournaledFile();
    JournaledFile(const JournaledFile&) = delete;
    JournaledFile& operator=(const JournaledFile&) = delete;

    // The file replaced by `bytes` and a journal begun on it; false when that failed (logged).
    bool replaceWhole(const std::string& bytes);
    // Appends one record and flushes it. `base` gives the file as it is with every record
    // appended so far; it is asked for only when this record begins the next journal. False
    // when it failed (logged): then the next write must replace the file whole.
    bool append(std::string_view payload, const std::function<Base()>& base);
    // Whether the journal holds records the file does not.
    bool holdsRecords() const { return journalBytes_ > headerBytes_; }
    // Whether the file is no longer the one this journal wrote last (replaced by someone
    // else), as far as can be told while no fold is writing it.
    bool replacedElsewhere() const;

    // Ends the worker, dropping a fold or journal it had not begun; a last replaceWhole then
    // leaves the file whole, and removeJournal retires the journal.
    void stop();
    void removeJournal();

  private:
    struct OpenJournal {
        int fd = -1;
        std::uint64_t generation = 0;
        std::size_t bytes = 0;  // written ahead
    };
    struct Fold {
        std::function<std::string()> bytes;
        std::uint64_t generation;  // of the journal begun on these bytes
    };
    // Writes the file whole; on the worker or, with it idle, on the writer.
    bool writeFile(const std::string& bytes);

    // Removes the journals older than `generation`, but for the newest when `keepNewest` (which
    // is returned, to be reused); damaged ones found at opening are kept aside.
    std::optional<std::filesystem::path> removeJournalsBefore(std::uint64_t generation,
                                                              bool keepNewest);
    // Asks the worker for the next journal when this one is not presized or half way to its
    // switch: where the fold is due or its written space ends, whichever comes first.
    void wantNextJournal();
    std::size_t switchAt() const;
    // The next journal, `bytes` long and written (with zeros where it is new), its name on disk.
    void openNextJournal(std::optional<std::filesystem::path> reuse, std::size_t bytes);
    void work(std::stop_token stop);

    JsonListFile& file_;
    FileSystem& fileSystem_;
    std::size_t foldAfterBytes_;
    std::string logChannel_;

    // Kept by the write in flight (one at a time): the journal being appended to.
    OpenJournal journal_;
    std::string journalBase_;
    std::size_t journalBytes_ = 0;
    std::size_t headerBytes_ = 0;
    std::size_t fileBytes_ = 0;
    bool journalPresized_ = false;
    std::set<std::filesystem::path> keptAside_;  // damaged journals found at opening

    // Shared with the background worker, under `workMutex_`.
    mutable std::mutex workMutex_;
    std::condition_variable_any workChanged_;
    std::uint64_t nextGeneration_ = 1;
    bool nextWanted_ = false;
    bool stopped_ = false;  // the worker is gone: nothing is asked of it
    std::size_t nextBytes_ = 0;
    bool working_ = false;
    std::optional<OpenJournal> next_;                // a journal made ahead, its name on disk
    std::optional<std::filesystem::path> reusable_;  // a retired journal
    std::optional<Fold> fold_;
    std::optional<FileStamp> written_;  // the file as last written here
    std::jthread worker_;
};

}  // namespace velnor
