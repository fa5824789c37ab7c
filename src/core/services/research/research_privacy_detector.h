#pragma once

// The privacy filter for text bound for the public research runtime: a fixed, deterministic set of
// tests for credential shapes, private or internal destinations, personal and machine identifiers,
// sensitive words next to specific values, suspicious encodings and, last, the current workspace's
// own identifiers. A finding names the stage and the reason only, never the text that matched, so
// it can be shown or logged. Every test is one pass over the text (time linear in its length).

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/enum_names.h"

namespace velnor {

enum class ResearchDetectorStage { intrinsic = 1, deploymentScoped = 2, workspaceScoped = 3 };

// The stage of a raw value; other integers are no stage.
std::optional<ResearchDetectorStage> researchDetectorStage(int rawValue);

enum class ResearchPrivacyReason {
    credentialShape,
    privateDomain,
    identifier,
    categoryMarker,
    encoding
};

constexpr auto enumNames(ResearchPrivacyReason) {
    using R = ResearchPrivacyReason;
    return std::array{
        std::pair{R::credentialShape, "credential_shape"},
        std::pair{R::privateDomain, "private_domain"}, std::pair{R::identifier, "identifier"},
        std::pair{R::categoryMarker, "category_marker"}, std::pair{R::encoding, "encoding"}};
}

struct ResearchPrivacyFinding {
    ResearchDetectorStage stage = ResearchDetectorStage::intrinsic;
    ResearchPrivacyReason reason = ResearchPrivacyReason::encoding;
    bool operator==(const ResearchPrivacyFinding&) const = default;
};

// Names of the current workspace (workspace, channel or person names, identifiers) that must not
// leave it. Each is trimmed and lower-cased; empty ones are dropped.
struct ResearchWorkspaceIdentifiers {
    std::set<std::string> values;

    ResearchWorkspaceIdentifiers() = default;
    explicit ResearchWorkspaceIdentifiers(const std::set<std::string>& texts);
    static const ResearchWorkspaceIdentifiers& empty();
    bool operator==(const ResearchWorkspaceIdentifiers&) const = default;
};

namespace ResearchPrivacyDetector {

// A query or question, or a page URL (or one of its query values).
enum class Form { freeText, url };

std::optional<ResearchPrivacyFinding> classify(std::string_view text, Form form,
                                               const ResearchWorkspaceIdentifiers& identifiers);
std::optional<ResearchPrivacyFinding> classifyIntrinsic(std::string_view text, Form form);
std::optional<ResearchPrivacyFinding> classifyWorkspaceScoped(
    std::string_view text, const ResearchWorkspaceIdentifiers& identifiers);

// The single tests, for the page-URL policy and for tests of their edges.
bool containsJWTTriple(std::string_view text);
bool containsPrefixedToken(std::string_view lowered);
bool containsSecretAssignment(std::string_view lowered);
bool containsBasicAuthURL(std::string_view text);
bool containsHighEntropyBlob(std::string_view text);
bool containsEmail(std::string_view text);
bool containsInternalIPLiteral(std::string_view lowered);
bool isReservedIPv4(int a, int b, int c, int d);
bool containsMACAddress(std::string_view text);
bool containsPhoneNumber(std::string_view text);
bool containsUUID(std::string_view text);
bool exceedsPunctuationDensity(std::string_view text);

}  // namespace ResearchPrivacyDetector

}  // namespace velnor
