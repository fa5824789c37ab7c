#include "core/services/channel_sync/channel_sync_backend.h"

namespace velnor {

StorageAccessTokenProvider storageAccessToken(std::shared_ptr<AccessTokenProviding> tokens) {
    if (!tokens)
        tokens = std::make_shared<UnavailableAccessTokenProvider>();
    return [tokens](std::stop_token stop) -> std::optional<std::string> {
        try {
            return tokens->validAccessToken(AccessTokenProviding::minimumTTL, stop).reveal();
        } catch (const CancelledError&) {
            throw;
        } catch (...) {
            return std::nullopt;
        }
    };
}

ChannelSyncBackend ChannelSyncBackend::make(const SupabaseConfig& config,
                                            const TenantID<WorkspaceScope>& workspaceID,
                                            std::shared_ptr<AccessTokenProviding> tokens,
                                            std::shared_ptr<HttpTransport> http) {
    ChannelSyncBackend backend;
    backend.transport = std::make_shared<HttpPostgRESTTransport>(config, http);
    backend.repository = std::make_shared<SupabaseChannelMessageRepository>(
        backend.transport, PostgRESTCredentials::from(tokens));
    backend.channelSnapshots = std::make_shared<SupabaseStorageChannelSync>(
        config, workspaceID, storageAccessToken(tokens), http);
    backend.boardSnapshots = std::make_shared<SupabaseStorageBoardSync>(
        config, workspaceID, storageAccessToken(tokens), http);
    return backend;
}

}  // namespace velnor
