/*
 * Supplies the wording for states in which a feature has nothing normal to show. One table maps
 * each kind to its raw value, word, symbol and tint, and the small accessors read from it. The
 * notice builders combine a kind with a subject and a reason or error, and accessibilityText
 * flattens the finished notice into one spoken string.
 */
#include "core/stores/workspace/truth_state.h"

#include <array>

#include "core/platform/text/text.h"

namespace velnor {

namespace truth_state {

namespace {

// The views point at string literals, so what the accessors return stays valid for the whole run.
struct KindTexts {
    TruthStateKind kind;
    std::string_view raw;
    std::string_view word;
    std::string_view symbol;
    std::string_view tint;
};

// The array size is fixed at 6, so a new kind needs both a row here and a larger size.
constexpr std::array<KindTexts, 6> kKinds = {{
    {TruthStateKind::unavailable, "unavailable", "Unavailable", "circle.slash", "secondary"},
    {TruthStateKind::empty, "empty", "Empty", "tray", "secondary"},
    {TruthStateKind::degraded, "degraded", "Out of date", "clock.badge.exclamationmark", "amber"},
    {TruthStateKind::denied, "denied", "No access", "lock", "secondary"},
    {TruthStateKind::offline, "offline", "Offline", "wifi.slash", "secondary"},
    {TruthStateKind::failed, "failed", "Error", "exclamationmark.triangle", "red"},
}};

const KindTexts& texts(TruthStateKind kind) {
    for (const auto& entry : kKinds)
        if (entry.kind == kind)
            return entry;
    // A kind without a row reads as unavailable, the first row, so the order of the table matters
    // here.
    return kKinds.front();
}

}  // namespace

std::string_view rawValue(TruthStateKind kind) {
    return texts(kind).raw;
}

// The match is exact and case-sensitive: "denied" parses, while "Denied" gives nullopt.
std::optional<TruthStateKind> parseKind(std::string_view raw) {
    for (const auto& entry : kKinds)
        if (entry.raw == raw)
            return entry.kind;
    return std::nullopt;
}

std::string_view word(TruthStateKind kind) {
    return texts(kind).word;
}

std::string_view symbol(TruthStateKind kind) {
    return texts(kind).symbol;
}

std::string_view tint(TruthStateKind kind) {
    return texts(kind).tint;
}

// Lowercases the feature to sit mid-sentence, where the accessible text keeps its case: "Boards"
// gives "Loading boards…" here and "Loading Boards." there.
std::string loadingText(std::string_view feature) {
    return "Loading " + text::lowercased(feature) + "\u2026";
}

std::string loadingAccessibleText(std::string_view feature) {
    return "Loading " + std::string(feature) + ".";
}

std::string unavailableHelp(std::string_view feature, std::optional<AvailabilityReason> reason) {
    // Returns early so that a missing reason gives an empty string, not the feature name with a
    // dangling colon.
    if (!reason)
        return {};
    return std::string(feature) + ": " + unavailableHint(reason);
}

std::string unavailableHint(std::optional<AvailabilityReason> reason) {
    if (!reason)
        return {};
    return std::string(headline(*reason)) + ". " + std::string(nextStep(*reason));
}

}  // namespace truth_state

// The message gets no full stop of its own, so it should bring one. A failed notice reads like
// "Error. Runs couldn't load. Timed out. Reference 42."
std::string TruthStateNotice::accessibilityText() const {
    std::string out = std::string(truth_state::word(kind)) + ". " + title + ". " + message;
    if (correlationID)
        out += " Reference " + *correlationID + ".";
    return out;
}

TruthStateNotice TruthStateNotice::failed(std::string_view subject, const UserFacingError& error,
                                          bool hasRetry) {
    TruthStateNotice notice{TruthStateKind::failed, std::string(subject) + " couldn't load",
                            error.message,          error.correlationID,
                            std::nullopt,           false};
    // Retry is offered only when the error allows it and the caller has a way to do it; otherwise
    // the notice has no action.
    if (error.isRetryable && hasRetry) {
        notice.actionTitle = "Try again";
        notice.hasAction = true;
    }
    return notice;
}

// The reason is followed directly by another sentence, so it should be a complete one with its own
// punctuation.
TruthStateNotice TruthStateNotice::truncatedRun(std::string_view subject, std::string_view reason) {
    return {
        TruthStateKind::degraded,
        std::string(subject) + " stopped early",
        std::string(reason) + " The answer above is incomplete \u2014 ask again to continue it.",
        std::nullopt,
        std::nullopt,
        false};
}

TruthStateNotice TruthStateNotice::denied(std::string_view subject, const DenialReason& reason) {
    return {TruthStateKind::denied,
            std::string(subject) + " \u2014 " + std::string(reason.headline()),
            std::string(reason.detail()),
            std::nullopt,
            std::nullopt,
            false};
}

}  // namespace velnor
