/*
 * Builds the marketplace page's rows from the store and keeps them current. Store events arrive
 * through the bridge: a capability change rebuilds the rows, and a presentation change puts the
 * category back when the page opens. Both paths, like a category the user picks, end in refresh(),
 * which fills the pills, the full card model and the listed subset from the one selected category
 * and then signals. The notice is worked out on demand from the store's closed reason.
 */
#include "workspace/viewmodels/directory/agent_marketplace_view_model.h"

#define VELNOR_CORE_HEADER "core/stores/workspace/agent_marketplace.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <algorithm>

#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"

namespace velnor {

namespace {

// "Action: headline. next step", the one explanation every unavailable control gives.
QString unavailableHelp(const QString& action, AvailabilityReason reason) {
    return action + QStringLiteral(": ") + toQString(headline(reason)) + QStringLiteral(". ") +
           toQString(nextStep(reason));
}

}  // namespace

AgentMarketplaceViewModel::AgentMarketplaceViewModel(
    std::shared_ptr<WorkspaceMarketplaceStore> store, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      selected_(toQString(AgentMarketplace::allCategory)) {
    using K = WorkspaceStoreAspect::Kind;
    // The reason texts are stored in the card rows, so a new reason needs the rows rebuilt;
    // createShown reads the store live and needs only its signal.
    bridge_.on(WorkspaceStoreAspect::of(K::capabilities), [this] {
        refresh();
        emit availabilityChanged();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] { refreshPresented(); });
    bridge_.attach(*store_);
    // Start from the store's real state, or the first event would be compared with the default
    // false.
    wasPresented_ = store_->isMarketplacePresented();
    refresh();
}

AgentMarketplaceViewModel::~AgentMarketplaceViewModel() = default;

AvailabilityReason AgentMarketplaceViewModel::catalogueReason() const {
    // With no closed reason the answer is still notLaunched, so callers need no empty case.
    return store_->closedReason(FeatureKey::agentCatalog).value_or(AvailabilityReason::notLaunched);
}

void AgentMarketplaceViewModel::refreshPresented() {
    const bool now = store_->isMarketplacePresented();
    // An event that leaves this page's flag as it was must not reset the category the user picked.
    if (now == wasPresented_)
        return;
    wasPresented_ = now;
    // A page opened again starts on "All".
    if (now && selected_ != toQString(AgentMarketplace::allCategory)) {
        selected_ = toQString(AgentMarketplace::allCategory);
        refresh();
    }
}

void AgentMarketplaceViewModel::refresh() {
    std::vector<MarketplaceCategoryRow> categories;
    for (const auto title : AgentMarketplace::categories)
        categories.push_back({toQString(title), toQString(title) == selected_});
    categories_.apply(std::move(categories));

    // Adding installs nothing yet: each Add says why it cannot be pressed, and none ever shows
    // a success mark for nothing.
    const auto reason = catalogueReason();
    const auto& entries = store_->agentCatalogue();
    // The result is matched below by address, so entries has to stay a reference and the loop has
    // to bind by reference; a copied entry would never be found and its card would get slot -1.
    const auto listed = AgentMarketplace::filtered(entries, selected_.toStdString());
    std::vector<MarketplaceCardRow> cards;
    listed_.clear();
    for (const auto& entry : entries) {
        // If listed holds the first and third of four entries, in that order, the slots come out
        // as 0, -1, 1, -1.
        const auto at = std::find(listed.begin(), listed.end(), &entry);
        MarketplaceCardRow row{
            .id = toQString(entry.id),
            .slot = at == listed.end() ? -1 : static_cast<int>(at - listed.begin()),
            .name = toQString(entry.name),
            .blurb = toQString(entry.blurb)};
        for (std::size_t i = 0;
             i < std::min(AgentMarketplace::shownToolIcons, entry.toolIcons.size()); ++i)
            row.toolIcons << toQString(entry.toolIcons[i]);
        row.satelliteSeed = row.name + QStringLiteral(" satellite");
        row.addHelp = unavailableHelp(tr("Install %1").arg(row.name), reason);
        row.addHint = toQString(truth_state::unavailableHint(reason));
        // Copied before the move below, which leaves row's strings unspecified.
        if (row.slot >= 0)
            listed_.push_back(row);
        cards.push_back(std::move(row));
    }
    cards_.apply(std::move(cards));
    // Last, because showsNotice() and notice() read listed_, which must be complete by then.
    emit listingChanged();
}

QString AgentMarketplaceViewModel::noticeTitle() const {
    return tr("Agent catalogue \u2014 %1").arg(toQString(headline(catalogueReason())));
}

QString AgentMarketplaceViewModel::noticeMessage() const {
    return toQString(nextStep(catalogueReason()));
}

QVariantMap AgentMarketplaceViewModel::notice() const {
    if (!showsNotice())
        return {};
    return truthStateNoticeMap({.kind = TruthStateKind::unavailable,
                                .title = noticeTitle().toStdString(),
                                .message = noticeMessage().toStdString()});
}

bool AgentMarketplaceViewModel::createShown() const {
    return store_->isAvailable(FeatureKey::agentBuilder);
}

// The reason is fixed rather than read from the store, which lets the property be CONSTANT.
QString AgentMarketplaceViewModel::createHelp() {
    return unavailableHelp(tr("Create agent"), AvailabilityReason::notLaunched);
}

QString AgentMarketplaceViewModel::searchHelp() {
    return unavailableHelp(tr("Search agents"), AvailabilityReason::notLaunched);
}

QString AgentMarketplaceViewModel::notLaunchedHint() {
    return toQString(truth_state::unavailableHint(AvailabilityReason::notLaunched));
}

void AgentMarketplaceViewModel::selectCategory(const QString& title) {
    if (title == selected_)
        return;
    // A title outside the fixed list leaves selection and rows as they were.
    for (const auto category : AgentMarketplace::categories)
        if (toQString(category) == title) {
            selected_ = title;
            refresh();
            return;
        }
}

}  // namespace velnor
