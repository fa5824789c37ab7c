#pragma once

// Idempotency keys of the research runtime, derived from what a request is about, so the same
// workspace, thread, message and second always give the same key: "rsh2_", the creation second
// (ten digits), "_", the SHA-256 of the key material.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/crypto/uuid.h"

namespace velnor::ResearchIdempotencyKey {

inline constexpr std::string_view prefix = "rsh2";
inline constexpr std::string_view macTerminalNamespace = "mac-terminal-research-v2";
inline constexpr std::string_view macDeepResearchNamespace = "mac-deep-research-v2";
inline constexpr std::string_view cancelNamespace = "research-cancel-v1";

// None when `createdAt` is not a ten-digit second.
std::optional<std::string> deepResearch(const Uuid& workspaceID, const Uuid& threadID,
                                        const Uuid& messageID, std::int64_t createdAt);
std::optional<std::string> terminalResearch(const Uuid& workspaceID, const Uuid& threadID,
                                            const Uuid& messageID, std::int64_t createdAt);
// None also for an operation identifier of the wrong form.
std::optional<std::string> cancel(std::string_view operationID, const Uuid& decisionEventID,
                                  std::int64_t createdAt);
bool isValid(std::string_view key);

}  // namespace velnor::ResearchIdempotencyKey

namespace velnor {
// "research_v2_", 16 and 64 lowercase hexadecimal digits joined by "_".
bool isValidResearchOperationID(std::string_view text);
}  // namespace velnor
