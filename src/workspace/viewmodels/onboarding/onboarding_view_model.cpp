/*
 * Feeds the template gallery: it turns the core's templates into pill, room, tree, connector and
 * conversation rows, and passes the user's choices on to state_ or the store. A new selection runs
 * refreshAll(), while a channel pick redoes only the layout and the conversation. Content is built
 * late: contentOwed_ marks it as due, and ensureContent() builds it when a reader first needs it.
 * templates_, selected() and listedNode_ are pointers into one template list, so that list must
 * stay in place while they are used.
 */
#include "workspace/viewmodels/onboarding/onboarding_view_model.h"

// Each define goes with the include right after it: the same include line serves a different core
// header each time. The pairs can't be split or sorted.
#define VELNOR_CORE_HEADER "core/services/templates/onboarding_row_presentation.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/services/templates/onboarding_template_catalog.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/foundation/enum_names.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QQmlEngine>
#include <QSignalBlocker>
#include <algorithm>
#include <type_traits>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

// The kinds QML compares follow the core's order.
static_assert(int(OnboardingKind::Node::Group) == int(OnboardingChannel::Kind::group) &&
              int(OnboardingKind::Node::Surface) == int(OnboardingChannel::Kind::surface));
// appendTree() and chatRowItem() convert kinds by a plain numeric cast, so the numbers must agree:
// Surface is 1 and Group 2, Table is 2 and SourceCard 5. A kind inserted ahead of one of these in
// only one of the two enums stops the build here.
static_assert(int(OnboardingKind::Row::SourceCard) == int(OnboardingRowKind::sourceCard) &&
              int(OnboardingKind::Row::Table) == int(OnboardingRowKind::table));

namespace {

using Row = OnboardingChatRow;

// Channels are passed on unscaled, as fractions where 1 is full strength, and narrowed to float.
QColor toQColor(const OnboardingColor& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.opacity));
}

QColor toQColor(const Color& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.opacity));
}

// A missing text becomes a null QString, for which isEmpty() is true, so a delegate that tests
// isEmpty() treats missing and empty alike.
QString optionalText(const std::optional<std::string>& text) {
    return text ? toQString(*text) : QString();
}

// Walks the tree depth first and writes each parent before its children, so the flat list plus
// depth is enough to draw it: a top group with two channels gives depths 0, 1, 1. Rows are
// appended, so one vector can collect several top nodes. The shown node may be null, and then no
// row is selected.
void appendTree(const OnboardingChannel& node, int depth, const OnboardingChannel* shown,
                std::vector<OnboardingTreeRow>& out) {
    out.push_back({
        .id = toQString(node.id),
        .name = toQString(node.name),
        .kind = OnboardingKind::Node(int(node.kind)),
        .depth = depth,
        .hasChildren = !node.children.empty(),
        .selected = shown && shown->id == node.id,
        .pickable = isPickableOnboardingNode(node),
    });
    for (const auto& child : node.children)
        appendTree(child, depth + 1, shown, out);
}

// Labels and values become two parallel lists, where index i in both belongs to the same pair.
// Only the label goes through the capitals form; the value stays as written.
void splitPairs(const std::vector<OnboardingSourceCardMeta>& pairs, QStringList& labels,
                QStringList& values, bool capitals = false) {
    for (const auto& pair : pairs) {
        labels << toQString(capitals ? onboardingMetaLabel(pair.label) : pair.label);
        values << toQString(pair.value);
    }
}

