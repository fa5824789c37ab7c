/*
 * Turns the store's mounted agent into the lists, texts and colours of a passport page. Store
 * announcements drive it: a change of presentation or selection reaches adoptAgent, which swaps
 * the agent, its message action and its tab and then refills the caches, while narrower changes go
 * straight to the refresh method they concern. The refresh methods read the statistics, keep the
 * results that getters need later (the grid, its summary, the skill rows, the feed) and hand
 * finished rows to the list models. The agent may be absent at any time, so getters test for it
 * before they read statistics. Actions such as closing or attaching a skill go to the store, and
 * the page follows when the store announces the change.
 */
#include "workspace/viewmodels/passport/agent_passport_view_model.h"

#include <utility>

#include <cmath>
#include <unordered_map>

#include "core/agents/agent_org_catalog.h"
#include "core/design/agent_identity_tint.h"
#include "core/foundation/enum_names.h"
#include "core/platform/text/date_time_format.h"
#include "core/platform/text/plural_text.h"
#include "core/services/agents/agent_authorization_presentation.h"
#include "core/services/agents/agent_readiness_chip.h"
#include "workspace/viewmodels/common/capability_gate_presentation.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"
#include "workspace/viewmodels/design/appearance_controller.h"

namespace velnor {

namespace {

using K = WorkspaceStoreAspect::Kind;
// Shown for a figure that has no agent or no source, so that a missing value is not read as zero.
const QString kDash = QStringLiteral("\u2014");
// The order is a contract: tabPage casts a position in this list to TabPage, and the first entry
// is the fallback for an unknown name. These strings are also what selectTab compares with, so
// they work as keys as well as labels.
const QStringList kTabs{QStringLiteral("Overview"), QStringLiteral("Skills"),
                        QStringLiteral("Auths"), QStringLiteral("Memory")};

// Passes the length explicitly, so a view into the middle of a longer string converts correctly
// without a terminator.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Folds the section kinds into fewer words: forbidden and reauthenticationRequired both become
// "denied", and notAuthoritative reads as "unavailable". The switch has no default, so a compiler
// that checks enums can point out a new kind; the last return serves values outside the enum.
QString noticeKind(AgentAuthorizationPresentation::Section::Kind kind) {
    using SK = AgentAuthorizationPresentation::Section::Kind;
    switch (kind) {
        case SK::loading:
            return QStringLiteral("loading");
        case SK::listed:
            return QStringLiteral("listed");
        case SK::empty:
            return QStringLiteral("empty");
        case SK::unavailable:
        case SK::notAuthoritative:
            return QStringLiteral("unavailable");
        case SK::forbidden:
        case SK::reauthenticationRequired:
            return QStringLiteral("denied");
        case SK::offline:
            return QStringLiteral("offline");
        case SK::stale:
            return QStringLiteral("degraded");
        case SK::failed:
            return QStringLiteral("failed");
    }
    return QStringLiteral("unavailable");
}

// The state has three values: an unset `known` is a question mark, true a check and false a slash.
// The optional is tested before it is dereferenced, so that "not known" is never drawn as "no".
QString chipIcon(const AgentReadinessState& state) {
    if (!state.known)
        return QStringLiteral("questionmark.circle");
    return *state.known ? QStringLiteral("checkmark.circle") : QStringLiteral("slash.circle");
}

QString statusIcon(AgentRunRecord::Status status) {
    switch (status) {
        case AgentRunRecord::Status::running:
            return QStringLiteral("circle.dotted");
        case AgentRunRecord::Status::completed:
            return QStringLiteral("checkmark.circle.fill");
        case AgentRunRecord::Status::cancelled:
            return QStringLiteral("circle");
        case AgentRunRecord::Status::failed:
            return QStringLiteral("exclamationmark.circle.fill");
    }
    return {};
}

}  // namespace

// The match is exact and case-sensitive: "Skills" is kept, while "skills" or an empty string gives
// "Overview".
QString AgentPassportViewModel::initialTabFor(const QString& requested) {
    return kTabs.contains(requested) ? requested : kTabs.front();
}

// "Auths" stands at position 2 and gives the page with value 2. indexOf answers -1 for a name not
// in the list, which the clamp turns into the first page.
AgentPassportViewModel::TabPage AgentPassportViewModel::tabPage() const {
    return TabPage(std::max<qsizetype>(0, kTabs.indexOf(tab_)));
}

std::vector<PassportListRow> skillListRows(const std::vector<PassportSkillRow>& skills) {
    std::vector<PassportListRow> rows;
    rows.reserve(skills.size());
    // A skill listed twice is two rows with one ID; the list keys each by its ID and how many
    // times the ID came before, so the second row is drawn instead of merged into the first.
    // The unit separator never occurs in an ID.
    std::unordered_map<std::string, int> seen;
    for (const auto& row : skills) {
        const std::string id = row.id();
        // The post-increment yields the count before this row, and a new key starts at zero. Three
        // rows with the ID "a" therefore see 0, 1 and 2 and get the IDs "a", "a" + separator + "1"
        // and "a" + separator + "2".
        const int earlier = seen[id]++;
        PassportListRow r;
        r.id = earlier == 0 ? q(id) : q(id) + QChar(0x1F) + QString::number(earlier);
        // Kind and form are chosen by the same two tests, runnable first and unresolved second, so
        // a change to one choice has to be made in the other.
        r.kind = row.truth.isRunnable()                              ? QStringLiteral("button")
                 : row.truth.kind == SkillRowTruth::Kind::unresolved ? QStringLiteral("listed")
                                                                     : QStringLiteral("dimmed");
        r.form = row.truth.isRunnable() ? PassportRowForm::Form::Runnable
                 : row.truth.kind == SkillRowTruth::Kind::unresolved
                     ? PassportRowForm::Form::Listed
                     : PassportRowForm::Form::Dimmed;
        r.title = q(row.name);
        r.trailing = q(row.trailingLabel());
        r.help = q(row.helpText());
        r.hint = q(row.accessibilityHint());
        r.icon = q(row.systemImage);
        r.accessibleName = q(row.name);
        // The plain skill ID, without the suffix that a repeated row's own ID carries. This is the
        // form attachSkill compares with; it is empty for a row that has no skill ID.
        r.value = row.skillID ? q(*row.skillID) : QString();
        r.enabled = row.truth.isRunnable();
        rows.push_back(std::move(r));
    }
    return rows;
}

// Flattens the sections into one list: a row for the section itself, its connector rows, then an
// optional next step and an optional check time. A listed section with two connectors, a next step
// and a known check time gives 1 + 2 + 1 + 1 = 5 rows.
std::vector<PassportListRow> authorizationRows(const AgentAuthorizationPresentation& panel) {
    std::vector<PassportListRow> items;
    for (const auto& section : panel.sections) {
        const QString sectionID = q(enumName(section.identity));
        PassportListRow row;
        // The bare section name is the ID of the section's own row and the prefix of the rows
        // below it, which keeps the same connector apart when it occurs in two sections.
        row.id = sectionID;
        row.kind = noticeKind(section.kind);
        using SK = AgentAuthorizationPresentation::Section::Kind;
        // The form only separates listed, loading and everything else; the finer difference, such
        // as denied or offline, stays in the kind.
        row.form = section.kind == SK::listed    ? PassportRowForm::Form::Listed
                   : section.kind == SK::loading ? PassportRowForm::Form::Loading
                                                 : PassportRowForm::Form::Notice;
        row.title = q(title(section.identity));
        row.value = q(section.title);
        row.detail = q(section.message);
        // A notice carries its next step in its message; a list says it after its rows.
        if (section.nextStep && section.kind != SK::loading && section.kind != SK::listed)
            row.detail += QStringLiteral(" ") + q(*section.nextStep);
        // For a section row the hint carries the correlation ID, not a text to be spoken.
        row.hint = section.correlationID ? q(*section.correlationID) : QString();
        row.accessibleName = q(section.announcement);
        items.push_back(std::move(row));
        for (const auto& r : section.rows) {
            // Read as one element: title, detail and the status when there is one.
            QString spoken = q(r.title) + QStringLiteral(", ") + q(r.detail);
            if (r.statusText)
                spoken += QStringLiteral(", ") + q(*r.statusText);
            // The values are matched to the fields by position. Most are strings, so reordering
            // the string fields of PassportListRow would still compile and put texts in the wrong
            // places.
            items.push_back({sectionID + QStringLiteral("/") + q(r.connectorID),
                             QStringLiteral("row"), q(r.title), q(r.detail), QString(), QString(),
                             QString(), QString(), spoken,
                             r.statusText ? q(*r.statusText) : QString(), false,
                             PassportRowForm::Form::ConnectorRow});
        }
        // Together with the test above, this puts a next step in exactly one place: in the detail
        // of a notice or in its own row after a list. A loading section shows none.
        if (section.kind == SK::listed && section.nextStep) {
            PassportListRow next;
            next.id = sectionID + QStringLiteral("/next");
            next.kind = QStringLiteral("nextStep");
            next.form = PassportRowForm::Form::Listed;
            next.detail = q(*section.nextStep);
            next.accessibleName = next.detail;
            items.push_back(std::move(next));
        }
        // Every kind of section ends with when it was last checked, when that is known.
        if (section.verifiedAt) {
            PassportListRow checked;
            checked.id = sectionID + QStringLiteral("/checked");
            checked.kind = QStringLiteral("checked");
            checked.form = PassportRowForm::Form::Checked;
            checked.title =
                QStringLiteral("Checked ") + q(text::shortDateTime(*section.verifiedAt));
            checked.accessibleName = checked.title;
            items.push_back(std::move(checked));
        }
    }
    return items;
}

// tab_ is computed from deps_, because the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so deps_ has to be declared before tab_. The four
// list models are children of this object and are deleted with it.
AgentPassportViewModel::AgentPassportViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      deps_(std::move(dependencies)),
      tab_(initialTabFor(deps_.initialTab)),
      chips_(new PassportListModel(this)),
      skills_(new PassportListModel(this)),
      activity_(new PassportListModel(this)),
      authorizations_(new PassportListModel(this)) {
    // Has to come before adoptAgent below, since the refresh methods dereference the statistics
    // without a test.
    if (!deps_.statistics)
        deps_.statistics = deps_.store->makeStatistics();
    // Presentation and selection may both be announced for one change. The second call costs
    // little, as adoptAgent returns when the agent is the same.
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] { adoptAgent(); });
    bridge_.on(WorkspaceStoreAspect::of(K::selection), [this] { adoptAgent(); });
    bridge_.on(WorkspaceStoreAspect::of(K::members), [this] { refreshStats(); });
    bridge_.on(WorkspaceStoreAspect::of(K::usage), [this] {
        refreshStats();
        refreshActivity();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::agentRuntime), [this] { refreshSkillsAndChips(); });
    bridge_.on(WorkspaceStoreAspect::of(K::capabilities), this,
               &AgentPassportViewModel::memoryChanged);
    // Conversations feed three things: the availability chip, the subject whose activity is
    // listed, and the message button.
    bridge_.on(WorkspaceStoreAspect::of(K::agentConversations), [this] {
        refreshSkillsAndChips();
        refreshActivity();
        emit messageChanged();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::settings), this,
               &AgentPassportViewModel::runningChanged);
    bridge_.attach(*deps_.store);
    // Looks at the aspect's kind alone, whatever else the aspect carries. The callback captures
    // this object, so the observation must not outlive it.
    runsToken_ = deps_.store->observe([this](WorkspaceStoreAspect aspect) {
        if (aspect.kind == K::agentRuns)
            emit runningChanged();
    });
    // Takes over an agent that was mounted before this object began to listen. With none mounted
    // it returns at its first test, and the lists stay as they were made.
    adoptAgent();

    // The authorizations tab has no source of requirements or grants yet: it says so.
    const AgentAuthorizationPresentation panel(
        FeatureState<AgentRequirementDeclaration>::unavailable(AvailabilityReason::notLaunched),
        FeatureState<WorkspaceConnectorGrants>::unavailable(AvailabilityReason::notLaunched));
    // Filled once, here: both inputs are fixed as unavailable, so no store handler refreshes this
    // list.
    authorizations_->apply(authorizationRows(panel));
}

