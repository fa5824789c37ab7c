/*
 * Turns the workspace store's state into two button lists, the standard rail and the new-message
 * rail, and turns clicks on them back into store operations. Store changes arrive through bridge_,
 * and its handlers rebuild both lists before they signal QML. Clicks do not touch the lists:
 * activate() and activateNewMessageButton() only call the stores, and the new look comes back
 * through the bridge. The gallery and selection stores may be null, so the paths that use them
 * test for that first.
 */
#include "workspace/viewmodels/shell/icon_rail_view_model.h"

#include <array>

#include "core/navigation/secondary_navigation_router.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

// The text stays as plain literals so that the table can be constexpr; conversion to QString and
// the tr() lookup happen in destinationButtons() on each rebuild.
struct Button {
    RailDestination destination;
    const char* symbol;
    const char* label;
};

// Positions here are used as numbers elsewhere: activate() indexes this table, refreshButtons()
// picks rows 0, 1 and 3 to 6 for the new-message rail, and activateNewMessageButton() passes on 0
// and 3 to 6. Moving or inserting an entry means changing those places too.
constexpr std::array kButtons{
    Button{RailDestination::search, "magnifyingglass", "Search"},
    Button{RailDestination::channels, "tray", "Channels"},
    Button{RailDestination::agents, "point.3.connected.trianglepath.dotted", "Agents"},
    Button{RailDestination::files, "folder", "Files"},
    Button{RailDestination::connectors, "link.badge.plus", "Connectors"},
    Button{RailDestination::plugins, "puzzlepiece.extension", "Plugins and skills"},
    Button{RailDestination::calendar, "calendar", "Calendar"},
    Button{RailDestination::templates, "square.grid.2x2", "Templates"},
};

// The rail's destinations are the store's, in the same order.
static_assert(int(RailDestination::search) == int(WorkspaceRailDestination::search) &&
              int(RailDestination::agents) == int(WorkspaceRailDestination::agents) &&
              int(RailDestination::plugins) == int(WorkspaceRailDestination::plugins) &&
              int(RailDestination::templates) == int(WorkspaceRailDestination::templates));

}  // namespace

IconRailViewModel::IconRailViewModel(std::shared_ptr<WorkspacePresentationStore> store,
                                     std::shared_ptr<WorkspaceOnboardingStore> gallery,
                                     std::shared_ptr<WorkspaceRailStore> selection, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      gallery_(std::move(gallery)),
      selection_(std::move(selection)) {
    using K = WorkspaceStoreAspect::Kind;
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] {
        refreshButtons();
        emit sidebarToggleChanged();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::selection), [this] {
        refreshButtons();
        emit newMessageChanged();
    });
    // The inbox badge sums the channels' unread counts where the workspace offers them.
    bridge_.on(WorkspaceStoreAspect::of(K::channels), [this] {
        refreshButtons();
        emit inboxChanged();
    });
    // inboxChanged is also the notify signal of downloadShown, so this handler makes QML read the
    // Download button's visibility again as well as the badge.
    bridge_.on(WorkspaceStoreAspect::of(K::capabilities), [this] {
        refreshButtons();
        emit inboxChanged();
    });
    // The handlers capture `this`. bridge_ is the last member declared in the class, so it is
    // destroyed first, while the stores and both list models still exist; keep it last.
    bridge_.attach(*store_);
    // Fills both lists from the current state, so that they have rows before the first store
    // change.
    refreshButtons();
}

IconRailViewModel::~IconRailViewModel() = default;

