#pragma once

// The one way views tell the truth about a feature that is not simply working: a notice of one of
// six kinds (unavailable, empty, out of date, no access, offline, error) with a headline, an
// explanation, an optional reference for support and an optional action; the loading row; the
// explanation of an action that cannot be used. Pure values and texts; views only lay them out.

#include <optional>
#include <string>
#include <string_view>

#include "core/services/release/feature_state.h"

namespace velnor {

enum class TruthStateKind { unavailable, empty, degraded, denied, offline, failed };

namespace truth_state {

// The stored name ("unavailable", ..., "failed"); parsing is exact and case-sensitive.
std::string_view rawValue(TruthStateKind kind);
std::optional<TruthStateKind> parseKind(std::string_view raw);
// The word shown on the badge and spoken: "Unavailable", "Empty", "Out of date", "No access",
// "Offline", "Error".
std::string_view word(TruthStateKind kind);
// The symbol name of the kind's icon.
std::string_view symbol(TruthStateKind kind);
// "secondary", "amber" or "red": which tint the view draws the kind in.
std::string_view tint(TruthStateKind kind);

}  // namespace truth_state

struct TruthStateNotice {
    TruthStateKind kind = TruthStateKind::unavailable;
    std::string title;
    std::string message;
    std::optional<std::string> correlationID;  // shown as "Reference …" whenever present
    std::optional<std::string> actionTitle;
    bool hasAction = false;  // the view has an action to run for the button

    // The button shows only with both a title and an action.
    bool showsAction() const { return actionTitle.has_value() && hasAction; }
    // Word, title and message joined by ". ", then " Reference <id>." when there is one.
    std::string accessibilityText() const;

    // "<subject> couldn't load" with the error's message and reference; "Try again" only when
    // the error may be retried and a retry was given.
    static TruthStateNotice failed(std::string_view subject, const UserFacingError& error,
                                   bool hasRetry);
    // "<subject> stopped early"; the message is the reason followed by a sentence that begins
    // with a space.
    static TruthStateNotice truncatedRun(std::string_view subject, std::string_view reason);
    // "<subject> — <headline>" with the denial's detail.
    static TruthStateNotice denied(std::string_view subject, const DenialReason& reason);

    bool operator==(const TruthStateNotice&) const = default;
};

namespace truth_state {

// "Loading <feature, lower-cased>…", and the spoken "Loading <feature>.".
std::string loadingText(std::string_view feature);
std::string loadingAccessibleText(std::string_view feature);

// Why an action cannot be used: the tooltip "<feature>: <headline>. <next step>" and the hint
// "<headline>. <next step>"; both empty when there is no reason (the action is available).
std::string unavailableHelp(std::string_view feature, std::optional<AvailabilityReason> reason);
std::string unavailableHint(std::optional<AvailabilityReason> reason);

}  // namespace truth_state

}  // namespace velnor
