#include "workspace/services/accessible_item_states.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>

namespace velnor {

bool isAccessiblyCovered(const QQuickItem* item) {
    for (; item; item = item->parentItem())
        if (item->property(kAccessibleCoveredProperty).toBool())
            return true;
    return false;
}

bool isClippedAway(const QQuickItem* item) {
    if (!item || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
        if (!at->clip())
            continue;
        const QRectF shown = at->mapRectFromItem(item, item->boundingRect());
        if (!shown.intersects(at->boundingRect()))
            return true;
    }
    return false;
}

namespace {

// Qt's own interface of the item, asked for everything, with the two states it leaves out added.
// Qt's interface stays registered under its own id; this one takes the item's place in the cache,
// so every query of the item, its parent's child list and its events reach this one.
class ItemStates final : public QAccessibleInterface {
public:
    ItemStates(QAccessibleInterface* inner, QQuickItem* item)
        : inner_(inner), innerId_(QAccessible::uniqueId(inner)), item_(item) {}
    // Qt's interface goes with this one. When the cache itself goes (at the end of the
    // application) it deletes both, in any order: Qt's is deleted here only while the cache
    // still holds it, and nothing here asks it for anything on the way out.
    ~ItemStates() override {
        if (QAccessible::accessibleInterface(innerId_) == inner_)
            QAccessible::deleteAccessibleInterface(innerId_);
    }

    bool isValid() const override { return item_ && inner_->isValid(); }
    QObject* object() const override { return item_; }
    QWindow* window() const override { return inner_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        return inner_->relations(match);
    }
    QAccessibleInterface* focusChild() const override {
        return covered() ? nullptr : inner_->focusChild();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return covered() ? nullptr : inner_->childAt(x, y);
    }
    QAccessibleInterface* parent() const override { return inner_->parent(); }
    QAccessibleInterface* child(int index) const override {
        return covered() ? nullptr : inner_->child(index);
    }
    int childCount() const override { return covered() ? 0 : inner_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return covered() ? -1 : inner_->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return inner_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
    QRect rect() const override { return inner_->rect(); }
    // A control of Qt Quick Controls sets its built-in role again when accessibility comes on,
    // over the one its file gives it; the kit's controls keep theirs in `accessibleRole`.
    QAccessible::Role role() const override {
        if (item_) {
            const QVariant declared = item_->property(kAccessibleRoleProperty);
            if (declared.isValid() && declared.toInt() > 0)
                return static_cast<QAccessible::Role>(declared.toInt());
        }
        return inner_->role();
    }
    QAccessible::State state() const override {
        QAccessible::State state = inner_->state();
        if (item_ && !item_->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        if (item_) {
            const QVariant checked = item_->property(kAccessibleCheckedProperty);
            if (checked.isValid()) {
                state.checkable = true;
                state.checked = checked.toBool();
            }
        }
        if (covered()) {
            state.invisible = true;
            state.focusable = false;
        }
        // Qt's own interface says showing for an item that a clipping ancestor (a scrolled row)
        // keeps wholly out of sight.
        if (item_ && !state.invisible && isClippedAway(item_)) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }
    QColor foregroundColor() const override { return inner_->foregroundColor(); }
    QColor backgroundColor() const override { return inner_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return inner_->interface_cast(type);
    }

private:
    bool covered() const { return isAccessiblyCovered(item_); }

    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
    QPointer<QQuickItem> item_;
};

bool creatingInner = false;

QAccessibleInterface* itemStatesFactory(const QString&, QObject* object) {
    if (creatingInner || !object || !object->isQuickItemType())
        return nullptr;
    // Qt's factory makes (and registers) its interface; this one wraps it.
    creatingInner = true;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    creatingInner = false;
    if (!inner)
        return nullptr;
    return new ItemStates(inner, static_cast<QQuickItem*>(object));
}

}  // namespace

void installAccessibleItemStates() {
    // Factories are asked newest first, so this one is asked before Qt Quick's.
    QAccessible::installFactory(&itemStatesFactory);
}

}  // namespace velnor
