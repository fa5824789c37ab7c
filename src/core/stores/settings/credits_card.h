#pragma once

// The credits card of the usage pane: what is left of the granted credits, the share used as a
// bar, the free grant and what one credit buys (both from the account, never fixed numbers), and
// the local ledger's runs and tokens. Every credit amount is written in the user's locale. Pure.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/models/agent_usage_ledger.h"
#include "core/models/credit_account.h"

namespace velnor::settings {

// A credit amount in `locale` (an ICU locale name such as "en_US" or "de_DE"): "0" for 0 or
// less; from 100 on, the nearest whole number (halves away from zero) with the locale's grouping;
// below, one fraction digit with the locale's decimal separator.
std::string creditLabel(double credits, std::string_view locale);

// The figures only: the sentences around the granted amount and the grant are the view's, so
// that they go through its translations.
struct CreditsCard {
    std::string remaining;       // the large figure
    std::string granted;         // "1,000", of which the remaining is left
    double fractionUsed = 0;     // of the bar, 0...1
    bool exhausted = false;      // the bar is drawn full and red
    std::int64_t freeGrant = 0;  // the grant sentence's two numbers, in plain digits
    std::int64_t tokensPerCredit = 0;
    bool ledgerEmpty = true;
    std::string used;  // "250 credits"
    std::string runs;  // plain digits
    std::string tokens;

    static CreditsCard make(const CreditAccount& account, const AgentUsageLedger& ledger,
                            std::string_view locale);

    bool operator==(const CreditsCard&) const = default;
};

}  // namespace velnor::settings
