/*
 * Pins down the fixed answers of the demo clients for sign-in, realtime events, agent runs and
 * connector grants, and the JSON form of the records they exchange. The first test calls the
 * clients directly and compares whole values, so changing a scripted answer means changing it here
 * as well. The second sends records through JSON and back, and then checks that malformed input
 * fails on the expected field.
 */
#include <gtest/gtest.h>

#include "core/models/workspace_channel.h"
#include "core/services/integrations/integration_contracts.h"
#include "tests/core/models/decoding_expectations.h"

namespace velnor {
namespace {

using testing::roundTripped;

TEST(IntegrationFixtures, AnswerTheSameFixedValuesEveryTime) {
    // No stop is ever requested on this source, so the tokens only satisfy the signatures and the
    // clients run to their end.
    std::stop_source stop;
    DemoAuthClient auth;
    const auto session = auth.restoreSession(stop.get_token());
    // Asking twice must give an equal session; an ID generated per call would fail here.
    EXPECT_EQ(session, auth.restoreSession(stop.get_token()));
    EXPECT_EQ(session.userID.uuidString(), "7F91FF62-818A-4DC0-B9A9-BFD572C8D810");
    EXPECT_EQ(session.workspaceID.uuidString(), "B488E238-5231-4B3B-8EA0-D5A2F9205F4F");
    EXPECT_EQ(session.displayName, "You");

    const auto events = DeterministicRealtimeClient().scriptedEvents(stop.get_token());
    // Stops the test on a wrong count, because the loop below indexes three events directly.
    ASSERT_EQ(events.size(), 3u);
    const RealtimeEvent::Kind kinds[] = {RealtimeEvent::Kind::connected,
                                         RealtimeEvent::Kind::disconnected,
                                         RealtimeEvent::Kind::reconnected};
    for (std::size_t i = 0; i < 3; ++i) {
        // Sequence numbers start at 1, not 0, hence i + 1.
        EXPECT_EQ(events[i].sequence, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(events[i].kind, kinds[i]);
        EXPECT_EQ(events[i].channelID, WorkspaceChannel::productDeliveryPodID());
    }

    ScriptedAgentRuntimeClient runtime;
    // The two requests differ in both random IDs and in their text, and the runs must still be
    // equal: the script ignores the request.
    const auto run1 = runtime.run({Uuid::random(), Uuid::random(), "one"}, stop.get_token());
    const auto run2 = runtime.run({Uuid::random(), Uuid::random(), "two"}, stop.get_token());
    EXPECT_EQ(run1, run2);
    using Step = AgentRunEvent::Kind;
    EXPECT_EQ(run1,
              (std::vector<AgentRunEvent>{{1, Step::accepted, "Run accepted"},
                                          {2, Step::toolStarted, "Reading local demo context"},
                                          {3, Step::toolCompleted, "Demo context ready"},
                                          {4, Step::completed, "Deterministic run complete"}}));

    const auto grants = FakeConnectorClient().grants(stop.get_token());
    ASSERT_EQ(grants.size(), 2u);
    EXPECT_EQ(grants[0], (ConnectorGrant{"Google Drive", "Google Drive / Product",
                                         ConnectorGrant::Status::authorized}));
    EXPECT_EQ(grants[1], (ConnectorGrant{"GitHub", "velnor/demo",
                                         ConnectorGrant::Status::requiresAuthorization}));
}

TEST(IntegrationRecords, JsonRoundTripsInDeclarationOrderAndFailsStrictly) {
    const auto& session = DemoAuthClient::fixtureSession();
    EXPECT_EQ(roundTripped(session), session);
    // Compares the exact text, so field order counts too: keys must appear in the declared order,
    // with UUIDs in capital letters. Reordering the fields would still pass the round trip above
    // but fail here.
    EXPECT_EQ(
        OrderedJson(session).dump(),
        R"({"userID":"7F91FF62-818A-4DC0-B9A9-BFD572C8D810","workspaceID":"B488E238-5231-4B3B-8EA0-D5A2F9205F4F","displayName":"You","email":"you@demo.velnor.local"})");
    // Random IDs are fine in the round trips, since each value is compared with its own decoded
    // copy.
    const RealtimeEvent event{7, RealtimeEvent::Kind::messageCreated, Uuid::random()};
    EXPECT_EQ(roundTripped(event), event);
    const AgentRunRequest request{Uuid::random(), Uuid::random(), "Summarise"};
    EXPECT_EQ(roundTripped(request), request);
    const AgentRunEvent step{2, AgentRunEvent::Kind::toolCompleted, "Done"};
    EXPECT_EQ(roundTripped(step), step);
    const ConnectorGrant grant{"GitHub", "velnor/demo",
                               ConnectorGrant::Status::requiresAuthorization};
    EXPECT_EQ(roundTripped(grant), grant);

    // The last string in each case names the field the failure must point to. Here the email is
    // missing while the rest is valid.
    testing::expectDecodingFails<WorkspaceSession>(
        {"no email",
         R"({"userID":"7F91FF62-818A-4DC0-B9A9-BFD572C8D810","workspaceID":"B488E238-5231-4B3B-8EA0-D5A2F9205F4F","displayName":"You"})",
         "email"});
    // Kind names match by exact case, so "MessageCreated" is not read as messageCreated.
    testing::expectDecodingFails<RealtimeEvent>(
        {"kind in other case",
         R"({"sequence":1,"kind":"MessageCreated","channelID":"9D0CB667-C4B8-4B2C-BCA0-38E4D178DB2C"})",
         "kind"});
    // A number written as text is not converted.
    testing::expectDecodingFails<AgentRunEvent>(
        {"sequence as text", R"({"sequence":"1","kind":"accepted","summary":"s"})", "sequence"});
    // An unknown status fails the decode rather than falling back to one of the known values.
    testing::expectDecodingFails<ConnectorGrant>(
        {"unknown status", R"({"provider":"p","resourceName":"r","status":"denied"})", "status"});
}

}  // namespace
}  // namespace velnor
