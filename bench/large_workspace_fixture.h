/*
 * Builds a filled workspace store in its constructor, so a benchmark starts with a ready store and
 * the channel IDs to address it. One running channel number decides each channel's kind, parent
 * and age, so the shape repeats from run to run while the identifiers are random. The member is
 * signed in before the spaces are installed, and pins and archives follow, since they address
 * installed channels. The manual executor is then run until idle, before the constructor returns.
 */
#pragma once

// A large workspace for the benchmarks of the sidebar and the search overlay: channels in 20
// spaces, ten messages each, every tenth channel a direct conversation (one in two of them with
// the signed-in person), every fifth a sub-channel, some pinned and some archived.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor::bench {

inline const Timestamp kWhen = timestampFromMillis(1'700'000'000'000);

struct LargeWorkspace {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kWhen};
    std::shared_ptr<InMemoryWorkspaceStateRepository> repository =
        std::make_shared<InMemoryWorkspaceStateRepository>();
    // Declared after the executor, dates and repository it is created with: members are destroyed
    // in reverse order, so this pointer is released before them.
    std::shared_ptr<WorkspaceStore> store;
    std::vector<Uuid> channelIDs;  // in creation order

    explicit LargeWorkspace(int channelCount) {
        store = WorkspaceStore::create({.stateRepository = repository,
                                        .executor = executor,
                                        .dateProvider = dates,
                                        .environmentPolicy = EnvironmentPolicy::productionLike(),
                                        .initialSurface = WorkspaceSurface::workspace,
                                        .toastDuration = WorkspaceStore::kToastDuration,
                                        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                        .clock = executor.clock()});
        const auto me = WorkspaceStore::stableMemberID("bench-user");
        store->setSignedInMember(
            WorkspaceMember{me, "Bench", "", WorkspaceMember::AvatarStyle::neutral,
                            WorkspaceMember::Presence::online, false, std::nullopt},
            std::nullopt);
        // Integer division drops the remainder: 1,050 gives 52 per space and 1,040 in all, and a
        // count under 20 gives spaces without channels.
        const int perSpace = channelCount / 20;
        const auto now = executor.clock().now();
        int n = 0;
        for (int s = 0; s < 20; ++s) {
            WorkspaceSpace space{Uuid::random(), "Space " + std::to_string(s), std::nullopt,
                                 kWhen + std::chrono::seconds(s)};
            std::vector<WorkspaceChannel> channels;
            std::map<Uuid, std::vector<WorkspaceMessage>> messages;
            // Starts empty in each space, so a parent is never taken from another space.
            std::optional<Uuid> lastRoot;
            for (int c = 0; c < perSpace; ++c, ++n) {
                const bool direct = n % 10 == 9;
                // Numbers ending in 9 are direct, which leaves those ending in 4: channel 4 goes
                // under channel 3. With no earlier root in its space, such a channel becomes a
                // root itself.
                const bool child = !direct && n % 5 == 4 && lastRoot;
                // Ages step by 12 hours and wrap every 40 channels: 468 hours for channel 39, 0
                // for channel 40.
                const auto age = std::chrono::hours(n % 40 * 12);
                WorkspaceChannel channel(
                    Uuid::random(),
                    (direct ? "Caf\u00e9 partner " : "Channel ") + std::to_string(n),
                    direct ? WorkspaceChannel::Kind::directMessage
                           : WorkspaceChannel::Kind::channel,
                    now - age, now - age, n % 3, 4, false, std::nullopt, std::nullopt,
                    child ? lastRoot : std::nullopt, space.id);
                if (direct) {
                    WorkspaceChannel::IdentityRecord record;
                    // Channel 19 is with the signed-in member, channel 9 with a random identifier.
                    record.directMemberID = n % 20 == 19 ? me : Uuid::random();
                    record.sourceRawValue = "directMessage";
                    record.verifiedAt = kWhen;
                    channel.identity = record;
                } else if (!child) {
                    lastRoot = channel.id;
                }
                auto& list = messages[channel.id];
                for (int m = 0; m < 10; ++m) {
                    WorkspaceMessage message;
                    message.id = Uuid::random();
                    message.channelID = channel.id;
                    message.text =
                        "Message " + std::to_string(m) + " of channel " + std::to_string(n);
                    message.timestamp = now - age + std::chrono::minutes(m);
                    list.push_back(std::move(message));
                }
                // The ID is copied before the channel is moved from.
                channelIDs.push_back(channel.id);
                channels.push_back(std::move(channel));
            }
            store->installSpace(std::move(space), std::move(channels), messages);
        }
        // Indexes 0, 7 and 14 are pinned, 3, 14 and 25 archived, so index 14 and every 77th after
        // it go through both, pin first.
        for (std::size_t i = 0; i < channelIDs.size(); i += 7)
            store->togglePin(channelIDs[i]);
        for (std::size_t i = 3; i < channelIDs.size(); i += 11)
            store->archiveChannel(channelIDs[i]);
        executor.runUntilIdle();
    }
};

}  // namespace velnor::bench
