#include "core/platform/storage/json_file_user_defaults.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/foundation/log.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/json/json_thread_buffers.h"
#include "core/platform/json/json_value_conversion.h"
#include "core/platform/storage/atomic_file.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLargeFile = std::size_t{1} << 20;
// A text of a large file this long is kept as its literal until it is read.
constexpr std::size_t kLongText = std::size_t{256} << 10;

bool isJsonSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Past the closing quote of the literal that opens at `at`, or npos. Only the quotes are looked
// at (memchr), so a literal of hundreds of megabytes is passed at the speed of memory.
std::size_t literalEnd(std::string_view t, std::size_t at) {
    std::size_t from = at + 1;
    while (from < t.size()) {
        const void* quote = std::memchr(t.data() + from, '"', t.size() - from);
        if (!quote)
            return std::string_view::npos;
        const auto end = static_cast<std::size_t>(static_cast<const char*>(quote) - t.data());
        std::size_t slashes = 0;
        while (end - slashes > at + 1 && t[end - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            return end + 1;
        from = end + 1;
    }
    return std::string_view::npos;
}

// Past the value that starts at `at`, or npos: a literal, a container whose brackets balance
// outside its literals, or a scalar up to the next delimiter. What it holds is the reader's to
// judge.
std::size_t valueEnd(std::string_view t, std::size_t at) {
    if (t[at] == '"')
        return literalEnd(t, at);
    if (t[at] == '{' || t[at] == '[') {
        std::size_t depth = 0;
        for (std::size_t k = at; k < t.size(); ++k) {
            const char c = t[k];
            if (c == '"') {
                k = literalEnd(t, k);
                if (k == std::string_view::npos)
                    return k;
                --k;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return k + 1;
            }
        }
        return std::string_view::npos;
    }
    std::size_t k = at;
    while (k < t.size() && t[k] != ',' && t[k] != '}' && t[k] != ']' && !isJsonSpace(t[k]))
        ++k;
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
            out += v->text();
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

const Json* JsonFileUserDefaults::StoredValue::json() const {
    if (!file_)
        return &json_;
    std::call_once(once_, [this] {
        try {
            json_ = readJson(literal());
        } catch (const DecodingError& e) {
            reads_ = false;
            log::warning("defaults", "a long value of the settings file does not read ({})",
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

std::string JsonFileUserDefaults::StoredValue::text() const {
    return file_ ? std::string(literal()) : json_.dump();
}

bool JsonFileUserDefaults::StoredValue::equals(const Json& other) const {
    if (!file_)
        return json_ == other;
    if (const auto plain = plainText())
        return other.is_string() && other.get_ref<const std::string&>() == *plain;
    const auto* read = json();
    return read && *read == other;
}

bool JsonFileUserDefaults::loadEntries(std::shared_ptr<const std::string> file) {
    constexpr auto npos = std::string_view::npos;
    const std::string_view t = *file;
    std::size_t i = 0;
    const auto skipSpace = [&] {
        while (i < t.size() && isJsonSpace(t[i]))
            ++i;
    };
    std::map<std::string, Stored, std::less<>> entries;
    try {
        skipSpace();
        if (i == t.size() || t[i] != '{')
            return false;
        ++i;
        skipSpace();
        if (i < t.size() && t[i] == '}') {
            ++i;
        } else {
            while (true) {
                if (i == t.size() || t[i] != '"')
                    return false;
                const auto keyEnd = literalEnd(t, i);
                if (keyEnd == npos)
                    return false;
                const Json key = readJson(t.substr(i, keyEnd - i));
                i = keyEnd;
                skipSpace();
                if (i == t.size() || t[i] != ':')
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
                if (t[start] == '"' && end - start >= kLongText)
                    value = std::make_shared<const StoredValue>(file, start, end - start);
                else
                    value = std::make_shared<const StoredValue>(readJson(t.substr(start, end - start)));
                entries.insert_or_assign(key.get<std::string>(), std::move(value));
                i = end;
                skipSpace();
                if (i < t.size() && t[i] == ',') {
                    ++i;
                    skipSpace();
                    continue;
                }
                if (i < t.size() && t[i] == '}') {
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
        text = readFileIfPresent(file_);
    } catch (const FileError& e) {
        loadIssue_ = LoadIssue{LoadIssue::Kind::unreadable, e.detail(), std::nullopt};
        writesRefused_ = true;
        log::error("defaults", "settings file {} could not be read ({}); changes will not be saved",
                   file_.string(), e.detail());
        return;
    }
    if (!text)
        return;
    const std::size_t fileSize = text->size();
    if (fileSize >= kLargeFile) {
        auto file = std::make_shared<std::string>(std::move(*text));
        if (loadEntries(file))
            return;
        // Not one object of entries: the document reader below says what it is. Nothing holds
        // the text any more.
        text = std::move(*file);
    }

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
    if (const auto plain = v->plainText())
        return base64Decode(*plain, kJsonReadPadding);
    const auto* json = v->json();
    if (!json || !json->is_string())
        return std::nullopt;
    return base64Decode(json->get_ref<const std::string&>(), kJsonReadPadding);
}

std::optional<Bytes> JsonFileUserDefaults::dataHead(std::string_view key, std::size_t size) const {
    const auto v = stored(key);
    if (!v)
        return std::nullopt;
    std::string_view text;
    if (const auto plain = v->plainText()) {
        text = *plain;
    } else {
        const auto* json = v->json();
        if (!json || !json->is_string())
            return std::nullopt;
        text = json->get_ref<const std::string&>();
    }
    // Whole groups of four characters from the front decode to whole groups of three bytes, as
    // they do inside the whole text; where these are not Base64, the whole is not.
    const std::size_t groups = (size + 2) / 3;
    if (text.size() / 4 > groups)
        text = text.substr(0, groups * 4);
    auto head = base64Decode(text);
    if (head && head->size() > size)
        head->resize(size);
    return head;
}

template <typename Change>
void JsonFileUserDefaults::update(Change&& change) {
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
        contents = encodedSuite(values_);
        version = ++version_;
    }

    std::lock_guard writeLock(writeMutex_);
    // A later change already reached the disk with everything this one holds.
    if (version <= writtenVersion_)
        return;
    try {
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
        writeFileAtomically(staging, asBytes(kept->text() + "\n"), 0600, fileSystem_);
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
