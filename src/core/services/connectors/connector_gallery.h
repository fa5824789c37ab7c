#pragma once

// The connectors page's gallery as plain values: every catalogue connector with its standing,
// then the toolkits only the proxy knows, with how far the proxy's answer can be trusted. The
// same values give the filter chips, the connected strip and the titled category sections, so the
// page, its counts and its selection tracking can never disagree about what a filter keeps.
//
// Orders are total and never depend on the order the proxy listed things in: catalogue
// connectors follow the catalogue, anything else compares by Unicode scalar values (case
// sensitive, upper case first).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/enum_names.h"
#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/platform/text/search_fold.h"
#include "core/services/connectors/capability_brand.h"
#include "core/services/connectors/composio_service.h"
#include "core/services/connectors/connector_catalog.h"

namespace velnor {

// How far the standings of the gallery can be trusted.
struct ConnectorGalleryAnswer {
    enum class Kind {
        unanswered,     // the proxy has not answered yet
        authoritative,  // the proxy's current answer
        retained,       // the last verified answer; a newer request runs or failed
        failed,         // the request failed and nothing verified is held
        unavailable,    // no proxy service for this workspace
    };
    Kind kind = Kind::unanswered;
    Timestamp verifiedAt{};  // meaningful for `retained` only

    static ConnectorGalleryAnswer unanswered() { return {Kind::unanswered, {}}; }
    static ConnectorGalleryAnswer authoritative() { return {Kind::authoritative, {}}; }
    static ConnectorGalleryAnswer retained(Timestamp at) { return {Kind::retained, at}; }
    static ConnectorGalleryAnswer failed() { return {Kind::failed, {}}; }
    static ConnectorGalleryAnswer unavailable() { return {Kind::unavailable, {}}; }

    bool isAuthoritative() const { return kind == Kind::authoritative; }
    bool operator==(const ConnectorGalleryAnswer& other) const {
        return kind == other.kind && (kind != Kind::retained || verifiedAt == other.verifiedAt);
    }
    // The case index, and the date for `retained`.
    std::size_t hashValue() const;
};

constexpr auto enumNames(ConnectorGalleryAnswer::Kind) {
    using K = ConnectorGalleryAnswer::Kind;
    return std::array{std::pair{K::unanswered, "unanswered"},
                      std::pair{K::authoritative, "authoritative"},
                      std::pair{K::retained, "retained"}, std::pair{K::failed, "failed"},
                      std::pair{K::unavailable, "unavailable"}};
}

class ConnectorGalleryPresentation {
  public:
    enum class Origin { catalog, proxyOnly };
    static std::string_view rawValue(Origin origin);
    static std::optional<Origin> originFromRawValue(std::string_view raw);

    struct CatalogInput {
        ConnectorCatalog::ConnectorEntry entry;
        ConnectorCatalog::ConnectorStanding standing;
        bool operator==(const CatalogInput&) const = default;
        std::size_t hashValue() const;
    };
    struct ProxyInput {
        std::string slug;  // exactly as the proxy reported it
        ConnectorCatalog::ConnectorStanding standing;
        bool operator==(const ProxyInput&) const = default;
        std::size_t hashValue() const;
    };

    struct Item {
        std::string id;
        std::string displayName;
        std::optional<ConnectorCatalog::Category> category;
        Origin origin = Origin::catalog;
        ConnectorCatalog::ConnectorStanding standing{
            ConnectorCatalog::ConnectorState::notSetUp,
            ConnectorCatalog::ConnectorProvenance::notWired};
        CapabilityBrandReference brandReference{CapabilityBrandReference::Unknown{}};
        bool operator==(const Item&) const = default;
        // The six fields in order; category, origin, state and provenance by their raw values.
        std::size_t hashValue() const;
    };

    struct Group {
        std::string id;
        std::string title;
        std::vector<Item> items;  // never empty
        bool operator==(const Group&) const = default;
        std::size_t hashValue() const {
            return Hasher().combine(id).combine(title).combine(items).value();
        }
    };

    ConnectorGalleryPresentation() = default;
    // Catalogue items first (catalogue order, one per id), then proxy-only items (slug order,
    // blank slugs and ids already taken left out).
    ConnectorGalleryPresentation(ConnectorGalleryAnswer answer, std::vector<CatalogInput> catalog,
                                 std::vector<ProxyInput> proxyOnly);

    const ConnectorGalleryAnswer& answer() const { return answer_; }
    const std::vector<Item>& items() const { return items_; }

    // Catalogue items by category in category order, then one group of the proxy-only items.
    // Keeps the given order inside a group.
    static std::vector<Group> sections(const std::vector<Item>& items);
    static constexpr std::string_view proxyOnlyGroupID = "proxy-only";
    static constexpr std::string_view proxyOnlyGroupTitle =
        "Enabled on the proxy, not in the catalogue";

