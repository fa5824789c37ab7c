#pragma once

// The rows the template gallery lists: the template pills, the rooms (one card per template with
// its place on screen), the channel tree of the room in front, the connectors of its intro panel
// and the scripted rows of the conversation it shows. Each with its roles, declared once.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "workspace/viewmodels/common/keyed_list_model.h"

namespace velnor {

// The kinds QML tells apart: a node of a room's channel tree, and a scripted row, whose kind picks
// its delegate.
class OnboardingKind : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An onboarding kind is a value.")

  public:
    enum class Node { Channel, Surface, Group };
    Q_ENUM(Node)
    enum class Row { Text, Structured, Table, Event, TaskChip, SourceCard };
    Q_ENUM(Row)
};

struct OnboardingPillRow {
    QString id;
    QString title;
    bool selected = false;

    const QString& key() const { return id; }
    bool operator==(const OnboardingPillRow&) const = default;
};

inline const RoleTable<OnboardingPillRow> kOnboardingPillRoles{
    {"templateID", &OnboardingPillRow::id},
    {"title", &OnboardingPillRow::title},
    {"selected", &OnboardingPillRow::selected},
};

struct OnboardingRoomRow {
    QString id;
    double x = 0;
    double width = 0;
    double opacity = 0;
    bool interactive = false;  // the room in front: its content shows and takes input
    QColor tintBase;
    QColor tintSecondary;

    const QString& key() const { return id; }
    bool operator==(const OnboardingRoomRow&) const = default;
};

inline const RoleTable<OnboardingRoomRow> kOnboardingRoomRoles{
    {"templateID", &OnboardingRoomRow::id},
    {"cardX", &OnboardingRoomRow::x},
    {"cardWidth", &OnboardingRoomRow::width},
    {"cardOpacity", &OnboardingRoomRow::opacity},
    {"interactive", &OnboardingRoomRow::interactive},
    {"tintBase", &OnboardingRoomRow::tintBase},
    {"tintSecondary", &OnboardingRoomRow::tintSecondary},
};

struct OnboardingTreeRow {
    QString id;
    QString name;
    OnboardingKind::Node kind = OnboardingKind::Node::Channel;
    int depth = 0;
    bool hasChildren = false;
    bool selected = false;
    // Whether pressing the row shows a conversation: a group does not.
    bool pickable = false;

    const QString& key() const { return id; }
    bool operator==(const OnboardingTreeRow&) const = default;
};

inline const RoleTable<OnboardingTreeRow> kOnboardingTreeRoles{
    {"nodeID", &OnboardingTreeRow::id},
    {"name", &OnboardingTreeRow::name},
    {"kind", [](const OnboardingTreeRow& row) { return QVariant(int(row.kind)); }},
    {"depth", &OnboardingTreeRow::depth},
    {"hasChildren", &OnboardingTreeRow::hasChildren},
    {"selected", &OnboardingTreeRow::selected},
    {"pickable", &OnboardingTreeRow::pickable},
};

struct OnboardingConnectorRow {
    QString id;
    QString symbol;
    QString label;
    QColor color;  // the brand's own, in both appearances

    const QString& key() const { return id; }
    bool operator==(const OnboardingConnectorRow&) const = default;
};

inline const RoleTable<OnboardingConnectorRow> kOnboardingConnectorRoles{
    {"symbol", &OnboardingConnectorRow::symbol},
    {"label", &OnboardingConnectorRow::label},
    {"glyphColor", &OnboardingConnectorRow::color},
};

// One scripted row. `kind` picks the delegate; the other roles are read by the delegates that
// draw that kind. Texts are as the script wrote them.
struct OnboardingChatRowItem {
    QString id;
    OnboardingKind::Row kind = OnboardingKind::Row::Text;
    // The author line and the bubble's foot (message rows).
    bool hasAuthor = false;
    bool authorIsAgent = false;
    QString authorName;
    QString authorDetail;
    QString avatarStyle;
    QString workedFor;
    QString agentChip;
    // Text rows and event lines.
    QString text;
    QString eventSeed;
    // Task chips and authorizations.
    QString chipState;
    QString chipTitle;
    // Structured bodies.
    QString lead;
    QStringList lines;
    QStringList linkLabels;
    QStringList linkValues;
    QString footnote;
    // Tables: the heading and the rows of cells, the first the header.
    QString tableHeading;
    QVariantList tableRows;
    // Source cards.
    QString kicker;
    QString kickerSymbol;
    QString timestamp;
    QString title;
    QString provenance;
    QStringList headerLabels;
    QStringList headerValues;
    QString body;
    QStringList metaLabels;  // in capitals
    QStringList metaValues;
    QString tag;

    const QString& key() const { return id; }
    bool operator==(const OnboardingChatRowItem&) const = default;
};

inline const RoleTable<OnboardingChatRowItem> kOnboardingChatRowRoles{
    {"kind", [](const OnboardingChatRowItem& row) { return QVariant(int(row.kind)); }},
    {"hasAuthor", &OnboardingChatRowItem::hasAuthor},
    {"authorIsAgent", &OnboardingChatRowItem::authorIsAgent},
    {"authorName", &OnboardingChatRowItem::authorName},
    {"authorDetail", &OnboardingChatRowItem::authorDetail},
    {"avatarStyle", &OnboardingChatRowItem::avatarStyle},
    {"workedFor", &OnboardingChatRowItem::workedFor},
    {"agentChip", &OnboardingChatRowItem::agentChip},
    {"text", &OnboardingChatRowItem::text},
    {"eventSeed", &OnboardingChatRowItem::eventSeed},
    {"chipState", &OnboardingChatRowItem::chipState},
    {"chipTitle", &OnboardingChatRowItem::chipTitle},
    {"lead", &OnboardingChatRowItem::lead},
    {"lines", &OnboardingChatRowItem::lines},
    {"linkLabels", &OnboardingChatRowItem::linkLabels},
    {"linkValues", &OnboardingChatRowItem::linkValues},
    {"footnote", &OnboardingChatRowItem::footnote},
    {"tableHeading", &OnboardingChatRowItem::tableHeading},
    {"tableRows", &OnboardingChatRowItem::tableRows},
    {"kicker", &OnboardingChatRowItem::kicker},
    {"kickerSymbol", &OnboardingChatRowItem::kickerSymbol},
    {"timestamp", &OnboardingChatRowItem::timestamp},
    {"title", &OnboardingChatRowItem::title},
    {"provenance", &OnboardingChatRowItem::provenance},
    {"headerLabels", &OnboardingChatRowItem::headerLabels},
    {"headerValues", &OnboardingChatRowItem::headerValues},
    {"body", &OnboardingChatRowItem::body},
    {"metaLabels", &OnboardingChatRowItem::metaLabels},
    {"metaValues", &OnboardingChatRowItem::metaValues},
    {"tag", &OnboardingChatRowItem::tag},
};

}  // namespace velnor
