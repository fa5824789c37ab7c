/*
 * Resolves a settings section key to its header and pane through one constant table, and supplies
 * the navigation rows and the key the page opens on. paneHeader and paneFor both go through find,
 * so a key gets both values from the same row or both fallbacks together. The navigation rows and
 * the table are separate lists joined only by equal strings: a title changed in one of them still
 * compiles, but then shows the personalization pane. Keys such as "Invites", "Memory" and "Coding
 * tasks" have a table row but no navigation row.
 */
#include "core/stores/settings/settings_sections.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace velnor::settings {

namespace {

struct Section {
    std::string_view key;
    Pane pane;
    PaneHeader header;
};

// First match wins; "Billing" and "Subscriptions" share a pane under different headers.
constexpr std::array kSections{
    Section{"Account",
            Pane::account,
            {"Account",
             "Manage the username shown on your public profile and the display name "
             "shown in the app."}},
    Section{"Language & translation",
            Pane::language,
            {"Language & translation",
             "Choose how Velnor displays interface text and translates content."}},
    Section{"Security", Pane::security, {"Security", "Sign-in method and session protection."}},
    Section{"Devices", Pane::devices, {"Devices", "Everywhere this workspace is signed in."}},
    Section{"Invites", Pane::invites, {"Invites", "Invitations you have sent and queued."}},
    Section{"Tokens", Pane::tokens, {"Tokens", "Programmatic access to your workspace."}},
    Section{"Vault", Pane::vault, {"Vault", "Credentials your agents can use."}},
    Section{"Connectors",
            Pane::connectors,
            {"Connectors",
             "Open the separate Connectors page to browse workspace status. Google "
             "Drive access remains managed here."}},
    Section{"General", Pane::general, {"Workspace general", "Name, appearance, and locale."}},
    Section{"Memory",
            Pane::memory,
            {"Workspace memory", "What Velnor remembers across your channels."}},
    Section{"Usage", Pane::usage, {"Usage", "Activity across channels and storage."}},
    Section{"Billing",
            Pane::subscriptions,
            {"Billing",
             "Manage this workspace\u2019s subscription, credits, capacity, and payment "
             "details."}},
    Section{
        "Subscriptions", Pane::subscriptions, {"Subscriptions", "Your plan, usage, and upgrades."}},
    Section{"Members", Pane::members, {"Members", "Everyone with access to this workspace."}},
    Section{"Channels", Pane::channels, {"Channels", "All active channels and their reach."}},
    Section{"Archived Channels",
            Pane::archivedChannels,
            {"Archived channels", "Channels tucked away for reference."}},
    Section{"Advanced",
            Pane::advanced,
            {"Advanced", "Careful \u2014 these affect the whole workspace."}},
    Section{"Local coding", Pane::localCoding, {"Local coding", copy::localCodingSubtitle}},
    Section{"Coding tasks",
            Pane::codingTasks,
            {"Coding tasks", "Durable coding-task activity from coordinator events."}},
};

// Used for "Personalization", which has no row in the table on purpose of the lookup, and equally
// for an empty or unknown key; the result does not tell these cases apart.
constexpr PaneHeader kFallbackHeader{"Help Velnor know you better",
                                     "Set how the AI greets you and follows your cues."};

// Scans the rows in order, comparing each row's key. The pointer refers into the constant table,
// so it stays valid for the whole run; null means no row matched.
const Section* find(std::string_view key) {
    const auto it = std::ranges::find(kSections, key, &Section::key);
    return it == kSections.end() ? nullptr : &*it;
}

}  // namespace

const std::vector<NavigationGroup>& navigationGroups() {
    // Built on the first call and kept until the program exits, so callers may hold the returned
    // reference.
    static const std::vector<NavigationGroup> groups{
        {"ACCOUNT",
         {{"Account", "person"},
          {"Language & translation", "character.book.closed"},
          {"Personalization", "wand.and.stars"},
          {"Security", "checkmark.shield"},
          {"Devices", "laptopcomputer"},
          {"Tokens", "key"},
          {"Vault", "lock"},
          {"Connectors", "powerplug"}}},
        {"WORKSPACE",
         {{"General", "rectangle.on.rectangle"},
          {"Usage", "clock"},
          {"Billing", "doc.text"},
          {"Members", "person.2"},
          {"Channels", "number"},
          {"Archived Channels", "archivebox"},
          {"Advanced", "exclamationmark.triangle"}}},
    };
    return groups;
}

std::string startSection(const std::vector<std::string>& arguments) {
    const auto it = std::ranges::find(arguments, kStartArgument);
    // The first test must come first, because std::next may not be applied to the end iterator.
    // With {"app", "--settings-section"} nothing follows the flag and the result is "Account";
    // with {"--settings-section", "Vault"} it is "Vault".
    if (it == arguments.end() || std::next(it) == arguments.end())
        return std::string(kDefaultSection);
    return *std::next(it);
}

PaneHeader paneHeader(std::string_view key) {
    const auto* section = find(key);
    return section ? section->header : kFallbackHeader;
}

// Several keys can share a pane: "Billing" and "Subscriptions" both give Pane::subscriptions, so a
// pane cannot be turned back into its key.
Pane paneFor(std::string_view key) {
    const auto* section = find(key);
    return section ? section->pane : Pane::personalization;
}

}  // namespace velnor::settings
