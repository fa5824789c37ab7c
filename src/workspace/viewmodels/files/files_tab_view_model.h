#pragma once

// The files tab: the workspace's attachments (newest first), then the demo rows where the build's
// policy allows fixtures, narrowed by a search that ignores letter case only; one selected row,
// kept by the tab's rules, shown in the detail panel beside the table. The tab decides what Attach,
// Preview, Download and the close button do; the views lay out and forward input.
//
// The list is worked out once per change of the store (items and their folded search texts); the
// relative dates and which rows show are worked out again at each change of the query or the
// selection, so the time passed since a file came shows at the tab's next redraw.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_files_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

// One file as the tab shows it, from an attachment or a demo row.
struct WorkspaceFileItem {
    QString id;  // "attachment-<UUID>" or "demo-<row id>"
    QString name;
    QString kindLabel;
    QString sizeLabel;
    QString ownerName;
    QString ownerAvatar;  // an avatar style's stored name
    QString dateLabel;
    QString systemImageName;
    std::optional<WorkspaceAttachment> attachment;  // none for demo rows
};

// One row of the table.
struct FileListRow {
    QString id;
    QString name;
    QString kindLabel;
    QString ownerName;
    QString ownerAvatar;
    QString dateLabel;
    QString symbol;
    QUrl thumbnailSource;  // an image attached from this device; empty: the glyph tile
    bool isSelected = false;
    bool showsDivider = false;

    const QString& key() const { return id; }
    bool operator==(const FileListRow&) const = default;
};

inline const RoleTable<FileListRow> kFileListRoles{
    {"itemID", &FileListRow::id},
    {"name", &FileListRow::name},
    {"kindLabel", &FileListRow::kindLabel},
    {"ownerName", &FileListRow::ownerName},
    {"ownerAvatar", &FileListRow::ownerAvatar},
    {"dateLabel", &FileListRow::dateLabel},
    {"symbol", &FileListRow::symbol},
    {"thumbnailSource", &FileListRow::thumbnailSource},
    {"isSelected", &FileListRow::isSelected},
    {"showsDivider", &FileListRow::showsDivider},
};

class FilesTabViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the files tab.")
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY queryChanged)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY listingChanged)
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY listingChanged)
    Q_PROPERTY(QString attachHelp READ attachHelp CONSTANT)
    // The detail panel, for the selected item.
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY detailChanged)
    Q_PROPERTY(QString detailName READ detailName NOTIFY detailChanged)
    Q_PROPERTY(QString detailSubtitle READ detailSubtitle NOTIFY detailChanged)
    Q_PROPERTY(QString detailOwner READ detailOwner NOTIFY detailChanged)
    Q_PROPERTY(QString detailOwnerAvatar READ detailOwnerAvatar NOTIFY detailChanged)
    Q_PROPERTY(QString detailDate READ detailDate NOTIFY detailChanged)
    Q_PROPERTY(QString detailSymbol READ detailSymbol NOTIFY detailChanged)
    Q_PROPERTY(QUrl detailThumbnailSource READ detailThumbnailSource NOTIFY detailChanged)
    Q_PROPERTY(bool previewEnabled READ previewEnabled NOTIFY detailChanged)
    Q_PROPERTY(
        QString previewUnavailableMessage READ previewUnavailableMessage NOTIFY detailChanged)
    Q_PROPERTY(QString downloadUnavailableMessage READ downloadUnavailableMessage CONSTANT)

  public:
    struct Dependencies {
        std::shared_ptr<WorkspaceFilesStore> store;
        // Opens a local file URL with the desktop's default application.
        std::function<void(const std::string& url)> openFile;
    };

    explicit FilesTabViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~FilesTabViewModel() override;

    QAbstractItemModel* rows() { return &rows_; }
    const std::vector<FileListRow>& tableRows() const { return rows_.rows(); }
    const std::vector<WorkspaceFileItem>& allItems() const { return items_; }
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    bool showsClear() const { return !query_.isEmpty(); }
    bool showsNotice() const { return rows_.rowCount() == 0; }
    QVariantMap notice() const;
    QString noticeTitle() const;
    QString noticeMessage() const;
    QString attachHelp() const;
    const std::optional<QString>& selectedID() const { return selectedID_; }

    bool hasDetail() const { return selectedItem() != nullptr; }
    QString detailName() const;
    QString detailSubtitle() const;
    QString detailOwner() const;
    QString detailOwnerAvatar() const;
    QString detailDate() const;
    QUrl detailThumbnailSource() const;
    QString detailSymbol() const;
    bool previewEnabled() const;
    QString previewUnavailableMessage() const;
    QString downloadUnavailableMessage() const;

    // The tab came on screen: it starts afresh (no query) and selects the first row.
    Q_INVOKABLE void appear();
    // The tab left the screen: the store's changes wait until it appears again.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void select(const QString& itemID);
    Q_INVOKABLE void closeDetail();
    Q_INVOKABLE void clearQuery() { setQuery({}); }
    // The files the picker answered with (possibly none).
    Q_INVOKABLE void attach(const QList<QUrl>& files);
    // The picker could not be made (`reason` goes to the log): the user is told, nothing opens.
    Q_INVOKABLE void pickerFailed(const QString& reason);
    Q_INVOKABLE void preview();
    Q_INVOKABLE void download() {}

  signals:
    void queryChanged();
    void listingChanged();
    void detailChanged();

  private:
    struct Searchable {
        std::string name, kind, owner;  // case-folded
    };
    const WorkspaceFileItem* selectedItem() const;
    void rebuildItems();
    void foldForSearch();
    // The attachments' relative dates, against the present instant.
    void refreshDates();
    void applyVisible();
    bool isVisible(std::size_t index, const std::string& foldedQuery) const;
    bool isPreviewable(const WorkspaceFileItem& item) const;
    // The image the item's thumbnail tile reads: only an image file attached from this device.
    QUrl thumbnailSource(const WorkspaceFileItem& item) const;

    std::shared_ptr<WorkspaceFilesStore> store_;
    std::function<void(const std::string&)> openFile_;
    std::vector<WorkspaceFileItem> items_;
    std::vector<Searchable> searchable_;
    QString query_;
    std::optional<QString> selectedID_;
    bool active_ = false;
    bool stale_ = true;
    KeyedRowsModel<FileListRow> rows_{kFileListRoles};
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
