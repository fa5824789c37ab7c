/*
 * Projects the store's issue columns, their task cards and the selected channel's members into
 * keyed list models, and turns a drop back into a move in the store. Store changes arrive through
 * the bridge: board changes rebuild columns and cards, while changes to members, selection or
 * channels rebuild the member strip. A drop does not touch the models itself; they follow when the
 * store reports a board change. Column keys carry a position suffix where IDs repeat, and the drop
 * has to take that suffix apart again.
 */
#include "workspace/viewmodels/board/issue_board_view_model.h"

#define VELNOR_CORE_HEADER "core/stores/workspace/truth_state.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QHash>
#include <algorithm>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

// Avatars shown in the header; memberOverflow counts the rest from the same limit.
constexpr int kShownMembers = 4;

// A value outside the three enumerators falls through to the medium tint.
const char* priorityTint(IssueTask::Priority priority) {
    switch (priority) {
        case IssueTask::Priority::high:
            return "priorityHigh";
        case IssueTask::Priority::medium:
            return "priorityMedium";
        case IssueTask::Priority::low:
            return "priorityLow";
    }
    return "priorityMedium";
}

// The board's actions that do nothing yet say so, whatever the capability snapshot answers: a
// feature that is open but not built is still not available.
AvailabilityReason notYetReason(const WorkspaceBoardStore& store, FeatureKey key) {
    // A closed feature gives its own reason; an open one has none, so "not launched" stands in.
    return store.closedReason(key).value_or(AvailabilityReason::notLaunched);
}

QString notYetHelp(const char* action, const WorkspaceBoardStore& store, FeatureKey key) {
    return toQString(truth_state::unavailableHelp(action, notYetReason(store, key)));
}

QString notYetHint(const WorkspaceBoardStore& store, FeatureKey key) {
    return toQString(truth_state::unavailableHint(notYetReason(store, key)));
}

}  // namespace

IssueBoardViewModel::IssueBoardViewModel(std::shared_ptr<WorkspaceBoardStore> store,
                                         QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    using K = WorkspaceStoreAspect::Kind;
    // The handlers are registered before the bridge is attached, and the two refreshes at the end
    // fill the models for the first time.
    bridge_.on(WorkspaceStoreAspect::of(K::board), [this] { refreshBoard(); });
    // The strip shows the members of the selected channel, so a new selection or a channel change
    // matters as much as a member change.
    for (const auto kind : {K::members, K::selection, K::channels})
        bridge_.on(WorkspaceStoreAspect::of(kind), [this] { refreshMembers(); });
    // The help texts and the list segment are computed on reading, so passing the signal on is
    // enough.
    bridge_.on(WorkspaceStoreAspect::of(K::capabilities), this,
               &IssueBoardViewModel::availabilityChanged);
    bridge_.attach(*store_);
    refreshBoard();
    refreshMembers();
}

IssueBoardViewModel::~IssueBoardViewModel() = default;

void IssueBoardViewModel::refreshBoard() {
    std::vector<BoardColumnRow> rows;
    const auto& columns = store_->state().issueColumns;
    rows.reserve(columns.size());
    // Collects the models still in use; what stays behind in cards_ belongs to columns that are
    // gone.
    std::map<QString, std::unique_ptr<IssueCardsModel>> kept;
    for (const auto& column : columns) {
        const auto id = toQString(column.id);
        // Columns may share an ID: the first takes it, later ones are told apart by position.
        QString key = id;
        for (int n = 2; kept.contains(key); ++n)
            key = id + QStringLiteral("\u0001") + QString::number(n);
        // Reusing the model under the same key keeps the pointer that the view is bound to, so
        // only its changed cards need an update.
        auto model = std::move(cards_[key]);
        if (!model)
            model = std::make_unique<IssueCardsModel>(kIssueCardRoles);
        std::vector<IssueCardRow> cards;
        cards.reserve(column.tasks.size());
        QHash<QString, int> seen;
        for (const auto& task : column.tasks) {
            const auto taskID = toQString(task.id);
            // Counts from 0: the first card keeps the plain task ID, the second gets the suffix 1.
            // taskID stays plain in both.
            const int n = seen[taskID]++;
            cards.push_back(IssueCardRow{
                .rowKey = n == 0 ? taskID : taskID + QStringLiteral("\u0001") + QString::number(n),
                .taskID = taskID,
                .title = toQString(task.title),
                .priority = toQString(enumName(task.priority)),
                .priorityTint = QString::fromLatin1(priorityTint(task.priority)),
                .dueLabel = toQString(task.dueLabel),
                .ownerAvatar = toQString(enumName(task.ownerAvatar))});
        }
        model->apply(std::move(cards));
        rows.push_back({.id = key,
                        .title = toQString(column.title),
                        .count = static_cast<int>(column.tasks.size()),
                        .cards = model.get()});
        kept.emplace(key, std::move(model));
    }
    // Models of columns that are gone live until the column list no longer names them.
    auto retired = std::move(cards_);
    // The old models must outlive apply(), because until then the rows in columns_ still point at
    // them.
    cards_ = std::move(kept);
    columns_.apply(std::move(rows));
}

