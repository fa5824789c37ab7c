#pragma once

// The invite window over the dimmed main window: addresses as chips, one role for the batch, the
// confirmation before inviting admins, the receipts of a batch and the closing rules. A composer
// is made each time the window opens and dropped when it closes, so every opening starts empty;
// chips, normalisation, the batch limit and the submission are the composer's.
//
// A submission outlives its window: its receipts are always recorded, but it closes and resets
// only the presentation that started it, never a window opened since.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_team_access_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/invite_composer_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

struct InviteChipRow {
    QString id;
    QString text;
    bool problem = false;  // not an address, or a duplicate of the batch
    QString toolTip;
    QString accessibleName;
    QString removeAccessibleName;

    const QString& key() const { return id; }
    bool operator==(const InviteChipRow&) const = default;
};

inline const RoleTable<InviteChipRow> kInviteChipRoles{
    {"chipID", &InviteChipRow::id},
    {"text", &InviteChipRow::text},
    {"problem", &InviteChipRow::problem},
    {"toolTip", &InviteChipRow::toolTip},
    {"accessibleName", &InviteChipRow::accessibleName},
    {"removeAccessibleName", &InviteChipRow::removeAccessibleName},
};

class InviteWindowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the invite window.")
    Q_PROPERTY(bool presented READ presented NOTIFY presentationChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY presentationChanged)
    Q_PROPERTY(QAbstractItemModel* chips READ chips CONSTANT)
    Q_PROPERTY(QString draft READ draft NOTIFY draftChanged)
    Q_PROPERTY(QString batchLimitLine READ batchLimitLine NOTIFY formChanged)
    Q_PROPERTY(QString roleTitle READ roleTitle NOTIFY formChanged)
    Q_PROPERTY(QString roleSymbol READ roleSymbol NOTIFY formChanged)
    Q_PROPERTY(QString roleAccessibleName READ roleAccessibleName NOTIFY formChanged)
    Q_PROPERTY(QStringList roleChoices READ roleChoices NOTIFY formChanged)
    Q_PROPERTY(int checkedRole READ checkedRole NOTIFY formChanged)
    Q_PROPERTY(QString roleExplanation READ roleExplanation NOTIFY formChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY formChanged)
    Q_PROPERTY(bool showsReceipts READ showsReceipts NOTIFY formChanged)
    Q_PROPERTY(QString queuedLine READ queuedLine NOTIFY formChanged)
    Q_PROPERTY(QStringList failedLines READ failedLines NOTIFY formChanged)
    Q_PROPERTY(bool forbidden READ forbidden NOTIFY formChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY formChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY formChanged)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY formChanged)
    Q_PROPERTY(bool confirmingAdmin READ confirmingAdmin NOTIFY confirmationChanged)
    Q_PROPERTY(
        QString adminConfirmationTitle READ adminConfirmationTitle NOTIFY confirmationChanged)

  public:
    explicit InviteWindowViewModel(std::shared_ptr<WorkspaceTeamAccessStore> store,
                                   QObject* parent = nullptr);
    ~InviteWindowViewModel() override;

    bool presented() const { return presented_; }
    // The composer of this opening exists (until then the card shows a progress indicator).
    bool ready() const { return composer_ != nullptr; }
    const std::shared_ptr<InviteComposerStore>& composer() const { return composer_; }
    QAbstractItemModel* chips() { return &chips_; }
    const std::vector<InviteChipRow>& chipRows() const { return chips_.rows(); }
    QString draft() const;
    QString batchLimitLine() const;
    QString roleTitle() const;
    QString roleSymbol() const;
    QString roleAccessibleName() const;
    QStringList roleChoices() const;
    int checkedRole() const;
    QString roleExplanation() const;
    QString errorText() const;
    bool showsReceipts() const;
    QString queuedLine() const;
    QStringList failedLines() const;
    bool forbidden() const;
    bool canSend() const;
    bool sending() const;
    QString sendTitle() const;
    bool confirmingAdmin() const { return confirmingAdmin_; }
    QString adminConfirmationTitle() const;

    // The input's text as typed or pasted: handed to the composer as chips as soon as it holds a
    // separator.
    Q_INVOKABLE void setDraft(const QString& text);
    // Return in the input.
    Q_INVOKABLE void commitDraft();
    Q_INVOKABLE void removeChip(const QString& chipID);
    Q_INVOKABLE void chooseRole(int choice);
    // The send button: asks first when the batch is invited as admins.
    Q_INVOKABLE void send();
    Q_INVOKABLE void confirmAdmin();
    Q_INVOKABLE void cancelAdmin();
    // The close button: the window closes and its composer is emptied.
    Q_INVOKABLE void close();
    // A click on the dimming layer: the window closes.
    Q_INVOKABLE void dismiss();

  signals:
    void presentationChanged();
    void draftChanged();
    void formChanged();
    void confirmationChanged();

  private:
    void followPresentation();
    void refreshChips();
    void startSend();

    std::shared_ptr<WorkspaceTeamAccessStore> store_;
    std::shared_ptr<InviteComposerStore> composer_;
    // The composers whose submission still runs, kept until it ends whatever the window does.
    std::vector<std::shared_ptr<InviteComposerStore>> sending_;
    bool presented_ = false;
    bool confirmingAdmin_ = false;
    // Raised on every opening and closing: a submission closes only the presentation it began in.
    std::uint64_t presentation_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    KeyedRowsModel<InviteChipRow> chips_{kInviteChipRoles};
    StoreBridge<InviteComposerAspect> composerBridge_;
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