AgentPassportViewModel::~AgentPassportViewModel() = default;

void AgentPassportViewModel::adoptAgent() {
    auto mounted = deps_.store->mountedPassportAgent();
    // Compares the whole record, not just the ID. An edited name on the same agent passes this
    // test and refreshes the page, yet keeps the tab and the message action, which depend on
    // `another`.
    if (mounted == agent_)
        return;
    // True when a passport opens, when it closes and when one agent takes the place of another.
    const bool another = !agent_ || !mounted || agent_->id != mounted->id;
    agent_ = std::move(mounted);
    if (another) {
        // The pending fade is used up by the first agent that takes it. With 200 pending, the next
        // opening gets 200 and the one after it 0, unless it is set again. Closing sets the
        // current fade to 0 and leaves a pending value alone.
        const int fade = agent_ ? std::exchange(nextFadeInMs_, 0) : 0;
        if (fade != fadeInMs_) {
            fadeInMs_ = fade;
            emit fadeInChanged();
        }
    }
    if (another) {
        // A passport opened anew starts on its first tab with no message attempt.
        message_.reset();
        // This also runs on closing, and tabChanged is emitted even if the tab was already the
        // initial one.
        tab_ = initialTabFor(deps_.initialTab);
        emit tabChanged();
    }
    // The action is bound to one agent's ID, which is why it is dropped above when the agent
    // changes. It has to exist before refreshStats, because the conversation chip asks it for its
    // availability and would otherwise say "not launched".
    if (agent_ && !message_)
        message_ = deps_.store->messageAction(
            agent_->id, [this] { close(); }, [this] { emit messageChanged(); });
    emit agentChanged();
    refreshStats();
    refreshActivity();
    emit runningChanged();
    emit memoryChanged();
    emit messageChanged();
}

