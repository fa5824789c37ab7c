/*
 * Turns the host's inputs, the proxy's answers and the user's actions into the lists, notice and
 * inspector that the connectors page binds to. Reads go through startRead to a worker and return
 * through the main hop, where a fence decides whether the result still counts before it reaches
 * toolkits_, connections_ or the waiting sign-in. What the page shows is derived from the fields
 * by update(), so a method changes its fields first and calls update() afterwards. A reload or
 * connection attempt starts only while the page is mounted, the tenant is active and a service for
 * the current workspace exists. Losing any of these goes through retireAsyncWork, which resets the
 * shared state in one place.
 */
#include "workspace/viewmodels/connectors/connectors_section_view_model.h"

#include <algorithm>
#include <variant>

#include <QLocale>
#include <QUrl>

#include "core/services/connectors/capability_brand_mark_asset.h"
#include "core/services/connectors/connector_authorization_url.h"
#include "workspace/viewmodels/common/localized_qt_text.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"

namespace velnor {

namespace {

using Item = ConnectorGalleryPresentation::Item;
using Row = ConnectorRowCopy;

// The size is passed along because a string_view need not end in a null character.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The symbol of a neutral mark where the host shows no symbol of the connector's own.
constexpr std::string_view kNeutralMarkSymbol = "puzzlepiece.extension";

// The unavailable case leaves the switch and shares the final return, so a value outside the
// listed ones also reads as Unavailable. Without a default label, a compiler can still warn when a
// standing is added and not handled.
ConnectorStanding::Kind standingKind(Row::DisplayStanding standing) {
    switch (standing) {
        case Row::DisplayStanding::connected:
            return ConnectorStanding::Kind::Connected;
        case Row::DisplayStanding::connectable:
            return ConnectorStanding::Kind::Connectable;
        case Row::DisplayStanding::unavailable:
            break;
    }
    return ConnectorStanding::Kind::Unavailable;
}

}  // namespace

// hop_ is built from deps_.executor, not from the parameter, which has been moved from by then;
// this relies on deps_ being declared before hop_. The list models are children of this object, so
// Qt deletes them with it.
ConnectorsSectionViewModel::ConnectorsSectionViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      deps_(std::move(dependencies)),
      hop_(deps_.executor),
      chips_(new ConnectorChipListModel(this)),
      strip_(new ConnectorStripListModel(this)),
      gallery_(new ConnectorGalleryListModel(this)),
      galleryWindow_(new ConnectorGalleryWindow(this)),
      detailFields_(new ConnectorFieldListModel(this)) {
    // Gives the models and properties their first contents. There is no service yet, so the page
    // starts out with the unavailable answer.
    update();
}

// Late results find the hop closed and `alive_` gone; the workers are never waited for.
ConnectorsSectionViewModel::~ConnectorsSectionViewModel() = default;

// Both callables are moved into the task. `read` runs on the worker and should capture copies of
// what it needs, not this view model. `done` may capture `this`, because it is called from the
// posted step and only while `alive_` still exists.
template <typename T, typename ReadFn, typename DoneFn>
Task<void> ConnectorsSectionViewModel::startRead(ReadFn read, DoneFn done) {
    return Task<void>([hop = hop_.get(), alive = std::weak_ptr<int>(alive_), read = std::move(read),
                       done = std::move(done)](std::stop_token stop) mutable {
        // Starts empty and is filled only if `read` returns, so a throw, whatever its type,
        // reaches `done` as an empty Read.
        Read<T> outcome;
        try {
            outcome = read(stop);
        } catch (...) {
            // The kind of failure never matters here: any failed read counts as failed.
        }
        hop->post([alive, done = std::move(done), outcome = std::move(outcome)]() mutable {
            if (alive.lock())
                done(std::move(outcome));
        });
    });
}

// ---- inputs and lifecycle ------------------------------------------------------------------

void ConnectorsSectionViewModel::makeService(std::optional<TenantID<WorkspaceScope>> workspaceID) {
    service_ = ComposioService::make(workspaceID, deps_.configuration(), deps_.accessTokens,
                                     deps_.transport);
}

// isMounted_ has to be set before scheduleReload(), which returns at once for an unmounted page. A
// service is made only when none is held; since disappear() drops it, coming back to the page
// makes a new one from the configuration of that moment.
void ConnectorsSectionViewModel::appear() {
    isMounted_ = true;
    if (!service_ && tenantActive_)
        makeService(workspaceID_);
    scheduleReload();
    update();
}

void ConnectorsSectionViewModel::disappear() {
    isMounted_ = false;
    // Drops the service and the lists and leaves hasLoaded_ false, so the next appearance counts
    // as unanswered until its own reload finishes.
    retireAsyncWork(true, true, false);
    // The page goes with its content: the next one starts with an empty search, every
    // connector, no section expanded, and reports its selection once again.
    const bool queried = !query_.empty();
    // Emptied before queryChanged is emitted, so whoever reads the query on that signal gets the
    // empty text.
    query_.clear();
    filter_ = ConnectorGalleryFilter();
    expandedSections_.clear();
    lastObservation_.reset();
    if (queried)
        emit queryChanged();
    update();
}

// Deactivation is the one retirement that leaves hasLoaded_ true. answer() reports unavailable in
// this state in any case, since the service is gone, but the flag is also handed to the notice.
void ConnectorsSectionViewModel::setTenantActive(bool active) {
    if (active == tenantActive_)
        return;
    tenantActive_ = active;
    // Becoming active starts nothing until the page appears again or the workspace changes.
    if (!active)
        retireAsyncWork(true, true, true);
    update();
}

void ConnectorsSectionViewModel::setWorkspace(std::optional<TenantID<WorkspaceScope>> workspaceID) {
    if (workspaceID == workspaceID_)
        return;
    workspaceID_ = workspaceID;
    // Has to come before makeService(), because the retirement resets service_ and would otherwise
    // discard the new one. It also raises serviceGeneration_, so the reload scheduled below
    // already belongs to the new generation.
    retireAsyncWork(true, true, false);
    expandedSections_.clear();
    // Off screen or with an inactive tenant, no workspace is passed on, and the scheduleReload()
    // that follows returns without doing anything.
    makeService(isMounted_ && tenantActive_ ? workspaceID_ : std::nullopt);
    scheduleReload();
    update();
}

void ConnectorsSectionViewModel::setSelectedConnectorID(std::optional<ConnectorID> id) {
    if (id == selectedConnectorID_)
        return;
    selectedConnectorID_ = std::move(id);
    update();
}

// The first token only sets the baseline. The sequence A, A, B emits one request, at B; after
// restartSearchFocusRequests() a token C is again just stored.
void ConnectorsSectionViewModel::setSearchFocusRequest(const Uuid& token) {
    const bool asked = searchFocusRequest_ && *searchFocusRequest_ != token;
    searchFocusRequest_ = token;
    if (asked)
        emit focusSearchRequested();
}

// The tracked connector only feeds the visibility report to the host. The inspector and the
// highlighted row follow selectedConnectorID_ instead, and the two may differ.
void ConnectorsSectionViewModel::setTrackedConnectorID(std::optional<ConnectorID> id) {
    if (id == trackedConnectorID_)
        return;
    trackedConnectorID_ = std::move(id);
    update();
}

// ---- reloading -----------------------------------------------------------------------------

bool ConnectorsSectionViewModel::workspaceMatches(const TenantID<WorkspaceScope>& id) const {
    return workspaceID_ && *workspaceID_ == id;
}

// A newer reload raises reloadGeneration_ and so outdates this fence. The tenant is not compared
// here, but deactivating it raises the generations, which has the same effect on fences taken
// before.
bool ConnectorsSectionViewModel::isCurrent(const ReloadFence& fence) const {
    return isMounted_ && workspaceMatches(fence.workspaceID) &&
           fence.serviceGeneration == serviceGeneration_ &&
           fence.reloadGeneration == reloadGeneration_;
}

// The reload generation is left out on purpose of the comparison's job: reloads run while an
// attempt waits for the browser, and they must not outdate it.
bool ConnectorsSectionViewModel::isCurrent(const ConnectFence& fence) const {
    return isMounted_ && workspaceMatches(fence.workspaceID) &&
           fence.serviceGeneration == serviceGeneration_ &&
           fence.connectGeneration == connectGeneration_;
}

void ConnectorsSectionViewModel::scheduleReload() {
    if (!isMounted_ || !tenantActive_ || !service_)
        return;
    // While a reload runs, further requests only set a flag. Two refreshes during one running
    // reload therefore give two reloads in total, not three.
    if (reloadScheduled_) {
        reloadPending_ = true;
        return;
    }
    // Set before the reload starts, because reload() can call its `done` at once, and `done`
    // clears this flag. Set afterwards, it would stay true with nothing running and block later
    // reloads.
    reloadScheduled_ = true;
    runScheduledReload(serviceGeneration_);
}

void ConnectorsSectionViewModel::runScheduledReload(std::int64_t generation) {
    // Cleared before the reload begins, so that a true value in the callback below means a request
    // that came in while this reload was running.
    reloadPending_ = false;
    reload([this, generation] {
        // Comparing the generation keeps a loop from an earlier service from starting another
        // round on behalf of the current one.
        if (reloadPending_ && isMounted_ && tenantActive_ && serviceGeneration_ == generation)
            return runScheduledReload(generation);
        // A retired loop leaves both alone: the retirement has reset them.
        if (serviceGeneration_ == generation) {
            reloadScheduled_ = false;
            reloadTask_ = Task<void>();
        }
    });
}

// `done` is called on the early return, after a first answer that is out of date, and after the
// second read. The scheduling loop depends on it to clear reloadScheduled_, so a new return path
// here must call it too.
void ConnectorsSectionViewModel::reload(std::function<void()> done) {
    if (!service_ || !isMounted_ || !tenantActive_ || !workspaceMatches(service_->workspaceID()))
        return done();
    // Raised before the fence is built, so the fence carries the new number. With the counter
    // going from 4 to 5, a result still fenced with 4 no longer matches.
    ++reloadGeneration_;
    const ReloadFence fence{service_->workspaceID(), serviceGeneration_, reloadGeneration_};
    isLoading_ = true;
    hasMessage_ = false;
    // Shows the loading state before any answer arrives; the lists from before stay in place
    // meanwhile.
    update();

    // The two reads run one after the other; each answer is checked against the fence.
    reloadTask_ = startRead<std::vector<std::string>>(
        [service = *service_](std::stop_token stop) { return service.listEnabledToolkits(stop); },
        [this, fence, done](Read<std::vector<std::string>> toolkits) {
            // The second read is skipped once the first is out of date. finishReload() then leaves
            // the loading state as it is, and `done` lets the loop decide whether to go on.
            if (!isCurrent(fence)) {
                finishReload(fence);
                return done();
            }
            // Runs even when the first read failed, so that applyReload() can tell one failed read
            // from two. The worker gets its own copy of the service, which outlives a reset of
            // service_. Dereferencing service_ relies on the fence just checked: dropping the
            // service raises its generation.
            reloadTask_ = startRead<std::vector<ComposioService::Connection>>(
                [service = *service_](std::stop_token stop) {
                    return service.listConnections(stop);
                },
                [this, fence, done, toolkits = std::move(toolkits)](
                    Read<std::vector<ComposioService::Connection>> connections) mutable {
                    if (isCurrent(fence))
                        applyReload(fence, std::move(toolkits), std::move(connections));
                    finishReload(fence);
                    done();
                });
        });
}

// Takes both lists or neither. If the toolkits arrive and the connections fail, one has a value
// and the other does not, so hasPartialRead_ becomes true; if both fail, it is false. Either way
// the message flag is set and the last verified lists are shown.
void ConnectorsSectionViewModel::applyReload(
    const ReloadFence&, Read<std::vector<std::string>> toolkits,
    Read<std::vector<ComposioService::Connection>> connections) {
    if (toolkits && connections) {
        toolkits_ = *toolkits;
        connections_ = *connections;
        // Moves from the two results, so it has to follow the copies into toolkits_ and
        // connections_. For the same reason the check below is given connections_ and not the
        // result.
        lastSuccessfulSnapshot_ = Snapshot{std::move(*toolkits), std::move(*connections)};
        lastVerifiedAt_ = deps_.clock.now();
        hasPartialRead_ = false;
        clearPendingCallbackIfVerified(connections_);
        return;
    }
    // The list that was read alone is not trusted: both come from the last verified answer.
    hasPartialRead_ = toolkits.has_value() != connections.has_value();
    applyRetainedSnapshotOrEmpty();
    // Together with lastVerifiedAt_ this decides what answer() says: retained if an earlier reload
    // succeeded, failed if none has.
    hasMessage_ = true;
}

void ConnectorsSectionViewModel::finishReload(const ReloadFence& fence) {
    // A superseded reload leaves the loading state to its successor or the retirement.
    if (tenantActive_ && isCurrent(fence)) {
        isLoading_ = false;
        // Means that a reload has ended, not that it succeeded: it is set after a failed one as
        // well.
        hasLoaded_ = true;
    }
    update();
}

// Copies out of the snapshot instead of moving, because the same snapshot has to serve the next
// failure too. Before the first success there is none, and both lists become empty.
void ConnectorsSectionViewModel::applyRetainedSnapshotOrEmpty() {
    if (lastSuccessfulSnapshot_) {
        toolkits_ = lastSuccessfulSnapshot_->toolkits;
        connections_ = lastSuccessfulSnapshot_->connections;
    } else {
        toolkits_.clear();
        connections_.clear();
    }
}

// Runs after each successful reload, whatever caused it, so an ordinary refresh can also end the
// wait. A connection without a toolkit, or with a status that is not active, does not count.
void ConnectorsSectionViewModel::clearPendingCallbackIfVerified(
    const std::vector<ComposioService::Connection>& connections) {
    if (!pendingCallback_ || !tenantActive_ || !isCurrent(pendingCallback_->fence))
        return;
    const bool active = std::any_of(connections.begin(), connections.end(), [&](const auto& c) {
        return c.toolkit && *c.toolkit == pendingCallback_->toolkit &&
               ConnectorCatalog::isActiveStatus(c.status);
    });
    if (active)
        dropPendingCallback();
}

// Ends the running work and resets its state without calling update(), which is left to the
// caller. The calls differ only in loadedAfterReset, the value hasLoaded_ is left with.
void ConnectorsSectionViewModel::retireAsyncWork(bool dropService, bool clearProjection,
                                                 bool loadedAfterReset) {
    if (reloadTask_.isValid())
        reloadTask_.cancel();
    if (connectTask_.isValid())
        connectTask_.cancel();
    reloadTask_ = Task<void>();
    connectTask_ = Task<void>();
    connectInFlight_ = false;
    dropPendingCallback();
    // Cancelling is only a request, so the raised counters are what keep late results out. After
    // switching from workspace A to B and back to A, an old fence matches the workspace again, but
    // its service generation is two behind.
    ++serviceGeneration_;
    ++reloadGeneration_;
    ++connectGeneration_;
    // The old loop sees a changed generation and leaves these flags alone, so they have to be
    // reset here. Otherwise reloadScheduled_ would stay true and the next scheduleReload() would
    // wait for a loop that has ended.
    reloadScheduled_ = reloadPending_ = isLoading_ = hasPartialRead_ = false;
    hasConnectMessage_ = hasMessage_ = false;
    if (dropService)
        service_.reset();
    if (clearProjection) {
        toolkits_.clear();
        connections_.clear();
        lastSuccessfulSnapshot_.reset();
        lastVerifiedAt_.reset();
    }
    hasLoaded_ = loadedAfterReset;
}

// ---- connecting ----------------------------------------------------------------------------

void ConnectorsSectionViewModel::connect(const QString& toolkit) {
    startConnection(toolkit.toStdString());
}

void ConnectorsSectionViewModel::startConnection(const std::string& toolkit) {
    if (connectInFlight_)
        return;  // one attempt at a time
    if (!isMounted_ || !tenantActive_ || !service_ || !workspaceID_ ||
        !workspaceMatches(service_->workspaceID()))
        return;
    // connectInFlight_ covers only the request for the sign-in page, not the time spent in the
    // browser. A new attempt can therefore begin while an earlier one still waits, and it replaces
    // that wait.
    dropPendingCallback();
    const auto generation = ++connectGeneration_;
    const ConnectFence fence{*workspaceID_, serviceGeneration_, generation};
    connectInFlight_ = true;
    hasConnectMessage_ = false;
    connectTask_ = startRead<std::string>(
        [service = *service_, toolkit](std::stop_token stop) {
            return service.initiateConnection(toolkit, stop);
        },
        [this, fence, toolkit, generation](Read<std::string> url) {
            if (isCurrent(fence))
                finishConnect(fence, toolkit, std::move(url));
            // Checked by generation alone, so only the latest attempt clears the flag. A
            // retirement raises the generation and clears the flag itself, so an older answer
            // cannot end the progress shown for a newer attempt.
            if (connectGeneration_ == generation)
                connectInFlight_ = false;
            update();
        });
    update();
}

// A failed request, a refused address and a browser that does not open all end with the same
// message flag. The caller runs update() afterwards.
void ConnectorsSectionViewModel::finishConnect(const ConnectFence& fence,
                                               const std::string& toolkit,
                                               Read<std::string> authorizationURL) {
    if (!authorizationURL) {
        hasConnectMessage_ = true;
        return;
    }
    // Only a real sign-in page is opened: a hostile answer cannot open files or other programs.
    const auto openable = ConnectorAuthorizationURL::openable(*authorizationURL);
    if (!openable) {
        hasConnectMessage_ = true;
        return;
    }
    hasConnectMessage_ = false;
    // The wait is recorded and announced before the browser opens, so that a quick return already
    // finds it. If opening fails, dropPendingCallback() takes both back.
    pendingCallback_ = PendingCallback{fence, toolkit};
    if (deps_.awaitCallback)
        deps_.awaitCallback(ConnectorAuthorizationURL::callbackState(*openable));
    if (!deps_.urlOpener.open(*openable)) {
        dropPendingCallback();
        hasConnectMessage_ = true;
    }
}

// The browser's return is taken only while a connection waits for it, so the link dispatcher
// hears when none waits any more.
void ConnectorsSectionViewModel::dropPendingCallback() {
    if (!pendingCallback_)
        return;
    // Reset before the handler is called, so a handler that asks this object already sees no
    // waiting connection. With the early return above, one wait is settled at most once.
    pendingCallback_.reset();
    if (deps_.callbackSettled)
        deps_.callbackSettled();
}

// If a reload is already running, this queues another. The running one may have read the
// connections before the sign-in was completed, while the queued one reads them after the return.
void ConnectorsSectionViewModel::connectorCallbackArrived() {
    if (!pendingCallback_ || !tenantActive_ || !isCurrent(pendingCallback_->fence))
        return;
    // The return alone proves nothing: a reload must find the connection ACTIVE.
    scheduleReload();
}

std::optional<std::string> ConnectorsSectionViewModel::pendingToolkit() const {
    if (!pendingCallback_)
        return std::nullopt;
    return pendingCallback_->toolkit;
}

// ---- page actions --------------------------------------------------------------------------

void ConnectorsSectionViewModel::setQuery(const QString& query) {
    const auto text = query.toStdString();
    if (text == query_)
        return;
    query_ = text;
    // The query has a signal of its own; the stateChanged sent by update() does not cover that
    // property.
    emit queryChanged();
    update();
}

void ConnectorsSectionViewModel::selectFilter(const QString& id) {
    const auto filter = ConnectorGalleryFilter::fromID(id.toStdString());
    // An id that names no filter is ignored and the current filter stays.
    if (!filter || *filter == filter_)
        return;
    filter_ = *filter;
    update();
}

void ConnectorsSectionViewModel::select(const QString& connectorID) {
    auto id = ConnectorID::parse(connectorID.toStdString());
    if (!id)
        return;  // a non-canonical proxy identity cannot be selected
    // With a handler set, the selection does not change here. It changes when the host calls
    // setSelectedConnectorID(), so a host that declines leaves the inspector as it was.
    if (host_.select)
        return host_.select(*id);
    setSelectedConnectorID(std::move(id));
}

void ConnectorsSectionViewModel::closeDetail() {
    if (!detail_)
        return;
    // Copied, because closing can run update(), which replaces detail_, and the id is still needed
    // for the focus request at the end.
    const auto id = detail_->connectorID;
    const auto anchor = SecondaryFocusAnchor::forRow(SecondaryRowIdentity::connector(id));
    if (host_.closeDetail)
        host_.closeDetail(anchor);
    else
        setSelectedConnectorID(std::nullopt);
    emit focusRowRequested(QString::fromStdString(id.rawValue()));
}

void ConnectorsSectionViewModel::expandSection(const QString& sectionID) {
    // The insert reports whether the section was new, so expanding it twice recomputes once.
    // Sections fold again only when the page disappears or the workspace changes.
    if (expandedSections_.insert(sectionID.toStdString()).second)
        update();
}

void ConnectorsSectionViewModel::searchFocused() {
    if (host_.focusAnchorChanged)
        host_.focusAnchorChanged(SecondaryFocusAnchor::search(SecondarySearchRoot::connectors()));
}

void ConnectorsSectionViewModel::rowFocused(const QString& connectorID) {
    const auto id = ConnectorID::parse(connectorID.toStdString());
    // An id that does not parse is not reported, so the host keeps the anchor it had.
    if (id && host_.focusAnchorChanged)
        host_.focusAnchorChanged(
            SecondaryFocusAnchor::forRow(SecondaryRowIdentity::connector(*id)));
}

void ConnectorsSectionViewModel::detailShown() {
    if (host_.detailContentReady)
        host_.detailContentReady();
}

// ---- what the page shows -------------------------------------------------------------------

ConnectorGalleryAnswer ConnectorsSectionViewModel::answer() const {
    // The order of these checks matters. Without a service or an active tenant, nothing else is
    // considered.
    if (!service_ || !tenantActive_)
        return ConnectorGalleryAnswer::unavailable();
    // Checked before hasLoaded_, which stays true during a refresh; otherwise the old lists would
    // pass as authoritative while new ones are being read. A first load is unanswered, a later one
    // retained with the time of the last success.
    if (isLoading_)
        return lastSuccessfulSnapshot_ && lastVerifiedAt_
                   ? ConnectorGalleryAnswer::retained(*lastVerifiedAt_)
                   : ConnectorGalleryAnswer::unanswered();
    if (!hasMessage_)
        return hasLoaded_ ? ConnectorGalleryAnswer::authoritative()
                          : ConnectorGalleryAnswer::unanswered();
    return lastVerifiedAt_ ? ConnectorGalleryAnswer::retained(*lastVerifiedAt_)
                           : ConnectorGalleryAnswer::failed();
}

QString ConnectorsSectionViewModel::answerKind() const {
    return q(enumName(answer().kind));
}

QString ConnectorsSectionViewModel::noticeSymbol() const {
    return notice_ ? QString::fromStdString(notice_->symbol) : QString();
}

QString ConnectorsSectionViewModel::noticeTitle() const {
    return notice_ ? QString::fromStdString(notice_->title) : QString();
}

QString ConnectorsSectionViewModel::noticeAccessibleLabel() const {
    if (!notice_)
        return {};
    return notice_->retry ? noticeTitle() + QStringLiteral(", Try again") : noticeTitle();
}

QString ConnectorsSectionViewModel::detailID() const {
    return detail_ ? QString::fromStdString(detail_->connectorID.rawValue()) : QString();
}

QString ConnectorsSectionViewModel::detailName() const {
    return detail_ ? QString::fromStdString(detail_->displayName) : QString();
}

QString ConnectorsSectionViewModel::detailStandingWord() const {
    return detail_ ? q(detail_->standingWord()) : QString();
}

QString ConnectorsSectionViewModel::detailSymbol() const {
    return detail_ ? q(kNeutralMarkSymbol) : QString();
}

// Supplies the labels only. The image depends on light or dark appearance and is looked up
// separately by brandMarkFile().
BrandMarkSource ConnectorsSectionViewModel::brandMark(
    const CapabilityBrandReference& reference) const {
    const auto mark = deps_.brandMarks.resolve(reference);
    const std::string locale = QLocale().name().toStdString();
    BrandMarkSource brand;
    brand.fallbackLabel =
        toQString(CapabilityBrandMarkAccessibilityCopy::resolve(mark, false, locale).label);
    // Only an approved mark can be drawn from its image; the view speaks whichever it shows.
    brand.label =
        std::holds_alternative<CapabilityBrandAssetRecord>(mark.content)
            ? toQString(CapabilityBrandMarkAccessibilityCopy::resolve(mark, true, locale).label)
            : brand.fallbackLabel;
    return brand;
}

QString ConnectorsSectionViewModel::brandMarkFile(const QString& connectorID, bool dark) const {
    const std::string id = connectorID.toStdString();
    // Searches the whole presentation, not the filtered rows, so a connector hidden by the search
    // still gets its mark in the inspector.
    for (const auto& item : presentation_.items()) {
        if (item.id != id)
            continue;
        const auto asset = CapabilityBrandMarkAssetLoader::locate(
            deps_.brandMarks.resolve(item.brandReference),
            dark ? CapabilityBrandAppearance::dark : CapabilityBrandAppearance::light,
            deps_.resources);
        if (!asset)
            return {};
        // An Image reads its file only when its source changes.
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(asset->file.string()));
        // The counter is shared by all connectors and rises only when a file was found. Two calls
        // in a row for the same mark end in read=7 and read=8, for example.
        url.setQuery(QStringLiteral("read=%1").arg(++brandMarkReads_));
        return url.toString();
    }
    return {};
}

