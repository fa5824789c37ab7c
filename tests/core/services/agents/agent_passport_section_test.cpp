/*
 * Checks the state of one passport section and the report made about what it draws. A table takes
 * each state through the values derived from it, a second test converts the states to the shared
 * FeatureState, and the report tests decide when a drawn value is backed by an authority and when
 * a zero is misleading. The payload is a plain int, so each number can be followed from the
 * factory call to the expected result.
 */
#include "core/services/agents/agent_passport_section.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace velnor {
namespace {

using State = AgentPassportSectionState<int>;
using Status = AgentPassportSectionStatus;

// Two different times let a case show which date was kept, for example the one of an earlier value
// while a new load is running.
const Timestamp kAt = timestampFromMillis(1'700'000'000'000);
const Timestamp kEarlier = timestampFromMillis(1'600'000'000'000);

// The ready and presented values are separate on purpose. A value can be on screen without being
// current: loading with a previous 3 presents 3 but has no ready value.
struct Case {
    const char* name;
    State state;
    Status status;
    std::optional<int> ready;
    std::optional<int> presented;
    std::optional<Timestamp> verifiedAt;
    const char* summary;
};

TEST(AgentPassportSectionStateTest, EveryCaseDerivesItsStatusValuesDateAndSummary) {
    // The partial rows with 0, 1 and 2 cover the wording of the count: only 1 takes the singular
    // "measurement". The offline row with 7 presents its value but has no verification date,
    // unlike the stale one, which keeps both.
    const std::vector<Case> cases{
        {"idle", State::idle(), Status::idle, {}, {}, {}, "Nothing requested yet."},
        {"loading with previous",
         State::loading(3, kEarlier),
         Status::loading,
         {},
         3,
         kEarlier,
         "Loading."},
        {"ready from cache", State::ready(4, kAt, Freshness::cached(kAt, 2)), Status::ready, 4, 4,
         kAt, "Up to date."},
        {"empty",
         State::empty(kAt),
         Status::empty,
         {},
         {},
         kAt,
         "Empty. Nothing to show for this agent."},
        {"partial one",
         State::partial(5, 1, kAt),
         Status::partial,
         {},
         5,
         kAt,
         "Partial. 1 measurement missing."},
        {"partial none",
         State::partial(5, 0, kAt),
         Status::partial,
         {},
         5,
         kAt,
         "Partial. 0 measurements missing."},
        {"partial two",
         State::partial(5, 2, kAt),
         Status::partial,
         {},
         5,
         kAt,
         "Partial. 2 measurements missing."},
        {"stale",
         State::stale(6, kAt),
         Status::stale,
         {},
         6,
         kAt,
         "Showing saved data that may be out of date."},
        {"unavailable",
         State::unavailable(AvailabilityReason::disabledByOperator),
         Status::unavailable,
         {},
         {},
         {},
         "Unavailable. Turned off for this workspace. A workspace owner can turn this back on."},
        {"forbidden",
         State::forbidden({DenialReason::Code::notAMember, {}}),
         Status::forbidden,
         {},
         {},
         {},
         "No access. You're not a member of this workspace. Ask an owner to invite you."},
        {"offline none waiting", State::offline(7, 0), Status::offline, {}, 7, {}, "Offline."},
        {"offline one waiting",
         State::offline(std::nullopt, 1),
         Status::offline,
         {},
         {},
         {},
         "Offline. 1 changes waiting to send."},
        {"failed", State::failed("ABC123"), Status::failed, {}, {}, {}, "Error. Reference ABC123."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state.status(), c.status);
        EXPECT_EQ(c.state.readyValue(), c.ready);
        EXPECT_EQ(c.state.presentedValue(), c.presented);
        EXPECT_EQ(c.state.verifiedAt(), c.verifiedAt);
        EXPECT_EQ(c.state.accessibilitySummary(), c.summary);
        // Presenting a value is not enough to count as measured. Loading with 3 and offline with 7
        // both show a number, yet must answer false here; only these three statuses answer true.
        EXPECT_EQ(c.state.mayRenderAMeasuredValue(), c.status == Status::ready ||
                                                         c.status == Status::partial ||
                                                         c.status == Status::stale);
    }
}

TEST(AgentPassportSectionStateTest, MapsOntoTheSharedFeatureState) {
    using F = FeatureState<int>;
    // The shared type is given no idle of its own here, so a section that has not asked for
    // anything looks the same as one loading without a previous value.
    EXPECT_EQ(State::idle().featureState(), F::loading(std::nullopt));
    EXPECT_EQ(State::loading(3, kEarlier).featureState(), F::loading(3));
    // The freshness passes through unchanged, and the separate verification date is dropped:
    // kEarlier appears nowhere in the expected value.
    EXPECT_EQ(State::ready(4, kEarlier, Freshness::live(kAt, 1)).featureState(),
              F::ready(4, Freshness::live(kAt, 1)));
    EXPECT_EQ(State::empty(kAt).featureState(), F::empty({"Nothing yet", "", kAt}));
    // The count of 2 and the date are lost in this conversion, and stale maps to the same degraded
    // kind on the next line. Code that needs to tell partial from stale must look at the section
    // state itself.
    EXPECT_EQ(State::partial(5, 2, kAt).featureState(), F::degraded(5, std::nullopt, std::nullopt));
    EXPECT_EQ(State::stale(6, kAt).featureState(), F::degraded(6, std::nullopt, std::nullopt));
    EXPECT_EQ(State::unavailable(AvailabilityReason::notInPlan).featureState(),
              F::unavailable(AvailabilityReason::notInPlan));
    DenialReason denial{DenialReason::Code::membershipRevoked, {}};
    EXPECT_EQ(State::forbidden(denial).featureState(), F::denied(denial));
    EXPECT_EQ(State::offline(7, 2).featureState(), F::offline(7, 2));
    // Only the reference comes from the state; the code and message are the same for any failed
    // section, and no earlier value is carried along.
    EXPECT_EQ(
        State::failed("R1").featureState(),
        F::failed({"section_failed", "This section could not load.", "R1", true}, std::nullopt));
}

TEST(AgentPassportSectionReportTest, AuthorityAndZeroRuleChecks) {
    using A = AgentPassportAuthority;
    struct Row {
        const char* name;
        Status status;
        A authority;
        std::optional<std::string> value;
        bool namesAuthority;
        bool violatesZero;
    };
    const std::vector<Row> rows{
        {"measured with authority", Status::ready, A::usageLedger, "12", true, false},
        {"measured without authority", Status::ready, A::none, "12", false, false},
        {"measured with nothing drawn", Status::ready, A::usageLedger, {}, false, false},
        {"unavailable states its absence", Status::unavailable, A::none, {}, true, false},
        {"unavailable with a dash drawn", Status::unavailable, A::none, "\u2014", false, false},
        {"loading drawn as 0h", Status::loading, A::usageLedger, "0h", false, true},
        {"loading drawn empty", Status::loading, A::none, "", false, true},
        {"em dash zero", Status::offline, A::none, "\u20140", false, true},
        {"dollar zero", Status::failed, A::none, "$0", false, true},
        {"spaced zero is not one of the seven", Status::idle, A::none, "0 h", false, false},
        {"doubled zero is not one of the seven", Status::idle, A::none, "00", false, false},
        {"stale zero is a measured zero", Status::stale, A::usageLedger, "0h", true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The section and the reason are the same for every row, so the results can differ only
        // through the status, the authority and the drawn value.
        AgentPassportSectionReport report{AgentPassportSection::effort, r.authority, r.status,
                                          r.value, "why"};
        EXPECT_EQ(report.namesAnAuthorityOrStatesItsAbsence(), r.namesAuthority);
        EXPECT_EQ(report.violatesTheZeroRule(), r.violatesZero);
    }
}

TEST(AgentPassportSectionReportTest, ReportsHashOverAllTheirFields) {
    AgentPassportSectionReport report;
    report.renderedValue = "3 h";
    auto other = report;
    // The reason plays no part in either check above, but it still counts for equality, so the set
    // keeps this report next to the first one.
    other.reason = "Offline.";
    std::unordered_set<AgentPassportSectionReport> set{report, report, other};
    EXPECT_EQ(set.size(), 2u);
}

TEST(AgentPassportSectionTest, RawValuesAreCaseNamesNotTitles) {
    EXPECT_EQ(enumFromName<AgentPassportSection>("memoryTab"), AgentPassportSection::memoryTab);
    // The lookup wants the exact case name, including its capitals: "memoryTab" is found and
    // "MemoryTab" is not. A failed lookup gives std::nullopt and no default section.
    EXPECT_EQ(enumFromName<AgentPassportSection>("Skills"), std::nullopt);
    EXPECT_EQ(enumFromName<AgentPassportSection>("MemoryTab"), std::nullopt);
    // Two sections share one title, so a title cannot serve as a key; store or compare the case
    // name instead.
    EXPECT_EQ(title(AgentPassportSection::skillsPill), title(AgentPassportSection::skillsTab));
    EXPECT_EQ(title(AgentPassportSection::tokens), "Token");
}

}  // namespace
}  // namespace velnor