void IssueBoardViewModel::refreshMembers() {
    const auto all = store_->selectedChannelMembers();
    std::vector<BoardMemberRow> rows;
    // The order is the store's, and the list is cut after four.
    for (std::size_t i = 0; i < all.size() && i < static_cast<std::size_t>(kShownMembers); ++i) {
        const auto& m = all[i];
        rows.push_back({.id = toQString(m.id.uuidString()),
                        .name = toQString(m.name),
                        .avatarStyle = toQString(enumName(m.avatarStyle)),
                        .avatarURL = toQString(m.avatarURL.value_or("")),
                        .isAgent = m.isAgent});
    }
    const int count = static_cast<int>(all.size());
    // Compared before the rows are moved away. The count is compared too: going from 5 to 6
    // members can leave the four rows equal while the overflow turns from "+1" to "+2".
    const bool changed = count != memberCount_ || rows != members_.rows();
    memberCount_ = count;
    // Applied before the signal, so that listeners reading showsMembers find the new rows.
    members_.apply(std::move(rows));
    if (changed)
        emit membersChanged();
}

// Expects the row key, suffix included. The pointer is valid only until a refresh in which that
// key no longer occurs.
IssueCardsModel* IssueBoardViewModel::cardsOf(const QString& columnID) const {
    const auto found = cards_.find(columnID);
    return found == cards_.end() ? nullptr : found->second.get();
}

// Seven members give "+3"; four or fewer give an empty text.
QString IssueBoardViewModel::memberOverflow() const {
    return memberCount_ > kShownMembers
               ? QStringLiteral("+") + QString::number(memberCount_ - kShownMembers)
               : QString();
}

// Speaks the full count, not just the members shown.
QString IssueBoardViewModel::membersAccessibleText() const {
    return tr("%1 members in this board").arg(memberCount_);
}

bool IssueBoardViewModel::showsListSegment() const {
    return store_->isAvailable(FeatureKey::boardListMode);
}

QString IssueBoardViewModel::filterHelp() const {
    return notYetHelp("Board filters", *store_, FeatureKey::boardFilters);
}

QString IssueBoardViewModel::newTaskHelp() const {
    return notYetHelp("New task", *store_, FeatureKey::boardTasks);
}

QString IssueBoardViewModel::addTaskHelp() const {
    return notYetHelp("Add task", *store_, FeatureKey::boardTasks);
}

QString IssueBoardViewModel::filterHint() const {
    return notYetHint(*store_, FeatureKey::boardFilters);
}

QString IssueBoardViewModel::taskHint() const {
    return notYetHint(*store_, FeatureKey::boardTasks);
}

void IssueBoardViewModel::appear() {
    setBoardMode(true);
}

void IssueBoardViewModel::setBoardMode(bool board) {
    // An unchanged mode sends no signal.
    if (board == boardMode_)
        return;
    boardMode_ = board;
    emit modeChanged();
}

void IssueBoardViewModel::drop(const QString& text, const QString& columnID, int index) {
    const auto& columns = store_->state().issueColumns;
    // The row key of a column that shares its ID names its position; the store moves by ID.
    const auto id = columnID.section(QChar(0x0001), 0, 0).toStdString();
    // A drop on the column outside its cards (a negative index here) goes to its end: the count
    // of the column dropped on, the n-th of those sharing the ID.
    std::int64_t at = index;
    if (index < 0) {
        const auto place = columnID.section(QChar(0x0001), 1, 1);
        int occurrence = place.isEmpty() ? 1 : place.toInt();
        const auto column = std::ranges::find_if(
            columns, [&](const IssueColumn& c) { return c.id == id && --occurrence == 0; });
        // The column may have gone since the drag began; the drop then changes nothing.
        if (column == columns.end())
            return;
        at = static_cast<std::int64_t>(column->tasks.size());
    }
    // A non-negative index is passed on without a bounds check here.
    store_->moveIssueTask(text.toStdString(), id, at);
}

}  // namespace velnor
