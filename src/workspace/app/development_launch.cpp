/*
 * Turns launch arguments into changes on the workspace store, so that the app opens on a chosen
 * tab, overlay or page. applyFixtureTenant and mountFixtureWorkspace put the same fixed tenant in
 * place, and applyArgumentHooks then reads what is mounted, so a mount has to come before the
 * hooks for the tenant-bound pages to open. Every hook finds its flag in the plain argument list,
 * and an absent flag skips that hook alone.
 */
#include "workspace/app/development_launch.h"

#include <algorithm>
#include <charconv>

#include "core/stores/workspace/workspace_store.h"

namespace velnor::development_launch {

// The identifier is a constant that has to parse, since the result is dereferenced unchecked. Each
// call gives the same fence, so both ways of mounting name one tenant.
SecondaryNavigationTenant FixtureTenant::defaultFence() {
    return {*TenantID<WorkspaceScope>::parse("50800000-0000-0000-0000-000000000001"), 508};
}

namespace {

// These names have to match the branches in applyArgumentHooks that depend on a mounted tenant. A
// new page of that kind belongs in both places, or it opens without its tenant.
bool isTenantSurface(std::string_view surface) {
    return surface == "connectors" || surface == "plugins" || surface == "skills" ||
           surface == "agents";
}

// Names are compared exactly, and the first match in the store's order wins when two channels
// share a name.
std::optional<Uuid> firstChannelNamed(const WorkspaceStore& store, std::string_view name) {
    for (const auto& channel : store.channels())
        if (channel.name == name)
            return channel.id;
    return std::nullopt;
}

// The first agent among the members, in the store's order.
const WorkspaceMember* firstAgent(const WorkspaceStore& store) {
    for (const auto& member : store.members())
        if (member.isAgent)
            return &member;
    return nullptr;
}

}  // namespace

std::optional<std::string> valueAfter(const std::vector<std::string>& arguments,
                                      std::string_view flag) {
    // The next argument is taken as it stands, even when it looks like a flag. With "--tab
    // --search" the tab's value is "--search", which contains still finds as a flag of its own.
    const auto found = std::find(arguments.begin(), arguments.end(), flag);
    if (found == arguments.end() || std::next(found) == arguments.end())
        return std::nullopt;
    return *std::next(found);
}

bool contains(const std::vector<std::string>& arguments, std::string_view flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

std::optional<std::int64_t> parseSignedInteger(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        // The sign is taken off first because std::from_chars reads a leading minus but refuses a
        // plus. "+7" is therefore parsed as "7".
        digits.remove_prefix(1);
    }
    // Refuses an empty text, a lone sign and a second sign: "+-5" leaves "-5" here, whose minus is
    // not a digit.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Parsed with its sign, so the most negative value reads without overflowing on the way.
    const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] =
        std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    // Digits alone do not guarantee a fit. "-9223372036854775808" is read, while
    // "9223372036854775808" is one past the largest value, comes back as out of range and yields
    // nothing.
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size())
        return std::nullopt;
    return value;
}

std::optional<FixtureTenant> applyFixtureTenant(WorkspaceStore& store,
                                                const std::vector<std::string>& arguments) {
    const auto surface = valueAfter(arguments, "--surface");
    if (!surface || !isTenantSurface(*surface))
        return std::nullopt;
    // A default-made tenant already carries the fixture fence, and both calls below take their
    // identifier from it, so the access workspace and the mounted presentation agree.
    FixtureTenant tenant;
    store.setTeamAccessWorkspaceID(tenant.fence.workspaceID);
    store.mountTenantPresentation(tenant.fence);
    return tenant;
}

void mountFixtureWorkspace(WorkspaceStore& store) {
    // The second condition keeps a tenant that applyFixtureTenant has mounted, so this can be
    // called after it without replacing anything.
    if (!store.environmentPolicy().allowsFixtureContent() || store.tenantPresentation())
        return;
    store.mountTenantPresentation(FixtureTenant{}.fence);
}

WorkspaceTenantNavigationContext fixtureNavigationContext(const FixtureTenant& tenant) {
    WorkspaceTenantNavigationContext context;
    context.tenant = tenant.fence;
    context.currentWorkspace = {tenant.fence.workspaceID, tenant.workspaceName, 1};
    context.availability = WorkspaceTenantNavigationContext::Availability::offlineCached;
    return context;
}

