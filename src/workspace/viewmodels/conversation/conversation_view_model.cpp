/*
 * Turns the store's records for the selected channel into list rows and notices for the view, and
 * turns the user's presses back into store calls. Store changes arrive through two bridges, one
 * for the whole workspace and one subscribed anew for the selected channel; they end in rebuild,
 * or in onRowChanged when a single message is named. The list model is given message keys and asks
 * makeRow for a row when a view reads it, keeping the result until a later sync or refresh
 * replaces it. Both paths then run updateContent, which settles the start view, its notice and the
 * stopped line, and decide whether to scroll. The failure notice has its own path through
 * updateRuntimeNotice, with a clock that reopens the retry once its earliest time has passed.
 */
#include "workspace/viewmodels/conversation/conversation_view_model.h"

#include <QStandardPaths>
#include <algorithm>
#include <type_traits>
#include <unordered_set>
#include <variant>

#include "core/foundation/enum_names.h"
#include "core/stores/workspace/agent_run_retry_policy.h"
#include "core/stores/workspace/conversation_start_state.h"
#include "core/stores/workspace/truth_state.h"
#include "workspace/viewmodels/common/capability_gate_presentation.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/conversation/message_body_format.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"

#define VELNOR_CORE_HEADER "workspace/support/workspace_conversation_start_adapter.h"
#include "workspace/viewmodels/common/core_header_access.h"

namespace velnor {

namespace {

using Aspect = WorkspaceStoreAspect;
using Kind = WorkspaceStoreAspect::Kind;

}  // namespace

// ---- the list model --------------------------------------------------------------------------

QHash<int, QByteArray> ConversationMessageListModel::roleNames() const {
    // The byte names are what QML delegates bind to, so renaming one breaks its bindings without a
    // compile error. changedRoles also takes its list of roles from these keys: a role handled in
    // roleValue but absent here would not be reported as changed by refresh.
    return {
        {IdRole, "messageId"},
        {KindRole, "kind"},
        {AuthorNameRole, "authorName"},
        {AuthorRoleRole, "authorRole"},
        {AvatarStyleRole, "avatarStyle"},
        {AvatarURLRole, "avatarURL"},
        {AuthorIsAgentRole, "authorIsAgent"},
        {HasAuthorRole, "hasAuthor"},
        {IsCoordinatorRole, "isCoordinator"},
        {TextRole, "text"},
        {TimeTextRole, "timeText"},
        {TimeAccessibleTextRole, "timeAccessibleText"},
        {RunStateRole, "runState"},
        {ToolNameRole, "toolName"},
        {ShowsTextRole, "showsText"},
        {ShowsWorkingRingRole, "showsWorkingRing"},
        {WorkedDurationRole, "workedDuration"},
        {DeliveryRole, "delivery"},
        {DeliveryTextRole, "deliveryText"},
        {TopPaddingRole, "topPadding"},
        {CardMinimumHeightRole, "cardMinimumHeight"},
        {AttachmentNamesRole, "attachmentNames"},
        {ReactionsRole, "reactions"},
        {EventActorRole, "eventActor"},
        {EventVerbRole, "eventVerb"},
        {EventAgentsRole, "eventAgents"},
        {EventDestinationRole, "eventDestination"},
        {EventTokensRole, "eventTokens"},
        {AuthorizationProviderRole, "authorizationProvider"},
        {AuthorizationAgentRole, "authorizationAgent"},
        {AuthorizationStatusRole, "authorizationStatus"},
        {BlocksRole, "blocks"},
        {HasMentionsRole, "hasMentions"},
        {StyledTextRole, "styledText"},
        {LeadingHandleTextRole, "leadingHandleText"},
        {AttachmentsRole, "attachments"},
        {AuthorizationIsDriveRole, "authorizationIsDrive"},
        {AuthorizationProviderSymbolRole, "authorizationProviderSymbol"},
        {AuthorizationFolderTextRole, "authorizationFolderText"},
        {AuthorizationActionAvailableRole, "authorizationActionAvailable"},
        {AuthorizationActionReasonRole, "authorizationActionReason"},
        {AuthorizationCanDisconnectRole, "authorizationCanDisconnect"},
        {AuthorizationAuthorizedRole, "authorizationAuthorized"},
        {AuthorizationAgentAvatarRole, "authorizationAgentAvatar"},
        {AccessibleLabelRole, "accessibleLabel"},
        {AnswerEndRole, "answerEnd"},
        {AnswerEndTextRole, "answerEndText"},
        {AnswerEndAccessibleTextRole, "answerEndAccessibleText"},
        {CanRetryAnswerRole, "canRetryAnswer"},
        {CutAtLimitTextRole, "cutAtLimitText"},
    };
}

// Rows are computed on first reading and then kept, so a long channel costs no more than the rows
// a view has asked for. `hint` is the likely position of the message, or -1 when the caller does
// not know it. The pointer refers into computed_, so it must not be held across a sync or refresh,
// which may overwrite or erase the entry. Null means that no row can be made for the key now; that
// outcome is not kept, so the next reading tries again.
const ConversationRow* ConversationMessageListModel::rowFor(const Uuid& id, int hint) const {
    if (const auto it = computed_.find(id); it != computed_.end())
        return &it->second.row;
    auto row = maker_(id, hint);
    if (!row)
        return nullptr;
    // The row is stamped with the current generation. The next sync raises the number first, so
    // this row then counts as not yet visited: a row made at generation 7 is either computed again
    // and stamped 8, or erased because its key has gone.
    return &computed_.emplace(id, Kept{std::move(*row), syncGeneration_}).first->second.row;
}

// Computes the row if it is not kept yet, and gives a default row when none can be made, so a
// caller that must tell the two apart cannot do it from this result.
ConversationRow ConversationMessageListModel::at(int index) const {
    const auto* row = rowFor(KeyedListModel::at(index).id, index);
    return row ? *row : ConversationRow{};
}

// Looks without computing: null means that nobody has read the row since it was last dropped, not
// that the message is missing.
const ConversationRow* ConversationMessageListModel::keptAt(int index) const {
    const auto it = computed_.find(KeyedListModel::at(index).id);
    return it == computed_.end() ? nullptr : &it->second.row;
}

// An index that is invalid, foreign or has a parent gives an invalid QVariant, as does a key whose
// row can no longer be made. A position that no longer fits costs makeRow a search from the end of
// the list, not a wrong row, because the key at that position is compared first.
QVariant ConversationMessageListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The row's position is where its message stands in the channel: no lookup by key.
    const auto* row = rowFor(KeyedListModel::at(index.row()).id, index.row());
    return row ? roleValue(*row, role) : QVariant();
}

