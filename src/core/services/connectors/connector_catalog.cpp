#include "core/services/connectors/connector_catalog.h"

#include <algorithm>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

using Catalog = ConnectorCatalog;
using Category = Catalog::Category;
using State = Catalog::ConnectorState;
using Provenance = Catalog::ConnectorProvenance;

struct CategoryRow {
    Category category;
    std::string_view raw;
    std::string_view title;
};
constexpr std::array<CategoryRow, 7> kCategories{{
    {Category::emailCalendar, "emailCalendar", "Email & calendar"},
    {Category::files, "files", "Files"},
    {Category::docsNotes, "docsNotes", "Docs & notes"},
    {Category::chat, "chat", "Chat"},
    {Category::workTracking, "workTracking", "Work tracking"},
    {Category::salesSupport, "salesSupport", "Sales & support"},
    {Category::other, "other", "Other"},
}};

constexpr std::array<std::pair<State, std::string_view>, 3> kStates{{
    {State::connected, "connected"},
    {State::available, "available"},
    {State::notSetUp, "notSetUp"},
}};

constexpr std::array<std::pair<Provenance, std::string_view>, 3> kProvenances{{
    {Provenance::answered, "answered"},
    {Provenance::notWired, "notWired"},
    {Provenance::unreachable, "unreachable"},
}};

template <typename Table, typename Key>
auto rawOf(const Table& table, Key key) {
    for (const auto& row : table)
        if (row.first == key)
            return row.second;
    return std::string_view();
}

template <typename Table>
auto fromRaw(const Table& table, std::string_view raw)
    -> std::optional<std::decay_t<decltype(table[0].first)>> {
    for (const auto& row : table)
        if (row.second == raw)
            return row.first;
    return std::nullopt;
}

bool isActive(std::string_view status) {
    constexpr std::string_view active = "active";
    if (status.size() == active.size() &&
        std::equal(status.begin(), status.end(), active.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        }))
        return true;
    // Letter case beyond ASCII (a dotted capital I, say) goes through the full case mapping.
    return std::any_of(status.begin(), status.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
           text::lowercased(status) == active;
}

}  // namespace

std::string_view ConnectorCatalog::rawValue(Category category) {
    return kCategories[static_cast<std::size_t>(category)].raw;
}

std::optional<Category> ConnectorCatalog::categoryFromRawValue(std::string_view raw) {
    for (const auto& row : kCategories)
        if (row.raw == raw)
            return row.category;
    return std::nullopt;
}

std::string_view ConnectorCatalog::title(Category category) {
    return kCategories[static_cast<std::size_t>(category)].title;
}

std::string_view ConnectorCatalog::rawValue(ConnectorState state) {
    return rawOf(kStates, state);
}

std::optional<State> ConnectorCatalog::stateFromRawValue(std::string_view raw) {
    return fromRaw(kStates, raw);
}

std::string_view ConnectorCatalog::accessibilityWord(ConnectorState state) {
    switch (state) {
        case State::connected:
            return "Connected";
        case State::available:
            return "Available";
        case State::notSetUp:
            break;
    }
    return "Not set up";
}

std::string_view ConnectorCatalog::rawValue(ConnectorProvenance provenance) {
    return rawOf(kProvenances, provenance);
}

std::optional<Provenance> ConnectorCatalog::provenanceFromRawValue(std::string_view raw) {
    return fromRaw(kProvenances, raw);
}

std::optional<AvailabilityReason> ConnectorCatalog::availabilityReason(Provenance provenance) {
    switch (provenance) {
        case Provenance::answered:
            return std::nullopt;
        case Provenance::notWired:
            return AvailabilityReason::notLaunched;
        case Provenance::unreachable:
            break;
    }
    return AvailabilityReason::providerNotConfigured;
}

ConnectorCatalog::ConnectorStanding::ConnectorStanding(ConnectorState state,
                                                       ConnectorProvenance provenance)
    : state_(state == State::available && provenance != Provenance::answered ? State::notSetUp
                                                                             : state),
      provenance_(provenance) {}

std::string_view ConnectorCatalog::ConnectorStanding::accessibilityWord() const {
    if (provenance_ == Provenance::notWired)
        return "Not available yet";
    if (provenance_ == Provenance::unreachable)
        return "Not set up";
    return ConnectorCatalog::accessibilityWord(state_);
}