QString ConnectorsSectionViewModel::detailCloseLabel() const {
    return detail_ ? QString::fromStdString(ConnectorDetailCopy::closeAccessibilityLabel(*detail_))
                   : QString();
}

QString ConnectorsSectionViewModel::managementNote() const {
    return q(ConnectorDetailCopy::managementNote);
}

// Rebuilds everything from the fields on each call and emits stateChanged even if nothing differs.
// The steps build on one another: the answer shapes the presentation, the search and filter narrow
// it, and the partition splits the result between strip and gallery.
void ConnectorsSectionViewModel::update() {
    const auto currentAnswer = answer();
    presentation_ = ConnectorGalleryProjection::presentation(
        service_ ? &*service_ : nullptr, currentAnswer, toolkits_, connections_);
    const auto filtered = ConnectorFilterBar::filteredItems(presentation_, query_, filter_);
    const ConnectedConnectorStripPartition partition(filtered, currentAnswer);

    notice_ = ConnectorSectionCopy::notice({.hasService = service_.has_value(),
                                            .hasPartialRead = hasPartialRead_,
                                            .answer = currentAnswer,
                                            .hasMessage = hasMessage_,
                                            .hasLoaded = hasLoaded_,
                                            .listsEmpty = toolkits_.empty() && connections_.empty(),
                                            .hasConnectMessage = hasConnectMessage_},
                                           deps_.formatDate);

    // Chips.
    const auto counts = ConnectorFilterBar::counts(presentation_, query_);
    std::vector<ConnectorChipRow> chipRows;
    const auto& filters = ConnectorGalleryFilter::ordered();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const bool selected = filters[i] == filter_;
        // counts and filters share their order, so index i means the same filter in both. The
        // counts take the search text into account but not the chosen filter. Where there are
        // none, the chip's count text is empty.
        const auto count = counts ? std::optional((*counts)[i]) : std::nullopt;
        chipRows.push_back(
            {QString::fromStdString(filters[i].id()), q(filters[i].title()),
             count ? QLocale().toString(qulonglong(*count)) : QString(), selected,
             QString::fromStdString(ConnectorFilterBar::accessibilityValue(selected, count))});
    }
    chips_->apply(std::move(chipRows));

    // Strip.
    std::vector<ConnectorStripRow> stripRows;
    for (const auto& item : partition.connected)
        stripRows.push_back({QString::fromStdString(item.id),
                             QString::fromStdString(item.displayName), q(kNeutralMarkSymbol),
                             ConnectorID::parse(item.id).has_value(),
                             QString::fromStdString(item.displayName + ", Connected"),
                             brandMark(item.brandReference)});
    strip_->apply(std::move(stripRows));

    // Gallery: one heading per section, its visible rows, then its overflow row.
    std::vector<ConnectorGalleryRow> rows;
    for (const auto& group : ConnectorGalleryPresentation::sections(partition.remainder)) {
        const auto sectionID = QString::fromStdString(group.id);
        const auto title = QString::fromStdString(group.title);
        ConnectorGalleryRow header;
        // The prefix keeps keys apart when ids coincide: a section and a connector both called
        // "mail" give "header:mail", "row:mail" and "overflow:mail".
        header.key_ = "header:" + sectionID;
        header.kind = QStringLiteral("header");
        header.sectionID = sectionID;
        header.title = title;
        rows.push_back(std::move(header));
        // Used below as the bound for group.items, so it must not exceed the number of items in
        // the section.
        const auto visible = ConnectorSectionCopy::visibleRowCount(
            group, expandedSections_.contains(group.id), query_, selectedConnectorID_);
        for (std::size_t i = 0; i < visible; ++i) {
            const auto& item = group.items[i];
            const auto standing = Row::displayStanding(item);
            // An id that does not parse still gets its row, but that row cannot be selected, has
            // no help text and carries a hint of its own.
            const bool selectable = ConnectorID::parse(item.id).has_value();
            ConnectorGalleryRow row;
            row.key_ = "row:" + QString::fromStdString(item.id);
            row.kind = QStringLiteral("row");
            row.sectionID = sectionID;
            row.connectorID = QString::fromStdString(item.id);
            row.title = QString::fromStdString(item.displayName);
            row.subtitle = q(Row::standingSentence(item, currentAnswer));
            row.standing = standingKind(standing);
            row.stateWord = q(Row::stateWord(standing));
            row.selectable = selectable;
            row.selected = selectedConnectorID_ && selectedConnectorID_->rawValue() == item.id;
            row.accessibilityLabel = QString::fromStdString(Row::accessibilityLabel(item));
            row.accessibilityHint =
                selectable ? QString::fromStdString(Row::accessibilityHint(item, currentAnswer))
                           : q(Row::notCanonicalHint);
            row.help = selectable ? row.subtitle : QString();
            row.connectHelp = QString::fromStdString(Row::connectHelp(item.displayName));
            row.symbol = q(Row::fallbackSystemImage(item.id));
            row.brand = brandMark(item.brandReference);
            // Counts connector rows from 0 in each section; the header is not included.
            row.positionInSection = static_cast<int>(i);
            rows.push_back(std::move(row));
        }
        // With 10 items and 4 visible, hiddenNames holds the 6 from index 4 on, while the symbols
        // and ids cover indexes 4, 5 and 6.
        if (visible < group.items.size()) {
            std::vector<std::string> hiddenNames;
            ConnectorGalleryRow overflow;
            for (std::size_t i = visible; i < group.items.size(); ++i) {
                hiddenNames.push_back(group.items[i].displayName);
                // One check guards both lists, so they stay equally long and an index means the
                // same connector in each.
                if (overflow.overflowSymbols.size() < 3) {
                    overflow.overflowSymbols.push_back(q(kNeutralMarkSymbol));
                    overflow.overflowIDs.push_back(QString::fromStdString(group.items[i].id));
                }
            }
            overflow.key_ = "overflow:" + sectionID;
            overflow.kind = QStringLiteral("overflow");
            overflow.sectionID = sectionID;
            overflow.title =
                QString::fromStdString(ConnectorSectionCopy::overflowTitle(hiddenNames));
            overflow.accessibilityLabel = QString::fromStdString(
                ConnectorSectionCopy::overflowAccessibilityLabel(group.title, hiddenNames.size()));
            rows.push_back(std::move(overflow));
        }
    }
    noMatchNotice_.clear();
    // An empty gallery says "no match" only for an authoritative answer. While loading or after a
    // failure, empty lists do not show that nothing matches.
    if (partition.connected.empty() && partition.remainder.empty() &&
        currentAnswer.isAuthoritative()) {
        const auto noMatch = ConnectorSectionCopy::noMatch(query_, filter_);
        noMatchNotice_ = truthStateNoticeMap(
            {.kind = TruthStateKind::empty, .title = noMatch.title, .message = noMatch.message});
        ConnectorGalleryRow row;
        row.key_ = QStringLiteral("noMatch");
        row.kind = QStringLiteral("noMatch");
        row.title = QString::fromStdString(noMatch.title);
        row.subtitle = QString::fromStdString(noMatch.message);
        rows.push_back(std::move(row));
    }
    gallery_->apply(std::move(rows));
    // Reads the rows back from gallery_, so it has to follow the apply() above.
    galleryWindow_->setGallery(gallery_->rows());

    updateDetail(filtered);
    reportSelectionVisibility(filtered);
    emit stateChanged();
}