// Reads a role by entry where no position is known; -1 makes the maker search for the message if
// the row is not kept already.
QVariant ConversationMessageListModel::roleData(const ConversationRowKey& entry, int role) const {
    const auto* row = rowFor(entry.id, -1);
    return row ? roleValue(*row, role) : QVariant();
}

// Brings the model to `ids` in three steps: compute the kept rows again, move the rows if the keys
// differ, then announce the kept rows whose values changed. Rows that were not kept are not
// announced, since no view has read a value of them through this model that could be out of date.
void ConversationMessageListModel::sync(const std::vector<Uuid>& ids) {
    // Kept rows first, so a view that reads a row while the rows move already sees its new value.
    // They are found from the end, where the rows on screen usually are.
    std::vector<int> changed;  // positions in `ids`, descending
    ++syncGeneration_;
    // Counts the kept rows found so far, so the loop can stop once it has met them all. With 5,000
    // messages and the last 20 rows kept, it looks at 20 keys instead of 5,000.
    std::size_t seen = 0;
    for (auto i = static_cast<int>(ids.size()) - 1; i >= 0 && seen < computed_.size(); --i) {
        const auto it = computed_.find(ids[static_cast<std::size_t>(i)]);
        // A key that occurs twice is met first at its later position, since the loop runs
        // backwards. The second meeting finds the current generation and is skipped, so the row is
        // computed and counted once.
        if (it == computed_.end() || it->second.generation == syncGeneration_)
            continue;
        ++seen;
        // Marked before the row is made again: if the maker returns nothing, the entry keeps its
        // old value and still survives the erasing below, because its key is in `ids`.
        it->second.generation = syncGeneration_;
        auto now = maker_(it->first, i);
        if (now && !(*now == it->second.row)) {
            it->second.row = std::move(*now);
            changed.push_back(i);
        }
    }
    // What still carries an older generation was not met in `ids`. Dropping it keeps the store of
    // rows from growing with deleted messages, and makes a key that comes back later be computed
    // afresh.
    std::erase_if(computed_,
                  [&](const auto& entry) { return entry.second.generation != syncGeneration_; });

    // While an answer streams, the keys usually stay as they are, and comparing them spares
    // building and applying a new list. The four-iterator form also compares the lengths, so a
    // list that merely begins with the same keys counts as different.
    const auto& entries = rows();
    const bool sameKeys =
        std::equal(entries.begin(), entries.end(), ids.begin(), ids.end(),
                   [](const ConversationRowKey& entry, const Uuid& id) { return entry.id == id; });
    if (!sameKeys) {
        std::vector<ConversationRowKey> keys;
        keys.reserve(ids.size());
        for (const auto& id : ids)
            keys.push_back({id});
        apply(std::move(keys));
    }
    if (changed.empty())
        return;
    // Positions were collected from the end; the grouping below needs them ascending.
    std::ranges::reverse(changed);
    // The sizes differ when `ids` repeats a key, and then a position in `ids` is not a row number.
    // For the keys A, B, A with both rows changed, the list holds 1 and 2 here; looked up by key
    // they become 1 and 0, and sorting gives 0 and 1.
    if (rows().size() != ids.size()) {
        // A key given twice kept its first row: find each changed row by key.
        for (auto& position : changed)
            position = rowOf(ids[static_cast<std::size_t>(position)]).value_or(-1);
        std::erase(changed, -1);
        std::ranges::sort(changed);
    }
    // One dataChanged per run of changed rows.
    std::size_t first = 0;
    // The loop runs one step past the end so that the last group is closed too. For 3, 4, 5, 9 it
    // emits 3 to 5 when it meets 9, then 9 to 9 at the final step.
    for (std::size_t i = 1; i <= changed.size(); ++i) {
        if (i < changed.size() && changed[i] == changed[i - 1] + 1)
            continue;
        // No roles are named, which Qt takes as every role changed. Naming them would need the
        // earlier value of each row, which has been overwritten by now.
        emit dataChanged(index(changed[first]), index(changed[i - 1]));
        first = i;
    }
}

// Computes a single row again without walking the list, which is what makes streamed text cheap.
// `missing` means that the key has no row here or its message cannot be turned into one; nothing
// is changed then, and the caller is expected to fall back to a full sync. `unchanged` emits
// nothing.
ConversationMessageListModel::Refresh ConversationMessageListModel::refresh(
    const Uuid& id, std::optional<int> near) {
    int row = -1;
    // `near` is a guess from the caller's own list and is used only if the key really stands
    // there; otherwise the row is looked up by key.
    if (near && *near >= 0 && *near < rowCount() && KeyedListModel::at(*near).id == id)
        row = *near;
    else if (const auto found = rowOf(id))
        row = *found;
    else
        return Refresh::missing;
    auto now = maker_(id, row);
    if (!now)
        return Refresh::missing;
    const auto it = computed_.find(id);
    if (it != computed_.end() && it->second.row == *now)
        return Refresh::unchanged;
    // The roles are worked out before the new row is moved into place, while both values still
    // exist. Without an earlier row there is nothing to compare and the list stays empty, which Qt
    // reads as every role changed. A difference that no role shows gives the same empty list,
    // which costs a redraw but loses nothing.
    const auto roles = it != computed_.end() ? changedRoles(it->second.row, *now) : QList<int>();
    computed_.insert_or_assign(id, Kept{std::move(*now), syncGeneration_});
    // Emitted after the new row is stored, because a view may read the roles back while the signal
    // is still being delivered.
    emit dataChanged(index(row), index(row), roles);
    return Refresh::changed;
}

