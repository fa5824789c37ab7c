#pragma once

// The outside services the connector pages offer, in seven categories, and the rule that turns
// what the connector proxy reports into one connector's standing: its state and where that state
// came from. Only Gmail, Google Calendar and Google Drive are wired to the proxy; the rest are
// listed for discovery unless the user already holds an active connection for them.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/connectors/composio_service.h"
#include "core/services/release/feature_state.h"

namespace velnor {

class ConnectorCatalog {
  public:
    enum class Category {
        emailCalendar,
        files,
        docsNotes,
        chat,
        workTracking,
        salesSupport,
        other
    };
    static constexpr std::array allCategories{
        Category::emailCalendar, Category::files,        Category::docsNotes, Category::chat,
        Category::workTracking,  Category::salesSupport, Category::other};
    static std::string_view rawValue(Category category);
    static std::optional<Category> categoryFromRawValue(std::string_view raw);
    static std::string_view title(Category category);

    struct ConnectorEntry {
        std::string id;  // the proxy's toolkit slug, lower case
        std::string name;
        Category category;
        std::string systemImageName;
        bool operator==(const ConnectorEntry&) const = default;
    };

    enum class ConnectorState { connected, available, notSetUp };
    static std::string_view rawValue(ConnectorState state);
    static std::optional<ConnectorState> stateFromRawValue(std::string_view raw);
    static std::string_view accessibilityWord(ConnectorState state);
    static bool isConnectEnabled(ConnectorState state) {
        return state == ConnectorState::available;
    }

    enum class ConnectorProvenance { answered, notWired, unreachable };
    static constexpr std::array allProvenances{ConnectorProvenance::answered,
                                               ConnectorProvenance::notWired,
                                               ConnectorProvenance::unreachable};
    static std::string_view rawValue(ConnectorProvenance provenance);
    static std::optional<ConnectorProvenance> provenanceFromRawValue(std::string_view raw);
    static bool canEverConnect(ConnectorProvenance provenance) {
        return provenance != ConnectorProvenance::notWired;
    }
    static std::optional<AvailabilityReason> availabilityReason(ConnectorProvenance provenance);

    // A standing never reads "available" unless the proxy's own lists said so.
    class ConnectorStanding {
      public:
        ConnectorStanding(ConnectorState state, ConnectorProvenance provenance);
        ConnectorState state() const { return state_; }
        ConnectorProvenance provenance() const { return provenance_; }
        bool isConnectEnabled() const {
            return state_ == ConnectorState::available &&
                   provenance_ == ConnectorProvenance::answered;
        }
        bool canEverConnect() const { return ConnectorCatalog::canEverConnect(provenance_); }
        std::optional<AvailabilityReason> availabilityReason() const {
            return ConnectorCatalog::availabilityReason(provenance_);
        }
        std::string_view accessibilityWord() const;
        bool operator==(const ConnectorStanding&) const = default;

      private:
        ConnectorState state_;
        ConnectorProvenance provenance_;
    };

    // The 28 entries, built once.
    static const std::vector<ConnectorEntry>& all();
    static std::vector<ConnectorEntry> entries(Category category);
    static const std::set<std::string, std::less<>>& wiredIDs();
    static bool isWired(std::string_view slug);
    static std::vector<ConnectorEntry> wiredEntries();
    static bool slugMatches(std::string_view a, std::string_view b);

    // Only whether a service is present matters; it is never called here.
    static ConnectorState state(const ConnectorEntry& entry, const ComposioService* service,
                                const std::vector<std::string>& enabledToolkits,
                                const std::vector<ComposioService::Connection>& connections);
    static ConnectorStanding standing(const ConnectorEntry& entry, const ComposioService* service,
                                      const std::vector<std::string>& enabledToolkits,
                                      const std::vector<ComposioService::Connection>& connections);

    // The standing of every catalogue entry, in catalogue order; the lists are normalised once,
    // so a page can refresh the whole catalogue per answer.
    static std::vector<ConnectorStanding> standings(
        const ComposioService* service, const std::vector<std::string>& enabledToolkits,
        const std::vector<ComposioService::Connection>& connections);

    // A connection status of "ACTIVE" in any letter case.
    static bool isActiveStatus(std::string_view status);

    // Lower case, keeping only letters and numbers ("Google-Calendar" -> "googlecalendar").
    static std::string normalized(std::string_view slug);
};

}  // namespace velnor
