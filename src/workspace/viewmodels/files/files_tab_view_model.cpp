// Before any Qt header: the log has a function named `emit`, a Qt keyword macro.
#include "core/foundation/log.h"

#include "workspace/viewmodels/files/files_tab_view_model.h"

#define VELNOR_CORE_HEADER "core/models/attachment_policy.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/platform/text/relative_date_format.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/platform/text/search_fold.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/platform/text/text.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/demo_fixtures.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"

#include <algorithm>
#include <unordered_map>

namespace velnor {

namespace {

const QString kEmDash = QStringLiteral("\u2014");

// "attachment-" and the ID's canonical upper-case text, written straight into the row's key:
// a list of thousands of files makes one for every row at each visit.
QString attachmentRowID(const Uuid& id) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    static constexpr QStringView kPrefix = u"attachment-";
    QString text(kPrefix.size() + 36, Qt::Uninitialized);
    QChar* out = text.data();
    for (const QChar c : kPrefix)
        *out++ = c;
    const auto& bytes = id.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = u'-';
        *out++ = kHex[bytes[i] >> 4];
        *out++ = kHex[bytes[i] & 0xF];
    }
    return text;
}

}  // namespace

FilesTabViewModel::FilesTabViewModel(Dependencies d, QObject* parent)
    : QObject(parent), store_(std::move(d.store)), openFile_(std::move(d.openFile)) {
    using K = WorkspaceStoreAspect::Kind;
    const auto changed = [this](const WorkspaceStoreAspect&) {
        if (!active_) {
            stale_ = true;
            return;
        }
        rebuildItems();
        applyVisible();
    };
    // Attachments live in the composer and in every channel's messages.
    bridge_.onEach(
        [](const WorkspaceStoreAspect& a) {
            // A message streamed in place (messageID set) keeps its attachments.
            return a.kind == K::attachments || a.kind == K::channels || a.kind == K::members ||
                   (a.kind == K::messages && !a.messageID);
        },
        changed);
    bridge_.attach(*store_);
}

FilesTabViewModel::~FilesTabViewModel() = default;

void FilesTabViewModel::rebuildItems() {
    stale_ = false;
    const auto now = store_->currentDate();
    const auto& relative = RelativeDateFormat::current();
    auto attachments = store_->workspaceAttachments();
    const auto& demo = WorkspaceFilesDemo::rows(store_->environmentPolicy());
    items_.clear();
    items_.reserve(attachments.size() + demo.size());
    const QString attachmentKind = tr("Attachment");
    const QString you = tr("You");
    const QString currentUser = QStringLiteral("currentUser");
    // Thousands of rows show a handful of symbols and of relative dates: each distinct text is
    // made once and the rows share it. A date is known by its distance from now, a symbol by its
    // static text, so neither is formatted nor hashed as text per row.
    std::unordered_map<std::int64_t, QString> dates;
    const auto dateLabel = [&](Timestamp at) {
        const auto d = RelativeDateFormat::distance(at, now);
        const auto [it, made] = dates.try_emplace(d.key());
        if (made)
            it->second = toQString(relative.format(d));
        return it->second;
    };
    std::vector<std::pair<const char*, QString>> symbols;
    const auto symbol = [&symbols](std::string_view name) {
        for (const auto& [text, shown] : symbols)
            if (text == name.data())
                return shown;
        return symbols.emplace_back(name.data(), toQString(name)).second;
    };
    for (auto& attachment : attachments) {
        items_.push_back({.id = attachmentRowID(attachment.id),
                          .name = toQString(attachment.name),
                          .kindLabel = attachmentKind,
                          .sizeLabel = kEmDash,
                          .ownerName = you,
                          .ownerAvatar = currentUser,
                          .dateLabel = dateLabel(attachment.addedAt),
                          .systemImageName = symbol(attachment.symbolName()),
                          .attachment = std::move(attachment)});  // the store answered with copies
    }
    // A demo row's owner is drawn in the style the row names, as a person of that name with no
    // picture of their own.
    for (const auto& row : demo) {
        items_.push_back({.id = QStringLiteral("demo-") + toQString(row.id),
                          .name = toQString(row.name),
                          .kindLabel = toQString(row.kindLabel),
                          .sizeLabel = toQString(row.sizeLabel),
                          .ownerName = toQString(row.sharedByName),
                          .ownerAvatar = toQString(enumName(row.sharedByAvatar)),
                          .dateLabel = toQString(row.dateLabel),
                          .systemImageName = toQString(row.systemImageName),
                          .attachment = std::nullopt});
    }
    // Folded for search at the first query, not for every visit that types none.
    searchable_.clear();
}