AppliedHooks applyArgumentHooks(WorkspaceStore& store, const std::vector<std::string>& arguments) {
    AppliedHooks hooks;
    if (const auto tab = valueAfter(arguments, "--tab")) {
        // A name that matches no tab changes nothing and is entered in neither list.
        if (const auto parsed = enumFromName<WorkspaceTab>(*tab)) {
            store.selectTab(*parsed);
            hooks.applied.push_back("tab " + *tab);
        }
    }
    if (contains(arguments, "--search")) {
        store.setSearchPresented(true);
        hooks.applied.push_back("search");
    }
    // The drive shown as not connected; a connected folder stays.
    if (contains(arguments, "--qa-drive-disconnected")) {
        store.setDriveAuthorized(false);
        hooks.applied.push_back("drive disconnected");
    }
    if (const auto swatch = valueAfter(arguments, "--qa-background-swatch")) {
        // Only the number's form is checked here. The index goes to the store as read, so "-1" is
        // passed on as -1.
        if (const auto index = parseSignedInteger(*swatch)) {
            store.setBackgroundSwatch(*index);
            hooks.applied.push_back("background swatch " + *swatch);
        }
    }
    if (const auto surface = valueAfter(arguments, "--surface")) {
        std::optional<Uuid> channel;
        if (*surface == "board")
            channel = firstChannelNamed(store, "Issue tracking");
        else if (*surface == "empty-channel")
            channel = firstChannelNamed(store, "New channel");
        // When the fixture channel is not in the store, nothing opens and neither list gets an
        // entry; the ignored list is for surface names that match no branch.
        if (*surface == "board" || *surface == "empty-channel") {
            if (channel) {
                store.openChannel(*channel);
                hooks.applied.push_back("surface " + *surface);
            }
        } else if (*surface == "onboarding") {
            store.setOnboardingPresented(true);
            hooks.applied.push_back("surface onboarding");
        } else if (*surface == "agents") {
            store.showAgentDirectory();
            // The fixture tenant has no installations to read: the directory shows it as read,
            // complete and empty rather than waiting for a listing that never comes.
            if (const auto& presentation = store.tenantPresentation())
                store.adoptAgentInstallationSnapshot({presentation->tenant(), {}, true});
            hooks.applied.push_back("surface agents");
        } else if (*surface == "agent-passport") {
            // The directory takes the name when it comes into view and opens that passport.
            store.showAgentDirectory();
            auto name = valueAfter(arguments, "--passport-agent");
            // A name given on the command line wins. Otherwise the first agent's is used, and a
            // store without agents passes on an empty optional.
            if (!name)
                if (const WorkspaceMember* agent = firstAgent(store))
                    name = agent->name;
            store.setDirectoryPassportAgentName(name);
            hooks.applied.push_back("surface agent-passport");
        } else if (*surface == "avatar-gallery") {
            store.showAvatarGallery();
            hooks.applied.push_back("surface avatar-gallery");
        } else if (*surface == "people" || *surface == "invite") {
            store.setOverlayPresented(WorkspaceOverlay::people, true);
            // An invite needs both overlays, so people is presented first and invite after it.
            if (*surface == "invite")
                store.setOverlayPresented(WorkspaceOverlay::invite, true);
            hooks.applied.push_back("surface " + *surface);
        } else if (*surface == "marketplace") {
            store.setOverlayPresented(WorkspaceOverlay::marketplace, true);
            hooks.applied.push_back("surface marketplace");
        } else if (*surface == "settings") {
            store.setOverlayPresented(WorkspaceOverlay::settings, true);
            hooks.applied.push_back("surface settings");
        } else if (*surface == "shipit") {
            store.setOverlayPresented(WorkspaceOverlay::shipIt, true);
            hooks.applied.push_back("surface shipit");
        } else if (*surface == "profile") {
            const WorkspaceMember* agent = firstAgent(store);
            // Without an agent this clears the presented profile, and the surface is still listed
            // as applied.
            store.setPresentedAgentProfile(agent ? std::optional(*agent) : std::nullopt);
            hooks.applied.push_back("surface profile");
        } else if (*surface == "connectors" || *surface == "plugins" || *surface == "skills") {
            // These open on a mounted tenant only: the fixture tenant's, or nothing.
            if (*surface == "connectors")
                store.openConnectorsFromRail();
            else
                store.openExtensionsFromRail(*surface == "plugins" ? ExtensionsTab::plugins
                                                                   : ExtensionsTab::skills);
            // The log entry depends on the mounted tenant, so a launch without one leaves the
            // surface out of both lists.
            if (store.tenantPresentation())
                hooks.applied.push_back("surface " + *surface);
        } else {
            hooks.ignored.push_back("surface " + *surface);
        }
    }
    return hooks;
}

}  // namespace velnor::development_launch
