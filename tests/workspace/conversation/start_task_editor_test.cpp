// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QtQuickTest/quicktest.h>
#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "core/stores/workspace/truth_state.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/support/workspace_conversation_start_adapter.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/conversation/start_task_editor_view_model.h"

namespace velnor {
namespace {

using testing_workspace::kReference;
using Outcome = WorkspaceTaskCreateOutcome;
using testing_workspace::childNamed;

const Uuid kBoardID = Uuid::fromLiteral("B0A4D000-0000-4000-8000-000000000021");
const Uuid kSoline = Uuid::fromLiteral("5D986E19-748B-46FC-A1CE-0C98BEF68AC9");

// A mounted workspace with a board, whose capability snapshot says what the test asks.
struct TaskEditor : testing_workspace::WorkspaceStoreFixture {
    SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 3};
    std::shared_ptr<WorkspaceStore> store;

    void SetUp() override {
        store = makeStore();
        WorkspaceChannel board(kBoardID, "board", WorkspaceChannel::Kind::channel, kReference,
                               kReference, 0, 1, false, true, true);
        // The board of the space that is shown.
        const auto space = Uuid::random();
        board.spaceID = space;
        store->installSpace({space, "Tasks", std::nullopt, kReference}, {board}, {});
        store->mountTenantPresentation(tenant);
        verify(FeatureAvailability::available());
    }

    void verify(FeatureAvailability boardTasks) {
        CapabilitySnapshot snapshot = CapabilitySnapshot::failClosed(tenant.workspaceID);
        snapshot.revision = 1;
        snapshot.verifiedAt = kReference;
        snapshot.entries[FeatureKey::boardTasks] = boardTasks;
        store->setCapabilities(snapshot);
    }

    std::shared_ptr<WorkspaceConversationStartStore> startOf(std::shared_ptr<WorkspaceStore> s) {
        return std::make_shared<WorkspaceConversationStartAdapter>(std::move(s));
    }

