#include "core/agents/agent_skill_assignment.h"

#include <algorithm>
#include <map>

#include "core/agents/agent_org_catalog.h"

namespace velnor {

const std::vector<std::string>& AgentSkillAssignment::coreSkillIDs() {
    static const std::vector<std::string> ids{"summarize-channel", "catch-me-up", "draft-reply",
                                              "extract-actions"};
    return ids;
}

const std::vector<std::string>& AgentSkillAssignment::departmentSkillIDs(
    std::string_view department) {
    static const std::map<std::string, std::vector<std::string>, std::less<>> table{
        {"Coordination",
         {"assign-owner",     "follow-up",       "daily-digest",    "agenda-build",
          "mention-routing",  "standup-collect", "blocker-flag",    "deadline-watch",
          "board-sync",       "meeting-notes",   "thread-summary",  "pin-important",
          "knowledge-answer", "find-time",       "meeting-remind",  "reschedule",
          "event-brief",      "timezone-math",   "focus-blocks",    "weekly-report",
          "doc-draft",        "file-find",       "tone-pass",       "translate-message",
          "link-unfurl",      "glossary-keep",   "metric-pull",     "email-draft",
          "ticket-triage",    "release-notes",   "changelog-write", "csat-pulse",
          "chart-make",       "anomaly-alert",   "spec-diff",       "table-extract"}},
        {"Engineering",
         {"pr-summary", "ci-watch", "incident-scribe", "oncall-handoff", "release-notes",
          "env-doctor", "changelog-write", "spec-diff", "blocker-flag", "board-sync",
          "deadline-watch", "doc-draft", "file-find", "knowledge-answer", "thread-summary"}},
        {"Product",
         {"spec-diff", "doc-draft", "board-sync", "assign-owner", "agenda-build",
          "knowledge-answer", "weekly-report", "metric-pull", "meeting-notes", "follow-up",
          "thread-summary", "glossary-keep", "deadline-watch", "csat-pulse", "file-find"}},
        {"Design",
         {"doc-draft", "spec-diff", "file-find", "link-unfurl", "tone-pass", "knowledge-answer",
          "meeting-notes", "agenda-build", "board-sync", "follow-up", "thread-summary",
          "glossary-keep", "pin-important", "table-extract", "deadline-watch"}},
        {"Marketing",
         {"email-draft", "tone-pass", "chart-make", "metric-pull", "weekly-report", "doc-draft",
          "link-unfurl", "csat-pulse", "anomaly-alert", "forecast-sketch", "glossary-keep",
          "translate-message", "daily-digest", "follow-up", "file-find"}},
        {"Sales & Success",
         {"crm-log", "lead-enrich", "email-draft", "renewal-radar", "follow-up", "event-brief",
          "find-time", "meeting-notes", "csat-pulse", "metric-pull", "forecast-sketch",
          "weekly-report", "deadline-watch", "tone-pass", "reschedule"}},
        {"Research",
         {"knowledge-answer", "doc-draft", "file-find", "table-extract", "link-unfurl",
          "glossary-keep", "meeting-notes", "spec-diff", "thread-summary", "csat-pulse",
          "chart-make", "metric-pull", "translate-message", "weekly-report", "pin-important"}},
        {"Operations",
         {"assign-owner", "deadline-watch", "board-sync", "standup-collect", "blocker-flag",
          "find-time", "reschedule", "timezone-math", "daily-digest", "follow-up", "csv-clean",
          "metric-pull", "weekly-report", "meeting-remind", "agenda-build"}},
        {"Data",
         {"metric-pull", "chart-make", "csv-clean", "anomaly-alert", "forecast-sketch",
          "weekly-report", "table-extract", "knowledge-answer", "doc-draft", "spec-diff",
          "file-find", "glossary-keep", "daily-digest", "link-unfurl", "thread-summary"}},
        {"Finance",
         {"metric-pull", "weekly-report", "forecast-sketch", "csv-clean", "chart-make",
          "renewal-radar", "table-extract", "doc-draft", "deadline-watch", "follow-up",
          "anomaly-alert", "crm-log", "file-find", "knowledge-answer", "email-draft"}},
        {"Legal & Risk",
         {"doc-draft", "spec-diff", "knowledge-answer", "glossary-keep", "file-find",
          "table-extract", "pin-important", "follow-up", "deadline-watch", "tone-pass",
          "thread-summary", "meeting-notes", "link-unfurl", "translate-message", "blocker-flag"}},
        {"Support",
         {"ticket-triage", "csat-pulse", "draft-reply", "tone-pass", "knowledge-answer",
          "follow-up", "translate-message", "thread-summary", "daily-digest", "metric-pull",
          "email-draft", "crm-log", "file-find", "link-unfurl", "renewal-radar"}},
        {"People",
         {"find-time", "reschedule", "event-brief", "meeting-notes", "doc-draft", "follow-up",
          "email-draft", "tone-pass", "standup-collect", "agenda-build", "timezone-math",
          "knowledge-answer", "glossary-keep", "deadline-watch", "csat-pulse"}},
    };
    static const std::vector<std::string> none;
    const auto it = table.find(department);
    return it == table.end() ? none : it->second;
}

std::vector<std::string> AgentSkillAssignment::skillIDs(std::string_view agentName,
                                                        const EnvironmentPolicy&) {
    const auto& base = coreSkillIDs();
    std::vector<std::string> out(base);
    const auto* dep = AgentOrgCatalog::department(agentName);
    if (!dep)
        return out;
    const auto& list = departmentSkillIDs(dep->name);
    const std::uint64_t n = list.size();
    if (n == 0)
        return out;
    const bool isLead = dep->lead.name == agentName;
    const bool isCoordination = dep->name == "Coordination";
    const std::uint64_t windowStart = isLead ? 0 : fnv1a64(std::string(agentName) + "|skills") % n;
    std::uint64_t count;
    if (isCoordination) {
        count = n;
    } else if (isLead) {
        count = std::min<std::uint64_t>(n, 13);
    } else {
        count = std::min<std::uint64_t>(fnv1a64(agentName) % 5 + 6, n);
    }
    for (std::uint64_t k = 0; k < count; ++k) {
        const auto& pick = list[(windowStart + k) % n];
        if (std::find(base.begin(), base.end(), pick) == base.end())
            out.push_back(pick);
    }
    return out;
}

std::vector<WorkspaceSkill> AgentSkillAssignment::skills(std::string_view agentName,
                                                         const EnvironmentPolicy& policy) {
    return SkillCatalog::skills(skillIDs(agentName, policy));
}

}  // namespace velnor
