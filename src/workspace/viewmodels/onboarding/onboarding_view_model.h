#pragma once

// The template gallery over the canvas: a row of rooms, one per industry template, the one in
// front with its intro panel (title, summary, people, agents, connectors and the start button) and
// a sliver of the next; pills across the top switch rooms; a room's channel tree picks the
// conversation it shows, and picking one (or dragging the room to the left) widens the room and
// shows the start pill. Every decision and every position is here; the view lays them out and
// animates between them.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_onboarding_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/services/templates/onboarding_gallery.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/onboarding/onboarding_list_models.h"

namespace velnor {

// The scripted rows of one node as the conversation lists them.
std::vector<OnboardingChatRowItem> onboardingChatRowItems(const OnboardingChannel& node);

class OnboardingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the template gallery.")
    Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged)
    // No template to show: the plain welcome with "Get started" in place of the gallery.
    Q_PROPERTY(bool showsFallback READ showsFallback NOTIFY selectionChanged)
    Q_PROPERTY(QAbstractItemModel* pills READ pills CONSTANT)
    Q_PROPERTY(QAbstractItemModel* rooms READ rooms CONSTANT)
    // The front room's channel tree; each room keeps its own (roomChannelTree).
    Q_PROPERTY(QAbstractItemModel* channelTree READ channelTree NOTIFY selectionChanged)
    // The conversation shown now.
    Q_PROPERTY(QAbstractItemModel* chatRows READ chatRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel* connectors READ connectors CONSTANT)

    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY selectionChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY selectionChanged)
    Q_PROPERTY(QColor tintBase READ tintBase NOTIFY selectionChanged)
    Q_PROPERTY(QColor tintSecondary READ tintSecondary NOTIFY selectionChanged)
    Q_PROPERTY(QString peopleText READ peopleText NOTIFY selectionChanged)
    Q_PROPERTY(QString agentsText READ agentsText NOTIFY selectionChanged)
    Q_PROPERTY(QString connectorsText READ connectorsText NOTIFY selectionChanged)
    // The faces of the people pill (avatar styles, at most four) and the agents' seeds (three).
    Q_PROPERTY(QStringList peopleAvatars READ peopleAvatars NOTIFY selectionChanged)
    Q_PROPERTY(QString peopleAvatarName READ peopleAvatarName NOTIFY selectionChanged)
    Q_PROPERTY(QStringList agentSeeds READ agentSeeds NOTIFY selectionChanged)
    Q_PROPERTY(QString agentOverflowText READ agentOverflowText NOTIFY selectionChanged)

    Q_PROPERTY(bool immersed READ immersed NOTIFY layoutChanged)
    Q_PROPERTY(double cardTop READ cardTop NOTIFY layoutChanged)
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY layoutChanged)
    Q_PROPERTY(double introX READ introX NOTIFY layoutChanged)
    Q_PROPERTY(double introOpacity READ introOpacity NOTIFY layoutChanged)
    Q_PROPERTY(double startPillY READ startPillY NOTIFY layoutChanged)
    // Skip in the tab strip: only with more than 84 points free on each side of the pills.
    Q_PROPERTY(bool showsSkip READ showsSkip NOTIFY layoutChanged)
    // The selected template's id: the intro panel is made anew for each.
    Q_PROPERTY(QString introKey READ introKey NOTIFY selectionChanged)

    Q_PROPERTY(bool hasConversation READ hasConversation NOTIFY conversationChanged)
    Q_PROPERTY(QString conversationTitle READ conversationTitle NOTIFY conversationChanged)
    Q_PROPERTY(QString conversationKey READ conversationKey NOTIFY conversationChanged)
    // The conversation shown now came by a pick and replaces the one shown before, which leaves
    // as it comes; else it takes the place of what was shown.
    Q_PROPERTY(bool conversationReplaces READ conversationReplaces NOTIFY conversationChanged)

    // The start pill's fixed surface and its text, the same in both appearances.
    Q_PROPERTY(QColor startFill READ startFill CONSTANT)
    Q_PROPERTY(QColor startText READ startText CONSTANT)
    // The source card's fixed colours and the inks that read on it.
    Q_PROPERTY(QColor cardKicker READ cardKicker CONSTANT)
    Q_PROPERTY(QColor cardFill READ cardFill CONSTANT)
    Q_PROPERTY(QColor cardStroke READ cardStroke CONSTANT)
    Q_PROPERTY(QColor cardInk READ cardInk CONSTANT)
    Q_PROPERTY(QColor cardSecondaryInk READ cardSecondaryInk CONSTANT)
    Q_PROPERTY(QColor cardMutedInk READ cardMutedInk CONSTANT)

  public:
    struct Dependencies {
        std::shared_ptr<WorkspaceOnboardingStore> store;
        // The templates, in gallery order; the catalogue for the store's policy when not given.
        // Read the first time the gallery is presented, never before.
        std::function<const std::vector<OnboardingTemplate>&()> templates;
    };

    explicit OnboardingViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~OnboardingViewModel() override;

    bool presented() const;
    bool showsFallback() const {
        ensureContent();
        return templates_ && templates_->empty();
    }
    QAbstractItemModel* pills() {
        ensureContent();
        return &pills_;
    }
    QAbstractItemModel* rooms() {
        ensureContent();
        return &rooms_;
    }
    QAbstractItemModel* channelTree() { return roomChannelTree(selectedIndex()); }
    // The channel tree of room `index`. A room that leaves the front keeps its rows, so that it
    // can fade them out; it gets them again when it comes back.
    Q_INVOKABLE QAbstractItemModel* roomChannelTree(int index);
    QAbstractItemModel* chatRows() {
        ensureContent();
        return &chat_;
    }
    // The rows of the conversation shown now, copied into a list of `owner`'s, gone with it: each
    // view of a conversation keeps its rows while it leaves, however many come after it.
    Q_INVOKABLE QAbstractItemModel* conversationRowsFor(QObject* owner) const;
    QAbstractItemModel* connectors() {
        ensureContent();
        return &connectors_;
    }

    int selectedIndex() const { return static_cast<int>(state_.selectedIndex()); }
    QString title() const;
    QString summary() const;
    QColor tintBase() const;
    QColor tintSecondary() const;
    QString peopleText() const;
    QString agentsText() const;
    QString connectorsText() const;
    QStringList peopleAvatars() const;
    QString peopleAvatarName() const;
    QStringList agentSeeds() const;
    QString agentOverflowText() const;

    bool immersed() const {
        ensureContent();
        return templates_ && state_.isImmersed(*templates_);
    }
    double cardTop() const { return layout().cardTop; }
    double cardHeight() const { return layout().cardHeight; }
    double introX() const { return layout().introX; }
    double introOpacity() const { return layout().introOpacity; }
    double startPillY() const { return layout().startPillY; }
    bool showsSkip() const { return onboardingShowsSkip(width_, pillsWidth_); }
    QString introKey() const;

    bool hasConversation() const;
    QString conversationTitle() const;
    QString conversationKey() const;
    bool conversationReplaces() const {
        ensureContent();
        return replaces_;
    }

    static QColor startFill();
    static QColor startText();
    static QColor cardKicker();
    static QColor cardFill();
    static QColor cardStroke();
    static QColor cardInk();
    static QColor cardSecondaryInk();
    static QColor cardMutedInk();

    // The area the gallery is given; every position follows from it.
    Q_INVOKABLE void setViewport(double width, double height);
    // The measured width of the row of template pills, as first shown and at every change.
    Q_INVOKABLE void setPillsWidth(double width);
    // A pill: that room in front.
    Q_INVOKABLE void selectTemplate(int index);
    // A press on a card: a neighbouring room comes to the front; the front room stays.
    Q_INVOKABLE void activateRoom(int index);
    // A row of the front room's channel tree, by its node ID.
    Q_INVOKABLE void pickChannel(const QString& nodeID);
    // The end of a drag over the gallery, with its whole translation.
    Q_INVOKABLE void endDrag(double dx, double dy);
    // "Start this space": the room in front becomes a space of the workspace.
    Q_INVOKABLE void startSpace();
    // "Skip": onboarding ends without a template.
    Q_INVOKABLE void skip();
    // "Get started" of the plain welcome: the first time, with the toast "Workspace ready".
    Q_INVOKABLE void getStarted();
    // The workspace came on screen: one whose onboarding is not done opens on the gallery.
    Q_INVOKABLE void workspaceShown();

    const std::vector<OnboardingTreeRow>& treeRows() const;
    const std::vector<OnboardingRoomRow>& roomRows() const {
        ensureContent();
        return rooms_.rows();
    }
    const std::vector<OnboardingChatRowItem>& chatRowItems() const {
        ensureContent();
        return chat_.rows();
    }

  signals:
    void presentedChanged();
    void selectionChanged();
    void layoutChanged();
    void conversationChanged();

  private:
    const OnboardingTemplate* selected() const {
        ensureContent();
        return templates_ ? state_.selectedTemplate(*templates_) : nullptr;
    }
    // The gallery's lists are filled, and the catalogue read, the first time anything of the
    // gallery is read or done after it is first presented, not as it is presented: the workspace
    // presents it as it first shows, and its view is made after that first frame. Until then no
    // one has seen its content, so the first fill announces nothing but the lists' own rows.
    void ensureContent() const;
    const OnboardingGalleryLayout& layout() const {
        ensureContent();
        return layout_;
    }
    // The templates, read on first need.
    const std::vector<OnboardingTemplate>& list();
    void refreshPresented();
    // Applies the state to every list and announces the groups that may have changed; the
    // conversation is emptied before the rooms move.
    void refreshAll();
    void refreshLayout();
    // `replacing`: a new node's rows replace those of another node by a pick.
    void refreshConversation(bool replacing = false);
    KeyedRowsModel<OnboardingTreeRow>& tree(std::size_t index);

    std::shared_ptr<WorkspaceOnboardingStore> store_;
    std::function<const std::vector<OnboardingTemplate>&()> source_;
    const std::vector<OnboardingTemplate>* templates_ = nullptr;
    OnboardingGalleryState state_;
    OnboardingGalleryLayout layout_;
    double width_ = 1400;
    double height_ = 900;
    double pillsWidth_ = 0;
    bool wasPresented_ = false;
    // Presented, and nothing of its content filled or read yet.
    bool contentOwed_ = false;
    // The node whose rows the conversation lists now, so a redraw with the same node keeps them.
    const OnboardingChannel* listedNode_ = nullptr;
    KeyedRowsModel<OnboardingPillRow> pills_{kOnboardingPillRoles};
    KeyedRowsModel<OnboardingRoomRow> rooms_{kOnboardingRoomRoles};
    // One per room, made as it first comes to the front; an empty one for no room.
    std::vector<std::unique_ptr<KeyedRowsModel<OnboardingTreeRow>>> trees_;
    KeyedRowsModel<OnboardingTreeRow> noTree_{kOnboardingTreeRoles};
    KeyedRowsModel<OnboardingChatRowItem> chat_{kOnboardingChatRowRoles};
    bool replaces_ = false;
    KeyedRowsModel<OnboardingConnectorRow> connectors_{kOnboardingConnectorRoles};
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
