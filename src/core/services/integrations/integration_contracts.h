/*
 * Declares plain value records, their JSON conversions, and abstract clients with one final
 * implementation each. The records own their data and compare member by member, so a result can be
 * checked against an expected value with ==. Client methods take a stop token and return the
 * complete result by value instead of streaming it. The enumNames overloads give the text of the
 * enumerators and are chosen by argument type, so they must stay in step with the enums above
 * them.
 */
#pragma once

// Four integration seams of the workspace, each with its records and one fixture whose answers
// are fixed. A contract layer beside the clients the application uses; nothing calls it yet.

#include <array>
#include <cstdint>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// An aggregate that the fixture fills by position. The two IDs have the same type, so exchanging
// their order here would exchange their values there without a compile error.
struct WorkspaceSession {
    Uuid userID;
    Uuid workspaceID;
    std::string displayName;
    std::string email;
    bool operator==(const WorkspaceSession&) const = default;
};

// Also filled by position, as sequence, kind, channel. A default-made event has sequence 0, which
// the scripted events do not use, as they start at 1.
struct RealtimeEvent {
    // A new enumerator needs its own pair in enumNames below: that table is written by hand, and
    // the compiler does not check that it is complete.
    enum class Kind { connected, messageCreated, disconnected, reconnected };
    std::int64_t sequence = 0;
    Kind kind = Kind::connected;
    Uuid channelID;
    bool operator==(const RealtimeEvent&) const = default;
};

struct AgentRunRequest {
    Uuid id;
    Uuid channelID;
    std::string prompt;
    bool operator==(const AgentRunRequest&) const = default;
};

// Carries no run or channel ID, so events of two runs can be told apart only by which call
// returned them.
struct AgentRunEvent {
    enum class Kind { accepted, toolStarted, toolCompleted, completed };
    std::int64_t sequence = 0;
    Kind kind = Kind::accepted;
    std::string summary;
    bool operator==(const AgentRunEvent&) const = default;
};

struct ConnectorGrant {
    enum class Status { authorized, requiresAuthorization };
    std::string provider;
    std::string resourceName;
    // Starts as the status without access, so a grant whose status was never set does not read as
    // authorized.
    Status status = Status::requiresAuthorization;
    bool operator==(const ConnectorGrant&) const = default;
};

// The parameter has no name because its value is not used; its type alone selects the overload.
// std::pair deduces each literal as const char*, so the entries share one type although the texts
// differ in length, and std::array can deduce its element type and size.
constexpr auto enumNames(RealtimeEvent::Kind) {
    using K = RealtimeEvent::Kind;
    return std::array{
        std::pair{K::connected, "connected"}, std::pair{K::messageCreated, "messageCreated"},
        std::pair{K::disconnected, "disconnected"}, std::pair{K::reconnected, "reconnected"}};
}
constexpr auto enumNames(AgentRunEvent::Kind) {
    using K = AgentRunEvent::Kind;
    return std::array{std::pair{K::accepted, "accepted"}, std::pair{K::toolStarted, "toolStarted"},
                      std::pair{K::toolCompleted, "toolCompleted"},
                      std::pair{K::completed, "completed"}};
}
constexpr auto enumNames(ConnectorGrant::Status) {
    using S = ConnectorGrant::Status;
    return std::array{std::pair{S::authorized, "authorized"},
                      std::pair{S::requiresAuthorization, "requiresAuthorization"}};
}

// Every key is required and always written, in declaration order when the target keeps order.
void to_json(Json& j, const WorkspaceSession& value);
// These conversions are found by argument-dependent lookup, so they must stay in the same
// namespace as the records.
void to_json(OrderedJson& j, const WorkspaceSession& value);
// Reading is declared for the plain Json type only; the order of keys matters for output, not for
// lookup by name.
void from_json(const Json& j, WorkspaceSession& value);
void to_json(Json& j, const RealtimeEvent& value);
void to_json(OrderedJson& j, const RealtimeEvent& value);
void from_json(const Json& j, RealtimeEvent& value);
void to_json(Json& j, const AgentRunRequest& value);
void to_json(OrderedJson& j, const AgentRunRequest& value);
void from_json(const Json& j, AgentRunRequest& value);
void to_json(Json& j, const AgentRunEvent& value);
void to_json(OrderedJson& j, const AgentRunEvent& value);
void from_json(const Json& j, AgentRunEvent& value);
void to_json(Json& j, const ConnectorGrant& value);
void to_json(OrderedJson& j, const ConnectorGrant& value);
void from_json(const Json& j, ConnectorGrant& value);

// The seams. Blocking; call them from a worker.
class AuthClient {
  public:
    // Virtual, so that deleting a client through a pointer to the interface runs the destructor of
    // the derived class.
    virtual ~AuthClient() = default;
    virtual WorkspaceSession restoreSession(std::stop_token stop) = 0;
};

class RealtimeClient {
  public:
    virtual ~RealtimeClient() = default;
    // In stream order; cannot fail.
    virtual std::vector<RealtimeEvent> scriptedEvents(std::stop_token stop) = 0;
};

class AgentRuntimeClient {
  public:
    virtual ~AgentRuntimeClient() = default;
    // In run order.
    virtual std::vector<AgentRunEvent> run(const AgentRunRequest& request,
                                           std::stop_token stop) = 0;
};

class ConnectorClient {
  public:
    virtual ~ConnectorClient() = default;
    virtual std::vector<ConnectorGrant> grants(std::stop_token stop) = 0;
};

// Fixtures: fixed answers, no input or output, never fail or wait.
class DemoAuthClient final : public AuthClient {
  public:
    // Static, so the fixed session can be read without making a client. restoreSession returns a
    // copy of it, which the caller may change freely.
    static const WorkspaceSession& fixtureSession();
    WorkspaceSession restoreSession(std::stop_token) override { return fixtureSession(); }
};

// Connected, disconnected and reconnected on the golden-scene channel; no message events.
class DeterministicRealtimeClient final : public RealtimeClient {
  public:
    std::vector<RealtimeEvent> scriptedEvents(std::stop_token) override;
};

class ScriptedAgentRuntimeClient final : public AgentRuntimeClient {
  public:
    std::vector<AgentRunEvent> run(const AgentRunRequest& request, std::stop_token) override;
};

class FakeConnectorClient final : public ConnectorClient {
  public:
    std::vector<ConnectorGrant> grants(std::stop_token) override;
};

}  // namespace velnor
