#pragma once

// The main content frame of a mounted workspace: everything is laid out at one design size and
// scaled uniformly into the window. The smaller of the two ratios wins, so the design fits the
// tighter dimension exactly and the other one gains layout room; the scale is never clamped.
// The scale and the layout size are those of the window's layout decision, which the canvas's
// pages read too. The frame also names what its left-column underlay and its placeholders show.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_presentation_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "core/design/seamless_workspace_geometry.h"

#define VELNOR_CORE_HEADER "core/navigation/workspace_navigation_focus.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

struct FrameScaling {
    static constexpr double designWidth = 1518;
    static constexpr double designHeight = 1036;

    double scale = 0;
    double layoutWidth = designWidth;
    double layoutHeight = designHeight;

    bool operator==(const FrameScaling&) const = default;

    // The rule for a window offering `width` × `height`: a size that gives no positive, finite
    // scale lays out at the design size with a scale of 0.
    static FrameScaling forViewport(double width, double height);
    static FrameScaling of(const SeamlessWorkspaceGeometry::Decision& decision);
};

class MainFrameViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the main frame.")
    // The real size the window offers; the view writes it.
    Q_PROPERTY(
        double viewportWidth READ viewportWidth WRITE setViewportWidth NOTIFY geometryChanged)
    Q_PROPERTY(
        double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY geometryChanged)
    Q_PROPERTY(double scale READ scale NOTIFY geometryChanged)
    Q_PROPERTY(double layoutWidth READ layoutWidth NOTIFY geometryChanged)
    Q_PROPERTY(double layoutHeight READ layoutHeight NOTIFY geometryChanged)
    // Design widths of the canvas's columns: the rail, and rail plus sidebar.
    Q_PROPERTY(double railWidth READ railWidth CONSTANT)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth NOTIFY presentationChanged)
    // The sidebar's own width, collapsed or not: the slot above only clips it.
    Q_PROPERTY(double sidebarFullWidth READ sidebarFullWidth CONSTANT)
    Q_PROPERTY(bool sidebarCollapsed READ sidebarCollapsed NOTIFY presentationChanged)
    // The last collapse or expansion of the sidebar came from its toggle (the menu command, its
    // key or the rail's button), which moves the sidebar on the sidebar spring; any other change
    // of the store's flag sets the column at once.
    Q_PROPERTY(bool sidebarAnimated READ sidebarAnimated NOTIFY sidebarAnimatedChanged)
    // On-screen width of the left-column underlay: (60 collapsed, else 312) × scale.
    Q_PROPERTY(double underlayWidth READ underlayWidth NOTIFY geometryChanged)
    // The underlay is filled only while the new-message canvas is in front.
    Q_PROPERTY(bool underlayFilled READ underlayFilled NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedChannelName READ selectedChannelName NOTIFY selectionChanged)
    // The selected channel's identifier: the frame cross-fades what a switch changes.
    // Announced only when another channel is selected: views cross-fade on it.
    Q_PROPERTY(QString selectedChannelId READ selectedChannelId NOTIFY selectedChannelIdChanged)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelsChanged)
    Q_PROPERTY(int backgroundIndex READ backgroundIndex NOTIFY settingsChanged)
    // The primary chrome's control that holds keyboard focus, by its anchor's name ("toggle",
    // "rail-agents", "filter-unread", "row-<channel ID>", ...); "" while focus is outside the
    // chrome. The view writes it as focus moves.
    Q_PROPERTY(QString chromeFocusAnchor READ chromeFocusAnchor WRITE setChromeFocusAnchor NOTIFY
                   chromeFocusAnchorChanged)

  public:
    // The rail alone is the collapsed left column; rail and sidebar the expanded one.
    static constexpr double railDesignWidth = SeamlessWorkspaceGeometry::collapsedSidebarWidth;
    static constexpr double sidebarDesignWidth =
        SeamlessWorkspaceGeometry::expandedSidebarWidth - railDesignWidth;

    explicit MainFrameViewModel(std::shared_ptr<WorkspacePresentationStore> store,
                                QObject* parent = nullptr);
    ~MainFrameViewModel() override;

    double viewportWidth() const { return viewportWidth_; }
    double viewportHeight() const { return viewportHeight_; }
    void setViewportWidth(double width);
    void setViewportHeight(double height);
    double scale() const { return scaling_.scale; }
    double layoutWidth() const { return scaling_.layoutWidth; }
    double layoutHeight() const { return scaling_.layoutHeight; }
    double railWidth() const { return railDesignWidth; }
    double sidebarWidth() const { return sidebarCollapsed() ? 0 : sidebarDesignWidth; }
    double sidebarFullWidth() const { return sidebarDesignWidth; }
    bool sidebarCollapsed() const;
    bool sidebarAnimated() const { return sidebarAnimated_; }
    double underlayWidth() const;
    bool underlayFilled() const;
    QString selectedChannelName() const;
    QString selectedChannelId() const;
    int channelCount() const;
    int backgroundIndex() const;

    // The window's layout decision for the real size and the sidebar's state.
    SeamlessWorkspaceGeometry::Decision decision() const;

    // The canvas is on screen. Recorded once per frame in the log, so a launch can be followed
    // to the workspace from outside the process.
    Q_INVOKABLE void canvasShown();

    // Where keyboard focus goes once the sidebar has collapsed or expanded, given where in the
    // primary chrome it stood: "toggle" (the sidebar toggle), "rail" (a rail button), "sidebar"
    // (a control of the channel sidebar) or "" (outside the chrome). Answers "toggle" when focus
    // is to move to the sidebar toggle, "" when it stays where it is.
    Q_INVOKABLE QString focusAfterSidebarChange(const QString& zone) const;

    // The sidebar toggle is about to run: the change of the collapse flag it makes moves.
    Q_INVOKABLE void animateNextSidebarChange() { sidebarTogglePending_ = true; }

    QString chromeFocusAnchor() const;
    void setChromeFocusAnchor(const QString& anchor);
    // This frame shows the workspace that took the place of `previous`'s: the chrome focus that
    // survives the change (a channel row's does not, the other controls' do) waits here for the
    // view to put focus on it.
    void carryChromeFocusFrom(const MainFrameViewModel& previous);
    // The anchor carried from the workspace shown before, handed over once: "" when none.
    Q_INVOKABLE QString takeCarriedChromeFocus();

  signals:
    void geometryChanged();
    void presentationChanged();
    void selectionChanged();
    void selectedChannelIdChanged();
    void channelsChanged();
    void settingsChanged();
    void sidebarAnimatedChanged();
    void chromeFocusAnchorChanged();

  private:
    void relayout();
    void noteSidebarChange();
    void noteSelectedChannel();

    std::shared_ptr<WorkspacePresentationStore> store_;
    // The store's aspect names (one of them `signals`) cannot appear where Qt's keyword macros
    // are defined, so the observation is routed in the source file.
    StoreBridge<WorkspaceStoreAspect> bridge_;
    double viewportWidth_ = 0;
    double viewportHeight_ = 0;
    FrameScaling scaling_;
    bool announcedShown_ = false;
    QString selectedChannelId_;
    bool sidebarCollapsed_ = false;
    bool sidebarTogglePending_ = false;
    bool sidebarAnimated_ = false;
    std::optional<WorkspaceNavigationFocusAnchor> chromeFocus_;
    std::optional<WorkspaceNavigationFocusAnchor> carriedChromeFocus_;
};

}  // namespace velnor