    std::size_t boardTaskCount() const {
        std::size_t count = 0;
        for (const auto& column : store->state().issueColumns)
            count += column.tasks.size();
        return count;
    }
};

TEST_F(TaskEditor, ATaskGoesThroughTheCheckedServiceOnceAndClosesTheEditor) {
    StartTaskEditorViewModel editor(startOf(store));
    ASSERT_TRUE(editor.available());
    editor.open();
    EXPECT_FALSE(editor.canSubmit());
    QSignalSpy titleFocus(&editor, &StartTaskEditorViewModel::titleFocusRequested);
    editor.setTitle(QStringLiteral("   "));
    editor.submit();  // nothing to submit: the field keeps the focus
    EXPECT_EQ(titleFocus.count(), 1);
    EXPECT_FALSE(editor.pending());

    editor.setTitle(QStringLiteral("  Draft the launch note "));
    EXPECT_EQ(editor.counterText(), QStringLiteral("24/100,000"));
    EXPECT_EQ(editor.counterAccessibleText(), QStringLiteral("24 of 100000 characters"));
    const auto before = boardTaskCount();
    QSignalSpy card(&editor, &StartTaskEditorViewModel::cardFocusRequested);
    editor.submit();
    editor.submit();  // Return and the default button for one key press: one create
    executor.runUntilIdle();
    EXPECT_FALSE(editor.pending());
    EXPECT_FALSE(editor.presented());
    EXPECT_TRUE(editor.title().isEmpty());
    EXPECT_FALSE(editor.attempt().has_value());
    EXPECT_EQ(editor.outcomeText(), QStringLiteral("Task added to this workspace's board."));
    EXPECT_EQ(editor.outcomeSymbol(), QStringLiteral("checkmark.circle"));
    EXPECT_EQ(card.count(), 1);
    EXPECT_EQ(boardTaskCount(), before + 1);

    // Opening again removes the notice.
    editor.open();
    EXPECT_FALSE(editor.showsOutcome());
    editor.setTitle(QString(100'010, QChar(u'y')));
    EXPECT_EQ(editor.title().size(), 100'000);
    EXPECT_EQ(editor.counterText(), QStringLiteral("100,000/100,000"));
    editor.cancel();
    EXPECT_FALSE(editor.presented());
    EXPECT_TRUE(editor.title().isEmpty());
}

// The drawn editor alone, 600 wide in a window of its own.
struct ShownEditor {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* root = nullptr;  // none when the editor did not load

    explicit ShownEditor(StartTaskEditorViewModel& editor) {
        window.resize(700, 300);
        QQmlComponent component(
            &engine,
            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/StartTaskEditor.qml")));
        view.reset(
            component.createWithInitialProperties({{"editor", QVariant::fromValue(&editor)}}));
        root = qobject_cast<QQuickItem*>(view.get());
        EXPECT_NE(root, nullptr) << component.errorString().toStdString();
        if (!root)
            return;
        root->setParentItem(window.contentItem());
        root->setWidth(600);
        window.show();
    }
};

// The drawn editor: Escape cancels and Return presses the primary button from any of its
// buttons, the primary button spins while the task is being added, and Add and Cancel answer
// the pointer.
TEST_F(TaskEditor, TheDrawnEditorAnswersItsKeysFromAnyButtonAndSpinsWhileAdding) {
    StartTaskEditorViewModel editor(startOf(store));
    ShownEditor shown(editor);
    auto& window = shown.window;
    auto* root = shown.root;
    ASSERT_NE(root, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* cancel = root->findChild<QQuickItem*>("task-cancel");
    auto* add = root->findChild<QQuickItem*>("task-add");
    ASSERT_TRUE(cancel && add);
    const auto spinning = [&] {
        for (auto* item : add->findChildren<QQuickItem*>())
            if (QString::fromUtf8(item->metaObject()->className()).startsWith("Spinner"))
                return item->isVisible();
        return false;
    };
    const auto centre = [](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };

    // Escape with the keyboard on Cancel's neighbour, not the field.
    editor.open();
    editor.setTitle(QStringLiteral("Plan the launch"));
    cancel->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(editor.presented());

    // Return on Cancel presses the primary button: the task is added, with a spinner meanwhile
    // (the board holds this one insert until released).
    std::function<void()> release;
    store->setWorkspaceTaskBeforeInsertObserver(
        [&](std::function<void()> done) { release = std::move(done); });
    editor.open();
    editor.setTitle(QStringLiteral("Plan the launch"));
    cancel->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_FALSE(spinning());
    const auto before = boardTaskCount();
    QTest::keyClick(&window, Qt::Key_Return);
    executor.runUntilIdle();
    ASSERT_TRUE(release);
    EXPECT_TRUE(editor.pending());
    EXPECT_TRUE(spinning());
    std::exchange(release, nullptr)();
    executor.runUntilIdle();
    EXPECT_EQ(boardTaskCount(), before + 1);
    EXPECT_FALSE(editor.presented());
    EXPECT_FALSE(spinning());

    // The pointer: Add adds, Cancel closes.
    editor.open();
    editor.setTitle(QStringLiteral("Second task"));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));  // the buttons' row has laid out again
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre(add));
    executor.runUntilIdle();
    EXPECT_EQ(boardTaskCount(), before + 2);
    editor.open();
    editor.setTitle(QStringLiteral("Not this one"));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre(cancel));
    EXPECT_FALSE(editor.presented());
    EXPECT_TRUE(editor.title().isEmpty());
    EXPECT_EQ(boardTaskCount(), before + 2);
}

// Pasting 100010 characters into the drawn title field leaves its first 100000 there, and the
// counter reads and says so; pasting more at the limit leaves the field as it was. None of it is
// held back by the field's own limit.
TEST_F(TaskEditor, PastingPastTheLimitLeavesTheFirstHundredThousandCharactersInTheField) {
    const testing_workspace::ScreenReaderOn reader;
    StartTaskEditorViewModel editor(startOf(store));
    ShownEditor shown(editor);
    auto& window = shown.window;
    auto* root = shown.root;
    ASSERT_NE(root, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor.open();
    auto* text = root->findChild<QQuickItem*>("input-field-text");
    auto* counter = root->findChild<QQuickItem*>("task-counter");
    ASSERT_TRUE(text && counter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasActiveFocus(); }));
    QString pasted;
    for (int i = 0; i < 100'010; ++i)
        pasted += QChar(u'a' + i % 26);
    const auto paste = [&](const QString& clip) {
        QGuiApplication::clipboard()->setText(clip);
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    paste(pasted);
    EXPECT_EQ(text->property("text").toString(), pasted.left(100'000));
    EXPECT_EQ(editor.title(), pasted.left(100'000));
    EXPECT_EQ(counter->property("text").toString(), QStringLiteral("100,000/100,000"));
    auto* heard = QAccessible::queryAccessibleInterface(counter);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->text(QAccessible::Name), QStringLiteral("100000 of 100000 characters"));

    // At the limit already, with the caret at the end: the title stays, and so does the field.
    paste(QStringLiteral("more"));
    EXPECT_EQ(text->property("text").toString().size(), 100'000);
    EXPECT_EQ(text->property("text").toString(), editor.title());
    EXPECT_EQ(counter->property("text").toString(), QStringLiteral("100,000/100,000"));
}

// The roles assistive technology meets under `iface`, through the accessible tree.
void collectRoles(QAccessibleInterface* iface, QList<QAccessible::Role>& roles) {
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        auto* child = iface->child(i);
        if (!child)
            continue;
        roles.append(child->role());
        collectRoles(child, roles);
    }
}

// A notice drawn as `words` (its text) in a row with its symbol: the row is heard once, by the
// outcome's summary, with nothing under it heard again.
void expectHeardOnce(QQuickItem* words, const QString& summary) {
    ASSERT_NE(words, nullptr);
    auto* notice = QAccessible::queryAccessibleInterface(words->parentItem());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(QAccessible::Name), summary);
    for (int i = 0; i < notice->childCount(); ++i)
        ADD_FAILURE() << "heard again: " << notice->child(i)->role() << " "
                      << notice->child(i)->text(QAccessible::Name).toStdString();
}

// Enter presses the primary button from a button as Return does, and Return or Enter in the title
// field adds the task too.
TEST_F(TaskEditor, EnterOnAButtonAndReturnOrEnterInTheTitleAddTheTask) {
    StartTaskEditorViewModel editor(startOf(store));
    ShownEditor shown(editor);
    ASSERT_NE(shown.root, nullptr);
    shown.window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    auto* cancel = shown.root->findChild<QQuickItem*>("task-cancel");
    auto* field = shown.root->findChild<QQuickItem*>("task-title");
    ASSERT_TRUE(cancel && field);
    const struct {
        const char* where;
        Qt::Key key;
    } cases[] = {
        {"Cancel", Qt::Key_Enter}, {"the title", Qt::Key_Return}, {"the title", Qt::Key_Enter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + (c.key == Qt::Key_Enter ? " Enter" : " Return"));
        editor.open();
        editor.setTitle(QStringLiteral("Task by keys"));
        if (c.where == std::string_view("Cancel"))
            cancel->forceActiveFocus(Qt::TabFocusReason);
        else
            QMetaObject::invokeMethod(field, "focusField");
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto* at = shown.window.activeFocusItem();
            return at && (at == cancel || cancel->isAncestorOf(at) || field->isAncestorOf(at));
        }));
        const auto before = boardTaskCount();
        QTest::keyClick(&shown.window, c.key,
                        c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        executor.runUntilIdle();
        EXPECT_EQ(boardTaskCount(), before + 1);
        EXPECT_FALSE(editor.presented());
    }
}

// Inside the open editor, a refused submission's notice is one element, heard by its summary.
TEST_F(TaskEditor, TheEditorsOutcomeNoticeIsHeardOnce) {
    testing_workspace::ScreenReaderOn reader;
    StartTaskEditorViewModel editor(startOf(store));
    ShownEditor shown(editor);
    ASSERT_NE(shown.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    editor.open();
    editor.setTitle(QStringLiteral("Plan"));
    store->invalidateTenantPresentation();
    editor.submit();
    ASSERT_TRUE(editor.outcome().has_value());
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&shown.window));
    auto* words = shown.root->findChild<QQuickItem*>("task-outcome");
    ASSERT_NE(words, nullptr);
    ASSERT_TRUE(words->isVisible());
    expectHeardOnce(words, editor.outcomeText());
}

// The drawn editor's parts: "Adding…" with its spinner 8 points before the words, the spinner
// drawn only (assistive technology hears the words and "Pending"); the heading keeps at least
// 12 points before the counter on a narrow card.
TEST_F(TaskEditor, TheDrawnEditorSpacesItsLabelAndHeadingAndKeepsTheSpinnerQuiet) {
    StartTaskEditorViewModel editor(startOf(store));
    ShownEditor shown(editor);
    auto& window = shown.window;
    auto* root = shown.root;
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* add = root->findChild<QQuickItem*>("task-add");
    ASSERT_NE(add, nullptr);

    std::function<void()> release;
    store->setWorkspaceTaskBeforeInsertObserver(
        [&](std::function<void()> done) { release = std::move(done); });
    editor.open();
    editor.setTitle(QStringLiteral("Plan the launch"));
    editor.submit();
    executor.runUntilIdle();
    ASSERT_TRUE(release);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
    auto* spinner = add->findChild<QQuickItem*>("button-spinner");
    ASSERT_NE(spinner, nullptr);
    ASSERT_TRUE(spinner->isVisible());
    QQuickItem* words = nullptr;
    for (auto* item : spinner->parentItem()->childItems())
        if (item->property("text").toString() == QStringLiteral("Adding\u2026"))
            words = item;
    ASSERT_NE(words, nullptr);
    EXPECT_DOUBLE_EQ(words->x() - spinner->x() - spinner->width(), 8);
    QList<QAccessible::Role> roles;
    collectRoles(QAccessible::queryAccessibleInterface(root), roles);
    EXPECT_FALSE(roles.contains(QAccessible::Animation)) << "the spinner is heard";
    auto* addIface = QAccessible::queryAccessibleInterface(add);
    ASSERT_NE(addIface, nullptr);
    EXPECT_EQ(addIface->text(QAccessible::Name), QStringLiteral("Adding\u2026"));
    EXPECT_EQ(addIface->text(QAccessible::Description), QStringLiteral("Pending"));
    std::exchange(release, nullptr)();
    executor.runUntilIdle();

    // Narrow: the heading gives way, never closer than 12 to the counter.
    editor.open();
    root->setWidth(200);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
    auto* heading = root->findChild<QQuickItem*>("task-heading");
    auto* counter = root->findChild<QQuickItem*>("task-counter");
    ASSERT_TRUE(heading && counter);
    EXPECT_GE(counter->x() - heading->x() - heading->width(), 12);
    EXPECT_TRUE(heading->property("truncated").toBool());
}

TEST_F(TaskEditor, AFailClosedSnapshotMakesNoTaskEvenWhenTheEditorWasOpen) {
    StartTaskEditorViewModel editor(startOf(store));
    editor.open();
    editor.setTitle(QStringLiteral("Plan"));
    // The snapshot closes while the editor is open: the service checks again and refuses.
    store->setCapabilities(CapabilitySnapshot::failClosed(tenant.workspaceID));
    EXPECT_FALSE(editor.available());
    const auto before = boardTaskCount();
    editor.submit();
    executor.runUntilIdle();
    EXPECT_EQ(boardTaskCount(), before);
    EXPECT_TRUE(editor.presented());
    ASSERT_TRUE(editor.outcome().has_value());
    EXPECT_EQ(editor.outcome()->kind, Outcome::Kind::unavailable);
    EXPECT_TRUE(editor.outcomeText().startsWith(QStringLiteral("Unavailable. ")));
    EXPECT_TRUE(editor.attempt().has_value()) << "a refused attempt is kept for the next try";

    // A closed editor does not open while creation is unavailable; a denial is said as such.
    editor.cancel();
    editor.open();
    EXPECT_FALSE(editor.presented());
    verify(FeatureAvailability::denied({DenialReason::Code::insufficientRole, std::nullopt}));
    EXPECT_EQ(
        editor.unavailableText(),
        QStringLiteral("You don't have permission for this. Ask a workspace owner or admin."));
}

TEST_F(TaskEditor, OpeningKeepsTheTitleAndItsAttemptAndAnEditStartsANewOne) {
    StartTaskEditorViewModel editor(startOf(store));
    editor.open();
    editor.setTitle(QStringLiteral("Plan"));
    store->setCapabilities(CapabilitySnapshot::failClosed(tenant.workspaceID));
    editor.submit();  // refused by the service: the attempt stays
    executor.runUntilIdle();
    ASSERT_TRUE(editor.attempt().has_value());
    const auto key = editor.attempt()->idempotencyKey;
    verify(FeatureAvailability::available());

    editor.open();  // the card again, while the editor is open
    EXPECT_TRUE(editor.presented());
    EXPECT_EQ(editor.title(), QStringLiteral("Plan"));
    ASSERT_TRUE(editor.attempt().has_value());
    EXPECT_EQ(editor.attempt()->idempotencyKey, key);
    EXPECT_FALSE(editor.showsOutcome());

    editor.setTitle(QStringLiteral("Plans"));
    EXPECT_FALSE(editor.attempt().has_value()) << "an edit is a new attempt with a new key";
}

TEST_F(TaskEditor, WithoutAMountOrABoardTheEditorSaysWhyAndMakesNothing) {
    // The board goes (another space is shown) while the editor is open: the editor tells the
    // reason the create card tells.
    StartTaskEditorViewModel boardless(startOf(store));
    boardless.open();
    ASSERT_TRUE(boardless.presented());
    boardless.setTitle(QStringLiteral("Plan"));
    const auto home = store->activeSpace().id;
    const auto elsewhere = store->createSpace("Elsewhere");
    store->switchToSpace(elsewhere.id, false);
    ASSERT_FALSE(store->defaultWorkspaceTaskTarget().has_value());
    ASSERT_FALSE(boardless.unavailableText().isEmpty());
    boardless.submit();
    ASSERT_TRUE(boardless.outcome().has_value());
    EXPECT_EQ(boardless.outcomeSymbol(), QStringLiteral("circle.slash"));
    EXPECT_EQ(boardless.outcomeText(),
              QStringLiteral("Unavailable. ") + boardless.unavailableText());
    store->switchToSpace(home, false);

    // The mount ends while the editor is open: the view itself answers membershipRevoked.
    StartTaskEditorViewModel editor(startOf(store));
    editor.open();
    editor.setTitle(QStringLiteral("Plan"));
    store->invalidateTenantPresentation();
    editor.submit();
    EXPECT_FALSE(editor.pending());
    EXPECT_TRUE(editor.presented());
    ASSERT_TRUE(editor.outcome().has_value());
    EXPECT_EQ(*editor.outcome(), Outcome::deniedFor(DenialReason::Code::membershipRevoked));
    EXPECT_EQ(editor.outcomeSymbol(), QStringLiteral("lock"));

    // A production workspace without a board never offers the card.
    const auto bare = makeStore({RuntimeDataMode::production("prod"), false});
    StartTaskEditorViewModel other(startOf(bare));
    EXPECT_FALSE(other.available());
    EXPECT_FALSE(other.unavailableText().isEmpty());
}

TEST_F(TaskEditor, AnAnswerForAWorkspaceNoLongerMountedIsDropped) {
    StartTaskEditorViewModel editor(startOf(store));
    std::function<void()> release;
    store->setWorkspaceTaskBeforeInsertObserver(
        [&](std::function<void()> done) { release = std::move(done); });
    editor.open();
    editor.setTitle(QStringLiteral("Plan"));
    editor.submit();
    executor.runUntilIdle();
    ASSERT_TRUE(release) << "the create waits in the hook";
    EXPECT_TRUE(editor.pending());
    EXPECT_FALSE(editor.canSubmit());
    store->invalidateTenantPresentation();
    release();
    executor.runUntilIdle();
    EXPECT_FALSE(editor.pending());
    EXPECT_TRUE(editor.presented());
    EXPECT_EQ(editor.title(), QStringLiteral("Plan"));
    EXPECT_FALSE(editor.showsOutcome());
    EXPECT_FALSE(editor.attempt().has_value()) << "the next submission mints a new key";
}

TEST_F(TaskEditor, TheCreateCardFollowsAvailabilityAndSaysAddingTaskWhileASubmissionIsUnderWay) {
    ConversationViewModel conversation(store, kSoline);
    const auto createCard = [&] { return conversation.startCardRows().at(0); };
    ASSERT_TRUE(createCard().available);
    EXPECT_EQ(createCard().gate.value("toolTip").toString(), createCard().help);

    std::function<void()> release;
    store->setWorkspaceTaskBeforeInsertObserver(
        [&](std::function<void()> done) { release = std::move(done); });
    auto& editor = *conversation.taskEditor();
    conversation.activateStartCard(QStringLiteral("start-card-create-task"));
    ASSERT_TRUE(editor.presented());
    editor.setTitle(QStringLiteral("Draft the launch note"));
    editor.submit();
    executor.runUntilIdle();
    ASSERT_TRUE(release);
    EXPECT_TRUE(createCard().pending);
    EXPECT_EQ(createCard().statusText, QStringLiteral("Adding task\u2026"));
    // Still offered, so its hint stays the detail.
    EXPECT_EQ(createCard().accessibleHint, QStringLiteral("Add a task to this workspace's board."));
    conversation.activateStartCard(QStringLiteral("start-card-create-task"));  // ignored
    release();
    executor.runUntilIdle();
    EXPECT_FALSE(createCard().pending);
    EXPECT_TRUE(createCard().statusText.isEmpty());

    // A snapshot that fails closed takes the card away, with its reason, and its tooltip is the
    // title.
    store->setCapabilities(CapabilitySnapshot::failClosed(tenant.workspaceID));
    EXPECT_FALSE(createCard().available);
    const auto reason =
        QString::fromStdString(truth_state::unavailableHint(AvailabilityReason::notLaunched));
    EXPECT_EQ(createCard().statusText, reason);
    EXPECT_EQ(createCard().accessibleHint, reason);
    EXPECT_EQ(createCard().gate.value("toolTip").toString(), QStringLiteral("Create Task"));
    conversation.activateStartCard(QStringLiteral("start-card-create-task"));
    EXPECT_FALSE(editor.presented());
}

TEST_F(TaskEditor, TheEditorDoesNotFollowTheUserIntoAnotherChannel) {
    const auto first = store->addChannel("first");
    ConversationViewModel conversation(store, kSoline);
    auto& editor = *conversation.taskEditor();
    conversation.activateStartCard(QStringLiteral("start-card-create-task"));
    ASSERT_TRUE(editor.presented());
    editor.setTitle(QStringLiteral("Half typed"));
    store->addChannel("second");  // selects the new channel
    EXPECT_FALSE(editor.presented());
    EXPECT_TRUE(editor.title().isEmpty());
    EXPECT_FALSE(editor.attempt().has_value());
    store->openChannel(first.id);
    EXPECT_FALSE(editor.presented());
    EXPECT_TRUE(editor.title().isEmpty());
}

TEST_F(TaskEditor, TheStartViewFollowsTheChannelsStartState) {
    // Mounted: a channel made here is known to be empty, so it may start.
    store->addChannel("launch");
    ConversationViewModel mounted(store, kSoline);
    EXPECT_TRUE(mounted.showsStartView());
    EXPECT_FALSE(mounted.showsStartNotice());

    // A full page over the conversation takes the start view away until it closes.
    store->setOverlayPresented(WorkspaceOverlay::agentDirectory, true);
    EXPECT_FALSE(mounted.showsStartView());
    EXPECT_EQ(mounted.startNotice().value("message").toString(),
              QStringLiteral("Unavailable. Another workspace page is open."));
    store->setOverlayPresented(WorkspaceOverlay::agentDirectory, false);
    EXPECT_TRUE(mounted.showsStartView());
    EXPECT_FALSE(mounted.showsStartNotice());

    // Without a mounted tenant nothing is known of the channel: the notice of that reason.
    const auto local = makeStore();
    local->addChannel("launch");
    ConversationViewModel fixture(local, kSoline);
    EXPECT_FALSE(fixture.showsStartView());
    EXPECT_EQ(fixture.startNotice().value("title").toString(),
              QStringLiteral("This conversation is unavailable"));
    EXPECT_EQ(fixture.startNotice().value("message").toString(),
              QStringLiteral("Unavailable. This workspace is no longer mounted."));
}

// A language whose counter reads "12 / 100,000" and is spoken in words of its own.
struct CounterLanguage : QTranslator {
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        if (QLatin1String(source) == QLatin1String("%1/%2"))
            return QStringLiteral("%1 / %2");
        if (QLatin1String(source) == QLatin1String("%1 of %2 characters"))
            return QStringLiteral("%1 sur %2 caract\u00e8res");
        return {};
    }
};

TEST_F(TaskEditor, TheCounterIsOneTranslatableTextOfTheLocalesNumbers) {
    StartTaskEditorViewModel editor(startOf(store));
    editor.open();
    editor.setTitle(QString(1234, QChar(u'x')));
    EXPECT_EQ(editor.counterText(), QStringLiteral("1,234/100,000"));
    CounterLanguage language;
    QCoreApplication::installTranslator(&language);
    const QString shown = editor.counterText();
    const QString spoken = editor.counterAccessibleText();
    QCoreApplication::removeTranslator(&language);
    EXPECT_EQ(shown, QStringLiteral("1,234 / 100,000"));
    EXPECT_EQ(spoken, QStringLiteral("1234 sur 100000 caract\u00e8res"));
}

QString describedAs(QQuickItem* item) {
    auto* iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Description) : QString();
}

