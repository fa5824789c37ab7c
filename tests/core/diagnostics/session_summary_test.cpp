/*
 * Feeds hand-written ledger text through the reader and pins each stage. Lines parse into records,
 * records fold into one summary per session, and a summary together with an optional successor
 * version yields a classification. The stages meet only through plain values, so the
 * classification cases build their summaries by hand instead of parsing text. The piecewise
 * version comparison is checked on its own.
 */
#include "core/diagnostics/session_summary.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

namespace R = SessionLedgerReader;
using C = SessionClassification;

TEST(SessionLedgerReader, ReadsOnlyWholeSchemaOneRecordsAndKeepsTheRest) {
    const std::string file =
        R"({"schema":1,"kind":"start","session_id":"a","ts":"t1","version":7,"flavor":"dev"})"
        "\n\n"
        R"({"schema":2,"kind":"start","session_id":"b"})"
        "\n"
        R"({"schema":"1","kind":"start","session_id":"c"})"
        "\n"
        R"({"schema":1,"kind":"start"})"
        "\n"
        "not json\n"
        R"([1])"
        "\n"
        R"({"schema":1,"kind":"end","session_id":"a","exit_kind":"clean_quit","reason_class":"x"})";
    // Seven non-blank lines go in and two records come out. The schema 2 line, the line whose
    // schema is the string "1", the line without a session_id, the plain text and the array are
    // each dropped without stopping the lines after them. The last line has no newline and still
    // counts.
    const auto records = R::parseRecords(file);
    ASSERT_EQ(records.size(), 2u);
    // Comparing the whole record also shows that version stayed unset while the record was kept: a
    // wrongly typed version costs that field alone, whereas a wrongly typed schema costs the line.
    EXPECT_EQ(records[0], (SessionLedgerRecord{.kind = "start",
                                               .sessionID = "a",
                                               .timestamp = "t1",
                                               .flavor = "dev"}));  // a number is no version
    EXPECT_EQ(records[1].exitKind, "clean_quit");
    // The byte 0xFF can never occur in UTF-8, so the line is dropped although its JSON structure
    // is complete.
    EXPECT_TRUE(
        R::parseRecords("{\"schema\":1,\"kind\":\"start\",\"session_id\":\"\xFF\"}\n").empty());
}

TEST(SessionLedgerReader, SummarisesEachSessionInTheOrderOfItsFirstLine) {
    // The lines are interleaved on purpose: b appears first through a wipe, before its own start
    // line and before a's, so ordering by start line or by timestamp would put a first and fail.
    const auto records = R::parseRecords(
        R"({"schema":1,"kind":"wipe","session_id":"b","wipe":"cache"}
{"schema":1,"kind":"start","session_id":"a","ts":"t1","version":"1.2"}
{"schema":1,"kind":"start","session_id":"b","ts":"t2","version":"1.3","flavor":"beta"}
{"schema":1,"kind":"cache_recovery","session_id":"b","cache_recovery":"cache_recovery_required"}
{"schema":1,"kind":"staged_update","session_id":"a","staged_update_version":"1.3"}
{"schema":1,"kind":"staged_update","session_id":"a","staged_update_version":"1.4"}
{"schema":1,"kind":"wipe","session_id":"b","wipe":"all"}
{"schema":1,"kind":"trap","session_id":"b","signal":"SIGSEGV"}
{"schema":1,"kind":"heartbeat","session_id":"c"}
{"schema":1,"kind":"end","session_id":"a","ts":"t3","exit_kind":"update_staged"}
)");
    const auto summaries = R::summarize(records);
    ASSERT_EQ(summaries.size(), 3u);
    // The start time comes from b's start line, not from its first line. Wipes add up in file
    // order, and the trap sets a flag without filling in an end time or exit kind.
    EXPECT_EQ(summaries[0], (SessionSummary{.id = "b",
                                            .tsStart = "t2",
                                            .version = "1.3",
                                            .flavor = "beta",
                                            .wipes = {"cache", "all"},
                                            .cacheRecoveries = {"cache_recovery_required"},
                                            .trapped = true}));
    // A later staged update replaces an earlier one: 1.3 and then 1.4 leaves 1.4.
    EXPECT_EQ(summaries[1], (SessionSummary{.id = "a",
                                            .tsStart = "t1",
                                            .tsEnd = "t3",
                                            .exitKind = "update_staged",
                                            .version = "1.2",
                                            .stagedUpdateVersion = "1.4"}));
    // A heartbeat adds nothing but the session itself, so c has a summary with just its ID.
    EXPECT_EQ(summaries[2], SessionSummary{.id = "c"});
}

