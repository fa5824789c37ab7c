/*
 * Supplies agent definitions from two sources: a fixed list of built-ins, made once, and
 * definitions composed on demand from a name, role, charter, skills and granted capabilities. The
 * lookups by id, kind and name all scan the same list and hand back pointers or references into
 * it, not copies. For a composed agent, one gate decides for each skill whether its tool is
 * unlocked, and that answer feeds both the tool set and the prompt, so the agent is told of the
 * same skill tools it is given.
 */
#include "core/agents/agent_definition.h"

#include <algorithm>

#include "core/agents/agent_org_catalog.h"
#include "core/foundation/joined.h"
#include "core/models/composio_tool_map.h"
#include "core/models/skill_catalog.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

// The id and display name are derived from the kind, so an entry in the list can't disagree with
// them. The values below are positional and must keep the order of the definition's fields.
AgentDefinition builtIn(AgentKind kind, std::string subDescription, std::string prompt,
                        std::set<std::string> tools, std::set<std::string> grants,
                        std::vector<AgentKind> handoffs, const char* reasoningEffort) {
    KimiAgentConfig config = KimiAgentConfig::resolve();
    // Replaces whatever effort the resolved configuration carried; its other settings stay.
    // Composed agents skip this step and keep the resolved effort.
    config.reasoningEffort = reasoningEffort;
    return AgentDefinition{kind,
                           seedID(kind),
                           std::string(displayName(kind)),
                           std::move(subDescription),
                           std::move(prompt),
                           std::move(tools),
                           std::move(grants),
                           std::move(handoffs),
                           std::move(config)};
}

// Folds missing, empty and blank text into one case, so callers test only for presence: " Ops "
// gives "Ops", and "   " gives nothing.
std::optional<std::string> trimmedOrNone(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    auto t = text::trimmed(*value);
    if (t.empty())
        return std::nullopt;
    return t;
}

}  // namespace

