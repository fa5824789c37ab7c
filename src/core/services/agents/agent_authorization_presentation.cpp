/*
 * Turns two separate states, an agent's requirement declaration and the user's workspace grants,
 * into sections of finished text and rows. The constructor first picks out the canonical
 * declaration and grants. It then builds the requirements section, which needs the fresh grant IDs
 * to mark rows as met, and the grants section, and adds the still-needed section only if both
 * canonical answers exist and something is required. Announcements come last because they are
 * composed from each section's finished text. The section builders visit the state variant to
 * choose kind, wording and rows; section, allRows and renderableStrings read the result without
 * changing it.
 */
#include "core/services/agents/agent_authorization_presentation.h"

#include <set>

#include "core/foundation/joined.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

using Presentation = AgentAuthorizationPresentation;
using Section = Presentation::Section;
using Row = Presentation::Row;
using Kind = Section::Kind;
using Identity = Section::Identity;
using Requirements = FeatureState<AgentRequirementDeclaration>;
using Grants = FeatureState<WorkspaceConnectorGrants>;

// Built from a constexpr view, so its start-up initialisation does not depend on another source
// file having run first. The text serves both as section title and as row status, so a saved list
// is labelled at both levels.
const std::string kSaved{Presentation::savedNotCurrentLabel};
const std::string kReconnect = "Reconnect, then check again.";
const std::string kCheckShortly = "Check again shortly.";
const std::string kOwnerCanGrant = "A workspace owner or admin can grant a connector.";

// Blank after trimming Unicode white space and newlines (a no-break space or an ideographic
// space names no source either).
bool isBlank(std::string_view text) {
    return text::trimmed(text).empty();
}

// An optional read requirement gives "Read", "Optional" and the source label, split by middle
// dots, with the reason after a dash. Saved, listed and still-needed rows share this text, so a
// requirement reads the same in each.
std::string requirementDetail(const AgentConnectorRequirement& r) {
    return std::string(label(r.effectClass)) + " \u00b7 " + std::string(label(r.necessity)) +
           " \u00b7 " + r.sourceLabel + " \u2014 " + r.reason;
}

// These rows have no verifiedAt, because a declaration holds no check time of its own. Grants are
// not consulted, so a saved requirement cannot be shown as met.
std::vector<Row> savedRequirementRows(const AgentRequirementDeclaration& declaration) {
    std::vector<Row> rows;
    for (const auto& r : declaration.requirements)
        rows.push_back({r.connectorID, r.displayName, requirementDetail(r), kSaved, true, {}});
    return rows;
}

// Grants are known by ID alone, so the ID doubles as the row title. The time is the one stored
// with the saved grants and dates that copy.
std::vector<Row> savedGrantRows(const WorkspaceConnectorGrants& grants) {
    std::vector<Row> rows;
    for (const auto& id : grants.connectorIDs)
        rows.push_back({id, id, "Saved from an earlier check.", kSaved, true, grants.verifiedAt});
    return rows;
}

// The one answer that counts as current for each side.
const WorkspaceConnectorGrants* canonicalGrants(const Grants& state) {
    // Any state but Ready yields null, as does Ready from a cache or a fixture, so a saved grant
    // can neither meet a requirement nor start the still-needed comparison. The pointer refers
    // into state and must not outlive it.
    auto* ready = std::get_if<feature_state::Ready<WorkspaceConnectorGrants>>(&state.variant());
    return ready && ready->freshness.origin == DataOrigin::server ? &ready->value : nullptr;
}

// Looser than canonicalGrants: a verified cached declaration counts too, provided it names its
// source. The result points into state here as well.
const AgentRequirementDeclaration* canonicalDeclaration(const Requirements& state) {
    auto* ready = std::get_if<feature_state::Ready<AgentRequirementDeclaration>>(&state.variant());
    if (!ready)
        return nullptr;
    if (ready->freshness.origin == DataOrigin::server)
        return &ready->value;
    // requirementsSection tests the same pair of conditions to decide whether a cached list may be
    // shown. If the two drift apart, a still-needed list could appear beside a section saying that
    // no list can be shown.
    if (ready->freshness.origin == DataOrigin::verifiedCache && !isBlank(ready->value.sourceLabel))
        return &ready->value;
    return nullptr;
}

