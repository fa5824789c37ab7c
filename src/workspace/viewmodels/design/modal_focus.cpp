#include "modal_focus.h"

#include <QKeyEvent>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <algorithm>
#include <utility>

namespace velnor {

namespace {

constexpr const char* kKeeperProperty = "_velnorModalFocusKeeper";
// More than any window here holds controls: a walk round the focus chain stops there at worst.
constexpr int kChainLimit = 20000;

bool isPopupItem(const QQuickItem* item) {
    return item && item->inherits("QQuickPopupItem");
}

// The popup a popup's own item belongs to.
QObject* popupOf(const QQuickItem* popupItem) {
    for (QObject* at = popupItem ? popupItem->parent() : nullptr; at; at = at->parent())
        if (at->inherits("QQuickPopup"))
            return at;
    return nullptr;
}

// The nearest popup item the item is drawn in.
QQuickItem* enclosingPopupItem(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem())
        if (isPopupItem(at))
            return at;
    return nullptr;
}

bool drawnInside(const QQuickItem* item, const QQuickItem* ancestor) {
    for (const QQuickItem* at = item; at; at = at->parentItem())
        if (at == ancestor)
            return true;
    return false;
}

// Inside as the user sees it: a popup is drawn on the window's overlay, and belongs where it was
// declared (the item it is placed against).
bool belongsInside(const QQuickItem* item, const QQuickItem* ancestor) {
    int hops = 0;
    for (const QQuickItem* at = item; at && hops < kChainLimit; ++hops) {
        if (at == ancestor)
            return true;
        if (isPopupItem(at)) {
            QObject* popup = popupOf(at);
            at = popup ? popup->property("parent").value<QQuickItem*>() : nullptr;
        } else {
            at = at->parentItem();
        }
    }
    return false;
}

// A focus scope that holds `item` and is no control of its own (an application window's content
// item): the keyboard on it stands on no control.
bool isScopeAround(const QQuickItem* scope, const QQuickItem* item) {
    return scope && item && scope->isFocusScope() && !scope->activeFocusOnTab() &&
           scope->isAncestorOf(item);
}

Qt::FocusReason focusReasonOf(const QQuickItem* item) {
    // Qt Quick Controls keep the reason the control last took the keyboard by.
    const QVariant reason = item ? item->property("focusReason") : QVariant();
    return reason.isValid() ? static_cast<Qt::FocusReason>(reason.toInt()) : Qt::OtherFocusReason;
}

}  // namespace

ModalFocusAttached::ModalFocusAttached(QObject* target) : QObject(target) {
    item_ = qobject_cast<QQuickItem*>(target);
    if (!item_)
        return;
    connect(item_, &QQuickItem::windowChanged, this, &ModalFocusAttached::windowChanged);
    windowChanged(item_->window());
}

ModalFocusAttached::~ModalFocusAttached() {
    if (keeper_) {
        keeper_->close(this);
        keeper_->forget(this);
    }
}

void ModalFocusAttached::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    emit activeChanged();
    update();
}

void ModalFocusAttached::windowChanged(QQuickWindow* window) {
    ModalFocusKeeper* keeper = window ? ModalFocusKeeper::of(window) : nullptr;
    if (keeper == keeper_)
        return;
    if (keeper_) {
        keeper_->close(this);
        keeper_->forget(this);
        open_ = false;
    }
    keeper_ = keeper;
    if (keeper_)
        keeper_->listen(this);
    update();
    refreshCovered();
}

void ModalFocusAttached::update() {
    const bool open = active_ && keeper_;
    if (open == open_)
        return;
    open_ = open;
    if (open)
        keeper_->open(this);
    else if (keeper_)
        keeper_->close(this);
}

void ModalFocusAttached::refreshCovered() {
    const bool covered = keeper_ && item_ && keeper_->covers(item_);
    if (covered == covered_)
        return;
    covered_ = covered;
    emit coveredChanged();
}

bool ModalFocusAttached::givesKeyboardBack() const {
    return keeper_ && item_ && keeper_->returnsTo(item_);
}

ModalFocusAttached* ModalFocus::qmlAttachedProperties(QObject* object) {
    return new ModalFocusAttached(object);
}

ModalFocusKeeper* ModalFocusKeeper::of(QQuickWindow* window) {
    if (auto* kept =
            qobject_cast<ModalFocusKeeper*>(window->property(kKeeperProperty).value<QObject*>()))
        return kept;
    auto* keeper = new ModalFocusKeeper(window);
    window->setProperty(kKeeperProperty, QVariant::fromValue<QObject*>(keeper));
    return keeper;
}

ModalFocusKeeper::ModalFocusKeeper(QQuickWindow* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &ModalFocusKeeper::focusChanged);
    current_ = window->activeFocusItem();
}