OnboardingChatRowItem chatRowItem(const Row& row) {
    // The row is filled in two passes: first the fields the shared presentation works out for
    // every row, then those of its own content. Designated initializers must follow the order in
    // which the struct declares its fields.
    const auto shown = presentOnboardingRow(row);
    OnboardingChatRowItem item{
        .id = toQString(row.id),
        .kind = OnboardingKind::Row(int(shown.kind)),
        .hasAuthor = shown.hasAuthor,
        .authorIsAgent = shown.authorIsAgent,
        .authorName = toQString(shown.authorName),
        .authorDetail = optionalText(shown.authorDetail),
        .avatarStyle = toQString(enumName(shown.authorAvatar)),
        .workedFor = optionalText(shown.workedFor),
        .agentChip = optionalText(shown.agentChip),
        .text = toQString(shown.eventText),
        .eventSeed = optionalText(shown.eventSeed),
        .chipState = optionalText(shown.chipState),
        .chipTitle = toQString(shown.chipTitle),
    };
    std::visit(
        [&](const auto& content) {
            using C = std::decay_t<decltype(content)>;
            // The branches must be if constexpr, because each reads members that the other content
            // types lack. Content that matches no branch keeps just what the first pass set, so a
            // new content type compiles without complaint but shows none of its own fields.
            if constexpr (std::is_same_v<C, Row::Text>) {
                // Replaces the event text the first pass put in this field.
                item.text = toQString(content.text);
            } else if constexpr (std::is_same_v<C, OnboardingStructuredBody>) {
                item.lead = optionalText(content.lead);
                for (const auto& line : content.lines)
                    item.lines << toQString(line);
                splitPairs(content.links, item.linkLabels, item.linkValues);
                item.footnote = optionalText(content.footnote);
            } else if constexpr (std::is_same_v<C, OnboardingTableBlock>) {
                item.tableHeading = toQString(content.heading);
                for (const auto& cells : content.rows) {
                    QStringList texts;
                    for (const auto& cell : cells)
                        texts << toQString(cell);
                    // Each table row is wrapped as one value, so 3 rows of 2 cells arrive as 3
                    // entries holding 2 texts each.
                    item.tableRows << QVariant(texts);
                }
            } else if constexpr (std::is_same_v<C, OnboardingSourceCard>) {
                item.kicker = toQString(content.kicker);
                item.kickerSymbol = toQString(content.kickerSystemName);
                item.timestamp = optionalText(content.timestamp);
                item.title = toQString(content.title);
                item.provenance = optionalText(content.provenance);
                splitPairs(content.headerLines, item.headerLabels, item.headerValues);
                item.body = toQString(content.body);
                splitPairs(content.meta, item.metaLabels, item.metaValues, true);
                item.tag = optionalText(content.tag);
            }
        },
        row.content);
    return item;
}

}  // namespace

std::vector<OnboardingChatRowItem> onboardingChatRowItems(const OnboardingChannel& node) {
    std::vector<OnboardingChatRowItem> items;
    items.reserve(node.rows.size());
    for (const auto& row : node.rows)
        items.push_back(chatRowItem(row));
    return items;
}

OnboardingViewModel::OnboardingViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      store_(std::move(dependencies.store)),
      source_(std::move(dependencies.templates)) {
    // Handed to QML by a call, not a property: stay ours, not the script engine's to collect.
    QQmlEngine::setObjectOwnership(&noTree_, QQmlEngine::CppOwnership);
    using K = WorkspaceStoreAspect::Kind;
    // The handler is registered before the bridge is attached to the store, so no change can
    // arrive without one.
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] { refreshPresented(); });
    bridge_.attach(*store_);
    // Starting from the store's present value means refreshPresented() reacts only to a real flip.
    // If the gallery is already up, its content is only marked as owed, which keeps the template
    // list out of construction.
    wasPresented_ = presented();
    contentOwed_ = wasPresented_;
}

void OnboardingViewModel::ensureContent() const {
    if (!contentOwed_)
        return;
    auto& self = const_cast<OnboardingViewModel&>(*this);
    // Cleared before the build, since refreshAll() calls list(), which calls back into this
    // method; with the flag still set that would recurse without end.
    self.contentOwed_ = false;
    // The build runs inside a getter, so this object's change signals are held back: a binding
    // that is still reading would otherwise be told to read again. The row models are separate
    // objects and still send their own signals.
    const QSignalBlocker quiet(self);
    self.refreshAll();
}

const std::vector<OnboardingTemplate>& OnboardingViewModel::list() {
    ensureContent();
    // Chosen once and then kept as an address only, so the source must return a reference to a
    // vector that outlives its use here. An injected source takes precedence over the catalog.
    if (!templates_)
        templates_ = source_ ? &source_()
                             : &OnboardingTemplateCatalog::templates(store_->environmentPolicy());
    return *templates_;
}

OnboardingViewModel::~OnboardingViewModel() = default;

bool OnboardingViewModel::presented() const {
    return store_->state().isOnboardingPresented;
}

