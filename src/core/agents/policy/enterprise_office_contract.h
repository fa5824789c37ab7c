/*
 * Holds the value records of the agent-office contract, the typed error for input that breaks its
 * rules, and the entry points that turn JSON text into a record. A caller passes text to decode,
 * which parses it and hands the root to the read specialisation for the requested type. The other
 * helpers work on one object and mostly one key, so a specialisation can be put together from them
 * field by field. The records own their strings and compare member by member, so a result outlives
 * the document it was read from. The reader struct holds only constants, so no instance is needed.
 */
#pragma once

// The agent-office contract's records and their strict reader: every object may carry only the
// keys its record knows, every string and list is bounded (lengths in user-perceived
// characters), closed vocabularies are enforced, and each violation is one of eight typed errors.
// What those errors do not cover (not JSON, not an object, a missing or null required value, a
// wrong JSON type) is the platform reader's DecodingError.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/foundation/error.h"
#include "core/generated/enterprise_office_tables.h"
#include "core/platform/json/json_document.h"

namespace velnor {

// A default-constructed header has version 0, which differs from schemaVersion (1), so it never
// compares equal to a header carrying the current version.
struct EnterpriseOfficeContractHeader {
    std::int64_t version = 0;
    std::string id;
    bool operator==(const EnterpriseOfficeContractHeader&) const = default;
};

// The revision and the digest take part in equality, so the same agentId at revisions 3 and 4
// gives two different principals.
struct EnterpriseOfficePersistentAgent {
    std::string agentId;
    std::int64_t descriptorRevision = 0;
    std::string digest;
    bool operator==(const EnterpriseOfficePersistentAgent&) const = default;
};

struct EnterpriseOfficeInternPrincipal {
    std::string sponsorAgentId;
    std::string taskId;
    std::string materializedDigest;
    bool operator==(const EnterpriseOfficeInternPrincipal&) const = default;
};

// A persistent agent or a task-bound intern principal; the JSON carries no tag.
struct EnterpriseOfficeIdentity {
    // The held alternative is the only record of which kind this is. Two identities with different
    // alternatives are never equal, and a default-constructed one holds an empty persistent agent,
    // because that type comes first.
    std::variant<EnterpriseOfficePersistentAgent, EnterpriseOfficeInternPrincipal> principal;
    bool operator==(const EnterpriseOfficeIdentity&) const = default;
};

struct EnterpriseOfficeThreadProjection {
    std::string workspaceId;
    std::string kind;  // "ceo_private", "human_channel" or "imessage_owner_link"
    bool operator==(const EnterpriseOfficeThreadProjection&) const = default;
};

struct EnterpriseOfficeBudgetEnvelope {
    std::int64_t turns = 0;
    std::int64_t tokens = 0;
    // A whole number like the other limits, so an amount such as 0.5 cannot be represented.
    std::int64_t costUSD = 0;
    std::int64_t wallSeconds = 0;
    bool operator==(const EnterpriseOfficeBudgetEnvelope&) const = default;
};

struct EnterpriseOfficeReadinessProjection {
    std::string projection;  // "routable_now", "queueable_offline" or "not_routable"
    // Absent and empty are different values here: nullopt does not compare equal to an empty
    // string.
    std::optional<std::string> reasonCategory;
    bool operator==(const EnterpriseOfficeReadinessProjection&) const = default;
};

struct EnterpriseOfficeEventProjection {
    std::string eventId;
    std::string workspaceId;
    std::string threadId;
    std::string runId;
    std::optional<std::string> nodeId;
    std::int64_t sequence = 0;
    // The initialiser only gives a default-constructed event a defined value. It does not show
    // that a type was read.
    EnterpriseOfficeEventType type = EnterpriseOfficeEventType::runStateChanged;
    bool operator==(const EnterpriseOfficeEventProjection&) const = default;
};

struct EnterpriseOfficeReplayCursor {
    std::string runId;
    std::int64_t sequence = 0;
    // Has three states. An absent flag is not equal to an explicit false, so code that applies a
    // default must do so itself with value_or or a similar step.
    std::optional<bool> inclusive;
    bool operator==(const EnterpriseOfficeReplayCursor&) const = default;
};

struct EnterpriseOfficeCapabilityRequest {
    // A vector keeps order and duplicates, so {"a", "b"} and {"b", "a"} make two requests unequal.
    std::vector<std::string> capabilities;
    std::string dataCeiling;
    std::string effectCeiling;
    bool operator==(const EnterpriseOfficeCapabilityRequest&) const = default;
};

// One class covers all the violations: the kind says which rule was broken, and at most one of
// number and text carries the detail. Code that handles the error should branch on the kind first,
// since the meaning of the payload depends on it.
class EnterpriseOfficeDecodingError : public Error {
  public:
    enum class Kind {
        unknownVersion,      // an integer out of its range; the value read
        wrongContractId,     // the identifier read
        stringOutOfBounds,   // the field's key
        collectionTooLarge,  // the element count
        unknownField,        // the key
        missingField,        // "agentId|sponsorAgentId"
        unknownEnum,         // the value read
        mixedIdentity,
    };

