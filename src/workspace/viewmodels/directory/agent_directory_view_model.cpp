/*
 * Turns the store's members and installation state into header and card rows, the same rows
 * grouped into grid lines, and the department pills. Store notices, the filter and Shuffle all
 * lead to refresh(), which rebuilds the three models together and then emits listingChanged. The
 * bulk installation keeps its own state behind installChanged, with a generation number that tells
 * whether an answer still counts. The page's coming and going passes through refreshPresented(),
 * which takes a waiting passport request on the way in and resets the page's choices on the way
 * out.
 */
#include "workspace/viewmodels/directory/agent_directory_view_model.h"

#include <QPointer>

#define VELNOR_CORE_HEADER "core/platform/concurrency/main_executor.h"
#include "workspace/viewmodels/common/core_header_access.h"

#define VELNOR_CORE_HEADER "core/stores/workspace/agent_directory_listing.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"

namespace velnor {

namespace {

using Read = WorkspaceAgentPagesStore::InstallationRead;

// The delayed passport comes in with a slow ease-in-out fade, so its arrival can be watched.
constexpr int kSlowPassportFadeMs = 2000;

// "Action: headline. next step", the one explanation every unavailable control gives.
QString unavailableHelp(const QString& action, AvailabilityReason reason) {
    return action + QStringLiteral(": ") + toQString(headline(reason)) + QStringLiteral(". ") +
           toQString(nextStep(reason));
}

// Opens the passport of `member`, or closes any open passport when nobody carries the name.
void openPassportOn(WorkspaceAgentPagesStore& store, const std::optional<WorkspaceMember>& member) {
    // parse() may give nothing, so the opener is checked along with the member: without either
    // one, the call closes instead of opening.
    const auto opener = SecondaryFocusControlID::parse("agent-directory:passport-open");
    if (member && opener)
        (void)store.openAgentPassport(*member, SecondaryPrimaryDestination::agents(), *opener);
    else
        store.closeAgentPassport();
}

// The section is part of the id, so one member under two sections would still have two distinct
// keys. In a flat listing the section is empty and the id reads "card::" and the member's id.
DirectoryRow cardRow(const WorkspaceMember& member, const QString& section) {
    DirectoryRow row;
    row.memberID = toQString(member.id.lowercaseString());
    row.id = QStringLiteral("card:") + section + QLatin1Char(':') + row.memberID;
    row.kind = static_cast<int>(AgentDirectoryViewModel::RowKind::AgentCard);
    row.title = toQString(member.name);
    row.subtitle = toQString(member.role);
    row.isAgent = member.isAgent;
    row.avatarStyle = toQString(enumName(member.avatarStyle));
    row.avatarURL = toQString(member.avatarURL.value_or(""));
    row.accessibleName = AgentDirectoryViewModel::tr("Open passport for %1").arg(row.title);
    return row;
}

// Walks the role table of the rows model, so a card inside a line offers the same names as a row
// does, and a role added to that table appears here too.
QVariantMap cardMap(const DirectoryRow& row) {
    QVariantMap card;
    const auto names = kDirectoryRowRoles.roleNames();
    for (auto role = names.cbegin(); role != names.cend(); ++role)
        card.insert(QString::fromLatin1(role.value()), kDirectoryRowRoles.value(row, role.key()));
    return card;
}

// Each header alone on its line; the cards after it six to a line.
std::vector<DirectoryLine> linesOf(const std::vector<DirectoryRow>& rows) {
    using Kind = AgentDirectoryViewModel::RowKind;
    // A header followed by eight cards gives three lines: the header, six cards, then two cards
    // with endsSection set.
    std::vector<DirectoryLine> lines;
    bool sectioned = false;
    bool open = false;  // the last line takes more cards
    for (const auto& row : rows) {
        if (row.kind == static_cast<int>(Kind::SectionHeader)) {
            // A header closes the section before it, but only if that one has a line of cards to
            // mark.
            if (open)
                lines.back().endsSection = true;
            sectioned = true;
            open = false;
            lines.push_back({row.id, row.kind, row.title, row.subtitle, {}, false});
            continue;
        }
        // `open` is tested first because back() needs a line to exist: in a flat listing the first
        // row is a card and `lines` is still empty.
        if (!open || lines.back().cards.size() == AgentDirectoryViewModel::kColumns) {
            lines.push_back({row.id, static_cast<int>(Kind::AgentCard), {}, {}, {}, false});
            open = true;
        }
        lines.back().cards.push_back(cardMap(row));
    }
    // No header follows the last section, so it is closed here. A flat listing has no sections and
    // its last line stays unmarked.
    if (open && sectioned)
        lines.back().endsSection = true;
    return lines;
}

}  // namespace

AgentDirectoryViewModel::AgentDirectoryViewModel(Dependencies d, QObject* parent)
    : QObject(parent),
      store_(std::move(d.store)),
      passportSlow_(d.passportSlow),
      install_(std::make_unique<AgentBulkInstallPresentation>()),
      executor_(d.executor) {
    using K = WorkspaceStoreAspect::Kind;
    bridge_.on(WorkspaceStoreAspect::of(K::members), [this] { refresh(); });
    bridge_.on(WorkspaceStoreAspect::of(K::agentConversations), [this] {
        refresh();
        emit installChanged();  // whether a tenant is there decides the button
    });
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] {
        refreshPresented();
        // A workspace mounted or gone takes its installations with it, and decides between the
        // notice and the button.
        if (store_->hasInstallationSnapshot() != hadSnapshot_ ||
            store_->hasTenant() != hadTenant_) {
            refresh();
            emit installChanged();
        }
    });
    // The handlers are in place before the bridge attaches. The two calls after it take in what
    // the store already holds, including a page that was presented before this object existed.
    bridge_.attach(*store_);
    refresh();
    refreshPresented();
}