void OnboardingViewModel::refreshPresented() {
    // A presentation change that leaves the gallery's own flag as it was ends here, so the user's
    // place in the gallery is not reset by it.
    const bool now = presented();
    if (now == wasPresented_)
        return;
    wasPresented_ = now;
    // Each presentation starts afresh: the first room, nothing picked, nothing widened.
    if (now) {
        state_ = {};
        // Once the templates have been read, the rows are rebuilt at once, before presentedChanged
        // goes out. Before that, the work waits for the first reader. Closing the gallery leaves
        // the rows as they are.
        if (templates_)
            refreshAll();
        else
            contentOwed_ = true;
    }
    emit presentedChanged();
}

void OnboardingViewModel::refreshAll() {
    const auto& templates = list();
    std::vector<OnboardingPillRow> pills;
    pills.reserve(templates.size());
    // The front pill is found by comparing addresses, which works because selected() points into
    // this same list; a copy of the template would never match.
    const auto* front = selected();
    for (const auto& templ : templates)
        pills.push_back({toQString(templ.id), toQString(templ.tabTitle), &templ == front});
    pills_.apply(std::move(pills));

    std::vector<OnboardingConnectorRow> connectors;
    if (front) {
        for (const auto& glyph : front->connectorGlyphs)
            connectors.push_back({toQString(glyph.id()), toQString(glyph.systemName),
                                  toQString(glyph.label), toQColor(glyph.color)});
    }
    connectors_.apply(std::move(connectors));
    // The room coming to the front is made as the rooms move, over the shared conversation:
    // holding the old room's rows then, it would take them only to replace them. Emptied first,
    // it takes its own once. The room leaving keeps its own channel tree.
    chat_.apply({});
    // Forgetting the listed node makes refreshConversation() fill the chat again even if the same
    // node is shown, and makes it count as a fresh conversation, not a replacement.
    listedNode_ = nullptr;
    refreshLayout();
    refreshConversation();
    emit selectionChanged();
}

void OnboardingViewModel::refreshLayout() {
    const auto& templates = list();
    // The position comes from pointer distance: the third template lies 2 elements past data(),
    // giving index 2. With nothing selected, index 0 is used.
    const std::size_t index =
        selected() ? static_cast<std::size_t>(selected() - templates.data()) : 0;
    layout_ = onboardingGalleryLayout(width_, height_, templates.size(), index, immersed());
    std::vector<OnboardingRoomRow> rooms;
    rooms.reserve(templates.size());
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const auto& templ = templates[i];
        // Cards are matched to templates by position, so the layout must hold at least one card
        // per template.
        const auto& frame = layout_.cards[i];
        rooms.push_back({toQString(templ.id), frame.x, frame.width, frame.opacity, i == index,
                         toQColor(templ.tint.base), toQColor(templ.tint.secondary)});
    }
    rooms_.apply(std::move(rooms));
    emit layoutChanged();
}

void OnboardingViewModel::refreshConversation(bool replacing) {
    const auto* front = selected();
    const auto* shown = front ? state_.shownChannel(*front) : nullptr;
    if (front) {
        // The tree rows are rebuilt on every call, because a pick moves the selected mark even
        // when the tree's shape is unchanged.
        std::vector<OnboardingTreeRow> rows;
        for (const auto& top : front->channels)
            appendTree(top, 0, shown, rows);
        tree(static_cast<std::size_t>(selectedIndex())).apply(std::move(rows));
    }
    // Nodes are compared by address, and the chat rows are applied only when the node differs, so
    // picking the channel already shown leaves them untouched.
    if (shown != listedNode_) {
        // True only when one conversation takes the place of another at the caller's request. It
        // must be worked out before listedNode_ is overwritten. After refreshAll() it is false,
        // since the listed node was cleared.
        replaces_ = replacing && listedNode_ && shown;
        listedNode_ = shown;
        chat_.apply(shown ? onboardingChatRowItems(*shown) : std::vector<OnboardingChatRowItem>{});
    }
    emit conversationChanged();
}

// Makes a room's tree model the first time it is asked for. The index must be within the list;
// callers check that. The models sit behind unique_ptr, so growing trees_ does not move a model
// QML already holds.
KeyedRowsModel<OnboardingTreeRow>& OnboardingViewModel::tree(std::size_t index) {
    if (trees_.size() < list().size())
        trees_.resize(list().size());
    auto& made = trees_[index];
    if (!made) {
        made = std::make_unique<KeyedRowsModel<OnboardingTreeRow>>(kOnboardingTreeRoles);
        // A parentless object returned to QML from an invokable would otherwise pass to the script
        // engine, which could delete it while trees_ still owns it.
        QQmlEngine::setObjectOwnership(made.get(), QQmlEngine::CppOwnership);
    }
    return *made;
}

