#pragma once

// Access phrases of the texting road: whoever texts the activation phrase is linked and may text
// the agent; a linked sender who texts the deactivation phrase is unlinked. The phrase comes from
// VELNOR_ACTIVATION_PHRASE, else from the build's configured defaults, which are empty unless a
// build sets them: then the gate matches nothing and nobody enrols or is removed by phrase.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/concurrency/clock.h"

namespace velnor {

struct ActivationPhraseGate {
    static constexpr std::string_view environmentKey = "VELNOR_ACTIVATION_PHRASE";

    std::string phrase;
    std::string deactivationPhrase;  // empty: no deactivation
    // True: the phrases must appear as whole tokens, exactly as written. False: loosely, see
    // matchesLoosely.
    bool strict = true;

    bool operator==(const ActivationPhraseGate&) const = default;

    // The build's defaults (CMake: VELNOR_DEFAULT_ACTIVATION_PHRASE and
    // VELNOR_DEFAULT_DEACTIVATION_PHRASE); empty unless set.
    static std::string_view defaultPhrase();
    static std::string_view defaultDeactivationPhrase();

    // Without the variable: a strict gate over the build's defaults as they stand (empty ones
    // match nothing). With a value that is not blank: a loose gate over it trimmed, deactivation
    // off. With a blank value: nothing.
    static std::optional<ActivationPhraseGate> resolve(
        const std::map<std::string, std::string>& environment);
    static std::optional<ActivationPhraseGate> resolve(
        const std::map<std::string, std::string>& environment, std::string_view defaultPhrase,
        std::string_view defaultDeactivationPhrase);

    // Is this the activation phrase; a text carrying the deactivation phrase never is.
    bool matches(std::string_view text) const;
    bool matchesDeactivation(std::string_view text) const;

    // Some token of the text (split at every character that is neither letter nor number)
    // equals the phrase exactly.
    static bool matchesStrictly(std::string_view phrase, std::string_view text);
    // The phrase's words, in order, as whole words of the text, in any case and with any
    // punctuation or spacing between them. A phrase without white space also matches when its
    // letters are spaced or punctuated, or inside a longer word (its squashed form).
    bool matchesLoosely(std::string_view text) const;
    // Lower-cased words joined by one space, with one space in front and behind; empty when the
    // text has no letters or numbers.
    static std::string canonical(std::string_view text);
    // Lower-cased, keeping only letters and numbers, in order.
    static std::string squashed(std::string_view text);
};

// Failed guesses of the activation phrase, per sender address: after five in 24 hours the address
// cannot enrol, even with the right phrase, until the oldest of them is a day old. Thread-safe.
class ActivationAttemptLimiter {
  public:
    static constexpr std::size_t maxFailures = 5;
    static constexpr std::chrono::hours window{24};

    explicit ActivationAttemptLimiter(const Clock& clock) : clock_(clock) {}

    bool isLockedOut(std::string_view address);
    void recordFailure(std::string_view address);

  private:
    void prune(std::deque<Timestamp>& failures, Timestamp now) const;

    const Clock& clock_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Timestamp>, std::less<>> failures_;
};

// The notice an unlinked sender receives.
struct DeactivationMessage {
    static std::string text(std::string_view activationPhrase);
};

}  // namespace velnor
