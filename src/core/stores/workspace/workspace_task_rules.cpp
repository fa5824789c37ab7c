/*
 * Turns a typed title into a board task draft, makes the key an attempt carries, and maps an
 * outcome to its sentence and its symbol. A title that fails a check yields no draft and no
 * reason. Both outcome functions switch on kind, and the sentence reads only the fields of that
 * kind, so kind has to be set together with them.
 */
#include "core/stores/workspace/workspace_task_rules.h"

#include <algorithm>

#include "core/platform/crypto/uuid.h"
#include "core/platform/text/text.h"

namespace velnor {

std::optional<BoardTaskDraft> BoardTaskDraft::make(std::string_view title) {
    auto trimmed = text::trimmed(title);
    if (trimmed.empty())
        return std::nullopt;
    const auto points = text::toCodePoints(trimmed);
    if (std::ranges::any_of(points, [](char32_t c) { return text::isControl(c); }))
        return std::nullopt;
    // A character takes at least one byte, so a title within the limit in bytes needs no costlier
    // character count. 150,000 bytes of three-byte characters go on to the count, come to 50,000
    // and pass.
    if (trimmed.size() > kMaximumTitleLength && text::graphemeCount(trimmed) > kMaximumTitleLength)
        return std::nullopt;
    return BoardTaskDraft{std::move(trimmed)};
}

std::string BoardTaskAttempt::makeIdempotencyKey() {
    std::string key;
    // The UUID's text form has 36 characters, four of them hyphens; dropping those leaves the 32
    // digits of the key.
    for (const char c : text::lowercased(Uuid::random().uuidString()))
        if (c != '-')
            key += c;
    return key;
}

std::string BoardTaskOutcome::accessibilitySummary() const {
    switch (kind) {
        case Kind::created:
            return "Task added to this workspace's board.";
        case Kind::alreadyCreated:
            return "Task already exists on this workspace's board.";
        case Kind::offline:
            return "Offline. The task is on this workspace's board, with " +
                   std::to_string(pendingChanges) + " change waiting to send.";
        case Kind::denied:
            return "Not permitted. " + std::string(denial.headline()) + ". " +
                   std::string(denial.detail());
        case Kind::unavailable:
            return "Unavailable. " + std::string(headline(reason)) + ". " +
                   std::string(nextStep(reason));
        case Kind::failed:
            return "Failed. " + error.message + " Reference " + error.correlationID + ".";
    }
    return {};
}

std::string BoardTaskOutcome::systemImage() const {
    switch (kind) {
        case Kind::created:
        case Kind::alreadyCreated:
            return "checkmark.circle";
        case Kind::offline:
            return "wifi.slash";
        case Kind::denied:
            return "lock";
        case Kind::unavailable:
            return "circle.slash";
        case Kind::failed:
            return "exclamationmark.triangle";
    }
    return "circle.slash";
}

}  // namespace velnor
