#pragma once

// The records of the person directory: persons, their addresses (identifiers) with a trust level,
// and the answer of a lookup.

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"

namespace velnor {

// How far an identifier is believed to belong to its person, strongest first in declaration
// order. The values are the ranks, so the built-in comparison orders by rank:
// inferred < connector < verified < declared.
enum class IdentityTrust { declared = 4, verified = 3, connector = 2, inferred = 1 };

constexpr auto enumNames(IdentityTrust) {
    using T = IdentityTrust;
    return std::array{std::pair{T::declared, "declared"}, std::pair{T::verified, "verified"},
                      std::pair{T::connector, "connector"}, std::pair{T::inferred, "inferred"}};
}
inline constexpr std::array kAllIdentityTrusts{IdentityTrust::declared, IdentityTrust::verified,
                                               IdentityTrust::connector, IdentityTrust::inferred};

// 4 for declared down to 1 for inferred.
constexpr int rank(IdentityTrust trust) {
    return static_cast<int>(trust);
}
// Only effective identifiers identify a person; an inferred one is a candidate awaiting review.
constexpr bool isEffective(IdentityTrust trust) {
    return trust != IdentityTrust::inferred;
}

enum class IdentifierKind { phone, email, appleID, calendar, crmRecord, other };

constexpr auto enumNames(IdentifierKind) {
    using K = IdentifierKind;
    return std::array{std::pair{K::phone, "phone"},         std::pair{K::email, "email"},
                      std::pair{K::appleID, "appleID"},     std::pair{K::calendar, "calendar"},
                      std::pair{K::crmRecord, "crmRecord"}, std::pair{K::other, "other"}};
}

struct Person {
    Uuid id;
    std::string displayName;
    std::optional<std::string> note;
    Timestamp createdAt;

    bool operator==(const Person&) const = default;
};

struct PersonIdentifier {
    Uuid id;
    Uuid personID;  // not checked against the people file
    IdentifierKind kind = IdentifierKind::other;
    std::string value;  // normalised address
    IdentityTrust trust = IdentityTrust::inferred;
    std::string source;  // provenance label
    Timestamp createdAt;

    PersonIdentifier() = default;
    // Normalises `value`; records decoded from a file keep their stored text.
    PersonIdentifier(Uuid id, Uuid personID, IdentifierKind kind, std::string_view value,
                     IdentityTrust trust, std::string source, Timestamp createdAt);

    bool operator==(const PersonIdentifier&) const = default;
};

struct ResolvedPerson {
    Person person;
    std::vector<PersonIdentifier> identifiers;  // all of the person's, inferred ones included

    // Values of the effective identifiers of `kind`, in list order.
    std::vector<std::string> addresses(IdentifierKind kind) const;
    // The effective e-mail address (phone number) of the highest rank, the first among equals.
    std::optional<std::string> primaryEmail() const;
    std::optional<std::string> primaryPhone() const;

    bool operator==(const ResolvedPerson&) const = default;
};

// The stored forms: compact objects, UUIDs upper-case, timestamps in seconds since 2001.
void writePersonJson(Json& out, const Person& person);
void writePersonIdentifierJson(Json& out, const PersonIdentifier& identifier);
Person decodePerson(const JsonValue& record);
PersonIdentifier decodePersonIdentifier(const JsonValue& record);

}  // namespace velnor
