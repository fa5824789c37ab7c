// The workspace menu and the header's members list at scale: 500 workspaces (with duplicated IDs
// the directory drops), 1,000 channel members of whom 50 agents run. Opening the menu builds its
// rows and notices (goal with the first frame: under 50 ms), the directory projection is linear,
// a keystroke in the create form's name under 2 ms, and a run starting or ending re-reads the
// members and changes one row.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/workspace_store_state.h"
#include "workspace/viewmodels/workspace_menu/workspace_header_view_model.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

namespace {

using namespace velnor;

TenantID<WorkspaceScope> nthID(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-000000000000", n);
    return TenantID<WorkspaceScope>(*Uuid::parse(text));
}

WorkspaceTenantNavigationContext context(int workspaces) {
    WorkspaceTenantNavigationContext c;
    c.tenant = {nthID(0), 2};
    c.currentWorkspace = {nthID(0), "Home", 1};
    for (int i = 1; i < workspaces; ++i)  // every tenth ID listed twice
        c.switchableWorkspaces.push_back(
            {nthID(i % 10 == 0 ? i - 1 : i), "Workspace " + std::to_string(i), 1});
    c.createAction = [](const CreateWorkspaceInput&, const std::string&) {
        return WorkspaceMountCommandResult::accepted();
    };
    c.switchAction = [](const TenantID<WorkspaceScope>&, std::int64_t) {
        return WorkspaceMountCommandResult::accepted();
    };
    return c;
}

class FixedSource final : public WorkspaceNavigationSource {
  public:
    std::optional<WorkspaceTenantNavigationContext> value = context(500);
    std::optional<WorkspaceTenantNavigationContext> navigationContext() const override {
        return value;
    }
    ObservationToken observe(std::function<void(AppSessionAspect)> callback) override {
        return changes.observe(std::move(callback));
    }
    Observable<AppSessionAspect> changes;
};

void BM_DirectoryProjection(benchmark::State& state) {
    const auto c = context(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SecureWorkspaceDirectoryProjection::of(c));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DirectoryProjection)->Arg(125)->Arg(250)->Arg(500)->Complexity()->Unit(
    benchmark::kMicrosecond);

void BM_OpenTheMenuOver500Workspaces(benchmark::State& state) {
    ManualMainExecutor executor;
    FixedSource source;
    WorkspaceMenuTriggerViewModel trigger({source, executor});
    for (auto _ : state) {
        trigger.toggle();  // opens: the rows and notices are built afresh
        trigger.dismiss(false);
    }
}
BENCHMARK(BM_OpenTheMenuOver500Workspaces)->Unit(benchmark::kMillisecond);

void BM_CreateFormKeystroke(benchmark::State& state) {
    WorkspaceCreateFormViewModel form([](const CreateWorkspaceInput&, const std::string&) {}, {});
    const QString names[] = {QStringLiteral("Orbit Labs"), QStringLiteral("Orbit Lab")};
    int i = 0;
    for (auto _ : state)
        form.setName(names[i++ % 2]);
}
BENCHMARK(BM_CreateFormKeystroke)->Unit(benchmark::kMicrosecond);

class Roster final : public WorkspaceHeaderStore {
  public:
    std::vector<WorkspaceMember> members;
    std::set<Uuid> running;
    Roster() {
        for (int i = 0; i < 1000; ++i) {
            WorkspaceMember m;
            m.id = Uuid::random();
            m.name = "Member " + std::to_string(i);
            m.role = "Role";
            m.isAgent = i % 20 == 0;  // 50 agents
            if (m.isAgent)
                running.insert(m.id);
            members.push_back(std::move(m));
        }
    }
    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return changes.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return state_; }
    const WorkspaceChannel* selectedChannel() const override { return nullptr; }
    ChannelIdentity channelIdentity(const WorkspaceChannel&) const override { return {}; }
    std::optional<WorkspaceMember> identityMember(const ChannelIdentity&) const override {
        return std::nullopt;
    }
    std::vector<WorkspaceMember> selectedChannelMembers() const override { return members; }
    std::optional<AgentRunActivity> activeRunForAgent(const std::optional<Uuid>& id) const override {
        if (!id || !running.contains(*id))
            return std::nullopt;
        return AgentRunActivity{};
    }
    bool isNewMessageActive() const override { return false; }
    bool motionEffectsActive() const override { return true; }
    bool isOverlayPresented(WorkspaceOverlay) const override { return false; }
    void setOverlayPresented(WorkspaceOverlay, bool) override {}
    void selectTab(WorkspaceTab) override {}
    void setSidebarCollapsed(bool) override {}
    Observable<WorkspaceStoreAspect> changes;

  private:
    WorkspaceStoreState state_;
};

void BM_ARunStartsAmong1000Members(benchmark::State& state) {
    auto roster = std::make_shared<Roster>();
    WorkspaceHeaderViewModel header(roster);
    const Uuid agent = roster->members[20].id;
    bool on = false;
    for (auto _ : state) {
        if ((on = !on))
            roster->running.erase(agent);
        else
            roster->running.insert(agent);
        roster->changes.notify(WorkspaceStoreAspect::agentRuns(agent));
    }
}
BENCHMARK(BM_ARunStartsAmong1000Members)->Unit(benchmark::kMicrosecond);

}  // namespace
