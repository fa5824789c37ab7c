#include "core/platform/storage/json_file_user_defaults.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

#include "core/foundation/log.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/json/json_thread_buffers.h"
#include "core/platform/json/json_value_conversion.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLargeFile = std::size_t{1} << 20;
// A text of a large file this long is kept as its literal until it is read.
constexpr std::size_t kLongText = std::size_t{256} << 10;

bool isJsonSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

}  // namespace

class JsonFileUserDefaults::LargeFile {
  public:
    LargeFile(fs::path path, OpenRegularFile opened)
        : path_(std::move(path)), fd_(std::move(opened.fd)), size_(opened.size) {}
    std::size_t size() const { return size_; }

    // Appends `count` bytes from `offset`. Throws FileError(read), also where the file ends
    // early: it was changed in place since it was measured.
    void read(std::size_t offset, std::size_t count, std::string& out) const {
        const std::size_t was = out.size();
        out.resize(was + count);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_.get(), out.data() + was + done, count - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                out.resize(was);
                throw FileError(FileErrorKind::read, path_,
                                n < 0 ? std::string("read: ") + std::strerror(errno)
                                      : std::string("the file ended before its measured size"));
            }
            done += static_cast<std::size_t>(n);
        }
    }

  private:
    fs::path path_;
    FileDescriptor fd_;
    std::size_t size_;
};

namespace {

// A large file seen through a window of its bytes that moves as it is read: the file is passed
// over without being held, and a literal of hundreds of megabytes costs the window's size in
// memory. Throws FileError.
class FileWindow {
  public:
    static constexpr auto npos = std::string_view::npos;

    template <typename File>
    explicit FileWindow(const File& file)
        : size_(file.size()),
          read_([&file](std::size_t offset, std::size_t count, std::string& out) {
              file.read(offset, count, out);
          }) {}

    std::size_t size() const { return size_; }
    char at(std::size_t pos) {
        if (pos < start_ || pos >= start_ + bytes_.size())
            fill(pos);
        return bytes_[pos - start_];
    }
    // The first quote at or after `from`, or npos.
    std::size_t findQuote(std::size_t from) {
        while (from < size_) {
            if (from < start_ || from >= start_ + bytes_.size())
                fill(from);
            const std::size_t offset = from - start_;
            if (const void* quote =
                    std::memchr(bytes_.data() + offset, '"', bytes_.size() - offset))
                return start_ +
                       static_cast<std::size_t>(static_cast<const char*>(quote) - bytes_.data());
            from = start_ + bytes_.size();
        }
        return npos;
    }
    std::string copy(std::size_t from, std::size_t count) {
        std::string out;
        if (from >= start_ && from + count <= start_ + bytes_.size())
            out.assign(bytes_, from - start_, count);
        else
            read_(from, count, out);
        return out;
    }

  private:
    static constexpr std::size_t kWindow = std::size_t{1} << 20;
    // A window starts a little before what was asked, where a look back (at the backslashes
    // before a quote) most likely goes next.
    static constexpr std::size_t kBehind = 64;

    void fill(std::size_t pos) {
        start_ = pos - std::min(pos, kBehind);
        bytes_.clear();
        read_(start_, std::min(kWindow, size_ - start_), bytes_);
    }

