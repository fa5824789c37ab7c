#include "core/platform/storage/json_file_user_defaults.h"

#include <stdexcept>

#include "core/foundation/log.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/json/json_thread_buffers.h"
#include "core/platform/json/json_value_conversion.h"
#include "core/platform/storage/atomic_file.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLargeFile = std::size_t{1} << 20;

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
                values_.emplace(key, std::make_shared<const Json>(std::move(v)));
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
        return *v;
    return std::nullopt;
}

std::optional<Bytes> JsonFileUserDefaults::data(std::string_view key) const {
    const auto v = stored(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return base64Decode(v->get_ref<const std::string&>(), kJsonReadPadding);
}

std::optional<Bytes> JsonFileUserDefaults::dataHead(std::string_view key, std::size_t size) const {
    const auto v = stored(key);
    if (!v || !v->is_string())
        return std::nullopt;
    // Whole groups of four characters from the front decode to whole groups of three bytes, as
    // they do inside the whole text; where these are not Base64, the whole is not.
    std::string_view text = v->get_ref<const std::string&>();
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
        Json object = Json::object();
        for (const auto& [key, v] : values_)
            object[key] = *v;
        contents = object.dump(2) + "\n";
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
        if (it != values.end() && *it->second == value)
            return false;
        values.insert_or_assign(std::string(key), std::make_shared<const Json>(std::move(value)));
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
        writeFileAtomically(staging, asBytes(kept->dump() + "\n"), 0600, fileSystem_);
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
