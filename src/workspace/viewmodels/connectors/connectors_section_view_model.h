#pragma once

// The connectors page: its conversation with the connector proxy for one workspace and everything
// the page shows from it.
//
// Loading: a reload reads the enabled toolkits and then the user's connections, one after the
// other. Requests made while one runs cause exactly one more. The lists of the last reload in
// which both reads succeeded are kept, so a failed refresh shows them again with the time they
// were verified. Every result is checked against its fence (workspace, service generation and
// reload or connect generation, on screen) when it arrives; retiring the work raises the
// generations, so nothing late touches the page.
//
// Connecting: the proxy answers with the provider's sign-in page, which opens in the browser
// only when it is an https page with a host and no user-info. The attempt then waits for the
// browser to come back to the application; that return only asks for a reload, and the attempt
// counts as done once a reload finds the toolkit's connection ACTIVE.
//
// The host (the secondary pane) says when the page appears and disappears, which workspace it
// shows and whether its tenant is active; selecting and closing a connector go to the host.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/navigation/secondary_focus_types.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/storage/velnor_resource_resolver.h"
#include "core/services/connectors/capability_brand_mark_resolver.h"
#include "core/services/connectors/composio_service.h"
#include "core/services/connectors/connector_gallery.h"
#include "core/services/connectors/connector_gallery_copy.h"
#include "core/services/desktop/platform_services.h"
#include "core/stores/store_support.h"

// Qt after the core: Qt defines `signals` as a macro.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "workspace/viewmodels/connectors/connector_gallery_window.h"
#include "workspace/viewmodels/connectors/connectors_list_models.h"