// Starts with the identity's own title so that a section titled with the saved label still says
// which side it belongs to: "Granted to you", then the saved label, then the message. Call it
// after nextStep and correlationID are set, since later changes do not reach the announcement.
void announce(Section& s) {
    std::vector<std::string> parts{std::string(title(s.identity)), s.title, s.message};
    if (s.nextStep)
        parts.push_back(*s.nextStep);
    if (s.correlationID)
        parts.push_back("Reference " + *s.correlationID + ".");
    s.announcement = joined(parts, " ");
}

// Fields not passed here, such as verifiedAt, correlationID, rows and announcement, keep their
// empty defaults until the caller fills them.
Section make(Identity identity, Kind kind, std::string title, std::string message,
             std::optional<std::string> nextStep = std::nullopt) {
    Section s;
    s.identity = identity;
    s.kind = kind;
    s.title = std::move(title);
    s.message = std::move(message);
    s.nextStep = std::move(nextStep);
    return s;
}

// A refusal is not an empty answer: a sign-in request says nothing was asked, any other says
// the request was refused.
Section deniedSection(Identity identity, const DenialReason& denial, std::string didNotAsk,
                      std::string refused) {
    // Re-authentication is the one code with its own kind; each other code becomes forbidden. Both
    // messages are passed in, and only the matching one is moved into the section.
    const bool reauth = denial.code == DenialReason::Code::requiresReauthentication;
    return make(identity, reauth ? Kind::reauthenticationRequired : Kind::forbidden,
                std::string(denial.headline()), reauth ? std::move(didNotAsk) : std::move(refused),
                std::string(denial.detail()));
}

// "Try again." depends on isRetryable, while earliestRetry is copied whenever the failure carries
// retry data, so either can be set without the other. The section has no rows.
Section failedSection(Identity identity, std::string title, const feature_state::Failed& failed) {
    auto s =
        make(identity, Kind::failed, std::move(title), failed.error.message,
             failed.error.isRetryable ? std::optional<std::string>("Try again.") : std::nullopt);
    s.correlationID = failed.error.correlationID;
    if (failed.retry)
        s.earliestRetry = failed.retry->earliestRetry;
    return s;
}

