/*
 * Holds the built-in skill table and answers lookups on it. The table is built once, on first use,
 * and not changed afterwards; an index from identifier to row points into it, and the list lookup
 * goes through that index one identifier at a time. Tool names come from a separate map keyed by
 * the same identifier texts, with no link in code between the two, so renaming a skill means
 * editing both. Data is created on demand, so callers need no set-up call.
 */
#include "core/models/skill_catalog.h"

#include <unordered_map>

#include "core/foundation/enum_names.h"

namespace velnor {

// Matches against the display titles listed by enumNames, not the enumerator names: "Files &
// knowledge" gives knowledge, while "knowledge" gives nothing. Rewording a title therefore stops
// text saved under the old wording from being recognised.
std::optional<SkillCategory> skillCategoryFromRawValue(std::string_view title) {
    return enumFromName<SkillCategory>(title);
}

// The inverse of skillCategoryFromRawValue: customer gives "Outreach & customer", which that
// function turns back into customer. The round trip holds as long as each category has a title of
// its own in enumNames.
std::string_view rawValue(SkillCategory category) {
    return enumName(category);
}

// The table is a function-local static: the first call pays for building it, the language makes
// that initialization thread-safe, and later calls return the same vector. It is const and lives
// until static destruction, so pointers to its rows stay usable while the program runs; skill()
// depends on this.
const std::vector<WorkspaceSkill>& SkillCatalog::all() {
    // Rows are aggregate-initialized in the member order of WorkspaceSkill: id, name, systemImage,
    // blurb, category. The first four are all strings, so two swapped by mistake still compile.
    // The runs are 10 messaging, 8 coordination, 8 knowledge, then 6 each of scheduling, analysis,
    // customer and engineering, which makes 50. A new row belongs inside its category's run and
    // needs an id no other row has.
    static const std::vector<WorkspaceSkill> skills{
        {"summarize-channel", "Channel Recap", "doc.text",
         "Rolls the last stretch of a channel into a five-bullet recap.", SkillCategory::messaging},
        {"catch-me-up", "Catch Me Up", "clock.arrow.circlepath",
         "Summarizes what you missed since your last visit.", SkillCategory::messaging},
        {"thread-summary", "Thread TL;DR", "text.bubble",
         "Condenses a long back-and-forth into one message.", SkillCategory::messaging},
        {"draft-reply", "Draft Reply", "square.and.pencil",
         "Drafts a reply in your voice for you to send or edit.", SkillCategory::messaging},
        {"tone-pass", "Tone Pass", "wand.and.stars",
         "Rewrites a message friendlier, firmer, or shorter.", SkillCategory::messaging},
        {"translate-message", "Translate", "character.bubble",
         "Translates a message inline without leaving the channel.", SkillCategory::messaging},
        {"pin-important", "Auto-Pin", "pin", "Spots decisions as they happen and pins them.",
         SkillCategory::messaging},
        {"mention-routing", "Mention Routing", "at",
         "Reroutes mentions when the owner is out of office.", SkillCategory::messaging},
        {"daily-digest", "Daily Digest", "sun.max",
         "Posts one morning digest of everything still open.", SkillCategory::messaging},
        {"meeting-notes", "Meeting Notes", "mic",
         "Turns a call into notes with owners and action items.", SkillCategory::messaging},
        {"extract-actions", "Action Items", "checklist",
         "Pulls the commitments out of a conversation.", SkillCategory::coordination},
        {"assign-owner", "Owner Assign", "person.crop.circle.badge.checkmark",
         "Proposes an owner for every task without one.", SkillCategory::coordination},
        {"deadline-watch", "Deadline Watch", "alarm", "Nudges the room before a due date slips.",
         SkillCategory::coordination},
        {"standup-collect", "Standup Collector", "person.3",
         "Collects async standups and posts the roll-up.", SkillCategory::coordination},
        {"blocker-flag", "Blocker Flag", "exclamationmark.octagon",
         "Escalates anything blocked for more than a day.", SkillCategory::coordination},
        {"board-sync", "Board Sync", "rectangle.split.3x1",
         "Mirrors channel decisions onto the issue board.", SkillCategory::coordination},
        {"follow-up", "Follow-Up", "arrow.uturn.right",
         "Remembers promises and follows up when they come due.", SkillCategory::coordination},
        {"agenda-build", "Agenda Builder", "list.bullet.rectangle",
         "Builds the meeting agenda from the week's threads.", SkillCategory::coordination},
        {"file-find", "File Finder", "magnifyingglass",
         "Finds the file someone described but could not name.", SkillCategory::knowledge},
        {"doc-draft", "Doc Draft", "doc.badge.plus",
         "Turns a discussion into a first-pass document.", SkillCategory::knowledge},
        {"spec-diff", "Spec Diff", "plus.forwardslash.minus",
         "Shows exactly what changed between two versions.", SkillCategory::knowledge},
        {"knowledge-answer", "Ask the Workspace", "questionmark.bubble",
         "Answers from everything the workspace already knows.", SkillCategory::knowledge},
        {"link-unfurl", "Smart Unfurl", "link", "Expands a pasted link into something skimmable.",
         SkillCategory::knowledge},
        {"table-extract", "Table Extract", "tablecells",
         "Lifts tables out of PDFs and screenshots.", SkillCategory::knowledge},
        {"changelog-write", "Changelog Writer", "doc.append",
         "Writes the changelog entry from merged work.", SkillCategory::knowledge},
        {"glossary-keep", "Glossary Keeper", "character.book.closed",
         "Keeps the team's shared vocabulary straight.", SkillCategory::knowledge},
        {"find-time", "Find a Time", "calendar.badge.clock",
         "Finds a slot that works across everyone's calendar.", SkillCategory::scheduling},
        {"meeting-remind", "Meeting Reminder", "bell",
         "Posts the fifteen-minute warning with the join link.", SkillCategory::scheduling},
        {"reschedule", "Reschedule", "arrow.triangle.2.circlepath",
         "Offers new times the moment a meeting falls through.", SkillCategory::scheduling},
        {"focus-blocks", "Focus Blocks", "moon", "Defends deep-work time on the calendar.",
         SkillCategory::scheduling},
        {"event-brief", "Event Brief", "doc.text.magnifyingglass",
         "Preps a one-pager before every external call.", SkillCategory::scheduling},
        {"timezone-math", "Timezone Math", "globe.americas",
         "Converts times for everyone in the thread.", SkillCategory::scheduling},
        {"metric-pull", "Metric Pull", "chart.line.uptrend.xyaxis",
         "Fetches the number you asked for, with its source.", SkillCategory::analysis},
        {"weekly-report", "Weekly Report", "chart.bar.doc.horizontal",
         "Assembles the Friday metrics roll-up.", SkillCategory::analysis},
        {"anomaly-alert", "Anomaly Alert", "waveform.path.ecg",
         "Flags a metric the moment it leaves its band.", SkillCategory::analysis},
        {"chart-make", "Quick Chart", "chart.pie", "Turns pasted numbers into a shareable chart.",
         SkillCategory::analysis},
        {"csv-clean", "CSV Cleanup", "tablecells.badge.ellipsis",
         "Normalizes a messy export before anyone imports it.", SkillCategory::analysis},
        {"forecast-sketch", "Forecast Sketch", "chart.line.flattrend.xyaxis",
         "Projects a trend and states its assumptions.", SkillCategory::analysis},
        {"email-draft", "Email Draft", "envelope", "Drafts outbound email from a bullet brief.",
         SkillCategory::customer},
        {"crm-log", "CRM Logger", "person.text.rectangle",
         "Logs calls and threads to the CRM automatically.", SkillCategory::customer},
        {"lead-enrich", "Lead Enrich", "person.crop.circle.badge.plus",
         "Fills in company, role, and context for a new lead.", SkillCategory::customer},
        {"ticket-triage", "Ticket Triage", "lifepreserver",
         "Labels, prioritizes, and routes incoming tickets.", SkillCategory::customer},
        {"csat-pulse", "CSAT Pulse", "face.smiling",
         "Summarizes how customers actually felt this week.", SkillCategory::customer},
        {"renewal-radar", "Renewal Radar", "arrow.clockwise.circle",
         "Surfaces accounts near renewal with risk notes.", SkillCategory::customer},
        {"pr-summary", "PR Summary", "arrow.triangle.pull",
         "Summarizes a diff and calls out the risky parts.", SkillCategory::engineering},
        {"ci-watch", "CI Watch", "checkmark.seal",
         "Reports red builds with the failing test attached.", SkillCategory::engineering},
        {"incident-scribe", "Incident Scribe", "flame",
         "Keeps the timeline while everyone else fixes it.", SkillCategory::engineering},
        {"oncall-handoff", "On-call Handoff", "arrow.left.arrow.right",
         "Writes the handoff note at every shift change.", SkillCategory::engineering},
        {"release-notes", "Release Notes", "shippingbox",
         "Drafts user-facing notes from the merge log.", SkillCategory::engineering},
        {"env-doctor", "Env Doctor", "stethoscope", "Diagnoses works-on-my-machine drift.",
         SkillCategory::engineering},
    };
    return skills;
}

// A hash lookup instead of a scan over the rows. The result points into the shared table, so the
// caller does not own it, and it is null for an unknown identifier.
const WorkspaceSkill* SkillCatalog::skill(std::string_view id) {
    // The initializer calls all(), so the table is complete before the index is, and static
    // destruction, running in reverse, ends the index first.
    static const auto index = [] {
        // Keys are views of the id strings inside the rows, not copies. They and the row pointers
        // stay good because that vector is never resized or modified.
        std::unordered_map<std::string_view, const WorkspaceSkill*> out;
        // Iterating by reference matters: with a copy, the view and the pointer would refer to a
        // loop variable that is gone. Were two rows to share an id, emplace would keep the first.
        for (const auto& s : all())
            out.emplace(s.id, &s);
        return out;
    }();
    const auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

// Returns copies, so the caller may change them without touching the catalog. For {"pr-summary",
// "nope", "pr-summary"} the result is PR Summary twice: two elements for three identifiers, so
// positions in the result need not match positions in `ids`.
std::vector<WorkspaceSkill> SkillCatalog::skills(const std::vector<std::string>& ids) {
    std::vector<WorkspaceSkill> out;
    // An upper bound, reached when every identifier is known, so the loop never reallocates.
    out.reserve(ids.size());
    for (const auto& id : ids)
        if (const auto* s = skill(id))
            out.push_back(*s);
    return out;
}

// Fourteen skills have an entry, and some share a tool, such as the four bound to read_channel. An
// empty result covers both a catalog skill without a tool and an identifier the catalog does not
// have; a caller who must tell them apart asks SkillCatalog::skill.
std::optional<std::string> SkillToolBinding::toolName(std::string_view skillID) {
    // Keys and values are views of string literals, which last for the whole program, so the map
    // owns no text.
    static const std::unordered_map<std::string_view, std::string_view> bindings{
        {"summarize-channel", "read_channel"}, {"catch-me-up", "read_channel"},
        {"thread-summary", "read_channel"},    {"extract-actions", "read_channel"},
        {"daily-digest", "generate_briefing"}, {"file-find", "drive_read"},
        {"knowledge-answer", "drive_read"},    {"link-unfurl", "fetch_url"},
        {"lead-enrich", "web_search"},         {"find-time", "calendar_free_slots"},
        {"meeting-remind", "calendar_check"},  {"event-brief", "calendar_check"},
        {"reschedule", "create_schedule"},     {"focus-blocks", "create_schedule"},
    };
    const auto it = bindings.find(skillID);
    if (it == bindings.end())
        return std::nullopt;
    return std::string(it->second);
}

}  // namespace velnor
