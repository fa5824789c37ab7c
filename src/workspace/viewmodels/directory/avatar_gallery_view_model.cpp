/*
 * Drives the avatar grid, its family pills and the passport panel from a family filter, a shuffle
 * salt and a selected avatar. A new filter or salt goes through refreshGrid(), which rebuilds
 * pills and cells and emits gridChanged; a new selection goes through refreshWearers(), which
 * rebuilds the wearer rows and emits panelChanged. Filter and selection are independent, so the
 * panel can stay open while the grid changes behind it. Opening a wearer closes the panel first
 * and then hands the member to the store.
 */
#include "workspace/viewmodels/directory/avatar_gallery_view_model.h"

#define VELNOR_CORE_HEADER "core/agents/agent_org_catalog.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <algorithm>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

QColor qcolor(const Color& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.opacity));
}

}  // namespace

AvatarGalleryViewModel::AvatarGalleryViewModel(std::shared_ptr<WorkspaceAgentPagesStore> store,
                                               QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    using K = WorkspaceStoreAspect::Kind;
    // Wearers depend on the member list, but with no avatar selected the rows are already empty
    // and need no rebuild.
    bridge_.on(WorkspaceStoreAspect::of(K::members), [this] {
        if (selected_)
            refreshWearers();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] { refreshPresented(); });
    bridge_.attach(*store_);
    wasPresented_ = store_->isAvatarGalleryPresented();
    refreshGrid();
}

AvatarGalleryViewModel::~AvatarGalleryViewModel() = default;

void AvatarGalleryViewModel::refreshPresented() {
    const bool now = store_->isAvatarGalleryPresented();
    if (now == wasPresented_)
        return;
    wasPresented_ = now;
    // Each presentation starts with no filter, salt 0 and no panel.
    if (family_ || salt_ != 0 || selected_) {
        // Reached on closing as well as on opening, so a page opened again normally finds the
        // defaults in place and skips the rebuild.
        family_.reset();
        salt_ = 0;
        closePanel();
        refreshGrid();
    }
}

void AvatarGalleryViewModel::refreshGrid() {
    // The first pill carries -1, which selectFamily() turns back into no filter. An empty family_
    // compares unequal to each family, so then "All" alone is marked.
    std::vector<FamilyPillRow> pills{{tr("All"), -1, !family_}};
    for (const auto f : AvatarGallery::familyOrder)
        pills.push_back(
            {toQString(ZaviAvatarView::familyName(f)), static_cast<int>(f), family_ == f});
    pills_.apply(std::move(pills));

    std::vector<GalleryCellRow> cells;
    const auto items = AvatarGallery::items(family_, salt_);
    cells.reserve(items.size());
    for (const auto& item : items) {
        GalleryCellRow row{toQString(item.id),
                           static_cast<int>(item.family),
                           static_cast<int>(item.paletteIndex),
                           toQString(ZaviAvatarView::familyName(item.family)),
                           toQString(item.paletteName()),
                           {}};
        row.accessibleName =
            tr("Open passport for the %1 %2 avatar").arg(row.familyName, row.paletteName);
        cells.push_back(std::move(row));
    }
    cells_.apply(std::move(cells));
    // countText() reads the cell model's row count, so the signal has to follow apply().
    emit gridChanged();
}

// Fills the rows and wearerMembers_ together: the rows are for display, while openWearer() gets
// only an ID back and needs the whole member. With nothing selected both end up empty.
void AvatarGalleryViewModel::refreshWearers() {
    std::vector<WearerRow> rows;
    wearerMembers_.clear();
    if (selected_) {
        wearerMembers_ = AvatarGallery::wearers(
            store_->members(), AgentOrgCatalog::members(store_->environmentPolicy()),
            selected_->family, selected_->paletteName());
        for (const auto& m : wearerMembers_) {
            const auto name = toQString(m.name);
            rows.push_back({toQString(m.id.lowercaseString()), name, toQString(m.role),
                            tr("Open passport for %1").arg(name)});
        }
    }
    // Two workspace agents of one name are both listed; a repeated member ID is listed once.
    std::vector<WearerRow> unique;
    // The first row of an ID wins: IDs a, b, a give a, b. openWearer() also takes the first match,
    // so the row pressed and the member opened agree.
    for (auto& row : rows)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const WearerRow& r) { return r.memberID == row.memberID; }))
            unique.push_back(std::move(row));
    wearers_.apply(std::move(unique));
    emit panelChanged();
}

