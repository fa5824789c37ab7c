#pragma once

// The workspace store's link to the channel messages of a mounted workspace on the backend: the
// repository, a read cursor per channel, the directories that name the authors of server messages,
// and the bookkeeping of channel creation. One session lives from the start of sync to its stop;
// the composition starts it once a workspace with a backend is mounted:
//
//   store->startChannelMessageSync({.repository = repository, .workspaceID = workspace});
//   ...
//   store->stopChannelMessageSync();  // unmount; tear-down and a new start also stop it
//
// All fields are confined to the store's main thread; workers reach them only by hopping there.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/agents/agent_installation.h"
#include "core/models/workspace_member.h"
#include "core/platform/concurrency/shared_task.h"
#include "core/services/channel_sync/channel_message_repository.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/services/team_access/team_access_repository.h"
#include "core/stores/workspace/channel_message_publishing.h"
#include "core/stores/workspace/workspace_store_background.h"

namespace velnor {

class WorkspaceStore;

struct ChannelMessageSyncConfiguration {
    std::shared_ptr<ChannelMessageRepositing> repository;  // never null
    TenantID<WorkspaceScope> workspaceID;
    std::chrono::milliseconds interval{5000};
};

class ChannelMessageSyncSession {
  public:
    ChannelMessageSyncSession(ChannelMessageSyncConfiguration configuration,
                              std::optional<SecondaryNavigationTenant> tenant)
        : configuration(std::move(configuration)), tenant(tenant) {}

    const ChannelMessageSyncConfiguration configuration;
    // Where projection states are recorded; none records nothing.
    const std::optional<SecondaryNavigationTenant> tenant;

    std::map<Uuid, std::int64_t> cursors;
    std::map<Uuid, WorkspaceMember> authorDirectory;  // by authenticated user ID
    bool directoryLoaded = false;
    std::unordered_map<AgentInstallationID, AgentInstallationRecord> agentDirectory;
    bool agentDirectoryLoaded = false;
    // Asked for and not found: never the reason for another load in this session, so a workspace
    // with deleted installations does not reload the directory on every poll.
    std::unordered_set<AgentInstallationID> agentDirectoryMisses;
    std::map<Uuid, AgentInstallationID> agentAuthors;        // by message
    std::map<Uuid, AgentAuthorRejection> rejectedAgentRows;  // by message
    std::set<Uuid> ensuredChannels;
    std::set<Uuid> creationRefused;
    std::map<Uuid, SharedTask<bool>> ensureTasks;
    // Publications in flight, each under a key of its own: one message may be on its way more
    // than once (a retry beside an attempt not yet given up).
    std::map<Uuid, SharedTask<void>> publishTasks;
    std::size_t skippedRowCount = 0;  // server rows that could not be read, for diagnostics
    // A rate limit's retry time: no read before it.
    std::optional<Timestamp> notBefore;

    // The poll loop: the pass at work, and the ticket that tells a scheduled pass it still counts.
    StoreTask passTask;
    StoreTask pullTask;       // a read asked for outside the loop
    StoreTask directoryTask;  // a directory load asked for outside the loop
    std::uint64_t pollTicket = 0;
    bool isStopped = false;
};

// The publisher a mounted workspace's store sends through: it hands each message to the running
// session, which creates the channel on the server when needed and sends the message with its own
// ID as the client mutation ID. The session owns the publication, so its stop cancels it. Without
// a running session, or when its stop cut the publication short, a publish fails with offline
// (and is retried by the store).
class ChannelMessageSessionPublisher final : public ChannelMessagePublishing {
  public:
    bool isRemote() const override { return true; }
    void publish(const WorkspaceMessage& message, const Uuid& channelID,
                 std::stop_token stop) override;

    // The store attaches its session at start and detaches it at stop.
    void attach(std::weak_ptr<WorkspaceStore> store, std::shared_ptr<StoreHop> hop,
                std::shared_ptr<ChannelMessageSyncSession> session);
    void detach(const std::shared_ptr<ChannelMessageSyncSession>& session);

  private:
    std::mutex mutex_;
    std::weak_ptr<WorkspaceStore> store_;
    std::shared_ptr<StoreHop> hop_;
    std::shared_ptr<ChannelMessageSyncSession> session_;
};

}  // namespace velnor