// Names the roles whose values differ, so that a delegate does not evaluate bindings that cannot
// have changed. During streaming this matters for each piece of text that arrives.
QList<int> ConversationMessageListModel::changedRoles(const ConversationRow& before,
                                                      const ConversationRow& now) const {
    // The same for every model: built once.
    static const QList<int> roles = [this] {
        auto keys = roleNames().keys();
        // The keys of a QHash come in no fixed order; sorting gives the signal's role list a
        // stable one.
        std::ranges::sort(keys);
        return keys;
    }();
    // The roles built from the text are compared by what they are built from.
    const bool textChanged =
        before.text != now.text || before.kind != now.kind || before.mentions != now.mentions;
    QList<int> changed;
    for (const int role : roles) {
        // Building styled text or parsing blocks twice just to compare them would repeat the
        // dearest work for each streamed piece. Those three roles depend on nothing in the row but
        // text, kind and mentions, so comparing these fields is enough. A new role derived from
        // other fields must not join this group, or its changes would go unseen.
        switch (role) {
            case StyledTextRole:
            case BlocksRole:
            case HasMentionsRole:
                if (textChanged)
                    changed << role;
                break;
            case AttachmentsRole:
                // The records are compared instead of the maps that roleValue builds from them, so
                // no attachment map is made for the comparison.
                if (before.attachments != now.attachments)
                    changed << role;
                break;
            default:
                if (roleValue(before, role) != roleValue(now, role))
                    changed << role;
        }
    }
    return changed;
}

// Converts a row to what QML can hold: enums become ints, strings stay QStrings, and structures
// become variant maps. Composite values are built again at each call and are not kept, so a
// delegate should not read them more often than it has to.
QVariant ConversationMessageListModel::roleValue(const ConversationRow& row, int role) const {
    switch (role) {
        case IdRole:
            return QString::fromStdString(row.id);
        case KindRole:
            return static_cast<int>(row.kind);
        case AuthorNameRole:
            return row.authorName;
        case AuthorRoleRole:
            return row.authorRole;
        case AvatarStyleRole:
            return row.avatarStyle;
        case AvatarURLRole:
            return row.avatarURL;
        case AuthorIsAgentRole:
            return row.authorIsAgent;
        case HasAuthorRole:
            return row.hasAuthor;
        case IsCoordinatorRole:
            return row.isCoordinator;
        case TextRole:
            return row.text;
        case TimeTextRole:
            return row.timeText;
        case TimeAccessibleTextRole:
            return row.timeAccessibleText;
        case RunStateRole:
            return static_cast<int>(row.runState);
        case ToolNameRole:
            return row.toolName;
        case ShowsTextRole:
            return row.showsText;
        case ShowsWorkingRingRole:
            return row.showsWorkingRing;
        case WorkedDurationRole:
            return row.workedDuration;
        case DeliveryRole:
            // A row without a delivery state, such as somebody else's message, reports NotTracked,
            // so QML gets an int in either case and needs no test for undefined.
            return row.delivery ? static_cast<int>(*row.delivery)
                                : static_cast<int>(ConversationViewModel::Delivery::NotTracked);
        case DeliveryTextRole:
            return row.deliveryText;
        case TopPaddingRole:
            return row.topPadding;
        case CardMinimumHeightRole:
            return row.cardMinimumHeight;
        case AttachmentNamesRole:
            return row.attachmentNames;
        case ReactionsRole:
            return row.reactions;
        case EventActorRole:
            return row.eventActor;
        case EventVerbRole:
            return row.eventVerb;
        case EventAgentsRole:
            return row.eventAgents;
        // The map keys are the contract with the delegate. The order of the tokens is kept, since
        // the actor comes first. An empty profileMemberID is passed on as it is and marks a token
        // that cannot be pressed.
        case EventTokensRole: {
            QVariantList tokens;
            for (const auto& t : row.eventTokens)
                tokens.append(QVariantMap{{QStringLiteral("name"), t.name},
                                          {QStringLiteral("avatarStyle"), t.avatarStyle},
                                          {QStringLiteral("avatarURL"), t.avatarURL},
                                          {QStringLiteral("isAgent"), t.isAgent},
                                          {QStringLiteral("isStrong"), t.isStrong},
                                          {QStringLiteral("profileMemberID"), t.profileMemberID},
                                          {QStringLiteral("profileName"), t.profileName}});
            return tokens;
        }
        case EventDestinationRole:
            return row.eventDestination;
        case AuthorizationProviderRole:
            return row.authorizationProvider;
        case AuthorizationAgentRole:
            return row.authorizationAgent;
        case AuthorizationStatusRole:
            return row.authorizationStatus;
        case BlocksRole:
            // Parsed only for the rows on screen, each time a delegate asks.
            return row.kind == ConversationRow::Kind::structuredAgentMessage
                       ? message_body::structuredBlocks(row.text.toStdString())
                       : QVariantList();
        case HasMentionsRole:
            return !row.mentions.empty();
        case StyledTextRole:
            // The chips' colours follow the appearance: the bubble puts them in.
            return row.mentions.empty()
                       ? message_body::escaped(row.text.toStdString())
                       : message_body::mentionRichText(
                             row.text.toStdString(), row.mentions,
                             QString::fromUtf16(message_body::kChipInk),
                             QString::fromUtf16(message_body::kChipFill));
        // Empty as soon as the row has mentions, so the leading handle and the mention chips of
        // styledText are not both offered for one message.
        case LeadingHandleTextRole:
            return row.mentions.empty()
                       ? message_body::leadingHandleRichText(row.text.toStdString())
                       : QString();
        case AttachmentsRole: {
            // Stands in until setPreviewRoots has been called. It is static because the
            // conditional needs an object of the same type to refer to, and building one for each
            // reading would be waste.
            static const attachment_policy::PreviewRoots kNone;
            return attachmentMaps(row.attachments, previewRoots_ ? *previewRoots_ : kNone);
        }
        case AuthorizationIsDriveRole:
            return row.authorizationIsDrive;
        case AuthorizationProviderSymbolRole:
            return row.authorizationProviderSymbol;
        case AuthorizationFolderTextRole:
            return row.authorizationFolderText;
        case AuthorizationActionAvailableRole:
            return row.authorizationActionAvailable;
        case AuthorizationActionReasonRole:
            return row.authorizationActionReason;
        case AuthorizationCanDisconnectRole:
            return row.authorizationCanDisconnect;
        case AuthorizationAuthorizedRole:
            return row.authorizationAuthorized;
        // An empty map tells the card that no member matched the agent's name and that it should
        // show the name without an avatar. A member without a picture still gets the key
        // avatarURL, with an empty string.
        case AuthorizationAgentAvatarRole: {
            QVariantMap avatar;
            if (const auto& m = row.authorizationAgentMember) {
                avatar.insert(QStringLiteral("name"), QString::fromStdString(m->name));
                avatar.insert(QStringLiteral("avatarStyle"),
                              QString::fromUtf8(enumName(m->avatarStyle)));
                avatar.insert(QStringLiteral("avatarURL"),
                              QString::fromStdString(m->avatarURL.value_or(std::string())));
                avatar.insert(QStringLiteral("isAgent"), m->isAgent);
            }
            return avatar;
        }
        case AccessibleLabelRole:
            return conversationRowAccessibleLabel(row);
        case AnswerEndRole:
            return static_cast<int>(row.answerEnd);
        case AnswerEndTextRole:
            return row.answerEndText;
        case AnswerEndAccessibleTextRole:
            return row.answerEndAccessibleText;
        case CanRetryAnswerRole:
            return row.canRetryAnswer;
        case CutAtLimitTextRole:
            return row.cutAtLimitText;
        default:
            return {};
    }
}

