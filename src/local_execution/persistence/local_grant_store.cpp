#include "local_execution/persistence/local_grant_store.h"

#include <nlohmann/json.hpp>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/json/json_document.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/text/text.h"
#include "local_execution/persistence/local_file_store.h"

namespace velnor {

namespace {

using K = LocalGrantStoreErrorKind;

void requireIdentifier(std::string_view id) {
    if (!isValidGrantIdentifier(id))
        throw LocalGrantStoreError(K::invalidIdentifier);
}

nlohmann::json syncJson(const LocalResourceGrant& g) {
    return {{"id", g.id},
            {"localResourceId", g.localResourceId},
            {"saltedRootHash", g.saltedRootHash},
            {"allowedModes", g.allowedModes},
            {"adapterAllowlist", g.adapterAllowlist},
            {"networkCeiling", g.networkCeiling},
            {"revision", g.revision},
            {"status", g.status}};
}

}  // namespace

bool isValidGrantIdentifier(std::string_view id) {
    if (!text::isValidUtf8(id))
        return false;
    // The length is in user-perceived characters: "e" and a combining accent count once.
    const std::size_t characters = text::graphemeCount(id);
    if (characters < 8 || characters > 64)
        return false;
    const std::u32string scalars = text::toCodePoints(id);
    for (char32_t c : scalars)
        if (c != U'-' && c != U'_' && !text::isAlphanumeric(c))
            return false;
    return true;
}

std::string encodeLocalResourceGrant(const LocalResourceGrant& grant) {
    nlohmann::json j = syncJson(grant);
    if (grant.bookmarkData)
        j["bookmarkData"] = base64Encode(*grant.bookmarkData);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

LocalResourceGrant decodeLocalResourceGrant(std::string_view json) {
    const auto document = JsonDocument::parse(json);
    const JsonValue root = document.root();
    requireObject(root, "grant");
    LocalResourceGrant g;
    g.id = required<std::string>(root, "id");
    g.localResourceId = required<std::string>(root, "localResourceId");
    g.saltedRootHash = required<std::string>(root, "saltedRootHash");
    g.allowedModes = required<std::vector<std::string>>(root, "allowedModes");
    g.adapterAllowlist = required<std::vector<std::string>>(root, "adapterAllowlist");
    g.networkCeiling = required<std::string>(root, "networkCeiling");
    g.revision = required<std::int64_t>(root, "revision");
    g.status = required<std::string>(root, "status");
    if (auto bookmark = optional<std::string>(root, "bookmarkData")) {
        auto bytes = base64Decode(*bookmark);
        if (!bytes)
            throw DecodingError("bookmarkData: not Base64");
        g.bookmarkData = std::move(*bytes);
    }
    return g;
}

void LocalGrantStore::save(const LocalResourceGrant& grant) {
    requireIdentifier(grant.id);
    createPrivateDirectories(directory_);
    local_files::writeRecordFile(directory_ / (grant.id + ".json"),
                                 encodeLocalResourceGrant(grant));
}

LocalResourceGrant LocalGrantStore::load(std::string_view id) {
    requireIdentifier(id);
    const auto file = directory_ / (std::string(id) + ".json");
    try {
        auto bytes = local_files::readRecordFile(file);
        if (!bytes)
            throw LocalGrantStoreError(K::notFound);
        return decodeLocalResourceGrant(*bytes);
    } catch (const LocalGrantStoreError&) {
        throw;
    } catch (const std::exception&) {
        local_files::quarantine(directory_, file);
        throw LocalGrantStoreError(K::corrupt);
    }
}

LocalResourceGrant LocalGrantStore::resolve(std::string_view id) {
    auto grant = load(id);
    if (!grant.isActive())
        throw LocalGrantStoreError(K::revoked);
    return grant;
}

void LocalGrantStore::revoke(std::string_view id) {
    auto grant = load(id);
    grant.status = "revoked";
    grant.revision += 1;
    save(grant);
}

std::string LocalGrantStore::syncSnapshot() {
    nlohmann::json list = nlohmann::json::array();
    std::error_code error;
    std::filesystem::directory_iterator it(directory_, error);
    if (!error) {
        std::vector<std::string> ids;
        for (const auto& entry : it)
            if (entry.path().extension() == ".json")
                ids.push_back(entry.path().stem().string());
        for (const auto& id : ids)
            list.push_back(syncJson(load(id)));
    }
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace velnor