// Requires an agent: the optional is dereferenced untested, so each caller checks agent_ first.
const AgentStats& AgentPassportViewModel::stats() const {
    return deps_.statistics->stats(*agent_);
}

// Without an agent it empties the cached figures and both lists. With one it also rebuilds the
// skills and chips, so a caller does not need to refresh those separately.
void AgentPassportViewModel::refreshStats() {
    if (!agent_) {
        grid_.clear();
        summary_.reset();
        skills_->apply({});
        chips_->apply({});
        emit statsChanged();
        return;
    }
    const auto& s = stats();
    // The grid is copied and the summary is built from that copy, so the heatmap's cells and their
    // spoken labels describe the same figures until the next refresh.
    grid_ = s.activityGrid;
    summary_ = AgentUsageAccessibleSummary::densitySummary(
        agent_->name, grid_, deps_.store->currentDate(),
        AgentUsageRangeWindow::decisionTimeZoneIdentifier);
    refreshSkillsAndChips();
    emit statsChanged();
    // The memory lines come from the same statistics, so they may have changed too.
    emit memoryChanged();
}

void AgentPassportViewModel::refreshSkillsAndChips() {
    if (!agent_)
        return;
    // The callback is optional, and a missing one counts as no connector. The answer is read once
    // and used for both the skill rows and the connector chip, so the two cannot disagree.
    const bool connector = deps_.connectorMounted && deps_.connectorMounted();
    // Kept as a member because attachSkill later searches these rows, not the list model, for the
    // skill that was picked.
    skillRows_ = deps_.statistics->skillRows(*agent_, connector);

    skills_->apply(skillListRows(skillRows_));

    using Chip = AgentReadinessChip;
    // Rows listed by name alone say nothing about tools; with none left there is nothing to
    // report. Otherwise ready when some skill runs its tool.
    bool anyResolved = false;
    bool anyTool = false;
    for (const auto& row : skillRows_) {
        anyResolved = anyResolved || row.truth.kind != SkillRowTruth::Kind::unresolved;
        anyTool = anyTool || row.truth.kind == SkillRowTruth::Kind::runsTool;
    }
    // Two unresolved rows, or no rows, give "unknown". One resolved row that runs no tool gives
    // ready(false), and adding a row of kind runsTool makes it ready(true).
    const auto skillTools = anyResolved
                                ? AgentReadinessState::ready(anyTool)
                                : AgentReadinessState::unknown(AgentReadinessUnknownReason::of(
                                      AgentReadinessUnknownReason::Kind::noSubject));
    const auto availability =
        message_ ? message_->availability()
                 : AgentConversationAvailability::unavailable(AvailabilityReason::notLaunched);
    const auto strip = Chip::strip(
        Chip::answer(deps_.store->agentRuntimeState(), AgentReadinessAuthority::agentRuntimeState),
        AgentReadinessAnswer{AgentReadinessState::ready(connector),
                             AgentReadinessAuthority::connectorMount},
        AgentReadinessAnswer{skillTools, AgentReadinessAuthority::skillRunGate},
        Chip::answer(availability));
    std::vector<PassportListRow> chips;
    for (const auto& chip : strip) {
        PassportListRow r;
        r.id = q(enumName(chip.kind));
        r.kind = q(chip.state.word());
        r.title = q(chip.label());
        r.value = q(chip.accessibilityValue());
        r.help = r.title + QStringLiteral(": ") + r.value;
        r.icon = chipIcon(chip.state);
        r.accessibleName = r.title;
        chips.push_back(std::move(r));
    }
    chips_->apply(std::move(chips));
}

