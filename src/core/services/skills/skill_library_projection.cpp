/*
 * Turns raw catalogue rows into checked library entries and answers questions about them. build()
 * parses each row into either an entry or a rejection, and derive() folds the row's mode, binding
 * and contract status into one kind with a payload, from which labels, descriptions and blocking
 * causes are later read. The lookup, the counts and the list of undeclared bindings read one
 * shared result that is made on first use and not changed afterwards. State names, labels and
 * meanings sit in tables indexed by enum value, so enum and tables must change together.
 */
#include "core/services/skills/skill_library_projection.h"

#include <algorithm>
#include <utility>

#include "core/platform/text/text.h"
#include "core/services/extensions/extension_catalog_wire.h"

namespace velnor {

namespace {

using Presentation = SkillExecutionModePresentation;
using Kind = Presentation::Kind;

// The pairs must stand in the enum's order: rawValue() indexes by the enum's number and does not
// look at the first member, while fromRawValue() searches the pairs. A swapped pair would make the
// two disagree.
constexpr std::array<std::pair<SkillLibraryState, std::string_view>, 10> kStateNames{{
    {SkillLibraryState::builtIn, "built_in"},
    {SkillLibraryState::installed, "installed"},
    {SkillLibraryState::assigned, "assigned"},
    {SkillLibraryState::ready, "ready"},
    {SkillLibraryState::needsConnection, "needs_connection"},
    {SkillLibraryState::needsAuthorization, "needs_authorization"},
    {SkillLibraryState::runtimeUnavailable, "runtime_unavailable"},
    {SkillLibraryState::incompatible, "incompatible"},
    {SkillLibraryState::disabled, "disabled"},
    {SkillLibraryState::revoked, "revoked"},
}};

}  // namespace

// Checks run from the least to the most specific, and contradictory input becomes `unsupported`
// with a reason word as payload. For example, a tool-bound mode with binding "x" and no status
// gives toolBoundNotYetAnswered with payload "x"; the same mode without a binding gives
// unsupported with "tool_bound_without_binding".
Presentation Presentation::derive(const ExtensionExecutionMode& executionMode,
                                  const std::optional<std::string>& toolBinding,
                                  const std::optional<std::string>& toolContractStatus) {
    // The unknown wire word is kept as the payload, so it can still be told which value was not
    // recognised.
    if (executionMode.isUnsupported())
        return {Kind::unsupported, std::string(executionMode.wireValue())};
    if (executionMode == ExtensionExecutionModeWord::toolBound) {
        if (!toolBinding || toolBinding->empty())
            return {Kind::unsupported, "tool_bound_without_binding"};
        // Only the exact "declared" claims a declared binding; a missing or unknown status is
        // an unanswered question, not a declaration.
        if (toolContractStatus == SkillLibraryProjection::declaredToolContractStatus)
            return {Kind::toolBound, *toolBinding};
        if (toolContractStatus == SkillLibraryProjection::undeclaredToolContractStatus)
            return {Kind::toolBoundUndeclaredBinding, *toolBinding};
        // A missing status lands here too, because an empty optional compares unequal to both
        // status words above.
        return {Kind::toolBoundNotYetAnswered, *toolBinding};
    }
    // Here the binding's presence alone counts, not its content: a prompt-only row with an empty
    // binding string is unsupported as well, whereas the tool-bound branch treats an empty binding
    // like a missing one.
    if (toolBinding)
        return {Kind::unsupported, "prompt_only_with_binding"};
    return {Kind::promptOnly, {}};
}

bool Presentation::isToolBound() const {
    return kind == Kind::toolBound || kind == Kind::toolBoundUndeclaredBinding ||
           kind == Kind::toolBoundNotYetAnswered;
}

// The two escaped bytes are the UTF-8 form of a middle dot. The space after them also ends the hex
// escape; a letter from a to f directly behind it would be read as part of the number. Only the
// declared case shows the payload.
std::string Presentation::label() const {
    switch (kind) {
        case Kind::toolBound:
            return "Tool-bound \xC2\xB7 " + payload;
        case Kind::toolBoundUndeclaredBinding:
            return "Tool-bound \xC2\xB7 binding not declared in contract";
        case Kind::toolBoundNotYetAnswered:
            return "Tool-bound \xC2\xB7 contract status not yet answered";
        case Kind::unsupported:
            return "Execution mode not recognised";
        case Kind::promptOnly:
            // Prompt-only leaves the switch so that the function ends in a return on every path.
            // With no default case, a compiler can warn when a new kind is not handled.
            break;
    }
    return "Prompt-only";
}

// The guard matters because `payload` has two meanings: for an unsupported kind it holds a raw
// value or reason word, which must not be passed off as a tool name.
std::optional<std::string> Presentation::boundToolName() const {
    if (isToolBound())
        return payload;
    return std::nullopt;
}

std::optional<ExtensionBlockingCause> Presentation::blockingCause() const {
    if (kind == Kind::unsupported)
        return ExtensionBlockingCause::unsupportedValue;
    return std::nullopt;
}

std::string Presentation::accessibleDescription() const {
    switch (kind) {
        case Kind::toolBound:
            return "Tool-bound. It runs one declared tool, " + payload +
                   ", under the same allowlist, capability and confirmation gates as any other "
                   "tool call.";
        case Kind::toolBoundUndeclaredBinding:
            return "Tool-bound, and its binding " + payload +
                   " is not declared in any contract. Velnor states no effect, egress, or "
                   "connector for it.";
        case Kind::toolBoundNotYetAnswered:
            return "Tool-bound through " + payload +
                   ", but whether that binding is declared in a contract is not yet answered. "
                   "Velnor states no effect, egress, or connector for it.";
        case Kind::unsupported:
            return "This build does not recognise this skill's execution mode, so it cannot say "
                   "what the skill touches.";
        case Kind::promptOnly:
            break;
    }
    return "Prompt-only. This skill transforms text you already supplied and makes no external "
           "read or write claim.";
}

namespace skill_library_state {

std::string_view rawValue(SkillLibraryState state) {
    return kStateNames[static_cast<std::size_t>(state)].second;
}

// The match is exact, including letter case: "built_in" gives builtIn, while "Built_in" gives
// nullopt.
std::optional<SkillLibraryState> fromRawValue(std::string_view raw) {
    for (const auto& [state, name] : kStateNames)
        if (name == raw)
            return state;
    return std::nullopt;
}

// A label left out of this list would still compile, since the array's size is fixed at 10; the
// last slot would become an empty view and later labels would shift by one state.
std::string_view label(SkillLibraryState state) {
    static constexpr std::array<std::string_view, 10> labels{"Built in",
                                                             "Installed",
                                                             "Assigned",
                                                             "Ready",
                                                             "Needs connection",
                                                             "Needs authorization",
                                                             "Runtime unavailable",
                                                             "Incompatible",
                                                             "Disabled",
                                                             "Revoked"};
    return labels[static_cast<std::size_t>(state)];
}

// Neighbouring literals join into one text and only the commas separate meanings, so a lost comma
// merges two states' texts and shifts those that follow.
std::string_view meaning(SkillLibraryState state) {
    static constexpr std::array<std::string_view, 10> meanings{
        "This skill ships with Velnor and is present in every workspace. That is presence, not "
        "installation, assignment, or permission.",
        "An installation record exists in this workspace. It connects no account and grants no "
        "tool.",
        "This exact version is available to a named agent. Assignment grants no tool access and "
        "does not make the skill runnable.",
        "The server checked every requirement and this is runnable now.",
        "A required provider is not connected.",
        "An explicit, unexpired grant is missing.",
        "The runtime or adapter this needs is not available.",
        "The installed version does not match this runtime.",
        "This has been turned off in this workspace.",
        "A required term was revoked."};
    return meanings[static_cast<std::size_t>(state)];
}

}  // namespace skill_library_state

// The unsupported case is tested first, since otherwise an unknown source would fall into the
// "Workspace" branch, which takes any source other than system.
std::string_view SkillLibraryEntry::sourceLabel() const {
    if (source.isUnsupported())
        return "Source not recognised";
    return source == ExtensionSourceKindWord::system ? SkillLibraryProjection::builtInSourceLabel
                                                     : std::string_view("Workspace");
}

std::string SkillLibraryEntry::sourceKey() const {
    return std::string(source.wireValue());
}

// An entry by itself proves only that a skill is built in. An empty result means the state cannot
// be told from here, not that the skill is uninstalled or disabled.
std::optional<SkillLibraryState> SkillLibraryEntry::locallyKnowableState() const {
    if (source == ExtensionSourceKindWord::system)
        return SkillLibraryState::builtIn;
    return std::nullopt;
}

std::string SkillLibraryEntry::exactIdentityLine() const {
    return id() + " \xC2\xB7 " + version.rawValue();
}

// The first cause found wins, so the order is a ranking: an unrecognised execution mode comes
// before a lifecycle cause, and that comes before an unrecognised source. An entry whose lifecycle
// blocks it and whose source is unknown therefore reports the lifecycle cause.
std::optional<ExtensionBlockingCause> SkillLibraryEntry::blockingCause() const {
    if (executionMode.kind == Kind::unsupported)
        return ExtensionBlockingCause::unsupportedValue;
    if (const auto cause = lifecycle.blockingCause())
        return cause;
    if (source.isUnsupported())
        return ExtensionBlockingCause::unsupportedValue;
    // A declaration that is absent does not block; only one that is present with an unrecognised
    // value does.
    if ((declaredEffect && declaredEffect->isUnsupported()) ||
        (declaredEgress && declaredEgress->isUnsupported()) ||
        (declaredDataClass && declaredDataClass->isUnsupported()))
        return ExtensionBlockingCause::unsupportedValue;
    return std::nullopt;
}

// The names must follow the order of `Cause`. The rejection's hash is computed from this text, so
// changing a name changes the hash too.
std::string_view SkillLibraryProjectionRejection::rawValue(Cause cause) {
    static constexpr std::array<std::string_view, 4> names{
        "invalid_skill_id", "invalid_version", "floating_version", "unrecognised_category"};
    return names[static_cast<std::size_t>(cause)];
}

// Id, version and category are checked in that order and the first failure ends the row, so a row
// with a bad id and a bad version is recorded once, as invalidSkillID. Each row adds exactly one
// item to one of the two lists, and both keep row order. Ids are not compared with each other, so
// repeated ids each get an entry.
SkillLibraryProjection::Build SkillLibraryProjection::build(
    const std::vector<CapabilityCatalogGenerated::Skill>& rows, std::int64_t revision) {
    using Cause = SkillLibraryProjectionRejection::Cause;
    Build result;
    for (const auto& row : rows) {
        const auto skillID = SkillID::parse(row.id);
        if (!skillID) {
            result.rejections.push_back({row.id, Cause::invalidSkillID});
            continue;
        }
        const auto version = SemanticVersion::parse(row.version);
        if (!version) {
            // The alias test runs only after parsing has failed and merely picks the more telling
            // cause; either way the row is rejected.
            result.rejections.push_back(
                {row.id, ExtensionCatalogWire::isFloatingVersionAlias(row.version)
                             ? Cause::floatingVersion
                             : Cause::invalidVersion});
            continue;
        }
        const auto category = skillCategoryFromRawValue(row.category);
        if (!category) {
            result.rejections.push_back({row.id, Cause::unrecognisedCategory});
            continue;
        }
        // Values are assigned by position, so this list must follow the member order of
        // SkillLibraryEntry. The three nullopt values are effect, egress and data class, filled in
        // below only when the row declares them.
        SkillLibraryEntry entry{
            *skillID,
            row.name,
            row.blurb,
            *category,
            *version,
            ExtensionSourceKind::fromWire(row.source),
            ExtensionDefinitionLifecycle::fromWire(row.lifecycle),
            SkillExecutionModePresentation::derive(
                ExtensionExecutionMode::fromWire(row.executionMode), row.toolBinding,
                row.toolContractStatus),
            std::nullopt,
            std::nullopt,
            std::nullopt,
            revision,
        };
        if (row.effectClass)
            entry.declaredEffect = ExtensionEffectClass::fromWire(*row.effectClass);
        if (row.egressClass)
            entry.declaredEgress = ExtensionEgressClass::fromWire(*row.egressClass);
        if (row.dataClass)
            entry.declaredDataClass = ExtensionDataClass::fromWire(*row.dataClass);
        result.entries.push_back(std::move(entry));
    }
    return result;
}

// The local static is initialised on the first call, and the language makes concurrent first calls
// wait for it. Entries and rejections thus come from the same build, and references to them stay
// valid until the program ends.
const SkillLibraryProjection::Build& SkillLibraryProjection::shared() {
    static const Build built =
        build(CapabilityCatalogGenerated::skills(), CapabilityCatalogGenerated::catalogRevision);
    return built;
}

const std::vector<SkillLibraryEntry>& SkillLibraryProjection::entries() {
    return shared().entries;
}

const std::vector<SkillLibraryProjectionRejection>& SkillLibraryProjection::rejections() {
    return shared().rejections;
}

// Sections come in the order of allSkillCategories, and a category without entries still gets an
// empty section. Entries are copied, so the result does not depend on the input's lifetime.
std::vector<SkillLibrarySectionProjection> SkillLibraryProjection::sections(
    const std::vector<SkillLibraryEntry>& entries) {
    std::vector<SkillLibrarySectionProjection> result;
    for (const auto category : allSkillCategories) {
        SkillLibrarySectionProjection section{category, {}};
        for (const auto& entry : entries)
            if (entry.category == category)
                section.entries.push_back(entry);
        result.push_back(std::move(section));
    }
    return result;
}

// The pointer refers to the shared list, so it must not be freed and it outlasts the call. The
// first match wins; a rejected row's id is not found through its rejection.
const SkillLibraryEntry* SkillLibraryProjection::entry(std::string_view id) {
    for (const auto& entry : entries())
        if (entry.id() == id)
            return &entry;
    return nullptr;
}

// Counts all three tool-bound kinds, whether or not the binding is declared. Unsupported entries
// appear neither here nor in promptOnlyCount(), so the two counts can add up to less than the
// number of entries.
std::size_t SkillLibraryProjection::toolBoundCount() {
    return static_cast<std::size_t>(std::count_if(
        entries().begin(), entries().end(),
        [](const SkillLibraryEntry& entry) { return entry.executionMode.isToolBound(); }));
}

std::size_t SkillLibraryProjection::promptOnlyCount() {
    return static_cast<std::size_t>(
        std::count_if(entries().begin(), entries().end(), [](const SkillLibraryEntry& entry) {
            return entry.executionMode.kind == Kind::promptOnly;
        }));
}

// Lists only bindings whose status was the exact word "undeclared"; those with a missing or
// unknown status are left out because their answer is still open.
std::vector<std::string> SkillLibraryProjection::undeclaredBindingIDs() {
    std::vector<std::string> ids;
    for (const auto& entry : entries())
        if (entry.executionMode.kind == Kind::toolBoundUndeclaredBinding)
            ids.push_back(entry.id());
    return ids;
}

}  // namespace velnor
