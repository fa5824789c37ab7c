#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace velnor {

class ModalFocusKeeper;

// What `ModalFocus` attaches to an item.
//
// `active`: while true the item is a modal layer. It takes the keyboard if nothing inside it has
// it, and the keyboard stays inside it: Tab and Shift+Tab go round its own controls (and those of
// the popups it opens), and focus that something else puts on a control outside it comes back in.
// When it goes false the focus goes back to what had it when the layer came up, unless the layer
// sent it on elsewhere. Layers stack: the newest one up holds the keyboard.
//
// A popup that takes the keyboard (a menu, a sheet, a dialog) is a modal layer the same way
// without being marked: Qt Quick keeps Tab inside it, and the keeper gives the focus back to
// where it was when it closes (Qt 6.4 leaves it on the window's content item, or hands it back by
// a reason of its own, so that no focus ring shows).
//
// `covered` (read only): a modal layer or popup is up in the item's window and is not inside the
// item, so the item is covered by it.
//
// `givesKeyboardBack()`: a modal layer or popup up in the item's window gives the keyboard back
// to the item when it goes (the item had it when the layer came up).
//
//   Loader { ModalFocus.active: presented }                      // a layer of the scene
//   MainFrame { property bool accessibleCovered: ModalFocus.covered }
class ModalFocusAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)

  public:
    explicit ModalFocusAttached(QObject* target);
    ~ModalFocusAttached() override;

    bool active() const { return active_; }
    void setActive(bool active);
    bool covered() const { return covered_; }
    Q_INVOKABLE bool givesKeyboardBack() const;

    QQuickItem* item() const { return item_; }
    // The keeper's stack changed: `covered` may have.
    void refreshCovered();

  signals:
    void activeChanged();
    void coveredChanged();

  private:
    void windowChanged(QQuickWindow* window);
    void update();

    QPointer<QQuickItem> item_;
    QPointer<ModalFocusKeeper> keeper_;
    bool active_ = false;
    bool open_ = false;
    bool covered_ = false;
};

class ModalFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ModalFocus is an attached property.")
    QML_ATTACHED(ModalFocusAttached)

  public:
    static ModalFocusAttached* qmlAttachedProperties(QObject* object);
};

// One per window, made by the first item that attaches `ModalFocus` in it: the stack of modal
// layers and popups up in the window, the Tab fence around the newest and the way back out.
class ModalFocusKeeper : public QObject {
    Q_OBJECT

  public:
    static ModalFocusKeeper* of(QQuickWindow* window);

    void open(ModalFocusAttached* layer);
    void close(ModalFocusAttached* layer);
    void listen(ModalFocusAttached* attached);
    void forget(ModalFocusAttached* attached);
    // Whether a layer or popup up in the window is neither `item` nor inside it.
    bool covers(const QQuickItem* item) const;
    // Whether a layer or popup up in the window gives the keyboard back to `item` as it goes.
    bool returnsTo(const QQuickItem* item) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void popupClosed();
    void popupGone();
    void keepReason();

  private:
    struct Surface {
        QPointer<ModalFocusAttached> layer;  // none for a popup
        QPointer<QQuickItem> container;      // the layer's item, or the popup's own item
        QPointer<QObject> popup;
        QPointer<QQuickItem> opener;
        Qt::FocusReason openerReason = Qt::OtherFocusReason;
        // Where the focus goes back to when the opener has gone: the opener's own way back, when
        // the opener stood in a popup (a menu's row that opened the layer).
        QPointer<QQuickItem> fallback;
        Qt::FocusReason fallbackReason = Qt::OtherFocusReason;
        QPointer<QQuickItem> lastInside;
    };

    explicit ModalFocusKeeper(QQuickWindow* window);
    void focusChanged();
    void prune();
    Surface* top();
    void openPopup(QQuickItem* popupItem, QObject* popup);
    void remember(Surface& surface, QQuickItem* from);
    void withdraw(std::vector<Surface>::iterator at);
    void giveBack(const Surface& surface);
    bool usable(const QQuickItem* item) const;
    bool nowhere(const QQuickItem* now, const Surface& surface) const;
    void focusOn(QQuickItem* item, Qt::FocusReason reason);
    void watchRestored(QQuickItem* item, Qt::FocusReason reason);
    void announce();
    void awaitOpener(QQuickItem* opener, Qt::FocusReason reason, QQuickItem* closed);
    void dropAwaited();
    // The first control Tab (or Shift+Tab) meets after `from` inside `container`.
    QQuickItem* stopInside(QQuickItem* container, QQuickItem* from, bool forward) const;
    // The keyboard into the layer: where it last stood there, or the layer's own focus.
    void focusInside(Surface& surface, Qt::FocusReason reason);

    QPointer<QQuickWindow> window_;
    std::vector<Surface> stack_;
    std::vector<QPointer<ModalFocusAttached>> listeners_;
    // The two latest items to have held the keyboard, the window's root item left out.
    QPointer<QQuickItem> current_;
    QPointer<QQuickItem> previous_;
    // The reasons each took it by: a control that has lost the keyboard reads the reason it lost
    // it by.
    Qt::FocusReason currentReason_ = Qt::OtherFocusReason;
    Qt::FocusReason previousReason_ = Qt::OtherFocusReason;
    bool moving_ = false;
    // An opener that was hidden or off when its layer went, taking the keyboard once it can.
    QPointer<QQuickItem> awaited_;
    Qt::FocusReason awaitedReason_ = Qt::OtherFocusReason;
    QPointer<QQuickItem> awaitedFrom_;  // the layer that went
    // What was last given the keyboard back, and by which reason.
    QPointer<QQuickItem> restored_;
    Qt::FocusReason restoredReason_ = Qt::OtherFocusReason;
    QMetaObject::Connection restoredWatch_;
    QMetaObject::Connection awaitedVisible_;
    QMetaObject::Connection awaitedEnabled_;
};

}  // namespace velnor
