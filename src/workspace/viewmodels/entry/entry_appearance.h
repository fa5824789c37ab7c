#pragma once

// The look shared by the screens shown before a workspace is mounted (the entry surface and its
// buttons, the minimum-version gate, the configuration-blocked screen): the text colours over the
// default theme's ambient background (which the design system's AmbientBackground draws), and the
// white capsule of their actions, for the light or the dark appearance.
//
// The capsule is white in both appearances, so its text is a fixed dark colour, never the adaptive
// primary text (which turns light in the dark appearance). Every text colour here reads at 4.5:1
// or better against the surface it sits on; `textSurfacePairs()` lists them for that check.
//
//   EntryPrimaryButton { appearance: gate.appearance; title: "Try again" }
//
// Views bind `dark` to the design system's Theme.dark.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <vector>

#include "core/design/adaptive_color.h"

namespace velnor {

// One text colour over the surface it is drawn on. An incidental pair (decoration hidden from
// assistive technology) is listed but exempt from the contrast rule.
struct TextSurfacePair {
    QString name;
    QColor text;
    QColor surface;
    bool incidental = false;
};

class EntryAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Gate view models provide their appearance.")
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY appearanceChanged)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor capsuleFill READ capsuleFill CONSTANT)
    Q_PROPERTY(QColor capsuleText READ capsuleText CONSTANT)
    Q_PROPERTY(QColor capsuleShadow READ capsuleShadow NOTIFY appearanceChanged)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY appearanceChanged)
    // Sizes in points, shared by the entry surface and its buttons.
    Q_PROPERTY(int contentMaxWidth READ contentMaxWidth CONSTANT)
    Q_PROPERTY(int surfacePadding READ surfacePadding CONSTANT)
    Q_PROPERTY(int capsuleShadowRadius READ capsuleShadowRadius CONSTANT)
    Q_PROPERTY(int capsuleShadowOffsetY READ capsuleShadowOffsetY CONSTANT)

  public:
    explicit EntryAppearance(QObject* parent = nullptr);

    bool dark() const { return dark_; }
    void setDark(bool dark);

    // The default theme's base, and its tint at full strength over the base: the two surfaces
    // between which the text of a centred column lies.
    QColor backgroundBase() const;
    QColor backgroundAtStrongestTint() const;
    QColor primaryText() const;
    QColor secondaryText() const;
    QColor capsuleFill() const;
    QColor capsuleText() const;
    QColor capsuleShadow() const;
    QColor focusRing() const;
    int contentMaxWidth() const { return 460; }
    int surfacePadding() const { return 34; }
    int capsuleShadowRadius() const { return 10; }
    int capsuleShadowOffsetY() const { return 3; }

    // Every text colour of the entry primitives over its surface, in the current appearance.
    std::vector<TextSurfacePair> textSurfacePairs() const;

  signals:
    void appearanceChanged();

  private:
    ColorScheme scheme() const;

    bool dark_ = false;
};

// The colour `top` makes when drawn at its opacity over the opaque `bottom`.
QColor composited(const QColor& top, const QColor& bottom);

}  // namespace velnor
