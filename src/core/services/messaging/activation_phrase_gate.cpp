/*
 * Decides whether a text carries the activation or the deactivation phrase, and counts failed
 * guesses per address. resolve builds a gate from the environment or the build defaults; matches
 * then asks matchesDeactivation first and goes on to the strict or the loose comparison. Strict
 * matching compares whole tokens as written, while loose matching searches lower-cased forms of
 * both texts. The limiter is separate from the gate: its caller asks isLockedOut and reports
 * failures itself.
 */
#include "core/services/messaging/activation_phrase_gate.h"

#include <vector>

#include "core/platform/text/text.h"
#include "core/services/messaging/sender_address_normalizer.h"

#ifndef VELNOR_DEFAULT_ACTIVATION_PHRASE
#define VELNOR_DEFAULT_ACTIVATION_PHRASE ""
#endif
#ifndef VELNOR_DEFAULT_DEACTIVATION_PHRASE
#define VELNOR_DEFAULT_DEACTIVATION_PHRASE ""
#endif

namespace velnor {

namespace {

// Everything else separates words, the apostrophe included: "don't" gives the tokens "don" and
// "t".
bool isWordCharacter(char32_t c) {
    return text::isLetter(c) || text::category(c) == text::Category::number;
}

// The runs of letters and numbers of the text, in order.
std::vector<std::u32string> tokens(std::string_view input) {
    std::vector<std::u32string> out;
    std::u32string current;
    for (char32_t c : text::toCodePoints(input)) {
        if (isWordCharacter(c)) {
            current += c;
        } else if (!current.empty()) {
            out.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next run
            // is gathered.
            current.clear();
        }
    }
    // A run that reaches the end of the text has no separator after it to store it.
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

}  // namespace

std::string_view ActivationPhraseGate::defaultPhrase() {
    return VELNOR_DEFAULT_ACTIVATION_PHRASE;
}

std::string_view ActivationPhraseGate::defaultDeactivationPhrase() {
    return VELNOR_DEFAULT_DEACTIVATION_PHRASE;
}

std::optional<ActivationPhraseGate> ActivationPhraseGate::resolve(
    const std::map<std::string, std::string>& environment) {
    return resolve(environment, defaultPhrase(), defaultDeactivationPhrase());
}

std::optional<ActivationPhraseGate> ActivationPhraseGate::resolve(
    const std::map<std::string, std::string>& environment, std::string_view defaultPhrase,
    std::string_view defaultDeactivationPhrase) {
    const auto it = environment.find(std::string(environmentKey));
    // The defaults stand as the build gave them. Empty ones still make a gate, which matches
    // nothing: a strict gate never matches an empty phrase.
    if (it == environment.end())
        return ActivationPhraseGate{std::string(defaultPhrase),
                                    std::string(defaultDeactivationPhrase), true};
    std::string phrase = text::trimmed(it->second);
    if (phrase.empty())
        return std::nullopt;
    return ActivationPhraseGate{std::move(phrase), "", false};
}

// The phrase itself is not split, so one that holds a space or a punctuation mark equals no token
// and cannot match. Case counts as well: "Open" does not match "open".
bool ActivationPhraseGate::matchesStrictly(std::string_view phrase, std::string_view input) {
    const std::u32string wanted = text::toCodePoints(phrase);
    if (wanted.empty())
        return false;
    for (const auto& token : tokens(input))
        if (token == wanted)
            return true;
    return false;
}

// "Hi, Bob!" becomes " hi bob ". The outer spaces turn a plain substring search into a search for
// whole words: " bob " is not found in " bobby ".
std::string ActivationPhraseGate::canonical(std::string_view input) {
    std::string out;
    for (const auto& token : tokens(text::lowercased(input))) {
        out += ' ';
        out += text::fromCodePoints(token);
    }
    if (!out.empty())
        out += ' ';
    return out;
}

// "O-p e.n" becomes "open".
std::string ActivationPhraseGate::squashed(std::string_view input) {
    std::u32string out;
    for (char32_t c : text::toCodePoints(text::lowercased(input)))
        if (isWordCharacter(c))
            out += c;
    return text::fromCodePoints(out);
}

// Tries whole words first and the squashed forms second. The early return for a phrase without
// letters or numbers guards both searches, because an empty string is found in every text.
bool ActivationPhraseGate::matchesLoosely(std::string_view input) const {
    const std::string wanted = canonical(phrase);
    if (wanted.empty())
        return false;
    if (canonical(input).find(wanted) != std::string::npos)
        return true;
    // A phrase of several words stops here: squashed, "go on" would be "goon" and match inside
    // "goons". A single word goes on, so "open" also matches "o p e n" and "reopened".
    for (char32_t c : text::toCodePoints(phrase))
        if (text::isWhitespace(c))
            return false;
    return squashed(input).find(squashed(phrase)) != std::string::npos;
}

bool ActivationPhraseGate::matchesDeactivation(std::string_view input) const {
    if (deactivationPhrase.empty())
        return false;
    if (strict)
        return matchesStrictly(deactivationPhrase, input);
    // Whole words only, without the squashed search, so a longer word that merely contains the
    // phrase does not unlink the sender.
    const std::string wanted = canonical(deactivationPhrase);
    return !wanted.empty() && canonical(input).find(wanted) != std::string::npos;
}

bool ActivationPhraseGate::matches(std::string_view input) const {
    if (matchesDeactivation(input))
        return false;
    if (!strict)
        return matchesLoosely(input);
    return !phrase.empty() && matchesStrictly(phrase, input);
}

bool ActivationAttemptLimiter::isLockedOut(std::string_view address) {
    const std::string key = SenderAddressNormalizer::normalize(address);
    std::lock_guard lock(mutex_);
    const auto it = failures_.find(key);
    if (it == failures_.end())
        return false;
    prune(it->second, clock_.now());
    if (it->second.empty()) {
        // An address whose failures have all aged out loses its entry, so the map does not keep
        // it.
        failures_.erase(it);
        return false;
    }
    return it->second.size() >= maxFailures;
}

void ActivationAttemptLimiter::recordFailure(std::string_view address) {
    const std::string key = SenderAddressNormalizer::normalize(address);
    const Timestamp now = clock_.now();
    std::lock_guard lock(mutex_);
    // Creates an empty queue on the first failure of an address.
    auto& failures = failures_[key];
    prune(failures, now);
    failures.push_back(now);
    // Keeps the newest five. With failures at hours 0 to 4 and a sixth at hour 5, the one from
    // hour 0 goes, and the lockout lasts until hour 25 instead of 24.
    while (failures.size() > maxFailures)
        failures.pop_front();
}

// New failures are added at the back, so the front is the oldest and the loop may stop at the
// first one still inside the window. One exactly 24 hours old is dropped.
void ActivationAttemptLimiter::prune(std::deque<Timestamp>& failures, Timestamp now) const {
    while (!failures.empty() && failures.front() + window <= now)
        failures.pop_front();
}

std::string DeactivationMessage::text(std::string_view activationPhrase) {
    return "you're switched off \xE2\x80\x94 i won't reply to anything here until you text " +
           std::string(activationPhrase) + ". all good.";
}

}  // namespace velnor
