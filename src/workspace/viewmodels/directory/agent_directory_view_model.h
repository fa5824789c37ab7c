#pragma once

// The agent directory: every installed agent of the workspace grouped by the roster's departments,
// a department filter, a seeded Shuffle, the bulk installation of the published agents with its
// status line, and the profile and passport hand-offs. The page says why it lists nobody: a read
// still running, no workspace mounted for tenant work (installing is then unavailable too), or a
// read that failed (with Retry).

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_agent_pages_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <memory>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

class MainExecutor;
struct AgentBulkInstallPresentation;

// A section header or an agent card, in the order the page lays them out.
struct DirectoryRow {
    QString id;
    int kind = 0;      // AgentDirectoryViewModel::RowKind
    QString title;     // header: the section title; card: the name
    QString subtitle;  // header: the section subtitle; card: the role (may be empty)
    QString memberID;
    bool isAgent = true;
    QString avatarStyle;
    QString avatarURL;
    QString accessibleName;

    const QString& key() const { return id; }
    bool operator==(const DirectoryRow&) const = default;
};

inline const RoleTable<DirectoryRow> kDirectoryRowRoles{
    {"rowKind", &DirectoryRow::kind},        {"title", &DirectoryRow::title},
    {"subtitle", &DirectoryRow::subtitle},   {"memberID", &DirectoryRow::memberID},
    {"isAgent", &DirectoryRow::isAgent},     {"avatarStyle", &DirectoryRow::avatarStyle},
    {"avatarURL", &DirectoryRow::avatarURL}, {"accessibleName", &DirectoryRow::accessibleName},
};

// One line of the page as the lazy grid lays it out: a section header, or up to six cards (the
// rows of kind card, in order, each a map of that row's roles).
struct DirectoryLine {
    QString id;  // the header's, or the line's first card's
    int kind = 0;
    QString title;  // header only
    QString subtitle;
    QVariantList cards;
    bool endsSection = false;  // the last line of cards of a section

    const QString& key() const { return id; }
    bool operator==(const DirectoryLine&) const = default;
};

inline const RoleTable<DirectoryLine> kDirectoryLineRoles{
    {"lineKind", &DirectoryLine::kind},           {"title", &DirectoryLine::title},
    {"subtitle", &DirectoryLine::subtitle},       {"cards", &DirectoryLine::cards},
    {"endsSection", &DirectoryLine::endsSection},
};

struct DepartmentPillRow {
    QString label;
    QString department;  // empty: "All"
    bool selected = false;

    const QString& key() const { return label; }
    bool operator==(const DepartmentPillRow&) const = default;
};

inline const RoleTable<DepartmentPillRow> kDepartmentPillRoles{
    {"label", &DepartmentPillRow::label},
    {"department", &DepartmentPillRow::department},
    {"selected", &DepartmentPillRow::selected},
};

class AgentDirectoryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the agent directory.")
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
    Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
    Q_PROPERTY(QAbstractItemModel* pills READ pills CONSTANT)
    Q_PROPERTY(Content content READ content NOTIFY listingChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY listingChanged)
    Q_PROPERTY(bool showsFilterRow READ showsFilterRow NOTIFY listingChanged)
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY listingChanged)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(bool statusShown READ statusShown NOTIFY installChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY installChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY installChanged)
    Q_PROPERTY(StatusTone statusTone READ statusTone NOTIFY installChanged)
    Q_PROPERTY(QString installText READ installText NOTIFY installChanged)
    Q_PROPERTY(QString installSymbol READ installSymbol NOTIFY installChanged)
    Q_PROPERTY(bool installShowsProgress READ installShowsProgress NOTIFY installChanged)
    Q_PROPERTY(bool installEnabled READ installEnabled NOTIFY installChanged)
    // Why install cannot be pressed ("" when it can); the help text otherwise.
    Q_PROPERTY(QString installUnavailableReason READ installUnavailableReason NOTIFY installChanged)
    // Its reason's "<headline>. <next step>" ("" when it can be pressed).
    Q_PROPERTY(QString installUnavailableHint READ installUnavailableHint NOTIFY installChanged)
    Q_PROPERTY(QString installHelp READ installHelp CONSTANT)

  public:
    enum class RowKind { SectionHeader, AgentCard };
    Q_ENUM(RowKind)
    enum class Content { Loading, Unavailable, Failed, Empty, Listing };
    Q_ENUM(Content)
    enum class StatusTone { Secondary, Success, Partial, Refused };
    Q_ENUM(StatusTone)

    struct Dependencies {
        std::shared_ptr<WorkspaceAgentPagesStore> store;
        // Where the delayed passport of "--passport-slow" waits.
        MainExecutor& executor;
        // "--passport-slow": a passport asked for at launch opens after a delay, fading in.
        bool passportSlow = false;
    };
    static constexpr std::chrono::milliseconds kSlowPassportDelay{2500};
    explicit AgentDirectoryViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~AgentDirectoryViewModel() override;

    QAbstractItemModel* rows() { return &rows_; }
    // The rows in lines: a grid has six columns.
    QAbstractItemModel* lines() { return &lines_; }
    static constexpr int kColumns = 6;
    QAbstractItemModel* pills() { return &pills_; }
    const std::vector<DirectoryRow>& rowValues() const { return rows_.rows(); }
    const std::vector<DepartmentPillRow>& pillValues() const { return pills_.rows(); }
    Content content() const { return content_; }
    QString countText() const;
    bool showsFilterRow() const { return pills_.rowCount() > 0; }
    QVariantMap notice() const;
    static QString loadingText();
    bool statusShown() const;
    QString statusMessage() const;
    QString statusSymbol() const;
    StatusTone statusTone() const;
    QString installText() const;
    QString installSymbol() const;
    bool installShowsProgress() const;
    bool installEnabled() const;
    QString installUnavailableReason() const;
    QString installUnavailableHint() const;
    static QString installHelp();
    bool isSlowPassportPending() const { return slowPassportsPending_ > 0; }

    Q_INVOKABLE void selectDepartment(const QString& department);
    Q_INVOKABLE void shuffle();
    Q_INVOKABLE void installAllAgents();
    Q_INVOKABLE void openProfile(const QString& memberID);
    Q_INVOKABLE void openGallery();
    Q_INVOKABLE void retry();

  signals:
    void listingChanged();
    void installChanged();
    // The delayed passport of "--passport-slow" is about to open: it fades in over this long.
    void passportOpensSlowly(int fadeMs);

  private:
    void refresh();
    void refreshPresented();
    void takePassportHandOff();

    std::shared_ptr<WorkspaceAgentPagesStore> store_;
    bool passportSlow_ = false;
    std::optional<std::string> filter_;
    std::int64_t salt_ = 0;
    // The bulk installation's state (its type keeps the install service's headers out of here).
    std::unique_ptr<AgentBulkInstallPresentation> install_;
    std::uint64_t installGeneration_ = 0;  // a page closed meanwhile drops the answer
    bool wasPresented_ = false;
    Content content_ = Content::Loading;
    bool hadSnapshot_ = false;  // at the last refresh
    bool hadTenant_ = false;    // at the last refresh
    int installedCount_ = 0;
    std::vector<WorkspaceMember> listed_;  // the members behind the card rows
    MainExecutor& executor_;
    // Delayed passports still waiting for their time.
    int slowPassportsPending_ = 0;
    KeyedRowsModel<DirectoryRow> rows_{kDirectoryRowRoles};
    KeyedRowsModel<DirectoryLine> lines_{kDirectoryLineRoles};
    KeyedRowsModel<DepartmentPillRow> pills_{kDepartmentPillRoles};
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
