/*
 * Turns a plugin's lifecycle state into the words, sentences and hash that the rest of the program
 * uses. kind() flattens the variant to one of ten kinds, and the word and the hash build on that.
 * sentence() reads the variant directly because it needs the payload, and hands reasons, causes
 * and failures to their own sentence functions. Two fixed sets of record kind names for the
 * authority rule close the code.
 */
#include "core/services/extensions/plugin_lifecycle_state.h"

namespace velnor {

// The views point at string literals, so they stay valid for the life of the program. The switch
// has no default, which lets a compiler warn about an unhandled enumerator; a value outside the
// enum gets an empty view.
std::string_view word(PluginLifecycleKind kind) {
    using K = PluginLifecycleKind;
    switch (kind) {
        case K::notInstalled:
            return "Not installed";
        case K::installing:
            return "Installing";
        case K::installedDisabled:
            return "Installed, disabled";
        case K::enabled:
            return "Enabled";
        case K::updateAvailable:
            return "Update available";
        case K::incompatible:
            return "Incompatible";
        case K::awaitingReview:
            return "Awaiting review";
        case K::failed:
            return "Failed";
        case K::quarantined:
            return "Quarantined";
        case K::revoked:
            return "Revoked";
    }
    return {};
}

std::string_view sentence(PluginIncompatibilityReason reason) {
    using R = PluginIncompatibilityReason;
    switch (reason) {
        case R::runtimeVersionOutOfRange:
            return "This version was reviewed against a runtime range that excludes this client.";
        case R::packageKindNotAdmitted:
            return "This package kind is not one this version of Velnor admits.";
        case R::dependencyClosureIncompatible:
            return "The reviewed dependency lock names a member this client cannot use.";
    }
    return {};
}

// Serves both quarantined and revoked states, and PluginLifecycleState::sentence appends a further
// sentence to it. Each text must therefore be complete, and must end in a full stop without a
// trailing space.
std::string_view sentence(PluginTerminalCause cause) {
    using C = PluginTerminalCause;
    switch (cause) {
        case C::evidenceInvalid:
            return "The evidence for this exact version failed verification.";
        case C::supplyChainWithdrawal:
            return "This exact version was withdrawn from the catalog.";
        case C::operatorAction:
            return "An operator stopped this installation.";
    }
    return {};
}

// With isRetryable set and a correlationID of "c7" this gives "Velnor couldn't finish that. You
// can try again. Reference c7." The code member stays out of the text.
std::string PluginLifecycleFailure::sentence() const {
    return std::string(isRetryable ? "Velnor couldn't finish that. You can try again. Reference "
                                   : "Velnor couldn't finish that. Reference ") +
           correlationID + ".";
}

PluginLifecycleKind PluginLifecycleState::kind() const {
    using K = PluginLifecycleKind;
    // The plain states are mapped by name because the two enums number them differently.
    // Plain::awaitingReview is 4, while 4 in PluginLifecycleKind is updateAvailable and
    // awaitingReview is 6, so a cast would pick the wrong kind.
    if (const auto* plain = std::get_if<Plain>(&value)) {
        switch (*plain) {
            case Plain::notInstalled:
                return K::notInstalled;
            case Plain::installing:
                return K::installing;
            case Plain::installedDisabled:
                return K::installedDisabled;
            case Plain::enabled:
                return K::enabled;
            case Plain::awaitingReview:
                return K::awaitingReview;
        }
    }
    if (std::holds_alternative<UpdateAvailable>(value))
        return K::updateAvailable;
    if (std::holds_alternative<Incompatible>(value))
        return K::incompatible;
    if (std::holds_alternative<Failed>(value))
        return K::failed;
    if (std::holds_alternative<Quarantined>(value))
        return K::quarantined;
    // Revoked is reached by elimination. An alternative added to Variant without a test above
    // would be reported as revoked.
    return K::revoked;
}

std::size_t PluginLifecycleState::hashValue() const {
    Hasher hasher;
    // The kind goes in first because payloads alone can coincide: a quarantined and a revoked
    // state with the same cause differ just in this number, 8 against 9. For the plain states,
    // which have no payload, it is the whole input.
    hasher.combine(static_cast<int>(kind()));
    if (const auto* u = std::get_if<UpdateAvailable>(&value))
        hasher.combine(u->installed).combine(u->candidate);
    else if (const auto* i = std::get_if<Incompatible>(&value))
        hasher.combine(i->reason);
    else if (const auto* f = std::get_if<Failed>(&value))
        hasher.combine(f->failure);
    else if (const auto* q = std::get_if<Quarantined>(&value))
        hasher.combine(q->cause);
    else if (const auto* r = std::get_if<Revoked>(&value))
        hasher.combine(r->cause);
    return hasher.value();
}

std::string PluginLifecycleState::sentence() const {
    if (const auto* plain = std::get_if<Plain>(&value)) {
        switch (*plain) {
            case Plain::notInstalled:
                return "This workspace has no installation of this package.";
            case Plain::installing:
                return "A request was sent and no result has come back yet. Nothing has been "
                       "applied.";
            case Plain::installedDisabled:
                return "Installed and switched off. It was reviewed, and it is not running.";
            case Plain::enabled:
                return "Installed and switched on for this workspace.";
            case Plain::awaitingReview:
                return "Installed and waiting on review. It has not been reviewed yet.";
        }
    }
    // Installed 1.2.0 and candidate 1.3.0 give "This workspace has 1.2.0 pinned. The catalog also
    // publishes 1.3.0." The versions are not compared here, so the wording does not claim that the
    // candidate is newer.
    if (const auto* u = std::get_if<UpdateAvailable>(&value))
        return "This workspace has " + u->installed.rawValue() + " pinned. " +
               "The catalog also publishes " + u->candidate.rawValue() + ".";
    // The velnor:: prefix is required: inside this class the member sentence() hides the free
    // functions of the same name.
    if (const auto* i = std::get_if<Incompatible>(&value))
        return std::string(velnor::sentence(i->reason));
    if (const auto* f = std::get_if<Failed>(&value))
        return f->failure.sentence();
    if (const auto* q = std::get_if<Quarantined>(&value))
        return std::string(velnor::sentence(q->cause)) + " Only a reviewer can change this.";
    // The other five alternatives are expected to have returned by now. A new alternative without
    // its own branch would make std::get throw std::bad_variant_access.
    return std::string(velnor::sentence(std::get<Revoked>(value).cause)) +
           " This is final; nobody in this workspace can change it.";
}

const std::set<std::string>& PluginLifecycleAuthorityRule::authorityContributingRecordKinds() {
    // Built on the first call and shared by later ones. Initialisation of a local static is
    // thread-safe, and callers get a const reference that stays valid until program exit.
    static const std::set<std::string> kinds = {"toolGrant", "capabilityGrant"};
    return kinds;
}

// Has no name in common with authorityContributingRecordKinds(). A record kind added to one set
// must stay out of the other, or it would be listed both as giving authority and as giving none.
const std::set<std::string>& PluginLifecycleAuthorityRule::zeroAuthorityRecordKinds() {
    static const std::set<std::string> kinds = {"skillDefinition",    "skillVersion",
                                                "pluginPackage",      "pluginVersion",
                                                "toolDefinition",     "toolVersion",
                                                "adapterVersion",     "workspacePluginInstallation",
                                                "skillInstallation",  "agentSkillAssignment",
                                                "connectorConnection"};
    return kinds;
}

}  // namespace velnor
