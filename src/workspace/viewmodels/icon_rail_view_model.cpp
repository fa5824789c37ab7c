/*
 * Turns the workspace store's state into the icon rail's buttons and sidebar toggle, and turns
 * presses back into store calls. Apart from the observation, it keeps no state of its own: each
 * getter reads the store afresh, and changed() tells listeners to read again. destinations() lists
 * kButtons in table order and activate() takes a position in that same table, so the index links
 * the two. isEnabled() serves both, so a button drawn as disabled also does nothing when
 * activated.
 */
#include "workspace/viewmodels/workspace_store_access.h"

#include "workspace/viewmodels/icon_rail_view_model.h"

#include <array>

namespace velnor {

namespace {

// One entry of the button table. The texts are string literals, so bare pointers stay valid for
// the whole run and the table can be constexpr.
struct Button {
    RailDestination destination;
    const char* symbol;
    const char* label;
};

// "Agents" draws the people symbol: the icon set has no connected-dots glyph.
constexpr std::array kButtons{
    Button{RailDestination::search, "magnifyingglass", "Search"},
    Button{RailDestination::channels, "tray", "Channels"},
    Button{RailDestination::agents, "person.2", "Agents"},
    Button{RailDestination::files, "folder", "Files"},
    Button{RailDestination::connectors, "link.badge.plus", "Connectors"},
    Button{RailDestination::plugins, "puzzlepiece.extension", "Plugins and skills"},
    Button{RailDestination::calendar, "calendar", "Calendar"},
    Button{RailDestination::templates, "square.grid.2x2", "Templates"},
};

}  // namespace

IconRailViewModel::IconRailViewModel(std::shared_ptr<WorkspaceStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    // The callback captures this, so observation_ belongs to the view model and must not outlive
    // it.
    observation_ = store_->observe([this](const WorkspaceStoreAspect& aspect) {
        using K = WorkspaceStoreAspect::Kind;
        // Other kinds of store change are dropped here. A getter that comes to depend on another
        // kind must have that kind added, or its listeners keep the old value.
        if (aspect.kind == K::presentation || aspect.kind == K::selection)
            Q_EMIT changed();
    });
}

IconRailViewModel::~IconRailViewModel() = default;

// The destination in front: the search overlay over everything, else the selected tab's.
RailPresence IconRailViewModel::presence(RailDestination destination) const {
    // The order of the tests is the precedence, and search wins over any tab. With the channel tab
    // and an expanded sidebar, channels is selected; with the files tab and an expanded sidebar,
    // files is selected and channels is open; with the channel tab and a collapsed sidebar,
    // nothing is selected. An empty optional equals no destination, so that last case falls
    // through to resting.
    const auto& state = store_->state();
    std::optional<RailDestination> selected;
    if (state.isSearchPresented)
        selected = RailDestination::search;
    else if (state.selectedTab == WorkspaceTab::files)
        selected = RailDestination::files;
    else if (state.selectedTab == WorkspaceTab::calendar)
        selected = RailDestination::calendar;
    else if (state.selectedTab == WorkspaceTab::channel && !state.isSidebarCollapsed)
        selected = RailDestination::channels;
    if (selected == destination)
        return RailPresence::selected;
    // The channel list stays open behind the search overlay.
    if (destination == RailDestination::channels && !state.isSidebarCollapsed)
        return RailPresence::open;
    return RailPresence::resting;
}

bool IconRailViewModel::isEnabled(RailDestination destination) const {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new destination. The return after the switch covers values outside the enum.
    switch (destination) {
        case RailDestination::search:
        case RailDestination::channels:
        case RailDestination::files:
        case RailDestination::calendar:
            return true;
        case RailDestination::connectors:
        case RailDestination::plugins:
        case RailDestination::agents:
        case RailDestination::templates:
            // Their pages come with the navigation and directory views; until then, nothing to
            // open.
            return false;
    }
    return false;
}

QVariantList IconRailViewModel::destinations() const {
    const bool mounted = store_->tenantPresentation().has_value();
    QVariantList list;
    for (const auto& button : kButtons) {
        const auto presence = this->presence(button.destination);
        QString hint;
        if (button.destination == RailDestination::connectors)
            hint = mounted ? tr("Browse workspace connectors.")
                           : tr("Open an active workspace to manage connectors.");
        else if (button.destination == RailDestination::plugins)
            hint = mounted ? tr("Browse workspace plugins and skills.")
                           : tr("Open an active workspace to browse plugins and skills.");
        // The presence words are fixed keys and stay untranslated, unlike the label, hint and
        // accessibility value. Only the open state gets an accessibility value.
        list.push_back(QVariantMap{
            {"symbol", QString::fromUtf8(button.symbol)},
            {"label", tr(button.label)},
            {"presence", presence == RailPresence::selected ? "selected"
                         : presence == RailPresence::open   ? "open"
                                                            : "resting"},
            {"accessibilityValue", presence == RailPresence::open ? tr("Open") : QString()},
            {"enabled", isEnabled(button.destination)},
            {"hint", hint},
        });
    }
    return list;
}

QString IconRailViewModel::toggleSymbol() const {
    return store_->state().isSidebarCollapsed ? QStringLiteral("sidebar.left")
                                              : QStringLiteral("sidebar.leading");
}

QString IconRailViewModel::toggleLabel() const {
    return store_->state().isSidebarCollapsed ? tr("Expand sidebar") : tr("Collapse sidebar");
}

QString IconRailViewModel::toggleValue() const {
    return store_->state().isSidebarCollapsed ? tr("Sidebar collapsed") : tr("Sidebar expanded");
}

bool IconRailViewModel::newMessageActive() const {
    return store_->isNewMessageActive();
}

void IconRailViewModel::activate(int index) {
    // The bounds test comes before the cast to size_t, where a negative index would turn into a
    // huge one.
    if (index < 0 || index >= static_cast<int>(kButtons.size()))
        return;
    const auto destination = kButtons[static_cast<std::size_t>(index)].destination;
    if (!isEnabled(destination))
        return;
    switch (destination) {
        case RailDestination::search:
            // The sidebar is collapsed whether this press opens or closes the overlay; only the
            // overlay itself toggles.
            store_->setSidebarCollapsed(true);
            store_->setSearchPresented(!store_->state().isSearchPresented);
            break;
        case RailDestination::channels:
            store_->selectTab(WorkspaceTab::channel);
            store_->setSidebarCollapsed(false);
            break;
        case RailDestination::files:
            store_->selectTab(WorkspaceTab::files);
            store_->setSidebarCollapsed(true);
            break;
        case RailDestination::calendar:
            store_->selectTab(WorkspaceTab::calendar);
            store_->setSidebarCollapsed(true);
            break;
        default:
            break;
    }
}

void IconRailViewModel::toggleSidebar() {
    store_->toggleSidebar();
}

void IconRailViewModel::closeNewMessage() {
    // With no channel selected there is nothing to go back to, and the call does nothing.
    if (const auto& selected = store_->selectedChannelID())
        store_->openChannel(*selected);
}

}  // namespace velnor
