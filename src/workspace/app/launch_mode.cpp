#include "workspace/app/launch_mode.h"

#include <algorithm>

#include "core/models/golden_scene_contract.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/memory/freed_heap.h"
#include "core/stores/workspace/local_workspace_store.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor::launch_mode {

namespace {

bool contains(const std::vector<std::string>& arguments, std::string_view flag) {
    return std::ranges::find(arguments, flag) != arguments.end();
}

}  // namespace

VelnorLaunchMode fromArguments(const std::vector<std::string>& arguments) {
    if (contains(arguments, goldenSceneFlag))
        return VelnorLaunchMode::goldenScene;
    if (contains(arguments, newMessageFlag))
        return VelnorLaunchMode::newMessage;
    return VelnorLaunchMode::persistedWorkspace;
}

bool quietsMotion(const std::vector<std::string>& arguments) {
    return contains(arguments, goldenSceneFlag);
}

VelnorLaunchMode forLaunch(AuthBuildFlavor flavor, const std::vector<std::string>& arguments) {
    if (flavor == AuthBuildFlavor::production)
        return VelnorLaunchMode::persistedWorkspace;
    return fromArguments(arguments);
}

bool isGateEligible(AuthBuildFlavor flavor, VelnorLaunchMode mode,
                    const std::vector<std::string>& arguments) {
    if (flavor == AuthBuildFlavor::production)
        return true;
    if (mode != VelnorLaunchMode::persistedWorkspace)
        return false;
    return std::ranges::none_of(arguments, [](const std::string& argument) {
        return argument.starts_with("--") && argument != "--NSDocumentRevisionsDebugMode";
    });
}

AuthBuildFlavor effectiveFlavor(AuthBuildFlavor compiled, const char* requested) {
    if (compiled != AuthBuildFlavor::development && compiled != AuthBuildFlavor::test)
        return compiled;
    if (!requested || !*requested)
        return compiled;
    return enumFromName<AuthBuildFlavor>(requested).value_or(compiled);
}

std::string defaultsSuite(AuthBuildFlavor flavor) {
    if (flavor == AuthBuildFlavor::production)
        return "standard";
    return "standard-" + std::string(enumName(flavor));
}

std::optional<std::string> savedWorkspaceNotice(
    const std::optional<JsonFileUserDefaults::LoadIssue>& fileIssue, bool isRecoveryBlocked) {
    using Kind = JsonFileUserDefaults::LoadIssue::Kind;
    if (fileIssue && fileIssue->kind == Kind::corrupt) {
        if (fileIssue->preservedAt)
            return "Your saved workspace couldn't be read, so a new one was started. The old file "
                   "is kept at " +
                   fileIssue->preservedAt->string() + ".";
        return "Your saved workspace couldn't be read, so a new one was started.";
    }
    if (fileIssue && fileIssue->kind == Kind::unreadable)
        return "Your saved workspace couldn't be opened. It is left as it was, and changes made "
               "now won't be saved.";
    if (isRecoveryBlocked)
        return "Your saved workspace couldn't be read. It is kept as it was, and changes made now "
               "won't be saved.";
    return std::nullopt;
}

LaunchDefaults openDefaults(VelnorLaunchMode mode, AuthBuildFlavor flavor,
                            const std::filesystem::path& configFolder) {
    if (mode == VelnorLaunchMode::goldenScene)
        return {.defaults = std::make_shared<InMemoryUserDefaults>()};
    auto defaults = std::make_shared<JsonFileUserDefaults>(configFolder, defaultsSuite(flavor));
    auto issue = defaults->loadIssue();
    return {.defaults = std::move(defaults),
            .legacyDefaults = std::make_shared<JsonFileUserDefaults>(
                configFolder, LegacyWorkspacePersistenceCompatibility::applicationDomain),
            .loadIssue = std::move(issue)};
}

LaunchStore makeStore(VelnorLaunchMode mode, StoreDependencies d) {
    LaunchStore result;
    if (mode == VelnorLaunchMode::goldenScene) {
        result.dateProvider =
            std::make_unique<FixedWorkspaceDateProvider>(GoldenSceneContract::fixtureReferenceDate);
        result.store = WorkspaceStore::create({
            .stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
            .executor = d.executor,
            .dateProvider = *result.dateProvider,
            .environmentPolicy = std::move(d.environmentPolicy),
            .initialSurface = WorkspaceSurface::workspace,
            .toastDuration = WorkspaceStore::kToastDuration,
            .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
            // The reference scene renders the same every time: no motion, whatever the setting.
            .suppressesMotion = true,
        });
        return result;
    }
    result.dateProvider = std::make_unique<SystemWorkspaceDateProvider>();
    result.store = LocalWorkspaceStore::create({
        .userDefaults = std::move(d.userDefaults),
        .legacyUserDefaults = std::move(d.legacyUserDefaults),
        .executor = d.executor,
        .dateProvider = *result.dateProvider,
        .environmentPolicy = std::move(d.environmentPolicy),
        .initialSurface = mode == VelnorLaunchMode::newMessage ? WorkspaceSurface::newMessage
                                                               : WorkspaceSurface::workspace,
        .agentProviderFactory = std::move(d.agentProviderFactory),
        .adoptsGlobalRecord = d.adoptsGlobalRecord,
        .diagnostics = &WorkspaceStoreDiagnostics::sessionLedger(),
        .suppressesMotion = d.suppressesMotion,
    });
    // A large record's restore freed several times its size on the way. It is given back once
    // the work under way (the launch's window) has had the chance to take it.
    if (result.store->state().didRestorePersistedState)
        d.executor.post([] { returnFreedHeapPages(); });
    return result;
}

}  // namespace velnor::launch_mode
