#pragma once

// The agent marketplace page: the example catalogue as cards, narrowed by category pills. Adding
// an agent, creating one and searching do not act yet, so their controls are on the page but
// unavailable, each with the reason; nothing here shows a success that did not happen. Without a
// catalogue (production, staging) the page shows the unavailable notice instead of cards.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_marketplace_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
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

// A card of the catalogue. The page keeps a card for every entry and places those the category
// lists, so that one the category drops fades out where it stood.
struct MarketplaceCardRow {
    QString id;
    int slot = -1;  // its place among the cards the category lists, or -1 while it lists it not
    QString name;
    QString blurb;
    QStringList toolIcons;  // at most three
    QString satelliteSeed;  // the small orb over the large one
    QString addHelp;        // why Add cannot be pressed
    QString addHint;        // its reason's "<headline>. <next step>"

    const QString& key() const { return id; }
    bool operator==(const MarketplaceCardRow&) const = default;
};

inline const RoleTable<MarketplaceCardRow> kMarketplaceCardRoles{
    {"entryID", &MarketplaceCardRow::id},
    {"slot", &MarketplaceCardRow::slot},
    {"name", &MarketplaceCardRow::name},
    {"blurb", &MarketplaceCardRow::blurb},
    {"toolIcons", &MarketplaceCardRow::toolIcons},
    {"satelliteSeed", &MarketplaceCardRow::satelliteSeed},
    {"addHelp", &MarketplaceCardRow::addHelp},
    {"addHint", &MarketplaceCardRow::addHint},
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
    Q_PROPERTY(QString createHelp READ createHelp CONSTANT)
    Q_PROPERTY(QString searchHelp READ searchHelp CONSTANT)
    // Create's and Search's reason, "<headline>. <next step>".
    Q_PROPERTY(QString notLaunchedHint READ notLaunchedHint CONSTANT)

  public:
    explicit AgentMarketplaceViewModel(std::shared_ptr<WorkspaceMarketplaceStore> store,
                                       QObject* parent = nullptr);
    ~AgentMarketplaceViewModel() override;

    QAbstractItemModel* categories() { return &categories_; }
    // Every card, the listed ones with their slot.
    QAbstractItemModel* cards() { return &cards_; }
    // The cards the category lists, in order.
    const std::vector<MarketplaceCardRow>& cardRows() const { return listed_; }
    QString selectedCategory() const { return selected_; }
    bool showsNotice() const { return listed_.empty(); }
    QString noticeTitle() const;
    QString noticeMessage() const;
    QVariantMap notice() const;
    bool createShown() const;
    static QString createHelp();
    static QString searchHelp();
    static QString notLaunchedHint();

    Q_INVOKABLE void selectCategory(const QString& title);

  signals:
    void listingChanged();
    void availabilityChanged();

  private:
    // Why the catalogue cannot add agents: the capability snapshot's reason, else "not yet".
    AvailabilityReason catalogueReason() const;
    void refresh();
    void refreshPresented();

    std::shared_ptr<WorkspaceMarketplaceStore> store_;
    QString selected_;
    bool wasPresented_ = false;
    KeyedRowsModel<MarketplaceCategoryRow> categories_{kMarketplaceCategoryRoles};
    KeyedRowsModel<MarketplaceCardRow> cards_{kMarketplaceCardRoles};
    std::vector<MarketplaceCardRow> listed_;
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
