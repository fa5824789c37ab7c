// The global search overlay over a large workspace: 1,000 channels in 20 spaces and 10,000
// messages (ten per channel), every tenth channel a direct conversation. Measured: one query over
// every channel the person may view and all their messages, from the typed text to the laid-out
// rows of the overlay (aim: first results under 16 ms), and the marks and excerpt of one row.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/workspace_search.h"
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

void BM_SearchOverlayQuery(benchmark::State& state) {
    Workspace workspace(static_cast<int>(state.range(0)));
    // A query found in many messages, one found in a few names, one found nowhere.
    const std::string queries[] = {"message 7", "caf\u00e9 partner 19", "zzzz"};
    const auto& query = queries[static_cast<std::size_t>(state.range(1))];
    state.SetLabel(query);
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto results = workspace_search::search(*workspace.store, query, true);
        const auto layout =
            workspace_search::layout(results, workspace_search::Scope::all, false, false);
        rows = layout.rows.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SearchOverlayQuery)
    ->ArgsProduct({{100, 1000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_SearchRowTexts(benchmark::State& state) {
    const std::string text =
        "We moved the caf\u00e9 review to Thursday; the CAFE budget and the cafe menu are in the "
        "shared folder, and the caf\u00e9 partner signs on Friday.";
    for (auto _ : state) {
        auto marks = workspace_search::highlights(text, "cafe");
        auto excerpt = workspace_search::snippet(text, "cafe", 58);
        benchmark::DoNotOptimize(marks);
        benchmark::DoNotOptimize(excerpt);
    }
}
BENCHMARK(BM_SearchRowTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
