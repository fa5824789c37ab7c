#pragma once

// What a request states explicitly: agents addressed, a prohibition of delegation, a wish to talk
// to a specialist, how the work must be done, departments and roles. Matching is literal and
// table-driven over the request's normal form; nothing is weighed here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/agent_identity_registry.h"
#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/text/text.h"

namespace velnor {

struct AgentMentionSignal {
    Uuid identityID;
    std::string matchedText;    // the name as the identity holds it, without "@"
    std::int64_t position = 0;  // in characters of the normal form; the "@" for a token
    bool isExplicitToken = false;
    bool operator==(const AgentMentionSignal&) const = default;
    std::size_t hashValue() const;
};

struct AgentMethodConstraints {
    std::vector<std::string> requiredTools;
    std::vector<std::string> requiredSources;
    std::optional<std::string> requiredFormat;
    std::vector<std::string> requiredOrder;
    std::optional<std::string> deadlinePhrase;
    std::optional<std::string> budgetPhrase;
    std::vector<std::string> prohibitedActions;

    bool operator==(const AgentMethodConstraints&) const = default;
    std::size_t hashValue() const;
    bool isEmpty() const;
    // True when `other` keeps every requirement this value pins.
    bool areHonoured(const AgentMethodConstraints& other) const;
};

OrderedJson toJson(const AgentMethodConstraints& constraints);
void decodeJsonValue(const JsonValue& v, AgentMethodConstraints& out);

struct AgentRequestSignals {
    std::vector<AgentMentionSignal> mentionedAgents;
    bool prohibitsDelegation = false;
    std::optional<std::string> prohibitionPhrase;
    bool requestsDirectSpecialistReply = false;
    AgentMethodConstraints constraints;
    std::vector<std::string> requestedDepartments;
    std::vector<std::string> requestedRoleTerms;

    bool operator==(const AgentRequestSignals&) const = default;
    static AgentRequestSignals none() { return {}; }
};

class AgentRequestScanner {
  public:
    struct PatternSource {
        std::string_view pattern;
        std::string_view value;  // the format value or action key the pattern gives, if any
        // Texts one of which every match contains: a request holding none of them is not
        // searched. Empty: always searched.
        std::vector<std::string_view> triggers = {};
        // When every match starts with one of the triggers and holds only ASCII: the longest
        // match in bytes. Such a pattern is run on a short window at each trigger instead of on
        // the whole request. 0: run on the whole request.
        std::size_t longestMatch = 0;
    };
    struct Pattern {
        text::Regex regex;
        std::string value;
        std::vector<std::string> triggers;
        std::size_t longestMatch = 0;
        // The pattern anchored at the start of the searched text, for windowed patterns.
        std::optional<text::Regex> anchored = std::nullopt;
    };

    static const std::vector<std::string_view>& delegationProhibitionPhrases();
    static const std::vector<std::string_view>& directReplyPhrases();
    static const std::vector<std::string_view>& requestVerbs();
    static const std::vector<std::pair<std::string_view, std::string_view>>& formatPhrases();
    static const std::vector<std::string_view>& capabilityNamespaces();

    static const std::vector<PatternSource>& deadlinePatternSources();
    static const std::vector<PatternSource>& budgetPatternSources();
    static const std::vector<PatternSource>& sourcePatternSources();
    static const std::vector<PatternSource>& prohibitionActionPatternSources();
    static std::string_view capabilityIDPatternSource();

    // Every pattern is compiled; one that does not compile stops the process, so a constraint or
    // a prohibition can never be dropped without a sign.
    static std::vector<Pattern> compile(const std::vector<PatternSource>& sources);

    static AgentRequestSignals scan(std::string_view text, const AgentIdentityRegistry& registry);
};

}  // namespace velnor