// A missing agent or conversation seam leaves the subject empty, but the feed is asked for all the
// same: its kind and reason then tell the page whether to show a notice, an empty state or rows.
void AgentPassportViewModel::refreshActivity() {
    std::optional<AgentConversationSubject> subject;
    if (agent_) {
        if (const auto& seam = deps_.store->agentConversationSeam())
            subject = seam->directory->subject(agent_->id);
    }
    feed_ = deps_.statistics->activityFeed(subject, 6, AgentActivityTimeZone::decision());
    // Times are written in the zone the feed names; if it names none, in the zone that was asked
    // for.
    const AgentActivityRowFormatter formatter{
        feed_.zone.value_or(AgentActivityTimeZone::decision())};
    std::vector<PassportListRow> rows;
    for (const auto& item : feed_.items) {
        PassportListRow r;
        r.id = q(item.id.uuidString());
        r.kind = q(enumName(item.status));
        r.title = QStringLiteral("#") + q(item.channelName);
        r.detail = q(formatter.detailLabel(item));
        r.trailing = q(displayLabel(item.status));
        r.icon = statusIcon(item.status);
        r.accessibleName = q(formatter.accessibilityLabel(item));
        rows.push_back(std::move(r));
    }
    activity_->apply(std::move(rows));
    // The notice and the empty state are read from feed_, so it has to be replaced before this
    // signal goes out.
    emit activityChanged();
}

