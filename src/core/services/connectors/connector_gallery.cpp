#include "core/services/connectors/connector_gallery.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "core/foundation/enum_names.h"
#include "core/platform/text/text.h"
#include "core/services/connectors/connector_brand_identity.h"

namespace velnor {

namespace {

using Catalog = ConnectorCatalog;
using Category = Catalog::Category;
using State = Catalog::ConnectorState;
using Provenance = Catalog::ConnectorProvenance;
using Standing = Catalog::ConnectorStanding;
using Item = ConnectorGalleryPresentation::Item;
using Origin = ConnectorGalleryPresentation::Origin;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of the id in the catalogue, by exact comparison.
std::optional<std::size_t> catalogPosition(std::string_view id) {
    static const auto positions = [] {
        std::map<std::string, std::size_t, std::less<>> table;
        const auto& all = Catalog::all();
        for (std::size_t i = 0; i < all.size(); ++i)
            table.emplace(all[i].id, i);  // the first entry of an id wins
        return table;
    }();
    const auto it = positions.find(id);
    if (it == positions.end())
        return std::nullopt;
    return it->second;
}

int provenanceRank(Provenance p) {
    switch (p) {
        case Provenance::answered:
            return 0;
        case Provenance::notWired:
            return 1;
        case Provenance::unreachable:
            break;
    }
    return 2;
}

int stateRank(State s) {
    switch (s) {
        case State::connected:
            return 0;
        case State::available:
            return 1;
        case State::notSetUp:
            break;
    }
    return 2;
}

// -1, 0 or 1 as `a` precedes, ties or follows `b`.
template <typename T>
int compare(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareIdentity(const CapabilityBrandIdentity& a, const CapabilityBrandIdentity& b) {
    if (a.kind() != b.kind())
        return compare(enumName(a.kind()), enumName(b.kind()));
    if (const int c = compare(a.subjectID().stableID(), b.subjectID().stableID()))
        return c;
    const auto& x = a.displayNameSnapshot();
    const auto& y = b.displayNameSnapshot();
    if (!x || !y)
        return x ? 1 : (y ? -1 : 0);
    return compare(*x, *y);
}

int compareReference(const CapabilityBrandReference& a, const CapabilityBrandReference& b) {
    if (a.value.index() != b.value.index())
        return compare(a.value.index(), b.value.index());
    using R = CapabilityBrandReference;
    if (const auto* x = std::get_if<R::Canonical>(&a.value))
        return compareIdentity(x->identity, std::get<R::Canonical>(b.value).identity);
    if (const auto* x = std::get_if<R::MappedAlias>(&a.value)) {
        const auto& y = std::get<R::MappedAlias>(b.value);
        if (const int c = compare(x->aliasID, y.aliasID))
            return c;
        return compareIdentity(x->canonical, y.canonical);
    }
    if (const auto* x = std::get_if<R::UnresolvedAlias>(&a.value))
        return compare(enumName(x->kind), enumName(std::get<R::UnresolvedAlias>(b.value).kind));
    if (const auto* x = std::get_if<R::Proxy>(&a.value)) {
        const auto& y = std::get<R::Proxy>(b.value);
        if (x->kind == y.kind)
            return compare(x->rawID, y.rawID);
        return compare(enumName(x->kind), enumName(y.kind));
    }
    const auto& x = std::get<R::Unknown>(a.value).kind;
    const auto& y = std::get<R::Unknown>(b.value).kind;
    if (!x || !y)
        return x ? 1 : (y ? -1 : 0);
    return compare(enumName(*x), enumName(*y));
}

// Catalogue items before proxy-only ones; catalogue items in catalogue order, the rest by id.
bool stripOrderPrecedes(const Item& a, const Item& b) {
    if (a.origin != b.origin)
        return a.origin == Origin::catalog;
    if (a.origin == Origin::proxyOnly)
        return a.id < b.id;
    return ConnectorGalleryPresentation::catalogIDPrecedes(a.id, b.id);
}

}  // namespace

// ---- presentation ------------------------------------------------------------------------

namespace {

// A standing hashes as its state's and provenance's raw values.
Hasher& combineStanding(Hasher& hasher, const ConnectorCatalog::ConnectorStanding& standing) {
    return hasher.combine(ConnectorCatalog::rawValue(standing.state()))
        .combine(ConnectorCatalog::rawValue(standing.provenance()));
}

}  // namespace

std::size_t ConnectorGalleryAnswer::hashValue() const {
    Hasher hasher;
    hasher.combine(static_cast<int>(kind));
    if (kind == Kind::retained)
        hasher.combine(verifiedAt);
    return hasher.value();
}

std::size_t ConnectorGalleryPresentation::CatalogInput::hashValue() const {
    Hasher hasher;
    hasher.combine(entry.id)
        .combine(entry.name)
        .combine(ConnectorCatalog::rawValue(entry.category))
        .combine(entry.systemImageName);
    return combineStanding(hasher, standing).value();
}

std::size_t ConnectorGalleryPresentation::ProxyInput::hashValue() const {
    Hasher hasher;
    hasher.combine(slug);
    return combineStanding(hasher, standing).value();
}

std::size_t ConnectorGalleryPresentation::Item::hashValue() const {
    Hasher hasher;
    hasher.combine(id).combine(displayName);
    // An absent category is a 0 marker; a present one a 1 marker and its raw value.
    hasher.combine(category.has_value() ? 1 : 0);
    if (category)
        hasher.combine(ConnectorCatalog::rawValue(*category));
    hasher.combine(rawValue(origin));
    return combineStanding(hasher, standing).combine(brandReference).value();
}

std::size_t ConnectorGalleryFilter::hashValue() const {
    Hasher hasher;
    hasher.combine(static_cast<int>(kind));
    if (kind == Kind::category)
        hasher.combine(ConnectorCatalog::rawValue(category));
    return hasher.value();
}

std::string_view ConnectorGalleryPresentation::rawValue(Origin origin) {
    return origin == Origin::catalog ? "catalog" : "proxyOnly";
}

std::optional<Origin> ConnectorGalleryPresentation::originFromRawValue(std::string_view raw) {
    if (raw == "catalog")
        return Origin::catalog;
    if (raw == "proxyOnly")
        return Origin::proxyOnly;
    return std::nullopt;
}

bool ConnectorGalleryPresentation::catalogIDPrecedes(std::string_view a, std::string_view b) {
    if (Catalog::all().empty())
        return a < b;
    const auto x = catalogPosition(a);
    const auto y = catalogPosition(b);
    if (x && y)
        return *x < *y;
    if (x || y)
        return x.has_value();
    return a < b;
}

std::string ConnectorGalleryPresentation::capitalizedWords(std::string_view text) {
    const auto isBreak = [](char32_t c) {
        return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C ||
               c == 0x85 || c == 0x2028 || c == 0x2029;
    };
    if (isAscii(text)) {
        std::string result(text);
        bool wordStart = true;
        for (char& c : result) {
            if (isBreak(static_cast<char32_t>(c))) {
                wordStart = true;
                continue;
            }
            c = wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A')
                                                  : (wordStart ? c : asciiLower(c));
            wordStart = false;
        }
        return result;
    }
    std::string result;
    std::u32string word;
    const auto flush = [&] {
        if (word.empty())
            return;
        result += text::uppercased(text::fromCodePoints(word.substr(0, 1)));
        result += text::lowercased(text::fromCodePoints(word.substr(1)));
        word.clear();
    };
    for (const char32_t c : text::toCodePoints(text)) {
        if (isBreak(c)) {
            flush();
            result += text::fromCodePoints(std::u32string(1, c));
        } else {
            word.push_back(c);
        }
    }
    flush();
    return result;
}

ConnectorGalleryPresentation::ConnectorGalleryPresentation(ConnectorGalleryAnswer answer,
                                                           std::vector<CatalogInput> catalog,
                                                           std::vector<ProxyInput> proxyOnly)
    : answer_(answer) {
    std::set<std::string, std::less<>> seen;
    std::stable_sort(catalog.begin(), catalog.end(),
                     [](const CatalogInput& a, const CatalogInput& b) {
                         return catalogIDPrecedes(a.entry.id, b.entry.id);
                     });
    items_.reserve(catalog.size() + proxyOnly.size());
    for (auto& input : catalog) {
        if (!seen.insert(input.entry.id).second)
            continue;
        items_.push_back(Item{input.entry.id, input.entry.name, input.entry.category,
                              Origin::catalog, input.standing,
                              ConnectorBrandIdentity::reference(input.entry)});
    }
    std::stable_sort(proxyOnly.begin(), proxyOnly.end(),
                     [](const ProxyInput& a, const ProxyInput& b) { return a.slug < b.slug; });
    for (auto& input : proxyOnly) {
        // Trimming only decides blankness: the id and the name keep the slug as reported.
        if (text::trimmed(input.slug).empty() || !seen.insert(input.slug).second)
            continue;
        items_.push_back(Item{input.slug, capitalizedWords(input.slug), std::nullopt,
                              Origin::proxyOnly, input.standing,
                              ConnectorBrandIdentity::reference(std::optional(input.slug))});
    }
}

std::vector<ConnectorGalleryPresentation::Group> ConnectorGalleryPresentation::sections(
    const std::vector<Item>& items) {
    std::vector<Group> groups;
    for (const Category category : Catalog::allCategories) {
        Group group{
            std::string(Catalog::rawValue(category)), std::string(Catalog::title(category)), {}};
        for (const auto& item : items)
            if (item.origin == Origin::catalog && item.category == category)
                group.items.push_back(item);
        if (!group.items.empty())
            groups.push_back(std::move(group));
    }
    Group proxy{std::string(proxyOnlyGroupID), std::string(proxyOnlyGroupTitle), {}};
    for (const auto& item : items)
        if (item.origin == Origin::proxyOnly)
            proxy.items.push_back(item);
    if (!proxy.items.empty())
        groups.push_back(std::move(proxy));
    return groups;
}

// ---- filter ----------------------------------------------------------------------------

const std::array<ConnectorGalleryFilter, 11>& ConnectorGalleryFilter::ordered() {
    static const std::array<ConnectorGalleryFilter, 11> filters{
        all(),
        connected(),
        available(),
        unavailable(),
        of(Category::emailCalendar),
        of(Category::files),
        of(Category::docsNotes),
        of(Category::chat),
        of(Category::workTracking),
        of(Category::salesSupport),
        of(Category::other),
    };
    return filters;
}

std::optional<ConnectorGalleryFilter> ConnectorGalleryFilter::fromID(std::string_view id) {
    for (const auto& filter : ordered())
        if (filter.id() == id)
            return filter;
    return std::nullopt;
}

std::string ConnectorGalleryFilter::id() const {
    switch (kind) {
        case Kind::all:
            return "state:all";
        case Kind::connected:
            return "state:connected";
        case Kind::available:
            return "state:available";
        case Kind::unavailable:
            return "state:unavailable";
        case Kind::category:
            break;
    }
    return "category:" + std::string(Catalog::rawValue(category));
}

std::string_view ConnectorGalleryFilter::title() const {
    switch (kind) {
        case Kind::all:
            return "All";
        case Kind::connected:
            return "Connected";
        case Kind::available:
            return "Available";
        case Kind::unavailable:
            return "Unavailable";
        case Kind::category:
            break;
    }
    return Catalog::title(category);
}

bool ConnectorGalleryFilter::passes(const Item& item) const {
    const bool isConnected = item.standing.state() == State::connected;
    switch (kind) {
        case Kind::all:
            return true;
        case Kind::connected:
            return isConnected;
        case Kind::available:
            return item.standing.isConnectEnabled();
        case Kind::unavailable:
            return !isConnected && !item.standing.isConnectEnabled();
        case Kind::category:
            break;
    }
    return item.category == category;
}

ConnectorGalleryQuery::ConnectorGalleryQuery(std::string_view typed)
    : trimmed_(text::trimmed(typed)), needle_(trimmed_) {}

bool ConnectorGalleryQuery::matches(const Item& item) const {
    return needle_.empty() || needle_.foundIn(item.displayName) || needle_.foundIn(item.id);
}

std::vector<Item> ConnectorFilterBar::filteredItems(
    const ConnectorGalleryPresentation& presentation, std::string_view query,
    const ConnectorGalleryFilter& filter) {
    const ConnectorGalleryQuery prepared(query);
    std::vector<Item> result;
    for (const auto& item : presentation.items())
        if (filter.passes(item) && prepared.matches(item))
            result.push_back(item);
    return result;
}

std::optional<std::array<std::size_t, 11>> ConnectorFilterBar::counts(
    const ConnectorGalleryPresentation& presentation, std::string_view query) {
    if (!presentation.answer().isAuthoritative())
        return std::nullopt;
    const ConnectorGalleryQuery prepared(query);
    const auto& filters = ConnectorGalleryFilter::ordered();
    std::array<std::size_t, 11> result{};
    for (const auto& item : presentation.items()) {
        if (!prepared.matches(item))
            continue;
        for (std::size_t i = 0; i < filters.size(); ++i)
            if (filters[i].passes(item))
                ++result[i];
    }
    return result;
}

std::string ConnectorFilterBar::accessibilityValue(bool isSelected,
                                                   std::optional<std::size_t> count) {
    std::string value = isSelected ? "Selected" : "Not selected";
    if (count)
        value += ", " + std::to_string(*count) + (*count == 1 ? " connector" : " connectors");
    return value;
}

// ---- connected strip -------------------------------------------------------------------

bool ConnectedConnectorStripPartition::brandReferencePrecedes(const CapabilityBrandReference& a,
                                                              const CapabilityBrandReference& b) {
    return compareReference(a, b) < 0;
}

bool ConnectedConnectorStripPartition::duplicateWinnerPrecedes(const Item& a, const Item& b) {
    const bool aConnected = a.standing.state() == State::connected;
    const bool bConnected = b.standing.state() == State::connected;
    if (aConnected != bConnected)
        return aConnected;
    if (const int c = compare(provenanceRank(a.standing.provenance()),
                              provenanceRank(b.standing.provenance())))
        return c < 0;
    if (a.origin != b.origin)
        return a.origin == Origin::catalog;
    if (const int c = compare(stateRank(a.standing.state()), stateRank(b.standing.state())))
        return c < 0;
    if (const int c = compare(a.displayName, b.displayName))
        return c < 0;
    const auto categoryText = [](const Item& item) {
        return item.category ? Catalog::rawValue(*item.category) : std::string_view();
    };
    if (const int c = compare(categoryText(a), categoryText(b)))
        return c < 0;
    return compareReference(a.brandReference, b.brandReference) < 0;
}

ConnectedConnectorStripPartition::ConnectedConnectorStripPartition(
    const std::vector<Item>& items, const ConnectorGalleryAnswer& answer) {
    std::unordered_map<std::string, Item> byID;
    byID.reserve(items.size());
    for (const auto& item : items) {
        auto [it, inserted] = byID.try_emplace(item.id, item);
        if (!inserted && duplicateWinnerPrecedes(item, it->second))
            it->second = item;
    }
    for (auto& [id, item] : byID) {
        if (answer.isAuthoritative() && item.standing.state() == State::connected)
            connected.push_back(std::move(item));
        else
            remainder.push_back(std::move(item));
    }
    std::stable_sort(connected.begin(), connected.end(), stripOrderPrecedes);
    std::stable_sort(remainder.begin(), remainder.end(), stripOrderPrecedes);
}

// ---- projection ------------------------------------------------------------------------

ConnectorGalleryPresentation ConnectorGalleryProjection::presentation(
    const ComposioService* service, const ConnectorGalleryAnswer& answer,
    const std::vector<std::string>& enabledToolkits,
    const std::vector<ComposioService::Connection>& connections) {
    using K = ConnectorGalleryAnswer::Kind;
    const bool answered = answer.kind == K::authoritative || answer.kind == K::retained;
    const ComposioService* asked = answered ? service : nullptr;

    // Each entry sees only the toolkits and connections that name its id exactly, so a slug in
    // another letter case counts as a toolkit of its own.
    std::unordered_map<std::string_view, std::vector<std::string>> toolkitsByID;
    std::unordered_map<std::string_view, std::vector<ComposioService::Connection>> connectionsByID;
    for (const auto& slug : enabledToolkits)
        if (catalogPosition(slug))
            toolkitsByID[slug].push_back(slug);
    for (const auto& connection : connections)
        if (connection.toolkit && catalogPosition(*connection.toolkit))
            connectionsByID[*connection.toolkit].push_back(connection);

    static const std::vector<std::string> noToolkits;
    static const std::vector<ComposioService::Connection> noConnections;
    std::vector<ConnectorGalleryPresentation::CatalogInput> catalog;
    catalog.reserve(Catalog::all().size());
    for (const auto& entry : Catalog::all()) {
        const auto t = toolkitsByID.find(entry.id);
        const auto c = connectionsByID.find(entry.id);
        Standing standing =
            Catalog::standing(entry, asked, t == toolkitsByID.end() ? noToolkits : t->second,
                              c == connectionsByID.end() ? noConnections : c->second);
        // Enabled in a past answer is no offer now; connected in it stays connected.
        if (answer.kind == K::retained && standing.state() == State::available)
            standing = Standing(State::notSetUp, Provenance::unreachable);
        catalog.push_back({entry, standing});
    }
    return ConnectorGalleryPresentation(answer, std::move(catalog),
                                        proxyOnlyInputs(enabledToolkits, connections));
}

std::vector<ConnectorGalleryPresentation::ProxyInput> ConnectorGalleryProjection::proxyOnlyInputs(
    const std::vector<std::string>& enabledToolkits,
    const std::vector<ComposioService::Connection>& connections) {
    std::vector<std::string> connectedSlugs;
    std::set<std::string, std::less<>> connectedSet;
    for (const auto& connection : connections)
        if (connection.toolkit && !connection.toolkit->empty() &&
            Catalog::isActiveStatus(connection.status)) {
            connectedSlugs.push_back(*connection.toolkit);
            connectedSet.insert(*connection.toolkit);
        }
    std::vector<ConnectorGalleryPresentation::ProxyInput> result;
    std::set<std::string, std::less<>> taken;
    const auto take = [&](const std::string& slug) {
        if (slug.empty() || catalogPosition(slug) || !taken.insert(slug).second)
            return;
        result.push_back({slug, connectedSet.contains(slug)
                                    ? Standing(State::connected, Provenance::answered)
                                    : Standing(State::notSetUp, Provenance::notWired)});
    };
    for (const auto& slug : connectedSlugs)
        take(slug);
    for (const auto& slug : enabledToolkits)
        take(slug);
    return result;
}

}  // namespace velnor