void FilesTabViewModel::foldForSearch() {
    if (searchable_.size() == items_.size())
        return;
    const QString attachmentKind = tr("Attachment");
    const QString you = tr("You");
    searchable_.reserve(items_.size());
    // Every attachment shares its kind and owner: fold those once.
    const auto foldedAttachment = text::caseOnlyFolded(attachmentKind.toStdString());
    const auto foldedYou = text::caseOnlyFolded(you.toStdString());
    // An ASCII name folds from the store's bytes as they stand; any other from the shown text,
    // which has replaced what was malformed.
    const auto foldedName = [](const std::string& source, const QString& shown) {
        const bool ascii = std::all_of(source.begin(), source.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        return text::caseOnlyFolded(ascii ? source : shown.toStdString());
    };
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (item.attachment) {
            searchable_.push_back(
                {foldedName(item.attachment->name, item.name), foldedAttachment, foldedYou});
            continue;
        }
        searchable_.push_back({text::caseOnlyFolded(item.name.toStdString()),
                               text::caseOnlyFolded(item.kindLabel.toStdString()),
                               text::caseOnlyFolded(item.ownerName.toStdString())});
    }
}

void FilesTabViewModel::refreshDates() {
    const auto now = store_->currentDate();
    const auto& relative = RelativeDateFormat::current();
    std::unordered_map<std::int64_t, QString> dates;
    for (auto& item : items_) {
        if (!item.attachment)
            continue;
        const auto d = RelativeDateFormat::distance(item.attachment->addedAt, now);
        const auto [it, made] = dates.try_emplace(d.key());
        if (made)
            it->second = toQString(relative.format(d));
        item.dateLabel = it->second;
    }
}

bool FilesTabViewModel::isVisible(std::size_t index, const std::string& foldedQuery) const {
    if (foldedQuery.empty())
        return true;
    const auto& s = searchable_[index];
    return s.name.find(foldedQuery) != std::string::npos ||
           s.kind.find(foldedQuery) != std::string::npos ||
           s.owner.find(foldedQuery) != std::string::npos;
}

void FilesTabViewModel::applyVisible() {
    const auto folded = text::caseOnlyFolded(text::trimmed(query_.toStdString()));
    if (!folded.empty())
        foldForSearch();
    std::vector<std::size_t> visible;
    visible.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (isVisible(i, folded))
            visible.push_back(i);

    std::vector<FileListRow> rows;
    rows.reserve(visible.size());
    for (std::size_t n = 0; n < visible.size(); ++n) {
        const auto& item = items_[visible[n]];
        const bool selected = selectedID_ == item.id;
        rows.push_back({.id = item.id,
                        .name = item.name,
                        .kindLabel = item.kindLabel,
                        .ownerName = item.ownerName,
                        .ownerAvatar = item.ownerAvatar,
                        .dateLabel = item.dateLabel,
                        .symbol = item.systemImageName,
                        .thumbnailSource = thumbnailSource(item),
                        .isSelected = selected,
                        // None under the last row and none under the selected one.
                        .showsDivider = n + 1 < visible.size() && !selected});
    }
    // One row per attachment ID (the store gives each once) and per demo row, under prefixes
    // that keep the two apart.
    rows_.applyDistinct(std::move(rows));
    emit listingChanged();
    emit detailChanged();
}

void FilesTabViewModel::appear() {
    active_ = true;
    query_.clear();
    selectedID_.reset();
    rebuildItems();
    if (!items_.empty())
        selectedID_ = items_.front().id;
    applyVisible();
    emit queryChanged();
}

void FilesTabViewModel::disappear() {
    active_ = false;
}

void FilesTabViewModel::setQuery(const QString& query) {
    if (query == query_)
        return;
    query_ = query;
    if (stale_)
        rebuildItems();
    else
        refreshDates();
    // The selection stays while its row is still visible; otherwise the first visible row.
    const auto folded = text::caseOnlyFolded(text::trimmed(query_.toStdString()));
    if (!folded.empty())
        foldForSearch();
    std::optional<QString> first;
    bool keeps = false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!isVisible(i, folded))
            continue;
        if (!first)
            first = items_[i].id;
        if (selectedID_ == items_[i].id) {
            keeps = true;
            break;
        }
    }
    if (!keeps)
        selectedID_ = first;
    applyVisible();
    emit queryChanged();
}

void FilesTabViewModel::select(const QString& itemID) {
    if (selectedID_ == itemID)
        return;
    selectedID_ = itemID;
    refreshDates();
    applyVisible();
}

