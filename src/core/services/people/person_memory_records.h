#pragma once

// What the person memory keeps: contacts with a person (interactions) and remembered statements
// about them (facts, preferences and boundaries), retired rather than deleted.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"

namespace velnor {

struct Interaction {
    enum class Direction { inbound, outbound };
    enum class Kind { message, proactive, approvalRequest, approvalAnswer, deepResearch };

    Uuid id;
    Uuid personID;
    Direction direction = Direction::inbound;
    Kind kind = Kind::message;
    std::string channel;  // "imessage"
    Timestamp occurredAt;
    std::int64_t characterCount = 0;  // user-perceived characters

    bool operator==(const Interaction&) const = default;
};

constexpr auto enumNames(Interaction::Direction) {
    using D = Interaction::Direction;
    return std::array{std::pair{D::inbound, "inbound"}, std::pair{D::outbound, "outbound"}};
}
constexpr auto enumNames(Interaction::Kind) {
    using K = Interaction::Kind;
    return std::array{std::pair{K::message, "message"}, std::pair{K::proactive, "proactive"},
                      std::pair{K::approvalRequest, "approvalRequest"},
                      std::pair{K::approvalAnswer, "approvalAnswer"},
                      std::pair{K::deepResearch, "deepResearch"}};
}

struct PersonFact {
    // A boundary is a hard rule the person has set.
    enum class Kind { fact, preference, boundary };

    Uuid id;
    Uuid personID;
    Kind kind = Kind::fact;
    std::optional<std::string> subject;  // topic key; a newer claim on it supersedes older ones
    std::string claim;
    double confidence = 0;
    std::string source;
    Timestamp createdAt;
    std::optional<Timestamp> retiredAt;  // absent while live

    PersonFact() = default;
    // Lower-cases the subject and clamps the confidence into 0...1 (NaN reads as 0). Records
    // decoded from a file are taken as stored.
    PersonFact(Uuid id, Uuid personID, Kind kind, std::string claim,
               std::optional<std::string> subject, double confidence, std::string source,
               Timestamp createdAt, std::optional<Timestamp> retiredAt = std::nullopt);

    bool isLive() const { return !retiredAt.has_value(); }
    bool operator==(const PersonFact&) const = default;
};

constexpr auto enumNames(PersonFact::Kind) {
    using K = PersonFact::Kind;
    return std::array{std::pair{K::fact, "fact"}, std::pair{K::preference, "preference"},
                      std::pair{K::boundary, "boundary"}};
}

Interaction decodeInteraction(const JsonValue& record);
PersonFact decodePersonFact(const JsonValue& record);
std::string encodeInteractions(const std::vector<Interaction>& interactions);
std::string encodePersonFacts(const std::vector<PersonFact>& facts);

}  // namespace velnor