void ConnectorsSectionViewModel::updateDetail(const std::vector<Item>&) {
    std::optional<ConnectorDetailDisplayInput> next;
    // Looks through the whole presentation, so the inspector stays open when a search or filter
    // hides the row. If the connector is gone from the presentation, `next` stays empty and the
    // inspector closes.
    if (selectedConnectorID_)
        for (const auto& item : presentation_.items())
            if (item.id == selectedConnectorID_->rawValue()) {
                next = ConnectorDetailDisplayInput::from(item);
                break;
            }
    std::vector<ConnectorFieldRow> fields;
    if (next)
        for (auto& field : ConnectorDetailCopy::fields(
                 *next, ConnectorSectionCopy::detailFreshness(answer(), lastVerifiedAt_),
                 std::nullopt, deps_.formatDate))
            fields.push_back(
                {QString::fromStdString(field.label), QString::fromStdString(field.value)});
    // Applied before the comparison below, because the freshness field depends on the answer and
    // can change while the connector's own details stay equal.
    detailFields_->apply(std::move(fields));
    if (next == detail_)
        return;
    detail_ = std::move(next);
    // Resolved from detail_, since `next` has just been moved from, and before detailChanged, so
    // that readers find the labels matching the new connector.
    detailBrand_ = detail_ ? brandMark(detail_->brandReference) : BrandMarkSource{};
    emit detailChanged();
}

void ConnectorsSectionViewModel::reportSelectionVisibility(const std::vector<Item>& filtered) {
    const auto has = [&](const std::vector<Item>& items) {
        return trackedConnectorID_ &&
               std::any_of(items.begin(), items.end(), [&](const Item& item) {
                   return item.id == trackedConnectorID_->rawValue();
               });
    };
    // Presence is judged on the whole presentation and visibility on the filtered items. A tracked
    // connector hidden by the search gives present true and visible false; with nothing tracked
    // both are false.
    SelectionObservation observation{trackedConnectorID_, has(presentation_.items()), has(filtered),
                                     presentation_.answer()};
    if (lastObservation_ == observation)
        return;
    // Stored before the host is called, so if the host's reaction leads back into update() with
    // the same observation, it is not reported again. It is stored without a tracked connector
    // too, though nothing is reported then.
    lastObservation_ = observation;
    if (observation.tracked && host_.selectionVisibilityChanged)
        host_.selectionVisibilityChanged(observation.isPresent, observation.isVisible,
                                         observation.answer);
}

}  // namespace velnor
