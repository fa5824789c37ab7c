#pragma once

// What the user has to spend on agent runs: a free grant, purchased credits, and the tokens
// consumed against them (one credit covers 1000 tokens).

#include <cstdint>
#include <string>

namespace velnor {

struct VelnorCredits {
    static constexpr std::int64_t freeGrantPerAccount = 1000;
    static constexpr std::int64_t tokensPerCredit = 1000;

    // "0" for 0 or less; whole and grouped ("1,235") from 100 up; one decimal below ("12.5").
    static std::string label(double credits);
};

struct CreditAccount {
    std::int64_t freeGrant = VelnorCredits::freeGrantPerAccount;
    double purchasedCredits = 0;
    std::int64_t consumedTokens = 0;

    CreditAccount() = default;
    // Purchased credits and consumed tokens below 0 become 0; the free grant is kept.
    CreditAccount(std::int64_t freeGrant, double purchasedCredits, std::int64_t consumedTokens);

    double grantedCredits() const { return static_cast<double>(freeGrant) + purchasedCredits; }
    double consumedCredits() const;
    double remainingCredits() const;
    bool isExhausted() const { return !(grantedCredits() > consumedCredits()); }
    double fractionUsed() const;
    std::string remainingLabel() const { return VelnorCredits::label(remainingCredits()); }
    std::string grantedLabel() const { return VelnorCredits::label(grantedCredits()); }

    bool operator==(const CreditAccount&) const = default;
};

}  // namespace velnor