QAbstractItemModel* OnboardingViewModel::roomChannelTree(int index) {
    // A bad index gives the shared empty model instead of null, so a view always has a model to
    // bind to. A room whose rows were not filled yet also gives an empty one.
    if (index < 0 || static_cast<std::size_t>(index) >= list().size())
        return &noTree_;
    return &tree(static_cast<std::size_t>(index));
}

const std::vector<OnboardingTreeRow>& OnboardingViewModel::treeRows() const {
    ensureContent();
    const auto index = static_cast<std::size_t>(selectedIndex());
    // Being const, this does not create a missing tree; it answers with the empty model's rows
    // instead.
    return templates_ && index < trees_.size() && trees_[index] ? trees_[index]->rows()
                                                                : noTree_.rows();
}

QAbstractItemModel* OnboardingViewModel::conversationRowsFor(QObject* owner) const {
    if (!owner)
        return nullptr;
    ensureContent();
    // A separate model holding a copy of the current rows: later changes to chat_ don't reach it,
    // so its holder can go on showing the old conversation. The owner is its QObject parent and
    // deletes it; without an owner none is made.
    auto* rows = new KeyedRowsModel<OnboardingChatRowItem>(kOnboardingChatRowRoles, owner);
    rows->apply(std::vector<OnboardingChatRowItem>(chat_.rows()));
    QQmlEngine::setObjectOwnership(rows, QQmlEngine::CppOwnership);
    return rows;
}

QString OnboardingViewModel::title() const {
    return selected() ? toQString(selected()->displayTitle) : QString();
}

QString OnboardingViewModel::summary() const {
    return selected() ? toQString(selected()->summary) : QString();
}

QColor OnboardingViewModel::tintBase() const {
    return selected() ? toQColor(selected()->tint.base) : QColor(Qt::transparent);
}

QColor OnboardingViewModel::tintSecondary() const {
    return selected() ? toQColor(selected()->tint.secondary) : QColor(Qt::transparent);
}

// The counts are the template's stated numbers, never recounted from its faces and seeds; the
// noun is singular for one and plural for every other number, zero included.
namespace {
QString counted(long long count, const QString& one, const QString& many) {
    return (count == 1 ? one : many).arg(count);
}
}  // namespace

QString OnboardingViewModel::peopleText() const {
    return selected() ? counted(selected()->humanCount, tr("%1 Human"), tr("%1 Humans"))
                      : QString();
}

QString OnboardingViewModel::agentsText() const {
    return selected() ? counted(selected()->agentCount, tr("%1 Agent"), tr("%1 Agents"))
                      : QString();
}

QString OnboardingViewModel::connectorsText() const {
    return selected() ? counted(static_cast<long long>(selected()->connectorCount()),
                                tr("%1 Connector"), tr("%1 Connectors"))
                      : QString();
}

QStringList OnboardingViewModel::peopleAvatars() const {
    QStringList styles;
    // At most the first 4 faces are given: 6 avatars yield 4, and 2 yield 2. The agents' seeds
    // below work the same way with a limit of 3.
    if (const auto* front = selected())
        for (std::size_t i = 0; i < std::min<std::size_t>(4, front->humanAvatars.size()); ++i)
            styles << toQString(enumName(front->humanAvatars[i]));
    return styles;
}

QString OnboardingViewModel::peopleAvatarName() const {
    return selected() ? toQString(selected()->id) : QString();
}

QStringList OnboardingViewModel::agentSeeds() const {
    QStringList seeds;
    if (const auto* front = selected())
        for (std::size_t i = 0; i < std::min<std::size_t>(3, front->agentSeeds.size()); ++i)
            seeds << toQString(front->agentSeeds[i]);
    return seeds;
}

QString OnboardingViewModel::agentOverflowText() const {
    const auto* front = selected();
    // An overflow of 0 gives an empty text, never "+0"; an overflow of 5 gives "+5".
    return front && front->agentOverflow >= 1 ? QStringLiteral("+%1").arg(front->agentOverflow)
                                              : QString();
}

bool OnboardingViewModel::hasConversation() const {
    // listedNode_ is set only by a refresh, so owed content has to be built before it is tested.
    ensureContent();
    return listedNode_ != nullptr;
}