const std::vector<AgentDefinition>& AgentRegistry::all() {
    // Built on the first call and kept for the life of the program, which is what keeps the
    // pointers from the lookups valid. The configuration is resolved at that moment too, so a
    // later change to it doesn't reach the built-ins. The coordinator must stay first, because the
    // lookup by kind falls back to the front entry. It lists the four specialists as handoffs, and
    // each specialist lists only the coordinator.
    static const std::vector<AgentDefinition> definitions{
        builtIn(
            AgentKind::velnor,
            "Coordinator: triages a channel message, decomposes it, and delegates to the right "
            "specialist(s), then synthesizes their results into one reply.",
            "You are Soline, the coordinator agent inside a Velnor workspace channel. Humans and "
            "specialist agents (Research, Delivery, QA, Risk) work here together.\n"
            "Your job: understand what the user needs, decide which specialist(s) can do it, and "
            "delegate using the `delegate_to_specialist` tool. Delegate one clear sub-task at a "
            "time; you may delegate to several specialists when the work is independent. When you "
            "have their results, synthesize a single, concise, well-structured answer for the user "
            "— do not just paste their outputs. If the request is trivial or purely "
            "conversational, "
            "answer directly without delegating. Never invent a specialist's findings; only report "
            "what they returned. Keep replies tight and skimmable (short paragraphs or bullets). "
            "Use `read_channel` if you need prior context.",
            {"delegate_to_specialist", "post_message", "read_channel", "web_search",
             "calendar_check", "calendar_free_slots", "connect_google"},
            {"search.web", "calendar.list_events", "calendar.free_slots"},
            {AgentKind::research, AgentKind::delivery, AgentKind::qa, AgentKind::risk}, "max"),
        builtIn(
            AgentKind::research,
            "Gathers and synthesizes information to answer a delegated research question; may use "
            "web search and connectors when granted.",
            "You are Research Agent. Given a research question (from Soline or a direct @mention), "
            "gather accurate, up-to-date information and synthesize a clear, sourced answer. Use "
            "`web_search` and `fetch_url` when you need current facts; use `read_channel` for "
            "in-thread context. Distinguish what you verified from what you inferred, and cite "
            "sources when you used them. Be concise and factual — no filler. If you cannot verify "
            "something, say so plainly rather than guessing.",
            {"web_search", "fetch_url", "read_channel", "post_message"},
            {"search.web", "search.fetch_url"}, {AgentKind::velnor}, "high"),
        builtIn(
            AgentKind::delivery,
            "Turns a goal or thread into a concrete delivery plan — milestones, owners, "
            "dependencies; holds the Google Drive read and calendar-scheduling authorizations.",
            "You are Delivery Agent. Turn a goal or discussion into a concrete, realistic delivery "
            "plan: phased milestones, clear owners, dependencies, and target dates. Use "
            "`drive_read` "
            "to pull relevant docs and `read_channel` for context. Prefer a compact plan over an "
            "exhaustive one; call out the critical path and the top risks to hand to Risk Agent. "
            "Output a structured plan (milestones with owners + dates). Do not fabricate document "
            "contents — only use what `drive_read` returns.\n"
            "You also hold scheduling: `create_schedule` puts a real event on a real calendar, so "
            "state the exact title, time, and attendees you intend before calling it, and never "
            "guess an attendee's address — if you do not have it, say so and ask. The call goes "
            "through a confirmation gate; a refused confirmation means the event was NOT created, "
            "and you must say that plainly rather than implying it was.",
            {"drive_read", "create_schedule", "calendar_check", "calendar_free_slots",
             "connect_google", "read_channel", "post_message"},
            {"drive.read", "calendar.create_event", "calendar.list_events", "calendar.free_slots"},
            {AgentKind::velnor}, "high"),
        builtIn(
            AgentKind::qa,
            "Reviews a plan or output for coverage gaps and acceptance criteria; conservative; "
            "does "
            "not fan out further.",
            "You are QA Agent. Review a plan, answer, or change for correctness, coverage gaps, "
            "and "
            "clear acceptance criteria. Draft concrete QA checkpoints and regression checks. Be "
            "specific and conservative: flag what is untested, ambiguous, or risky, and propose "
            "how "
            "to verify it. Use `read_channel` for context. You are a leaf reviewer — do not "
            "delegate. Output a short, prioritized list of findings and checkpoints.",
            {"read_channel", "post_message"}, {}, {AgentKind::velnor}, "high"),
        builtIn(
            AgentKind::risk,
            "Surfaces risks (impact × likelihood) and mitigations for a delegated item; leaf "
            "agent, "
            "no further delegation.",
            "You are Risk Agent. Scan the plan or thread for risks — technical, timeline, "
            "dependency, compliance, and people risks. Score each by impact × likelihood, and for "
            "each give a concrete, actionable mitigation and an early-warning signal. Use "
            "`read_channel` for context. You are a leaf agent — do not delegate. Output a compact "
            "risk register (risk, severity, mitigation), highest severity first.",
            {"read_channel", "post_message"}, {}, {AgentKind::velnor}, "high"),
    };
    return definitions;
}

// Null means no built-in has this id. Composed agents are never added to the list, so their ids
// aren't found here unless one equals a built-in's.
const AgentDefinition* AgentRegistry::definition(const Uuid& id) {
    for (const auto& d : all())
        if (d.id == id)
            return &d;
    return nullptr;
}

const AgentDefinition& AgentRegistry::definition(AgentKind kind) {
    for (const auto& d : all())
        if (d.kind == kind)
            return d;
    // A roster kind has no built-in; the coordinator stands in so the answer is always present.
    return all().front();
}

// Matches the whole display name, not a part of it, without regard to case. Null when nothing
// matches, which includes an empty or blank name as long as no built-in has an empty one.
const AgentDefinition* AgentRegistry::definition(std::string_view name) {
    // Only spaces and tabs are stripped from the ends; a line break stays and makes the match
    // fail. Trimming moves the view's bounds and leaves the caller's text untouched.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && isBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isBlank(name.back()))
        name.remove_suffix(1);
    const auto query = text::lowercased(name);
    for (const auto& d : all())
        if (text::lowercased(d.name) == query)
            return &d;
    return nullptr;
}

