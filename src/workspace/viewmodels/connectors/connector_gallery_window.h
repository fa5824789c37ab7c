#pragma once

// The part of the connector gallery that is on screen. The gallery lays its lines out as a grid:
// section headings, overflow rows and the no-match notice take a line of their own, connector
// rows fill columns at least 300 wide and 22 apart, wrapping as a flow would. Only the rows that
// meet the visible band (and a margin above and below it, so the keyboard always finds the next
// row made) reach QML, each with its place; opening the page makes the rows that can be seen,
// and a keystroke keeps every row that stays in view and makes only the newcomers. The selected
// connector and the row holding the keyboard focus stay made wherever they are, so focus can
// come back to them.

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <map>
#include <vector>

#include "workspace/viewmodels/connectors/connectors_list_models.h"

namespace velnor {

// What the grid needs from the view: its width and the heights of the lines it cannot know.
struct ConnectorGalleryMetrics {
    qreal width = 0;
    qreal headerHeight = 0;
    // Above a heading that follows rows (the gap between sections); the first heading has none.
    qreal headingGap = 0;
    qreal noMatchHeight = 0;
};

// A gallery row with its place in the grid.
struct PlacedGalleryRow {
    ConnectorGalleryRow row;
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
    qreal height = 0;
    // A connector row at the end of its line keeps no gap after it.
    bool lastInLine = false;

    const QString& key() const { return row.key(); }
    bool operator==(const PlacedGalleryRow&) const = default;
};

struct ConnectorGalleryLayout {
    std::vector<PlacedGalleryRow> rows;
    qreal height = 0;
};

// Places every row, in order; the grid's height follows the last line.
ConnectorGalleryLayout layOutConnectorGallery(const std::vector<ConnectorGalleryRow>& rows,
                                              const ConnectorGalleryMetrics& metrics);

// The rows on screen: the gallery's roles, then where each row goes.
class ConnectorGalleryWindowModel : public KeyedListModel<PlacedGalleryRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The connectors section provides the gallery's visible rows.")
  public:
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

  protected:
    QVariant roleData(const PlacedGalleryRow& row, int role) const override;
};

// One titled section of the gallery (or the no-match notice, which has none), from its heading to
// its last line: the view draws it as one container of its heading and its rows, of which `rows`
// holds those on screen.
struct GallerySectionFrame {
    QString key_;  // the section's id, or "noMatch"
    bool titled = false;
    qreal y = 0;
    qreal height = 0;
    ConnectorGalleryWindowModel* rows = nullptr;

    const QString& key() const { return key_; }
    bool operator==(const GallerySectionFrame&) const = default;
};

class ConnectorGalleryWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The connectors section provides its gallery window.")

    Q_PROPERTY(ConnectorGalleryWindowModel* rows READ rows CONSTANT)
    // The sections in order, each with its rows on screen: roles sectionId, titled, placeY,
    // sectionHeight and rows.
    Q_PROPERTY(QAbstractItemModel* sections READ sections CONSTANT)
    Q_PROPERTY(qreal height READ height NOTIFY heightChanged)
    // Set by the view: the grid's width, the visible band in the grid's own coordinates (its
    // top may lie above the grid, or below it), the measured line heights and the focused row.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY placementChanged)
    Q_PROPERTY(qreal bandTop READ bandTop WRITE setBandTop NOTIFY placementChanged)
    Q_PROPERTY(qreal bandHeight READ bandHeight WRITE setBandHeight NOTIFY placementChanged)
    Q_PROPERTY(qreal headerHeight READ headerHeight WRITE setHeaderHeight NOTIFY placementChanged)
    Q_PROPERTY(qreal headingGap READ headingGap WRITE setHeadingGap NOTIFY placementChanged)
    Q_PROPERTY(
        qreal noMatchHeight READ noMatchHeight WRITE setNoMatchHeight NOTIFY placementChanged)
    Q_PROPERTY(QString focusedKey READ focusedKey WRITE setFocusedKey NOTIFY placementChanged)

  public:
    // Rows made beyond each edge of the band: two lines of connectors.
    static constexpr qreal kMargin = 136;

    explicit ConnectorGalleryWindow(QObject* parent = nullptr);

    // The whole gallery, in order, whenever it changes.
    void setGallery(std::vector<ConnectorGalleryRow> rows);

    ConnectorGalleryWindowModel* rows() const { return window_; }
    QAbstractItemModel* sections() const;
    // The rows of one section on screen (empty for a section not in the gallery).
    ConnectorGalleryWindowModel* sectionRows(const QString& key);
    qreal height() const { return layout_.height; }
    qreal width() const { return metrics_.width; }
    qreal bandTop() const { return bandTop_; }
    qreal bandHeight() const { return bandHeight_; }
    qreal headerHeight() const { return metrics_.headerHeight; }
    qreal headingGap() const { return metrics_.headingGap; }
    qreal noMatchHeight() const { return metrics_.noMatchHeight; }
    QString focusedKey() const { return focusedKey_; }

    void setWidth(qreal width);
    void setBandTop(qreal top);
    void setBandHeight(qreal height);
    void setHeaderHeight(qreal height);
    void setHeadingGap(qreal gap);
    void setNoMatchHeight(qreal height);
    void setFocusedKey(const QString& key);

  signals:
    void heightChanged();
    void placementChanged();

  private:
    template <typename T>
    void update(T& field, const T& value, bool movesRows);
    void layOut();
    void showBand();

    std::vector<ConnectorGalleryRow> gallery_;
    ConnectorGalleryMetrics metrics_;
    ConnectorGalleryLayout layout_;
    qreal bandTop_ = 0;
    qreal bandHeight_ = 0;
    QString focusedKey_;
    ConnectorGalleryWindowModel* window_;
    // Made once per section and kept, so a section's view keeps its model while it is shown.
    std::map<QString, ConnectorGalleryWindowModel*> sectionRows_;
    KeyedListModel<GallerySectionFrame>* sections_;
};

}  // namespace velnor
