/*
 * Declares what QML sees of the avatar gallery: three keyed row types with their role tables, and
 * the object that owns a list model for each. The model pointers stay constant while their rows
 * change, whereas the other changing properties are read again on one of two signals, gridChanged
 * for the filter and grid or panelChanged for the passport panel. The page acts through the
 * invokable methods, which change the state and then run the matching private refresh.
 */
#pragma once

// The avatar gallery: the 240 generated avatars in a grid, narrowed to one family by its pills or
// reshuffled, and the passport panel of the avatar clicked, with its tones and the agents that
// wear it; pressing one of them closes the panel and opens that agent's passport.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_agent_pages_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/design/avatar_gallery.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <memory>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

// One avatar of the grid. Family and palette are carried both as numbers and as the names a user
// reads; accessibleName is composed from the two names.
struct GalleryCellRow {
    QString id;
    int familyIndex = 0;
    int paletteIndex = 0;
    QString familyName;
    QString paletteName;
    QString accessibleName;

    const QString& key() const { return id; }
    bool operator==(const GalleryCellRow&) const = default;
};

// QML binds to the role names, which may differ from the fields: id goes out as itemID, since id
// is reserved in QML, and accessibleName as cellLabel.
inline const RoleTable<GalleryCellRow> kGalleryCellRoles{
    {"itemID", &GalleryCellRow::id},
    {"familyIndex", &GalleryCellRow::familyIndex},
    {"paletteIndex", &GalleryCellRow::paletteIndex},
    {"familyName", &GalleryCellRow::familyName},
    {"paletteName", &GalleryCellRow::paletteName},
    {"cellLabel", &GalleryCellRow::accessibleName},
};

// The label is the key, so the family names and the translated "All" must all differ.
struct FamilyPillRow {
    QString label;
    int familyIndex = -1;  // -1: "All"
    bool selected = false;

    const QString& key() const { return label; }
    bool operator==(const FamilyPillRow&) const = default;
};

inline const RoleTable<FamilyPillRow> kFamilyPillRoles{
    {"label", &FamilyPillRow::label},
    {"familyIndex", &FamilyPillRow::familyIndex},
    {"selected", &FamilyPillRow::selected},
};

// Keyed by the member ID, not the name, so two agents of one name stay separate rows. The ID is
// the lower-case text that openWearer() compares with.
struct WearerRow {
    QString memberID;
    QString name;
    QString role;
    QString accessibleName;

    const QString& key() const { return memberID; }
    bool operator==(const WearerRow&) const = default;
};

inline const RoleTable<WearerRow> kWearerRoles{
    {"memberID", &WearerRow::memberID},
    {"name", &WearerRow::name},
    {"role", &WearerRow::role},
    {"rowLabel", &WearerRow::accessibleName},
};

// Filter, salt and selection live here; the store supplies the members and the presented flag and
// carries out navigation.
class AvatarGalleryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the avatar gallery.")
    Q_PROPERTY(QAbstractItemModel* cells READ cells CONSTANT)
    Q_PROPERTY(QAbstractItemModel* pills READ pills CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY gridChanged)
    Q_PROPERTY(bool descriptionShown READ descriptionShown NOTIFY gridChanged)
    Q_PROPERTY(QString descriptionName READ descriptionName NOTIFY gridChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText NOTIFY gridChanged)
    Q_PROPERTY(QAbstractItemModel* wearers READ wearers CONSTANT)
    Q_PROPERTY(bool panelOpen READ panelOpen NOTIFY panelChanged)
    Q_PROPERTY(int panelFamilyIndex READ panelFamilyIndex NOTIFY panelChanged)
    Q_PROPERTY(int panelPaletteIndex READ panelPaletteIndex NOTIFY panelChanged)
    Q_PROPERTY(QString panelPaletteName READ panelPaletteName NOTIFY panelChanged)
    Q_PROPERTY(QString panelFamilyLine READ panelFamilyLine NOTIFY panelChanged)
    Q_PROPERTY(QColor toneDeep READ toneDeep NOTIFY panelChanged)
    Q_PROPERTY(QColor toneMid READ toneMid NOTIFY panelChanged)
    Q_PROPERTY(QColor tonePale READ tonePale NOTIFY panelChanged)
    Q_PROPERTY(QColor toneAccent READ toneAccent NOTIFY panelChanged)
    Q_PROPERTY(bool hasWearers READ hasWearers NOTIFY panelChanged)
    Q_PROPERTY(QString notAssignedText READ notAssignedText CONSTANT)

  public:
    // The store must not be null: the constructor attaches to it and reads it at once.
    explicit AvatarGalleryViewModel(std::shared_ptr<WorkspaceAgentPagesStore> store,
                                    QObject* parent = nullptr);
    ~AvatarGalleryViewModel() override;

    QAbstractItemModel* cells() { return &cells_; }
    QAbstractItemModel* pills() { return &pills_; }
    QAbstractItemModel* wearers() { return &wearers_; }
    // These show the rows as they stand now; the next refresh replaces them.
    const std::vector<GalleryCellRow>& cellRows() const { return cells_.rows(); }
    const std::vector<FamilyPillRow>& pillRows() const { return pills_.rows(); }
    const std::vector<WearerRow>& wearerRows() const { return wearers_.rows(); }
    QString countText() const;
    // Under "All" there is no family to describe, and the name and text are empty.
    bool descriptionShown() const { return family_.has_value(); }
    QString descriptionName() const;
    QString descriptionText() const;
    bool panelOpen() const { return selected_.has_value(); }
    // Both indices are -1 while no panel is open, since 0 is a real index.
    int panelFamilyIndex() const;
    int panelPaletteIndex() const;
    QString panelPaletteName() const;
    QString panelFamilyLine() const;
    QColor toneDeep() const;
    QColor toneMid() const;
    QColor tonePale() const;
    QColor toneAccent() const;
    // False for an avatar nobody wears and also for a closed panel; panelOpen() tells the two
    // apart.
    bool hasWearers() const { return wearers_.rowCount() > 0; }
    static QString notAssignedText();

    // Takes a pill's familyIndex; choosing the current one again does nothing.
    Q_INVOKABLE void selectFamily(int familyIndex);
    Q_INVOKABLE void shuffle();
    // Takes a cell's itemID. With a panel already open its content is replaced, without closing it
    // in between.
    Q_INVOKABLE void select(const QString& itemID);
    Q_INVOKABLE void closePanel();
    Q_INVOKABLE void openWearer(const QString& memberID);
    Q_INVOKABLE void showAgents();

  signals:
    void gridChanged();
    void panelChanged();

  private:
    // Must follow each change of family_ or salt_, as refreshWearers() must follow each change of
    // selected_; nothing else updates the models or signals.
    void refreshGrid();
    void refreshWearers();
    void refreshPresented();

    std::shared_ptr<WorkspaceAgentPagesStore> store_;
    // Empty means all families.
    std::optional<AvatarFamily> family_;
    std::int64_t salt_ = 0;
    std::optional<AvatarGalleryItem> selected_;
    // The members behind wearers_. An ID may occur twice here, though the rows list it once.
    std::vector<WorkspaceMember> wearerMembers_;
    // The flag as last seen, so that only a real change of presentation resets the page.
    bool wasPresented_ = false;
    KeyedRowsModel<GalleryCellRow> cells_{kGalleryCellRoles};
    KeyedRowsModel<FamilyPillRow> pills_{kFamilyPillRoles};
    KeyedRowsModel<WearerRow> wearers_{kWearerRoles};
    // Its handlers capture this and use the members above, so they must be gone before those are.
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