// The drawn start view: the create card says "Adding task…" as its value while a task is being
// added, and a closed card gives its reason as its value and its hint; the editor and the notice under the cards fade
// in and out.
TEST_F(TaskEditor, TheDrawnStartViewFadesItsEditorAndNoticeAndIsOffWhilePending) {
    testing_workspace::ScreenReaderOn reader;
    store->addChannel("launch");
    testing_render::SteppedAnimations animations;
    auto& frames = animations.driver;
    ConversationViewModel conversation(store, kSoline);
    testing_workspace::ConversationWindow ui(conversation);
    ASSERT_NE(ui.shown("empty-channel-start"), nullptr);
    QQuickItem* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        card = childNamed(ui.root, QStringLiteral("start-card-create-task"));
        return card != nullptr;
    }));
    auto* slot = childNamed(ui.root, QStringLiteral("start-task-editor-slot"));
    auto* notice = childNamed(ui.root, QStringLiteral("start-task-outcome-notice"));
    ASSERT_TRUE(slot && notice);
    const QString detail = QStringLiteral("Add a task to this workspace's board.");
    EXPECT_EQ(describedAs(card), detail);
    EXPECT_FALSE(slot->isVisible());

    // The card's action: the editor fades in.
    QTest::mouseClick(&ui.window, Qt::LeftButton, {},
                      card->mapToScene(QPointF(card->width() / 2, 40)).toPoint());
    auto& editor = *conversation.taskEditor();
    ASSERT_TRUE(editor.presented());
    EXPECT_TRUE(slot->isVisible());
    EXPECT_LT(slot->opacity(), 1.0);
    EXPECT_TRUE(frames.advanceUntil([&] { return qFuzzyCompare(slot->opacity(), 1.0); }));

    // Submitting: the card's value, then its hint.
    std::function<void()> release;
    store->setWorkspaceTaskBeforeInsertObserver(
        [&](std::function<void()> done) { release = std::move(done); });
    editor.setTitle(QStringLiteral("Draft the launch note"));
    editor.submit();
    executor.runUntilIdle();
    ASSERT_TRUE(release);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return describedAs(card) == QStringLiteral("Adding task\u2026. ") + detail;
    })) << describedAs(card).toStdString();
    // Meanwhile the card is off: heard as unavailable and no Tab stop.
    EXPECT_FALSE(card->isEnabled());
    auto* cardIface = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(cardIface, nullptr);
    EXPECT_TRUE(cardIface->state().disabled);
    {
        auto* item = ui.window.contentItem()->nextItemInFocusChain();
        for (int i = 0; item && i < 200; ++i, item = item->nextItemInFocusChain())
            EXPECT_NE(item, card) << "a Tab stop while pending";
    }
    std::exchange(release, nullptr)();
    executor.runUntilIdle();

    // Added: the editor fades out while the notice fades in, with its words.
    ASSERT_FALSE(editor.presented());
    EXPECT_TRUE(slot->isVisible());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_LT(notice->opacity(), 1.0);
    auto* words = childNamed(notice, QStringLiteral("start-task-outcome"));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->property("text").toString(),
              QStringLiteral("Task added to this workspace's board."));
    EXPECT_TRUE(frames.advanceUntil(
        [&] { return !slot->isVisible() && qFuzzyCompare(notice->opacity(), 1.0); }));
    expectHeardOnce(words, QStringLiteral("Task added to this workspace's board."));
    // Opening again fades the notice out, still with its words.
    conversation.activateStartCard(QStringLiteral("start-card-create-task"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(words->property("text").toString(),
              QStringLiteral("Task added to this workspace's board."));
    EXPECT_TRUE(frames.advanceUntil([&] { return !notice->isVisible(); }));
    editor.cancel();

    EXPECT_TRUE(card->isEnabled());

    // Closed by the snapshot: the reason is the card's value and then its hint, and the gate
    // around it says nothing more.
    store->setCapabilities(CapabilitySnapshot::failClosed(tenant.workspaceID));
    const auto reason =
        QString::fromStdString(truth_state::unavailableHint(AvailabilityReason::notLaunched));
    EXPECT_TRUE(QTest::qWaitFor([&] { return describedAs(card) == reason + ". " + reason; }))
        << describedAs(card).toStdString();
    EXPECT_TRUE(describedAs(card->parentItem()->parentItem()).isEmpty());
}

}  // namespace
}  // namespace velnor
