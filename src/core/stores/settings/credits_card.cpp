/*
 * Builds the credits card's figures, with credit amounts going through ICU for the user's locale
 * and run and token counts written as plain digits. If ICU fails, the amount falls back to an
 * ungrouped whole number, so a label is never blank.
 */
#include "core/stores/settings/credits_card.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <cmath>

namespace velnor::settings {

namespace {

// Returns an empty string when either ICU step reports an error; callers take that as the signal
// to use their fallback.
std::string formatted(double value, std::string_view locale, int fractionDigits) {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatter =
        icu::number::NumberFormatter::withLocale(icu::Locale(std::string(locale).c_str()))
            .grouping(UNUM_GROUPING_AUTO)
            .precision(icu::number::Precision::fixedFraction(fractionDigits))
            .roundingMode(UNUM_ROUND_HALFUP);
    const auto result = formatter.formatDouble(value, status);
    std::string out;
    if (U_SUCCESS(status)) {
        const auto text = result.toString(status);
        if (U_SUCCESS(status))
            text.toUTF8String(out);
    }
    return out;
}

}  // namespace

std::string creditLabel(double credits, std::string_view locale) {
    // The negated comparison also catches NaN, which a plain `credits <= 0` would let through;
    // infinity is written as "0" too.
    if (!(credits > 0) || !std::isfinite(credits))
        return "0";
    if (credits >= 100) {
        // Rounded before formatting so that the fallback shows the same number: 1234.5 becomes
        // 1235, "1,235" in en_US and "1235" without ICU.
        const double whole = std::round(credits);  // halves away from zero
        if (auto text = formatted(whole, locale, 0); !text.empty())
            return text;
        // The cap lies just under the largest int64, because casting a larger double would be
        // undefined.
        return std::to_string(static_cast<std::int64_t>(std::min(whole, 9.2e18)));
    }
    if (auto text = formatted(credits, locale, 1); !text.empty())
        return text;
    // The cast drops the fraction, so 42.7 reads "42" here.
    return std::to_string(static_cast<std::int64_t>(credits));
}

CreditsCard CreditsCard::make(const CreditAccount& account, const AgentUsageLedger& ledger,
                              std::string_view locale) {
    CreditsCard card;
    card.remaining = creditLabel(account.remainingCredits(), locale);
    card.granted = creditLabel(account.grantedCredits(), locale);
    card.fractionUsed = account.fractionUsed();
    card.exhausted = account.isExhausted();
    card.freeGrant = account.freeGrant;
    card.tokensPerCredit = VelnorCredits::tokensPerCredit;
    card.ledgerEmpty = ledger.isEmpty();
    card.used = creditLabel(account.consumedCredits(), locale) + " credits";
    card.runs = std::to_string(ledger.totalRuns());
    card.tokens = std::to_string(ledger.totalTokens());
    return card;
}

}  // namespace velnor::settings
