#pragma once

// The global search overlay: the query (kept in the store), the scope chips, the workspace-scope
// menu, the sectioned results with a cap of three rows per section, and the one highlight that
// the arrow keys move, the pointer moves and Return opens.
//
// Every text from data (names, messages, the query) reaches the view either as plain text or,
// where matches are marked, as markup built here from escaped text; never as raw input.
//
// Keyboard: the search field has the focus when the overlay is shown; Up and Down move the
// highlight without wrapping; Return opens the highlighted row; Escape closes the overlay.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_search_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "core/platform/concurrency/clock.h"
#include "core/stores/workspace/workspace_search.h"
#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/sidebar/channel_mark.h"

namespace velnor {

// What a line of the results list is.
enum class SearchResultKind { header, channel, file, message, member, viewAll };

// One line of the results list: a section header or a selectable row.
struct SearchOverlayRow {
    QString id;  // the result's id ("channel-…", "view-all") or "header-<section>"
    SearchResultKind kind = SearchResultKind::header;
    int flatIndex = -1;  // -1 for headers
    int height = 0;
    QString title;        // plain
    QString titleMarkup;  // escaped, with the matches marked
    QString detail;       // plain
    QString detailMarkup;
    QString trailing;       // plain: member count, owner, role, section count, a message's age
    QString contextMarkup;  // a message's channel name, marked
    QString accessibleName;
    QString symbol;     // a file's symbol, a channel's mark symbol
    QString glyph;      // a channel's emoji
    QString markLabel;  // what a channel's mark says of itself
    ChannelMark::Kind markKind = ChannelMark::Kind::Symbol;  // a channel's mark
    QColor tint;                                             // a file's tile
    QString memberName;
    bool memberIsAgent = false;
    QString memberAvatarStyle;
    QString memberAvatarURL;
    bool showsAgentPill = false;

    const QString& key() const { return id; }
    bool operator==(const SearchOverlayRow&) const = default;
};

// A scope chip (Messages, Channels, ...).
struct SearchScopeRow {
    QString title;
    bool selected = false;

    const QString& key() const { return title; }
    bool operator==(const SearchScopeRow&) const = default;
};

inline const RoleTable<SearchScopeRow> kSearchScopeRoles{
    {"title", &SearchScopeRow::title},
    {"selected", &SearchScopeRow::selected},
};

// An entry of the where-to-search menu: the whole workspace, or the selected channel.
struct SearchPlaceRow {
    bool whole = true;
    QString title;

