/*
 * Checks the usage ledger's arithmetic and its JSON form. Totals combine the records still held
 * with the counts carried for trimmed ones, and decoding is strict about missing or malformed
 * fields.
 */
#include "core/models/agent_usage_ledger.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(AgentUsageLedgerTest, ConstructionClampsAndTotalsCount) {
    // The negative duration and prompt count become 0, while the 20 completion tokens stay. No
    // measurement is given, so it is unstated, yet the tokens still count as reported.
    const AgentRunRecord record(Uuid::random(), "Soline", std::nullopt, "General",
                                timestampFromMillis(1000), -5, -1, 20,
                                AgentRunRecord::Status::completed);
    EXPECT_EQ(record.durationSeconds, 0);
    EXPECT_EQ(record.promptTokens, 0);
    EXPECT_TRUE(record.hasUnstatedMeasurement());
    EXPECT_TRUE(record.reportsTokenMeasurement());

    // Two records of 20 tokens plus 100 trimmed tokens make 140.
    AgentUsageLedger ledger{{record, record}, 100, 0};
    EXPECT_FALSE(ledger.isEmpty());
    EXPECT_EQ(ledger.totalTokens(), 140);
    EXPECT_EQ(ledger.totalRuns(), 2);
    // Emptiness depends on runs, not tokens: 50 trimmed tokens without a run are still empty, one
    // trimmed run is not.
    EXPECT_TRUE((AgentUsageLedger{{}, 50, 0}).isEmpty());
    EXPECT_FALSE((AgentUsageLedger{{}, 0, 1}).isEmpty());
    EXPECT_TRUE(isTerminal(AgentRunRecord::Status::failed));
    EXPECT_FALSE(isTerminal(AgentRunRecord::Status::running));
    EXPECT_EQ(displayLabel(AgentRunRecord::Status::cancelled), "Cancelled");
}

TEST(AgentUsageLedgerTest, JsonRoundTripKeepsOptionalFields) {
    const auto text = R"({"records":[{"id":"0A2C3A8E-7D1B-4F3E-9A11-2B7C5D9E0F10",
        "agentName":"QA Agent","agentInstallationID":"5d3f4b8a-0c1e-4f2a-9b7d-6e5c4a3b2d1f",
        "measurement":{"tokensReported":false,"durationReported":true},
        "channelName":"Ops","startedAt":1700000000000.5,"durationSeconds":12,
        "promptTokens":3,"completionTokens":4,"status":"running","syncedAt":1700000001000}],
        "trimmedTokens":9,"trimmedRuns":1})";
    const auto ledger = Json::parse(text).get<AgentUsageLedger>();
    ASSERT_EQ(ledger.records.size(), 1u);
    const auto& record = ledger.records[0];
    EXPECT_FALSE(record.reportsTokenMeasurement());
    EXPECT_EQ(record.channelID, std::nullopt);
    EXPECT_EQ(record.status, AgentRunRecord::Status::running);
    // The round trip compares decoded values, not text, so the letter case of the UUIDs does not
    // matter.
    EXPECT_EQ(Json(ledger).get<AgentUsageLedger>(), ledger);
    EXPECT_THROW((void)Json::parse(R"({"records":[],"trimmedTokens":0})").get<AgentUsageLedger>(),
                 DecodingError);
    // One malformed record fails the whole ledger; it is not skipped.
    EXPECT_THROW((void)Json::parse(R"({"records":[{"id":"x"}],"trimmedTokens":0,"trimmedRuns":0})")
                     .get<AgentUsageLedger>(),
                 DecodingError);
}

}  // namespace
}  // namespace velnor