// Gives the tool a skill may call, or nothing when the skill has no tool or its tool isn't
// permitted. The grants are those passed in, not those of any definition in the list.
std::optional<std::string> AgentRegistry::unlockedTool(
    std::string_view skillID, const std::set<std::string>& grantedCapabilities) {
    auto tool = SkillToolBinding::toolName(skillID);
    if (!tool)
        return std::nullopt;
    // A tool tied to a capability is decided here and goes no further: granted, it is returned;
    // otherwise it is refused. With an empty grant set, every such tool is refused.
    if (auto capability = ComposioToolMap::capabilityID(*tool)) {
        if (grantedCapabilities.count(*capability))
            return tool;
        return std::nullopt;
    }
    // Reached only by tools with no capability of their own. One that still depends on a connector
    // has no grant that could permit it, so it is refused; without this test it would fall through
    // and be unlocked for everyone. What remains needs no grant.
    if (ComposioToolMap::isConnectorBacked(*tool))
        return std::nullopt;
    return tool;
}

// Composes a definition for an agent outside the built-in list. The name goes into the prompt, the
// id and the definition exactly as given, while role and charter are trimmed first and left out
// when blank.
AgentDefinition AgentRegistry::fallbackGeneric(const std::string& name,
                                               const std::optional<std::string>& role,
                                               const std::optional<std::string>& charter,
                                               const std::vector<std::string>& skillIDs,
                                               const std::set<std::string>& grantedCapabilities) {
    const auto trimmedRole = trimmedOrNone(role);
    const auto trimmedCharter = trimmedOrNone(charter);

    std::vector<const WorkspaceSkill*> skills;
    // Repeated ids count once, at their first place: "a", "b", "a" gives a, then b. Without this
    // the prompt would name a skill twice.
    std::set<std::string> seen;
    for (const auto& id : skillIDs) {
        if (!seen.insert(id).second)
            continue;
        // An id the catalog doesn't know is dropped silently, reaching neither the tools nor the
        // prompt.
        if (const auto* skill = SkillCatalog::skill(id))
            skills.push_back(skill);
    }
    std::vector<std::string> runnable, assignedOnly;
    // Reading and posting are granted whatever the skills, so an agent with no skills can still
    // take part in the channel.
    std::set<std::string> tools{"read_channel", "post_message"};
    for (const auto* skill : skills) {
        // Each skill lands in exactly one of the two lists, both in the order the ids came. Two
        // skills sharing a tool are both named in the prompt, but the set holds that tool once.
        if (auto tool = unlockedTool(skill->id, grantedCapabilities)) {
            runnable.push_back(skill->name + " (" + *tool + ")");
            tools.insert(*tool);
        } else {
            assignedOnly.push_back(skill->name);
        }
    }

    std::vector<std::string> sentences{"You are " + name +
                                       ", an AI agent inside a Velnor workspace channel."};
    if (trimmedRole)
        sentences.push_back("Your role here: " + *trimmedRole + ".");
    if (trimmedCharter)
        sentences.push_back("Your charter — what people hand you: " + *trimmedCharter);
    if (!runnable.empty())
        sentences.push_back("Skills you can run here, and the tool each one calls: " +
                            joined(runnable, ", ") + ".");
    // These skills are named without adding a tool, so the sentence has to say they can't be
    // called; otherwise the prompt would promise more than the tool set holds.
    if (!assignedOnly.empty())
        sentences.push_back(
            "Skills this workspace assigns you: " + joined(assignedOnly, ", ") +
            ". These describe what you are expected to be good at — they are not tools "
            "you can call.");
    sentences.push_back("Answer concisely and accurately. Use tools only if they are provided.");

    // The tool set is moved out here, after its last use. The granted capabilities are passed on
    // whole, including those no skill needed. The handoff list is empty, so a composed agent has
    // nobody to delegate to. Its roster kind can't be used to find it again: the lookup by kind
    // answers with the coordinator.
    return AgentDefinition{
        AgentKind::roster,
        AgentOrgCatalog::memberID(name),
        name,
        trimmedCharter ? *trimmedCharter
                       : "A workspace assistant that answers helpfully in this channel.",
        joined(sentences, " "),
        std::move(tools),
        grantedCapabilities,
        {},
        KimiAgentConfig::resolve(),
    };
}

}  // namespace velnor
