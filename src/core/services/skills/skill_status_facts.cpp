/*
 * Turns the five status facts of a skill into the words shown on screen and read aloud. Tables
 * indexed by the fact kind give names, titles and authorities, while a value picks its short
 * wording from the variant alternative it holds. A statement joins the two into one line. Whether
 * a value carries a freshness decides if it counts as authoritative, and that in turn picks the
 * spoken form. The facts struct maps each kind to its field and builds the fixed answers for a
 * skill that ships with the build.
 */
#include "core/services/skills/skill_status_facts.h"

namespace velnor {

namespace skill_status_fact {

std::string_view rawValue(SkillStatusFactKind kind) {
    // Indexed by the enumerator's number without a bounds check, as are the two tables below, so
    // the entries must stay in the order of SkillStatusFactKind: assignment is 2 and reads the
    // third entry. A new kind needs an entry in each table.
    static constexpr std::array<std::string_view, 5> names{
        "catalogMembership", "installation", "assignment", "authorization", "readiness"};
    return names[static_cast<std::size_t>(kind)];
}

std::string_view title(SkillStatusFactKind kind) {
    static constexpr std::array<std::string_view, 5> titles{
        "Catalog membership", "Installation", "Assignment", "Authorization", "Readiness"};
    return titles[static_cast<std::size_t>(kind)];
}

std::string_view authority(SkillStatusFactKind kind) {
    static constexpr std::array<std::string_view, 5> authorities{
        "the shipped catalog in this build", "the workspace installation record",
        "the workspace assignment record", "the grant authority", "the server's readiness check"};
    return authorities[static_cast<std::size_t>(kind)];
}

}  // namespace skill_status_fact

std::string_view SkillFactUnavailableReason::headline() const {
    switch (kind) {
        case Kind::configuration:
            // The qualifier is needed: a plain headline would find this member function and not
            // the free function for an AvailabilityReason.
            return velnor::headline(configuration);
        case Kind::noInstallationRecordForSystemSkill:
            return "No installation record";
        case Kind::noAssignmentRecord:
            return "No assignment record";
        case Kind::noAgentDimensionalGrantSource:
            return "No authorization source";
        // Leaves the switch for the return below, so that the function has a result on each path
        // without a default label, which would silence compiler warnings about an enumerator left
        // out.
        case Kind::noReadinessResolver:
            break;
    }
    return "Not checked by the server";
}

std::string_view SkillFactUnavailableReason::explanation() const {
    switch (kind) {
        case Kind::configuration:
            return nextStep(configuration);
        case Kind::noInstallationRecordForSystemSkill:
            return "This skill ships with Velnor and is present in every workspace. There is no "
                   "installation record to read, and presence is not installation.";
        case Kind::noAssignmentRecord:
            return "Velnor has no workspace record of which agents this skill is assigned to, so "
                   "it cannot say.";
        case Kind::noAgentDimensionalGrantSource:
            return "Velnor has no per-agent authorization source, so it cannot say what any agent "
                   "is authorized to do with this skill.";
        case Kind::noReadinessResolver:
            break;
    }
    return "No server check has run for this skill, so Velnor cannot say whether it would run.";
}

// Tests the alternatives one after the other. One that is added to the variant but not here would
// read "Not checked", the text left for NotYetAnswered.
std::string SkillStatusFactValue::statementValue() const {
    if (std::holds_alternative<BuiltIn>(value))
        return "Built in";
    if (std::holds_alternative<Confirmed>(value))
        return "Yes";
    if (std::holds_alternative<ConfirmedAbsent>(value))
        return "No";
    if (const auto* unavailable = std::get_if<Unavailable>(&value))
        return "Unavailable \xE2\x80\x94 " + std::string(unavailable->reason.headline());
    if (std::holds_alternative<Forbidden>(value))
        return "No access";
    return "Not checked";
}

bool SkillStatusFactValue::isAuthoritative() const {
    return freshness().has_value();
}

// Only an actual answer, built in, confirmed or confirmed absent, has a freshness. The other three
// alternatives give nothing, and isAuthoritative relies on exactly that.
std::optional<Freshness> SkillStatusFactValue::freshness() const {
    if (const auto* v = std::get_if<BuiltIn>(&value))
        return v->freshness;
    if (const auto* v = std::get_if<Confirmed>(&value))
        return v->freshness;
    if (const auto* v = std::get_if<ConfirmedAbsent>(&value))
        return v->freshness;
    return std::nullopt;
}

// False also when there is no freshness at all, so "not stale" does not mean that a live answer
// exists.
bool SkillStatusFactValue::isStale() const {
    const auto f = freshness();
    return f && f->origin == DataOrigin::verifiedCache;
}

std::string SkillStatusStatement::text() const {
    return std::string(skill_status_fact::title(kind)) + ": " + value.statementValue();
}

// The authoritative case comes first and covers three alternatives at once. A confirmed
// installation from the verified cache reads "Installation, Yes. This is saved data.", a live one
// "Installation, Yes."
std::string SkillStatusStatement::accessibilityText() const {
    const std::string title(skill_status_fact::title(kind));
    if (value.isAuthoritative())
        return title + ", " + value.statementValue() +
               (value.isStale() ? ". This is saved data." : ".");
    if (const auto* unavailable = std::get_if<SkillStatusFactValue::Unavailable>(&value.value))
        return title + ", unavailable. " + std::string(unavailable->reason.explanation());
    if (const auto* forbidden = std::get_if<SkillStatusFactValue::Forbidden>(&value.value))
        return title + ", no access. " + std::string(forbidden->denial.detail());
    // What remains is NotYetAnswered; for the assignment it names "the workspace assignment
    // record" as the authority not asked.
    return title + ", not checked yet. Velnor has not asked " +
           std::string(skill_status_fact::authority(kind)) + ".";
}

// The reference points into this object, so it must not outlive it.
const SkillStatusFactValue& SkillStatusFacts::value(SkillStatusFactKind kind) const {
    switch (kind) {
        case SkillStatusFactKind::catalogMembership:
            return catalogMembership;
        case SkillStatusFactKind::installation:
            return installation;
        case SkillStatusFactKind::assignment:
            return assignment;
        case SkillStatusFactKind::authorization:
            return authorization;
        case SkillStatusFactKind::readiness:
            break;
    }
    return readiness;
}

std::array<SkillStatusStatement, 5> SkillStatusFacts::statements() const {
    std::array<SkillStatusStatement, 5> result;
    // Fills the slots in the order of the kinds list, copying each value, so the statements stay
    // valid without this object. The list's length must equal the result's five slots.
    for (std::size_t i = 0; i < allSkillStatusFactKinds.size(); ++i)
        result[i] = {allSkillStatusFactKinds[i], value(allSkillStatusFactKinds[i])};
    return result;
}

SkillStatusFacts SkillStatusFacts::systemSkillToday(Timestamp verifiedAt) {
    using Reason = SkillFactUnavailableReason;
    using Value = SkillStatusFactValue;
    const auto unavailable = [](Reason::Kind kind) {
        return Value{Value::Unavailable{Reason::of(kind)}};
    };
    // The values fill the fields in their declared order. All five have the same type, so two
    // swapped entries would still compile and show the wrong reason under a title.
    return {Value{Value::BuiltIn{Freshness::live(verifiedAt, std::nullopt)}},
            unavailable(Reason::Kind::noInstallationRecordForSystemSkill),
            unavailable(Reason::Kind::noAssignmentRecord),
            unavailable(Reason::Kind::noAgentDimensionalGrantSource),
            unavailable(Reason::Kind::noReadinessResolver)};
}

}  // namespace velnor
