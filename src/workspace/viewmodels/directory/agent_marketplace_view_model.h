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

struct MarketplaceCardRow {
    QString id;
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
    QAbstractItemModel* cards() { return &cards_; }
    const std::vector<MarketplaceCardRow>& cardRows() const { return cards_.rows(); }
    QString selectedCategory() const { return selected_; }
    bool showsNotice() const { return cards_.rowCount() == 0; }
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
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
