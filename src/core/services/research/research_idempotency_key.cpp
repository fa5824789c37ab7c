/*
 * Derives keys by hashing a colon-separated string of a namespace, the identifiers and the
 * creation second, and recognises text that has the shape of such a key. The second appears twice,
 * readable in the key and again inside the hashed material. The check looks at shape alone,
 * because a digest can't be traced back to its identifiers.
 */
#include "core/services/research/research_idempotency_key.h"

#include <algorithm>

#include "core/services/research/research_canonical_json.h"
#include "core/services/research/research_operation.h"

namespace velnor {

bool isValidResearchOperationID(std::string_view text) {
    return ResearchOperationIdentifier::isValid(text);
}

namespace ResearchIdempotencyKey {

namespace {

// Refusing other widths, negative values included, keeps the stamp at the fixed place isValid()
// reads it from: 999,999,999 is too short and 1,000,000,000 is the first accepted.
bool tenDigitSecond(std::int64_t seconds) {
    return seconds >= 1'000'000'000 && seconds <= 9'999'999'999;
}

std::string compose(const std::string& material, const std::string& stamp) {
    return std::string(prefix) + "_" + stamp + "_" + ResearchDigest::sha256Hex(material);
}

// The namespace leads the material, so a deep and a terminal research for the same message and
// second get different digests.
std::optional<std::string> messageKey(std::string_view space, const Uuid& workspaceID,
                                      const Uuid& threadID, const Uuid& messageID,
                                      std::int64_t createdAt) {
    if (!tenDigitSecond(createdAt))
        return std::nullopt;
    const std::string stamp = std::to_string(createdAt);
    return compose(std::string(space) + ":" + workspaceID.lowercaseString() + ":" +
                       threadID.lowercaseString() + ":" + messageID.lowercaseString() + ":" + stamp,
                   stamp);
}

}  // namespace

std::optional<std::string> deepResearch(const Uuid& workspaceID, const Uuid& threadID,
                                        const Uuid& messageID, std::int64_t createdAt) {
    return messageKey(macDeepResearchNamespace, workspaceID, threadID, messageID, createdAt);
}

std::optional<std::string> terminalResearch(const Uuid& workspaceID, const Uuid& threadID,
                                            const Uuid& messageID, std::int64_t createdAt) {
    return messageKey(macTerminalNamespace, workspaceID, threadID, messageID, createdAt);
}

std::optional<std::string> cancel(std::string_view operationID, const Uuid& decisionEventID,
                                  std::int64_t createdAt) {
    // Both conditions are tested before anything is hashed. The operation identifier then enters
    // the material exactly as given.
    if (!isValidResearchOperationID(operationID) || !tenDigitSecond(createdAt))
        return std::nullopt;
    const std::string stamp = std::to_string(createdAt);
    return compose(std::string(cancelNamespace) + ":" + std::string(operationID) + ":" +
                       decisionEventID.lowercaseString() + ":" + stamp,
                   stamp);
}

bool isValid(std::string_view key) {
    // "rsh2" + "_" + ten digits + "_" + 64 hex digits; any other "_" breaks the piece count.
    if (key.size() != 80 || !key.starts_with("rsh2_") || key[15] != '_')
        return false;
    // The size check makes these offsets valid: the stamp fills bytes 5 to 14 and the digest bytes
    // 16 to 79.
    const std::string_view stamp = key.substr(5, 10);
    const std::string_view digest = key.substr(16);
    // A leading zero is refused because tenDigitSecond() never lets one through: "0999999999" has
    // ten characters but is a nine-digit number.
    return stamp.front() != '0' &&
           std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           ResearchDigest::isCanonicalHex(digest);
}

}  // namespace ResearchIdempotencyKey

}  // namespace velnor