// Maps each state of the declaration to one section. freshGrantIDs is disengaged when the grants
// are not canonical, and engaged but empty when a Ready answer lists no connectors; neither marks
// a row as met. grantsVerifiedAt serves only to date met rows.
Section requirementsSection(const Requirements& state,
                            const std::optional<std::set<std::string>>& freshGrantIDs,
                            std::optional<Timestamp> grantsVerifiedAt) {
    using namespace feature_state;
    using D = AgentRequirementDeclaration;
    const auto I = Identity::requirements;
    const std::string heading{title(I)};
    // The alternatives are told apart at compile time and the last branch asserts Failed, so an
    // alternative added to the state stops the build here until it is handled.
    return std::visit(
        [&](const auto& c) -> Section {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Loading<D>>) {
                if (!c.previous)
                    return make(I, Kind::loading, heading,
                                "Velnor is reading this agent's reviewed requirement list.");
                // Stale and not loading, because there is an earlier list to show while the
                // recheck runs.
                auto s = make(I, Kind::stale, kSaved,
                              "Velnor is rechecking what this agent requires. The list below is "
                              "a saved copy of an earlier reviewed version.");
                s.rows = savedRequirementRows(*c.previous);
                return s;
            } else if constexpr (std::is_same_v<C, Empty>) {
                // A confirmed "nothing required" keeps its check time, which sets it apart from
                // the refused, offline and unavailable sections, where the answer is unknown.
                auto s = make(I, Kind::empty, heading, "No connector requirements.");
                s.verifiedAt = c.state.verifiedAt;
                return s;
            } else if constexpr (std::is_same_v<C, Ready<D>>) {
                // Tested first, so example content returns before a row is built and cannot pass
                // for a reviewed list.
                if (c.freshness.origin == DataOrigin::fixture)
                    return make(I, Kind::notAuthoritative, "Not a reviewed declaration",
                                "This workspace is showing example content, so Velnor cannot "
                                "say what this agent's reviewed version requires.");
                // Counterpart of the cache rule in canonicalDeclaration. A cached value whose
                // source label is only spaces ends here without rows; one with a real label goes
                // on to be listed like a server answer.
                if (c.freshness.origin == DataOrigin::verifiedCache && isBlank(c.value.sourceLabel))
                    return make(I, Kind::unavailable, "Not available yet",
                                "Velnor cannot name the exact reviewed version behind this "
                                "agent's requirements, so it is not showing a list.",
                                std::string(nextStep(AvailabilityReason::notLaunched)));
                auto s = make(I, Kind::listed, heading,
                              "These are the connectors this agent's reviewed version would "
                              "need. A requirement grants nothing and authorizes nothing on its "
                              "own. Source: " +
                                  c.value.sourceLabel + ".");
                s.verifiedAt = c.freshness.verifiedAt;
                // An absent set and an empty one both give false, so the lookup below never
                // dereferences a disengaged optional.
                const bool anyGrant = freshGrantIDs && !freshGrantIDs->empty();
                for (const auto& r : c.value.requirements) {
                    Row row{r.connectorID, r.displayName, requirementDetail(r), {}, false, {}};
                    // Optional requirements are matched as well as required ones, by exact
                    // connector ID. With mail and drive granted and mail and calendar in the
                    // declaration, mail gets the met label and the time of the grant check, while
                    // calendar keeps neither status nor time.
                    if (anyGrant && freshGrantIDs->count(r.connectorID)) {
                        row.statusText = std::string(Presentation::requirementMetLabel);
                        row.verifiedAt = grantsVerifiedAt;
                    }
                    s.rows.push_back(std::move(row));
                }
                return s;
            } else if constexpr (std::is_same_v<C, Degraded<D>>) {
                auto s = make(I, Kind::stale, kSaved,
                              "Velnor could not confirm this agent's requirements just now.",
                              kCheckShortly);
                // The incident ID becomes the reference quoted by announce and referenceText. A
                // saved value may be absent, so a stale section can have no rows.
                s.correlationID = c.incidentID;
                s.earliestRetry = c.retryAfter;
                if (c.value)
                    s.rows = savedRequirementRows(*c.value);
                return s;
            } else if constexpr (std::is_same_v<C, Unavailable>) {
                return make(I, Kind::unavailable, std::string(headline(c.reason)),
                            "Velnor doesn't have this agent's reviewed requirement list, so it "
                            "is not showing one.",
                            std::string(nextStep(c.reason)));
            } else if constexpr (std::is_same_v<C, Denied>) {
                return deniedSection(
                    I, c.reason, "Velnor did not ask, so it cannot say what this agent requires.",
                    "This request was refused, so Velnor is not showing what this agent requires. "
                    "That is not the same as requiring nothing.");
            } else if constexpr (std::is_same_v<C, Offline<D>>) {
                // The kind is offline with or without a saved copy; only title, message and rows
                // differ. Look at the rows, not the kind, to learn whether a copy is shown.
                if (!c.value)
                    return make(I, Kind::offline, "You're offline",
                                "Velnor cannot read this agent's requirements while you're "
                                "offline.",
                                kReconnect);
                auto s = make(I, Kind::offline, kSaved,
                              "Velnor cannot confirm this agent's requirements while you're "
                              "offline. The list below is a saved copy.",
                              kReconnect);
                s.rows = savedRequirementRows(*c.value);
                return s;
            } else {
                static_assert(std::is_same_v<C, Failed>);
                return failedSection(I, "Velnor couldn't read what this agent requires", c);
            }
        },
        state.variant());
}