const std::vector<Catalog::ConnectorEntry>& ConnectorCatalog::all() {
    static const std::vector<ConnectorEntry> entries{
        {"gmail", "Gmail", Category::emailCalendar, "envelope.fill"},
        {"googlecalendar", "Google Calendar", Category::emailCalendar, "calendar"},
        {"outlook", "Outlook", Category::emailCalendar, "envelope.badge.fill"},
        {"microsoftteams", "Microsoft Teams", Category::emailCalendar, "person.2.fill"},
        {"googledrive", "Google Drive", Category::files, "externaldrive.fill"},
        {"dropbox", "Dropbox", Category::files, "cube.fill"},
        {"box", "Box", Category::files, "archivebox.fill"},
        {"onedrive", "OneDrive", Category::files, "cloud.fill"},
        {"notion", "Notion", Category::docsNotes, "doc.text"},
        {"confluence", "Confluence", Category::docsNotes, "doc.on.doc.fill"},
        {"googlesheets", "Google Sheets", Category::docsNotes, "tablecells.fill"},
        {"airtable", "Airtable", Category::docsNotes, "square.grid.3x3.fill"},
        {"slack", "Slack", Category::chat, "number"},
        {"discord", "Discord", Category::chat, "bubble.left.and.bubble.right.fill"},
        {"zoom", "Zoom", Category::chat, "video.fill"},
        {"linear", "Linear", Category::workTracking, "checklist"},
        {"jira", "Jira", Category::workTracking, "exclamationmark.circle.fill"},
        {"asana", "Asana", Category::workTracking, "checkmark.circle.fill"},
        {"trello", "Trello", Category::workTracking, "rectangle.split.3x1.fill"},
        {"github", "GitHub", Category::workTracking, "chevron.left.forwardslash.chevron.right"},
        {"gitlab", "GitLab", Category::workTracking, "arrow.triangle.branch"},
        {"hubspot", "HubSpot", Category::salesSupport, "person.crop.circle.badge.checkmark"},
        {"salesforce", "Salesforce", Category::salesSupport, "suitcase.fill"},
        {"intercom", "Intercom", Category::salesSupport, "bubble.left.fill"},
        {"zendesk", "Zendesk", Category::salesSupport, "questionmark.bubble.fill"},
        {"stripe", "Stripe", Category::other, "creditcard.fill"},
        {"shopify", "Shopify", Category::other, "bag.fill"},
        {"figma", "Figma", Category::other, "paintbrush.fill"},
    };
    return entries;
}

std::vector<Catalog::ConnectorEntry> ConnectorCatalog::entries(Category category) {
    std::vector<ConnectorEntry> result;
    for (const auto& entry : all())
        if (entry.category == category)
            result.push_back(entry);
    return result;
}

const std::set<std::string, std::less<>>& ConnectorCatalog::wiredIDs() {
    static const std::set<std::string, std::less<>> ids{
        normalized("gmail"), normalized("googlecalendar"), normalized("googledrive")};
    return ids;
}

bool ConnectorCatalog::isWired(std::string_view slug) {
    return wiredIDs().count(normalized(slug)) > 0;
}

std::vector<Catalog::ConnectorEntry> ConnectorCatalog::wiredEntries() {
    std::vector<ConnectorEntry> result;
    for (const auto& entry : all())
        if (isWired(entry.id))
            result.push_back(entry);
    return result;
}

bool ConnectorCatalog::isActiveStatus(std::string_view status) {
    return isActive(status);
}

bool ConnectorCatalog::slugMatches(std::string_view a, std::string_view b) {
    return normalized(a) == normalized(b);
}

std::string ConnectorCatalog::normalized(std::string_view slug) {
    // Slugs are almost always ASCII; they skip the Unicode tables.
    if (std::all_of(slug.begin(), slug.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string kept;
        kept.reserve(slug.size());
        for (const char c : slug) {
            if (c >= 'A' && c <= 'Z')
                kept.push_back(static_cast<char>(c - 'A' + 'a'));
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                kept.push_back(c);
        }
        return kept;
    }
    std::u32string kept;
    for (const char32_t c : text::toCodePoints(text::lowercased(slug))) {
        const auto kind = text::category(c);
        if (kind == text::Category::letter || kind == text::Category::number)
            kept.push_back(c);
    }
    return text::fromCodePoints(kept);
}

State ConnectorCatalog::state(const ConnectorEntry& entry, const ComposioService* service,
                              const std::vector<std::string>& enabledToolkits,
                              const std::vector<ComposioService::Connection>& connections) {
    if (!service)
        return State::notSetUp;
    const auto id = normalized(entry.id);
    for (const auto& connection : connections)
        if (normalized(connection.toolkit.value_or("")) == id && isActive(connection.status))
            return State::connected;
    if (!wiredIDs().count(id))
        return State::notSetUp;
    const bool enabled =
        std::any_of(enabledToolkits.begin(), enabledToolkits.end(),
                    [&](const std::string& slug) { return normalized(slug) == id; });
    return enabled ? State::available : State::notSetUp;
}

Catalog::ConnectorStanding ConnectorCatalog::standing(
    const ConnectorEntry& entry, const ComposioService* service,
    const std::vector<std::string>& enabledToolkits,
    const std::vector<ComposioService::Connection>& connections) {
    const auto current = state(entry, service, enabledToolkits, connections);
    if (current == State::connected)
        return {State::connected, Provenance::answered};
    if (!isWired(entry.id))
        return {State::notSetUp, Provenance::notWired};
    if (!service)
        return {State::notSetUp, Provenance::unreachable};
    return {current, Provenance::answered};
}

std::vector<Catalog::ConnectorStanding> ConnectorCatalog::standings(
    const ComposioService* service, const std::vector<std::string>& enabledToolkits,
    const std::vector<ComposioService::Connection>& connections) {
    std::set<std::string, std::less<>> active;
    std::set<std::string, std::less<>> enabled;
    if (service) {
        for (const auto& connection : connections)
            if (isActive(connection.status))
                active.insert(normalized(connection.toolkit.value_or("")));
        for (const auto& slug : enabledToolkits)
            enabled.insert(normalized(slug));
    }
    std::vector<ConnectorStanding> result;
    result.reserve(all().size());
    for (const auto& entry : all()) {
        const auto id = normalized(entry.id);
        if (service && active.count(id))
            result.emplace_back(State::connected, Provenance::answered);
        else if (!wiredIDs().count(id))
            result.emplace_back(State::notSetUp, Provenance::notWired);
        else if (!service)
            result.emplace_back(State::notSetUp, Provenance::unreachable);
        else
            result.emplace_back(enabled.count(id) ? State::available : State::notSetUp,
                                Provenance::answered);
    }
    return result;
}

}  // namespace velnor