    // With the constructor private, these factories are how other code builds an error. The
    // argument type shows which payload belongs to the kind: an integer for unknownVersion and
    // collectionTooLarge, text for the others, and nothing for mixedIdentity.
    static EnterpriseOfficeDecodingError unknownVersion(std::int64_t value);
    static EnterpriseOfficeDecodingError wrongContractId(std::string id);
    static EnterpriseOfficeDecodingError stringOutOfBounds(std::string key);
    static EnterpriseOfficeDecodingError collectionTooLarge(std::int64_t count);
    static EnterpriseOfficeDecodingError unknownField(std::string key);
    static EnterpriseOfficeDecodingError missingField(std::string key);
    static EnterpriseOfficeDecodingError unknownEnum(std::string value);
    static EnterpriseOfficeDecodingError mixedIdentity();

    Kind kind() const { return kind_; }
    std::int64_t number() const { return number_; }
    const std::string& text() const { return text_; }
    // Compares the kind and both payloads but nothing held by the Error base. A payload that a
    // kind does not use stays at its default, so it does not disturb the comparison.
    bool operator==(const EnterpriseOfficeDecodingError& other) const {
        return kind_ == other.kind_ && number_ == other.number_ && text_ == other.text_;
    }

  private:
    // Takes the kind alone. The payload members start as 0 and an empty string, and a factory has
    // to fill in the one that its kind uses.
    explicit EnterpriseOfficeDecodingError(Kind kind);
    Kind kind_;
    std::int64_t number_ = 0;
    std::string text_;
};

struct EnterpriseOfficeDecoding {
    static constexpr std::int64_t schemaVersion = 1;
    static constexpr std::string_view contractId = "enterprise-agent-office";
    // These limits count characters, not bytes: 64 times "é" is 64 characters but 128 bytes of
    // UTF-8. Do not size byte buffers from them.
    static constexpr std::size_t minIdLength = 8;
    static constexpr std::size_t maxIdLength = 64;
    static constexpr std::size_t maxCollectionCount = 100;
    static constexpr std::size_t maxStringLength = 4096;
    static constexpr std::size_t digestLength = 64;

    // Parses `json` and reads one record of type T from its root.
    template <typename T>
    static T decode(std::string_view json) {
        // The document is a local that lives until read has returned. A record must therefore copy
        // what it keeps, which is why its text fields are std::string and not views.
        const JsonDocument document = JsonDocument::parse(json);
        return read<T>(document.root());
    }
    // Only declared here, with no general body. A type without its own specialisation compiles in
    // a call to decode but then fails to link.
    template <typename T>
    static T read(const JsonValue& object);

    // The set holds views and does not own the key text, so the keys must outlive the call, as
    // string literals do. Optional keys belong in it too, or a record that uses them would be
    // refused.
    static void rejectUnknownKeys(const JsonValue& object,
                                  const std::set<std::string_view>& allowed);
    // Hands nothing back, so a caller that wants to store the version has to obtain the number
    // separately.
    static void requireVersion(const JsonValue& object, std::string_view key);
    static std::string requireContractId(const JsonValue& object, std::string_view key);
    static std::string decodeBoundedString(const JsonValue& object, std::string_view key,
                                           std::size_t minLength, std::size_t maxLength);
    // The optional result lets a caller tell a missing field from a present one. The limits are
    // meant for the value when there is one.
    static std::optional<std::string> decodeOptionalBoundedString(const JsonValue& object,
                                                                  std::string_view key,
                                                                  std::size_t minLength,
                                                                  std::size_t maxLength);
    static std::string decodeIdentifier(const JsonValue& object, std::string_view key);
    static std::optional<std::string> decodeOptionalIdentifier(const JsonValue& object,
                                                               std::string_view key);
    static std::vector<std::string> decodeBoundedStringArray(const JsonValue& object,
                                                             std::string_view key);
};

// An explicit specialisation must be declared before any use that would instantiate the template,
// so all of them are listed here. A new record type needs a declaration in this list as well as a
// definition.
template <>
EnterpriseOfficeContractHeader EnterpriseOfficeDecoding::read(const JsonValue&);
template <>
EnterpriseOfficeIdentity EnterpriseOfficeDecoding::read(const JsonValue&);
template <>
EnterpriseOfficeThreadProjection EnterpriseOfficeDecoding::read(const JsonValue&);
template <>
EnterpriseOfficeBudgetEnvelope EnterpriseOfficeDecoding::read(const JsonValue&);
template <>
EnterpriseOfficeReadinessProjection EnterpriseOfficeDecoding::read(const JsonValue&);
template <>
EnterpriseOfficeEventProjection EnterpriseOfficeDecoding::read(const JsonValue&);
template <>
EnterpriseOfficeReplayCursor EnterpriseOfficeDecoding::read(const JsonValue&);
template <>
EnterpriseOfficeCapabilityRequest EnterpriseOfficeDecoding::read(const JsonValue&);

}  // namespace velnor