void ModalFocusKeeper::listen(ModalFocusAttached* attached) {
    if (std::find(listeners_.begin(), listeners_.end(), attached) == listeners_.end())
        listeners_.emplace_back(attached);
}

void ModalFocusKeeper::forget(ModalFocusAttached* attached) {
    std::erase_if(listeners_, [&](const auto& at) { return at == attached || !at; });
}

void ModalFocusKeeper::announce() {
    const auto listeners = listeners_;
    for (const auto& listener : listeners)
        if (listener)
            listener->refreshCovered();
}

void ModalFocusKeeper::prune() {
    std::erase_if(stack_, [](const Surface& surface) {
        return !surface.container || (!surface.layer && !surface.popup);
    });
}

ModalFocusKeeper::Surface* ModalFocusKeeper::top() {
    prune();
    return stack_.empty() ? nullptr : &stack_.back();
}

bool ModalFocusKeeper::covers(const QQuickItem* item) const {
    return std::any_of(stack_.begin(), stack_.end(), [&](const Surface& surface) {
        return surface.container && surface.container != item &&
               !drawnInside(surface.container, item) && !drawnInside(item, surface.container);
    });
}

bool ModalFocusKeeper::returnsTo(const QQuickItem* item) const {
    return item && std::any_of(stack_.begin(), stack_.end(), [&](const Surface& surface) {
               return surface.container && surface.opener == item;
           });
}

// Where the focus goes back to: what had it before the layer, and when that stood in a popup
// that is up (and will close), where that popup gives it back.
void ModalFocusKeeper::remember(Surface& surface, QQuickItem* from) {
    surface.opener = from;
    // What still has the keyboard says its reason itself; what lost it, the reason it took it by.
    surface.openerReason = !from || from->hasActiveFocus() ? focusReasonOf(from)
                           : from == current_              ? currentReason_
                           : from == previous_             ? previousReason_
                                                           : focusReasonOf(from);
    for (const Surface& below : stack_)
        if (below.popup && below.container && drawnInside(from, below.container)) {
            surface.fallback = below.opener;
            surface.fallbackReason = below.openerReason;
        }
}

void ModalFocusKeeper::open(ModalFocusAttached* layer) {
    QQuickItem* item = layer->item();
    if (!item || !window_)
        return;
    prune();
    if (std::any_of(stack_.begin(), stack_.end(),
                    [&](const Surface& surface) { return surface.layer == layer; }))
        return;
    dropAwaited();
    Surface surface;
    surface.layer = layer;
    surface.container = item;
    QQuickItem* now = window_->activeFocusItem();
    const bool nowInside = now && now != window_->contentItem() && belongsInside(now, item);
    // A layer that took the keyboard before it said it was up: what had it before that. A focus
    // scope around the layer is no place to go back to.
    QQuickItem* from = !nowInside ? now : previous_.data();
    if (from == window_->contentItem() ||
        (from && (belongsInside(from, item) || isScopeAround(from, item))))
        from = nullptr;
    remember(surface, from);
    stack_.push_back(surface);
    if (!nowInside)
        focusInside(stack_.back(), Qt::OtherFocusReason);
    announce();
}

void ModalFocusKeeper::close(ModalFocusAttached* layer) {
    withdraw(std::find_if(stack_.begin(), stack_.end(),
                          [&](const Surface& surface) { return surface.layer == layer; }));
}

// A layer or popup that went: off the stack, and the keyboard back where it was when it was the
// newest one up.
void ModalFocusKeeper::withdraw(std::vector<Surface>::iterator at) {
    if (at == stack_.end())
        return;
    const Surface surface = *at;
    const bool wasTop = at + 1 == stack_.end();
    stack_.erase(at);
    if (wasTop)
        giveBack(surface);
    announce();
}

void ModalFocusKeeper::openPopup(QQuickItem* popupItem, QObject* popup) {
    Surface surface;
    surface.popup = popup;
    surface.container = popupItem;
    QQuickItem* from = previous_;
    QQuickItem* placed = popup->property("parent").value<QQuickItem*>();
    if (from && (drawnInside(from, popupItem) || isScopeAround(from, placed)))
        from = nullptr;
    remember(surface, from);
    stack_.push_back(surface);
    connect(popup, SIGNAL(closed()), this, SLOT(popupClosed()), Qt::UniqueConnection);
    connect(popup, SIGNAL(destroyed()), this, SLOT(popupGone()), Qt::UniqueConnection);
    announce();
}

void ModalFocusKeeper::popupClosed() {
    QObject* popup = sender();
    withdraw(std::find_if(stack_.begin(), stack_.end(),
                          [&](const Surface& surface) { return surface.popup == popup; }));
}