QString AgentPassportViewModel::name() const {
    return agent_ ? q(agent_->name) : QString();
}

QString AgentPassportViewModel::avatarStyle() const {
    return agent_ ? q(enumName(agent_->avatarStyle)) : QStringLiteral("neutral");
}

QString AgentPassportViewModel::avatarURL() const {
    return agent_ ? q(agent_->avatarURL.value_or("")) : QString();
}

QColor AgentPassportViewModel::tint() const {
    return agent_ ? toQColor(AgentIdentityTint::color(*agent_)) : QColor();
}

// The catalogue's charter wins, and the caption from the statistics is used when there is none.
// The charter is found by name, so renaming an agent can change its description.
QString AgentPassportViewModel::description() const {
    if (!agent_)
        return {};
    if (auto charter = AgentOrgCatalog::charter(agent_->name))
        return q(*charter);
    return q(stats().caption);
}

// The lead is recognised by name. In a department "Design" led by "A", agent A reads "Design ·
// main agent" and agent B "Design · reports to A". An agent in no department gets an empty line.
QString AgentPassportViewModel::departmentLine() const {
    if (!agent_)
        return {};
    const auto* department = AgentOrgCatalog::department(agent_->name);
    if (!department)
        return {};
    if (department->lead.name == agent_->name)
        return q(department->name) + QStringLiteral(" \u00b7 main agent");
    return q(department->name) + QStringLiteral(" \u00b7 reports to ") + q(department->lead.name);
}

// Asks the store at every read and keeps no copy, so the page learns of a change only through
// runningChanged.
bool AgentPassportViewModel::isRunning() const {
    return agent_ && deps_.store->activeRunForAgent(agent_->id).has_value();
}

// Needs a running agent, no reduced motion and active motion effects. A missing reduceMotion
// callback counts as motion not reduced.
bool AgentPassportViewModel::showsGlow() const {
    const bool reduce = deps_.reduceMotion && deps_.reduceMotion();
    return isRunning() && !reduce && deps_.store->motionEffectsActive();
}

QString AgentPassportViewModel::skillsPillText() const {
    if (!agent_)
        return {};
    return q(countedNoun(static_cast<std::int64_t>(stats().skillCount()), "Skill", "Skills"));
}

QString AgentPassportViewModel::effortValue() const {
    if (!agent_ || stats().effortProvenance == AgentStatProvenance::unavailable)
        return kDash;
    return q(stats().effortHoursLabel());
}

QString AgentPassportViewModel::tokensValue() const {
    if (!agent_ || stats().tokenProvenance == AgentStatProvenance::unavailable)
        return kDash;
    return q(stats().tokensLabel());
}