// Follows the same mapping as requirementsSection but is stricter about caches: a cached answer is
// stale here, never listed. It depends on the grants alone and does not look at the declaration.
Section grantsSection(const Grants& state) {
    using namespace feature_state;
    using G = WorkspaceConnectorGrants;
    const auto I = Identity::grants;
    const std::string heading{title(I)};
    return std::visit(
        [&](const auto& c) -> Section {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Loading<G>>) {
                if (!c.previous)
                    return make(I, Kind::loading, "Checking what's granted to you",
                                "Velnor is asking what this workspace has granted you.");
                auto s = make(I, Kind::stale, kSaved,
                              "Velnor is rechecking what this workspace has granted you. The "
                              "list below is a saved copy and cannot enable an action.");
                // This time belongs to the saved copy; the recheck in progress has not produced
                // one yet.
                s.verifiedAt = c.previous->verifiedAt;
                s.rows = savedGrantRows(*c.previous);
                return s;
            } else if constexpr (std::is_same_v<C, Empty>) {
                auto s = make(I, Kind::empty, heading,
                              "No connector authorizations are granted to you in this workspace.",
                              kOwnerCanGrant);
                s.verifiedAt = c.state.verifiedAt;
                return s;
            } else if constexpr (std::is_same_v<C, Ready<G>>) {
                if (c.freshness.origin == DataOrigin::fixture)
                    return make(I, Kind::notAuthoritative, "Not a real authorization",
                                "This workspace is showing example content, so Velnor cannot "
                                "say what this workspace has granted you.");
                // Turned aside before the listed branch, in step with canonicalGrants: grants
                // shown as stale are also not used to meet a requirement.
                if (c.freshness.origin == DataOrigin::verifiedCache) {
                    auto s = make(I, Kind::stale, kSaved,
                                  "This is a saved copy of what this workspace granted you. It "
                                  "cannot satisfy a requirement or enable an action.",
                                  "Check again to see what is granted to you now.");
                    s.verifiedAt = c.freshness.verifiedAt;
                    s.rows = savedGrantRows(c.value);
                    return s;
                }
                auto s = make(I, Kind::listed, heading,
                              "This workspace has granted you access to these connectors. An "
                              "authorization is held by you, not by this agent.");
                s.verifiedAt = c.freshness.verifiedAt;
                // Rows repeat the section's check time and leave statusText empty, so the detail
                // line alone states the grant.
                for (const auto& id : c.value.connectorIDs)
                    s.rows.push_back({id, id, "Granted to you in this workspace.", std::nullopt,
                                      false, c.freshness.verifiedAt});
                return s;
            } else if constexpr (std::is_same_v<C, Degraded<G>>) {
                auto s = make(I, Kind::stale, kSaved,
                              "Velnor could not confirm what this workspace has granted you just "
                              "now.",
                              kCheckShortly);
                s.correlationID = c.incidentID;
                s.earliestRetry = c.retryAfter;
                // Time and rows are set together: without a saved value there is no earlier check
                // to date.
                if (c.value) {
                    s.verifiedAt = c.value->verifiedAt;
                    s.rows = savedGrantRows(*c.value);
                }
                return s;
            } else if constexpr (std::is_same_v<C, Unavailable>) {
                return make(I, Kind::unavailable, std::string(headline(c.reason)),
                            "Velnor cannot check what this workspace has granted you here yet, "
                            "so it is not showing a list.",
                            std::string(nextStep(c.reason)));
            } else if constexpr (std::is_same_v<C, Denied>) {
                return deniedSection(
                    I, c.reason,
                    "Velnor did not ask, so it cannot say what this workspace has granted you.",
                    "This request was refused, so Velnor is not showing what this workspace has "
                    "granted you. That is not the same as having none.");
            } else if constexpr (std::is_same_v<C, Offline<G>>) {
                if (!c.value)
                    return make(I, Kind::offline, "You're offline",
                                "Velnor cannot check what this workspace has granted you while "
                                "you're offline.",
                                kReconnect);
                auto s = make(I, Kind::offline, kSaved,
                              "Velnor cannot confirm what this workspace has granted you while "
                              "you're offline. The list below is a saved copy.",
                              kReconnect);
                s.verifiedAt = c.value->verifiedAt;
                s.rows = savedGrantRows(*c.value);
                return s;
            } else {
                static_assert(std::is_same_v<C, Failed>);
                return failedSection(I, "Velnor couldn't check what this workspace has granted you",
                                     c);
            }
        },
        state.variant());
}

// Lists required connectors missing from grantedIDs, in declared order with repeats kept. With
// mail and drive required, calendar optional and only mail granted, the single row is drive. Pass
// current answers only, since the wording says "right now".
Section stillNeededSection(const AgentRequirementDeclaration& declaration,
                           const std::set<std::string>& grantedIDs, Timestamp verifiedAt) {
    const auto I = Identity::stillNeeded;
    std::vector<Row> rows;
    for (const auto& r : declaration.requirements)
        if (r.necessity == AgentConnectorRequirement::Necessity::required &&
            !grantedIDs.count(r.connectorID))
            rows.push_back({r.connectorID, r.displayName, requirementDetail(r), std::nullopt, false,
                            verifiedAt});
    const std::string sentence{Presentation::separateChecksSentence};
    // Here an empty list is good news: everything required is held. The constructor skips this
    // section when nothing is required, so the sentence is not shown for an agent without required
    // connectors. The test must come before rows is moved from below.
    Section s =
        rows.empty()
            ? make(I, Kind::empty, "Still needed",
                   "Every connector this agent requires is granted to you right now. " + sentence)
            : make(I, Kind::listed, "Still needed",
                   "This agent requires these connectors, and they are not granted to "
                   "you in this workspace right now. " +
                       sentence,
                   kOwnerCanGrant);
    s.verifiedAt = verifiedAt;
    s.rows = std::move(rows);
    return s;
}

}  // namespace