// The keyboard on `item` by `reason`. An item that has it already (Qt's focus scopes gave it back
// on their own) takes the reason: a control shows its focus ring by it.
void ModalFocusKeeper::focusOn(QQuickItem* item, Qt::FocusReason reason) {
    watchRestored(item, reason);
    const bool wasMoving = std::exchange(moving_, true);
    if (item->hasActiveFocus()) {
        if (item->property("focusReason").isValid())
            item->setProperty("focusReason", static_cast<int>(reason));
        if (item == current_)
            currentReason_ = reason;
    } else {
        item->forceActiveFocus(reason);
    }
    moving_ = wasMoving;
}

// The keyboard is on no control: on the window's root, or on a focus scope around the layer or
// its opener (an application window's content item, once what had it has gone).
bool ModalFocusKeeper::nowhere(const QQuickItem* now, const Surface& surface) const {
    if (!now || !window_ || now == window_->contentItem() || !now->isVisible())
        return true;
    return isScopeAround(now, surface.container) || isScopeAround(now, surface.opener);
}

void ModalFocusKeeper::watchRestored(QQuickItem* item, Qt::FocusReason reason) {
    disconnect(restoredWatch_);
    restored_ = item;
    restoredReason_ = reason;
    if (!item)
        return;
    const int at = item->metaObject()->indexOfProperty("focusReason");
    const QMetaProperty property = at >= 0 ? item->metaObject()->property(at) : QMetaProperty();
    if (property.hasNotifySignal())
        restoredWatch_ = connect(item, property.notifySignal(), this,
                                 metaObject()->method(metaObject()->indexOfSlot("keepReason()")));
}

// Qt's focus scopes may hand the keyboard to the control again, with a focus event of their own
// reason but no change of the focused item: the control keeps the reason it was given it back by.
void ModalFocusKeeper::keepReason() {
    if (!restored_ || moving_ || !restored_->hasActiveFocus() ||
        focusReasonOf(restored_) == restoredReason_)
        return;
    restored_->setProperty("focusReason", static_cast<int>(restoredReason_));
}

void ModalFocusKeeper::popupGone() {
    prune();
    announce();
}

bool ModalFocusKeeper::usable(const QQuickItem* item) const {
    if (!item || item->window() != window_ || !item->isVisible() || !item->isEnabled())
        return false;
    // Not under a layer that stays up.
    for (auto at = stack_.rbegin(); at != stack_.rend(); ++at)
        if (at->container)
            return belongsInside(item, at->container);
    return true;
}

void ModalFocusKeeper::giveBack(const Surface& surface) {
    if (!window_)
        return;
    prune();
    QQuickItem* now = window_->activeFocusItem();
    // The layer's own action sent the keyboard on elsewhere: it stays there. Qt's focus scopes
    // may have given it back to the opener already, by a reason of their own.
    if (!nowhere(now, surface) && !belongsInside(now, surface.container)) {
        if (now == surface.opener)
            focusOn(now, surface.openerReason);
        return;
    }
    QQuickItem* target = nullptr;
    Qt::FocusReason reason = Qt::OtherFocusReason;
    if (usable(surface.opener)) {
        target = surface.opener;
        reason = surface.openerReason;
    } else if (usable(surface.fallback)) {
        target = surface.fallback;
        reason = surface.fallbackReason;
    }
    if (target) {
        focusOn(target, reason);
    } else if (Surface* below = top()) {
        focusInside(*below, Qt::OtherFocusReason);
    } else if (surface.opener && surface.opener->window() == window_) {
        // Hidden or off for a moment more (the workspace fading back in under a page that is
        // leaving): it takes the keyboard as soon as it can, unless something else took it.
        awaitOpener(surface.opener, surface.openerReason, surface.container);
    }
}

void ModalFocusKeeper::awaitOpener(QQuickItem* opener, Qt::FocusReason reason, QQuickItem* closed) {
    dropAwaited();
    awaited_ = opener;
    awaitedReason_ = reason;
    awaitedFrom_ = closed;
    const auto retry = [this] {
        if (!awaited_ || !usable(awaited_))
            return;
        QQuickItem* now = window_ ? window_->activeFocusItem() : nullptr;
        QPointer<QQuickItem> target = awaited_;
        Surface gone;
        gone.container = awaitedFrom_;
        gone.opener = target;
        const bool left = !nowhere(now, gone) && now != target &&
                          !(awaitedFrom_ && belongsInside(now, awaitedFrom_));
        const Qt::FocusReason reason = awaitedReason_;
        dropAwaited();
        if (!left)
            focusOn(target, reason);
    };
    awaitedVisible_ = connect(opener, &QQuickItem::visibleChanged, this, retry);
    awaitedEnabled_ = connect(opener, &QQuickItem::enabledChanged, this, retry);
}

void ModalFocusKeeper::dropAwaited() {
    disconnect(awaitedVisible_);
    disconnect(awaitedEnabled_);
    awaited_ = nullptr;
    awaitedFrom_ = nullptr;
}

