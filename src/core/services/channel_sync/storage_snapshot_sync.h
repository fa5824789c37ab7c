#pragma once

// The backend storage bucket "workspace-sync": its object layout, the errors of reading it, and
// the readers of channel and board snapshots. The client only reads the bucket; its pushes do
// nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/error.h"
#include "core/foundation/timestamp.h"
#include "core/models/issue_board.h"
#include "core/models/tenant_id.h"
#include "core/models/workspace_message.h"
#include "core/platform/http/http_transport.h"
#include "core/services/auth/supabase_config.h"
#include "core/services/user_state/legacy_user_state_reading.h"

namespace velnor {

struct WorkspaceStoragePaths {
    static constexpr std::string_view bucket = "workspace-sync";
    static constexpr std::uint64_t maxRevision = 9'999'999'999'999'999'999ULL;

    static bool isValidRevision(std::uint64_t revision) {
        return revision >= 1 && revision <= maxRevision;
    }
    static std::string workspacePrefix(const TenantID<WorkspaceScope>& workspaceID);
    static std::optional<std::string> channelSnapshot(const TenantID<WorkspaceScope>& workspaceID,
                                                      const Uuid& channelID,
                                                      std::uint64_t revision);
    static std::optional<std::string> boardSnapshot(const TenantID<WorkspaceScope>& workspaceID,
                                                    const Uuid& boardID, std::uint64_t revision);
    static std::string userPreferences(const TenantID<WorkspaceScope>& workspaceID,
                                       const Uuid& userID);
    // The base URL, "storage/v1/object/workspace-sync/" and the path.
    static std::string objectURL(const SupabaseConfig& config, std::string_view path);
};

class ChannelSyncError : public Error {
  public:
    enum class Kind {
        notSignedIn,
        unauthorized,
        requestFailed,
        objectNotAddressable,
        payloadTooLarge,
        malformedRemoteUserState,
    };

    explicit ChannelSyncError(Kind kind);
    Kind kind() const noexcept { return kind_; }
    // The case's name alone ("notSignedIn", "payloadTooLarge", ...), for logs.
    const char* what() const noexcept override { return code().c_str(); }

  private:
    Kind kind_;
};

constexpr auto enumNames(ChannelSyncError::Kind) {
    using K = ChannelSyncError::Kind;
    return std::array{std::pair{K::notSignedIn, "notSignedIn"},
                      std::pair{K::unauthorized, "unauthorized"},
                      std::pair{K::requestFailed, "requestFailed"},
                      std::pair{K::objectNotAddressable, "objectNotAddressable"},
                      std::pair{K::payloadTooLarge, "payloadTooLarge"},
                      std::pair{K::malformedRemoteUserState, "malformedRemoteUserState"}};
}

// The pure merge of a pulled message list with the local one: one message per ID (the local copy
// winning, within a list the last one), oldest first, equal times by the ID's upper-case text.
struct ChannelSyncMerge {
    // The merged order: older first, equal times by ID.
    static bool comesBefore(const WorkspaceMessage& a, const WorkspaceMessage& b);
    static std::vector<WorkspaceMessage> merge(const std::vector<WorkspaceMessage>& local,
                                               const std::vector<WorkspaceMessage>& remote);
    // The same merge in place, for a channel's held list: `remote` messages whose ID `local`
    // already holds are dropped, the rest are merged in, and the list ends oldest first even when
    // nothing was added. Cheap when the new messages are the newest, as a page read after a
    // cursor is. False when the list is as it was.
    static bool mergeInto(std::vector<WorkspaceMessage>& local,
                          std::vector<WorkspaceMessage> remote);
};

// A channel snapshot's text: a JSON array of messages, dates as milliseconds since 1970. Throws
// DecodingError for anything else.
std::vector<WorkspaceMessage> decodeChannelSnapshot(JsonText body);

struct BoardDocument {
    std::vector<IssueColumn> columns;
    Timestamp updatedAt{};