TEST(SessionLedgerReader, ClassifiesByTheFirstRuleThatApplies) {
    const auto started = SessionSummary{.id = "s", .tsStart = "t", .version = "1.9"};
    auto trapped = started;
    trapped.trapped = true;
    auto trappedThenQuit = trapped;
    trappedThenQuit.exitKind = "clean_quit";
    auto unknownExit = started;
    unknownExit.exitKind = "crashed";
    auto openExit = started;
    openExit.exitKind = "open";
    // Copied from the trapped summary, so with successor 3.0 this case has a trap, a staged
    // version and a higher successor at once; the staged version must win.
    auto staged = trapped;
    staged.stagedUpdateVersion = "2.0";
    const auto recoveryOnly = SessionSummary{.id = "s", .cacheRecoveries = {"x"}};
    // The same trapped summary is a termination without a successor but an inferred update with
    // successor 1.10, since 1.10 is higher than 1.9. An exit kind that spells a classification is
    // taken as it stands, even "open", while "crashed" ends as an unclean exit. The summary with
    // only a cache recovery has no start and no version, so even successor 9.0 leaves it open.
    const struct {
        const char* name;
        SessionSummary summary;
        std::optional<std::string> successor;
        C expected;
    } cases[] = {
        {"trap", trapped, std::nullopt, C::termination},
        {"an end wins over a trap", trappedThenQuit, "2.0", C::cleanQuit},
        {"an exit that is no classification", unknownExit, std::nullopt, C::uncleanExit},
        {"an exit named open", openExit, std::nullopt, C::open},
        {"staged wins over inferred", staged, "3.0", C::updateStaged},
        {"a higher successor", trapped, "1.10", C::updateStagedInferred},
        {"an equal successor", started, "1.9.0", C::uncleanExit},
        {"only a cache recovery", recoveryOnly, "9.0", C::open},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::classify(c.summary, c.successor), c.expected) << c.name;
    EXPECT_EQ(enumName(C::updateStagedInferred), "update_staged_inferred");
}

TEST(SessionLedgerReader, ComparesVersionsPieceByPiece) {
    // Pieces compare as numbers, so 10 beats 9, and a missing piece counts as 0, which makes 1.2
    // equal to 1.2.0. Empty pieces are skipped rather than read as 0: "1..3" compares as 1.3 and
    // so is higher than 1.2. In "2.0-beta" the piece "0-beta" counts as 0, so neither side is
    // higher.
    const struct {
        const char* version;
        const char* than;
        bool higher;
    } cases[] = {
        {"1.10", "1.9", true},    {"1.9", "1.10", false},     {"1.2", "1.2.0", false},
        {"1.2.0.1", "1.2", true}, {"2.0-beta", "2.0", false}, {"2.0", "2.0-beta", false},
        {"1..3", "1.2", true},    {"", "0", false},
        // A piece is a decimal integer with an optional sign; anything else counts as 0.
        {"2.+1", "2.0", true},    {"2.-1", "2.0", false},     {"2.+-1", "2.0", false},
        {"2.+", "2.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::isVersionStrictlyHigher(c.version, c.than), c.higher)
            << c.version << " > " << c.than;
}

}  // namespace
}  // namespace velnor
