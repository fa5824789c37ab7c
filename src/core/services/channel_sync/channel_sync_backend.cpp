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
    auto messages = std::make_shared<HttpPostgRESTTransport>(config, http);
    return make(config, workspaceID, std::move(tokens), std::move(http), std::move(messages));
}

ChannelSyncBackend ChannelSyncBackend::make(const SupabaseConfig& config,
                                            const TenantID<WorkspaceScope>& workspaceID,
                                            std::shared_ptr<AccessTokenProviding> tokens,
                                            std::shared_ptr<HttpTransport> http,
                                            std::shared_ptr<PostgRESTTransport> messages) {
    ChannelSyncBackend backend;
    backend.repository = std::make_shared<SupabaseChannelMessageRepository>(
        std::move(messages), PostgRESTCredentials::from(tokens));
    backend.channelSnapshots = std::make_shared<SupabaseStorageChannelSync>(
        config, workspaceID, storageAccessToken(tokens), http);
    backend.boardSnapshots = std::make_shared<SupabaseStorageBoardSync>(
        config, workspaceID, storageAccessToken(tokens), http);
    return backend;
}

}  // namespace velnor
