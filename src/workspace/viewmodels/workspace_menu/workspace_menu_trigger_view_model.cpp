/*
 * Keeps a copy of the navigation context and derives the trigger's availability, look and spoken
 * texts from it and the reported pointer and keyboard flags, afresh on each read. Toggling,
 * dismissing, Escape and a tenant change all end in setMenuPresented, which signals only a real
 * change. The switcher reads the same context through a callback and closes the menu through
 * dismiss, which also queues the return of focus.
 */
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

#include <QLocale>

#include "workspace/viewmodels/common/localized_qt_text.h"

namespace velnor {

namespace {
// Looked up in the user's language with the mark's other texts.
LocalizedText unmountedReason() {
    LocalizedText reason = VELNOR_TRANSLATE_NOOP3(
        "WorkspaceMonogram",
        "Workspace menu is unavailable until an authorized workspace is mounted.",
        "Why the workspace menu cannot open.");
    // Set on each call, so a changed default locale is picked up the next time the reason is asked
    // for.
    reason.locale = QLocale().name().toStdString();
    return reason;
}
}  // namespace

// The context is read here once, so the bridge is needed only for later changes. The source and
// the executor are held by reference and must outlive this object.
WorkspaceMenuTriggerViewModel::WorkspaceMenuTriggerViewModel(Dependencies dependencies,
                                                             QObject* parent)
    : QObject(parent),
      source_(dependencies.source),
      executor_(dependencies.executor),
      context_(source_.navigationContext()),
      switcher_([this] { return context_; }, [this] { dismiss(true); },
                std::move(dependencies.makeKey)) {
    bridge_.on(AppSessionAspect::navigation, [this] { followContext(); });
    bridge_.attach(source_);
}

WorkspaceMenuTriggerViewModel::~WorkspaceMenuTriggerViewModel() {
    *alive_ = false;
}

void WorkspaceMenuTriggerViewModel::followContext() {
    auto next = source_.navigationContext();
    const auto tenantOf = [](const std::optional<WorkspaceTenantNavigationContext>& c) {
        return c ? std::optional(c->tenant) : std::nullopt;
    };
    // Has to be worked out before context_ is overwritten. Two empty contexts count as equal, and
    // a change within the same tenant, such as a new workspace name, leaves the menu open.
    const bool tenantChanged = tenantOf(next) != tenantOf(context_);
    context_ = std::move(next);
    if (tenantChanged) {
        // Another workspace (or none) is mounted: the menu closes and no focus comes back.
        focusReturn_.reset();
        setMenuPresented(false);
    }
    // Follows the assignment of context_, which the switcher reads through its callback.
    // interactionChanged is emitted too, because the style and the accessible texts depend on the
    // context.
    switcher_.refresh();
    emit contextChanged();
    emit interactionChanged();
}

void WorkspaceMenuTriggerViewModel::setMenuPresented(bool presented) {
    if (presented == menuPresented_)
        return;
    menuPresented_ = presented;
    emit menuChanged();
    emit interactionChanged();
}

void WorkspaceMenuTriggerViewModel::toggle() {
    if (!context_)
        return;
    // Done before menuChanged goes out, so listeners find the switcher already reset. Closing
    // through toggle asks for no focus return, unlike dismiss(true).
    if (!menuPresented_)
        switcher_.reset();  // every presentation starts afresh
    setMenuPresented(!menuPresented_);
}

void WorkspaceMenuTriggerViewModel::dismiss(bool returnFocus) {
    setMenuPresented(false);
    if (!returnFocus)
        return;
    // Two quick dismissals take tokens 1 and 2; the first task finds 2 stored and gives up, so
    // focus is requested once.
    const std::uint64_t token = ++nextToken_;
    focusReturn_ = token;
    // One turn later, so the popup has gone before the focus moves; a newer dismissal, a tenant
    // change or a reopened menu overtakes it.
    executor_.post([this, alive = alive_, token] {
        // The alive flag must be tested first: the other two conditions read members, which are
        // gone once the object is destroyed.
        if (!*alive || focusReturn_ != token || menuPresented_)
            return;
        // Cleared before the signal, so a listener that calls dismiss(true) does not have its new
        // token wiped.
        focusReturn_.reset();
        emit focusTriggerRequested();
    });
}

// The result tells the caller whether the key closed anything.
bool WorkspaceMenuTriggerViewModel::escape() {
    if (!menuPresented_)
        return false;
    dismiss(true);
    return true;
}

void WorkspaceMenuTriggerViewModel::setHovering(bool hovering) {
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    emit interactionChanged();
}

void WorkspaceMenuTriggerViewModel::setPressed(bool pressed) {
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    emit interactionChanged();
}

void WorkspaceMenuTriggerViewModel::setTriggerFocused(bool focused) {
    if (focused == focused_)
        return;
    focused_ = focused;
    emit interactionChanged();
}

void WorkspaceMenuTriggerViewModel::setIncreasedContrast(bool on) {
    if (on == increasedContrast_)
        return;
    increasedContrast_ = on;
    emit interactionChanged();
}

void WorkspaceMenuTriggerViewModel::setDifferentiateWithoutColor(bool on) {
    if (on == differentiateWithoutColor_)
        return;
    differentiateWithoutColor_ = on;
    emit interactionChanged();
}

WorkspaceMonogramInteraction WorkspaceMenuTriggerViewModel::interaction() const {
    using I = WorkspaceMonogramInteraction;
    return I{}
        .with(I::hovered, hovering_)
        .with(I::pressed, pressed_)
        .with(I::focused, focused_)
        .with(I::menuOpen, menuPresented_);
}

WorkspaceMonogramAvailability WorkspaceMenuTriggerViewModel::availability() const {
    return context_ ? WorkspaceMonogramAvailability::enabled()
                    : WorkspaceMonogramAvailability::disabled(unmountedReason());
}

WorkspaceMonogramStyle WorkspaceMenuTriggerViewModel::style() const {
    return WorkspaceMonogramStyle::resolve(interaction(), availability(), increasedContrast_,
                                           differentiateWithoutColor_);
}

// The name is passed only with a context; without one, availability() supplies the reason the menu
// cannot open.
WorkspaceMonogramAccessibilityCopy WorkspaceMenuTriggerViewModel::accessibility() const {
    return WorkspaceMonogramAccessibilityCopy::resolve(
        context_ ? std::optional(context_->currentWorkspace.name) : std::nullopt, menuPresented_,
        availability(), QLocale().name().toStdString(),
        [](const LocalizedText& text) { return toQString(text).toStdString(); });
}


QString WorkspaceMenuTriggerViewModel::accessibleName() const {
    return toQString(accessibility().label);
}

QString WorkspaceMenuTriggerViewModel::accessibleValue() const {
    return toQString(accessibility().value);
}

QString WorkspaceMenuTriggerViewModel::accessibleHint() const {
    return toQString(accessibility().hint);
}

}  // namespace velnor
