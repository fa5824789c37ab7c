#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/storage/file_system.h"
#include "core/platform/storage/user_defaults.h"

namespace velnor {

// One suite kept as a JSON object in "<folder>/<suite>.json" (folder mode 0700, file mode 0600).
//
// The file is read once, at construction; a file of a megabyte or more (one that carries a saved
// workspace) stays open, and its long texts are read from it only when asked for. Every change
// rewrites it atomically (see writeFileAtomically), so a crash leaves the old or the new file,
// never a torn one. A file that is not a JSON object is moved aside to
// "<suite>.corrupt-<n>.json", reported through `loadIssue()` and the log, and the suite starts
// empty; it is never silently overwritten. A file that cannot be read at all is left alone and
// the suite refuses writes (UserDefaultsError unreadable) rather than replace it. Temporary files
// left by a process that died while writing are removed when the suite is opened.
//
// Reads touch the disk only for such a long text. Writers serialise on their own lock while
// writing, so readers never wait for the disk, and the last change always wins on disk. Values
// are held unchanging and shared, so a reader copies or decodes a large one (a saved workspace)
// outside the lock.
class JsonFileUserDefaults final : public UserDefaults {
  public:
    struct LoadIssue {
        enum class Kind { corrupt, unreadable };
        Kind kind;
        std::string detail;
        // Where a corrupt file was kept; nullopt if it could not be moved.
        std::optional<std::filesystem::path> preservedAt;
    };

    // `folder` is normally AppPaths::configFolder() ($XDG_CONFIG_HOME/velnor); it is created
    // (0700) at the first write. `suiteName` is a plain file name: letters, digits, '.', '_' and
    // '-', not starting with '.' (anything else is std::invalid_argument: suite names are
    // constants, not input).
    JsonFileUserDefaults(std::filesystem::path folder, std::string suiteName,
                         FileSystem& fileSystem = FileSystem::real());

    std::optional<Json> value(std::string_view key) const override;
    bool contains(std::string_view key) const override { return stored(key) != nullptr; }
    std::optional<Bytes> data(std::string_view key) const override;
    void setValue(std::string_view key, Json value) override;
    void removeValue(std::string_view key) override;
    // Written through the suite's file system; the value leaves the suite only if nobody
    // replaced it meanwhile.
    std::optional<std::filesystem::path> keepValueAside(std::string_view key,
                                                        std::string_view name) override;
    // The first `size` bytes (fewer where there are fewer) of what data(key) gives, decoded
    // from the head of the text alone: enough to see what a value of megabytes holds without
    // decoding it all. Nullopt where data(key) is, and also where that head is no Base64 text,
    // which the whole then is not either.
    std::optional<Bytes> dataHead(std::string_view key, std::size_t size) const;

    // Until released, changes take effect at once for every reader but reach the file only at
    // the release, together: a launch holds them while the suite may carry a damaged value of
    // megabytes that is about to be kept aside, so that no small change made meanwhile (a mark,
    // a window's place) writes that value out again on the launch's thread. One hold, however
    // often asked for; releasing a suite that is not held does nothing. The release throws
    // UserDefaultsError as setValue does when what was held cannot be written; it stays in
    // effect and the next write takes it along. A suite that goes while held writes what it
    // held.
    void holdWrites();
    void releaseHeldWrites();
    ~JsonFileUserDefaults() override;

    const std::filesystem::path& filePath() const { return file_; }
    std::optional<LoadIssue> loadIssue() const;

  private:
    // A large settings file, held open for its long texts (see StoredValue).
    class LargeFile;

    void load();
    // Moves the damaged file aside by renaming it and records why; when it cannot be moved, it
    // must not be overwritten either.
    void keepAsideUnread(const std::string& problem);
    // The top-level entries of a large file, each long text as a literal left where it lies;
    // false where the text is not one object of entries (the whole document reader then judges
    // it). Throws FileError where the file cannot be read.
    bool loadEntries(const std::shared_ptr<const LargeFile>& file);
    // Applies `change` to the map and writes the result. Requires no lock held.
    template <typename Change>
    void update(Change&& change);

    std::filesystem::path folder_;
    std::filesystem::path file_;
    FileSystem& fileSystem_;

    // A stored value: its JSON or, for a long text of a large file, the place of the text's
    // literal in that file, read (and then read into JSON) only when asked for. A launch on a
    // settings file whose saved workspace is hundreds of megabytes of damage then only passes
    // over that literal to find where it ends, holding none of it: its bytes are read where they
    // are used, off the launch thread (the workspace's writer keeps it aside).
    class StoredValue {
      public:
        explicit StoredValue(Json json) : json_(std::move(json)), isRead_(true) {}
        StoredValue(std::shared_ptr<const LargeFile> file, std::size_t offset, std::size_t size)
            : file_(std::move(file)), offset_(offset), size_(size) {}
        // Nullptr for a literal that does not read as a JSON text (as the whole file would not)
        // or cannot be read from its file.
        const Json* json() const;
        // A literal's characters when it holds no escape (the text it reads as); nothing for a
        // value read as JSON already. Throws FileError where the file cannot be read.
        std::optional<std::string_view> plainText() const;
        // Up to `count` of a literal's first characters, read alone; nothing for a value read as
        // JSON already. Throws FileError.
        std::optional<std::string> head(std::size_t count) const;
        // Appends the value as JSON text: a literal as the file holds it. Throws FileError.
        void appendText(std::string& out) const;
        bool isLiteral() const { return file_ != nullptr; }
        // A literal's length as the file holds it.
        std::size_t textSize() const { return size_; }
        bool equals(const Json& other) const;

      private:
        mutable std::once_flag once_;
        mutable Json json_;
        mutable bool isRead_ = false;
        mutable bool reads_ = true;
        // The literal's bytes, read once when its characters are asked for.
        std::string_view literal() const;
        mutable std::once_flag literalOnce_;
        mutable std::string literal_;
        mutable std::atomic<bool> literalRead_ = false;
        std::shared_ptr<const LargeFile> file_;
        std::size_t offset_ = 0;
        std::size_t size_ = 0;
    };
    using Stored = std::shared_ptr<const StoredValue>;
    // The value under `key`, or null; taken under the lock, read after it.
    Stored stored(std::string_view key) const;

    mutable std::mutex mutex_;  // guards everything below except writtenVersion_
    std::map<std::string, Stored, std::less<>> values_;
    std::optional<LoadIssue> loadIssue_;
    bool writesRefused_ = false;
    std::uint64_t version_ = 0;
    bool unsavedChanges_ =
        false;  // the last write failed or was held; the map is ahead of the file
    bool writesHeld_ = false;

    std::mutex writeMutex_;  // held across the disk write; guards writtenVersion_
    std::uint64_t writtenVersion_ = 0;
};

}  // namespace velnor
