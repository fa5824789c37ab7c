#include "core/services/channel_sync/storage_snapshot_sync.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "core/models/issue_board_operations.h"
#include "core/platform/http/url.h"
#include "core/services/user_state/user_state_sync_repository.h"

namespace velnor {

namespace {

using Kind = ChannelSyncError::Kind;

// One authorised GET of an object. Returns the answer; nothing when it is a 404.
std::optional<HttpResponse> readObject(HttpTransport& http, const SupabaseConfig& config,
                                       const StorageAccessTokenProvider& accessToken,
                                       const std::string& url, std::stop_token stop) {
    const auto token = accessToken ? accessToken(stop) : std::nullopt;
    if (!token)
        throw ChannelSyncError(Kind::notSignedIn);
    HttpRequest request;
    request.url = url;
    request.timeout = std::chrono::seconds(60);
    request.headers.add("Authorization", "Bearer " + *token);
    request.headers.add("apikey", config.anonKey);
    auto response = http.send(request, stop);
    if (response.status == 404)
        return std::nullopt;
    if (!response.isSuccess())
        throw ChannelSyncError(response.status == 401 ? Kind::unauthorized : Kind::requestFailed);
    return response;
}

Timestamp fromMillis(double millis) {
    if (!std::isfinite(millis) || std::abs(millis) > 8.64e15)
        throw DecodingError("date out of range");
    return timestampFromMillis(static_cast<std::int64_t>(std::floor(millis)));
}

}  // namespace

// No wording: the caller turns each case into what the user reads, and logs name the case.
ChannelSyncError::ChannelSyncError(Kind kind)
    : Error(std::string(enumName(kind)), std::string()), kind_(kind) {}

std::string WorkspaceStoragePaths::workspacePrefix(const TenantID<WorkspaceScope>& workspaceID) {
    return "v2/workspaces/" + workspaceID.description();
}

std::optional<std::string> WorkspaceStoragePaths::channelSnapshot(
    const TenantID<WorkspaceScope>& workspaceID, const Uuid& channelID, std::uint64_t revision) {
    if (!isValidRevision(revision))
        return std::nullopt;
    return workspacePrefix(workspaceID) + "/channels/" + channelID.lowercaseString() +
           "/snapshots/" + std::to_string(revision) + ".json";
}

std::optional<std::string> WorkspaceStoragePaths::boardSnapshot(
    const TenantID<WorkspaceScope>& workspaceID, const Uuid& boardID, std::uint64_t revision) {
    if (!isValidRevision(revision))
        return std::nullopt;
    return workspacePrefix(workspaceID) + "/boards/" + boardID.lowercaseString() + "/snapshots/" +
           std::to_string(revision) + ".json";
}

std::string WorkspaceStoragePaths::userPreferences(const TenantID<WorkspaceScope>& workspaceID,
                                                   const Uuid& userID) {
    return workspacePrefix(workspaceID) + "/users/" + userID.lowercaseString() +
           "/preferences.json";
}

std::string WorkspaceStoragePaths::objectURL(const SupabaseConfig& config, std::string_view path) {
    std::string url = config.url;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/storage/v1/object/" + std::string(bucket) + "/" +
           percentEncode(path, UrlComponent::path);
}

bool ChannelSyncMerge::comesBefore(const WorkspaceMessage& a, const WorkspaceMessage& b) {
    // Upper-case UUID text orders as the bytes do, so the bytes stand in for the text.
    if (a.timestamp != b.timestamp)
        return a.timestamp < b.timestamp;
    return a.id < b.id;
}

std::vector<WorkspaceMessage> ChannelSyncMerge::merge(const std::vector<WorkspaceMessage>& local,
                                                      const std::vector<WorkspaceMessage>& remote) {
    // Index of each ID's surviving copy: remote first, then local, a later put replacing.
    std::unordered_map<Uuid, std::size_t> index;
    index.reserve(local.size() + remote.size());
    std::vector<const WorkspaceMessage*> kept;
    kept.reserve(local.size() + remote.size());
    const auto put = [&](const WorkspaceMessage& message) {
        const auto [it, inserted] = index.try_emplace(message.id, kept.size());
        if (inserted)
            kept.push_back(&message);
        else
            kept[it->second] = &message;
    };
    for (const auto& message : remote)
        put(message);
    for (const auto& message : local)
        put(message);
    std::ranges::stable_sort(kept, [](const WorkspaceMessage* a, const WorkspaceMessage* b) {
        return comesBefore(*a, *b);
    });
    std::vector<WorkspaceMessage> merged;
    merged.reserve(kept.size());
    for (const auto* message : kept)
        merged.push_back(*message);
    return merged;
}

bool ChannelSyncMerge::mergeInto(std::vector<WorkspaceMessage>& local,
                                 std::vector<WorkspaceMessage> remote) {
    const auto before = comesBefore;
    std::unordered_set<Uuid> held;
    held.reserve(local.size() + remote.size());
    for (const auto& message : local)
        held.insert(message.id);
    // Within the remote list the last copy of an ID wins.
    std::vector<WorkspaceMessage> added;
    added.reserve(remote.size());
    for (auto it = remote.rbegin(); it != remote.rend(); ++it)
        if (held.insert(it->id).second)
            added.push_back(std::move(*it));
    if (added.empty()) {
        if (std::ranges::is_sorted(local, before))
            return false;
        std::ranges::stable_sort(local, before);
        return true;
    }
    std::ranges::stable_sort(added, before);
    if (!std::ranges::is_sorted(local, before)) {
        local.insert(local.end(), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
        std::ranges::stable_sort(local, before);
        return true;
    }
    if (local.empty() || !before(added.front(), local.back())) {
        local.insert(local.end(), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
        return true;
    }
    std::vector<WorkspaceMessage> merged;
    merged.reserve(local.size() + added.size());
    std::merge(std::make_move_iterator(local.begin()), std::make_move_iterator(local.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::back_inserter(merged), before);
    local = std::move(merged);
    return true;
}

std::vector<WorkspaceMessage> decodeChannelSnapshot(JsonText body) {
    return decodeWorkspaceMessages(body);
}

BoardDocument BoardDocument::decode(std::string_view body) {
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object())
        throw DecodingError("a board document is an object");
    const auto columns = parsed.find("columns");
    const auto updatedAt = parsed.find("updatedAt");
    if (columns == parsed.end() || !columns->is_array() || updatedAt == parsed.end() ||
        !updatedAt->is_number())
        throw DecodingError("a board document has columns and updatedAt");
    BoardDocument document;
    try {
        document.columns = decodeIssueBoard(*columns);
    } catch (const DecodingError&) {
        throw;
    } catch (const std::exception& error) {
        throw DecodingError(error.what());
    }
    document.updatedAt = fromMillis(updatedAt->get<double>());
    return document;
}

SupabaseStorageChannelSync::SupabaseStorageChannelSync(SupabaseConfig config,
                                                       TenantID<WorkspaceScope> workspaceID,
                                                       StorageAccessTokenProvider accessToken,
                                                       std::shared_ptr<HttpTransport> http)
    : config_(std::move(config)),
      workspaceID_(workspaceID),
      accessToken_(std::move(accessToken)),
      http_(std::move(http)) {
    if (!http_)
        throw std::invalid_argument("SupabaseStorageChannelSync: an HTTP transport is required");
}

std::optional<RemoteUserState> SupabaseStorageChannelSync::readLegacyUserState(
    const std::string& userID, std::stop_token stop) {
    return SupabaseStorageLegacyUserStateReader(config_, workspaceID_, accessToken_, http_)
        .readLegacyUserState(userID, stop);
}

std::vector<WorkspaceMessage> SupabaseStorageChannelSync::pull(const Uuid& channelID,
                                                               std::stop_token stop) {
    const auto revision = revisionProvider_ ? revisionProvider_(channelID) : std::nullopt;
    if (!revision)
        return {};
    const auto path = WorkspaceStoragePaths::channelSnapshot(workspaceID_, channelID, *revision);
    if (!path)
        return {};
    const auto response = readObject(*http_, config_, accessToken_,
                                     WorkspaceStoragePaths::objectURL(config_, *path), stop);
    if (!response)
        return {};
    try {
        return decodeChannelSnapshot(response->body);
    } catch (const DecodingError&) {
        return {};  // an unreadable snapshot counts as empty: the local messages stay
    }
}

SupabaseStorageBoardSync::SupabaseStorageBoardSync(SupabaseConfig config,
                                                   TenantID<WorkspaceScope> workspaceID,
                                                   StorageAccessTokenProvider accessToken,
                                                   std::shared_ptr<HttpTransport> http,
                                                   std::optional<Uuid> boardID,
                                                   RevisionProvider revisionProvider)
    : config_(std::move(config)),
      workspaceID_(workspaceID),
      accessToken_(std::move(accessToken)),
      http_(std::move(http)),
      boardID_(boardID),
      revisionProvider_(std::move(revisionProvider)) {
    if (!http_)
        throw std::invalid_argument("SupabaseStorageBoardSync: an HTTP transport is required");
}

std::optional<BoardDocument> SupabaseStorageBoardSync::pull(std::stop_token stop) {
    if (!boardID_ || !revisionProvider_)
        return std::nullopt;
    const auto revision = revisionProvider_(*boardID_);
    if (!revision)
        return std::nullopt;
    const auto path = WorkspaceStoragePaths::boardSnapshot(workspaceID_, *boardID_, *revision);
    if (!path)
        return std::nullopt;
    const auto response = readObject(*http_, config_, accessToken_,
                                     WorkspaceStoragePaths::objectURL(config_, *path), stop);
    if (!response)
        return std::nullopt;
    try {
        return BoardDocument::decode(response->body);
    } catch (const DecodingError&) {
        return std::nullopt;  // the board held stays; an unreadable snapshot is never an empty one
    }
}

}  // namespace velnor
