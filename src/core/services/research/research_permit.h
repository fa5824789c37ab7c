#pragma once

// Research that leaves the workspace must be asked for in the chat turn itself. A permit is issued
// for one turn that asks in so many words: it names one capability and one canonical argument,
// binds them by digests to the turn and to the input that will be sent, and becomes the create
// request of the research runtime. The vault holds the permit of the current turn and lets it be
// redeemed once.

#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "core/foundation/timestamp.h"
#include "core/services/research/research_create_request.h"
#include "core/services/research/research_intent.h"

namespace velnor {

struct ResearchDirectIntentPermit {
    static constexpr std::int64_t currentVersion = 2;
    // Both the description and the debug description: printing a permit shows none of its fields.
    static constexpr std::string_view redactedDescription = "ResearchDirectIntentPermit(redacted)";

    std::int64_t version = currentVersion;
    ResearchCapability capability = ResearchCapability::searchWeb;
    std::string canonicalQuery;
    std::string originalTurnSha256;
    std::string canonicalInputSha256;
    ResearchIntentClass intentClass = ResearchIntentClass::explicitPublicQuery;
    std::string disclosureVersion{ResearchCopy::disclosureVersion};
    std::string surfaceEventId;
    Timestamp createdAt{};

    // True when the text is exactly the permitted argument.
    bool matches(std::string_view argument) const { return argument == canonicalQuery; }
    // Throws ResearchValidationError.
    ResearchCreateRequest makeCreateRequest() const;
    std::string description() const { return std::string(redactedDescription); }

    bool operator==(const ResearchDirectIntentPermit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ResearchDirectIntentPermit& permit);

namespace ResearchDirectIntent {

using Outcome = std::variant<ResearchDirectIntentPermit, ResearchIntentRejection>;

Outcome permit(std::string_view turnText, std::string_view surfaceEventId, Timestamp createdAt,
               const std::set<ResearchCapability>& availableCapabilities,
               const ResearchWorkspaceIdentifiers& workspaceIdentifiers);

}  // namespace ResearchDirectIntent

enum class ResearchPermitErrorKind {
    noPermit,
    capabilityMismatch,
    argumentMismatch,
    alreadyRedeemed
};

constexpr auto enumNames(ResearchPermitErrorKind) {
    using K = ResearchPermitErrorKind;
    return std::array{std::pair{K::noPermit, "noPermit"},
                      std::pair{K::capabilityMismatch, "capabilityMismatch"},
                      std::pair{K::argumentMismatch, "argumentMismatch"},
                      std::pair{K::alreadyRedeemed, "alreadyRedeemed"}};
}

class ResearchPermitError : public Error {
  public:
    explicit ResearchPermitError(ResearchPermitErrorKind kind);
    ResearchPermitErrorKind kind() const noexcept { return kind_; }

  private:
    ResearchPermitErrorKind kind_;
};

// Holds the permit of the current turn; its operations run one at a time. A permit is single-use:
// one that was redeemed stays spent even when a later turn begins with it again, so a permit
// cannot be replayed. The vault remembers every permit redeemed in its life (a fingerprint
// each); a permit has no lifetime of its own.
class ResearchPermitVault {
  public:
    // Arms the vault with the permit (or empties it). A permit redeemed before arrives spent.
    void begin(std::optional<ResearchDirectIntentPermit> turn);
    // The permit's capability while it is armed; otherwise nothing.
    std::set<ResearchCapability> offeredCapabilities() const;
    // Throws ResearchPermitError (noPermit, alreadyRedeemed, capabilityMismatch, argumentMismatch,
    // in this order) and then leaves everything as it was.
    ResearchDirectIntentPermit redeem(ResearchCapability capability, std::string_view argument);
    void end();

  private:
    static std::string fingerprint(const ResearchDirectIntentPermit& permit);

    mutable std::mutex mutex_;
    std::optional<ResearchDirectIntentPermit> permit_;
    bool redeemed_ = false;
    // Fingerprints of the permits redeemed.
    std::set<std::string> spent_;
};

}  // namespace velnor
