#pragma once

// The agent marketplace page: the example catalogue as cards, narrowed by category pills, each
// card's Add marking the agent as added on this page only (nothing is installed, stored or kept:
// the marks go when the page is opened again). While the capability snapshot closes the
// catalogue every Add is disabled with the reason. Without a catalogue (production, staging) the
// page shows the unavailable notice instead of cards.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_marketplace_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

struct MarketplaceCategoryRow {
    QString title;
    bool active = false;

    const QString& key() const { return title; }
    bool operator==(const MarketplaceCategoryRow&) const = default;
};

inline const RoleTable<MarketplaceCategoryRow> kMarketplaceCategoryRoles{
    {"title", &MarketplaceCategoryRow::title},
    {"active", &MarketplaceCategoryRow::active},
};

struct MarketplaceCardRow {
    QString id;
    QString name;
    QString blurb;
    QStringList toolIcons;  // at most three
    QString satelliteSeed;  // the small orb over the large one
    bool added = false;     // marked on this page; entries of one name share the mark
    QString addHelp;        // why Add cannot be pressed; empty while it can

    const QString& key() const { return id; }
    bool operator==(const MarketplaceCardRow&) const = default;
};

inline const RoleTable<MarketplaceCardRow> kMarketplaceCardRoles{
    {"entryID", &MarketplaceCardRow::id},
    {"name", &MarketplaceCardRow::name},
    {"blurb", &MarketplaceCardRow::blurb},
    {"toolIcons", &MarketplaceCardRow::toolIcons},
    {"satelliteSeed", &MarketplaceCardRow::satelliteSeed},
    {"added", &MarketplaceCardRow::added},
    {"addHelp", &MarketplaceCardRow::addHelp},
};

class AgentMarketplaceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the agent marketplace.")
    Q_PROPERTY(QAbstractItemModel* categories READ categories CONSTANT)
    Q_PROPERTY(QAbstractItemModel* cards READ cards CONSTANT)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY listingChanged)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY listingChanged)
    // The unavailable notice in place of the cards (truthStateNoticeMap's fields).
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY listingChanged)
    Q_PROPERTY(bool createShown READ createShown NOTIFY availabilityChanged)

  public:
    explicit AgentMarketplaceViewModel(std::shared_ptr<WorkspaceMarketplaceStore> store,
                                       QObject* parent = nullptr);
    ~AgentMarketplaceViewModel() override;

    QAbstractItemModel* categories() { return &categories_; }
    QAbstractItemModel* cards() { return &cards_; }
    const std::vector<MarketplaceCardRow>& cardRows() const { return cards_.rows(); }
    QString selectedCategory() const { return selected_; }
    bool showsNotice() const { return cards_.rowCount() == 0; }
    QString noticeTitle() const;
    QString noticeMessage() const;
    QVariantMap notice() const;
    bool createShown() const;

    Q_INVOKABLE void selectCategory(const QString& title);
    // Marks the entry of that name as added, or no longer added; refused while the catalogue
    // is closed.
    Q_INVOKABLE void toggleAdded(const QString& name);

  signals:
    void listingChanged();
    void availabilityChanged();

  private:
    // Why the catalogue lists nothing: the capability snapshot's reason, else "not yet".
    AvailabilityReason catalogueReason() const;
    void refresh();
    void refreshPresented();

    std::shared_ptr<WorkspaceMarketplaceStore> store_;
    QString selected_;
    QSet<QString> addedNames_;
    bool wasPresented_ = false;
    KeyedRowsModel<MarketplaceCategoryRow> categories_{kMarketplaceCategoryRoles};
    KeyedRowsModel<MarketplaceCardRow> cards_{kMarketplaceCardRoles};
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
