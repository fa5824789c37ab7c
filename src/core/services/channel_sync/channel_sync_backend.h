#pragma once

// Everything a mounted workspace needs to reach its channel messages and snapshots on the
// backend, built from the project's endpoint, the signed-in session and the HTTP layer. The
// composition builds one per mount and hands its parts to the workspace store:
//
//   auto backend = ChannelSyncBackend::make(config, workspaceID, tokens, http);
//   store->startChannelMessageSync({.repository = backend.repository,
//                                   .workspaceID = workspaceID});
//   store->startChannelSync(backend.channelSnapshots, std::chrono::seconds(5));
//   store->startBoardSync(backend.boardSnapshots, std::chrono::seconds(5));
//
// and stops them on unmount (stopChannelMessageSync, stopChannelSync, stopBoardSync; the store's
// tear-down stops them too). Messages the user sends reach the server through a
// ChannelMessageSessionPublisher given to the store when it is made.

#include <memory>

#include "core/platform/http/http_transport.h"
#include "core/services/auth/access_token_provider.h"
#include "core/services/channel_sync/channel_message_repository.h"
#include "core/services/channel_sync/storage_snapshot_sync.h"

namespace velnor {

struct ChannelSyncBackend {
    // Over a transport of its own, as every PostgREST client of a mount is.
    std::shared_ptr<SupabaseChannelMessageRepository> repository;
    // As the application wires them, with no revision or board known: they send nothing.
    std::shared_ptr<SupabaseStorageChannelSync> channelSnapshots;
    std::shared_ptr<SupabaseStorageBoardSync> boardSnapshots;

    static ChannelSyncBackend make(const SupabaseConfig& config,
                                   const TenantID<WorkspaceScope>& workspaceID,
                                   std::shared_ptr<AccessTokenProviding> tokens,
                                   std::shared_ptr<HttpTransport> http);
    // The same, the message repository over `messages`.
    static ChannelSyncBackend make(const SupabaseConfig& config,
                                   const TenantID<WorkspaceScope>& workspaceID,
                                   std::shared_ptr<AccessTokenProviding> tokens,
                                   std::shared_ptr<HttpTransport> http,
                                   std::shared_ptr<PostgRESTTransport> messages);
};

// The storage readers' token: the session's current one, none when nobody is signed in.
StorageAccessTokenProvider storageAccessToken(std::shared_ptr<AccessTokenProviding> tokens);

}  // namespace velnor
