#pragma once

// The issue board: a header (title, the board/list toggle where list mode is open, the filter
// button, the channel's members, New task) over the store's columns of task cards. Each column's
// cards are a list of their own, so a move changes the two columns it touches and nothing else. A
// drop hands the dragged text to the store, which moves the task by the board's rule or, for a
// text that is no task ID, changes nothing. New task, Add task and the filter do not act yet:
// they are unavailable, with their reason.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_board_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

struct IssueCardRow {
    QString rowKey;  // the task ID, made unique within the column where IDs repeat
    QString taskID;
    QString title;
    QString priority;      // "High", "Medium" or "Low"
    QString priorityTint;  // a Theme.systemTint name
    QString dueLabel;
    QString ownerAvatar;  // an avatar style's stored name

    const QString& key() const { return rowKey; }
    bool operator==(const IssueCardRow&) const = default;
};

inline const RoleTable<IssueCardRow> kIssueCardRoles{
    {"taskID", &IssueCardRow::taskID},
    {"title", &IssueCardRow::title},
    {"priority", &IssueCardRow::priority},
    {"priorityTint", &IssueCardRow::priorityTint},
    {"dueLabel", &IssueCardRow::dueLabel},
    {"ownerAvatar", &IssueCardRow::ownerAvatar},
};

using IssueCardsModel = KeyedRowsModel<IssueCardRow>;

struct BoardColumnRow {
    QString id;
    QString title;
    int count = 0;
    QAbstractItemModel* cards = nullptr;  // owned by the view model, one per column ID

    const QString& key() const { return id; }
    bool operator==(const BoardColumnRow&) const = default;
};

inline const RoleTable<BoardColumnRow> kBoardColumnRoles{
    {"columnID", &BoardColumnRow::id},
    {"title", &BoardColumnRow::title},
    {"count", &BoardColumnRow::count},
    {"cards", &BoardColumnRow::cards},
};

struct BoardMemberRow {
    QString id;
    QString name;
    QString avatarStyle;
    QString avatarURL;
    bool isAgent = false;

    const QString& key() const { return id; }
    bool operator==(const BoardMemberRow&) const = default;
};

inline const RoleTable<BoardMemberRow> kBoardMemberRoles{
    {"name", &BoardMemberRow::name},
    {"avatarStyle", &BoardMemberRow::avatarStyle},
    {"avatarURL", &BoardMemberRow::avatarURL},
    {"isAgent", &BoardMemberRow::isAgent},
};

class IssueBoardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the issue board.")
    Q_PROPERTY(QAbstractItemModel* columns READ columns CONSTANT)
    Q_PROPERTY(QAbstractItemModel* members READ members CONSTANT)
    Q_PROPERTY(bool showsMembers READ showsMembers NOTIFY membersChanged)
    Q_PROPERTY(QString memberOverflow READ memberOverflow NOTIFY membersChanged)
    Q_PROPERTY(QString membersAccessibleText READ membersAccessibleText NOTIFY membersChanged)
    Q_PROPERTY(bool boardMode READ boardMode NOTIFY modeChanged)
    Q_PROPERTY(bool showsListSegment READ showsListSegment NOTIFY availabilityChanged)
    Q_PROPERTY(QString filterHelp READ filterHelp NOTIFY availabilityChanged)
    Q_PROPERTY(QString newTaskHelp READ newTaskHelp NOTIFY availabilityChanged)
    Q_PROPERTY(QString addTaskHelp READ addTaskHelp NOTIFY availabilityChanged)
    Q_PROPERTY(QString filterHint READ filterHint NOTIFY availabilityChanged)
    Q_PROPERTY(QString taskHint READ taskHint NOTIFY availabilityChanged)

  public:
    explicit IssueBoardViewModel(std::shared_ptr<WorkspaceBoardStore> store,
                                 QObject* parent = nullptr);
    ~IssueBoardViewModel() override;

    QAbstractItemModel* columns() { return &columns_; }
    QAbstractItemModel* members() { return &members_; }
    const std::vector<BoardColumnRow>& columnRows() const { return columns_.rows(); }
    // The cards of the column, or null for an unknown column.
    IssueCardsModel* cardsOf(const QString& columnID) const;
    bool showsMembers() const { return members_.rowCount() > 0; }
    QString memberOverflow() const;
    QString membersAccessibleText() const;
    bool boardMode() const { return boardMode_; }
    bool showsListSegment() const;
    // Why the control does not act: its feature's closed reason, else not launched.
    QString filterHelp() const;
    QString newTaskHelp() const;
    QString addTaskHelp() const;
    // The same reasons' "<headline>. <next step>", for assistive technology.
    QString filterHint() const;
    QString taskHint() const;  // New task's and Add task's

    // The board view was built: it starts in board mode.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void setBoardMode(bool board);
    // A drop of `text` on a card (`index` its position) or on a column's free area (index -1: the
    // end). Only the first text of a drop comes here.
    Q_INVOKABLE void drop(const QString& text, const QString& columnID, int index);

  signals:
    void membersChanged();
    void modeChanged();
    void availabilityChanged();

  private:
    void refreshBoard();
    void refreshMembers();

    std::shared_ptr<WorkspaceBoardStore> store_;
    bool boardMode_ = true;
    int memberCount_ = 0;
    std::map<QString, std::unique_ptr<IssueCardsModel>> cards_;
    KeyedRowsModel<BoardColumnRow> columns_{kBoardColumnRoles};
    KeyedRowsModel<BoardMemberRow> members_{kBoardMemberRoles};
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