    bool key() const { return whole; }
    bool operator==(const SearchPlaceRow&) const = default;
};

inline const RoleTable<SearchPlaceRow> kSearchPlaceRoles{
    {"title", &SearchPlaceRow::title},
    {"whole", &SearchPlaceRow::whole},
};

inline const RoleTable<SearchOverlayRow> kSearchResultRoles{
    {"rowId", &SearchOverlayRow::id},
    {"kind", [](const SearchOverlayRow& row) { return QVariant(int(row.kind)); }},
    {"flatIndex", &SearchOverlayRow::flatIndex},
    {"rowHeight", &SearchOverlayRow::height},
    {"title", &SearchOverlayRow::title},
    {"titleMarkup", &SearchOverlayRow::titleMarkup},
    {"detail", &SearchOverlayRow::detail},
    {"detailMarkup", &SearchOverlayRow::detailMarkup},
    {"trailing", &SearchOverlayRow::trailing},
    {"contextMarkup", &SearchOverlayRow::contextMarkup},
    {"accessibleName", &SearchOverlayRow::accessibleName},
    {"symbol", &SearchOverlayRow::symbol},
    {"glyph", &SearchOverlayRow::glyph},
    {"markLabel", &SearchOverlayRow::markLabel},
    {"markKind", [](const SearchOverlayRow& row) { return QVariant(int(row.markKind)); }},
    {"tint", &SearchOverlayRow::tint},
    {"memberName", &SearchOverlayRow::memberName},
    {"memberIsAgent", &SearchOverlayRow::memberIsAgent},
    {"memberAvatarStyle", &SearchOverlayRow::memberAvatarStyle},
    {"memberAvatarURL", &SearchOverlayRow::memberAvatarURL},
    {"showsAgentPill", &SearchOverlayRow::showsAgentPill},
};

class SearchOverlayViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the search overlay.")
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY presentedChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY queryChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QAbstractItemModel* scopes READ scopes CONSTANT)
    Q_PROPERTY(QString scope READ scopeName NOTIFY scopeChanged)
    Q_PROPERTY(QString scopeMenuTitle READ scopeMenuTitle NOTIFY scopeChanged)
    // Each entry: {title, wholeWorkspace}.
    Q_PROPERTY(QAbstractItemModel* scopeMenuEntries READ scopeMenuEntries CONSTANT)
    Q_PROPERTY(QAbstractItemModel* results READ results CONSTANT)
    Q_PROPERTY(bool hasAnyResult READ hasAnyResult NOTIFY resultsChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY activeIndexChanged)
    // The list row (in `results`) of the highlighted result, for scrolling to it; -1 for none.
    Q_PROPERTY(int activeListRow READ activeListRow NOTIFY activeIndexChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyDetail READ emptyDetail CONSTANT)
    Q_PROPERTY(QColor accentFill READ accentFill CONSTANT)
    Q_PROPERTY(QColor accentText READ accentText CONSTANT)

  public:
    // What a results line is: the `kind` role, one look per value.
    enum class ResultKind {
        Header = int(SearchResultKind::header),
        Channel = int(SearchResultKind::channel),
        File = int(SearchResultKind::file),
        Message = int(SearchResultKind::message),
        Member = int(SearchResultKind::member),
        ViewAll = int(SearchResultKind::viewAll),
    };
    Q_ENUM(ResultKind)

    // `clock` tells how long ago a file or a message was, when its row is made.
    explicit SearchOverlayViewModel(std::shared_ptr<WorkspaceSearchStore> store,
                                    const Clock& clock = SystemClock::shared(),
                                    QObject* parent = nullptr);
    ~SearchOverlayViewModel() override;

    bool isPresented() const;
    QString query() const;
    void setQuery(const QString& query);
    bool showsClearButton() const { return !query().isEmpty(); }
    QString title() const;
    QAbstractItemModel* scopes() { return &scopes_; }
    QString scopeName() const;
    QString scopeMenuTitle() const;
    QAbstractItemModel* scopeMenuEntries() { return &places_; }
    const KeyedRowsModel<SearchPlaceRow>& places() const { return places_; }
    QAbstractItemModel* results() { return &model_; }
    const KeyedRowsModel<SearchOverlayRow>& resultRows() const { return model_; }
    bool hasAnyResult() const { return layout_.hasAnyResult; }
    int activeIndex() const { return activeIndex_; }
    int activeListRow() const;
    QString emptyTitle() const;
    QString emptyDetail() const;
    QColor accentFill() const { return QColor::fromRgbF(1.0f, 0.86f, 0.76f); }
    QColor accentText() const { return QColor::fromRgbF(0.55f, 0.31f, 0.15f); }
    // The flat results as the model lays them out (tests, benchmarks).
    const workspace_search::Layout& layout() const { return layout_; }

    Q_INVOKABLE void present();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void clearQuery();
    Q_INVOKABLE void selectScope(const QString& title);
    Q_INVOKABLE void setSearchesWholeWorkspace(bool whole);
    Q_INVOKABLE void moveSelection(int delta);
    Q_INVOKABLE void openActiveResult();
    // The pointer entered a row, or clicked it (then the row's action runs).
    Q_INVOKABLE void hover(int flatIndex);
    Q_INVOKABLE void activate(int flatIndex);

  signals:
    void presentedChanged();
    void queryChanged();
    void scopeChanged();
    void resultsChanged();
    void activeIndexChanged();
    // The search field should take the keyboard focus.
    void focusFieldRequested();

  private:
    // The scope chips and the menu's entries as they are now, then scopeChanged.
    void announceScope();
    std::string trimmedQuery() const;
    void recompute();
    void setActiveIndex(int index);
    void resetForQuery();

    std::shared_ptr<WorkspaceSearchStore> store_;
    const Clock& clock_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    workspace_search::Scope scope_ = workspace_search::Scope::all;
    bool wholeWorkspace_ = true;
    bool showsAll_ = false;
    bool wasPresented_ = false;
    int activeIndex_ = 0;
    std::string lastQuery_;
    workspace_search::Results results_;
    workspace_search::Layout layout_;
    KeyedRowsModel<SearchOverlayRow> model_{kSearchResultRoles};
    KeyedRowsModel<SearchScopeRow> scopes_{kSearchScopeRoles, this};
    KeyedRowsModel<SearchPlaceRow> places_{kSearchPlaceRoles, this};
};

}  // namespace velnor
