/*
 * Holds the example board, agent catalogue and file list, and hands them out only when the given
 * policy allows fixture content. Each public accessor asks WorkspaceFixtures first and then
 * returns a reference either to a list built on first use or to a shared empty one. The lists are
 * constant and live until the process ends, so callers may keep the references but cannot change
 * the content. The file list also takes one sharer's name from demoCastName, so that both use the
 * same spelling.
 */
#include "core/stores/workspace/demo_fixtures.h"

namespace velnor {

namespace {

using A = WorkspaceMember::AvatarStyle;
using P = IssueTask::Priority;

// Task ids join a letter for the column with a running number, such as b1 to b4 in the backlog, so
// they stay unique across the whole board and not just within a column. Keep that when adding a
// task. The dates are fixed text and do not move with the clock.
const std::vector<IssueColumn>& boardColumns() {
    static const std::vector<IssueColumn> columns{
        {"backlog",
         "Backlog",
         {{"b1", "Fix onboarding state", P::medium, "May 28", A::teku},
          {"b2", "Improve file search", P::low, "May 30", A::neutral},
          {"b3", "Add audit log export", P::medium, "Jun 2", A::currentUser},
          {"b4", "Investigate sync lag", P::high, "Jun 4", A::teku}}},
        {"in-progress",
         "In progress",
         {{"p1", "Review agent permissions", P::high, "May 23", A::teku},
          {"p2", "Implement SSO flow", P::medium, "May 27", A::neutral},
          {"p3", "Refactor task service", P::low, "May 29", A::neutral}}},
        {"review",
         "Review",
         {{"r1", "QA mobile layout", P::medium, "May 22", A::teku},
          {"r2", "Update privacy copy", P::low, "May 24", A::teku}}},
        {"done",
         "Done",
         {{"d1", "Ship calendar sync", P::low, "May 15", A::currentUser},
          {"d2", "Update release notes", P::low, "May 12", A::currentUser},
          {"d3", "Fix crash on export", P::medium, "May 9", A::currentUser}}},
    };
    return columns;
}

// Every entry has a specific category; Category::all is left to its use as the default value. Only
// the data agent is marked as added, so the list contains both states of isAdded.
const std::vector<AgentCatalogEntry>& catalogEntries() {
    using C = AgentCatalogEntry::Category;
    static const std::vector<AgentCatalogEntry> entries{
        {"research-agent",
         "Research Agent",
         "Find, analyze, and synthesize information from trusted sources.",
         C::research,
         {"globe", "cylinder.split.1x2", "doc.text"},
         false},
        {"qa-agent",
         "QA Agent",
         "Review code, catch issues, and suggest improvements.",
         C::engineering,
         {"chevron.left.forwardslash.chevron.right", "ant", "checklist"},
         false},
        {"release-agent",
         "Release Agent",
         "Plan, coordinate, and ship releases with confidence.",
         C::operations,
         {"paperplane", "arrow.triangle.branch", "checkmark.square"},
         false},
        {"support-agent",
         "Support Agent",
         "Answer questions and resolve issues for your users.",
         C::operations,
         {"bubble.left", "book", "ticket"},
         false},
        {"data-agent",
         "Data Agent",
         "Query, analyze, and visualize data with precision.",
         C::research,
         {"tablecells", "chart.bar", "chart.pie"},
         true},
        {"content-agent",
         "Content Agent",
         "Draft, edit, and polish content that connects.",
         C::creative,
         {"pencil", "text.alignleft", "photo"},
         false},
    };
    return entries;
}

// The sizes and dates are ready-made labels, so "Today, 9:41 AM" reads the same on whatever day it
// is shown. The name looked up by role is copied into a std::string because demoCastName returns a
// view; if that role were renamed in the cast table alone, the row would silently get an empty
// sharer.
const std::vector<WorkspaceFileRow>& fileRows() {
    static const std::vector<WorkspaceFileRow> rows{
        {"f1", "OKR-dashboard-delivery-plan-v1.pdf", "PDF document", "1.8 MB", "Soline", A::orange,
         "Today, 9:41 AM", "doc.richtext.fill"},
        {"f2", "roadmap-q2-standups.md", "Markdown", "42 KB", "Teku", A::teku, "Yesterday, 4:18 PM",
         "doc.text.fill"},
        {"f3", "dashboard-wireframes.png", "Image", "3.1 MB",
         std::string(demoCastName("Data science")), A::coral, "Yesterday, 11:02 AM", "photo"},
        {"f4", "risk-log.xlsx", "Spreadsheet", "204 KB", "Risk Agent", A::coral, "Jul 16, 2:37 PM",
         "tablecells.fill"},
        {"f5", "qa-checkpoints.csv", "CSV", "18 KB", "QA Agent", A::yellow, "Jul 15, 6:03 PM",
         "tablecells"},
    };
    return rows;
}

// Gives each element type one empty list of its own. The accessors return references, so the empty
// answer also has to be an object that outlives the call; a temporary would leave the caller with
// a dangling reference.
template <typename T>
const std::vector<T>& noneOf() {
    static const std::vector<T> none;
    return none;
}

}  // namespace

// Both branches are lvalues of the same type, so the conditional yields a reference and copies
// nothing. The policy is asked on every call, and where it refuses, boardColumns() is not called
// and its list is not built by this call.
const std::vector<IssueColumn>& IssueBoardDemo::columns(const EnvironmentPolicy& policy) {
    return WorkspaceFixtures::areAllowed(policy) ? boardColumns() : noneOf<IssueColumn>();
}

const std::vector<AgentCatalogEntry>& AgentCatalogDemo::entries(const EnvironmentPolicy& policy) {
    return WorkspaceFixtures::areAllowed(policy) ? catalogEntries() : noneOf<AgentCatalogEntry>();
}

const std::vector<WorkspaceFileRow>& WorkspaceFilesDemo::rows(const EnvironmentPolicy& policy) {
    return WorkspaceFixtures::areAllowed(policy) ? fileRows() : noneOf<WorkspaceFileRow>();
}

// The table holds views of string literals, so the returned name stays valid after the call. Its
// size is written out: adding a row without raising the 11 does not compile.
std::string_view demoCastName(std::string_view role) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kCast{{
        {"Design lead", "Maren Okafor"},
        {"Founding engineer", "Tobias Lindqvist"},
        {"Data science", "Dr. Priya Ramanathan"},
        {"Full-stack engineer", "Jonah Whitfield"},
        {"User research", "Camille Duarte"},
        {"Infrastructure", "Kenji Morimoto"},
        {"Head of growth", "Sofia Marchetti"},
        {"Product manager", "Elliot Brandt"},
        {"Quality engineering", "Amara Nwosu"},
        {"ML engineer", "Lukas Hoffmann"},
        {"Operations manager", "Isabel Quintero"},
    }};
    // Roles must match exactly, including case: "Data science" finds its name, while "data
    // science" runs through the table and gives an empty view. Callers therefore see an unknown
    // role as an empty name, not as an error.
    for (const auto& [castRole, name] : kCast)
        if (castRole == role)
            return name;
    return {};
}

}  // namespace velnor
