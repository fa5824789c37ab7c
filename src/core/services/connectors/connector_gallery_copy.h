#pragma once

// Every sentence, word and choice the connectors page shows about its connectors, as pure
// functions of the gallery values: the compact row, the detail inspector and the section's
// notices and overflow rows. A view binds these and decides nothing of its own.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/services/connectors/connector_gallery.h"

namespace velnor {

// Formats a date for the page ("Dec 18, 2026, 9:51 AM"); the platform's abbreviated date and
// short time unless a test gives another.
using ConnectorDateFormatter = std::function<std::string(Timestamp)>;
ConnectorDateFormatter defaultConnectorDateFormatter();

// ---- one gallery row -----------------------------------------------------------------------

struct ConnectorRowCopy {
    enum class DisplayStanding { connected, connectable, unavailable };
    static DisplayStanding displayStanding(const ConnectorGalleryPresentation::Item& item);
    static std::string_view stateWord(DisplayStanding standing);  // Connected/Available/Unavailable
    // The sentence under the name. With a retained or failed answer, a connector the proxy could
    // not be asked about says so, rather than that the service is not configured.
    static std::string_view standingSentence(const ConnectorGalleryPresentation::Item& item,
                                             const ConnectorGalleryAnswer& answer);
    static std::string accessibilityHint(const ConnectorGalleryPresentation::Item& item,
                                         const ConnectorGalleryAnswer& answer);
    static std::string accessibilityLabel(const ConnectorGalleryPresentation::Item& item);
    // The catalogue's symbol for the id, else "link".
    static std::string_view fallbackSystemImage(std::string_view id);
    static std::string connectHelp(std::string_view displayName);

    static constexpr std::string_view notCanonicalHint =
        "Details are unavailable because this proxy identity is not canonical.";
    static constexpr std::string_view uncheckedSentence =
        "Connector status couldn\u2019t be checked just now.";
};

// ---- the detail inspector ------------------------------------------------------------------

struct ConnectorDetailFreshness {
    enum class Kind { verified, saved, unavailable, failed };
    Kind kind = Kind::unavailable;
    Timestamp at{};  // verified and saved only

    static ConnectorDetailFreshness verified(Timestamp t) { return {Kind::verified, t}; }
    static ConnectorDetailFreshness saved(Timestamp t) { return {Kind::saved, t}; }
    static ConnectorDetailFreshness unavailable() { return {Kind::unavailable, {}}; }
    static ConnectorDetailFreshness failed() { return {Kind::failed, {}}; }

    std::string displayText(const ConnectorDateFormatter& format) const;
    bool operator==(const ConnectorDetailFreshness& other) const {
        return kind == other.kind &&
               ((kind != Kind::verified && kind != Kind::saved) || at == other.at);
    }
    // The case index, and the date for `verified` and `saved`.
    std::size_t hashValue() const {
        Hasher hasher;
        hasher.combine(static_cast<int>(kind));
        if (kind == Kind::verified || kind == Kind::saved)
            hasher.combine(at);
        return hasher.value();
    }
};

struct ConnectorGrantObservation {
    enum class Status { observedGranted, observedNotGranted };
    Status status = Status::observedNotGranted;
    Timestamp verifiedAt{};
    bool operator==(const ConnectorGrantObservation&) const = default;
    std::size_t hashValue() const {
        return Hasher().combine(static_cast<int>(status)).combine(verifiedAt).value();
    }
};

struct ConnectorDetailDisplayInput {
    ConnectorID connectorID;
    std::string displayName;
    std::optional<ConnectorCatalog::Category> category;
    ConnectorGalleryPresentation::Origin origin = ConnectorGalleryPresentation::Origin::catalog;
    ConnectorCatalog::ConnectorStanding standing{ConnectorCatalog::ConnectorState::notSetUp,
                                                 ConnectorCatalog::ConnectorProvenance::notWired};
    CapabilityBrandReference brandReference{CapabilityBrandReference::Unknown{}};

    // Nothing for an item whose id is not a connector identifier: it gets no inspector.
    static std::optional<ConnectorDetailDisplayInput> from(
        const ConnectorGalleryPresentation::Item& item);
    std::string_view categoryText() const;  // the category's title, or "Not in the catalog"
    std::string_view standingWord() const;
    bool operator==(const ConnectorDetailDisplayInput&) const = default;
    // The two strings, the category as a marker and its raw value, origin, state and
    // provenance by their raw values, then the brand reference.
    std::size_t hashValue() const;
};

struct ConnectorDetailField {
    std::string label;
    std::string value;
    bool operator==(const ConnectorDetailField&) const = default;
    std::size_t hashValue() const { return Hasher().combine(label).combine(value).value(); }
};

struct ConnectorDetailCopy {
    // The inspector's label/value rows, 7 to 10 of them.
    static std::vector<ConnectorDetailField> fields(
        const ConnectorDetailDisplayInput& input, const ConnectorDetailFreshness& freshness,
        const std::optional<ConnectorGrantObservation>& grant,
        const ConnectorDateFormatter& format);
    static std::string closeAccessibilityLabel(const ConnectorDetailDisplayInput& input);
    static constexpr std::string_view managementNote =
        "Connection management is not available in this inspector. A workspace owner or admin "
        "performs revocation through workspace connector grant administration.";
};

// ---- the section around the gallery ----------------------------------------------------------

struct ConnectorSectionNotice {
    std::string symbol;
    std::string title;
    bool retry = false;
    bool operator==(const ConnectorSectionNotice&) const = default;
};

struct ConnectorSectionCopy {
    // What the notice line needs to know of the section's state.
    struct NoticeInputs {
        bool hasService = false;
        bool hasPartialRead = false;
        ConnectorGalleryAnswer answer;
        bool hasMessage = false;
        bool hasLoaded = false;
        bool listsEmpty = false;
        bool hasConnectMessage = false;
    };
    // The first matching line, or none.
    static std::optional<ConnectorSectionNotice> notice(const NoticeInputs& in,
                                                        const ConnectorDateFormatter& format);

    // How many rows of a group show before its overflow row.
    static std::size_t visibleRowCount(const ConnectorGalleryPresentation::Group& group,
                                       bool expanded, std::string_view query,
                                       const std::optional<ConnectorID>& selected);
    static constexpr std::size_t collapsedRowCount = 6;
    static std::string overflowTitle(const std::vector<std::string>& hiddenNames);
    static std::string overflowAccessibilityLabel(std::string_view sectionTitle,
                                                  std::size_t hiddenCount);

    struct NoMatch {
        std::string title;
        std::string message;
        bool operator==(const NoMatch&) const = default;
    };
    static NoMatch noMatch(std::string_view query, const ConnectorGalleryFilter& filter);

    static ConnectorDetailFreshness detailFreshness(const ConnectorGalleryAnswer& answer,
                                                    std::optional<Timestamp> lastVerifiedAt);
};

}  // namespace velnor