namespace velnor {

class ConnectorsSectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the connectors section.")

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString answerKind READ answerKind NOTIFY stateChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY stateChanged)
    Q_PROPERTY(QString noticeSymbol READ noticeSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY stateChanged)
    Q_PROPERTY(bool noticeRetry READ noticeRetry NOTIFY stateChanged)
    Q_PROPERTY(QString noticeAccessibleLabel READ noticeAccessibleLabel NOTIFY stateChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY stateChanged)
    Q_PROPERTY(bool isWaitingForBrowser READ isWaitingForBrowser NOTIFY stateChanged)
    Q_PROPERTY(QString selectedFilterID READ selectedFilterID NOTIFY stateChanged)

    Q_PROPERTY(ConnectorChipListModel* chips READ chips CONSTANT)
    Q_PROPERTY(ConnectorStripListModel* strip READ strip CONSTANT)
    Q_PROPERTY(ConnectorGalleryListModel* gallery READ gallery CONSTANT)
    // The gallery's rows placed in its grid, only those on screen.
    Q_PROPERTY(ConnectorGalleryWindow* galleryWindow READ galleryWindow CONSTANT)

    Q_PROPERTY(bool detailVisible READ detailVisible NOTIFY detailChanged)
    Q_PROPERTY(QString detailID READ detailID NOTIFY detailChanged)
    Q_PROPERTY(QString detailName READ detailName NOTIFY detailChanged)
    Q_PROPERTY(QString detailStandingWord READ detailStandingWord NOTIFY detailChanged)
    Q_PROPERTY(QString detailSymbol READ detailSymbol NOTIFY detailChanged)
    Q_PROPERTY(QString detailBrandLabel READ detailBrandLabel NOTIFY detailChanged)
    Q_PROPERTY(QString detailBrandFallbackLabel READ detailBrandFallbackLabel NOTIFY detailChanged)
    Q_PROPERTY(QString detailCloseLabel READ detailCloseLabel NOTIFY detailChanged)
    Q_PROPERTY(ConnectorFieldListModel* detailFields READ detailFields CONSTANT)
    Q_PROPERTY(QString managementNote READ managementNote CONSTANT)
    // The empty gallery's notice (truthStateNoticeMap); empty while the gallery lists anything.
    Q_PROPERTY(QVariantMap noMatchNotice READ noMatchNotice NOTIFY stateChanged)

  public:
    struct Dependencies {
        MainExecutor& executor;
        const Clock& clock;
        std::shared_ptr<HttpTransport> transport;
        // The proxy's configuration, read anew whenever a service is made; none when absent.
        std::function<std::optional<ComposioService::Config>()> configuration;
        ComposioConfig::AccessTokenProvider accessTokens;
        URLOpening& urlOpener;
        // The sign-in page was opened: the browser's return carrying `state` is the one to take.
        std::function<void(std::optional<std::string> state)> awaitCallback = {};
        // The connection no longer waits for the browser (verified, withdrawn or abandoned).
        std::function<void()> callbackSettled = {};
        ConnectorDateFormatter formatDate = defaultConnectorDateFormatter();
        // Which brands have approved artwork, and where the application keeps it.
        const CapabilityBrandMarkResolver& brandMarks = CapabilityBrandMarkResolver::production();
        const VelnorResourceResolver& resources = VelnorResourceResolver::application();
    };

    // What the host is told and asked. Without a selection handler the section keeps its own
    // selection (a page shown without a secondary pane).
    struct Host {
        std::function<void(const ConnectorID&)> select;
        std::function<void(const SecondaryFocusAnchor&)> closeDetail;
        std::function<void()> detailContentReady;
        std::function<void(bool isPresent, bool isVisible, const ConnectorGalleryAnswer&)>
            selectionVisibilityChanged;
        std::function<void(const SecondaryFocusAnchor&)> focusAnchorChanged;
    };

    explicit ConnectorsSectionViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~ConnectorsSectionViewModel() override;

    void setHost(Host host) { host_ = std::move(host); }

    // ---- inputs from the host ----------------------------------------------------------------
    void setWorkspace(std::optional<TenantID<WorkspaceScope>> workspaceID);
    void setTenantActive(bool active);
    void setSelectedConnectorID(std::optional<ConnectorID> id);
    void setTrackedConnectorID(std::optional<ConnectorID> id);
    // Each new token after the first asks the section to focus its search field.
    void setSearchFocusRequest(const Uuid& token);
    // The next token is where requests start from again, not a request: the canvas was made anew.
    void restartSearchFocusRequests() { searchFocusRequest_.reset(); }

    // ---- lifecycle and actions (QML) ---------------------------------------------------------
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void refresh() { scheduleReload(); }
    Q_INVOKABLE void selectFilter(const QString& id);
    Q_INVOKABLE void select(const QString& connectorID);
    Q_INVOKABLE void connect(const QString& toolkit);
    Q_INVOKABLE void expandSection(const QString& sectionID);
    Q_INVOKABLE void closeDetail();
    Q_INVOKABLE void searchFocused();
    // A connector's capsule or row took the keyboard focus.
    Q_INVOKABLE void rowFocused(const QString& connectorID);
    Q_INVOKABLE void detailShown();
    // The browser came back to the application's connector callback.
    Q_INVOKABLE void connectorCallbackArrived();
    // The file URL of the connector's approved mark for the appearance, looked for anew on each
    // call; empty when there is none or the resources do not hold it (the neutral circle shows).
    // Each answer differs from the one before (by its query, which a file read ignores), so an
    // Image given it reads the file again even when the path is the same.
    Q_INVOKABLE QString brandMarkFile(const QString& connectorID, bool dark) const;

    // ---- what QML reads ----------------------------------------------------------------------
    QString query() const { return QString::fromStdString(query_); }
    void setQuery(const QString& query);
    bool isLoading() const { return isLoading_; }
    QString answerKind() const;
    bool hasNotice() const { return notice_.has_value(); }
    QString noticeSymbol() const;
    QString noticeTitle() const;
    bool noticeRetry() const { return notice_ && notice_->retry; }
    // The notice line is heard as one element: its title, then its "Try again" where it has one.
    QString noticeAccessibleLabel() const;
    bool isConnecting() const { return connectInFlight_; }
    bool isWaitingForBrowser() const { return pendingCallback_.has_value(); }
    QString selectedFilterID() const { return QString::fromStdString(filter_.id()); }

    ConnectorChipListModel* chips() const { return chips_; }
    ConnectorStripListModel* strip() const { return strip_; }
    ConnectorGalleryListModel* gallery() const { return gallery_; }
    ConnectorGalleryWindow* galleryWindow() const { return galleryWindow_; }

    bool detailVisible() const { return detail_.has_value(); }
    QString detailID() const;
    QString detailName() const;
    QString detailStandingWord() const;
    QString detailSymbol() const;
    QString detailBrandLabel() const { return detailBrand_.label; }
    QString detailBrandFallbackLabel() const { return detailBrand_.fallbackLabel; }
    QString detailCloseLabel() const;
    ConnectorFieldListModel* detailFields() const { return detailFields_; }
    QString managementNote() const;
    QVariantMap noMatchNotice() const { return noMatchNotice_; }

    // ---- state, for the host and tests -------------------------------------------------------
    ConnectorGalleryAnswer answer() const;
    const ConnectorGalleryPresentation& presentation() const { return presentation_; }
    const std::vector<std::string>& toolkits() const { return toolkits_; }
    const std::vector<ComposioService::Connection>& connections() const { return connections_; }
    bool hasService() const { return service_.has_value(); }
    bool hasLoaded() const { return hasLoaded_; }
    bool hasMessage() const { return hasMessage_; }
    bool hasPartialRead() const { return hasPartialRead_; }
    bool hasConnectMessage() const { return hasConnectMessage_; }
    std::optional<Timestamp> lastVerifiedAt() const { return lastVerifiedAt_; }
    std::optional<std::string> pendingToolkit() const;
    const std::set<std::string>& expandedSections() const { return expandedSections_; }

  signals:
    void queryChanged();
    void stateChanged();
    void detailChanged();
    // Keyboard focus goes to this connector's row (the inspector was closed).
    void focusRowRequested(const QString& connectorID);
    // Keyboard focus goes to the search field.
    void focusSearchRequested();

  private:
    QVariantMap noMatchNotice_;
    struct ReloadFence {
        TenantID<WorkspaceScope> workspaceID;
        std::int64_t serviceGeneration = 0;
        std::int64_t reloadGeneration = 0;
    };
    struct ConnectFence {
        TenantID<WorkspaceScope> workspaceID;
        std::int64_t serviceGeneration = 0;
        std::int64_t connectGeneration = 0;
        bool operator==(const ConnectFence&) const = default;
    };
    struct PendingCallback {
        ConnectFence fence;
        std::string toolkit;
    };
    struct Snapshot {
        std::vector<std::string> toolkits;
        std::vector<ComposioService::Connection> connections;
    };
    template <typename T>
    using Read = std::optional<T>;  // nothing: the read failed

    void makeService(std::optional<TenantID<WorkspaceScope>> workspaceID);
    void scheduleReload();
    void runScheduledReload(std::int64_t serviceGeneration);
    void reload(std::function<void()> done);
    void applyReload(const ReloadFence& fence, Read<std::vector<std::string>> toolkits,
                     Read<std::vector<ComposioService::Connection>> connections);
    void finishReload(const ReloadFence& fence);
    bool isCurrent(const ReloadFence& fence) const;
    bool isCurrent(const ConnectFence& fence) const;
    bool workspaceMatches(const TenantID<WorkspaceScope>& id) const;
    void startConnection(const std::string& toolkit);
    void finishConnect(const ConnectFence& fence, const std::string& toolkit,
                       Read<std::string> authorizationURL);
    void retireAsyncWork(bool dropService, bool clearProjection, bool loadedAfterReset);
    void applyRetainedSnapshotOrEmpty();
    void dropPendingCallback();
    void clearPendingCallbackIfVerified(
        const std::vector<ComposioService::Connection>& connections);

    // Runs `read` on a worker and hands its outcome to `done` on the main thread, unless this
    // view model is gone by then.
    template <typename T, typename ReadFn, typename DoneFn>
    Task<void> startRead(ReadFn read, DoneFn done);

    // Recomputes the gallery, the lists and the inspector from the state, then announces.
    void update();
    void updateDetail(const std::vector<ConnectorGalleryPresentation::Item>& filtered);
    void reportSelectionVisibility(const std::vector<ConnectorGalleryPresentation::Item>& filtered);
    BrandMarkSource brandMark(const CapabilityBrandReference& reference) const;

    Dependencies deps_;
    Host host_;
    StoreMainHopHandle hop_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    // Inputs.
    std::optional<TenantID<WorkspaceScope>> workspaceID_;
    bool tenantActive_ = false;
    std::optional<ConnectorID> selectedConnectorID_;
    std::optional<ConnectorID> trackedConnectorID_;
    std::optional<Uuid> searchFocusRequest_;

    // The conversation with the proxy.
    std::optional<ComposioService> service_;
    std::vector<std::string> toolkits_;
    std::vector<ComposioService::Connection> connections_;
    bool isLoading_ = false;
    bool hasLoaded_ = false;
    bool hasMessage_ = false;
    bool hasConnectMessage_ = false;
    bool hasPartialRead_ = false;
    std::int64_t serviceGeneration_ = 0;
    std::int64_t reloadGeneration_ = 0;
    std::int64_t connectGeneration_ = 0;
    bool reloadScheduled_ = false;
    bool reloadPending_ = false;
    bool connectInFlight_ = false;
    std::optional<Timestamp> lastVerifiedAt_;
    std::optional<Snapshot> lastSuccessfulSnapshot_;
    std::optional<PendingCallback> pendingCallback_;
    bool isMounted_ = false;
    Task<void> reloadTask_;
    Task<void> connectTask_;

    // The page.
    std::string query_;
    ConnectorGalleryFilter filter_;
    std::set<std::string> expandedSections_;
    ConnectorGalleryPresentation presentation_;
    std::optional<ConnectorSectionNotice> notice_;
    std::optional<ConnectorDetailDisplayInput> detail_;
    BrandMarkSource detailBrand_;
    // How many brand-mark URLs were given out: the query that makes each one new.
    mutable quint64 brandMarkReads_ = 0;
    struct SelectionObservation {
        std::optional<ConnectorID> tracked;
        bool isPresent = false;
        bool isVisible = false;
        ConnectorGalleryAnswer answer;
        bool operator==(const SelectionObservation&) const = default;
        std::size_t hashValue() const {
            return Hasher()
                .combine(tracked)
                .combine(isPresent)
                .combine(isVisible)
                .combine(answer)
                .value();
        }
    };
    std::optional<SelectionObservation> lastObservation_;

    ConnectorChipListModel* chips_;
    ConnectorStripListModel* strip_;
    ConnectorGalleryListModel* gallery_;
    ConnectorGalleryWindow* galleryWindow_;
    ConnectorFieldListModel* detailFields_;
};

}  // namespace velnor