// ---- the view model --------------------------------------------------------------------------

ConversationViewModel::ConversationViewModel(const std::shared_ptr<WorkspaceStore>& store,
                                             Uuid coordinatorID, QObject* parent)
    : ConversationViewModel(store, std::make_shared<WorkspaceConversationStartAdapter>(store),
                            coordinatorID, parent) {}

// The composer and both editors are built from store_ and start_, not from the parameters, which
// have been moved from by then. This relies on store_ and start_ being declared before them, since
// members are initialised in the order of their declaration. The body subscribes to the store
// first and follows the selected channel near the end, when the handlers and clock it uses are set
// up.
ConversationViewModel::ConversationViewModel(std::shared_ptr<WorkspaceConversationStore> store,
                                             std::shared_ptr<WorkspaceConversationStartStore> start,
                                             Uuid coordinatorID, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      start_(std::move(start)),
      coordinatorID_(coordinatorID),
      messages_([this](const Uuid& id, int position) { return makeRow(id, position); }, this),
      composer_(store_, coordinatorID, this),
      shipIt_(store_, this),
      taskEditor_(start_, this) {
    // The model keeps a pointer to the composer's roots, not a copy. It can be set only here,
    // since composer_ is built after messages_ and its object must exist first.
    messages_.setPreviewRoots(&composer_.previewRoots());
    // The application's own attachment folder: previews may be read from it.
    composer_.setAttachmentFolder(std::filesystem::path(
        (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Velnor/Attachments"))
            .toStdString()));
    bridge_.attach(*store_);
    bridge_.on(Aspect::of(Kind::selection), [this] { followSelectedChannel(); });
    // A rename, a change of visibility or of a member's record changes what rows show.
    bridge_.on(Aspect::of(Kind::channels), [this] {
        // The channel's name is read from the store at each call, so this signal is what makes a
        // view read it again; rebuild does not emit it.
        emit channelChanged();
        rebuild();
    });
    bridge_.on(Aspect::of(Kind::members), [this] { rebuild(); });
    bridge_.on(Aspect::of(Kind::files), [this] { rebuild(); });  // the drive's authorization
    // The create card follows the workspace's task-creation availability: the mount, the board
    // and the capability snapshot; the start view follows the channel's start state.
    for (const auto kind : {Kind::board, Kind::capabilities, Kind::tenantWork, Kind::spaces})
        bridge_.on(Aspect::of(kind), [this] { refreshStartCards(); });
    bridge_.on(Aspect::of(Kind::channelProjections), [this] { rebuild(); });
    // Read before the handler is connected, so the first settings change is compared with the real
    // value and not with a default.
    motionEffectsActive_ = start_->motionEffectsActive();
    bridge_.on(Aspect::of(Kind::settings), [this] {
        if (std::exchange(motionEffectsActive_, start_->motionEffectsActive()) !=
            motionEffectsActive_)
            emit motionChanged();
    });
    // The create card follows a submission's start and end, not every keystroke of the editor.
    connect(&taskEditor_, &StartTaskEditorViewModel::editorChanged, this, [this] {
        if (std::exchange(shownTaskPending_, taskEditor_.pending()) != taskEditor_.pending())
            refreshStartCards();
    });
    bridge_.on(Aspect::of(Kind::agentRuntime), [this] { updateRuntimeNotice(); });
    bridge_.on(Aspect::of(Kind::presentation), [this] {
        refreshStartCards();  // the tenant presentation is mounted or goes
        // A full page over the conversation takes the start cards away: they are back before
        // the closing pane hands the invite card its focus.
        rebuild();
        peoplePresentationChanged();
    });
    // The starting state is recorded so that peoplePresentationChanged reacts to a real opening or
    // closing, even if the pane is already open when this object is made.
    wasPeoplePresented_ = store_->isOverlayPresented(WorkspaceOverlay::people);
    // A snapshot, not a running clock: canRetryAgentRun compares the earliest retry time with this
    // value, which moves only when startRetryClock or refreshRetryClock reads the store's date
    // again.
    retryClock_ = store_->currentDate();
    retryClockTimer_.setObjectName(QStringLiteral("retry-clock"));
    retryClockTimer_.setParent(this);
    retryClockTimer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, before the earliest retry time.
    retryClockTimer_.setTimerType(Qt::PreciseTimer);
    connect(&retryClockTimer_, &QTimer::timeout, this, &ConversationViewModel::refreshRetryClock);
    followSelectedChannel();
    if (!channelID_)
        rebuild();  // no channel to follow: the notice of no conversation
    updateRuntimeNotice();
    refreshStartCards();
}

// Moves the per-channel subscription, the editor and the rows to the store's selected channel.
// Nothing happens when that channel is already followed, or when there was no selection and still
// is none; the constructor covers the latter case with its own rebuild.
void ConversationViewModel::followSelectedChannel() {
    const auto& selected = store_->selectedChannelID();
    if (selected == channelID_ && (isFollowingChannel_ || !selected))
        return;
    channelID_ = selected;
    // Another channel's start view starts afresh.
    taskEditor_.reset();
    // The old channel's subscriptions go before new ones are added. Otherwise its streamed
    // messages would keep calling the handler, and each of them would cause a rebuild of the
    // channel now shown.
    channelBridge_.clear();
    isFollowingChannel_ = false;
    if (channelID_) {
        // This local handler hides the signal of the same name inside the block; the signal itself
        // is emitted after the block. The handler serves both messages and runs, as a run can
        // change a row whose message has not changed.
        const auto channelChanged = [this](const Aspect& aspect) {
            // A streamed answer names its one message: only its row is computed again.
            if (aspect.messageID)
                onRowChanged(*aspect.messageID);
            else
                rebuild();
            // The first run of a reply is when the runtime notice may start to show.
            updateRuntimeNotice();
        };
        channelBridge_.on(Aspect::messages(*channelID_), channelChanged);
        channelBridge_.on(Aspect::agentRuns(*channelID_), channelChanged);
        channelBridge_.attach(*store_);
        isFollowingChannel_ = true;
    }
    // The order matters to a view: the name changes first, then the rows are replaced, then the
    // scroll state is reset, and channelOpened comes last, when its listeners find the new
    // channel's rows in place.
    emit channelChanged();
    rebuild();
    // Another channel opens as the view first shows one: where its list starts, nothing scrolled.
    setAtBottom(false);
    emit channelOpened();
}

bool ConversationViewModel::hasChannel() const {
    return store_->selectedChannel() != nullptr;
}

QString ConversationViewModel::channelName() const {
    const auto* channel = store_->selectedChannel();
    return channel ? QString::fromStdString(channel->name) : QString();
}

bool ConversationViewModel::showsStartView() const {
    return showsStartView_;
}

// Builds both cards from the current state and hands them to the list together. It may be called
// whenever anything the cards depend on could have changed, since it keeps no state of its own
// between calls.
void ConversationViewModel::refreshStartCards() {
    const auto card = [](const char* id, QString title, QString detail, const char* symbol,
                         QString accessibleName, QString help, FeatureAvailability availability,
                         QString statusText) {
        const bool available = availability.kind == FeatureAvailability::Kind::available;
        // The hint explains why a card is closed when there is a text for that, and otherwise says
        // what the card does. A task being added while the feature is available therefore has
        // "Adding task…" as its status and still the board sentence as its hint.
        StartCardRow row{
            .id = QString::fromUtf8(id),
            .title = title,
            .detail = detail,
            .symbol = QString::fromUtf8(symbol),
            .accessibleName = std::move(accessibleName),
            .help = help,
            .available = available,
            .statusText = statusText,
            .accessibleHint = !available && !statusText.isEmpty() ? statusText : detail,
            .gate = capabilityGateMap(title.toStdString(), availability)};
        // The status is the card's value (which QML cannot give apart), then its hint.
        row.accessibleDescription = statusText.isEmpty()
                                        ? row.accessibleHint
                                        : statusText + QStringLiteral(". ") + row.accessibleHint;
        // The card's own tooltip: its help while offered, its title otherwise. The card itself
        // says why it is closed, so the gate around it stays silent.
        row.gate[QStringLiteral("toolTip")] = available ? help : title;
        row.gate[QStringLiteral("accessibleHint")] = QString();
        return row;
    };
    // The invitation is always offered; a task only where the mounted workspace can take one.
    auto invite =
        card("start-card-invite-people", tr("Invite people"),
             tr("Open People & access and email an invitation."), "person.badge.plus",
             tr("Invite people"), tr("Opens People & access and requests the invite composer."),
             FeatureAvailability::available(), {});
    // Read once, so the status text and the pending flag of the card cannot disagree.
    const bool pending = taskEditor_.pending();
    auto create = card("start-card-create-task", tr("Create Task"),
                       tr("Add a task to this workspace's board."), "checklist", tr("Create task"),
                       tr("Add a task to this workspace's board."), taskEditor_.availability(),
                       pending ? tr("Adding task\u2026") : taskEditor_.unavailableText());
    create.pending = pending;
    // The order given here is the order of the cards: the task first, then the invitation.
    startCards_.apply({std::move(create), std::move(invite)});
}

// The identifiers must match those given in refreshStartCards; an unknown one does nothing.
void ConversationViewModel::activateStartCard(const QString& cardID) {
    if (cardID == QStringLiteral("start-card-create-task"))
        taskEditor_.open();  // refuses while unavailable or pending
    else if (cardID == QStringLiteral("start-card-invite-people"))
        presentInviteFlow();
}

void ConversationViewModel::presentInviteFlow() {
    // Raised before the overlays change, so that it is already set when the closing of People &
    // access is noticed in peoplePresentationChanged.
    inviteFocusPending_ = true;
    // The full pages that would cover People & access close first.
    store_->setOverlayPresented(WorkspaceOverlay::marketplace, false);
    store_->setOverlayPresented(WorkspaceOverlay::agentDirectory, false);
    store_->setOverlayPresented(WorkspaceOverlay::avatarGallery, false);
    store_->setOverlayPresented(WorkspaceOverlay::people, true);
    store_->setOverlayPresented(WorkspaceOverlay::invite, true);
}

void ConversationViewModel::peoplePresentationChanged() {
    // A presentation change may concern another overlay, so the pane's state is compared with the
    // last one seen. The flag is cleared before the signal, and a pane opened by other means
    // closes without moving the focus.
    const bool presented = store_->isOverlayPresented(WorkspaceOverlay::people);
    if (presented == wasPeoplePresented_)
        return;
    wasPeoplePresented_ = presented;
    // Only the pane the invite card opened hands the focus back, once.
    if (!presented && inviteFocusPending_) {
        inviteFocusPending_ = false;
        emit startCardFocusRequested(QStringLiteral("start-card-invite-people"));
    }
}

void ConversationViewModel::setAtBottom(bool atBottom) {
    if (atBottom == atBottom_)
        return;
    atBottom_ = atBottom;
    emit atBottomChanged();
}

// Reports whether the selected channel's received characters differ from the last call, and
// remembers the new count. Asking is therefore not repeatable: going from 120 to 180 gives true
// once, and a second call in the same update gives false. When the run ends the count falls to 0,
// which also counts as a change, so callers test for at least 1 before they scroll.
bool ConversationViewModel::streamedCountChanged() {
    std::int64_t received = 0;
    if (const auto& channelID = store_->selectedChannelID())
        for (const auto& [id, run] : store_->activeAgentRuns())
            if (run.channelID == *channelID)
                received = run.charactersReceived;
    return std::exchange(streamedCount_, received) != received;
}

void ConversationViewModel::setLastMessageVisible(bool visible) {
    if (visible == lastMessageVisible_)
        return;
    lastMessageVisible_ = visible;
    emit lastMessageVisibleChanged();
}

bool ConversationViewModel::showsStoppedLine() const {
    return showsStoppedLine_;
}

void ConversationViewModel::jumpToLatest() {
    requestScrollToBottom(true);
}

void ConversationViewModel::retryDelivery(const QString& messageID) {
    if (const auto id = Uuid::parse(messageID.toStdString()))
        store_->retryMessageDelivery(*id);
}

// Opens a profile for agents only; a person's message, an unknown identifier or no channel leaves
// things as they are. The workspace's current record is preferred, so a renamed agent opens under
// its present name, and the copy in the message serves for an agent that is no longer a member.
void ConversationViewModel::openAuthorProfile(const QString& messageID) {
    const auto id = Uuid::parse(messageID.toStdString());
    if (!id)
        return;
    const auto* channel = store_->selectedChannel();
    if (!channel)
        return;
    for (const auto& message : store_->messages(channel->id)) {
        if (message.id != *id)
            continue;
        if (!message.author || !message.author->isAgent)
            return;
        // The member as the workspace knows it now, else as the message carried it.
        for (const auto& member : store_->members())
            if (member.id == message.author->id)
                return store_->setPresentedAgentProfile(member);
        return store_->setPresentedAgentProfile(*message.author);
    }
}

// Event tokens pass an empty identifier when they cannot be pressed; that does not parse and ends
// here. People are skipped even if their identifier matches.
void ConversationViewModel::openMemberProfile(const QString& memberID) {
    const auto id = Uuid::parse(memberID.toStdString());
    if (!id)
        return;
    for (const auto& member : store_->members())
        if (member.id == *id && member.isAgent)
            return store_->setPresentedAgentProfile(member);
}

// The feature's own reason comes first, so a disabled feature is reported as such even in a
// workspace that has no drive provider. No value means that the card's button may be pressed.
std::optional<AvailabilityReason> ConversationViewModel::driveUnavailable() const {
    if (const auto reason = store_->disabledReason(FeatureKey::googleDrive))
        return reason;
    // The drive flow the store has connects only the fixture workspace's drive; elsewhere no
    // drive provider exists, and the button says so rather than failing when pressed.
    if (!store_->allowsFixtureContent())
        return AvailabilityReason::providerNotConfigured;
    return std::nullopt;
}

void ConversationViewModel::authorizeFromCard(const QString& messageID) {
    const auto id = Uuid::parse(messageID.toStdString());
    if (!id)
        return;
    // The row is made afresh from the store instead of taken from the kept ones: a delegate may
    // still show a button whose condition has changed since it was drawn. The position is not
    // known here, hence -1.
    const auto row = makeRow(*id, -1);
    if (!row || row->kind != ConversationRow::Kind::authorization || !row->authorizationIsDrive ||
        !row->authorizationActionAvailable)
        return;
    store_->authorizeDrive("Google Drive / Product");
}

void ConversationViewModel::disconnectDrive() {
    if (store_->state().isDriveAuthorized)
        store_->disconnectFolder();
}

void ConversationViewModel::requestScrollToBottom(bool animated) {
    // The flag is set before the signal, so a listener that reads it during the scroll already
    // sees the view as being at the bottom.
    setAtBottom(true);
    emit scrollToBottomRequested(animated);
}

// Gathers what conversation_rows needs for one pass. The result refers to the messages, members
// and runs instead of copying them, and its callbacks capture this object, so it must be used at
// once and not kept past a change of the store.
ConversationSource ConversationViewModel::sourceFor(const WorkspaceChannel* channel,
                                                    const std::vector<WorkspaceMessage>& list) {
    return {
        .messages = list,
        .members = store_->members(),
        .channel = channel,
        .activeRuns = store_->activeAgentRuns(),
        .delivery = [this](const Uuid& id) { return store_->delivery(id); },
        .coordinatorID = coordinatorID_,
        .replyInFlight =
            [this](const WorkspaceMessage& message) {
                return store_->isAgentReplyInFlight(message);
            },
        // Authorized only when the store can really have made the connection.
        .isDriveAuthorized = store_->state().isDriveAuthorized && store_->allowsFixtureContent(),
        .driveDisplayPath = store_->state().driveDisplayPath,
        .driveUnavailable = driveUnavailable(),
        .now = store_->currentDate(),
        .canAnswerAgain = store_->hasAgentReplyProvider(),
    };
}

namespace {

// Where `id` stands in `list`: at `hint` when it is there, else searched from the end, where new
// and streamed messages are.
std::optional<std::size_t> positionOf(const std::vector<WorkspaceMessage>& list, const Uuid& id,
                                      int hint) {
    // The key at the hint is compared before the hint is believed, so -1, a position past the end
    // or one that has shifted falls through to the search.
    if (hint >= 0 && static_cast<std::size_t>(hint) < list.size() &&
        list[static_cast<std::size_t>(hint)].id == id)
        return static_cast<std::size_t>(hint);
    const auto found = std::find_if(list.rbegin(), list.rend(),
                                    [&](const WorkspaceMessage& m) { return m.id == id; });
    if (found == list.rend())
        return std::nullopt;
    // Turns the distance from the end back into an index: in a list of 5, a match one step before
    // the last has distance 1 and gives 5 - 1 - 1 = 3.
    return list.size() - 1 - static_cast<std::size_t>(found - list.rbegin());
}

}  // namespace

// The maker behind the list model. It refuses while the selected channel is not the one the rows
// were synced for, which can happen between a change of selection and the rebuild that follows;
// otherwise a key of the old channel would be looked up among the messages of the new one.
std::optional<ConversationRow> ConversationViewModel::makeRow(const Uuid& id, int position) {
    const auto* channel = store_->selectedChannel();
    if (!channel || channel->id != rowsChannelID_)
        return std::nullopt;
    const auto& list = store_->messages(channel->id);
    const auto source = sourceFor(channel, list);
    const auto at = positionOf(list, id, position);
    if (!at)
        return std::nullopt;
    return conversation_rows::messageRow(list[*at], *at, source,
                                         conversation_rows::runOf(source, id));
}

// Brings rows, content and scroll position in line with the store. It may be called for any
// change: kept rows that come out the same are not announced, and the content signal is sent only
// on a difference.
void ConversationViewModel::rebuild() {
    static const std::vector<WorkspaceMessage> kNone;
    const auto* channel = store_->selectedChannel();
    const auto& list = channel ? store_->messages(channel->id) : kNone;
    const int countBefore = messages_.count();
    // Messages and rows are counted apart because a repeated identifier gives one row for two
    // messages. Scrolling goes by the messages, the jump button by the rows.
    const std::size_t messagesBefore = syncedMessageCount_;

    const auto channelID = channel ? std::optional(channel->id) : std::nullopt;
    const bool sameChannel = channelID == rowsChannelID_;
    if (!sameChannel) {
        messages_.forget();
        // Must be set before sync, because sync calls makeRow, which makes no rows for a channel
        // other than this one.
        rowsChannelID_ = channelID;
    }
    // The keys only: rows are computed when a view asks for them.
    std::vector<Uuid> ids;
    ids.reserve(list.size());
    for (const auto& message : list)
        ids.push_back(message.id);
    // Remembered so that onRowChanged can tell whether messages have come or gone since the rows
    // were last synced.
    syncedMessageCount_ = list.size();
    messages_.sync(ids);

    // Runs after sync, because it reads the number of rows to decide whether the channel is empty.
    updateContent(channel, list);
    if (messages_.count() != countBefore)
        emit lastMessageVisibleChanged();  // the jump button depends on there being rows

    // One message more or fewer always brings the newest into view, wherever the reader was;
    // streamed text follows only while the last row is on screen. Neither moves a channel that
    // has just opened (the view's first showing or another channel chosen).
    const int count = messages_.count();
    // Asked even for a channel that has just opened, so that the text its run has already received
    // becomes the baseline and is not taken for new text at the next update.
    const bool streamed = streamedCountChanged();
    if (!sameChannel)
        return;
    // Going from 12 messages to 13 scrolls, and so does going from 13 to 12; a list that has
    // become empty has nothing to scroll to.
    if (list.size() != messagesBefore && !list.empty())
        requestScrollToBottom(true);
    else if (count > 0 && lastMessageVisible_ && streamed && streamedCount_ >= 1)
        requestScrollToBottom(true);
}

// The short path for one named message, used while an answer streams. It updates a single row and
// falls back to rebuild whenever the rows may not match the store's list.
void ConversationViewModel::onRowChanged(const Uuid& id) {
    const auto* channel = store_->selectedChannel();
    if (!channel || channel->id != rowsChannelID_) {
        rebuild();
        return;
    }
    const auto& list = store_->messages(channel->id);
    std::optional<int> near;
    if (const auto position = positionOf(list, id, -1))
        near = static_cast<int>(*position);
    using Refresh = ConversationMessageListModel::Refresh;
    // A differing length means that a message was added or removed since the last sync, and
    // refreshing one row would leave the others behind. A message that is not in the list has no
    // position and takes the same way to rebuild.
    const auto outcome =
        list.size() == syncedMessageCount_ && near ? messages_.refresh(id, near) : Refresh::missing;
    if (outcome == Refresh::missing) {
        rebuild();  // not the rows this model follows: sync them all
        return;
    }
    // Needed even when the row is unchanged, since the end of a run can bring the stopped line or
    // release the retry lock without altering the row.
    updateContent(channel, list);
    // Streamed text: the view follows while the last row is on screen.
    if (streamedCountChanged() && streamedCount_ >= 1 && lastMessageVisible_ &&
        messages_.count() > 0)
        requestScrollToBottom(true);
}

// Works out the start view, its notice and the stopped line together and emits a single signal if
// one of them differs. It also releases the retry lock, because it runs after each change of the
// channel's messages or runs.
void ConversationViewModel::updateContent(const WorkspaceChannel* channel,
                                          const std::vector<WorkspaceMessage>& list) {
    const AgentRunActivity* activeRun = nullptr;
    const AgentRunActivity* lastConcluded = nullptr;
    if (channel) {
        // If several runs belong to the channel, the last one in the map's order counts, the same
        // choice that streamedCountChanged makes.
        for (const auto& [id, run] : store_->activeAgentRuns())
            if (run.channelID == channel->id)
                activeRun = &run;
        const auto& concluded = store_->lastConcludedAgentRuns();
        if (const auto it = concluded.find(channel->id); it != concluded.end())
            lastConcluded = &it->second;
    }
    // An empty list shows the start cards only when the store's start state allows them; any
    // other answer, and no selection at all, shows the notice of its reason instead.
    const bool empty = list.empty() && messages_.count() == 0;
    // With no channel the reason is fixed. With an empty one the start state decides, and a
    // channel that has rows is not asked about, so it gets neither a start view nor a notice.
    std::optional<ConversationStartReason> reason;
    if (!channel)
        reason = ConversationStartReason{ConversationStartReason::Kind::noConversation};
    else if (empty)
        if (const auto decision = start_->channelStartState(); decision.notEligible)
            reason = *decision.notEligible;
    const bool startView = channel && empty && !reason;
    QVariantMap startNotice;
    if (reason) {
        const auto notice = conversationStartNotice(*reason);
        if (const auto* truth = std::get_if<TruthStateNotice>(&notice))
            startNotice = truthStateNoticeMap(*truth);
        else
            startNotice = truthStateLoadingMap(std::get<ConversationStartLoading>(notice).feature);
    }
    // The retry is over once the store has no reply pending for its channel. The notice is then
    // decided again, as canRetryAgentRun refuses for as long as the lock is held.
    if (retryingChannel_ && !store_->isReplyPending(*retryingChannel_)) {
        retryingChannel_.reset();
        updateRuntimeNotice();
    }
    // The list ends with the line after a stopped run that nothing has followed yet.
    const bool stoppedLine = conversation_rows::showsStoppedLine(
        activeRun, lastConcluded,
        list.empty() ? std::nullopt : std::optional(list.back().timestamp));
    if (startView != showsStartView_ || stoppedLine != showsStoppedLine_ ||
        startNotice != startNotice_) {
        // The start view goes (a first message, or the channel cannot start): its editor's
        // state goes with it.
        if (showsStartView_ && !startView)
            taskEditor_.reset();
        // The three values are stored before the signal, so a listener reads a consistent set.
        showsStartView_ = startView;
        showsStoppedLine_ = stoppedLine;
        startNotice_ = startNotice;
        emit contentChanged();
    }
}

// Checks in turn that no retry is already running, that a provider exists, that the channel has a
// message to answer and somebody to answer it, and that the waiting time is over. The last test
// uses the retryClock_ snapshot, so time passing changes the result only after the clock has been
// read again.
bool ConversationViewModel::canRetryAgentRun(const std::optional<RetryDescriptor>& retry) const {
    if (retryingChannel_ || !store_->hasAgentReplyProvider())
        return false;
    const auto* channel = store_->selectedChannel();
    if (!channel || !agent_run_retry::retryTarget(store_->messages(channel->id)) ||
        !agent_run_retry::responder(store_->members(), coordinatorID_))
        return false;
    return agent_run_retry::isUnlocked(retry, retryClock_);
}

// Repeats the checks behind the button, because the state may have changed since it was shown.
// canRetryAgentRun has then established that the channel, the target and the responder exist,
// which is why they are used below without further tests.
void ConversationViewModel::retryAgentRun() {
    const auto* failed = std::get_if<feature_state::Failed>(&store_->agentRuntimeState().variant());
    if (!failed || !failed->error.isRetryable || !canRetryAgentRun(failed->retry))
        return;
    const auto channelID = store_->selectedChannel()->id;
    const auto* target = agent_run_retry::retryTarget(store_->messages(channelID));
    // The same lookup and coordinator as in canRetryAgentRun; if one of the two calls changed
    // alone, the value used below could be empty.
    const auto responder = agent_run_retry::responder(store_->members(), coordinatorID_);
    // The notice of this failure goes at once, and stays gone.
    retriedFailureIDs_.insert(failed->error.correlationID);
    // The lock is taken only when the store accepts the request. `failed` points into the store's
    // state, so its identifier is recorded above, before this call can replace that state.
    if (store_->respondAgain(target->id, *responder, channelID))
        retryingChannel_ = channelID;
    updateRuntimeNotice();
}

// Has one cut answer written again, by the author it already had; retryAgentRun instead lets the
// retry policy choose who responds.
void ConversationViewModel::retryAnswer(const QString& messageID) {
    const auto* channel = store_->selectedChannel();
    const auto id = Uuid::parse(messageID.toStdString());
    if (!channel || !id)
        return;
    const auto& list = store_->messages(channel->id);
    const auto position = std::ranges::find(list, *id, &WorkspaceMessage::id);
    if (position == list.end() || !position->author)
        return;
    const auto index = static_cast<std::size_t>(position - list.begin());
    const auto source = sourceFor(channel, list);
    // The row is made afresh, so canRetryAnswer reflects the store as it is now, including whether
    // something has been said after the answer or a provider has gone.
    const auto row = conversation_rows::messageRow(*position, index, source,
                                                   conversation_rows::runOf(source, *id));
    // Finds the message that this answer replied to. Without one there is nothing to send again,
    // whatever the row says.
    const auto* request = agent_run_retry::requestAnsweredBy(list, index);
    if (!row.canRetryAnswer || !request)
        return;
    // Copies: the new answer is written into the same list.
    const auto requestID = request->id;
    const auto responder = *position->author;
    store_->respondAgain(requestID, responder, channel->id);
}

// Reads the time again when the timer fires and decides the notice anew, which is when a retry can
// become available without any change in the store.
void ConversationViewModel::refreshRetryClock() {
    retryClock_ = store_->currentDate();
    // Woken while the store's date is still before the earliest retry time (its clock and the
    // timer's need not agree): wait for the rest, or nothing would ever offer "Try again".
    if (retryClockFailureID_) {
        const auto& state = store_->agentRuntimeState();
        // Waits again only if the store still holds the failure the clock was started for. If
        // another failure or state has taken its place, updateRuntimeNotice starts or stops the
        // clock as that state needs.
        const auto* failed = std::get_if<feature_state::Failed>(&state.variant());
        if (failed && failed->error.correlationID == *retryClockFailureID_ && failed->retry &&
            failed->retry->earliestRetry && retryClock_ < *failed->retry->earliestRetry)
            retryClockTimer_.start(std::chrono::ceil<std::chrono::milliseconds>(
                *failed->retry->earliestRetry - retryClock_));
    }
    updateRuntimeNotice();
}

void ConversationViewModel::startRetryClock(const std::string& correlationID,
                                            const std::optional<RetryDescriptor>& retry) {
    // Recorded even if no waiting is needed: updateRuntimeNotice compares it with the current
    // failure, and without it would start the clock again at each call.
    retryClockFailureID_ = correlationID;
    retryClock_ = store_->currentDate();
    // A timer left from an earlier failure must not wake for this one; the early return below
    // would otherwise leave it running.
    retryClockTimer_.stop();
    if (!retry || !retry->earliestRetry || *retry->earliestRetry <= retryClock_)
        return;
    // Rounded up to whole milliseconds: with 1200.3 ms left the timer is set to 1201. Cutting it
    // to 1200 would wake it just before the retry is allowed.
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(*retry->earliestRetry - retryClock_);
    retryClockTimer_.start(wait);
}

void ConversationViewModel::stopRetryClock() {
    retryClockFailureID_.reset();
    retryClockTimer_.stop();
}

// Derives the failure notice from the runtime's state, the failures already retried and whether a
// retry is possible. It may be called at any change, since an equal notice ends without a signal.
void ConversationViewModel::updateRuntimeNotice() {
    std::optional<TruthStateNotice> notice;
    // Only once an agent was asked to answer, and only for the states the user must know about.
    if (store_->hasAttemptedAgentRun()) {
        const auto& state = store_->agentRuntimeState();
        const auto* failed = std::get_if<feature_state::Failed>(&state.variant());
        const auto retry = failed ? failed->retry : std::nullopt;
        notice = agent_run_retry::runtimeNotice(state, retriedFailureIDs_, canRetryAgentRun(retry));
        // The clock belongs to the failure's notice: it reads the time when the notice of a
        // failure comes, and again once that failure's earliest retry time has passed.
        if (failed && notice) {
            // The notice above was judged by the old snapshot. If that was taken at 10:00 and a
            // new failure at 10:05 may be retried from 10:04, the first result still refuses;
            // starting the clock reads 10:05, and the second result is right.
            if (retryClockFailureID_ != failed->error.correlationID) {
                startRetryClock(failed->error.correlationID, retry);
                notice = agent_run_retry::runtimeNotice(state, retriedFailureIDs_,
                                                        canRetryAgentRun(retry));
            }
        } else {
            // Reached when the state is no longer a failure or its notice is not shown, as after a
            // retry. Forgetting the identifier lets the same failure start the clock afresh if its
            // notice returns.
            stopRetryClock();
        }
    }
    const QVariantMap map = notice ? truthStateNoticeMap(*notice) : QVariantMap();
    if (map == runtimeNotice_)
        return;
    runtimeNotice_ = map;
    // Title and message are taken from the map just stored, so the separate properties cannot
    // differ from the notice as a whole.
    runtimeNoticeTitle_ = map.value("title").toString();
    runtimeNoticeMessage_ = map.value("message").toString();
    runtimeNoticeReference_ = notice && notice->correlationID
                                  ? QString::fromStdString(*notice->correlationID)
                                  : QString();
    emit runtimeNoticeChanged();
}

}  // namespace velnor
