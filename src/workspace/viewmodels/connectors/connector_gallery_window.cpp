#include "workspace/viewmodels/connectors/connector_gallery_window.h"

#include <algorithm>
#include <cmath>

namespace velnor {

namespace {

constexpr qreal kMinimumColumnWidth = 300;
constexpr qreal kColumnGap = 22;
// A connector row is 44 high with the grid's 12 between rows below it; an overflow row 44 and 12.
constexpr qreal kConnectorRowHeight = 56;
constexpr qreal kOverflowRowHeight = 56;

enum class RoleAfterGallery { x = 0, y, width, lastInLine };
constexpr int kGalleryRoleCount = static_cast<int>(ConnectorGalleryRow::roles.size());

const RoleTable<GallerySectionFrame> kSectionRoles{
    {"sectionId", &GallerySectionFrame::key_},
    {"titled", &GallerySectionFrame::titled},
    {"placeY", &GallerySectionFrame::y},
    {"sectionHeight", &GallerySectionFrame::height},
    {"rows", [](const GallerySectionFrame& frame) { return QVariant::fromValue(frame.rows); }},
};

// The frame a row belongs to: its section, or the no-match notice's own.
QString frameKey(const ConnectorGalleryRow& row) {
    return row.sectionID.isEmpty() ? row.key() : row.sectionID;
}

}  // namespace

ConnectorGalleryLayout layOutConnectorGallery(const std::vector<ConnectorGalleryRow>& rows,
                                              const ConnectorGalleryMetrics& metrics) {
    const int columns =
        std::max(1, static_cast<int>(std::floor((metrics.width + kColumnGap) /
                                                (kMinimumColumnWidth + kColumnGap))));
    const qreal cellWidth = std::floor((metrics.width - (columns - 1) * kColumnGap) / columns);

    ConnectorGalleryLayout layout;
    layout.rows.reserve(rows.size());
    qreal x = 0;
    qreal lineTop = 0;
    qreal lineHeight = 0;
    for (const auto& row : rows) {
        PlacedGalleryRow placed{.row = row};
        if (row.kind == QLatin1String("row")) {
            placed.lastInLine = row.positionInSection % columns == columns - 1;
            placed.width = cellWidth + (placed.lastInLine ? 0 : kColumnGap);
            placed.height = kConnectorRowHeight;
        } else {
            placed.width = metrics.width;
            const qreal gapAbove = layout.rows.empty() ? 0 : metrics.headingGap;
            placed.height = row.kind == QLatin1String("header")     ? metrics.headerHeight + gapAbove
                            : row.kind == QLatin1String("overflow") ? kOverflowRowHeight
                            : row.kind == QLatin1String("noMatch")  ? metrics.noMatchHeight
                                                                    : 0;
        }
        // As a flow wraps: a row that would pass the right edge starts the next line.
        if (x > 0 && x + placed.width > metrics.width) {
            lineTop += lineHeight;
            x = 0;
            lineHeight = 0;
        }
        placed.x = x;
        placed.y = lineTop;
        x += placed.width;
        lineHeight = std::max(lineHeight, placed.height);
        layout.rows.push_back(std::move(placed));
    }
    layout.height = lineTop + lineHeight;
    return layout;
}

QHash<int, QByteArray> ConnectorGalleryWindowModel::roleNames() const {
    QHash<int, QByteArray> names;
    int role = Qt::UserRole + 1;
    for (const auto& column : ConnectorGalleryRow::roles)
        names.insert(role++, column.first);
    for (const char* name : {"placeX", "placeY", "placeWidth", "lastInLine"})
        names.insert(role++, name);
    return names;
}

QVariant ConnectorGalleryWindowModel::roleData(const PlacedGalleryRow& row, int role) const {
    const int column = role - Qt::UserRole - 1;
    if (column < 0)
        return {};
    if (column < kGalleryRoleCount)
        return ConnectorGalleryRow::roles[static_cast<std::size_t>(column)].second(row.row);
    switch (static_cast<RoleAfterGallery>(column - kGalleryRoleCount)) {
        case RoleAfterGallery::x:
            return row.x;
        case RoleAfterGallery::y:
            return row.y;
        case RoleAfterGallery::width:
            return row.width;
        case RoleAfterGallery::lastInLine:
            return row.lastInLine;
    }
    return {};
}

ConnectorGalleryWindow::ConnectorGalleryWindow(QObject* parent)
    : QObject(parent),
      window_(new ConnectorGalleryWindowModel(this)),
      sections_(new KeyedRowsModel<GallerySectionFrame>(kSectionRoles, this)) {}

QAbstractItemModel* ConnectorGalleryWindow::sections() const {
    return sections_;
}

ConnectorGalleryWindowModel* ConnectorGalleryWindow::sectionRows(const QString& key) {
    auto& rows = sectionRows_[key];
    if (!rows)
        rows = new ConnectorGalleryWindowModel(this);
    return rows;
}

void ConnectorGalleryWindow::setGallery(std::vector<ConnectorGalleryRow> rows) {
    gallery_ = std::move(rows);
    layOut();
}

// A measure of the grid moves every row; the band or the focus only changes which are made.
void ConnectorGalleryWindow::setWidth(qreal width) {
    update(metrics_.width, width, true);
}
void ConnectorGalleryWindow::setHeaderHeight(qreal height) {
    update(metrics_.headerHeight, height, true);
}
void ConnectorGalleryWindow::setHeadingGap(qreal gap) {
    update(metrics_.headingGap, gap, true);
}
void ConnectorGalleryWindow::setNoMatchHeight(qreal height) {
    update(metrics_.noMatchHeight, height, true);
}
void ConnectorGalleryWindow::setBandTop(qreal top) {
    update(bandTop_, top, false);
}
void ConnectorGalleryWindow::setBandHeight(qreal height) {
    update(bandHeight_, height, false);
}
void ConnectorGalleryWindow::setFocusedKey(const QString& key) {
    update(focusedKey_, key, false);
}

template <typename T>
void ConnectorGalleryWindow::update(T& field, const T& value, bool movesRows) {
    if (field == value)
        return;
    field = value;
    if (movesRows)
        layOut();
    else
        showBand();
    emit placementChanged();
}

void ConnectorGalleryWindow::layOut() {
    const qreal heightBefore = layout_.height;
    layout_ = layOutConnectorGallery(gallery_, metrics_);
    showBand();
    if (layout_.height != heightBefore)
        emit heightChanged();
}

void ConnectorGalleryWindow::showBand() {
    // Until the view has said how wide the grid is and how much of it is seen, any row made
    // would be made at the wrong place or for nothing.
    std::vector<PlacedGalleryRow> shown;
    if (metrics_.width > 0 && bandHeight_ > 0) {
        const qreal top = bandTop_ - kMargin;
        const qreal bottom = bandTop_ + bandHeight_ + kMargin;
        const auto& placed = layout_.rows;
        const auto kept = [&](const PlacedGalleryRow& row) {
            return row.row.selected || (!focusedKey_.isEmpty() && row.key() == focusedKey_);
        };
        // Lines go down the grid, so the rows that end above the band come first.
        const auto first = std::partition_point(placed.begin(), placed.end(), [&](const auto& row) {
            return row.y + row.height <= top;
        });
        for (auto it = placed.begin(); it != placed.end(); ++it) {
            if ((it >= first && it->y < bottom) || kept(*it))
                shown.push_back(*it);
        }
    }

    // Each section's frame spans all its lines; its rows model holds those of `shown`.
    std::vector<GallerySectionFrame> frames;
    std::map<QString, std::vector<PlacedGalleryRow>> shownBySection;
    if (!shown.empty()) {
        for (const auto& row : layout_.rows) {
            const QString key = frameKey(row.row);
            if (frames.empty() || frames.back().key_ != key)
                frames.push_back({.key_ = key,
                                  .titled = !row.row.sectionID.isEmpty(),
                                  .y = row.y,
                                  .rows = sectionRows(key)});
            frames.back().height = std::max(frames.back().height, row.y + row.height - frames.back().y);
        }
        for (const auto& row : shown)
            shownBySection[frameKey(row.row)].push_back(row);
    }
    for (auto& [key, rows] : sectionRows_) {
        const auto it = shownBySection.find(key);
        rows->apply(it == shownBySection.end() ? std::vector<PlacedGalleryRow>{}
                                               : std::move(it->second));
    }
    sections_->apply(std::move(frames));
    window_->apply(std::move(shown));
}

}  // namespace velnor
