#pragma once

// The backend row that holds one user's synced settings of one workspace, read and replaced by
// compare-and-swap over two PostgREST functions. Every answer is checked strictly; every failure
// becomes one ChannelSyncError. Apart from one resend with a refreshed token after a 401 nothing
// is retried here: retrying and merging belong to the store's sync engine.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/models/remote_user_state.h"
#include "core/models/tenant_id.h"
#include "core/platform/http/http_transport.h"
#include "core/services/auth/supabase_config.h"
#include "core/services/channel_sync/postgrest_transport.h"
#include "core/services/channel_sync/storage_snapshot_sync.h"
#include "core/services/user_state/legacy_user_state_reading.h"

namespace velnor {

class NoLegacyUserStateReader final : public LegacyUserStateReading {
  public:
    std::optional<RemoteUserState> readLegacyUserState(const std::string&,
                                                       std::stop_token) override {
        return std::nullopt;
    }
};

// The file in the "workspace-sync" bucket: at most 1 MiB of a version-1 state.
class SupabaseStorageLegacyUserStateReader final : public LegacyUserStateReading {
  public:
    SupabaseStorageLegacyUserStateReader(SupabaseConfig config,
                                         TenantID<WorkspaceScope> workspaceID,
                                         StorageAccessTokenProvider accessToken,
                                         std::shared_ptr<HttpTransport> http);
    std::optional<RemoteUserState> readLegacyUserState(const std::string& userID,
                                                       std::stop_token stop) override;

  private:
    SupabaseConfig config_;
    TenantID<WorkspaceScope> workspaceID_;
    StorageAccessTokenProvider accessToken_;
    std::shared_ptr<HttpTransport> http_;
};

// Both calls block, may run on any thread and concurrently, and throw ChannelSyncError (the
// legacy reader's errors pass through) and CancelledError.
class UserStateSyncing {
  public:
    virtual ~UserStateSyncing() = default;
    virtual VersionedRemoteUserState pullUserState(const std::string& userID,
                                                   std::stop_token stop) = 0;
    virtual UserStateCASResult compareAndSwapUserState(const std::string& userID,
                                                       const RemoteUserState& state,
                                                       std::int64_t expectedRevision,
                                                       std::stop_token stop) = 0;
};

struct UserStateSyncLimits {
    // Every request body sent and every answer body read: 1 MiB and 16 KiB.
    static constexpr std::size_t kMaxBodyBytes = 0x104000;
    // The JSON of one state.
    static constexpr std::size_t kMaxStateBytes = RemoteUserState::kMaxEncodedBytes;
    static constexpr std::int64_t kSupportedVersion = 1;
};

// A state fit to send or accept: version 1 and at most 1 MiB of JSON. Returns that JSON; throws
// ChannelSyncError malformedRemoteUserState or payloadTooLarge.
std::string validatedUserStateJson(const RemoteUserState& state);

// The answer of "get_user_workspace_state": exactly {found, revision, state}, found with a
// revision of at least 1 and a valid state, or not found at revision 0 with a null state. Throws
// ChannelSyncError malformedRemoteUserState or payloadTooLarge.
VersionedRemoteUserState decodeUserStateReadResponse(std::string_view body);
// The answer of "compare_and_swap_user_workspace_state" on its own, before it is held against the
// request. Throws as the read decoder.
UserStateCASResult decodeUserStateCASResponse(std::string_view body);

class SupabaseUserStateSyncRepository final : public UserStateSyncing {
  public:
    static constexpr std::string_view kReadFunction = "get_user_workspace_state";
    static constexpr std::string_view kCompareAndSwapFunction =
        "compare_and_swap_user_workspace_state";

    // `credentials.forceRefreshedAccessToken` may be empty: a 401 then ends the call.
    // `legacyStateReader` may be null: an empty row is then the answer.
    SupabaseUserStateSyncRepository(std::shared_ptr<PostgRESTTransport> transport,
                                    TenantID<WorkspaceScope> workspaceID,
                                    PostgRESTCredentials credentials,
                                    std::shared_ptr<LegacyUserStateReading> legacyStateReader);

    VersionedRemoteUserState pullUserState(const std::string& userID,
                                           std::stop_token stop) override;
    UserStateCASResult compareAndSwapUserState(const std::string& userID,
                                               const RemoteUserState& state,
                                               std::int64_t expectedRevision,
                                               std::stop_token stop) override;

  private:
    std::string perform(std::string_view function, std::string body, std::stop_token stop) const;

    std::shared_ptr<PostgRESTTransport> transport_;
    TenantID<WorkspaceScope> workspaceID_;
    PostgRESTCredentials credentials_;
    std::shared_ptr<LegacyUserStateReading> legacyStateReader_;
};

}  // namespace velnor