// The store decides which destination is in front (a full page, the secondary pane's destination,
// else the tab) and which overlays are open: a full page over the channel tab is what the rail
// marks, never the tab behind it.
RailPresence IconRailViewModel::presence(RailDestination destination) const {
    const auto& state = store_->state();
    const auto selection =
        selection_
            ? selection_->railSelection()
            : WorkspaceRailSelection::resolve({
                  .isNewMessageSurface = store_->isNewMessageActive(),
                  .tab = state.selectedTab,
                  .isSearchPresented = state.isSearchPresented,
                  .isOnboardingPresented = state.isOnboardingPresented,
                  .secondaryDestination =
                      SecondaryNavigationRouter(store_->tenantPresentation()).activeDestination(),
              });
    // The cast carries only the number across, so both destination enums must keep equal values,
    // which the static_assert above checks at several points. The answer is mapped back by name,
    // so the two presence enums need not agree in order.
    switch (selection.presence(static_cast<WorkspaceRailDestination>(destination))) {
        case WorkspaceRailPresence::selected:
            return RailPresence::selected;
        case WorkspaceRailPresence::open:
            return RailPresence::open;
        case WorkspaceRailPresence::resting:
            break;
    }
    return RailPresence::resting;
}

bool IconRailViewModel::isEnabled(RailDestination destination) const {
    // There is no default case, so a compiler that checks enum switches can point out a new
    // destination that has no rule here. The final return covers a value outside the enum and
    // leaves such a button disabled.
    switch (destination) {
        case RailDestination::search:
        case RailDestination::channels:
        case RailDestination::files:
        case RailDestination::calendar:
            return true;
        case RailDestination::templates:
            return gallery_ != nullptr;
        case RailDestination::connectors:
        case RailDestination::plugins:
            // Their pages belong to a mounted workspace.
            return store_->tenantPresentation().has_value();
        case RailDestination::agents:
            return true;
    }
    return false;
}

std::vector<RailButtonRow> IconRailViewModel::destinationButtons() const {
    // The same condition isEnabled() applies to Connectors and Plugins, so the hint that asks for
    // an active workspace goes with a disabled button.
    const bool mounted = store_->tenantPresentation().has_value();
    std::vector<RailButtonRow> list;
    for (const auto& button : kButtons) {
        const auto presence = this->presence(button.destination);
        QString hint;
        if (button.destination == RailDestination::connectors)
            hint = mounted ? tr("Browse workspace connectors.")
                           : tr("Open an active workspace to manage connectors.");
        else if (button.destination == RailDestination::plugins)
            hint = mounted ? tr("Browse workspace plugins and skills.")
                           : tr("Open an active workspace to browse plugins and skills.");
        // The symbol doubles as the row's key in the list model, so no two destinations may share
        // one. `inbox` keeps its default of false; refreshButtons() sets it on its own copy.
        list.push_back({
            .id = QString::fromUtf8(button.symbol),
            .symbol = QString::fromUtf8(button.symbol),
            .label = tr(button.label),
            .presence = presence,
            .accessibilityValue = presence == RailPresence::open ? tr("Open") : QString(),
            .enabled = isEnabled(button.destination),
            .hint = hint,
            .chromeAnchor = QStringLiteral("rail-") +
                            toQString(rawValue(
                                static_cast<WorkspaceRailDestination>(button.destination))),
        });
    }
    return list;
}

QString IconRailViewModel::toggleSymbol() const {
    return store_->state().isSidebarCollapsed ? QStringLiteral("sidebar.left")
                                              : QStringLiteral("sidebar.leading");
}

// The label names what a press will do, while toggleValue() names the state now: a collapsed
// sidebar gives "Expand sidebar" and "Sidebar collapsed".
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
    // The index comes from QML, so it is checked before it is cast to an unsigned type; -1 would
    // otherwise become a huge subscript.
    if (index < 0 || index >= static_cast<int>(kButtons.size()))
        return;
    const auto destination = kButtons[static_cast<std::size_t>(index)].destination;
    if (!isEnabled(destination))
        return;
    switch (destination) {
        case RailDestination::search:
            // Search is a toggle: a second press closes the overlay. The sidebar is collapsed on
            // both presses, so closing the search does not bring it back.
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
        case RailDestination::connectors:
            store_->openConnectorsFromRail();
            store_->setSidebarCollapsed(true);
            break;
        case RailDestination::plugins:
            store_->openExtensionsFromRail(ExtensionsTab::plugins);
            store_->setSidebarCollapsed(true);
            break;
        case RailDestination::templates:
            store_->setSidebarCollapsed(true);
            // gallery_ can be used without a test because isEnabled() refuses Templates when it is
            // null, and activate() has returned by then.
            gallery_->presentTemplateGallery();
            break;
        case RailDestination::agents:
            store_->showAgentDirectory();
            store_->setSidebarCollapsed(true);
            break;
        default:
            break;
    }
}