// Tests whether the statistics are measured, while tokensValue tests the provenance of the tokens,
// so the two follow separate conditions. Without an agent the plain title is used.
QString AgentPassportViewModel::tokensTitle() const {
    return agent_ && !stats().isMeasured ? tr("Token (unmeasured)") : tr("Token");
}

QString AgentPassportViewModel::sessionsValue() const {
    if (!agent_)
        return kDash;
    auto label = stats().sessionLabel();
    return label ? q(*label) : kDash;
}

QString AgentPassportViewModel::heatmapLabel() const {
    return summary_ ? q(summary_->headline())
                    : tr("Activity heatmap. Per-day figures are not available.");
}

QStringList AgentPassportViewModel::tabs() const {
    return kTabs;
}

// The outer list holds the grid's rows and each entry is a list of values. An empty grid becomes
// gridRows rows of gridColumns zeros, so the view has a full grid to draw; heatmapLabel then says
// that the figures are not available.
QVariantList AgentPassportViewModel::heatmapGrid() const {
    QVariantList rows;
    if (grid_.empty()) {
        const QVariantList zeros(static_cast<qsizetype>(AgentStats::gridColumns), QVariant(0.0));
        for (std::size_t row = 0; row < AgentStats::gridRows; ++row)
            rows.append(QVariant(zeros));
        return rows;
    }
    for (const auto& days : grid_) {
        QVariantList row;
        for (const double value : days)
            row.append(value);
        // The QVariant wrapper adds the row as a single element. Appending the bare QVariantList
        // would join its values onto the outer list and flatten the grid.
        rows.append(QVariant(row));
    }
    return rows;
}

// The index counts the summary's rows: with three rows, 0 to 2 are valid. The size is cast to int
// so that the comparison is signed.
QString AgentPassportViewModel::cellLabel(int index) const {
    const QString none = tr("Day figure not available");
    if (!summary_ || index < 0 || index >= static_cast<int>(summary_->rows.size()))
        return none;
    return q(summary_->rows[static_cast<std::size_t>(index)].text());
}

QString AgentPassportViewModel::activityNoticeTitle() const {
    if (feed_.kind != AgentActivityFeed::Kind::unavailable)
        return {};
    return tr("Recent activity \u2014 %1").arg(q(headline(feed_.reason)));
}

QString AgentPassportViewModel::activityNoticeMessage() const {
    if (feed_.kind != AgentActivityFeed::Kind::unavailable)
        return {};
    return q(nextStep(feed_.reason));
}

// Builds a notice from a row's plain strings. A kind that cannot be parsed is shown as
// unavailable, and an empty reference leaves the correlation ID unset.
QVariantMap AgentPassportViewModel::sectionNotice(const QString& kind, const QString& title,
                                                  const QString& message,
                                                  const QString& reference) {
    TruthStateNotice notice{
        .kind = truth_state::parseKind(kind.toStdString()).value_or(TruthStateKind::unavailable),
        .title = title.toStdString(),
        .message = message.toStdString()};
    if (!reference.isEmpty())
        notice.correlationID = reference.toStdString();
    return truthStateNoticeMap(notice);
}

QVariantMap AgentPassportViewModel::sectionLoading(const QString& feature) {
    return truthStateLoadingMap(feature.toStdString());
}

QVariantMap AgentPassportViewModel::activityNotice() const {
    if (feed_.kind != AgentActivityFeed::Kind::unavailable)
        return {};
    return truthStateNoticeMap({.kind = TruthStateKind::unavailable,
                                .title = activityNoticeTitle().toStdString(),
                                .message = activityNoticeMessage().toStdString()});
}

// Separate from unavailable: an empty feed gets no notice, since the notice getters answer only
// for the unavailable kind.
bool AgentPassportViewModel::activityEmpty() const {
    return feed_.kind == AgentActivityFeed::Kind::empty;
}

QString AgentPassportViewModel::authorizationsHeading() const {
    return q(AgentAuthorizationPresentation::headingText);
}

QString AgentPassportViewModel::authorizationsExplanation() const {
    return q(AgentAuthorizationPresentation::explanationText);
}

QStringList AgentPassportViewModel::memoryLines() const {
    if (!agent_)
        return {};
    return shownMemoryLines(stats().memory,
                            deps_.store->closedReason(FeatureKey::memory).has_value());
}

