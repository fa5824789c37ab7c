#pragma once

// What one launch of the application is: which workspace store it opens, and whether the sign-in,
// version and messaging gates apply to it. Decided once at start-up from the build flavour and the
// process arguments; nothing changes it while the process runs. No Qt here: the composition root
// turns the answers into objects.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/models/tenant_id.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/auth/auth_configuration.h"
#include "core/stores/workspace/agent_reply_road.h"
#include "core/stores/workspace/workspace_date_provider.h"

namespace velnor {

class AccessTokenProviding;
class WorkspaceStore;

enum class VelnorLaunchMode {
    persistedWorkspace,  // the normal run: the saved workspace, the wall clock
    goldenScene,         // the reference scene: memory only, a fixed date
    newMessage,          // a normal run that opens on the new-message canvas
};

namespace launch_mode {

inline constexpr std::string_view goldenSceneFlag = "--golden-scene";
inline constexpr std::string_view newMessageFlag = "--new-message";

// Whole, case-sensitive elements only; the golden scene wins over the new-message canvas.
VelnorLaunchMode fromArguments(const std::vector<std::string>& arguments);

// Whether the stores' motion effects stay off: whenever the arguments hold the reference-scene
// flag, whatever the flavour and whichever store.
bool quietsMotion(const std::vector<std::string>& arguments);

// A production build never looks at its arguments: it always opens the saved workspace.
VelnorLaunchMode forLaunch(AuthBuildFlavor flavor, const std::vector<std::string>& arguments);

// Whether the gates apply: always in production; elsewhere only to a plain launch on the saved
// workspace, one without development arguments (anything starting with "--", except the one
// argument the desktop's document machinery adds on its own).
bool isGateEligible(AuthBuildFlavor flavor, VelnorLaunchMode mode,
                    const std::vector<std::string>& arguments);

// The flavour this process runs as. Development and test builds may be told to run as another
// flavour through VELNOR_FLAVOR (so one test build can launch the internal-QA road and the
// production gates); internal-QA and production builds ignore it.
AuthBuildFlavor effectiveFlavor(AuthBuildFlavor compiled, const char* requested);

// The user-defaults suite, and so the settings file, of a flavour. Each flavour keeps its own: a
// production launch sees no demo content, so it would drop the internal-QA workspace's messages
// in the demo channels on its first save; and the other way round, demo content must never reach
// a production record. A release keeps the plain "standard" suite.
std::string defaultsSuite(AuthBuildFlavor flavor);

// What the window tells the user when the saved workspace could not be used: the settings file
// was damaged and set aside (where to), could not be read at all, or holds a record this store
// cannot trust. None when the saved workspace opened as it was.
std::optional<std::string> savedWorkspaceNotice(
    const std::optional<JsonFileUserDefaults::LoadIssue>& fileIssue, bool isRecoveryBlocked);

// The user defaults of a launch. A normal run opens the flavour's settings file in
// `configFolder` and the earlier application's domain beside it; the reference scene keeps its
// defaults in memory only: no file is read, set aside or written, and there is no legacy suite
// and no load issue.
struct LaunchDefaults {
    std::shared_ptr<UserDefaults> defaults;        // never null
    std::shared_ptr<UserDefaults> legacyDefaults;  // may be absent
    std::optional<JsonFileUserDefaults::LoadIssue> loadIssue;
};
LaunchDefaults openDefaults(VelnorLaunchMode mode, AuthBuildFlavor flavor,
                            const std::filesystem::path& configFolder);

struct StoreDependencies {
    std::shared_ptr<UserDefaults> userDefaults;        // never null
    std::shared_ptr<UserDefaults> legacyUserDefaults;  // may be absent
    MainExecutor& executor;
    EnvironmentPolicy environmentPolicy;
    // How the saved workspace's agents reach a model; the reference scene never uses one.
    // WorkspaceStore::ReplyProviderFactory; none: the agents have no model provider.
    std::function<std::shared_ptr<AgentReplyRoad>(const std::optional<TenantID<WorkspaceScope>>&,
                                                  const std::shared_ptr<AccessTokenProviding>&)>
        agentProviderFactory;
    // See LocalWorkspaceStore::Dependencies.
    bool adoptsGlobalRecord = true;
    // See quietsMotion(); the reference scene's store is always quiet.
    bool suppressesMotion = false;
};

// The one workspace store of the process, with the date provider it reads (which must outlive
// the store; the caller keeps both).
struct LaunchStore {
    std::unique_ptr<WorkspaceDateProvider> dateProvider;
    std::shared_ptr<WorkspaceStore> store;
};

// The saved workspace in the user defaults (after the one-time legacy migration) for the
// persisted and new-message modes; an in-memory store on the fixed date for the golden scene,
// which neither reads nor writes the user defaults.
LaunchStore makeStore(VelnorLaunchMode mode, StoreDependencies dependencies);

}  // namespace launch_mode
}  // namespace velnor
