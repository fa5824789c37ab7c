#pragma once

// Explicit research in a chat turn: only a turn that begins with one of eight fixed phrases asks
// for outside research, and what follows the phrase is its query, question or page URL. Here are
// that grammar, the canonical form turns and captures are brought into before they are matched and
// measured, the policy that admits only canonical public https page URLs, and the reasons a turn
// yields no permit. Everything is a pure function.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/services/research/research_privacy_detector.h"
#include "core/services/research/research_vocabulary.h"

namespace velnor {

enum class ResearchIntentCapture { query, question, url };

struct ResearchIntentForm {
    std::string_view prefix;
    ResearchCapability capability = ResearchCapability::searchWeb;
    ResearchIntentCapture capture = ResearchIntentCapture::query;
    bool operator==(const ResearchIntentForm&) const = default;
};

// Why a turn yields no permit. Compared by case and payload.
struct ResearchIntentRejection {
    enum class Kind {
        capabilityUnavailable,
        privateInputRefused,
        noResearchIntent,
        forbiddenCharacters,
        outOfBounds,
        malformedURL,
        invalidSurfaceEventID,
    };

    Kind kind = Kind::noResearchIntent;
    std::optional<ResearchCapability> capability;   // capabilityUnavailable only
    std::optional<ResearchPrivacyFinding> finding;  // privateInputRefused only

    static ResearchIntentRejection capabilityUnavailable(ResearchCapability capability) {
        return {Kind::capabilityUnavailable, capability, std::nullopt};
    }
    static ResearchIntentRejection privateInputRefused(ResearchPrivacyFinding finding) {
        return {Kind::privateInputRefused, std::nullopt, finding};
    }
    static ResearchIntentRejection of(Kind kind) { return {kind, std::nullopt, std::nullopt}; }

    bool operator==(const ResearchIntentRejection&) const = default;
};

namespace ResearchIntentCanonicalizer {
// NFC, then white space (U+0009 to U+000D and U+0020) dropped at both ends and every inner run of
// it made one space.
std::string collapse(std::string_view text);
// Collapsed, free of forbidden scalars and within the query bound (2 to 512 scalars, 2048 bytes).
std::optional<std::string> canonicalQuery(std::string_view text);
// The same with the question bound (4 to 1000 scalars, 4000 bytes).
std::optional<std::string> canonicalQuestion(std::string_view text);
}  // namespace ResearchIntentCanonicalizer

namespace ResearchIntentGrammar {
extern const std::array<ResearchIntentForm, 8> forms;

struct Match {
    ResearchIntentForm form;
    std::string capture;  // everything after the phrase and its space, unchanged
    bool operator==(const Match&) const = default;
};

// The first form whose phrase begins the collapsed turn (ASCII letters compared without case),
// followed by a space and at least one more scalar.
std::optional<Match> match(std::string_view collapsedTurn);
}  // namespace ResearchIntentGrammar

namespace ResearchIntentURLPolicy {
// The text itself when it is a canonical public https page URL: a lower-case public host name
// without port, credentials, IP literal or reserved name; a path without dot segments or double
// encoding; a short query without credential names or private values; no fragment.
std::optional<std::string> canonicalPublicPageURL(std::string_view text);

// One pass of percent-decoding; nothing for a malformed escape or a result that is not UTF-8.
std::optional<std::string> singlePercentDecode(std::string_view text);
// True when the text holds "%" and two hexadecimal digits anywhere.
bool singlePercentDecodeContainsEscape(std::string_view text);
}  // namespace ResearchIntentURLPolicy

}  // namespace velnor
