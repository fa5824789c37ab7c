#pragma once

// The composer's "/" commands: the built-in skills (run with the next message) followed by the
// workspace commands (open a surface, switch a tab, attach files, ship), each with its accent
// colour, and their ranking for what the user typed after "/". Pure values, built once.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

// Declared, not included: its "signals" case would meet Qt's keyword in the view-model headers
// that include this one.
enum class WorkspaceTab;

struct ComposerSlashCommand {
    enum class Action {
        runSkill,
        openSettings,
        selectTab,
        createAgent,
        generateBriefing,
        createSchedule,
        newChannel,
        inviteTeammates,
        openSearch,
        openAgentDirectory,
        openMarketplace,
        openPeople,
        attachFiles,
        shipIt,
    };

    std::string id;
    std::string title;
    std::string subtitle;
    std::string symbol;
    std::vector<std::string> keywords;
    std::vector<std::string> categoryKeywords;  // their match counts at most 60
    Action action = Action::createAgent;
    std::string skillID;                         // runSkill
    std::optional<std::string> settingsSection;  // openSettings; none: the default section
    WorkspaceTab tab{};                          // selectTab

    // The accent colour as sRGB "#rrggbb".
    std::string tint() const;
    // The tint is the accent foreground token, which the view takes for the current appearance
    // (`tint()` gives its light value).
    bool tintIsAccent() const;
    // Runs a skill or prepares the briefing: the command becomes the composer's active skill.
    bool isSkillLike() const {
        return action == Action::runSkill || action == Action::generateBriefing;
    }

    bool operator==(const ComposerSlashCommand&) const = default;

    // Every skill of the catalogue, then the 16 workspace commands.
    static const std::vector<ComposerSlashCommand>& all();
    static const ComposerSlashCommand* find(std::string_view id);
    // Empty query: the first four skills, the workspace commands, the other skills. Otherwise
    // the commands whose title or keywords (or, capped at 60, category) match, best first, equal
    // scores in list order.
    static std::vector<ComposerSlashCommand> matching(std::string_view query);
};

}  // namespace velnor