QString OnboardingViewModel::conversationTitle() const {
    ensureContent();
    if (!listedNode_)
        return {};
    return toQString(listedNode_->chatTitle ? *listedNode_->chatTitle : listedNode_->name);
}

QString OnboardingViewModel::conversationKey() const {
    // Joining both ids keeps the key distinct when two rooms use the same node id: template "a"
    // with node "b" gives "a/b".
    return selected() && listedNode_ ? toQString(selected()->id + "/" + listedNode_->id)
                                     : QString();
}

QColor OnboardingViewModel::startFill() {
    return QColor::fromRgbF(0.13f, 0.12f, 0.13f);
}

QColor OnboardingViewModel::startText() {
    return QColor(Qt::white);
}

QColor OnboardingViewModel::cardKicker() {
    return toQColor(OnboardingSourceCardColors::kicker);
}

QColor OnboardingViewModel::cardFill() {
    return toQColor(OnboardingSourceCardColors::fill);
}

QColor OnboardingViewModel::cardStroke() {
    return toQColor(OnboardingSourceCardColors::stroke);
}

QColor OnboardingViewModel::cardInk() {
    return toQColor(OnboardingSourceCardColors::ink);
}

QColor OnboardingViewModel::cardSecondaryInk() {
    return toQColor(OnboardingSourceCardColors::secondaryInk);
}

QColor OnboardingViewModel::cardMutedInk() {
    return toQColor(OnboardingSourceCardColors::mutedInk);
}

void OnboardingViewModel::setViewport(double width, double height) {
    // An empty size, as a window may report before it is laid out, is ignored and the last layout
    // stays. An unchanged size is skipped to spare the rebuild.
    if (width <= 0 || height <= 0 || (width == width_ && height == height_))
        return;
    width_ = width;
    height_ = height;
    refreshLayout();
}

void OnboardingViewModel::setPillsWidth(double width) {
    if (width < 0 || width == pillsWidth_)
        return;
    // showsSkip() has to be read on both sides of the assignment, since the new width can change
    // its answer. The signal goes out only when it does, not for every pixel.
    const bool before = showsSkip();
    pillsWidth_ = width;
    if (showsSkip() != before)
        emit layoutChanged();
}

QString OnboardingViewModel::introKey() const {
    return selected() ? toQString(selected()->id) : QString();
}

void OnboardingViewModel::selectTemplate(int index) {
    // The negative test must come first, ahead of the cast to an unsigned index. The state then
    // decides whether the selection is taken, and a refusal refreshes nothing.
    if (index < 0 || !state_.select(static_cast<std::size_t>(index), list().size()))
        return;
    refreshAll();
}

void OnboardingViewModel::activateRoom(int index) {
    // Pressing the room already in front must not count as a new selection.
    if (index == selectedIndex())
        return;
    selectTemplate(index);
}

void OnboardingViewModel::pickChannel(const QString& nodeID) {
    const auto* front = selected();
    if (!front)
        return;
    const auto* node = front->channel(nodeID.toStdString());
    // An unknown id or a pick the state refuses ends here, with rows and layout unchanged.
    if (!node || !state_.pick(*front, *node))
        return;
    // The layout depends on immersed(), so it is brought up to date before the conversation.
    // Passing true marks the change as one conversation replacing another within the same room.
    refreshLayout();
    refreshConversation(true);
}

void OnboardingViewModel::endDrag(double dx, double dy) {
    if (state_.endDrag(list(), dx, dy))
        refreshLayout();
}

void OnboardingViewModel::startSpace() {
    if (const auto* front = selected())
        store_->adoptTemplate(*front);
}

void OnboardingViewModel::skip() {
    store_->completeOnboarding();
}

void OnboardingViewModel::workspaceShown() {
    // Until onboarding is completed, each call asks for the gallery again.
    if (!store_->state().hasCompletedOnboarding)
        store_->presentTemplateGallery();
}

void OnboardingViewModel::getStarted() {
    // Read before completeOnboarding(), which may change the flag; read afterwards, it could no
    // longer tell a first run from a later one, and the toast is meant for the first.
    const bool firstRun = !store_->state().hasCompletedOnboarding;
    store_->completeOnboarding();
    if (firstRun)
        store_->showToast("Workspace ready");
}

}  // namespace velnor
