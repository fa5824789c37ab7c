/*
 * Defines the lifecycle of a plugin installation as a variant whose alternatives carry just the
 * data that their state needs. kind() reduces it to a flat enum, and the word, the terminal test
 * and the pending test are all answered from that kind. Reasons, causes and failures bring their
 * own sentences, which the state's sentence() draws on. The authority rule at the end takes any of
 * these states and answers zero.
 */
#pragma once

// Where one plugin stands in one workspace, with the words and sentences the user reads, and the
// rule that a plugin's lifecycle confers no authority of any kind.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/navigation/secondary_navigation_identifiers.h"

namespace velnor {

// PluginLifecycleState::hashValue casts these to int, so reordering the enumerators changes the
// hashes.
enum class PluginLifecycleKind {
    notInstalled,
    installing,
    installedDisabled,
    enabled,
    updateAvailable,
    incompatible,
    awaitingReview,
    failed,
    quarantined,
    revoked,
};
constexpr auto enumNames(PluginLifecycleKind) {
    using K = PluginLifecycleKind;
    // These names are separate from the words people read: installedDisabled is
    // "installed_disabled" here and "Installed, disabled" in word(). Changing one does not change
    // the other.
    return std::array{std::pair{K::notInstalled, "not_installed"},
                      std::pair{K::installing, "installing"},
                      std::pair{K::installedDisabled, "installed_disabled"},
                      std::pair{K::enabled, "enabled"},
                      std::pair{K::updateAvailable, "update_available"},
                      std::pair{K::incompatible, "incompatible"},
                      std::pair{K::awaitingReview, "awaiting_review"},
                      std::pair{K::failed, "failed"},
                      std::pair{K::quarantined, "quarantined"},
                      std::pair{K::revoked, "revoked"}};
}
std::string_view word(PluginLifecycleKind kind);

enum class PluginIncompatibilityReason {
    runtimeVersionOutOfRange,
    packageKindNotAdmitted,
    dependencyClosureIncompatible,
};
constexpr auto enumNames(PluginIncompatibilityReason) {
    using R = PluginIncompatibilityReason;
    return std::array{
        std::pair{R::runtimeVersionOutOfRange, "runtime_version_out_of_range"},
        std::pair{R::packageKindNotAdmitted, "package_kind_not_admitted"},
        std::pair{R::dependencyClosureIncompatible, "dependency_closure_incompatible"}};
}
std::string_view sentence(PluginIncompatibilityReason reason);

// Used by both Quarantined and Revoked, so a cause alone does not tell which of the two states a
// plugin is in.
enum class PluginTerminalCause { evidenceInvalid, supplyChainWithdrawal, operatorAction };
constexpr auto enumNames(PluginTerminalCause) {
    using C = PluginTerminalCause;
    return std::array{std::pair{C::evidenceInvalid, "evidence_invalid"},
                      std::pair{C::supplyChainWithdrawal, "supply_chain_withdrawal"},
                      std::pair{C::operatorAction, "operator_action"}};
}
std::string_view sentence(PluginTerminalCause cause);

struct PluginLifecycleFailure {
    std::string code;  // kept and compared, never shown
    std::string correlationID;
    // Selects which of the two failure sentences is shown. The default leaves out the invitation
    // to try again unless someone sets it.
    bool isRetryable = false;
    std::string sentence() const;
    std::size_t hashValue() const {
        return Hasher().combine(code).combine(correlationID).combine(isRetryable).value();
    }
    // Two failures that read the same to the user are still unequal if their codes differ.
    bool operator==(const PluginLifecycleFailure&) const = default;
};

// Holds exactly one state at a time, so contradictory combinations such as enabled and revoked
// cannot be expressed.
class PluginLifecycleState {
  public:
    struct UpdateAvailable {
        SemanticVersion installed;
        SemanticVersion candidate;
        bool operator==(const UpdateAvailable&) const = default;
    };
    struct Incompatible {
        PluginIncompatibilityReason reason;
        bool operator==(const Incompatible&) const = default;
    };
    // Describes the state of an installation. PluginOperationResult has its own Failed, which
    // describes the outcome of a single request.
    struct Failed {
        PluginLifecycleFailure failure;
        bool operator==(const Failed&) const = default;
    };
    struct Quarantined {
        PluginTerminalCause cause;
        bool operator==(const Quarantined&) const = default;
    };
    // Has the same shape as Quarantined but must be a type of its own, since the variant tells the
    // two apart by type.
    struct Revoked {
        PluginTerminalCause cause;
        bool operator==(const Revoked&) const = default;
    };
    // The five states without a payload share this one alternative. A state that gains data needs
    // its own struct, and its branches in kind(), hashValue() and sentence().
    enum class Plain { notInstalled, installing, installedDisabled, enabled, awaitingReview };
    using Variant =
        std::variant<Plain, UpdateAvailable, Incompatible, Failed, Quarantined, Revoked>;

    PluginLifecycleState(Variant v) : value(std::move(v)) {}  // NOLINT: cases convert
    // Lets a case struct or a Plain value become a state in one implicit conversion, without
    // spelling out the Variant.
    template <typename Case>
    requires std::is_constructible_v<Variant, Case> PluginLifecycleState(Case c)
        : value(std::move(c)) {}  // NOLINT: cases convert

    PluginLifecycleKind kind() const;
    std::string_view word() const { return velnor::word(kind()); }
    std::string sentence() const;
    // Joins the short word and the full sentence, for example "Enabled. Installed and switched on
    // for this workspace."
    std::string accessibleDescription() const { return std::string(word()) + ". " + sentence(); }
    // Counts quarantined and revoked. Failed and incompatible are not terminal by this test.
    bool isServerTerminal() const {
        return kind() == PluginLifecycleKind::quarantined || kind() == PluginLifecycleKind::revoked;
    }
    // PluginOperationMachine::pendingLifecycle() produces this kind while a request is open. The
    // test looks at the kind alone, so it does not tell where the state came from.
    bool isPendingOverlay() const { return kind() == PluginLifecycleKind::installing; }
    // The case, then its payload.
    std::size_t hashValue() const;
    bool operator==(const PluginLifecycleState&) const = default;

    Variant value;
};

enum class PluginLifecycleAuthority {
    assignment,
    connection,
    grant,
    readiness,
    installationOfAnotherPackage,
};
constexpr auto enumNames(PluginLifecycleAuthority) {
    using A = PluginLifecycleAuthority;
    return std::array{
        std::pair{A::assignment, "assignment"}, std::pair{A::connection, "connection"},
        std::pair{A::grant, "grant"}, std::pair{A::readiness, "readiness"},
        std::pair{A::installationOfAnotherPackage, "installation_of_another_package"}};
}

// No state of a plugin, enabled included, counts toward any authority.
struct PluginLifecycleAuthorityRule {
    // Both arguments are ignored, so the answer is 0 for every pairing. Summing contributions over
    // any number of plugins therefore still gives 0.
    static int contribution(const PluginLifecycleState&, PluginLifecycleAuthority) { return 0; }
    static const std::set<std::string>& authorityContributingRecordKinds();
    static const std::set<std::string>& zeroAuthorityRecordKinds();
};

}  // namespace velnor
