/*
 * Converts the integration records to and from JSON and supplies the fixed answers of the fixture
 * clients. Both to_json overloads of a record forward to one private write template, so the plain
 * and the order-keeping JSON types get the same keys from the same code. Reading checks for an
 * object first and then takes the keys one by one, under the same spellings that write uses, so a
 * key renamed on one side must be renamed on the other. The fixtures share no changing state:
 * their results are built from constants.
 */
#include "core/services/integrations/integration_contracts.h"

#include "core/models/workspace_channel.h"

namespace velnor {
namespace {

// One body serves both JSON types. Assigning an empty object first drops whatever j held before,
// so no old key survives beside the new ones.
template <typename J>
void write(J& j, const WorkspaceSession& v) {
    j = J::object();
    j["userID"] = v.userID.uuidString();
    j["workspaceID"] = v.workspaceID.uuidString();
    j["displayName"] = v.displayName;
    j["email"] = v.email;
}
template <typename J>
void write(J& j, const RealtimeEvent& v) {
    j = J::object();
    j["sequence"] = v.sequence;
    j["kind"] = v.kind;
    j["channelID"] = v.channelID.uuidString();
}
template <typename J>
void write(J& j, const AgentRunRequest& v) {
    j = J::object();
    j["id"] = v.id.uuidString();
    j["channelID"] = v.channelID.uuidString();
    j["prompt"] = v.prompt;
}
template <typename J>
void write(J& j, const AgentRunEvent& v) {
    j = J::object();
    j["sequence"] = v.sequence;
    j["kind"] = v.kind;
    j["summary"] = v.summary;
}
template <typename J>
void write(J& j, const ConnectorGrant& v) {
    j = J::object();
    j["provider"] = v.provider;
    j["resourceName"] = v.resourceName;
    j["status"] = v.status;
}

}  // namespace

void to_json(Json& j, const WorkspaceSession& v) {
    write(j, v);
}
void to_json(OrderedJson& j, const WorkspaceSession& v) {
    write(j, v);
}
void to_json(Json& j, const RealtimeEvent& v) {
    write(j, v);
}
void to_json(OrderedJson& j, const RealtimeEvent& v) {
    write(j, v);
}
void to_json(Json& j, const AgentRunRequest& v) {
    write(j, v);
}
void to_json(OrderedJson& j, const AgentRunRequest& v) {
    write(j, v);
}
void to_json(Json& j, const AgentRunEvent& v) {
    write(j, v);
}
void to_json(OrderedJson& j, const AgentRunEvent& v) {
    write(j, v);
}
void to_json(Json& j, const ConnectorGrant& v) {
    write(j, v);
}
void to_json(OrderedJson& j, const ConnectorGrant& v) {
    write(j, v);
}

// The members are assigned one at a time, here and in the readers below, so if reading a later key
// throws, v is left partly filled and should be discarded.
void from_json(const Json& j, WorkspaceSession& v) {
    requireObject(j, "session");
    v.userID = required<Uuid>(j, "userID");
    v.workspaceID = required<Uuid>(j, "workspaceID");
    v.displayName = required<std::string>(j, "displayName");
    v.email = required<std::string>(j, "email");
}
void from_json(const Json& j, RealtimeEvent& v) {
    requireObject(j, "realtime event");
    v.sequence = required<std::int64_t>(j, "sequence");
    v.kind = required<RealtimeEvent::Kind>(j, "kind");
    v.channelID = required<Uuid>(j, "channelID");
}
void from_json(const Json& j, AgentRunRequest& v) {
    requireObject(j, "agent run request");
    v.id = required<Uuid>(j, "id");
    v.channelID = required<Uuid>(j, "channelID");
    v.prompt = required<std::string>(j, "prompt");
}
void from_json(const Json& j, AgentRunEvent& v) {
    requireObject(j, "agent run event");
    v.sequence = required<std::int64_t>(j, "sequence");
    v.kind = required<AgentRunEvent::Kind>(j, "kind");
    v.summary = required<std::string>(j, "summary");
}
void from_json(const Json& j, ConnectorGrant& v) {
    requireObject(j, "connector grant");
    v.provider = required<std::string>(j, "provider");
    v.resourceName = required<std::string>(j, "resourceName");
    v.status = required<ConnectorGrant::Status>(j, "status");
}

// The local static is built on the first call, once even when several threads arrive together, and
// lives until the program ends, so the returned reference stays valid for callers that keep it.
const WorkspaceSession& DemoAuthClient::fixtureSession() {
    static const WorkspaceSession session{Uuid::fromLiteral("7F91FF62-818A-4DC0-B9A9-BFD572C8D810"),
                                          Uuid::fromLiteral("B488E238-5231-4B3B-8EA0-D5A2F9205F4F"),
                                          "You", "you@demo.velnor.local"};
    return session;
}

// The stop token is ignored because nothing here waits. The sequence numbers rise from 1 without
// gaps, and the three events carry the same channel.
std::vector<RealtimeEvent> DeterministicRealtimeClient::scriptedEvents(std::stop_token) {
    const Uuid channel = WorkspaceChannel::productDeliveryPodID();
    return {{1, RealtimeEvent::Kind::connected, channel},
            {2, RealtimeEvent::Kind::disconnected, channel},
            {3, RealtimeEvent::Kind::reconnected, channel}};
}

// Neither the request nor the token is read, so two different prompts get equal runs. The started
// tool is completed before the run itself is.
std::vector<AgentRunEvent> ScriptedAgentRuntimeClient::run(const AgentRunRequest&,
                                                           std::stop_token) {
    return {{1, AgentRunEvent::Kind::accepted, "Run accepted"},
            {2, AgentRunEvent::Kind::toolStarted, "Reading local demo context"},
            {3, AgentRunEvent::Kind::toolCompleted, "Demo context ready"},
            {4, AgentRunEvent::Kind::completed, "Deterministic run complete"}};
}

// Holds one grant of each status, so a consumer meets both the authorized and the not yet
// authorized case.
std::vector<ConnectorGrant> FakeConnectorClient::grants(std::stop_token) {
    return {{"Google Drive", "Google Drive / Product", ConnectorGrant::Status::authorized},
            {"GitHub", "velnor/demo", ConnectorGrant::Status::requiresAuthorization}};
}

}  // namespace velnor