    // Whether `a` sorts before `b`: catalogue position, then plain string order for unknown ids.
    static bool catalogIDPrecedes(std::string_view a, std::string_view b);
    // Each word's first character upper case, the rest lower ("some tool" -> "Some Tool").
    static std::string capitalizedWords(std::string_view text);

    bool operator==(const ConnectorGalleryPresentation&) const = default;
    std::size_t hashValue() const { return Hasher().combine(answer_).combine(items_).value(); }

  private:
    ConnectorGalleryAnswer answer_;
    std::vector<Item> items_;
};

// One chip of the filter bar: everything, a connection state, or a catalogue category.
struct ConnectorGalleryFilter {
    enum class Kind { all, connected, available, unavailable, category };
    Kind kind = Kind::all;
    ConnectorCatalog::Category category = ConnectorCatalog::Category::emailCalendar;  // `category`

    static ConnectorGalleryFilter all() { return {Kind::all, {}}; }
    static ConnectorGalleryFilter connected() { return {Kind::connected, {}}; }
    static ConnectorGalleryFilter available() { return {Kind::available, {}}; }
    static ConnectorGalleryFilter unavailable() { return {Kind::unavailable, {}}; }
    static ConnectorGalleryFilter of(ConnectorCatalog::Category c) { return {Kind::category, c}; }

    // The eleven chips in display order.
    static const std::array<ConnectorGalleryFilter, 11>& ordered();
    static std::optional<ConnectorGalleryFilter> fromID(std::string_view id);

    std::string id() const;  // "state:all", "category:files", ...
    std::string_view title() const;
    bool passes(const ConnectorGalleryPresentation::Item& item) const;

    bool operator==(const ConnectorGalleryFilter& other) const {
        return kind == other.kind && (kind != Kind::category || category == other.category);
    }
    // The case index, and the category's raw value for `category`.
    std::size_t hashValue() const;
};

// The search text of the gallery, prepared once per keystroke: trimmed, and matched against the
// display name or else the id ignoring letter case as the user's locale does (diacritics count).
class ConnectorGalleryQuery {
  public:
    explicit ConnectorGalleryQuery(std::string_view typed);
    bool isEmpty() const { return needle_.empty(); }
    const std::string& trimmed() const { return trimmed_; }
    bool matches(const ConnectorGalleryPresentation::Item& item) const;

  private:
    std::string trimmed_;
    // Letter case ignored as the user's locale ignores it; diacritics still count.
    text::LocaleCaseNeedle needle_;
};

struct ConnectorFilterBar {
    // The items passing the query and the filter, in the presentation's order.
    static std::vector<ConnectorGalleryPresentation::Item> filteredItems(
        const ConnectorGalleryPresentation& presentation, std::string_view query,
        const ConnectorGalleryFilter& filter);
    // Each chip's count in the order of ConnectorGalleryFilter::ordered(), in one pass; nothing
    // unless the answer is authoritative.
    static std::optional<std::array<std::size_t, 11>> counts(
        const ConnectorGalleryPresentation& presentation, std::string_view query);
    // "Selected" / "Not selected", then ", <n> connector(s)" when a count is given.
    static std::string accessibilityValue(bool isSelected, std::optional<std::size_t> count);
};

// The connected strip ahead of the gallery and everything else, with duplicate ids settled the
// same way whatever order they came in. The strip holds something only for an authoritative answer.
struct ConnectedConnectorStripPartition {
    std::vector<ConnectorGalleryPresentation::Item> connected;
    std::vector<ConnectorGalleryPresentation::Item> remainder;

    ConnectedConnectorStripPartition() = default;
    ConnectedConnectorStripPartition(const std::vector<ConnectorGalleryPresentation::Item>& items,
                                     const ConnectorGalleryAnswer& answer);

    // Whether `a` is kept instead of `b` when both carry one id.
    static bool duplicateWinnerPrecedes(const ConnectorGalleryPresentation::Item& a,
                                        const ConnectorGalleryPresentation::Item& b);
    static bool brandReferencePrecedes(const CapabilityBrandReference& a,
                                       const CapabilityBrandReference& b);

    bool operator==(const ConnectedConnectorStripPartition&) const = default;
    std::size_t hashValue() const { return Hasher().combine(connected).combine(remainder).value(); }
};

// What the connectors page knows about the proxy, turned into its gallery.
struct ConnectorGalleryProjection {
    // The catalogue is told about the service only for an authoritative or retained answer; a
    // retained answer offers nothing for connection that was only enabled in the past.
    static ConnectorGalleryPresentation presentation(
        const ComposioService* service, const ConnectorGalleryAnswer& answer,
        const std::vector<std::string>& enabledToolkits,
        const std::vector<ComposioService::Connection>& connections);
    // Connected toolkits first, then enabled ones, that the catalogue does not hold.
    static std::vector<ConnectorGalleryPresentation::ProxyInput> proxyOnlyInputs(
        const std::vector<std::string>& enabledToolkits,
        const std::vector<ComposioService::Connection>& connections);
};

}  // namespace velnor