void IconRailViewModel::refreshButtons() {
    auto standard = destinationButtons();
    // The inbox starts as a copy of the Channels row and keeps its symbol and enabled state. Its
    // id, label, presence and anchor are replaced, since it is a different button that stays
    // resting.
    RailButtonRow inbox = standard[1];
    const int unread = inboxUnreadCount();
    inbox.id = QStringLiteral("inbox");
    // A count of 0 still reads "Inbox, 0 unread"; only -1, no count at all, gives the plain label.
    inbox.label = unread < 0 ? tr("Inbox") : tr("Inbox, %1 unread").arg(unread);
    inbox.presence = RailPresence::resting;
    inbox.accessibilityValue = QString();
    inbox.inbox = true;
    inbox.chromeAnchor.clear();
    const RailButtonRow people{.id = QStringLiteral("people"),
                               .symbol = QStringLiteral("person.2"),
                               .label = tr("People"),
                               .enabled = true};
    // On the new-message canvas no destination is selected; Search shows as open while its
    // overlay is up.
    RailButtonRow search = standard[0];
    if (store_->state().isSearchPresented) {
        search.presence = RailPresence::open;
        search.accessibilityValue = tr("Open");
    }
    std::vector<RailButtonRow> buttons{search,      inbox,       people,     standard[3],
                                       standard[4], standard[5], standard[6]};
    // The loop starts at 3 because Search, Inbox and People are already settled. The rows after
    // them are copied from the standard rail and may carry the mark of the tab behind the canvas:
    // with the files tab selected, Files would otherwise show as selected here.
    for (std::size_t i = 3; i < buttons.size(); ++i) {
        buttons[i].presence = RailPresence::resting;
        buttons[i].accessibilityValue = QString();
    }
    newMessageButtons_.apply(std::move(buttons));
    // `standard` is moved from last, after the new-message rows have been copied out of it.
    destinations_.apply(std::move(standard));
}

int IconRailViewModel::inboxUnreadCount() const {
    const auto count = store_->inboxUnreadCount();
    // An absent count becomes -1 so that QML can tell it from a real count of 0.
    return count ? static_cast<int>(*count) : -1;
}

bool IconRailViewModel::downloadShown() const {
    return selection_ && selection_->offersFileDownloads();
}

void IconRailViewModel::download() {
    // Checked again here because QML can invoke this at any time, even if the button was hidden a
    // moment ago. Without a rail store the answer is false and nothing happens.
    if (!downloadShown())
        return;
    store_->selectTab(WorkspaceTab::files);
    store_->setSidebarCollapsed(true);
}

// The new-message rail has Inbox and People where the standard rail has Channels and Agents, so
// only 1 and 2 need their own steps. The other indexes mean the same in both rails: 6 is Calendar
// in each and goes straight to activate().
void IconRailViewModel::activateNewMessageButton(int index) {
    switch (index) {
        case 0:
            activate(0);
            break;
        case 1:
            // Back to the channels, with the sidebar open.
            store_->selectTab(WorkspaceTab::channel);
            store_->setSidebarCollapsed(false);
            break;
        case 2:
            store_->showPeople();
            store_->setSidebarCollapsed(true);
            break;
        case 3:  // Files, Connectors, Plugins and skills, Calendar: the standard rail's steps
        case 4:
        case 5:
        case 6:
            activate(index);
            break;
        default:
            break;
    }
}

void IconRailViewModel::toggleSidebar() {
    // The signal comes before the store call so that directly connected handlers can prepare
    // before the sidebar state changes. Swapping the two lines would announce the toggle after its
    // effect.
    emit sidebarToggleRequested();
    store_->toggleSidebar();
}

}  // namespace velnor