QString AvatarGalleryViewModel::countText() const {
    return tr("%1 avatars").arg(cells_.rowCount());
}

QString AvatarGalleryViewModel::descriptionName() const {
    return family_ ? toQString(ZaviAvatarView::familyName(*family_)) : QString();
}

QString AvatarGalleryViewModel::descriptionText() const {
    return family_ ? toQString(ZaviAvatarView::familyDescription(*family_)) : QString();
}

int AvatarGalleryViewModel::panelFamilyIndex() const {
    return selected_ ? static_cast<int>(selected_->family) : -1;
}

int AvatarGalleryViewModel::panelPaletteIndex() const {
    return selected_ ? static_cast<int>(selected_->paletteIndex) : -1;
}

QString AvatarGalleryViewModel::panelPaletteName() const {
    return selected_ ? toQString(selected_->paletteName()) : QString();
}

QString AvatarGalleryViewModel::panelFamilyLine() const {
    if (!selected_)
        return {};
    // The two-argument arg() fills both places in one pass, so a "%2" inside the family name would
    // not be taken for a placeholder.
    return tr("%1 \u2014 %2")
        .arg(toQString(ZaviAvatarView::familyName(selected_->family)),
             toQString(ZaviAvatarView::familyDescription(selected_->family)));
}

// With no panel open the tones are default QColors, which Qt counts as invalid.
QColor AvatarGalleryViewModel::toneDeep() const {
    return selected_ ? qcolor(selected_->palette().deep) : QColor();
}
QColor AvatarGalleryViewModel::toneMid() const {
    return selected_ ? qcolor(selected_->palette().mid) : QColor();
}
QColor AvatarGalleryViewModel::tonePale() const {
    return selected_ ? qcolor(selected_->palette().pale) : QColor();
}
QColor AvatarGalleryViewModel::toneAccent() const {
    return selected_ ? qcolor(selected_->palette().accent) : QColor();
}

QString AvatarGalleryViewModel::notAssignedText() {
    return tr(
        "Not assigned to any agent yet \u2014 seeds pick avatars deterministically, so a "
        "future agent may wear this one.");
}

void AvatarGalleryViewModel::selectFamily(int familyIndex) {
    std::optional<AvatarFamily> next;
    // The range is checked before the cast. An index of -1, or one at or above avatarFamilyCount,
    // leaves next empty and so clears the filter.
    if (familyIndex >= 0 && familyIndex < avatarFamilyCount)
        next = static_cast<AvatarFamily>(familyIndex);
    if (next == family_)
        return;
    family_ = next;
    refreshGrid();
}

void AvatarGalleryViewModel::shuffle() {
    ++salt_;
    refreshGrid();
}

void AvatarGalleryViewModel::select(const QString& itemID) {
    const auto id = itemID.toStdString();
    // The search goes by ID over the list for salt 0, whatever the current salt, so it relies on
    // IDs not depending on the salt. It covers the current family only; an ID it does not find
    // leaves the panel as it is.
    for (const auto& item : AvatarGallery::items(family_, 0))
        if (item.id == id) {
            selected_ = item;
            refreshWearers();
            return;
        }
}

void AvatarGalleryViewModel::closePanel() {
    // Without this guard, closing a closed panel would emit panelChanged for nothing.
    if (!selected_)
        return;
    selected_.reset();
    refreshWearers();
}

void AvatarGalleryViewModel::openWearer(const QString& memberID) {
    // A copy, not a pointer: closePanel() clears wearerMembers_ through refreshWearers(), and the
    // member is still needed after that.
    std::optional<WorkspaceMember> member;
    for (const auto& m : wearerMembers_)
        if (toQString(m.id.lowercaseString()) == memberID) {
            member = m;
            break;
        }
    // An ID that is no longer among the wearers leaves the panel open.
    if (!member)
        return;
    closePanel();
    if (const auto opener = SecondaryFocusControlID::parse("avatar-gallery:passport-open"))
        (void)store_->openAgentPassport(*member, SecondaryPrimaryDestination::agents(), *opener);
}

void AvatarGalleryViewModel::showAgents() {
    store_->showAgentDirectory();
}

}  // namespace velnor