    // {"columns": [...], "updatedAt": <ms since 1970>}; both required. Throws DecodingError.
    static BoardDocument decode(std::string_view body);
    bool operator==(const BoardDocument&) const = default;
};

// Both block, throw ChannelSyncError, HttpError (the transport's own failure, unchanged) and
// CancelledError.
class ChannelSyncing {
  public:
    virtual ~ChannelSyncing() = default;
    virtual void push(const Uuid& channelID, const std::vector<WorkspaceMessage>& messages,
                      std::stop_token stop) = 0;
    virtual std::vector<WorkspaceMessage> pull(const Uuid& channelID, std::stop_token stop) = 0;
};

class BoardSyncing {
  public:
    virtual ~BoardSyncing() = default;
    virtual void push(const BoardDocument& document, std::stop_token stop) = 0;
    virtual std::optional<BoardDocument> pull(std::stop_token stop) = 0;
};

// The signed-in user's token; none when nobody is signed in. Blocks; callable on any thread.
using StorageAccessTokenProvider = std::function<std::optional<std::string>(std::stop_token)>;

// Also reads the user's legacy settings file of the same workspace folder.
class SupabaseStorageChannelSync final : public ChannelSyncing, public LegacyUserStateReading {
  public:
    static constexpr std::string_view bucket = WorkspaceStoragePaths::bucket;
    static constexpr bool clientSnapshotWritesEnabled = false;
    // The revision to read for a channel; none reads nothing.
    using RevisionProvider = std::function<std::optional<std::uint64_t>(const Uuid&)>;

    SupabaseStorageChannelSync(SupabaseConfig config, TenantID<WorkspaceScope> workspaceID,
                               StorageAccessTokenProvider accessToken,
                               std::shared_ptr<HttpTransport> http);

    // Each field may be replaced between calls; a call in progress is not the place to do it.
    void setConfig(SupabaseConfig config) { config_ = std::move(config); }
    void setWorkspaceID(TenantID<WorkspaceScope> workspaceID) { workspaceID_ = workspaceID; }
    void setAccessTokenProvider(StorageAccessTokenProvider accessToken) {
        accessToken_ = std::move(accessToken);
    }
    void setSnapshotRevisionProvider(RevisionProvider provider) {
        revisionProvider_ = std::move(provider);
    }

    void push(const Uuid&, const std::vector<WorkspaceMessage>&, std::stop_token) override {}
    // Empty when no revision is known, the snapshot does not exist (404) or cannot be read.
    std::vector<WorkspaceMessage> pull(const Uuid& channelID, std::stop_token stop) override;
    // Nothing for 404; objectNotAddressable for a user ID that is not a UUID (before any token
    // is asked for), payloadTooLarge over 1 MiB, malformedRemoteUserState for anything but a
    // version-1 state.
    std::optional<RemoteUserState> readLegacyUserState(const std::string& userID,
                                                       std::stop_token stop) override;

  private:
    SupabaseConfig config_;
    TenantID<WorkspaceScope> workspaceID_;
    StorageAccessTokenProvider accessToken_;
    std::shared_ptr<HttpTransport> http_;
    RevisionProvider revisionProvider_ = [](const Uuid&) { return std::nullopt; };
};

class SupabaseStorageBoardSync final : public BoardSyncing {
  public:
    using RevisionProvider = std::function<std::optional<std::uint64_t>(const Uuid&)>;

    SupabaseStorageBoardSync(SupabaseConfig config, TenantID<WorkspaceScope> workspaceID,
                             StorageAccessTokenProvider accessToken,
                             std::shared_ptr<HttpTransport> http,
                             std::optional<Uuid> boardID = std::nullopt,
                             RevisionProvider revisionProvider = {});

    // Each field may be replaced between calls; a call in progress is not the place to do it.
    void setConfig(SupabaseConfig config) { config_ = std::move(config); }
    void setWorkspaceID(TenantID<WorkspaceScope> workspaceID) { workspaceID_ = workspaceID; }
    void setAccessTokenProvider(StorageAccessTokenProvider accessToken) {
        accessToken_ = std::move(accessToken);
    }
    void setBoardID(std::optional<Uuid> boardID) { boardID_ = boardID; }
    void setSnapshotRevisionProvider(RevisionProvider provider) {
        revisionProvider_ = std::move(provider);
    }

    void push(const BoardDocument&, std::stop_token) override {}
    // None without a board or revision, for 404 and for a body that cannot be read.
    std::optional<BoardDocument> pull(std::stop_token stop) override;

  private:
    SupabaseConfig config_;
    TenantID<WorkspaceScope> workspaceID_;
    StorageAccessTokenProvider accessToken_;
    std::shared_ptr<HttpTransport> http_;
    std::optional<Uuid> boardID_;
    RevisionProvider revisionProvider_;
};

}  // namespace velnor