QQuickItem* ModalFocusKeeper::stopInside(QQuickItem* container, QQuickItem* from,
                                         bool forward) const {
    QSet<QQuickItem*> met;
    QQuickItem* at = from;
    for (int step = 0; at && step < kChainLimit; ++step) {
        QQuickItem* next = at->nextItemInFocusChain(forward);
        if (!next || next == at || met.contains(next))
            return nullptr;
        met.insert(next);
        if (next != container && belongsInside(next, container))
            return next;
        at = next;
    }
    return nullptr;
}

void ModalFocusKeeper::focusInside(Surface& surface, Qt::FocusReason reason) {
    if (!surface.container)
        return;
    QQuickItem* target = nullptr;
    if (surface.lastInside && surface.lastInside->isVisible() && surface.lastInside->isEnabled() &&
        belongsInside(surface.lastInside, surface.container))
        target = surface.lastInside;
    const bool wasMoving = std::exchange(moving_, true);
    if (target)
        target->forceActiveFocus(reason);
    else
        // The layer's own focus: the control it gives it to (or the layer itself).
        surface.container->forceActiveFocus(reason);
    moving_ = wasMoving;
}

void ModalFocusKeeper::focusChanged() {
    if (!window_)
        return;
    QQuickItem* now = window_->activeFocusItem();
    if (!now || now == window_->contentItem())
        return;
    if (now != current_) {
        previous_ = current_;
        previousReason_ = currentReason_;
        current_ = now;
        currentReason_ = focusReasonOf(now);
    }
    // What was given the keyboard back keeps its reason when Qt's focus scopes hand it over again
    // (a page that went is destroyed a moment later); another control taking it ends that.
    if (restored_ && !moving_ && now != restored_ &&
        !(now->isFocusScope() && !now->activeFocusOnTab()))
        watchRestored(nullptr, Qt::OtherFocusReason);
    // The keyboard found a place of its own: no opener waits for it any more. The opener itself,
    // given it back by Qt's focus scopes, takes the reason it had.
    if (!moving_ && now->isVisible() && !(awaitedFrom_ && belongsInside(now, awaitedFrom_))) {
        Surface gone;
        gone.container = awaitedFrom_;
        gone.opener = awaited_;
        if (now == awaited_) {
            const Qt::FocusReason reason = awaitedReason_;
            dropAwaited();
            focusOn(now, reason);
        } else if (!nowhere(now, gone)) {
            dropAwaited();
        }
    }
    // A popup that takes the keyboard is a modal layer of its own.
    if (QQuickItem* popupItem = enclosingPopupItem(now)) {
        QObject* popup = popupOf(popupItem);
        prune();
        const bool known = std::any_of(stack_.begin(), stack_.end(), [&](const Surface& surface) {
            return surface.container == popupItem;
        });
        if (popup && !known)
            openPopup(popupItem, popup);
    }
    Surface* surface = top();
    if (!surface)
        return;
    if (belongsInside(now, surface->container)) {
        surface->lastInside = now;
        return;
    }
    // Focus put on what a layer covers goes back into the layer; what it was put on is where the
    // workspace wants it, and where it goes back when the layer goes. A popup's own focus is Qt's.
    if (!moving_ && surface->layer) {
        surface->opener = now;
        surface->openerReason = focusReasonOf(now);
        focusInside(*surface, Qt::OtherFocusReason);
    }
}

bool ModalFocusKeeper::eventFilter(QObject* watched, QEvent* event) {
    // The kind first: the window's teardown sends it events after its QQuickWindow part has gone,
    // when reading window_ would cast a plain QWindow to one.
    if (event->type() != QEvent::KeyPress || watched != window_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    Surface* surface = top();
    if (!surface)
        return false;
    // Shift+Tab may arrive as Tab with the Shift key held.
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QQuickItem* container = surface->container;
    QQuickItem* now = window_->activeFocusItem();
    QQuickItem* from = container;
    if (now && now != window_->contentItem() && belongsInside(now, container)) {
        // Inside, and Tab stays inside: the control's own handling, or Qt's.
        // Qt moves the focus from the nearest item up from the focused one that Tab stops at,
        // or else from the window's root item (its first control).
        QQuickItem* mover = now;
        while (mover && !mover->activeFocusOnTab())
            mover = mover->parentItem();
        QQuickItem* next = mover ? mover->nextItemInFocusChain(forward) : nullptr;
        if (next && belongsInside(next, container))
            return false;
        from = now;
    }
    QQuickItem* target = stopInside(container, from, forward);
    const bool wasMoving = std::exchange(moving_, true);
    if (target)
        target->forceActiveFocus(reason);
    else if (!now || !belongsInside(now, container))
        container->forceActiveFocus(reason);
    moving_ = wasMoving;
    return true;
}

}  // namespace velnor
