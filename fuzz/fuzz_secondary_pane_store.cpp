// Random sequences of the secondary pane's commands, fences and selection events through the
// workspace store's operations. After every step: one tenant across all parts, each selection on
// its own list, and a refused step leaves the stored presentation exactly as it was.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/workspace_store.h"
#include "tests/core/stores/workspace/agent_installation_fixture.h"

namespace {

using namespace velnor;
using Anchor = SecondaryFocusAnchor;
using Surface = SecondaryFocusSurface;
using Row = SecondaryRowIdentity;
using Command = SecondaryNavigationCommand;
using Availability = SecondaryFocusCandidateAvailability;

// Traps instead of using assert, which a build with NDEBUG would drop.
void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Turns the input into a stream of small choices, one byte per choice. Adding, removing or
// reordering a draw shifts the meaning of every later byte, so stored inputs then replay as
// different sequences.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    // Past the end this gives 0 without moving on, so a step begun on the last byte still
    // completes: its remaining picks are 0 and its flags false.
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    // Needs a non-zero n. The byte is reduced by remainder, so with n = 13 a byte of 27 picks 1.
    std::size_t pick(std::size_t n) { return next() % n; }
    bool flag() { return next() & 1; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The index goes into the last byte, plus one so that agent(0) is not the nil id. Rows,
// activations and the installed members all take their ids from here, which is what lets a random
// row name an agent the store really has.
AgentInstallationID agent(std::size_t n) {
    Uuid::Bytes bytes{};
    bytes[15] = static_cast<std::uint8_t>(n + 1);
    return AgentInstallationID(Uuid(bytes));
}
ConnectorID connector(std::size_t n) {
    static const char* names[] = {"gmail", "slack", "notion"};
    // Dereferenced unchecked, so a name added to the list must be one that ConnectorID::parse
    // accepts.
    return *ConnectorID::parse(names[n % 3]);
}
ExtensionSelection extension(std::size_t n) {
    // Odd n gives a skill and even n a plugin, both at the same version, so the two selections
    // differ in kind as well as in identifier.
    const auto version = *SemanticVersion::parse("1.0.0");
    return n % 2 ? ExtensionSelection::skill(*SkillID::parse("s"), version)
                 : ExtensionSelection::plugin(*PluginID::parse("p"), version);
}
// Sets the first byte where agent() sets the last, so a readiness id never equals an agent's id.
// With only two values drawn, a later ContentReady or ContentFailed often names the id an earlier
// step used.
SecondaryFocusReadinessID readiness(std::size_t n) {
    Uuid::Bytes bytes{};
    bytes[0] = static_cast<std::uint8_t>(n + 1);
    return {Uuid(bytes)};
}

Row row(FuzzInput& in) {
    switch (in.pick(4)) {
        case 0:
            return Row::agentInstallation(agent(in.pick(2)));
        case 1:
            return Row::agentUsageSummary(agent(in.pick(2)));
        case 2:
            return Row::connector(connector(in.pick(3)));
        default:
            return Row::extensionSelection(extension(in.pick(2)));
    }
}

// The anchor is drawn without regard to what the store is showing, so many name a surface or row
// that is not on screen.
Anchor anchor(FuzzInput& in) {
    switch (in.pick(6)) {
        case 0:
            return Anchor::control(
                *SecondaryFocusControlID::parse(in.flag() ? "rail:connectors" : "settings:x"));
        case 1:
            return Anchor::forRow(row(in));
        case 2:
            return Anchor::heading(in.flag()
                                       ? Surface::connectors()
                                       : Surface::primary(SecondaryPrimaryDestination::files()));
        case 3:
            return Anchor::primaryList(Surface::primary(SecondaryPrimaryDestination::agents()));
        case 4:
            return Anchor::search(SecondarySearchRoot::connectors());
        default:
            return Anchor::forRail(SecondaryPrimaryRailControl::files);
    }
}

std::optional<SecondaryFocusCandidate> candidate(FuzzInput& in) {
    if (in.flag())
        return std::nullopt;
    // A braced list is evaluated left to right, so the anchor's bytes are read before the
    // availability byte.
    return SecondaryFocusCandidate{anchor(in), static_cast<Availability>(in.pick(5))};
}

// Gives a copy of the current fence that is at most one change away from it. Picks 0 to 2 make it
// one route ahead, one route behind or one mount ahead; picks 3 to 5 leave it as it is, so about
// half of the steps carry a matching fence and get past that test.
SecondaryNavigationFence fenceNear(const SecondaryNavigationFence& current, FuzzInput& in) {
    auto fence = current;
    switch (in.pick(6)) {
        case 0:
            fence.routeGeneration.rawValue += 1;
            break;
        case 1:
            fence.routeGeneration.rawValue -= 1;
            break;
        case 2:
            fence.tenant.mountGeneration += 1;
            break;
        default:
            break;
    }
    return fence;
}

// Builds the surroundings a command is judged in. Picks 3 to 5 leave the top layer at its default,
// and each focus candidate is drawn on its own, so any mix of present and absent ones can occur.
// The separate statements fix the order in which bytes are consumed.
SecondaryCommandContext context(const SecondaryNavigationFence& current, FuzzInput& in) {
    SecondaryCommandContext c{};
    switch (in.pick(6)) {
        case 0:
            c.topLayer = SecondaryTopLayer::dismissible(SecondaryDismissibleLayer::menu,
                                                        *SecondaryFocusControlID::parse("menu"));
            break;
        case 1:
            c.topLayer = SecondaryTopLayer::of(SecondaryTopLayer::Kind::irreversibleConfirmation);
            break;
        case 2:
            c.topLayer = SecondaryTopLayer::of(SecondaryTopLayer::Kind::settings);
            break;
        default:
            break;
    }
    c.focus.fence = fenceNear(current, in);
    c.focus.opener = candidate(in);
    c.focus.row = candidate(in);
    c.focus.surfaceDefault = candidate(in);
    c.focus.rail = candidate(in);
    c.focus.search = candidate(in);
    c.focus.retry = candidate(in);
    c.reduceMotion = in.flag();
    return c;
}

// Commands are chosen without asking whether they suit the state, since refused ones are needed to
// test that a refusal changes nothing. Only the return from settings looks at the presentation p.
Command command(FuzzInput& in, const TenantPresentationState& p) {
    switch (in.pick(13)) {
        case 0:
            return Command{Command::Back{}};
        case 1:
            return Command{Command::Escape{}};
        case 2:
            return Command{Command::CloseRoot{}};
        case 3:
            return Command{Command::CloseDetail{}};
        case 4:
            return Command{Command::FocusLocalSearch{}};
        case 5:
            return Command{
                Command::RecordFocusChange{{anchor(in), static_cast<Availability>(in.pick(2))}}};
        case 6:
            return Command{Command::MoveRow{SecondaryArrowDirection::down,
                                            {anchor(in), Availability::enabled}}};
        // The extension byte is drawn first even when the next pick replaces the activation with a
        // passport or a usage view.
        case 7: {
            SecondaryRowActivation activation =
                SecondaryRowActivation::selectExtension(extension(in.pick(2)));
            switch (in.pick(3)) {
                case 0:
                    activation = SecondaryRowActivation::openPassport(
                        agent(in.pick(2)), AgentPassportTab::overview,
                        SecondaryPrimaryDestination::agents(),
                        *SecondaryFocusControlID::parse("a"));
                    break;
                case 1:
                    activation = SecondaryRowActivation::showUsage(agent(in.pick(2)),
                                                                   AgentUsageRange::days30);
                    break;
                default:
                    break;
            }
            return Command{Command::ActivateFocusedRow{SecondaryRowActivationTrigger::enter,
                                                       activation, Availability::enabled,
                                                       readiness(in.pick(2))}};
        }
        case 8:
            return Command{Command::ContentReady{readiness(in.pick(2))}};
        case 9:
            return Command{Command::ContentFailed{readiness(in.pick(2)),
                                                  SecondaryTerminalFailureReason::failed, in.flag(),
                                                  *SecondaryFocusControlID::parse("retry")}};
        case 10:
            return Command{Command::HandoffToSettings{
                SecondarySettingsDestination::connectors, std::nullopt,
                *SecondaryFocusControlID::parse("s"), readiness(in.pick(2))}};
        case 11: {
            const auto& shown = p.navigation().activeDestination;
            // A validated return can only name the destination now active. With none active the
            // flag is not drawn at all, and the next byte picks the failure reason.
            if (shown && in.flag())
                return Command{Command::SettingsBackToApp{
                    SecondarySettingsReturnValidation::validated(*shown)}};
            return Command{Command::SettingsBackToApp{SecondarySettingsReturnValidation::invalid(
                static_cast<SecondarySettingsReturnFailure>(in.pick(8)))}};
        }
        // Reached by pick 12 alone. Once it is applied, the rest of the sequence runs against a
        // retired presentation.
        default:
            return Command{Command::InvalidateTenant{}};
    }
}

// Holds after any step, applied or refused. The navigation, the focus and both selections each
// carry their own copy of the tenant, so an operation that updates one part and forgets another
// shows up here.
void checkComposition(const WorkspaceStore& store) {
    const auto& p = store.tenantPresentation();
    if (!p)
        return;
    const auto& t = p->tenant();
    check(p->navigation().tenant == t && p->focus().tenant == t &&
          p->connectorSelection().context.tenant == t &&
          p->extensionSelection().context.tenant == t);
    check(p->connectorSelection().context.scope == TenantPresentationScope::connectors);
    check(p->extensionSelection().context.scope == TenantPresentationScope::extensions);
    // Checked one way: an unmounted whole must have no mounted part, while nothing is asked of the
    // parts when the whole is mounted.
    if (!p->isMounted())
        check(!p->navigation().isMounted && !p->focus().isMounted &&
              !p->connectorSelection().isMounted && !p->extensionSelection().isMounted);
    if (p->focus().currentFocus)
        check(p->focus().currentFocus->fence.tenant == t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each input's own: what its store posts (write outcomes, toasts' timers) is never run, and
    // goes with the input instead of piling up for the rest of the run.
    ManualMainExecutor executor;
    static FixedWorkspaceDateProvider dates(timestampFromMillis(1'780'000'000'000));
    // Declared after the executor, so this handle is released before the executor is destroyed.
    auto store = WorkspaceStore::create(
        {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
         .executor = executor,
         .dateProvider = dates,
         .environmentPolicy = {RuntimeDataMode::production("fuzz"), true},
         .initialSurface = WorkspaceSurface::workspace,
         .toastDuration = WorkspaceStore::kToastDuration,
         .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
    const SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 1};
    // Must come before the loop, which dereferences the presentation at the start of each step.
    store->mountTenantPresentation(tenant);
    FuzzInput in(data, size);
    // Kept across steps on purpose of the replay below: a request may be resolved long after the
    // state it was begun in has changed.
    std::optional<ConnectorSelectionRefreshRequest> request;
    // Two members that resolve to installations agent(0) and agent(1), and one that does not.
    std::vector<WorkspaceMember> members{
        testing_workspace::installCatalogAgent(*store, tenant, agent(0), 0),
        testing_workspace::installCatalogAgent(*store, tenant, agent(1), 1), WorkspaceMember{}};
    members.back().id = Uuid::random();
    members.back().isAgent = true;
    // The cap bounds the time one input can take. Emptiness is tested only between steps, so the
    // last step may run on zeros.
    for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
        // A full copy, not a reference, because it is compared with the store's presentation after
        // the step has run.
        const auto before = *store->tenantPresentation();
        const auto current = before.navigation().currentFence();
        switch (in.pick(11)) {
            case 0:
                store->openConnectorsFromRail();
                break;
            case 1:
                store->openExtensionsFromRail(in.flag() ? ExtensionsTab::skills
                                                        : ExtensionsTab::plugins);
                break;
            case 2:
            // Two of the eleven picks land here, so commands come up twice as often as any other
            // step.
            case 3: {
                const auto c = context(current, in);
                const auto r = store->performSecondaryCommand(command(in, before), c);
                // No result and a result that was not applied both count as refusals, and both
                // must leave the presentation equal to the copy.
                if (!r || !r->outcome.isApplied())
                    check(*store->tenantPresentation() == before);
                break;
            }
            case 4: {
                const auto c = context(current, in);
                if (!store->selectConnector(connector(in.pick(3)), readiness(in.pick(2)), c,
                                            fenceNear(current, in)))
                    check(*store->tenantPresentation() == before);
                break;
            }
            case 5: {
                auto begun =
                    store->beginConnectorSelectionRefresh({Uuid::random()}, fenceNear(current, in));
                // A new request replaces the old one; a refused begin keeps the old one, which can
                // then be resolved later.
                if (begun)
                    request = begun;
                else
                    check(*store->tenantPresentation() == before);
                break;
            }
            case 6: {
                // Without a request the step ends here and consumes no further bytes.
                if (!request)
                    break;
                const StableSelectionRefreshResolution resolutions[] = {
                    StableSelectionRefreshResolution::visible(),
                    StableSelectionRefreshResolution::temporarilyFiltered(),
                    StableSelectionRefreshResolution::invalidated(
                        StableSelectionInvalidationReason::revoked),
                    StableSelectionRefreshResolution::noAuthoritativeConclusion()};
                // The request is not cleared afterwards, so a later step can resolve it a second
                // time, possibly with another conclusion.
                const auto r = store->resolveConnectorSelectionRefresh(
                    *request, resolutions[in.pick(4)], context(current, in));
                if (!r || !r->selection.outcome.isApplied())
                    check(*store->tenantPresentation() == before);
                break;
            }
            case 7:
                // The result is not examined, as members[2] has no installation; the checks after
                // the switch still apply.
                store->openAgentPassport(members[in.pick(3)],
                                         SecondaryPrimaryDestination::agents(),
                                         *SecondaryFocusControlID::parse("directory"));
                break;
            case 8:
                store->closeAgentPassport();
                break;
            case 9: {
                const auto r = in.flag()
                                   ? store->showAgentPassportUsage(AgentUsageRange::days14)
                                   : store->showAgentPassportOverview(AgentPassportTab::memory);
                if (!r || !r->outcome.isApplied())
                    check(*store->tenantPresentation() == before);
                break;
            }
            default:
                // Retiring the tenant ends all further change, so it is kept rare: one pick in
                // eleven and then one in eight, about one step in 88 for evenly spread bytes.
                if (in.pick(8) == 0) {
                    // Captured before the invalidation, so the last check proves that a result
                    // begun earlier is turned away afterwards.
                    const auto fence = *store->captureTenantPresentationRequestFence();
                    store->invalidateTenantPresentation();
                    check(!store->tenantPresentation()->isMounted());
                    check(!store->acceptTenantPresentationResult(fence));
                }
                break;
        }
        // Runs for every kind of step, including the rail and passport ones whose own results are
        // not looked at.
        checkComposition(*store);
        // A retired presentation stays retired: no operation mounts or changes it again.
        if (!before.isMounted())
            check(*store->tenantPresentation() == before);
    }
    return 0;
}
