#pragma once

// Development and quality-assurance launches can open the workspace directly on a tab, the search
// overlay or a surface, and can put a fixture tenant in place so tenant-bound pages show content
// without a backend. A production launch never gets here: the composition root skips both steps
// for it, whatever its arguments. No Qt here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/runtime/agent_conversation.h"
#include "workspace/support/workspace_tenant_navigation_context.h"

namespace velnor {

class WorkspaceStore;

namespace development_launch {

// The argument right after the first one equal to `flag`; nothing when the flag is absent or last.
// Later occurrences of the flag are never looked at.
std::optional<std::string> valueAfter(const std::vector<std::string>& arguments,
                                      std::string_view flag);
bool contains(const std::vector<std::string>& arguments, std::string_view flag);

// An optional sign and one or more decimal digits, nothing else, within the signed 64-bit range.
std::optional<std::int64_t> parseSignedInteger(std::string_view text);

// The fixture tenant of capability pages ("Capability QA").
struct FixtureTenant {
    static SecondaryNavigationTenant defaultFence();
    SecondaryNavigationTenant fence = defaultFence();
    std::string workspaceName = "Capability QA";
};

// Built only when "--surface" names a tenant-bound page (connectors, plugins, skills, agents):
// its presentation is mounted on the store. Otherwise the store is untouched.
std::optional<FixtureTenant> applyFixtureTenant(WorkspaceStore& store,
                                                const std::vector<std::string>& arguments);

// The fixture workspace a launch opens is the one it works in: mounted under the fixture fence
// (without the capability pages' context), so its channels are known as they are held and an
// empty one is ready to start rather than called a workspace that is no longer mounted. Nothing
// where the store's data mode allows no fixture content, or a presentation is mounted already.
void mountFixtureWorkspace(WorkspaceStore& store);

// The context of the fixture tenant, for a launch without a session: that workspace alone, held
// on this device, with neither a switch nor a create action.
WorkspaceTenantNavigationContext fixtureNavigationContext(const FixtureTenant& tenant);

// What the argument hooks did, for the log of a QA launch.
struct AppliedHooks {
    std::vector<std::string> applied;  // e.g. "tab files", "search", "surface board"
    std::vector<std::string> ignored;  // surfaces no page answers to
};

// "--tab", "--search", "--qa-drive-disconnected", "--qa-background-swatch" and "--surface", in
// that order ("--surface agent-passport" with "--passport-agent <name>" opens that agent's
// passport from the directory, the first agent's without a name);
// each on its own, so an absent or unreadable one never stops the later ones. Unknown values do
// nothing.
AppliedHooks applyArgumentHooks(WorkspaceStore& store, const std::vector<std::string>& arguments);

}  // namespace development_launch
}  // namespace velnor