    std::size_t size_;
    std::function<void(std::size_t, std::size_t, std::string&)> read_;
    std::string bytes_;
    std::size_t start_ = 0;
};

// Past the closing quote of the literal that opens at `at`, or npos. Only the quotes are looked
// at (memchr), so a literal of hundreds of megabytes is passed at the speed of memory.
std::size_t literalEnd(FileWindow& t, std::size_t at) {
    std::size_t from = at + 1;
    while (from < t.size()) {
        const auto end = t.findQuote(from);
        if (end == FileWindow::npos)
            return end;
        std::size_t slashes = 0;
        while (end - slashes > at + 1 && t.at(end - slashes - 1) == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            return end + 1;
        from = end + 1;
    }
    return FileWindow::npos;
}

// Past the value that starts at `at`, or npos: a literal, a container whose brackets balance
// outside its literals, or a scalar up to the next delimiter. What it holds is the reader's to
// judge.
std::size_t valueEnd(FileWindow& t, std::size_t at) {
    const char first = t.at(at);
    if (first == '"')
        return literalEnd(t, at);
    if (first == '{' || first == '[') {
        std::size_t depth = 0;
        for (std::size_t k = at; k < t.size(); ++k) {
            const char c = t.at(k);
            if (c == '"') {
                k = literalEnd(t, k);
                if (k == FileWindow::npos)
                    return k;
                --k;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return k + 1;
            }
        }
        return FileWindow::npos;
    }
    std::size_t k = at;
    while (k < t.size()) {
        const char c = t.at(k);
        if (c == ',' || c == '}' || c == ']' || isJsonSpace(c))
            break;
        ++k;
    }
    return k;
}

// The suite as its file holds it: the object's indented form, each long literal as it stands.
template <typename Values>
std::string encodedSuite(const Values& values) {
    bool literals = false;
    for (const auto& entry : values)
        literals = literals || entry.second->isLiteral();
    if (!literals) {
        Json object = Json::object();
        for (const auto& [key, v] : values)
            object[key] = *v->json();
        return object.dump(2) + "\n";
    }
    std::string out = "{\n";
    bool first = true;
    for (const auto& [key, v] : values) {
        if (!std::exchange(first, false))
            out += ",\n";
        if (v->isLiteral()) {
            out += "  " + Json(key).dump() + ": ";
            v->appendText(out);
        } else {
            Json one = Json::object();
            one[key] = *v->json();
            const auto piece = one.dump(2);  // "{\n  <entry>\n}"
            out.append(piece, 2, piece.size() - 4);
        }
    }
    out += "\n}\n";
    return out;
}

Json readJson(std::string_view text) {
    const auto document = JsonDocument::parse(text);
    return toNlohmannJson(document.root());
}

bool isValidSuiteName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() > 200)
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

JsonFileUserDefaults::JsonFileUserDefaults(fs::path folder, std::string suiteName,
                                           FileSystem& fileSystem)
    : folder_(std::move(folder)), fileSystem_(fileSystem) {
    if (!isValidSuiteName(suiteName))
        throw std::invalid_argument("user defaults suite name is not a plain file name");
    file_ = folder_ / (suiteName + ".json");
    load();
}

std::string_view JsonFileUserDefaults::StoredValue::literal() const {
    std::call_once(literalOnce_, [this] {
        std::string bytes;
        // Room past the end for the JSON reader, which then reads the text where it lies.
        bytes.reserve(size_ + kJsonReadPadding);
        file_->read(offset_, size_, bytes);
        literal_ = std::move(bytes);
        literalRead_.store(true, std::memory_order_release);
    });
    return literal_;
}

const Json* JsonFileUserDefaults::StoredValue::json() const {
    if (!file_)
        return &json_;
    std::call_once(once_, [this] {
        try {
            const auto text = literal();
            // Nothing else may follow the text, as in the file, where what follows was judged.
            if (text.size() < 2 || text.front() != '"' || text.back() != '"')
                throw DecodingError("the file changed where the text was");
            json_ = readJson(text);
        } catch (const DecodingError& e) {
            reads_ = false;
            log::warning("defaults", "a long value of the settings file does not read ({})",
                         e.detail());
        } catch (const FileError& e) {
            reads_ = false;
            log::warning("defaults", "a long value of the settings file could not be read ({})",
                         e.detail());
        }
    });
    return reads_ ? &json_ : nullptr;
}

std::optional<std::string_view> JsonFileUserDefaults::StoredValue::plainText() const {
    if (!file_)
        return std::nullopt;
    const auto characters = literal().substr(1, size_ - 2);
    if (characters.find('\\') != std::string_view::npos)
        return std::nullopt;
    return characters;
}

std::optional<std::string> JsonFileUserDefaults::StoredValue::head(std::size_t count) const {
    if (!file_)
        return std::nullopt;
    count = std::min(count, size_ - 2);
    if (literalRead_.load(std::memory_order_acquire))
        return literal_.substr(1, count);
    std::string out;
    file_->read(offset_ + 1, count, out);
    return out;
}

void JsonFileUserDefaults::StoredValue::appendText(std::string& out) const {
    if (!file_)
        out += json_.dump();
    else if (literalRead_.load(std::memory_order_acquire))
        out += literal_;
    else
        // Read straight into the text written, not kept: a damaged value is written once, to
        // where it is kept aside, and then leaves the suite.
        file_->read(offset_, size_, out);
}

bool JsonFileUserDefaults::StoredValue::equals(const Json& other) const {
    if (!file_)
        return json_ == other;
    try {
        if (const auto plain = plainText())
            return other.is_string() && other.get_ref<const std::string&>() == *plain;
    } catch (const FileError&) {
        return false;
    }
    const auto* read = json();
    return read && *read == other;
}

bool JsonFileUserDefaults::loadEntries(const std::shared_ptr<const LargeFile>& file) {
    constexpr auto npos = FileWindow::npos;
    FileWindow t(*file);
    std::size_t i = 0;
    const auto skipSpace = [&] {
        while (i < t.size() && isJsonSpace(t.at(i)))
            ++i;
    };
    std::map<std::string, Stored, std::less<>> entries;
    try {
        skipSpace();
        if (i == t.size() || t.at(i) != '{')
            return false;
        ++i;
        skipSpace();
        if (i < t.size() && t.at(i) == '}') {
            ++i;
        } else {
            while (true) {
                if (i == t.size() || t.at(i) != '"')
                    return false;
                const auto keyEnd = literalEnd(t, i);
                if (keyEnd == npos)
                    return false;
                const Json key = readJson(t.copy(i, keyEnd - i));
                i = keyEnd;
                skipSpace();
                if (i == t.size() || t.at(i) != ':')
                    return false;
                ++i;
                skipSpace();
                if (i == t.size())
                    return false;
                const auto start = i;
                const auto end = valueEnd(t, start);
                if (end == npos || end == start)
                    return false;
                Stored value;
                if (t.at(start) == '"' && end - start >= kLongText)
                    value = std::make_shared<const StoredValue>(file, start, end - start);
                else
                    value =
                        std::make_shared<const StoredValue>(readJson(t.copy(start, end - start)));
                entries.insert_or_assign(key.get<std::string>(), std::move(value));
                i = end;
                skipSpace();
                if (i < t.size() && t.at(i) == ',') {
                    ++i;
                    skipSpace();
                    continue;
                }
                if (i < t.size() && t.at(i) == '}') {
                    ++i;
                    break;
                }
                return false;
            }
        }
        skipSpace();
        if (i != t.size())
            return false;
    } catch (const DecodingError&) {
        return false;
    }
    values_ = std::move(entries);
    return true;
}

void JsonFileUserDefaults::load() {
    if (const auto removed = removeStaleTemporaryFiles(file_))
        log::info("defaults", "removed {} unfinished write(s) of {}", removed, file_.string());
    std::optional<std::string> text;
    try {
        // A large file (a saved workspace) is passed over a window at a time and its long texts
        // are left in it, so the launch neither holds nor copies their megabytes.
        std::shared_ptr<const LargeFile> large;
        try {
            // Only a file of this user's, in folders no one else can change: a record another
            // user planted would be taken for this one's workspace.
            auto opened = openOwnFile(file_, std::size_t{1} << 30);
            if (opened.size >= kLargeFile)
                large = std::make_shared<const LargeFile>(file_, std::move(opened));
        } catch (const RegularFileError& e) {
            if (e.kind() == RegularFileErrorKind::missing)
                return;
            // Far larger than anything written here: damage, kept aside by its name alone (no
            // byte of it read), so the next save has its place.
            if (e.kind() == RegularFileErrorKind::tooLarge)
                return keepAsideUnread(e.detail());
            throw FileError(FileErrorKind::read, file_, e.detail());
        }
        if (large && loadEntries(large))
            return;
        // Not one object of entries, or a small file: the document reader below says what it is.
        text = readOwnFileIfPresent(file_);
    } catch (const FileError& e) {
        values_.clear();
        loadIssue_ = LoadIssue{LoadIssue::Kind::unreadable, e.detail(), std::nullopt};
        writesRefused_ = true;
        log::error("defaults", "settings file {} could not be read ({}); changes will not be saved",
                   file_.string(), e.detail());
        return;
    }
    if (!text)
        return;
    const std::size_t fileSize = text->size();

    std::string problem;
    try {
        // Read through the strict document reader, which reads as nlohmann does: a saved
        // workspace makes this file megabytes long, and nlohmann's own parser takes some ten
        // times as long over it.
        std::optional<JsonDocument> document;
        try {
            document.emplace(JsonDocument::parse(*text));
        } catch (const DecodingError&) {
            // What the general reader also takes (a leading byte-order mark) is a file this app
            // loaded before, not damage.
        }
        // The document holds its own copy of every string, so the text's buffer can become the
        // value of the saved workspace, the bulk of the file.
        Json parsed =
            document ? toNlohmannJson(document->root(), std::move(*text)) : parseJson(*text);
        if (parsed.is_object()) {
            for (auto& [key, v] : parsed.items())
                values_.emplace(key, std::make_shared<const StoredValue>(std::move(v)));
            // The parse of a file of megabytes (a saved workspace) grew this thread's buffers to
            // its size and copied its long text into them: let go, they serve what the launch
            // does next (decoding that workspace) instead of waiting for another such file.
            if (document && fileSize >= kLargeFile) {
                document.reset();
                releaseJsonThreadBuffers();
            }
            return;
        }
        problem = "top level is not an object";
    } catch (const DecodingError& e) {
        problem = e.detail();
    }

    keepAsideUnread(problem);
}

void JsonFileUserDefaults::keepAsideUnread(const std::string& problem) {
    LoadIssue issue{LoadIssue::Kind::corrupt, problem, std::nullopt};
    try {
        issue.preservedAt = moveAside(file_, "corrupt");
        log::warning("defaults", "settings file {} is damaged ({}); kept as {}, starting empty",
                     file_.string(), problem, issue.preservedAt->string());
    } catch (const FileError& e) {
        // It cannot be kept aside, so it must not be overwritten either.
        writesRefused_ = true;
        log::error("defaults", "settings file {} is damaged ({}) and could not be moved ({})",
                   file_.string(), problem, e.detail());
    }
    loadIssue_ = std::move(issue);
}

std::optional<JsonFileUserDefaults::LoadIssue> JsonFileUserDefaults::loadIssue() const {
    std::lock_guard lock(mutex_);
    return loadIssue_;
}

JsonFileUserDefaults::Stored JsonFileUserDefaults::stored(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : it->second;
}

std::optional<Json> JsonFileUserDefaults::value(std::string_view key) const {
    if (const auto v = stored(key))
        if (const auto* json = v->json())
            return *json;
    return std::nullopt;
}

std::optional<Bytes> JsonFileUserDefaults::data(std::string_view key) const {
    const auto v = stored(key);
    if (!v)
        return std::nullopt;
    try {
        if (const auto plain = v->plainText())
            return base64Decode(*plain, kJsonReadPadding);
    } catch (const FileError& e) {
        log::warning("defaults", "{} could not be read from the settings file ({})", key,
                     e.detail());
        return std::nullopt;
    }
    const auto* json = v->json();
    if (!json || !json->is_string())
        return std::nullopt;
    return base64Decode(json->get_ref<const std::string&>(), kJsonReadPadding);
}

std::optional<Bytes> JsonFileUserDefaults::dataHead(std::string_view key, std::size_t size) const {
    const auto v = stored(key);
    if (!v)
        return std::nullopt;
    // Whole groups of four characters from the front decode to whole groups of three bytes, as
    // they do inside the whole text; where these are not Base64, the whole is not.
    const std::size_t groups = (size + 2) / 3;
    std::optional<std::string> literalHead;
    try {
        // A literal's head is read alone: before its first escape it is the text it reads as.
        literalHead = v->head(groups * 4 + 4);
    } catch (const FileError& e) {
        log::warning("defaults", "{} could not be read from the settings file ({})", key,
                     e.detail());
        return std::nullopt;
    }
    std::string_view text;
    if (literalHead && literalHead->find('\\') == std::string::npos) {
        text = *literalHead;
    } else {
        const auto* json = v->json();
        if (!json || !json->is_string())
            return std::nullopt;
        text = json->get_ref<const std::string&>();
    }
    if (text.size() / 4 > groups)
        text = text.substr(0, groups * 4);
    auto head = base64Decode(text);
    if (head && head->size() > size)
        head->resize(size);
    return head;
}

template <typename Change>
void JsonFileUserDefaults::update(Change&& change) {
    std::map<std::string, Stored, std::less<>> values;
    std::string contents;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(mutex_);
        if (writesRefused_)
            throw UserDefaultsError(UserDefaultsErrorKind::unreadable,
                                    "settings file could not be read; refusing to replace it");
        // An unchanged suite needs no write, unless an earlier write failed and is still owed.
        if (!change(values_) && !unsavedChanges_)
            return;
        if (writesHeld_) {
            unsavedChanges_ = true;
            return;
        }
        values = values_;
        version = ++version_;
    }

