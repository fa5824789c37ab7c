#pragma once

// The button at the top of the icon rail that opens the workspace menu. Its face is the workspace
// monogram; it decides whether the menu can be used (only with a mounted workspace), what the
// monogram shows (hover, press, keyboard focus, open) and where keyboard focus goes when the menu
// closes: back to the trigger, one event-loop turn later, unless something newer happened first
// (another dismissal, reopening, a tenant change). A tenant change closes the menu.
//
// Keyboard: Tab reaches the trigger (the monogram draws its own ring), Space or Return opens and
// closes the menu, Escape closes it and returns focus.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#define VELNOR_CORE_HEADER "workspace/support/workspace_navigation_source.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "core/design/workspace_monogram.h"
#include "core/platform/concurrency/main_executor.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/workspace_menu/workspace_switcher_view_model.h"

namespace velnor {

class WorkspaceMenuTriggerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the workspace menu trigger.")
    Q_PROPERTY(bool enabled READ enabled NOTIFY contextChanged)
    Q_PROPERTY(bool menuPresented READ menuPresented NOTIFY menuChanged)
    // The pointer and keyboard state QML reports.
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY interactionChanged)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY interactionChanged)
    Q_PROPERTY(
        bool triggerFocused READ triggerFocused WRITE setTriggerFocused NOTIFY interactionChanged)
    // The desktop's accessibility settings the tile follows.
    Q_PROPERTY(bool increasedContrast READ increasedContrast WRITE setIncreasedContrast NOTIFY
                   interactionChanged)
    Q_PROPERTY(bool differentiateWithoutColor READ differentiateWithoutColor WRITE
                   setDifferentiateWithoutColor NOTIFY interactionChanged)
    Q_PROPERTY(TileState tileState READ tileState NOTIFY interactionChanged)
    Q_PROPERTY(TileBorder tileBorder READ tileBorder NOTIFY interactionChanged)
    Q_PROPERTY(bool showsFocusRing READ showsFocusRing NOTIFY interactionChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY interactionChanged)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY interactionChanged)
    // Also the tooltip.
    Q_PROPERTY(QString accessibleHint READ accessibleHint NOTIFY interactionChanged)
    Q_PROPERTY(WorkspaceSwitcherViewModel* switcher READ switcher CONSTANT)

  public:
    enum class TileState {
        Rest = int(WorkspaceMonogramStyle::State::rest),
        Active = int(WorkspaceMonogramStyle::State::active),
        Disabled = int(WorkspaceMonogramStyle::State::disabled),
    };
    Q_ENUM(TileState)
    enum class TileBorder {
        None = int(WorkspaceMonogramStyle::Border::none),
        Accent = int(WorkspaceMonogramStyle::Border::accent),
        Strong = int(WorkspaceMonogramStyle::Border::strong),
    };
    Q_ENUM(TileBorder)

    struct Dependencies {
        WorkspaceNavigationSource& source;
        MainExecutor& executor;
        WorkspaceCreateFormViewModel::KeyMaker makeKey = WorkspaceIdempotencyKey::make;
    };

    explicit WorkspaceMenuTriggerViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~WorkspaceMenuTriggerViewModel() override;

    bool enabled() const { return context_.has_value(); }
    bool menuPresented() const { return menuPresented_; }
    bool hovering() const { return hovering_; }
    void setHovering(bool hovering);
    bool pressed() const { return pressed_; }
    void setPressed(bool pressed);
    bool triggerFocused() const { return focused_; }
    void setTriggerFocused(bool focused);
    bool increasedContrast() const { return increasedContrast_; }
    void setIncreasedContrast(bool on);
    bool differentiateWithoutColor() const { return differentiateWithoutColor_; }
    void setDifferentiateWithoutColor(bool on);

    WorkspaceMonogramInteraction interaction() const;
    WorkspaceMonogramAvailability availability() const;
    WorkspaceMonogramStyle style() const;
    WorkspaceMonogramAccessibilityCopy accessibility() const;
    TileState tileState() const { return TileState(style().state); }
    TileBorder tileBorder() const { return TileBorder(style().border); }
    bool showsFocusRing() const { return style().showsFocusRing; }
    QString accessibleName() const;
    QString accessibleValue() const;
    QString accessibleHint() const;
    WorkspaceSwitcherViewModel* switcher() { return &switcher_; }
    bool focusReturnPending() const { return focusReturn_.has_value(); }

    // The button: opens or closes the menu; nothing without a context.
    Q_INVOKABLE void toggle();
    // Closes the menu; with `returnFocus`, focus comes back to the trigger one turn later.
    Q_INVOKABLE void dismiss(bool returnFocus);
    // Escape on the trigger: closes an open menu and returns focus; nothing when closed.
    Q_INVOKABLE bool escape();

  signals:
    void contextChanged();
    void menuChanged();
    void interactionChanged();
    // Keyboard focus goes back to the trigger.
    void focusTriggerRequested();

  private:
    void followContext();
    void setMenuPresented(bool presented);

    WorkspaceNavigationSource& source_;
    MainExecutor& executor_;
    std::optional<WorkspaceTenantNavigationContext> context_;
    bool menuPresented_ = false;
    bool hovering_ = false;
    bool pressed_ = false;
    bool focused_ = false;
    bool increasedContrast_ = false;
    bool differentiateWithoutColor_ = false;
    std::optional<std::uint64_t> focusReturn_;  // the token of the pending return
    std::uint64_t nextToken_ = 0;
    // The focus-return task outlives nothing: it checks this flag through a shared pointer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    WorkspaceSwitcherViewModel switcher_;
    StoreBridge<AppSessionAspect> bridge_;  // last: released first
};

}  // namespace velnor
