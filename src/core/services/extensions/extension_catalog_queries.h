#pragma once

// What travels between the screens that read the extension catalog, its repository and its
// cache: which page of which list is asked for, a page of rows with its provenance, the outcome of
// a read, why an answer was thrown away, and catalog commands with their outcomes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/models/hashing.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/extensions/extension_readiness.h"
#include "core/services/release/feature_state.h"

namespace velnor {

class ExtensionCatalogQueryScope {
  public:
    // A negative page is raised to 0.
    ExtensionCatalogQueryScope(ExtensionsTab tab, std::string searchText, std::int64_t page)
        : tab_(tab), searchText_(std::move(searchText)), page_(page < 0 ? 0 : page) {}

    ExtensionsTab tab() const { return tab_; }
    const std::string& searchText() const { return searchText_; }  // untrimmed
    std::int64_t page() const { return page_; }
    // "plugins.page0", "skills.page2.filtered"
    std::string telemetryLabel() const;

    // "tab" must be "plugins" or "skills" exactly (else invalidType); "search", "page".
    static ExtensionCatalogQueryScope decodeJson(const JsonValue& v);
    void encodeJson(JsonWriter& w) const;
    std::size_t hashValue() const;
    bool operator==(const ExtensionCatalogQueryScope&) const = default;

  private:
    ExtensionsTab tab_;
    std::string searchText_;
    std::int64_t page_;
};

// One page of catalog rows, in the order the backend sent them. Its own JSON form is the stored
// one; the backend's answer is read by the repository, which takes the scope from the request.
template <typename Row>
struct ExtensionCatalogPage {
    ExtensionCatalogQueryScope scope;
    std::vector<Row> rows;
    ExtensionProvenance provenance;

    static ExtensionCatalogPage decodeJson(const JsonValue& v) {
        requireObject(v, "page");
        auto scope = ExtensionCatalogQueryScope::decodeJson(requiredValue(v, "scope"));
        const JsonValue rowsValue = requiredValue(v, "rows");
        if (!rowsValue.isArray())
            throw DecodingError("rows: expected an array");
        std::vector<Row> rows;
        rows.reserve(rowsValue.size());
        for (const JsonValue row : rowsValue)
            rows.push_back(Row::decodeJson(row));
        auto provenance = ExtensionProvenance::decodeJson(requiredValue(v, "provenance"));
        return {std::move(scope), std::move(rows), std::move(provenance)};
    }
    void encodeJson(JsonWriter& w) const {
        w.beginObject();
        w.key("scope");
        scope.encodeJson(w);
        w.key("rows");
        w.beginArray();
        for (const auto& row : rows)
            row.encodeJson(w);
        w.endArray();
        w.key("provenance");
        provenance.encodeJson(w);
        w.endObject();
    }
    std::size_t hashValue() const {
        return Hasher().combine(scope).combine(rows).combine(provenance).value();
    }
    bool operator==(const ExtensionCatalogPage&) const = default;
};

enum class ExtensionDiscardReason { staleTenantFence, cancelled };
constexpr auto enumNames(ExtensionDiscardReason) {
    return std::array{std::pair{ExtensionDiscardReason::staleTenantFence, "stale_tenant_fence"},
                      std::pair{ExtensionDiscardReason::cancelled, "cancelled"}};
}

// The result of every catalog read: a state to show, or nothing new.
template <typename Value>
class ExtensionReadOutcome {
  public:
    static ExtensionReadOutcome published(FeatureState<Value> state) {
        return ExtensionReadOutcome(std::move(state));
    }
    static ExtensionReadOutcome discarded(ExtensionDiscardReason reason) {
        return ExtensionReadOutcome(reason);
    }
    const FeatureState<Value>* publishedState() const {
        return std::get_if<FeatureState<Value>>(&value_);
    }
    std::optional<ExtensionDiscardReason> discardReason() const {
        if (const auto* r = std::get_if<ExtensionDiscardReason>(&value_))
            return *r;
        return std::nullopt;
    }
    bool operator==(const ExtensionReadOutcome&) const = default;

  private:
    explicit ExtensionReadOutcome(FeatureState<Value> s) : value_(std::move(s)) {}
    explicit ExtensionReadOutcome(ExtensionDiscardReason r) : value_(r) {}
    std::variant<FeatureState<Value>, ExtensionDiscardReason> value_;
};

enum class ExtensionCommandKind {
    install,
    enable,
    disable,
    assign,
    unassign,
    update,
    quarantine,
    revoke,
    rollback,
};
constexpr auto enumNames(ExtensionCommandKind) {
    using K = ExtensionCommandKind;
    return std::array{std::pair{K::install, "install"},       std::pair{K::enable, "enable"},
                      std::pair{K::disable, "disable"},       std::pair{K::assign, "assign"},
                      std::pair{K::unassign, "unassign"},     std::pair{K::update, "update"},
                      std::pair{K::quarantine, "quarantine"}, std::pair{K::revoke, "revoke"},
                      std::pair{K::rollback, "rollback"}};
}

// The idempotency identity of one command. Made only from a UUID, so nothing to validate.
struct ExtensionClientMutationID {
    Uuid rawValue;
    static ExtensionClientMutationID fresh() { return {Uuid::random()}; }
    // Canonical hyphenated, lower case: the body's "client_mutation_id" and "Idempotency-Key".
    std::string wireForm() const { return rawValue.lowercaseString(); }
    // By the UUID, so an ID keys unordered containers through std::hash.
    std::size_t hashValue() const { return std::hash<Uuid>{}(rawValue); }
    bool operator==(const ExtensionClientMutationID&) const = default;
};

struct ExtensionCommand {
    ExtensionCommandKind kind;
    ExtensionSelection subject;
    ExtensionClientMutationID clientMutationID;
    std::int64_t expectedRevision = 0;

    std::size_t hashValue() const;
    bool operator==(const ExtensionCommand&) const = default;
};

class ExtensionCommandOutcome {
  public:
    struct Accepted {
        std::int64_t revision;
        bool operator==(const Accepted&) const = default;
    };
    struct Pending {
        ExtensionClientMutationID mutationID;
        bool operator==(const Pending&) const = default;
    };
    struct Refused {
        DenialReason reason;
        bool operator==(const Refused&) const = default;
    };
    struct Conflict {
        std::int64_t currentRevision;
        bool operator==(const Conflict&) const = default;
    };
    struct Unavailable {
        AvailabilityReason reason;
        bool operator==(const Unavailable&) const = default;
    };
    struct Failed {
        UserFacingError error;
        std::optional<RetryDescriptor> retry;
        bool operator==(const Failed&) const = default;
    };
    struct Discarded {
        ExtensionDiscardReason reason;
        bool operator==(const Discarded&) const = default;
    };
    using Variant =
        std::variant<Accepted, Pending, Refused, Conflict, Unavailable, Failed, Discarded>;

    template <typename Case>
    requires std::is_constructible_v<Variant, Case> ExtensionCommandOutcome(Case c)
        : value(std::move(c)) {}  // NOLINT: cases convert
    Variant value;

    template <typename Case>
    const Case* as() const {
        return std::get_if<Case>(&value);
    }
    bool operator==(const ExtensionCommandOutcome&) const = default;
};

}  // namespace velnor
