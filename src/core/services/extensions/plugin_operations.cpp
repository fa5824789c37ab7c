/*
 * Carries out plugin requests from key to result: it makes and parses idempotency keys, builds the
 * install and lifecycle commands, and tracks one request at a time. A key goes into a command and
 * into PluginOperationMachine::submit(), can be fetched again with retryKey() while pending, and
 * is dropped when complete() stores the result. Command and row constructors check their values
 * and report bad ones through throwCatalogError. PluginInstallRule::validate is a separate step
 * that complete() does not run, so whoever handles an install result has to call it.
 */
#include "core/services/extensions/plugin_operations.h"

#include <functional>

#include "core/foundation/enum_names.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/text/text.h"

namespace velnor {

std::optional<PluginOperationIdempotencyKey> PluginOperationIdempotencyKey::fromRaw(
    std::string_view raw) {
    // A UUID written with dashes has 36 characters and is refused here.
    if (raw.size() != 32)
        return std::nullopt;
    // Upper-case digits are refused and not folded, so a key has a single spelling and can be
    // compared and hashed byte by byte.
    for (const char c : raw)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    return PluginOperationIdempotencyKey(std::string(raw));
}

PluginOperationIdempotencyKey PluginOperationIdempotencyKey::generate() {
    // Goes straight to the private constructor without the checks in fromRaw, so compactHex must
    // deliver the form that fromRaw accepts: 32 lower-case hex digits.
    return PluginOperationIdempotencyKey(Uuid::random().compactHex(false));
}

std::size_t PluginOperationIdempotencyKey::hashValue() const {
    return std::hash<std::string>{}(raw_);
}

// The checks read the members and not the parameters, because provenance has already been moved
// from by the time the body runs.
PluginAuthoritativeRow::PluginAuthoritativeRow(PluginLifecycleState lifecycle,
                                               std::int64_t revision,
                                               ExtensionProvenance provenance)
    : lifecycle_(std::move(lifecycle)), revision_(revision), provenance_(std::move(provenance)) {
    // A cached or fixture row is never authoritative, whatever else it says.
    if (provenance_.origin != DataOrigin::server)
        throwCatalogError(ExtensionCatalogDecodingError::invalidEvidence);
    if (revision_ < 0)
        throwCatalogError(ExtensionCatalogDecodingError::invalidType);
}

// Both Idle and Terminal accept, so a machine can be used again after a result without being
// reset.
bool PluginOperationMachine::acceptsSubmission() const {
    return !std::holds_alternative<PluginOperationPhase::Pending>(phase_.value);
}

std::optional<PluginOperationIdempotencyKey> PluginOperationMachine::submit(
    PluginOperationIdempotencyKey key) {
    if (!acceptsSubmission())
        return std::nullopt;
    // Overwrites the phase, so a Terminal result from the previous operation is lost here. A
    // caller who still needs it must read it before submitting again.
    phase_.value = PluginOperationPhase::Pending{key};
    return key;
}

// Gives the key back unchanged so that a retry goes out as the same operation. Once a result is
// stored there is nothing to return, and the next attempt needs a key of its own.
std::optional<PluginOperationIdempotencyKey> PluginOperationMachine::retryKey() const {
    if (const auto* pending = std::get_if<PluginOperationPhase::Pending>(&phase_.value))
        return pending->key;
    return std::nullopt;
}

void PluginOperationMachine::complete(PluginOperationResult result) {
    // Replacing Pending discards the key, after which submissions are accepted again and
    // pendingLifecycle() returns nothing.
    phase_.value = PluginOperationPhase::Terminal{std::move(result)};
}

void PluginOperationMachine::cancelForTenantChange() {
    complete(PluginOperationResult{PluginOperationResult::Cancelled{}});
}

std::optional<PluginLifecycleState> PluginOperationMachine::pendingLifecycle() const {
    if (acceptsSubmission())
        return std::nullopt;
    return PluginLifecycleState(PluginLifecycleState::Plain::installing);
}

PluginInstallCommand::PluginInstallCommand(TenantID<WorkspaceScope> workspaceID, PluginID pluginID,
                                           SemanticVersion version,
                                           PluginDigestDisplay dependencyLockDigest,
                                           std::string_view reviewReceiptID,
                                           PluginOperationIdempotencyKey idempotencyKey)
    : workspaceID_(workspaceID),
      pluginID_(std::move(pluginID)),
      version_(std::move(version)),
      dependencyLockDigest_(std::move(dependencyLockDigest)),
      reviewReceiptID_(text::trimmed(reviewReceiptID)),
      idempotencyKey_(std::move(idempotencyKey)) {
    // The length is measured on the trimmed text, in bytes: 128 passes and 129 does not. A receipt
    // of 130 bytes with one space at each end still passes.
    if (reviewReceiptID_.empty() || reviewReceiptID_.size() > 128)
        throwCatalogError(ExtensionCatalogDecodingError::invalidID);
    // One "@" at any position is enough to refuse the receipt. This runs after the length check,
    // so an over-long receipt that also holds "@" is reported as invalidID.
    if (reviewReceiptID_.find('@') != std::string::npos)
        throwCatalogError(ExtensionCatalogDecodingError::forbiddenAuthorityKey);
}

std::string PluginInstallCommand::confirmControlAccessibleName() const {
    return "Install " + pluginID_.rawValue() + " version " + version_.rawValue();
}

// Looks at applied results only; denied, conflicting, failed and cancelled ones pass unchanged. An
// applied install whose row says enabled throws, which is how the rule that installing does not
// enable is enforced.
void PluginInstallRule::validate(const PluginOperationResult& result) {
    if (const auto* applied = std::get_if<PluginOperationResult::Applied>(&result.value))
        if (applied->row.lifecycle().kind() != permittedAppliedLifecycle)
            throwCatalogError(ExtensionCatalogDecodingError::invalidEvidence);
}

std::vector<std::string> PluginInstallReviewPresentation::sectionTitles() {
    return {"Identity", "Supply chain",
            std::string(CapabilityConsequencePresentation::effectHeading),
            std::string(CapabilityConsequencePresentation::connectorHeading)};
}

// The header line and the closing sentence are added whatever the lists hold. With two identity
// rows, one supply chain row and no effects or connectors, the result has 1 + 2 + 1 + 1 = 5
// entries.
std::vector<std::string> PluginInstallReviewPresentation::readingOrder() const {
    std::vector<std::string> order;
    order.push_back(identity.headerIdentityLine());
    for (const auto& row : identity.rows())
        order.push_back(row.accessibleDescription());
    for (const auto& row : supplyChain.rows())
        order.push_back(row.accessibleDescription());
    // Requested data and egress are in the projection but not read in the install review.
    for (auto& value : consequences.declaredEffects.displayValues())
        order.push_back(std::move(value));
    for (const auto& requirement : consequences.requiredConnectors)
        order.push_back(requirement.accessibleDescription());
    // Must stay the last entry, so that the listener hears it after everything the package
    // declares.
    order.emplace_back(ExtensionCopy::installDoesNotGrant);
    return order;
}

std::optional<PluginLifecycleOperation> pluginLifecycleOperationFromRaw(std::string_view raw) {
    return enumFromName<PluginLifecycleOperation>(raw);
}

std::string_view title(PluginLifecycleOperation operation) {
    switch (operation) {
        case PluginLifecycleOperation::enable:
            return "Enable";
        case PluginLifecycleOperation::disable:
            return "Disable";
        case PluginLifecycleOperation::remove:
            return "Remove";
    }
    return {};
}

ExtensionControl control(PluginLifecycleOperation operation) {
    switch (operation) {
        case PluginLifecycleOperation::enable:
            return ExtensionControl::enable;
        case PluginLifecycleOperation::disable:
            return ExtensionControl::disable;
        case PluginLifecycleOperation::remove:
            return ExtensionControl::install;
    }
    // Reached just by a value outside the three operations, which then falls under the same
    // control as installing and removing.
    return ExtensionControl::install;
}

// Enabling and disabling go ahead without a second question. The texts for the remove question are
// in PluginLifecycleRule.
bool requiresConfirmation(PluginLifecycleOperation operation) {
    return operation == PluginLifecycleOperation::remove;
}

PluginLifecycleCommand::PluginLifecycleCommand(TenantID<WorkspaceScope> workspaceID,
                                               PluginID pluginID, SemanticVersion version,
                                               PluginLifecycleOperation operation,
                                               std::int64_t expectedRevision,
                                               PluginOperationIdempotencyKey idempotencyKey)
    : workspaceID_(workspaceID),
      pluginID_(std::move(pluginID)),
      version_(std::move(version)),
      operation_(operation),
      expectedRevision_(expectedRevision),
      idempotencyKey_(std::move(idempotencyKey)) {
    // PluginAuthoritativeRow applies the same lower bound, so a revision read from a row can be
    // passed on here as it is.
    if (expectedRevision_ < 0)
        throwCatalogError(ExtensionCatalogDecodingError::invalidType);
}

// Puts the action first and then the exact target, for example "Disable notes version 1.2.0". An
// operation outside the enum would have an empty title and leave a leading space.
std::string PluginLifecycleCommand::accessibleName() const {
    return std::string(title(operation_)) + " " + pluginID_.rawValue() + " version " +
           version_.rawValue();
}

// Names the exact version being removed, for example "Remove notes 1.2.0 from this workspace?"
std::string PluginLifecycleRule::removeConfirmationTitle(const PluginID& pluginID,
                                                         const SemanticVersion& version) {
    return "Remove " + pluginID.rawValue() + " " + version.rawValue() + " from this workspace?";
}

}  // namespace velnor
