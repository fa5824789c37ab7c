/*
 * Builds one fixed list of commands, skills first and workspace commands after, and answers
 * lookups and searches from it. The list is made on first use and then shared, so pointers into it
 * stay valid while searches hand out copies. The empty-query order depends on the skills standing
 * together at the front. Colours are derived from a command's action, and for skills from the
 * catalogue category, rather than stored.
 */
#include "workspace/viewmodels/composer/composer_slash_commands.h"

#include <algorithm>

#include "core/foundation/enum_names.h"
#include "core/models/skill_catalog.h"
#include "core/models/workspace_tab.h"
#include "core/models/composer_triggers.h"

namespace velnor {

namespace {

using A = ComposerSlashCommand::Action;

constexpr const char* kBlue = "#4d80f2";     // 0.3, 0.5, 0.95
constexpr const char* kPurple = "#9461e6";   // 0.58, 0.38, 0.9
constexpr const char* kOrange = "#f28c33";   // 0.95, 0.55, 0.2
constexpr const char* kGreen = "#299961";    // 0.16, 0.6, 0.38
constexpr const char* kPink = "#e6598c";     // 0.9, 0.35, 0.55
// Also the marker tintIsAccent() compares with, so no other tint may take this same value.
constexpr const char* kTiffany = "#2a5c7e";  // the accent foreground (light)

// Leaves skillID, settingsSection, tab and categoryKeywords at their defaults; a command that
// needs one sets it afterwards, as the connectors and tab commands do.
ComposerSlashCommand workspace(const char* id, const char* title, const char* subtitle,
                               const char* symbol, std::vector<std::string> keywords, A action) {
    ComposerSlashCommand command;
    command.id = id;
    command.title = title;
    command.subtitle = subtitle;
    command.symbol = symbol;
    command.keywords = std::move(keywords);
    command.action = action;
    return command;
}

std::vector<ComposerSlashCommand> workspaceCommands() {
    auto connectors = workspace("connectors", "Connectors", "Manage connected tools and services.",
                                "powerplug", {"connect", "integrations", "tools"}, A::openSettings);
    // The plain "settings" command shares the action but leaves the section unset, which opens the
    // default one.
    connectors.settingsSection = "Connectors";
    auto tab = [](const char* id, const char* title, const char* subtitle, const char* symbol,
                  std::vector<std::string> keywords, WorkspaceTab which) {
        auto command = workspace(id, title, subtitle, symbol, std::move(keywords), A::selectTab);
        command.tab = which;
        return command;
    };
    // The order here is visible: it is the order for an empty query and the tie-break between
    // equal scores.
    return {
        workspace("create-agent", "Create Agent", "Build a new AI agent.", "person.badge.plus",
                  {"agent", "create", "build", "new"}, A::createAgent),
        workspace("generate-briefing", "Generate Briefing", "Prepare your daily briefing.",
                  "sparkles", {"briefing", "brief", "daily", "generate", "digest"},
                  A::generateBriefing),
        workspace("create-schedule", "Create Schedule", "Set up a new automated schedule.",
                  "calendar.badge.clock", {"schedule", "automate", "recurring", "cron", "new"},
                  A::createSchedule),
        workspace("new-channel", "New channel", "Create a channel for focused work.", "number",
                  {"create", "room", "channel"}, A::newChannel),
        workspace("invite", "Invite teammates", "Send workspace invitations by email.",
                  "person.badge.plus", {"invite", "email", "add people"}, A::inviteTeammates),
        workspace("search", "Search workspace", "Open global search.", "magnifyingglass",
                  {"find", "search"}, A::openSearch),
        workspace("agents", "Agent directory", "Browse and open workspace agents.",
                  "point.3.connected.trianglepath.dotted",
                  {"agent", "directory", "team", "roster", "design", "gtm", "web", "who"},
                  A::openAgentDirectory),
        workspace("people", "People & access", "Review members and their access.", "person.2",
                  {"people", "members", "access"}, A::openPeople),
        workspace("marketplace", "Marketplace", "Browse agent templates and skills.", "bag",
                  {"marketplace", "templates", "skills"}, A::openMarketplace),
        connectors,
        workspace("settings", "Settings", "Open workspace settings.", "gearshape",
                  {"settings", "preferences"}, A::openSettings),
        tab("files", "Files", "Switch to the Files tab.", "folder", {"files", "documents", "tab"},
            WorkspaceTab::files),
        tab("calendar", "Calendar", "Switch to the Calendar tab.", "calendar",
            {"calendar", "schedule", "tab"}, WorkspaceTab::calendar),
        tab("signals", "Signals", "Switch to the Signals tab.", "waveform.path.ecg",
            {"signals", "tab"}, WorkspaceTab::signals),
        workspace("attach", "Attach files", "Add files to this message.", "paperclip",
                  {"attach", "upload", "file"}, A::attachFiles),
        workspace("ship-it", "Ship it", "Open the ship confirmation.", "shippingbox",
                  {"ship", "release", "deploy"}, A::shipIt),
    };
}

// Turns each catalogue entry into a command, in catalogue order. A skill with the id "a-b" gets
// the command id "skill-a-b", the keyword "a b" and the skillID "a-b".
std::vector<ComposerSlashCommand> skillCommands() {
    std::vector<ComposerSlashCommand> commands;
    for (const auto& skill : SkillCatalog::all()) {
        ComposerSlashCommand command;
        // The prefix keeps a skill apart from a workspace command of the same name, since find()
        // returns the first command with an id.
        command.id = "skill-" + skill.id;
        command.title = skill.name;
        command.subtitle = skill.blurb;
        command.symbol = skill.systemImage;
        std::string words = skill.id;
        // Hyphens become spaces so that the words of the id can be matched as typed text.
        std::ranges::replace(words, '-', ' ');
        command.keywords = {words};
        // Kept apart from the keywords because matching() caps the score of a category match.
        command.categoryKeywords = {std::string(enumName(skill.category))};
        command.action = A::runSkill;
        command.skillID = skill.id;
        commands.push_back(std::move(command));
    }
    return commands;
}

const char* categoryTint(SkillCategory category) {
    switch (category) {
        case SkillCategory::messaging:
            return kBlue;
        case SkillCategory::coordination:
            return kPurple;
        case SkillCategory::knowledge:
            return kTiffany;
        case SkillCategory::scheduling:
            return kOrange;
        case SkillCategory::analysis:
        case SkillCategory::engineering:
            return kGreen;
        case SkillCategory::customer:
            return kPink;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new category is left out.
    return kTiffany;
}

}  // namespace

std::string ComposerSlashCommand::tint() const {
    switch (action) {
        case A::runSkill: {
            // The category is looked up at each call; a skillID the catalogue does not know falls
            // back to the accent colour.
            const auto* skill = SkillCatalog::skill(skillID);
            return skill ? categoryTint(skill->category) : kTiffany;
        }
        case A::createAgent:
        case A::openSearch:
        case A::openAgentDirectory:
            return kBlue;
        case A::generateBriefing:
        case A::shipIt:
            return kGreen;
        case A::createSchedule:
            return kOrange;
        case A::inviteTeammates:
        case A::openPeople:
            return kPurple;
        case A::openMarketplace:
            return kPink;
        case A::newChannel:
        case A::attachFiles:
        case A::openSettings:
        case A::selectTab:
            return kTiffany;
    }
    return kTiffany;
}

bool ComposerSlashCommand::tintIsAccent() const {
    // Compares the text of the colour, not the action, so a knowledge skill counts as accent just
    // as a settings command does.
    return tint() == kTiffany;
}

const std::vector<ComposerSlashCommand>& ComposerSlashCommand::all() {
    // Initialised once, even with several threads calling, and never changed afterwards; find()
    // and matching() rely on both.
    static const std::vector<ComposerSlashCommand> commands = [] {
        auto list = skillCommands();
        for (auto& command : workspaceCommands())
            list.push_back(std::move(command));
        return list;
    }();
    return commands;
}

// Exact, case-sensitive match on the command id, which for a skill includes the "skill-" prefix.
// The pointer refers to the shared list, so the caller must not free it; null when nothing
// matches.
const ComposerSlashCommand* ComposerSlashCommand::find(std::string_view id) {
    const auto& list = all();
    const auto it = std::ranges::find(list, id, &ComposerSlashCommand::id);
    return it == list.end() ? nullptr : &*it;
}

std::vector<ComposerSlashCommand> ComposerSlashCommand::matching(std::string_view query) {
    const auto& list = all();
    if (query.empty()) {
        // The count doubles as the index of the first workspace command, which holds only while
        // all() puts every skill first. With 10 skills and 16 workspace commands the result is
        // entries 0-3, then 10-25, then 4-9.
        const auto skills = static_cast<std::size_t>(
            std::ranges::count(list, A::runSkill, &ComposerSlashCommand::action));
        // With fewer than four skills all of them lead, and the last insert adds nothing.
        const std::size_t lead = std::min<std::size_t>(4, skills);
        std::vector<ComposerSlashCommand> out(list.begin(),
                                              list.begin() + static_cast<std::ptrdiff_t>(lead));
        out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(skills), list.end());
        out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(lead),
                   list.begin() + static_cast<std::ptrdiff_t>(skills));
        return out;
    }
    std::vector<std::pair<int, const ComposerSlashCommand*>> scored;
    for (const auto& command : list) {
        std::vector<std::string> candidates{command.title};
        candidates.insert(candidates.end(), command.keywords.begin(), command.keywords.end());
        auto a = composer_triggers::best(candidates, query);
        auto b = composer_triggers::best(command.categoryKeywords, query);
        // A category hit is weaker evidence than a title or keyword hit: a category score of 80
        // counts as 60, so a command whose title scores 70 ranks above it.
        if (b)
            b = std::min(*b, 60);
        if (!a && !b)
            continue;
        // The better of the two scores counts, not their sum. Pointers are enough here because the
        // shared list does not move; the copies are made after sorting.
        scored.emplace_back(std::max(a.value_or(0), b.value_or(0)), &command);
    }
    // Only the score is compared, and the sort must be stable: equal scores then keep the list
    // order, skills before workspace commands.
    std::ranges::stable_sort(scored, std::greater<>(),
                             &std::pair<int, const ComposerSlashCommand*>::first);
    std::vector<ComposerSlashCommand> out;
    out.reserve(scored.size());
    for (const auto& [score, command] : scored)
        out.push_back(*command);
    return out;
}

}  // namespace velnor
