/*
 * Checks what the milestone and workspace signal models accept and write as JSON. The constructor
 * bounds progress, while plain assignment and decoding keep the number they are given, so a value
 * outside 0 to 1 survives a round trip. The rejection tests start from a well-formed document,
 * spoil one key and hand the text to a shared helper together with the field the failure is
 * expected to concern.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/models/milestone.h"
#include "core/models/workspace_signal.h"
#include "tests/core/models/decoding_expectations.h"

namespace velnor {
namespace {

const WorkspaceMember kOwner{Uuid::fromLiteral("0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01"),
                             "Lin",
                             "PM",
                             WorkspaceMember::AvatarStyle::pink,
                             WorkspaceMember::Presence::online,
                             false,
                             std::nullopt};

// Each call draws a new identifier, so milestones from two calls differ even at equal progress;
// equality checks therefore reuse one object.
Milestone milestone(double progress) {
    return Milestone(Uuid::random(), "Beta", kOwner, timestampFromMillis(1700000000000),
                     Milestone::Status::onTrack, progress);
}

TEST(Milestone, InitialiserClampsProgressButDecodingAndAssignmentDoNot) {
    const std::pair<double, double> cases[] = {
        {-0.5, 0.0}, {0.0, 0.0}, {0.62, 0.62}, {1.0, 1.0}, {1.7, 1.0}};
    for (const auto& [given, stored] : cases)
        EXPECT_EQ(milestone(given).progress, stored) << given;
    // NaN passes through the bounding unchanged. It needs its own check because NaN compares
    // unequal to itself, so the table above could not hold it.
    EXPECT_TRUE(std::isnan(milestone(std::nan("")).progress));

    auto m = milestone(0.5);
    m.progress = 1.7;
    EXPECT_EQ(m.progress, 1.7);
    EXPECT_EQ(testing::roundTripped(m), m);
    Json j = m;
    j["progress"] = -0.5;
    EXPECT_EQ(j.get<Milestone>().progress, -0.5);
    EXPECT_EQ(j["status"], "onTrack");
}

TEST(Milestone, MalformedDocumentsFail) {
    const Json good = milestone(0.18);
    // A discarded value is the signal to erase the key, which keeps a missing key distinct from
    // one holding null: the dueDate case passes nullptr and so stays in the document as null.
    auto with = [&](const char* key, Json value) {
        Json j = good;
        if (value.is_discarded())
            j.erase(key);
        else
            j[key] = std::move(value);
        return j.dump();
    };
    const testing::MalformedCase cases[] = {
        {"status with underscores", with("status", "on_track"), "status"},
        {"status capitalised", with("status", "OnTrack"), "status"},
        {"progress as text", with("progress", "0.5"), "progress"},
        {"missing owner", with("owner", Json(Json::value_t::discarded)), "owner"},
        {"owner of unknown presence",
         with("owner", Json{{"id", "0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01"},
                            {"name", "x"},
                            {"role", ""},
                            {"avatarStyle", "pink"},
                            {"presence", "busy"},
                            {"isAgent", false}}),
         "owner: presence"},
        {"dueDate null", with("dueDate", nullptr), "dueDate"},
    };
    for (const auto& c : cases)
        testing::expectDecodingFails<Milestone>(c);
}

TEST(WorkspaceSignal, RoundTripsAndRejectsAbbreviatedLevels) {
    const WorkspaceSignal signal{Uuid::random(), "Churn risk", "Two accounts went quiet",
                                 WorkspaceSignal::Level::warning, timestampFromMillis(42)};
    EXPECT_EQ(testing::roundTripped(signal), signal);
    EXPECT_EQ(std::hash<WorkspaceSignal>{}(signal),
              std::hash<WorkspaceSignal>{}(testing::roundTripped(signal)));
    Json j = signal;
    j["level"] = "info";
    testing::expectDecodingFails<WorkspaceSignal>({"abbreviated level", j.dump(), "level"});
    // The full level name goes back in first, so the missing detail is the only thing left to
    // fail.
    j["level"] = "informational";
    j.erase("detail");
    testing::expectDecodingFails<WorkspaceSignal>({"missing detail", j.dump(), "detail"});
}

}  // namespace
}  // namespace velnor