    std::lock_guard writeLock(writeMutex_);
    // A later change already reached the disk with everything this one holds.
    if (version <= writtenVersion_)
        return;
    try {
        // Encoded outside the lock: a long text left in the file is read from it here.
        contents = encodedSuite(values);
        createPrivateDirectories(folder_);
        writeFileAtomically(file_, asBytes(contents), 0600, fileSystem_);
    } catch (const FileError& e) {
        std::lock_guard lock(mutex_);
        unsavedChanges_ = true;
        throw UserDefaultsError(UserDefaultsErrorKind::writeFailed, e.detail());
    }
    writtenVersion_ = version;
    std::lock_guard lock(mutex_);
    if (version == version_)
        unsavedChanges_ = false;
}

void JsonFileUserDefaults::setValue(std::string_view key, Json value) {
    if (value.is_null())
        return removeValue(key);
    requireStorable(value);
    update([&](auto& values) {
        const auto it = values.find(key);
        if (it != values.end() && it->second->equals(value))
            return false;
        values.insert_or_assign(std::string(key),
                                std::make_shared<const StoredValue>(std::move(value)));
        return true;
    });
}

void JsonFileUserDefaults::removeValue(std::string_view key) {
    update([&](auto& values) {
        const auto it = values.find(key);
        if (it == values.end())
            return false;
        values.erase(it);
        return true;
    });
}