void FilesTabViewModel::closeDetail() {
    if (!selectedID_)
        return;
    selectedID_.reset();
    refreshDates();
    applyVisible();
}

void FilesTabViewModel::attach(const QList<QUrl>& files) {
    std::vector<std::string> urls;
    urls.reserve(static_cast<std::size_t>(files.size()));
    for (const auto& file : files)
        urls.push_back(file.toString(QUrl::FullyEncoded).toStdString());
    // The store records the files not attached yet, tells the user and saves; the selection stays.
    store_->addAttachments(urls);
}

void FilesTabViewModel::pickerFailed(const QString& reason) {
    // Answered as a cancelled picker: nothing in the tab fails visibly.
    log::warning("files", "the attach picker could not be made: {}", reason.toStdString());
}

const WorkspaceFileItem* FilesTabViewModel::selectedItem() const {
    if (!selectedID_)
        return nullptr;
    for (const auto& item : items_)
        if (item.id == *selectedID_)
            return &item;
    return nullptr;
}

QString FilesTabViewModel::noticeTitle() const {
    if (!showsNotice())
        return {};
    return text::trimmed(query_.toStdString()).empty() ? tr("No files yet")
                                                       : tr("No matching files");
}

QString FilesTabViewModel::noticeMessage() const {
    if (!showsNotice())
        return {};
    return text::trimmed(query_.toStdString()).empty()
               ? tr("Attach a file to keep a workspace reference here.")
               : tr("Try a different file name.");
}

QVariantMap FilesTabViewModel::notice() const {
    if (!showsNotice())
        return {};
    return truthStateNoticeMap({.kind = TruthStateKind::empty,
                                .title = noticeTitle().toStdString(),
                                .message = noticeMessage().toStdString()});
}

QString FilesTabViewModel::attachHelp() const {
    return tr(
        "Files stay on this computer. Velnor records a reference; it does not copy or upload "
        "the bytes.");
}

QString FilesTabViewModel::detailName() const {
    const auto* item = selectedItem();
    return item ? item->name : QString();
}

QString FilesTabViewModel::detailSubtitle() const {
    const auto* item = selectedItem();
    if (!item)
        return {};
    if (item->sizeLabel == kEmDash)
        return item->kindLabel;
    return item->kindLabel + QStringLiteral(" \u00B7 ") + item->sizeLabel;
}

QString FilesTabViewModel::detailOwner() const {
    const auto* item = selectedItem();
    return item ? item->ownerName : QString();
}

QString FilesTabViewModel::detailOwnerAvatar() const {
    const auto* item = selectedItem();
    return item ? item->ownerAvatar : QString();
}

QString FilesTabViewModel::detailDate() const {
    const auto* item = selectedItem();
    return item ? item->dateLabel : QString();
}

QString FilesTabViewModel::detailSymbol() const {
    const auto* item = selectedItem();
    return item ? item->systemImageName : QString();
}

bool FilesTabViewModel::isPreviewable(const WorkspaceFileItem& item) const {
    // An attachment's URL may come from another member's message: only a file attached from
    // this device (through the composer or this tab, now or in an earlier launch) goes to the
    // default application, and only a plain local file.
    return item.attachment && store_->isLocalAttachment(*item.attachment) &&
           attachment_policy::isOpenableLocalFile(item.attachment->url);
}

QUrl FilesTabViewModel::thumbnailSource(const WorkspaceFileItem& item) const {
    // The extension first: it costs no look at the disk.
    if (!item.attachment || !attachment_policy::isImage(*item.attachment) || !isPreviewable(item))
        return {};
    return QUrl(QString::fromStdString(item.attachment->url));
}

QUrl FilesTabViewModel::detailThumbnailSource() const {
    const auto* item = selectedItem();
    return item ? thumbnailSource(*item) : QUrl();
}

bool FilesTabViewModel::previewEnabled() const {
    const auto* item = selectedItem();
    return item && isPreviewable(*item);
}

QString FilesTabViewModel::previewUnavailableMessage() const {
    if (!selectedItem() || previewEnabled())
        return {};
    return tr("Preview is available for files attached from this computer.");
}

QString FilesTabViewModel::downloadUnavailableMessage() const {
    return tr("Download is available after a file provider is connected.");
}

void FilesTabViewModel::preview() {
    // Checked again at the press: the file may have changed since the panel was drawn.
    const auto* item = selectedItem();
    if (!item || !isPreviewable(*item))
        return;
    if (openFile_)
        openFile_(item->attachment->url);
}

}  // namespace velnor
