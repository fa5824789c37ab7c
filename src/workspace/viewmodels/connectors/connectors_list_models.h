#pragma once

// The lists of the connector and skill pages. Each row type names its roles once, in one table of
// role names and readers; the model serves QML from that table.

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <utility>

#include "workspace/viewmodels/common/keyed_list_model.h"

namespace velnor {

// A model over rows whose roles come from `Row::roles`, an array of {name, reader} pairs.
template <typename Row>
class RoleTableListModel : public KeyedListModel<Row> {
  public:
    using KeyedListModel<Row>::KeyedListModel;

    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        int role = Qt::UserRole + 1;
        for (const auto& column : Row::roles)
            names.insert(role++, column.first);
        return names;
    }

  protected:
    QVariant roleData(const Row& row, int role) const override {
        const int column = role - Qt::UserRole - 1;
        if (column < 0 || column >= static_cast<int>(Row::roles.size()))
            return {};
        return Row::roles[static_cast<std::size_t>(column)].second(row);
    }
};

template <typename Row>
using RoleColumn = std::pair<const char*, QVariant (*)(const Row&)>;

// One filter chip.
struct ConnectorChipRow {
    QString id;  // "state:all", "category:files", ...
    QString title;
    QString countText;  // empty when the answer gives no counts
    bool selected = false;
    QString accessibilityValue;

    const QString& key() const { return id; }
    bool operator==(const ConnectorChipRow&) const = default;
    static const std::array<RoleColumn<ConnectorChipRow>, 5> roles;
};

// What a connector's brand mark is called with its image and when the neutral circle stands in.
// The image itself is looked up and read each time the mark is drawn (brandMarkFile), so a file
// that comes, changes or goes after the row was made shows, changes or goes.
struct BrandMarkSource {
    QString label;
    QString fallbackLabel;
    bool operator==(const BrandMarkSource&) const = default;
};

// One capsule of the connected strip.
struct ConnectorStripRow {
    QString id;
    QString name;
    QString symbol;
    bool selectable = false;
    QString accessibilityLabel;
    BrandMarkSource brand;

    const QString& key() const { return id; }
    bool operator==(const ConnectorStripRow&) const = default;
    static const std::array<RoleColumn<ConnectorStripRow>, 7> roles;
};

// How a connector row stands, as its trailing end shows it: a Connected pill, a Connect button or
// an Unavailable pill. QML compares the `standing` role with these values.
class ConnectorStanding : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A connector's standing is a value.")

  public:
    enum class Kind { Connected, Connectable, Unavailable };
    Q_ENUM(Kind)
};

// One line of the gallery: a section heading, a connector row, a section's overflow row or the
// notice that nothing matches.
struct ConnectorGalleryRow {
    QString key_;  // "header:<group>", "row:<id>", "overflow:<group>", "noMatch"
    QString kind;  // "header", "row", "overflow", "noMatch"
    QString sectionID;
    QString connectorID;
    QString title;     // heading, name, overflow title or notice title
    QString subtitle;  // standing sentence or notice message
    ConnectorStanding::Kind standing = ConnectorStanding::Kind::Unavailable;
    QString stateWord;
    bool selectable = false;
    bool selected = false;
    QString accessibilityLabel;
    QString accessibilityHint;
    QString help;
    QString connectHelp;
    QString symbol;
    BrandMarkSource brand;
    // A connector row's place among its section's rows, which the grid's columns follow.
    int positionInSection = 0;
    // The first three hidden connectors of an overflow row: their symbols and identifiers.
    QStringList overflowSymbols;
    QStringList overflowIDs;

    const QString& key() const { return key_; }
    bool operator==(const ConnectorGalleryRow&) const = default;
    static const std::array<RoleColumn<ConnectorGalleryRow>, 20> roles;
};

// One label and value of the detail inspector. A row is the pair: a changed value is another
// row, not the same row changed.
struct ConnectorFieldRow {
    QString label;
    QString value;

    QString key() const { return QString::number(label.size()) + u':' + label + value; }
    bool operator==(const ConnectorFieldRow&) const = default;
    static const std::array<RoleColumn<ConnectorFieldRow>, 2> roles;
};

// One skill of the skills grid.
struct SkillGridRow {
    QString id;
    QString name;
    QString blurb;
    QString symbol;

    const QString& key() const { return id; }
    bool operator==(const SkillGridRow&) const = default;
    static const std::array<RoleColumn<SkillGridRow>, 4> roles;
};

class ConnectorChipListModel : public RoleTableListModel<ConnectorChipRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The connectors section provides its chips.")
  public:
    using RoleTableListModel::RoleTableListModel;
};

class ConnectorStripListModel : public RoleTableListModel<ConnectorStripRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The connectors section provides its strip.")
  public:
    using RoleTableListModel::RoleTableListModel;
};

class ConnectorGalleryListModel : public RoleTableListModel<ConnectorGalleryRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The connectors section provides its gallery.")
  public:
    using RoleTableListModel::RoleTableListModel;
};

class ConnectorFieldListModel : public RoleTableListModel<ConnectorFieldRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The connectors section provides the inspector's rows.")
  public:
    using RoleTableListModel::RoleTableListModel;
};

class SkillGridListModel : public RoleTableListModel<SkillGridRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The plugins and skills page provides its skills.")
  public:
    using RoleTableListModel::RoleTableListModel;
};

}  // namespace velnor
