// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/conversation/start_task_editor_view_model.h"

namespace velnor {
namespace {

using testing_workspace::FakeWorkspaceStateRepository;
using testing_workspace::kReference;

struct TaskEditor : ::testing::Test {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kReference};
    std::shared_ptr<WorkspaceStore> makeStore(EnvironmentPolicy policy) {
        return WorkspaceStore::create({
            .stateRepository = std::make_shared<FakeWorkspaceStateRepository>(),
            .executor = executor,
            .dateProvider = dates,
            .environmentPolicy = std::move(policy),
            .clock = executor.clock(),
        });
    }
};

TEST(TaskDraft, OnlyATrimmedTitleWithoutControlCharactersWithinTheLimit) {
    struct Case {
        std::string title;
        std::optional<std::string> expected;
    };
    for (const auto& c : std::vector<Case>{{"  Plan  \n", "Plan"},
                                           {"   ", std::nullopt},
                                           {"a\tb", std::nullopt},
                                           {"a\nb", std::nullopt},
                                           {std::string(100'000, 'x'), std::string(100'000, 'x')},
                                           {std::string(100'001, 'x'), std::nullopt}}) {
        const auto draft = BoardTaskDraft::make(c.title);
        EXPECT_EQ(draft ? std::optional(draft->title) : std::nullopt, c.expected)
            << c.title.substr(0, 10);
    }
    const auto key = BoardTaskAttempt::makeIdempotencyKey();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(TaskEditor, ATaskIsAddedOnceClosesTheEditorAndATitleEditStartsANewAttempt) {
    const auto store = makeStore(testing_workspace::qaPolicy());
    StartTaskEditorViewModel editor(store);
    ASSERT_TRUE(editor.available());
    editor.open();
    EXPECT_FALSE(editor.canSubmit());
    editor.submit();  // nothing to submit: the field keeps the focus
    EXPECT_FALSE(editor.showsOutcome());

    editor.setTitle(QStringLiteral("  Draft the launch note "));
    EXPECT_EQ(editor.counterText(), QStringLiteral("24/100,000"));
    EXPECT_EQ(editor.counterAccessibleText(), QStringLiteral("24 of 100000 characters"));
    ASSERT_TRUE(editor.canSubmit());
    const auto column = *store->defaultBoardTaskColumn();
    const auto countBefore = store->state().issueColumns.front().tasks.size();
    QSignalSpy card(&editor, &StartTaskEditorViewModel::cardFocusRequested);
    editor.submit();
    EXPECT_FALSE(editor.presented());
    EXPECT_TRUE(editor.title().isEmpty());
    EXPECT_EQ(editor.outcomeText(), QStringLiteral("Task added to this workspace's board."));
    EXPECT_EQ(editor.outcomeSymbol(), QStringLiteral("checkmark.circle"));
    EXPECT_EQ(card.count(), 1);
    ASSERT_EQ(store->state().issueColumns.front().id, column);
    EXPECT_EQ(store->state().issueColumns.front().tasks.size(), countBefore + 1);
    EXPECT_EQ(store->state().issueColumns.front().tasks.front().title, "Draft the launch note");

    // The same attempt again is the same task.
    BoardTaskAttempt attempt{*BoardTaskDraft::make("x"), column, "k1"};
    const auto first = store->createBoardTask(attempt);
    const auto again = store->createBoardTask(attempt);
    EXPECT_EQ(again.kind, BoardTaskOutcome::Kind::alreadyCreated);
    EXPECT_EQ(again.taskID, first.taskID);

    // An edit drops the attempt, so a new key goes with the next submission.
    editor.open();
    EXPECT_FALSE(editor.showsOutcome()) << "opening again clears the notice";
    editor.setTitle(QStringLiteral("One"));
    EXPECT_FALSE(editor.attempt().has_value());
    editor.setTitle(QString(100'010, QChar(u'y')));
    EXPECT_EQ(editor.title().size(), 100'000);
    editor.cancel();
    EXPECT_FALSE(editor.presented());
    EXPECT_TRUE(editor.title().isEmpty());
}

TEST_F(TaskEditor, WithoutABoardTheCardAndTheEditorGiveTheSameReason) {
    const auto store = makeStore({RuntimeDataMode::production("prod"), false});
    StartTaskEditorViewModel editor(store);
    ASSERT_FALSE(store->defaultBoardTaskColumn())
        << "a production workspace starts without a board";
    EXPECT_FALSE(editor.available());
    const QString reason = editor.unavailableText();
    EXPECT_FALSE(reason.isEmpty());
    editor.open();
    editor.setTitle(QStringLiteral("Plan"));
    editor.submit();
    EXPECT_TRUE(editor.presented());
    EXPECT_EQ(editor.outcomeText(), QStringLiteral("Unavailable. ") + reason);
}

TEST_F(TaskEditor, TheCreateCardSaysAddingTaskWhileASubmissionIsUnderWay) {
    const auto store = makeStore(testing_workspace::qaPolicy());
    ConversationViewModel conversation(store,
                                       Uuid::fromLiteral("5D986E19-748B-46FC-A1CE-0C98BEF68AC9"));
    const auto createCard = [&] { return conversation.startCardRows().at(0); };
    ASSERT_TRUE(createCard().available);
    QSignalSpy cards(conversation.startCards(), &QAbstractItemModel::dataChanged);
    std::vector<StartCardRow> seen;
    QObject::connect(conversation.startCards(), &QAbstractItemModel::dataChanged,
                     [&] { seen.push_back(createCard()); });
    auto& editor = *conversation.taskEditor();
    editor.open();
    editor.setTitle(QStringLiteral("Draft"));
    editor.setTitle(QStringLiteral("Draft the launch note"));
    EXPECT_EQ(cards.count(), 0) << "typing in the editor changes no card";
    editor.submit();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_FALSE(seen.front().available);
    EXPECT_EQ(seen.front().statusText, QStringLiteral("Adding task\u2026"));
    EXPECT_TRUE(seen.back().available);
}

}  // namespace
}  // namespace velnor
