/*
 * Decides which features a workspace may use and why the others are closed.
 * CapabilitySnapshot::make weighs the operator's kill switch, the launch policy, the client
 * version, the plan and the permissions into one entry per feature. availability() reads an entry
 * or falls back to the snapshot's default, and gate() turns the answer into a state to show. The
 * unlaunched repository skips all this and hands out only fail-closed snapshots, which have no
 * entries.
 */
#include "core/services/release/capability_snapshot.h"

#include <charconv>
#include <vector>

namespace velnor {

namespace {

// Indexed by the numeric value of FeatureKey, so the names must stand in the order of its
// enumerators. A name too many fails to compile, but one too few leaves an empty name at the end,
// and a swapped pair shows wrong labels.
constexpr std::array<std::string_view, featureKeyCount> kDisplayNames{"Member directory",
                                                                      "Role management",
                                                                      "Invitations",
                                                                      "Files",
                                                                      "Upload",
                                                                      "New folder",
                                                                      "Preview",
                                                                      "Download",
                                                                      "Google Drive",
                                                                      "Connectors",
                                                                      "Vault",
                                                                      "Memory",
                                                                      "Agents",
                                                                      "Agent catalog",
                                                                      "Agent builder",
                                                                      "Agent analytics",
                                                                      "Plan",
                                                                      "Usage",
                                                                      "Workspace tokens",
                                                                      "Devices",
                                                                      "Unread counts",
                                                                      "Reactions",
                                                                      "Channel events",
                                                                      "Board tasks",
                                                                      "List view",
                                                                      "Board filters",
                                                                      "Calendar",
                                                                      "Signals",
                                                                      "Ship It",
                                                                      "Voice",
                                                                      "Sync status"};

// Lets a list be written with blanks after its commas; only the ends are trimmed, and other white
// space stays.
std::string_view trimSpacesAndTabs(std::string_view piece) {
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
        piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
        piece.remove_suffix(1);
    return piece;
}

// Each dot-separated piece as a signed 64-bit integer; none when any piece is empty or not a
// number.
std::optional<std::vector<std::int64_t>> components(std::string_view version) {
    // "1.4.0" gives 1, 4, 0. A trailing dot, as in "1.4.", leaves an empty last piece and so
    // refuses the whole version.
    std::vector<std::int64_t> result;
    while (true) {
        const auto dot = version.find('.');
        // Without a dot the count is npos, which takes all that is left.
        auto piece = version.substr(0, dot);
        // An optional sign, then digits only; from_chars reads a minus sign itself.
        const bool hadPlus = !piece.empty() && piece.front() == '+';
        // from_chars does not accept a plus sign, so one is removed here. The next test keeps that
        // from letting through "++5" or "+-5".
        if (hadPlus)
            piece.remove_prefix(1);
        if (piece.empty() || piece.front() == '+' || (hadPlus && piece.front() == '-'))
            return std::nullopt;
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The end must be reached: in "1.4.0-beta" the last piece stops at the minus sign and the
        // version is refused. A number too large for 64 bits is refused through `ec`.
        if (ec != std::errc() || end != piece.data() + piece.size())
            return std::nullopt;
        result.push_back(value);
        if (dot == std::string_view::npos)
            return result;
        version.remove_prefix(dot + 1);
    }
}

}  // namespace

std::string_view displayName(FeatureKey key) {
    // There is no range check, so the key must be a real enumerator.
    return kDisplayNames[static_cast<std::size_t>(key)];
}

const OperatorKillSwitch& OperatorKillSwitch::none() {
    // Built on first use and kept until the program ends, so the reference may be held.
    static const OperatorKillSwitch empty;
    return empty;
}

// Reads a comma-separated list of feature names; an unset variable disables nothing.
OperatorKillSwitch OperatorKillSwitch::fromEnvironment(
    const EnvironmentPolicy::Environment& environment) {
    const auto it = environment.find("VELNOR_DISABLED_FEATURES");
    if (it == environment.end())
        return none();
    OperatorKillSwitch result;
    // A view into the environment's string, which is not copied; the result keeps only the keys.
    std::string_view rest = it->second;
    while (true) {
        const auto comma = rest.find(',');
        // A piece that names no feature is skipped without a report, so a misspelt name leaves its
        // feature running while the rest of the list still applies.
        if (auto key = enumFromName<FeatureKey>(trimSpacesAndTabs(rest.substr(0, comma))))
            result.disabled.insert(*key);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return result;
}

namespace client_version {
bool isAtLeast(std::string_view version, std::string_view minimum) {
    const auto a = components(version);
    const auto b = components(minimum);
    // A version that cannot be read on either side counts as too old, so make() asks for an
    // upgrade instead of opening the feature.
    if (!a || !b)
        return false;
    // The shorter version is filled up with zeros, so "2.1" meets a minimum of "2.1.0".
    const auto length = std::max(a->size(), b->size());
    for (std::size_t i = 0; i < length; ++i) {
        const auto x = i < a->size() ? (*a)[i] : 0;
        const auto y = i < b->size() ? (*b)[i] : 0;
        // The first difference decides, compared as numbers: "1.10" is at least "1.9" because 10
        // is greater than 9, where comparing text would say otherwise.
        if (x != y)
            return x > y;
    }
    return true;
}
}  // namespace client_version

CapabilitySnapshot CapabilitySnapshot::failClosed(
    std::optional<TenantID<WorkspaceScope>> workspaceID) {
    // No entry is added, so availability() answers defaultAvailability for every key.
    CapabilitySnapshot snapshot;
    snapshot.workspaceID = std::move(workspaceID);
    return snapshot;
}

CapabilitySnapshot CapabilitySnapshot::make(
    std::optional<TenantID<WorkspaceScope>> workspaceID, std::int64_t revision,
    Timestamp verifiedAt, const std::map<FeatureKey, bool>& launchPolicy,
    const std::set<FeatureKey>& entitlements, const std::set<FeatureKey>& permissions,
    const std::map<FeatureKey, std::string>& minimumClientVersions, std::string_view clientVersion,
    const OperatorKillSwitch& killSwitch) {
    CapabilitySnapshot snapshot;
    snapshot.workspaceID = std::move(workspaceID);
    snapshot.revision = revision;
    snapshot.verifiedAt = verifiedAt;
    using A = FeatureAvailability;
    // Walks every named feature instead of the policy's keys, so a feature absent from all inputs
    // still gets an entry with a reason.
    for (const auto& [key, name] : enumNames(FeatureKey{})) {
        (void)name;
        const auto launched = launchPolicy.find(key);
        const auto minimum = minimumClientVersions.find(key);
        // Starts as available, and the first test that fails sets the reason; the order therefore
        // decides what the user is told. A feature neither launched nor in the plan reports
        // notLaunched, not notInPlan.
        A availability = A::available();
        // Stands first so that the operator's switch beats a launch policy of true. A policy of
        // false reports the same reason, while a missing policy entry means not launched. A
        // feature without a minimum version accepts any client, even one whose version cannot be
        // read. A missing permission comes last and is a denial rather than unavailability, since
        // the feature itself is open to the workspace.
        if (killSwitch.disables(key))
            availability = A::unavailable(AvailabilityReason::disabledByOperator);
        else if (launched == launchPolicy.end())
            availability = A::unavailable(AvailabilityReason::notLaunched);
        else if (!launched->second)
            availability = A::unavailable(AvailabilityReason::disabledByOperator);
        else if (minimum != minimumClientVersions.end() &&
                 !client_version::isAtLeast(clientVersion, minimum->second))
            availability = A::unavailable(AvailabilityReason::clientUpgradeRequired);
        else if (!entitlements.contains(key))
            availability = A::unavailable(AvailabilityReason::notInPlan);
        else if (!permissions.contains(key))
            availability =
                A::denied({DenialReason::Code::insufficientRole, std::string(enumName(key))});
        snapshot.entries.emplace(key, availability);
    }
    return snapshot;
}

FeatureAvailability CapabilitySnapshot::availability(FeatureKey key) const {
    // Only a key without an entry gets the default, as in a fail-closed snapshot.
    if (auto it = entries.find(key); it != entries.end())
        return it->second;
    return defaultAvailability;
}

FeatureState<std::monostate> CapabilitySnapshot::gate(FeatureKey key) const {
    using S = FeatureState<std::monostate>;
    const auto a = availability(key);
    switch (a.kind) {
        case FeatureAvailability::Kind::unavailable:
            return S::unavailable(a.reason);
        case FeatureAvailability::Kind::denied:
            return S::denied(a.denial);
        case FeatureAvailability::Kind::available:
            // Available becomes loading, not ready: the gate knows only that the feature may be
            // used and has no content to show yet.
            return S::loading();
    }
    // Reached only by a kind outside the enumerators. The switch has no default branch, so
    // compilers can warn when a new kind is left out.
    return S::loading();
}

// Answers at once from the workspace ID alone, so the stop token is not needed.
CapabilitySnapshot UnlaunchedCapabilityRepository::snapshot(
    const TenantID<WorkspaceScope>& workspaceID, std::stop_token) {
    return CapabilitySnapshot::failClosed(workspaceID);
}

AsyncChannel<CapabilitySnapshot> UnlaunchedCapabilityRepository::updates(
    const TenantID<WorkspaceScope>& workspaceID) {
    auto [sender, channel] = AsyncChannel<CapabilitySnapshot>::open();
    // The snapshot is pushed before the channel is finished, so a reader gets this one value and
    // then the end, with no later updates to wait for.
    sender.push(CapabilitySnapshot::failClosed(workspaceID));
    sender.finish();
    // `channel` is a structured binding, which a return does not move by itself; without std::move
    // a copy would be asked for.
    return std::move(channel);
}

}  // namespace velnor
