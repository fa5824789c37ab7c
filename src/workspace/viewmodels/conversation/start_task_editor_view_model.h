#pragma once

// The inline editor that the empty channel's "Create Task" card opens: one title with its
// counter, Cancel, "Try again" after a failure that may be retried, and the primary button, then
// the notice of how the submission ended. One submission at a time; an attempt keeps its
// idempotency key for retries and is dropped as soon as the title changes.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <cstdint>
#include <limits>
#include <optional>

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_conversation_start_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

namespace velnor {

class StartTaskEditorViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation's view model provides the task editor.")
    Q_PROPERTY(bool presented READ presented NOTIFY editorChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY editorChanged)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString fieldHint READ fieldHint CONSTANT)
    // What the title field holds at most, in UTF-16 units: all that is typed or pasted, for the
    // title rule to cut at its limit in characters as they are seen (one may take many units).
    Q_PROPERTY(int titleFieldLimit READ titleFieldLimit CONSTANT)
    Q_PROPERTY(QString counterText READ counterText NOTIFY editorChanged)
    Q_PROPERTY(QString counterAccessibleText READ counterAccessibleText NOTIFY editorChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY editorChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY editorChanged)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY editorChanged)
    Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY editorChanged)
    Q_PROPERTY(bool showsOutcome READ showsOutcome NOTIFY editorChanged)
    Q_PROPERTY(QString outcomeText READ outcomeText NOTIFY editorChanged)
    Q_PROPERTY(QString outcomeSymbol READ outcomeSymbol NOTIFY editorChanged)
    // Whether the "Create Task" card can open the editor, and why not.
    Q_PROPERTY(bool available READ available NOTIFY editorChanged)
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY editorChanged)

  public:
    explicit StartTaskEditorViewModel(std::shared_ptr<WorkspaceConversationStartStore> store,
                                      QObject* parent = nullptr);

    bool presented() const { return presented_; }
    QString title() const { return title_; }
    // Cuts the title at the maximum length; any edit drops the attempt and the outcome.
    void setTitle(const QString& title);
    QString heading() const { return QStringLiteral("Create a board task"); }
    QString placeholder() const { return QStringLiteral("Task title"); }
    QString fieldHint() const {
        return QStringLiteral("Adds a task to this workspace's local board.");
    }
    static int titleFieldLimit() { return std::numeric_limits<int>::max(); }
    QString counterText() const;
    QString counterAccessibleText() const;
    bool pending() const { return pending_; }
    bool canSubmit() const;
    QString primaryLabel() const;
    bool showsRetry() const;
    bool showsOutcome() const { return outcome_.has_value(); }
    QString outcomeText() const;
    QString outcomeSymbol() const;
    // The workspace's task-creation availability: mounted, a board to put tasks in, and the
    // capability snapshot verified for this workspace.
    bool available() const;
    FeatureAvailability availability() const;
    QString unavailableText() const;
    const std::optional<WorkspaceTaskCreateAttempt>& attempt() const { return attempt_; }
    const std::optional<WorkspaceTaskCreateOutcome>& outcome() const { return outcome_; }

    // The card's action: the editor opens, keeping the typed title and its attempt, without an
    // earlier notice. Nothing happens while creation is unavailable or a submission is pending.
    Q_INVOKABLE void open();
    Q_INVOKABLE void cancel();
    // The primary button, "Try again" and Return: one submission, reusing the current attempt.
    Q_INVOKABLE void submit();
    // Another channel's start view starts afresh: closed, empty, no attempt, no notice. A
    // submission still under way answers nobody.
    void reset();

  signals:
    void editorChanged();
    // The title field takes the keyboard focus.
    void titleFocusRequested();
    // The create card takes the keyboard focus back.
    void cardFocusRequested();

  private:
    std::size_t titleLength() const;
    std::optional<WorkspaceTaskDraft> validatedDraft() const;
    void finish(const SecondaryNavigationTenant& tenant, WorkspaceTaskCreateOutcome outcome);

    std::shared_ptr<WorkspaceConversationStartStore> store_;
    bool presented_ = false;
    QString title_;
    bool pending_ = false;
    std::optional<WorkspaceTaskCreateAttempt> attempt_;
    std::optional<WorkspaceTaskCreateOutcome> outcome_;
    std::uint64_t generation_ = 0;  // raised by reset(): late answers are dropped
};

}  // namespace velnor
