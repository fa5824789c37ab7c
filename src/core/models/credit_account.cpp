#include "core/models/credit_account.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velnor {

std::string VelnorCredits::label(double credits) {
    if (!(credits > 0))
        return "0";
    if (credits >= 100) {
        const double whole = std::round(credits);  // halves away from zero
        if (!std::isfinite(whole) || whole > 9.2e18)
            return "0";
        const std::string digits = std::to_string(static_cast<std::int64_t>(whole));
        std::string grouped;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                grouped.push_back(',');
            grouped.push_back(digits[i]);
        }
        return grouped;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", credits);
    return buffer;
}

CreditAccount::CreditAccount(std::int64_t freeGrant, double purchasedCredits,
                             std::int64_t consumedTokens)
    : freeGrant(freeGrant),
      purchasedCredits(purchasedCredits < 0 ? 0 : purchasedCredits),
      consumedTokens(std::max<std::int64_t>(consumedTokens, 0)) {}

double CreditAccount::consumedCredits() const {
    return consumedTokens < 0 ? 0
                              : static_cast<double>(consumedTokens) /
                                    static_cast<double>(VelnorCredits::tokensPerCredit);
}

double CreditAccount::remainingCredits() const {
    return std::max(grantedCredits() - consumedCredits(), 0.0);
}

double CreditAccount::fractionUsed() const {
    const double granted = grantedCredits();
    if (!(granted > 0))
        return 1;
    return std::min(consumedCredits() / granted, 1.0);
}

}  // namespace velnor