// Defined here because the header only declares AgentBulkInstallPresentation, and unique_ptr needs
// the complete type to delete it.
AgentDirectoryViewModel::~AgentDirectoryViewModel() = default;

void AgentDirectoryViewModel::refreshPresented() {
    const bool now = store_->isAgentDirectoryPresented();
    // Only a change goes further: a repeated notice neither resets the choices nor looks for a
    // passport request, which is taken as the page appears.
    if (now == wasPresented_)
        return;
    wasPresented_ = now;
    if (!now) {
        // The page is gone: its choices start afresh next time and an install still in flight
        // no longer reports here. A delayed passport still opens when its time comes.
        ++installGeneration_;
        filter_.reset();
        salt_ = 0;
        *install_ = {};
        // The filter and the salt take effect only when the rows are built, so the reset needs a
        // rebuild.
        refresh();
        emit installChanged();
        return;
    }
    takePassportHandOff();
}

void AgentDirectoryViewModel::takePassportHandOff() {
    const auto name = store_->directoryPassportAgentName();
    if (!name)
        return;
    std::optional<WorkspaceMember> member;
    for (const auto& m : store_->members())
        if (m.isAgent && m.name == *name) {
            // The first agent with the name wins when several share it; a member who is not an
            // agent is passed over.
            member = m;
            break;
        }
    // Cleared before anything opens and whether or not a member was found, so one request is acted
    // on once.
    store_->setDirectoryPassportAgentName(std::nullopt);
    if (passportSlow_) {
        // A work item of its own, kept whatever the page does meanwhile; it holds the store, so
        // it still opens the passport should this page have been destroyed by then.
        ++slowPassportsPending_;
        QPointer<AgentDirectoryViewModel> guard(this);
        executor_.postAfter(kSlowPassportDelay,
                            [guard, store = store_, member = std::move(member)] {
                                // The fade length is announced before the store is told to open
                                // the passport, so a directly connected listener already has it by
                                // then.
                                if (guard) {
                                    --guard->slowPassportsPending_;
                                    emit guard->passportOpensSlowly(kSlowPassportFadeMs);
                                }
                                // `member` is the copy taken when the request came in. If nobody
                                // matched, it is empty and this closes any open passport after the
                                // same delay.
                                openPassportOn(*store, member);
                            });
        return;
    }
    openPassportOn(*store_, member);
}