QStringList AgentPassportViewModel::shownMemoryLines(const std::vector<std::string>& lines,
                                                     bool memoryClosed) {
    // A memory the workspace closed is not shown, whatever lines exist.
    if (memoryClosed)
        return {};
    QStringList shown;
    for (const auto& line : lines)
        shown << q(line);
    return shown;
}

// The title is empty exactly when there are lines to show, so lines and notice exclude each other.
// If the workspace closed memory, its reason is named; if memory is open but has no lines, or
// there is no agent, the reason is "not launched".
QString AgentPassportViewModel::memoryNoticeTitle() const {
    if (!memoryLines().isEmpty())
        return {};
    const auto reason =
        deps_.store->closedReason(FeatureKey::memory).value_or(AvailabilityReason::notLaunched);
    return tr("Agent memory \u2014 %1").arg(q(headline(reason)));
}

QString AgentPassportViewModel::memoryNoticeMessage() const {
    if (!memoryLines().isEmpty())
        return {};
    const auto reason =
        deps_.store->closedReason(FeatureKey::memory).value_or(AvailabilityReason::notLaunched);
    return q(nextStep(reason));
}

QVariantMap AgentPassportViewModel::memoryNotice() const {
    if (!memoryLines().isEmpty())
        return {};
    return truthStateNoticeMap({.kind = TruthStateKind::unavailable,
                                .title = memoryNoticeTitle().toStdString(),
                                .message = memoryNoticeMessage().toStdString()});
}

bool AgentPassportViewModel::messageEnabled() const {
    return message_ && message_->isEnabled();
}

// Without a message action the answer is unavailable, so messageGated is true and messageGate has
// a reason to show.
FeatureAvailability AgentPassportViewModel::messageAvailability() const {
    return message_ ? message_->gate()
                    : FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
}

bool AgentPassportViewModel::messageGated() const {
    return !messageAvailability().isAvailable();
}

QVariantMap AgentPassportViewModel::messageGate() const {
    return capabilityGateMap(messageAccessibleName().toStdString(), messageAvailability());
}

QString AgentPassportViewModel::messageHelp() const {
    // Closed: the gate's words, as every gated control says them.
    const auto gate =
        CapabilityGate::of(messageAccessibleName().toStdString(), messageAvailability());
    return gate.enabled ? messageAccessibleName() : capabilityGateToolTip(gate);
}

// Without an agent the name is empty and this reads "Message " with nothing after it.
QString AgentPassportViewModel::messageAccessibleName() const {
    return tr("Message %1").arg(name());
}

QString AgentPassportViewModel::messageAnnouncement() const {
    return message_ ? q(message_->announcement()) : QString();
}

QColor AgentPassportViewModel::surfaceFill() {
    return QColor::fromRgbF(1, 1, 1);
}

QColor AgentPassportViewModel::surfaceText() {
    return QColor::fromRgbF(0.11f, 0.11f, 0.12f);
}

QColor AgentPassportViewModel::surfaceSecondaryText() {
    return QColor::fromRgbF(0.33f, 0.33f, 0.36f);
}

QColor AgentPassportViewModel::surfaceTertiaryText() {
    return QColor::fromRgbF(0.42f, 0.42f, 0.45f);
}

// Refusing unknown names keeps tab_ inside kTabs, which tabPage relies on. Picking the current tab
// emits nothing.
void AgentPassportViewModel::selectTab(const QString& tab) {
    if (!kTabs.contains(tab) || tab == tab_)
        return;
    tab_ = tab;
    emit tabChanged();
}

// agent_ is not cleared here. It follows the store through adoptAgent, so the page and the store
// cannot differ about which passport is open.
void AgentPassportViewModel::close() {
    if (agent_)
        deps_.store->closeAgentPassport();
}

void AgentPassportViewModel::activateMessage() {
    if (message_)
        message_->activate();
}

void AgentPassportViewModel::attachSkill(const QString& skillID) {
    // Only a skill that can run here attaches: the composer offers it, and the page closes.
    for (const auto& row : skillRows_) {
        // If an ID is listed twice, the first runnable row is taken. An ID with no runnable row
        // does nothing, and the passport stays open.
        if (!row.skillID || q(*row.skillID) != skillID || !row.truth.isRunnable())
            continue;
        deps_.store->setPendingSkillID(*row.skillID);
        close();
        // Returns at once: a refresh set off by either call could replace skillRows_ while the
        // loop still refers to it.
        return;
    }
}

}  // namespace velnor