// There is no default case, so a compiler that checks enum switches can point out an added value.
// A value outside the enumerators gives an empty view.
std::string_view label(AgentConnectorRequirement::EffectClass effect) {
    using E = AgentConnectorRequirement::EffectClass;
    switch (effect) {
        case E::read:
            return "Read";
        case E::write:
            return "Write";
        case E::send:
            return "Send";
        case E::admin:
            return "Administer";
    }
    return {};
}

// A further necessity value would read as "Optional" here until it gets its own text.
std::string_view label(AgentConnectorRequirement::Necessity necessity) {
    return necessity == AgentConnectorRequirement::Necessity::required ? "Required" : "Optional";
}

// The fixed name of a section, unlike Section::title, which varies with the state.
std::string_view title(AgentAuthorizationPresentation::Section::Identity identity) {
    switch (identity) {
        case Identity::requirements:
            return "This agent requires";
        case Identity::grants:
            return "Granted to you";
        case Identity::stillNeeded:
            return "Still needed";
    }
    return {};
}

// The constructor only asks whether this is empty: an agent with nothing but optional requirements
// gets no still-needed section.
std::vector<std::string> AgentRequirementDeclaration::requiredConnectorIDs() const {
    std::vector<std::string> ids;
    for (const auto& r : requirements)
        if (r.necessity == AgentConnectorRequirement::Necessity::required)
            ids.push_back(r.connectorID);
    return ids;
}

// For ID r-7 this gives "Reference: r-7", while the announcement says "Reference r-7." as a
// sentence.
std::optional<std::string> Section::referenceText() const {
    if (!correlationID)
        return std::nullopt;
    return "Reference: " + *correlationID;
}

// The canonical pointers refer into the two arguments, but texts and rows are copied into the
// sections, so the arguments need not outlive this call.
AgentAuthorizationPresentation::AgentAuthorizationPresentation(const Requirements& requirements,
                                                               const Grants& grants) {
    const auto* declaration = canonicalDeclaration(requirements);
    const auto* granted = canonicalGrants(grants);
    std::optional<std::set<std::string>> freshIDs;
    std::optional<Timestamp> grantsVerifiedAt;
    if (granted) {
        freshIDs.emplace(granted->connectorIDs.begin(), granted->connectorIDs.end());
        grantsVerifiedAt = granted->verifiedAt;
    }
    sections.push_back(requirementsSection(requirements, freshIDs, grantsVerifiedAt));
    sections.push_back(grantsSection(grants));
    // freshIDs is engaged exactly when granted is not null, so testing granted also guards the
    // dereference.
    if (declaration && granted && !declaration->requiredConnectorIDs().empty())
        sections.push_back(stillNeededSection(*declaration, *freshIDs, granted->verifiedAt));
    for (auto& s : sections)
        announce(s);
}

// Loading is not Ready, so both canonical pointers are null and no still-needed section is added.
AgentAuthorizationPresentation AgentAuthorizationPresentation::resetForTenantSwitch() {
    return {Requirements::loading(), Grants::loading()};
}

// Points into sections, so it is valid only while this object lives and the vector is unchanged.
// Null for stillNeeded when the constructor left that section out.
const Section* AgentAuthorizationPresentation::section(Identity identity) const {
    for (const auto& s : sections)
        if (s.identity == identity)
            return &s;
    return nullptr;
}

// Copies rows in section order. A connector both required and granted appears once for each side,
// so connectorID is not a unique key in the result.
std::vector<Row> AgentAuthorizationPresentation::allRows() const {
    std::vector<Row> rows;
    for (const auto& s : sections)
        rows.insert(rows.end(), s.rows.begin(), s.rows.end());
    return rows;
}

// Texts can repeat, because an announcement contains the title and message again. Kinds and times
// are left out. A text field added to Section or Row has to be added here by hand to be included.
std::vector<std::string> AgentAuthorizationPresentation::renderableStrings() const {
    std::vector<std::string> texts{heading, explanation};
    for (const auto& s : sections) {
        texts.insert(texts.end(), {s.title, s.message, s.announcement});
        if (s.nextStep)
            texts.push_back(*s.nextStep);
        if (auto reference = s.referenceText())
            texts.push_back(*reference);
        for (const auto& row : s.rows) {
            texts.push_back(row.title);
            texts.push_back(row.detail);
            if (row.statusText)
                texts.push_back(*row.statusText);
        }
    }
    return texts;
}

}  // namespace velnor