void AgentDirectoryViewModel::refresh() {
    const auto installed =
        AgentDirectoryListing::installedRoster(store_->members(), [this](const WorkspaceMember& m) {
            return store_->resolveAgentPassportSubject(m).isResolved();
        });
    // Counted before the department filter: with 30 installed and 4 in the chosen department,
    // countText() still says 30.
    installedCount_ = static_cast<int>(installed.size());

    // Kept so that the presentation handler can tell when either has changed. Below, a snapshot
    // outranks the read's state: once there is one, the page goes on listing through a running or
    // failed read. A failed read without a tenant shows as Unavailable, not Failed.
    hadSnapshot_ = store_->hasInstallationSnapshot();
    hadTenant_ = store_->hasTenant();
    // The loading row only while a read runs: with nothing mounted, or nothing reading the
    // installations, it would spin for good.
    if (hadSnapshot_)
        content_ = installed.empty() ? Content::Empty : Content::Listing;
    else if (store_->installationRead() == Read::reading)
        content_ = Content::Loading;
    else if (hadTenant_ && store_->installationRead() == Read::failed)
        content_ = Content::Failed;
    else
        content_ = Content::Unavailable;  // nothing mounted, or nothing reads the installations

    // Outside Listing both stay empty, and applying them below clears what the models held.
    std::vector<DepartmentPillRow> pills;
    std::vector<DirectoryRow> rows;
    if (content_ == Content::Listing) {
        const auto order = AgentDirectoryListing::departmentOrder(installed);
        if (!order.empty()) {
            // "All" has an empty department, which selectDepartment() turns back into no filter.
            // With no departments there are no pills, and showsFilterRow() hides the row.
            pills.push_back({tr("All"), {}, !filter_});
            for (const auto& name : order)
                pills.push_back({toQString(name), toQString(name), filter_ == name});
        }
        if (const auto sections = AgentDirectoryListing::sections(installed, filter_, salt_)) {
            for (const auto& section : *sections) {
                const auto title = toQString(section.title);
                DirectoryRow header;
                header.id = QStringLiteral("section:") + title;
                header.kind = static_cast<int>(RowKind::SectionHeader);
                header.title = title;
                header.subtitle = toQString(section.subtitle);
                rows.push_back(std::move(header));
                for (const auto& member : section.agents)
                    rows.push_back(cardRow(member, title));
            }
        } else {
            for (const auto& member : AgentDirectoryListing::flatListing(installed, filter_, salt_))
                rows.push_back(cardRow(member, {}));
        }
    }
    // The whole roster, including agents the filter hides, kept for openProfile() to search.
    listed_ = installed;
    pills_.apply(std::move(pills));
    // The lines are built first because the next call moves `rows` away.
    lines_.apply(linesOf(rows));
    rows_.apply(std::move(rows));
    emit listingChanged();
}

QString AgentDirectoryViewModel::countText() const {
    return tr("%1 agents").arg(installedCount_);
}

// Loading, Empty and Listing get an empty map. Only the failed notice has an action, as retry()
// acts in that state alone.
QVariantMap AgentDirectoryViewModel::notice() const {
    if (content_ == Content::Unavailable)
        return truthStateNoticeMap(
            {.kind = TruthStateKind::unavailable,
             .title = tr("Agents \u2014 %1")
                          .arg(toQString(headline(AvailabilityReason::notLaunched)))
                          .toStdString(),
             .message = std::string(nextStep(AvailabilityReason::notLaunched))});
    if (content_ == Content::Failed)
        return truthStateNoticeMap({.kind = TruthStateKind::failed,
                                    .title = tr("Agents couldn't load").toStdString(),
                                    .message = tr("The agents installed in this workspace could "
                                                  "not be read.")
                                                   .toStdString(),
                                    .actionTitle = tr("Retry").toStdString(),
                                    .hasAction = true});
    return {};
}

QString AgentDirectoryViewModel::loadingText() {
    return tr("Loading agents\u2026");
}