void JsonFileUserDefaults::holdWrites() {
    std::lock_guard lock(mutex_);
    writesHeld_ = true;
}

void JsonFileUserDefaults::releaseHeldWrites() {
    {
        std::lock_guard lock(mutex_);
        if (!writesHeld_)
            return;
        writesHeld_ = false;
        if (writesRefused_)
            return;
    }
    // What was held, if anything, is written now.
    update([](auto&) { return false; });
}

JsonFileUserDefaults::~JsonFileUserDefaults() {
    try {
        releaseHeldWrites();
    } catch (const UserDefaultsError& e) {
        log::error("defaults", "settings held for a launch were not saved to {}: {}",
                   file_.string(), e.detail());
    }
}

std::optional<fs::path> JsonFileUserDefaults::keepValueAside(std::string_view key,
                                                             std::string_view name) {
    if (!isValidSuiteName(name))
        throw std::invalid_argument("a kept-aside value's name is not a plain file name");
    const Stored kept = stored(key);
    if (!kept)
        return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        if (writesRefused_)
            throw UserDefaultsError(UserDefaultsErrorKind::unreadable,
                                    "settings file could not be read; refusing to change it");
    }
    // Written whole under a name of its own, then renamed to the first free name, so that an
    // earlier copy is never replaced.
    const fs::path staging = folder_ / (file_.stem().string() + "." + std::string(name) + ".json");
    fs::path keptAt;
    try {
        createPrivateDirectories(folder_);
        std::string contents;
        contents.reserve(kept->isLiteral() ? kept->textSize() + 1 : 0);
        kept->appendText(contents);
        contents += '\n';
        writeFileAtomically(staging, asBytes(contents), 0600, fileSystem_);
        keptAt = moveAside(staging, "corrupt");
    } catch (const FileError& e) {
        std::error_code ignored;
        fs::remove(staging, ignored);
        throw UserDefaultsError(UserDefaultsErrorKind::writeFailed, e.detail());
    }
    try {
        update([&](auto& values) {
            const auto it = values.find(key);
            if (it == values.end() || it->second != kept)
                return false;
            values.erase(it);
            return true;
        });
    } catch (const UserDefaultsError& e) {
        // Kept all the same: the suite is ahead of its file, which its next write catches up.
        log::warning("defaults", "{} is kept at {}, but the settings file still holds it ({})", key,
                     keptAt.string(), e.detail());
    }
    return keptAt;
}

}  // namespace velnor
