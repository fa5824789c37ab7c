/*
 * Turns one request into either a rejection or a routing plan, without running any agent. The
 * route method first applies its rejecting checks, then scans the text for signals, and the first
 * signal group that holds decides which Router method builds the plan. Those methods share a base
 * plan that keeps the coordinator as responder and carries the user's constraints; they then add
 * delegates, disclosures for the user and blocks for work no agent could take. If the scan finds
 * nothing explicit, a keyword classifier ranks departments from a normalised copy of the text. The
 * remaining functions put precedences, rejections and constraints into words or JSON.
 */
#include "core/agents/policy/agent_routing_policy.h"

#include <algorithm>
#include <map>

#include "core/agents/agent_secret_scanner.h"
#include "core/models/composio_tool_map.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/text/text.h"

namespace velnor {

// ---- precedence -------------------------------------------------------------------------------

const std::vector<AgentRoutingPrecedence>& allRoutingPrecedences() {
    using P = AgentRoutingPrecedence;
    // Listed in the order in which route tries its branches. The last entry has no branch of its
    // own: selection and departmentOrRole write it over their own precedence when a requested
    // agent had to be replaced or blocked.
    static const std::vector<P> all{P::safetyAndTenancy,
                                    P::explicitProhibition,
                                    P::explicitAgentSelection,
                                    P::explicitMethodOrTool,
                                    P::explicitDepartmentOrRole,
                                    P::outcomeOnly,
                                    P::fallback};
    return all;
}

std::string_view explanation(AgentRoutingPrecedence precedence) {
    // There is no default case, so a compiler that checks enum switches can point out an
    // enumerator added without a text. The empty view after the switch is reached for a value
    // outside the cases.
    switch (precedence) {
        case AgentRoutingPrecedence::safetyAndTenancy:
            return "safety and tenancy";
        case AgentRoutingPrecedence::explicitProhibition:
            return "the user prohibited delegation";
        case AgentRoutingPrecedence::explicitAgentSelection:
            return "the user named the agents";
        case AgentRoutingPrecedence::explicitMethodOrTool:
            return "the user specified how the work must be done";
        case AgentRoutingPrecedence::explicitDepartmentOrRole:
            return "the user asked for a department or role";
        case AgentRoutingPrecedence::outcomeOnly:
            return "the user specified an outcome only";
        case AgentRoutingPrecedence::fallback:
            return "a requested agent was unavailable";
    }
    return {};
}

// Stored as the bare number, so renumbering the enumerators would change the meaning of JSON
// already written.
OrderedJson toJson(AgentRoutingPrecedence precedence) {
    return static_cast<std::int64_t>(precedence);
}

void decodeJsonValue(const JsonValue& v, AgentRoutingPrecedence& out) {
    std::int64_t raw = 0;
    decodeJsonValue(v, raw);
    // The range is checked on the integer before the cast, and out is assigned after it, so 0 or 8
    // throws and leaves the caller's value as it was. A new precedence needs this upper bound
    // raised as well.
    if (raw < 1 || raw > 7)
        throw DecodingError("unknown routing precedence " + std::to_string(raw));
    out = static_cast<AgentRoutingPrecedence>(raw);
}

// ---- rejections and plans ---------------------------------------------------------------------

namespace {
// The platform's standard description of a date: "2026-01-31 09:30:00 +0000".
std::string dateDescription(Timestamp t) {
    std::string text = iso8601::format(t);  // "2026-01-31T09:30:00Z"
    // Edits the ISO text in place: the first T becomes a space, the closing Z is removed, and the
    // numeric offset appended at the end stands in for that Z.
    if (const auto at = text.find('T'); at != std::string::npos)
        text[at] = ' ';
    if (!text.empty() && text.back() == 'Z')
        text.pop_back();
    return text + " +0000";
}
}  // namespace

std::string AgentRoutingRejection::explanation() const {
    // Which fields carry meaning depends on kind: the two workspace IDs for a foreign context, the
    // time for an expired authority, the label for secret-shaped input. The route method leaves
    // the others value-initialised, so they must not be read for a different kind.
    switch (kind) {
        case Kind::crossWorkspaceContext:
            return "task context belongs to workspace " + received.uuidString() +
                   " but this run is scoped to " + expected.uuidString();
        case Kind::authorityExpired:
            return "the authority for this task expired at " + dateDescription(at);
        case Kind::secretShapedInput:
            return "the request contains a " + match + "; it was not routed and must not be stored";
        case Kind::emptyRequest:
            return "the request has no content to route";
        case Kind::noCoordinatorInRegistry:
            return "the identity registry has no main coordinator";
    }
    return {};
}

std::vector<Uuid> AgentRoutingPlan::executedAgentIDs() const {
    // The responder comes first, then the delegates if the plan allows delegation. A prohibited
    // plan therefore yields the coordinator alone, and a direct specialist reply yields that
    // specialist alone, because selection makes it the responder and clears mayDelegate.
    std::vector<Uuid> out{respondingAgentID};
    if (mayDelegate)
        out.insert(out.end(), delegateTo.begin(), delegateTo.end());
    return out;
}

// ---- department intent classifier -------------------------------------------------------------

const std::vector<AgentRoutingPolicy::IntentRow>& AgentRoutingPolicy::intentKeywords() {
    // Keywords must be written in the form IntentText gives the request: lower case, with single
    // spaces between words. An entry "SEO" would never match. Words match whole, so "ad" and "ads"
    // are separate entries, and a word may serve two rows: "pipeline" scores for both Data and
    // Sales & Success. Coordination has no words, so it scores 0 and is never inferred.
    static const std::vector<IntentRow> rows{
        {"Research",
         {"research", "competitor", "competitors", "market", "landscape", "literature", "benchmark",
          "survey"}},
        {"Legal & Risk",
         {"contract", "legal", "compliance", "liability", "policy", "regulatory", "terms"}},
        {"Finance",
         {"budget", "forecast", "revenue", "invoice", "margin", "pricing", "runway", "expenses"}},
        {"Engineering",
         {"bug", "deploy", "build", "regression", "incident", "outage", "migration", "endpoint"}},
        {"Data", {"dataset", "metrics", "dashboard", "query", "cohort", "analytics", "pipeline"}},
        {"Design", {"mockup", "wireframe", "layout", "typography", "prototype", "visual"}},
        {"Marketing",
         {"campaign", "launch", "seo", "positioning", "messaging", "newsletter", "ad", "ads"}},
        {"Sales & Success",
         {"pipeline", "deal", "renewal", "churn", "prospect", "quota", "onboarding"}},
        {"Support", {"ticket", "escalation", "refund", "customer issue", "complaint"}},
        {"People",
         {"hiring", "candidate", "interview", "onboard", "performance review", "recruiting"}},
        {"Operations",
         {"inventory", "logistics", "vendor", "scheduling", "procurement", "shipment"}},
        {"Product", {"roadmap", "requirements", "spec", "backlog", "feature", "prd"}},
        {"Coordination", {}},
    };
    return rows;
}

namespace {
char32_t firstCodePoint(std::string_view character) {
    // Four bytes always hold the first code point whole.
    const auto points = text::toCodePoints(character.substr(0, 4));
    // Empty input gives the null character, so callers need no check of their own before they
    // classify the result.
    return points.empty() ? U'\0' : points.front();
}

bool isAscii(std::string_view s) {
    // The cast matters where char is signed: a byte from 0x80 up would be negative there and would
    // pass the comparison. An empty string counts as ASCII.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A request as the classifier reads it: its characters (grapheme clusters) once white space is
// collapsed, composed and lower-cased. A character is white space, or a letter or number, by its
// first code point, so a space carrying a combining mark is white space as a whole.
class IntentText {
  public:
    // Both readers must leave the three members in step: text_ normalised, wordy_ with one entry
    // per character, and atByte_ one longer than text_. The ASCII reader gets there without any
    // Unicode segmentation.
    explicit IntentText(std::string_view raw) {
        if (isAscii(raw))
            readAscii(raw);
        else
            readUnicode(raw);
    }

    // White space at the ends is dropped while reading, so a request made of nothing but white
    // space is empty too.
    bool empty() const { return wordy_.empty(); }

    // The word (in normal form) occurs, character for character, with neither a letter nor a
    // number on either side: the leftmost such place of the window scan, found by byte search
    // and kept only where it starts and ends between characters.
    bool containsWord(std::string_view word) const {
        // Searching for an empty string succeeds at once, so without this guard an empty keyword
        // could count as found.
        if (word.empty())
            return false;
        const std::string_view haystack(text_);
        // The search resumes one byte further on, not after the rejected hit, so a later or
        // overlapping place still gets its turn. In "heads and ads" the first "ads" starts at
        // index 2 and fails because "e" stands before it; the one at index 10 has a space before
        // it and the end after it, and matches.
        for (auto b = haystack.find(word); b != std::string_view::npos;
             b = haystack.find(word, b + 1)) {
            const auto begin = atByte_[b];
            // A hit may end on the last byte, which makes this index equal to the text's length;
            // the extra entry in atByte_ exists for that case.
            const auto end = atByte_[b + word.size()];
            // A hit that cuts through a character is refused. If the text holds "ad" followed by a
            // combining ring, the mark belongs to the "d", so byte 2 is inside a character, its
            // entry is -1, and the keyword "ad" does not match.
            if (begin < 0 || end < 0)
                continue;
            const auto i = static_cast<std::size_t>(begin);
            const auto after = static_cast<std::size_t>(end);
            // From here the indices count characters, not bytes, because wordy_ has one entry per
            // character. The first and last positions are tested before the neighbour is read,
            // which keeps both lookups in range.
            if ((i == 0 || !wordy_[i - 1]) && (after == wordy_.size() || !wordy_[after]))
                return true;
        }
        return false;
    }

  private:
    // Every ASCII character is a cluster of its own, and ASCII is its own composed form.
    void readAscii(std::string_view raw) {
        const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        bool pendingSpace = false;
        for (const char c : raw) {
            if (isSpace(c)) {
                // A space is only noted here and written once another character follows. Leading
                // space is never noted because text_ is still empty, and trailing space is never
                // written: "  Q3   Budget " becomes "q3 budget".
                pendingSpace = !text_.empty();
                continue;
            }
            if (pendingSpace)
                text_ += ' ';
            pendingSpace = false;
            text_ += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        atByte_.resize(text_.size() + 1);
        for (std::size_t i = 0; i < text_.size(); ++i) {
            const char c = text_[i];
            atByte_[i] = static_cast<std::int32_t>(i);
            // Capital letters need no test, since the text has already been lowered.
            wordy_.push_back((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        }
        // The entry one past the last byte maps to the number of characters, so a match at the
        // very end counts as ending between characters.
        atByte_[text_.size()] = static_cast<std::int32_t>(text_.size());
    }

    void readUnicode(std::string_view raw) {
        std::string joined;
        bool pendingSpace = false;
        // The boundaries include the end of the text, so each neighbouring pair frames one
        // character and the loop stops one short of the list's size.
        const auto rawStarts = text::graphemeBoundaries(raw);
        for (std::size_t i = 0; i + 1 < rawStarts.size(); ++i) {
            const auto character = raw.substr(rawStarts[i], rawStarts[i + 1] - rawStarts[i]);
            if (text::isWhitespace(firstCodePoint(character))) {
                pendingSpace = !joined.empty();
                continue;
            }
            if (pendingSpace)
                joined += ' ';
            pendingSpace = false;
            joined += character;
        }
        // Composition and lower-casing come after the joining and can change byte lengths, so the
        // boundaries are computed afresh on the result; those of the raw text would no longer fit.
        text_ = text::lowercased(text::nfc(joined));
        const auto starts = text::graphemeBoundaries(text_);
        // Every byte starts out as "inside a character"; the loop then marks the bytes where one
        // begins, and the line after the loop marks the end.
        atByte_.assign(text_.size() + 1, -1);
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            atByte_[starts[i]] = static_cast<std::int32_t>(i);
            const char32_t c = firstCodePoint(
                std::string_view(text_).substr(starts[i], starts[i + 1] - starts[i]));
            wordy_.push_back(text::isAlphabetic(c) || text::hasNumericType(c));
        }
        atByte_[text_.size()] = static_cast<std::int32_t>(wordy_.size());
    }

    std::string text_;
    std::vector<std::int32_t> atByte_;  // the character starting at each byte, -1 inside one
    std::vector<bool> wordy_;           // per character: a letter or a number
};
}  // namespace

std::vector<std::string> AgentRoutingPolicy::inferredDepartments(std::string_view raw) {
    const IntentText request(raw);
    // The views point into the keyword table, which is static, so they stay valid until they are
    // copied into the result.
    std::vector<std::pair<std::size_t, std::string_view>> scored;
    if (!request.empty()) {
        for (const auto& row : intentKeywords()) {
            std::size_t score = 0;
            // The score counts different keywords, not occurrences, so repeating "budget" five
            // times adds 1.
            for (const auto word : row.words)
                if (request.containsWord(word))
                    ++score;
            if (score > 0)
                scored.emplace_back(score, row.department);
        }
    }
    // Higher score first, then department name, so the result does not depend on the table's row
    // order. "Launch the pricing campaign and check churn" gives Marketing 2, Finance 1 and Sales
    // & Success 1, returned in that order. The order matters because outcomeOnly cuts the list
    // from the end.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> out;
    for (const auto& [_, department] : scored)
        out.emplace_back(department);
    return out;
}

// ---- describe ---------------------------------------------------------------------------------

namespace {
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}
}  // namespace

// Lists the constraints that are set, in a fixed order: tools a and b with format csv give "tools
// a, b; format csv". The methodOrTool route quotes the result to the user, so changes in wording
// show up there.
std::string AgentRoutingPolicy::describe(const AgentMethodConstraints& c) {
    std::vector<std::string> parts;
    if (!c.requiredTools.empty())
        parts.push_back("tools " + joined(c.requiredTools, ", "));
    if (!c.requiredSources.empty())
        parts.push_back("sources " + joined(c.requiredSources, ", "));
    if (c.requiredFormat)
        parts.push_back("format " + *c.requiredFormat);
    if (!c.requiredOrder.empty())
        parts.push_back("order " + joined(c.requiredOrder, " \u2192 "));
    if (c.deadlinePhrase)
        parts.push_back("deadline \"" + *c.deadlinePhrase + "\"");
    if (c.budgetPhrase)
        parts.push_back("budget \"" + *c.budgetPhrase + "\"");
    if (!c.prohibitedActions.empty())
        parts.push_back("prohibited " + joined(c.prohibitedActions, ", "));
    return parts.empty() ? "none" : joined(parts, "; ");
}

// ---- route ------------------------------------------------------------------------------------

namespace {

using Identity = AgentIdentity;

bool selectable(const Identity& identity) {
    return isSelectable(identity.lifecycle);
}

bool withinBoundary(const Identity& coordinator, const Identity& identity) {
    // The coordinator's own delegation rule decides; the check is separate from selectability, so
    // resolveSelectable can tell the user which of the two failed.
    return coordinator.mayDelegate(identity);
}

// A lower rank is preferred by firstInSelectionOrder. A value outside the cases gets 3 and sorts
// behind the known levels.
int levelRank(AgentLevel level) {
    switch (level) {
        case AgentLevel::specialist:
            return 0;
        case AgentLevel::departmentLead:
            return 1;
        case AgentLevel::coordinator:
            return 2;
    }
    return 3;
}

// Specialists first, then fewer declared capabilities, then roster name in its composed form (so
// canonically equivalent names tie); the earlier candidate wins a complete tie.
const Identity* firstInSelectionOrder(const std::vector<const Identity*>& candidates) {
    const Identity* best = nullptr;
    const auto key = [](const Identity* i) {
        // Tuples compare field by field from the left, so level outweighs the capability count: a
        // specialist with 5 capabilities, (0, 5, name), goes before a department lead with 1, (1,
        // 1, name).
        return std::tuple(levelRank(i->level), i->requestedCapabilities.size(),
                          text::nfc(i->rosterName));
    };
    std::optional<decltype(key(nullptr))> bestKey;
    for (const Identity* candidate : candidates) {
        auto candidateKey = key(candidate);
        // The strict comparison is what lets the earlier candidate win a tie. The key is read only
        // once best is set, and both are set together. An empty list gives null, which callers
        // must handle unless they know the list has entries.
        if (!best || candidateKey < *bestKey) {
            best = candidate;
            bestKey = std::move(candidateKey);
        }
    }
    return best;
}

// Three outcomes are built: the identity alone when the agent can take the work, an identity with
// a disclosure when another agent replaces it, and a block alone when nobody can.
struct Resolution {
    const Identity* identity = nullptr;
    std::optional<std::string> disclosure;
    std::optional<AgentRoutingBlock> block;
};

// Keeps references to the registry and the coordinator, so both must outlive it; route creates one
// for the length of a call. The identity pointers it hands out are likewise for use within that
// call.
class Router {
  public:
    Router(const AgentIdentityRegistry& registry, const Identity& coordinator)
        : registry_(registry), coordinator_(coordinator) {}

    const Identity* departmentLead(std::string_view department) const {
        // The first agent above specialist level counts as the lead. Neither lifecycle nor
        // delegation boundary is looked at here, and null means that the department has no such
        // agent.
        for (const auto& identity : registry_.identitiesInDepartment(department))
            if (identity.level != AgentLevel::specialist)
                return &identity;
        return nullptr;
    }

    Resolution resolveSelectable(const Identity& identity) const {
        const bool eligible = selectable(identity);
        if (eligible && withinBoundary(coordinator_, identity))
            return {&identity, {}, {}};
        // Not being selectable is reported ahead of the boundary, so an agent failing both tests
        // is described by its lifecycle.
        const std::string reason = eligible ? "is outside the coordinator's delegation boundary"
                                            : unavailabilityReason(identity.lifecycle).value_or("");
        std::vector<const Identity*> peers;
        std::vector<const Identity*> sameLevel;
        for (const auto& peer : registry_.identitiesInDepartment(identity.department)) {
            if (peer.id == identity.id || !selectable(peer) || !withinBoundary(coordinator_, peer))
                continue;
            peers.push_back(&peer);
            if (peer.level == identity.level)
                sameLevel.push_back(&peer);
        }
        // Peers on the same level come first; other levels are considered when there are none. An
        // unavailable lead is thus replaced by another lead if there is one, even though the
        // selection order alone would favour a specialist.
        const Identity* replacement = firstInSelectionOrder(sameLevel.empty() ? peers : sameLevel);
        if (replacement) {
            return {replacement,
                    identity.canonicalDisplayName + " " + reason + "; " +
                        replacement->canonicalDisplayName + " (" + replacement->title + ", " +
                        replacement->department + ") took the work instead.",
                    {}};
        }
        return {nullptr,
                {},
                AgentRoutingBlock{identity.canonicalDisplayName,
                                  identity.canonicalDisplayName + " " + reason +
                                      " and no other selectable agent in " + identity.department +
                                      " can take the work"}};
    }

    // Keeps the order of the mentions and may hold an agent twice; selection removes repeats. IDs
    // not found in the registry are skipped. The coordinator is dropped as well, so a request
    // naming just the coordinator yields an empty list and route goes on to the later branches.
    std::vector<const Identity*> namedAgents(const AgentRequestSignals& signals) const {
        std::vector<const Identity*> out;
        for (const auto& mention : signals.mentionedAgents) {
            const Identity* identity = byID(mention.identityID);
            if (identity && identity->id != coordinator_.id)
                out.push_back(identity);
        }
        return out;
    }

    const Identity* byID(const Uuid& id) const { return registry_.identity(id); }

    // The starting point for each route: the coordinator answers, may delegate, and the
    // constraints travel with the plan whichever branch was taken. Routes change just what
    // differs.
    AgentRoutingPlan basePlan(AgentRoutingPrecedence precedence,
                              const AgentRequestSignals& signals) const {
        AgentRoutingPlan plan;
        plan.precedence = precedence;
        plan.respondingAgentID = coordinator_.id;
        plan.mayDelegate = true;
        plan.constraints = signals.constraints;
        plan.finalAnswerReturnsThroughCoordinator = true;
        return plan;
    }

    AgentRoutingPlan prohibition(const AgentRequestSignals& signals) const {
        auto plan = basePlan(AgentRoutingPrecedence::explicitProhibition, signals);
        // Nothing is put in delegateTo, and with this flag cleared executedAgentIDs returns the
        // coordinator alone.
        plan.mayDelegate = false;
        if (signals.prohibitionPhrase)
            plan.disclosures.push_back("Answered without delegating, because the request said \"" +
                                       *signals.prohibitionPhrase + "\".");
        // Named agents are still looked up so the user is told that they were recognised but not
        // called.
        const auto named = namedAgents(signals);
        if (!named.empty()) {
            std::vector<std::string> names;
            for (const auto* identity : named)
                names.push_back(identity->canonicalDisplayName);
            plan.disclosures.push_back("Named " + joined(names, ", ") + " but did not call " +
                                       (named.size() == 1 ? "it" : "them") +
                                       ", because delegation was prohibited in the same request.");
        }
        return plan;
    }

    AgentRoutingPlan selection(const AgentRequestSignals& signals,
                               const std::vector<const Identity*>& named,
                               std::int64_t maximumSpecialists) const {
        auto plan = basePlan(AgentRoutingPrecedence::explicitAgentSelection, signals);
        std::vector<Uuid> delegates;
        bool fellBack = false;
        for (const auto* identity : named) {
            auto resolution = resolveSelectable(*identity);
            // Two mentions can lead to one agent, for instance when A is unavailable and is
            // replaced by B, who was named too. B is then listed once, while the disclosure about
            // A is still recorded below.
            if (resolution.identity && std::find(delegates.begin(), delegates.end(),
                                                 resolution.identity->id) == delegates.end())
                delegates.push_back(resolution.identity->id);
            if (resolution.disclosure) {
                plan.disclosures.push_back(std::move(*resolution.disclosure));
                fellBack = true;
            }
            if (resolution.block) {
                plan.blocks.push_back(std::move(*resolution.block));
                fellBack = true;
            }
        }
        const auto count = static_cast<std::int64_t>(delegates.size());
        // The ceiling is reported, not enforced: with four delegates and a ceiling of 3, all four
        // stay. In the other delegating routes the ceiling does shorten the list.
        if (maximumSpecialists < count)
            plan.disclosures.push_back("The request named " + std::to_string(count) +
                                       " agents, above this turn's ceiling of " +
                                       std::to_string(maximumSpecialists) +
                                       "; all named agents were kept because the user chose them "
                                       "explicitly.");
        // One replaced or blocked agent is enough to mark the whole plan, even when the other
        // named agents were available.
        if (fellBack)
            plan.precedence = AgentRoutingPrecedence::fallback;
        // A direct reply needs exactly one delegate after replacement and removal of repeats. That
        // agent becomes the responder and delegateTo stays empty, so it is not counted twice. With
        // none or several, the coordinator remains the responder and the wish has no effect on the
        // plan.
        if (signals.requestsDirectSpecialistReply && delegates.size() == 1) {
            plan.respondingAgentID = delegates.front();
            plan.mayDelegate = false;
            plan.finalAnswerReturnsThroughCoordinator = false;
        } else {
            plan.delegateTo = std::move(delegates);
        }
        return plan;
    }

    AgentRoutingPlan methodOrTool(const AgentRequestSignals& signals,
                                  std::int64_t maximumSpecialists) const {
        auto plan = basePlan(AgentRoutingPrecedence::explicitMethodOrTool, signals);
        plan.disclosures.push_back("Kept the user's constraints: " +
                                   AgentRoutingPolicy::describe(signals.constraints) + ".");
        // A set gives each capability once and in sorted order, so the block text below does not
        // depend on the order in which tools were mentioned.
        std::set<std::string> capabilities;
        for (const auto& tool : signals.constraints.requiredTools) {
            // A tool is first looked up in the map; failing that, a name containing a dot is taken
            // as a capability ID as it stands. Any other name adds no capability to search for,
            // but it stays in the plan's constraints.
            if (auto id = ComposioToolMap::capabilityID(tool))
                capabilities.insert(*id);
            else if (tool.find('.') != std::string::npos)
                capabilities.insert(tool);
        }
        std::vector<Uuid> delegates;
        if (!capabilities.empty()) {
            std::vector<const Identity*> candidates;
            for (const auto& identity : registry_.identities) {
                if (!selectable(identity) || identity.id == coordinator_.id ||
                    !withinBoundary(coordinator_, identity))
                    continue;
                const auto& declared = identity.requestedCapabilities;
                // One agent must declare the full set; the work is not split between agents that
                // each cover a part.
                const bool declaresAll =
                    std::all_of(capabilities.begin(), capabilities.end(), [&](const auto& c) {
                        return std::find(declared.begin(), declared.end(), c) != declared.end();
                    });
                if (declaresAll)
                    candidates.push_back(&identity);
            }
            if (const Identity* chosen = firstInSelectionOrder(candidates)) {
                delegates.push_back(chosen->id);
            } else {
                const std::vector<std::string> sorted(capabilities.begin(), capabilities.end());
                // A block does not end the route: delegates is still empty, so a requested
                // department can supply its lead below, and the plan then carries both the block
                // and a delegate.
                plan.blocks.push_back(
                    {joined(sorted, ", "), "no selectable agent's role declares " +
                                               joined(sorted, " and ") +
                                               "; the coordinator will answer within the stated "
                                               "constraints instead"});
            }
        }
        // The department is a second choice, used when the tools led to no agent or when the
        // constraints named no capability. The first department listed is the one consulted.
        if (delegates.empty() && !signals.requestedDepartments.empty()) {
            const auto& department = signals.requestedDepartments.front();
            const Identity* lead = departmentLead(department);
            if (lead && withinBoundary(coordinator_, *lead)) {
                delegates.push_back(lead->id);
                plan.disclosures.push_back("Routed inside " + department +
                                           ", as the request specified.");
            }
        }
        // Cut to the ceiling at the end, so a ceiling of 0 leaves the work with the coordinator.
        plan.delegateTo = firstN(delegates, maximumSpecialists);
        return plan;
    }

    AgentRoutingPlan departmentOrRole(const AgentRequestSignals& signals,
                                      std::int64_t maximumSpecialists) const {
        auto plan = basePlan(AgentRoutingPrecedence::explicitDepartmentOrRole, signals);
        std::vector<Uuid> delegates;
        if (!signals.requestedRoleTerms.empty()) {
            // Case folding on both sides makes the title comparison ignore case, but the whole
            // title must match, not a part of it. The first role term is the one used.
            const std::string term = text::caseFolded(signals.requestedRoleTerms.front());
            std::vector<const Identity*> titled;
            std::vector<const Identity*> titledSelectable;
            for (const auto& identity : registry_.identities) {
                if (text::caseFolded(identity.title) != term)
                    continue;
                titled.push_back(&identity);
                if (selectable(identity))
                    titledSelectable.push_back(&identity);
            }
            if (!titledSelectable.empty()) {
                // The list is not empty here, so the selection returns a candidate and the pointer
                // can be followed.
                delegates.push_back(firstInSelectionOrder(titledSelectable)->id);
            } else if (!titled.empty()) {
                // Here no holder of the title is selectable, so the call cannot return the agent
                // itself: it yields a replacement with a disclosure or a block, and either one
                // turns the precedence into fallback below.
                auto resolution = resolveSelectable(*titled.front());
                if (resolution.identity)
                    delegates.push_back(resolution.identity->id);
                if (resolution.disclosure)
                    plan.disclosures.push_back(std::move(*resolution.disclosure));
                if (resolution.block)
                    plan.blocks.push_back(std::move(*resolution.block));
            }
        }
        // Reached when no role was given, when no title matched, or when the role ended in a
        // block. In the last case the department's lead can still take the work, and the block
        // stays in the plan.
        if (delegates.empty() && !signals.requestedDepartments.empty()) {
            const auto& department = signals.requestedDepartments.front();
            const Identity* lead = departmentLead(department);
            if (lead && selectable(*lead))
                delegates.push_back(lead->id);
            else
                plan.blocks.push_back(
                    {department, "the " + department + " lead is not currently selectable"});
        }
        if (!plan.disclosures.empty() || !plan.blocks.empty())
            plan.precedence = AgentRoutingPrecedence::fallback;
        plan.delegateTo = firstN(delegates, maximumSpecialists);
        return plan;
    }

    AgentRoutingPlan outcomeOnly(const AgentRequestSignals& signals, std::string_view text,
                                 std::int64_t maximumSpecialists) const {
        auto plan = basePlan(AgentRoutingPrecedence::outcomeOnly, signals);
        auto departments = AgentRoutingPolicy::inferredDepartments(text);
        // Shortened before the leads are looked up, and not filled up afterwards: with a ceiling
        // of 2 and three inferred departments, the third is not tried even if the second has no
        // usable lead. A negative ceiling is raised to 0 before the cast, which would otherwise
        // turn it into a huge size.
        if (static_cast<std::int64_t>(departments.size()) >
            std::max<std::int64_t>(0, maximumSpecialists))
            departments.resize(
                static_cast<std::size_t>(std::max<std::int64_t>(0, maximumSpecialists)));
        for (const auto& department : departments) {
            const Identity* lead = departmentLead(department);
            if (lead && selectable(*lead) && withinBoundary(coordinator_, *lead))
                plan.delegateTo.push_back(lead->id);
        }
        const auto count = plan.delegateTo.size();
        // With no delegate there is no disclosure, and the coordinator handles the request itself.
        if (count > 0)
            plan.disclosures.push_back("Chose " + std::to_string(count) + " specialist" +
                                       (count == 1 ? "" : "s") +
                                       " \u2014 the minimum this request needs.");
        return plan;
    }

  private:
    static std::vector<Uuid> firstN(const std::vector<Uuid>& ids, std::int64_t n) {
        // A negative limit counts as 0, and the smaller of limit and length keeps the end iterator
        // within the list: 3 IDs with a limit of 5 give all 3.
        const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, n));
        return {ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(std::min(keep, ids.size()))};
    }

    const AgentIdentityRegistry& registry_;
    const Identity& coordinator_;
};

}  // namespace

// The first check that fails decides the rejection, so their order shows in the result: a blank
// request under an expired authority is reported as empty, not as expired. The coordinator comes
// first because every plan needs it as its starting responder.
AgentRoutingDecision AgentRoutingPolicy::route(const AgentRoutingRequest& request) const {
    using Kind = AgentRoutingRejection::Kind;
    const Identity* coordinator = registry_.coordinator();
    if (!coordinator)
        return {AgentRoutingRejection{Kind::noCoordinatorInRegistry, {}, {}, {}, {}}};
    if (request.authority.workspaceID != request.workspaceID)
        return {AgentRoutingRejection{Kind::crossWorkspaceContext,
                                      request.workspaceID,
                                      request.authority.workspaceID,
                                      {},
                                      {}}};
    if (text::trimmed(request.text).empty())
        return {AgentRoutingRejection{Kind::emptyRequest, {}, {}, {}, {}}};
    // Must stay ahead of the scan: plans copy phrases from the request into disclosures and
    // constraints, and a request matched here never gets that far.
    if (auto label = AgentSecretScanner::firstMatch(request.text))
        return {AgentRoutingRejection{Kind::secretShapedInput, {}, {}, {}, std::move(*label)}};
    // The time comes with the request rather than from a clock, so the expiry check uses the
    // moment the caller supplied.
    if (!request.authority.isActive(request.now))
        return {
            AgentRoutingRejection{Kind::authorityExpired, {}, {}, request.authority.expiresAt, {}}};

    const auto signals = AgentRequestScanner::scan(request.text, registry_);
    const Router router(registry_, *coordinator);
    // The order of these branches is the precedence itself. A request that both names an agent and
    // prohibits delegation takes this one, and the name appears only in a disclosure. Moving a
    // branch changes which instruction wins.
    if (signals.prohibitsDelegation)
        return {router.prohibition(signals)};
    if (const auto named = router.namedAgents(signals); !named.empty())
        return {router.selection(signals, named, request.maximumSpecialists)};
    if (!signals.constraints.isEmpty())
        return {router.methodOrTool(signals, request.maximumSpecialists)};
    if (!signals.requestedRoleTerms.empty() || !signals.requestedDepartments.empty())
        return {router.departmentOrRole(signals, request.maximumSpecialists)};
    return {router.outcomeOnly(signals, request.text, request.maximumSpecialists)};
}

// ---- hashing ----------------------------------------------------------------------------------

std::size_t AgentRoutingBlock::hashValue() const {
    // Takes in both what was asked for and why it failed, so blocks for the same agent with
    // different reasons feed different input to the hash.
    return Hasher().combine(requested).combine(missingRequirement).value();
}

}  // namespace velnor