bool AgentDirectoryViewModel::statusShown() const {
    return bulkInstallStatus(*install_).has_value();
}

QString AgentDirectoryViewModel::statusMessage() const {
    const auto line = bulkInstallStatus(*install_);
    return line ? toQString(line->message) : QString();
}

QString AgentDirectoryViewModel::statusSymbol() const {
    const auto line = bulkInstallStatus(*install_);
    return line ? toQString(line->symbol) : QString();
}

AgentDirectoryViewModel::StatusTone AgentDirectoryViewModel::statusTone() const {
    const auto line = bulkInstallStatus(*install_);
    // The tone is cast by its number, so StatusTone must list its values in the same order as the
    // line's own tone type.
    return line ? static_cast<StatusTone>(line->tone) : StatusTone::Secondary;
}

QString AgentDirectoryViewModel::installText() const {
    return toQString(bulkInstallButtonLabel(*install_).text);
}

QString AgentDirectoryViewModel::installSymbol() const {
    return toQString(bulkInstallButtonLabel(*install_).symbol);
}

bool AgentDirectoryViewModel::installShowsProgress() const {
    return install_->state == AgentBulkInstallPresentation::State::installing;
}

bool AgentDirectoryViewModel::installEnabled() const {
    return store_->hasTenant() && !installShowsProgress();
}

// This depends on the tenant alone: during an installation the button is disabled too, but the
// reason stays empty and installShowsProgress() tells why.
QString AgentDirectoryViewModel::installUnavailableReason() const {
    if (store_->hasTenant())
        return {};
    return unavailableHelp(tr("Install all agents"), AvailabilityReason::notLaunched);
}

QString AgentDirectoryViewModel::installUnavailableHint() const {
    if (store_->hasTenant())
        return {};
    return toQString(truth_state::unavailableHint(AvailabilityReason::notLaunched));
}

QString AgentDirectoryViewModel::installHelp() {
    return tr("Install every published agent that is missing from this workspace");
}

void AgentDirectoryViewModel::selectDepartment(const QString& department) {
    std::optional<std::string> next;
    if (!department.isEmpty())
        next = department.toStdString();
    // Choosing the selected department again changes nothing; the filter is lifted by the empty
    // department.
    if (next == filter_)
        return;
    filter_ = std::move(next);
    refresh();
}

void AgentDirectoryViewModel::shuffle() {
    // The salt keeps its value between refreshes, so a change in the roster does not by itself ask
    // for a new order.
    ++salt_;
    refresh();
}

void AgentDirectoryViewModel::installAllAgents() {
    // Without a mounted workspace there is nothing to install into.
    if (install_->state == AgentBulkInstallPresentation::State::installing || !store_->hasTenant())
        return;
    *install_ = {AgentBulkInstallPresentation::State::installing, {}};
    emit installChanged();
    // Taken before the store is called, so an answer given during the call still matches. A first
    // press takes 1; closing the page makes it 2, the answer holding 1 is dropped, and the next
    // press takes 3.
    const auto generation = ++installGeneration_;
    QPointer<AgentDirectoryViewModel> guard(this);
    store_->installAllPublishedAgents(
        [guard, generation](WorkspaceAgentBulkInstallOutcome outcome) {
            if (!guard || guard->installGeneration_ != generation)
                return;
            *guard->install_ = AgentBulkInstallPresentation::finished(std::move(outcome));
            emit guard->installChanged();
        });
}

void AgentDirectoryViewModel::openProfile(const QString& memberID) {
    // Compares the same lowercase form that cardRow() put in the row. An id that is no longer
    // listed opens nothing.
    for (const auto& member : listed_)
        if (toQString(member.id.lowercaseString()) == memberID && member.isAgent) {
            store_->setPresentedAgentProfile(member);
            return;
        }
}

void AgentDirectoryViewModel::openGallery() {
    store_->showAvatarGallery();
}

void AgentDirectoryViewModel::retry() {
    if (content_ == Content::Failed)
        store_->retryInstallationRead();
}

}  // namespace velnor
