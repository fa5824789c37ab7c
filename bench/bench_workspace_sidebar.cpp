// The channel sidebar over a large workspace: 100 or 1,000 channels in 20 spaces, ten messages per
// channel (10,000 at the larger size), every tenth channel a direct conversation and every fifth a
// sub-channel. Measured: the sidebar tree under each filter and under a search text (aim under
// 2 ms at 1,000 channels), and selecting a channel of another space with the projections the
// conversation pane reads (aim under 5 ms). Both should grow linearly or better.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/workspace_store.h"

namespace {

using namespace velnor;

const Timestamp kWhen = timestampFromMillis(1'700'000'000'000);

struct Workspace {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kWhen};
    std::shared_ptr<WorkspaceStore> store;
    std::vector<Uuid> channelIDs;  // in creation order

    explicit Workspace(int channelCount) {
        store = WorkspaceStore::create(
            {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = EnvironmentPolicy::productionLike(),
             .clock = executor.clock()});
        const auto me = WorkspaceStore::stableMemberID("bench-user");
        store->setSignedInMember(
            WorkspaceMember{me, "Bench", "", WorkspaceMember::AvatarStyle::neutral,
                            WorkspaceMember::Presence::online, false, std::nullopt},
            std::nullopt);
        const int perSpace = channelCount / 20;
        const auto now = executor.clock().now();
        int n = 0;
        for (int s = 0; s < 20; ++s) {
            WorkspaceSpace space{Uuid::random(), "Space " + std::to_string(s), std::nullopt,
                                 kWhen + std::chrono::seconds(s)};
            std::vector<WorkspaceChannel> channels;
            std::map<Uuid, std::vector<WorkspaceMessage>> messages;
            std::optional<Uuid> lastRoot;
            for (int c = 0; c < perSpace; ++c, ++n) {
                const bool direct = n % 10 == 9;
                const bool child = !direct && n % 5 == 4 && lastRoot;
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
                channelIDs.push_back(channel.id);
                channels.push_back(std::move(channel));
            }
            store->installSpace(std::move(space), std::move(channels), messages);
        }
        for (std::size_t i = 0; i < channelIDs.size(); i += 7)
            store->togglePin(channelIDs[i]);
        for (std::size_t i = 3; i < channelIDs.size(); i += 11)
            store->archiveChannel(channelIDs[i]);
        executor.runUntilIdle();
    }
};

void BM_SidebarTree(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const auto filter = kAllSidebarFilters[static_cast<std::size_t>(state.range(1))];
    workspace.store->setSidebarFilter(filter);
    state.SetLabel(title(filter));
    std::size_t rows = 0;
    for (auto _ : state) {
        auto tree = workspace.store->sidebarChannelTree();
        rows = tree.size();
        benchmark::DoNotOptimize(tree);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SidebarTree)->ArgsProduct({{100, 1000}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);

// One keystroke: the search text changes and the tree is built again.
void BM_SidebarSearchKeystroke(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const std::string texts[] = {"caf", "cafe", "cafe ", "cafe p"};
    std::size_t i = 0;
    for (auto _ : state) {
        workspace.store->setSearchText(texts[i++ % 4]);
        auto tree = workspace.store->sidebarChannelTree();
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(BM_SidebarSearchKeystroke)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Opening a channel of another space, then what the pane and its header read.
void BM_SelectChannel(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    const auto& ids = workspace.channelIDs;
    const Uuid targets[] = {ids[1], ids[ids.size() - 2]};
    std::size_t i = 0;
    for (auto _ : state) {
        workspace.store->openChannel(targets[i++ % 2]);
        auto messages = workspace.store->selectedMessages();
        auto members = workspace.store->activeHeaderMembers();
        auto title = workspace.store->headerTitle();
        auto summary = workspace.store->selectedChannelShareSummary();
        auto tree = workspace.store->sidebarChannelTree();
        if (messages.empty())
            std::abort();
        benchmark::DoNotOptimize(members);
        benchmark::DoNotOptimize(title);
        benchmark::DoNotOptimize(summary);
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(BM_SelectChannel)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
