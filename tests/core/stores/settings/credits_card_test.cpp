/*
 * Compares the credits card and its number labels with tables of worked figures. The first test
 * builds whole cards from an account and a local ledger, the second checks how one amount is
 * written in two locales. Both pass the locale explicitly, so the results don't hang on the
 * machine's settings.
 */
#include <gtest/gtest.h>

#include "core/stores/settings/credits_card.h"

namespace velnor {
namespace {

// Fills only the trimmed totals and adds no single runs. The card still has to report them:
// ledgerOf(3, 250000) gives "3" and "250000" and does not count as empty.
AgentUsageLedger ledgerOf(std::int64_t runs, std::int64_t tokens) {
    AgentUsageLedger ledger;
    ledger.trimmedRuns = runs;
    ledger.trimmedTokens = tokens;
    return ledger;
}

TEST(CreditsCard, FiguresBarAndSentenceFollowTheAccount) {
    const struct {
        const char* name;
        CreditAccount account;
        AgentUsageLedger ledger;
        // At 1000 tokens a credit, 250000 tokens are 250 credits: 750 of 1,000 remain and the
        // fraction is 0.25. With 1200000 tokens, remaining stops at 0 and the fraction at 1, while
        // the sentence still says 1,200. With 1234 tokens of a 500 grant, 498.766 is shown as
        // "499". A grant of 0 counts as fully used, which avoids dividing by zero.
        settings::CreditsCard card;
    } cases[] = {
        {"new account",
         {1000, 0, 0},
         {},
         {"1,000", "1,000", 0, false, 1000, 1000, true, "0 credits", "0", "0"}},
        {"a quarter used",
         {1000, 0, 250000},
         ledgerOf(3, 250000),
         {"750", "1,000", 0.25, false, 1000, 1000, false, "250 credits", "3", "250000"}},
        {"all used",
         {1000, 0, 1000000},
         ledgerOf(1, 1000000),
         {"0", "1,000", 1, true, 1000, 1000, false, "1,000 credits", "1", "1000000"}},
        {"beyond the grant",
         {1000, 0, 1200000},
         ledgerOf(2, 1200000),
         {"0", "1,000", 1, true, 1000, 1000, false, "1,200 credits", "2", "1200000"}},
        // A server balance with its own free grant: the sentence takes the server's number, and
        // the local ledger (empty here) stays what the rows say.
        {"server grant of 500",
         {500, 0, 1234},
         {},
         {"499", "500", 1.234 / 500, false, 500, 1000, true, "1.2 credits", "0", "0"}},
        {"no grant at all",
         {0, 0, 0},
         {},
         {"0", "0", 1, true, 0, 1000, true, "0 credits", "0", "0"}},
    };
    for (const auto& c : cases) {
        const auto card = settings::CreditsCard::make(c.account, c.ledger, "en_US");
        EXPECT_EQ(card.remaining, c.card.remaining) << c.name;
        EXPECT_EQ(card.granted, c.card.granted) << c.name;
        EXPECT_DOUBLE_EQ(card.fractionUsed, c.card.fractionUsed) << c.name;
        EXPECT_EQ(card.exhausted, c.card.exhausted) << c.name;
        EXPECT_EQ(card.freeGrant, c.card.freeGrant) << c.name;
        EXPECT_EQ(card.tokensPerCredit, c.card.tokensPerCredit) << c.name;
        EXPECT_EQ(card.ledgerEmpty, c.card.ledgerEmpty) << c.name;
        EXPECT_EQ(card.used, c.card.used) << c.name;
        EXPECT_EQ(card.runs, c.card.runs) << c.name;
        EXPECT_EQ(card.tokens, c.card.tokens) << c.name;
    }
}

// Zero and negative amounts become a plain "0". Below 100 one decimal is kept, so 49.96 reads
// "50.0" and 0.04 reads "0.0"; from 100 on, whole numbers with grouping are used, so 998.766 reads
// "999". The locale changes only the separators.
TEST(CreditsCard, AmountsAreWrittenInTheUsersLocale) {
    const struct {
        double credits;
        const char* english;
        const char* german;
    } cases[] = {
        {0, "0", "0"},
        {-3, "0", "0"},
        {0.04, "0.0", "0,0"},
        {1.5, "1.5", "1,5"},
        {49.96, "50.0", "50,0"},
        {99.94, "99.9", "99,9"},
        {100, "100", "100"},
        {998.766, "999", "999"},
        {1000, "1,000", "1.000"},
        {1234567.5, "1,234,568", "1.234.568"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings::creditLabel(c.credits, "en_US"), c.english) << c.credits;
        EXPECT_EQ(settings::creditLabel(c.credits, "de_DE"), c.german) << c.credits;
    }
}

}  // namespace
}  // namespace velnor
