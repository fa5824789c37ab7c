// Renders every workspace entry screen in the light and the dark appearance to PNG, and drives
// them by keyboard through a real window: no screen takes the focus when it appears (the create
// form's name field excepted), Tab reaches the actions, Return presses, the create form's Cancel
// closes it (Escape is not its key).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QAccessible>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/workspace_entry_fixtures.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"
#include "workspace/viewmodels/entry/workspace_entry_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

const QString kContainer = QStringLiteral("qml/entry/WorkspaceEntryView.qml");

// What each screen must show readably: its heading and its message.
QStringList textsOf(WorkspaceEntryViewModel& entry) {
    const QString screen = entry.screenName();
    if (screen == "noWorkspace")
        return {entry.noWorkspaceTitle(), entry.noWorkspaceMessage()};
    if (screen == "create") {
        QStringList texts{entry.createForm()->heading()};
        if (!entry.createForm()->failureMessage().isEmpty())
            texts << entry.createForm()->failureMessage();
        return texts;
    }
    if (screen == "picker")
        return {entry.pickerTitle()};
    if (screen == "accessUnavailable")
        return {entry.accessTitle(), entry.accessMessage()};
    if (screen == "retryableFailure")
        return {entry.failureMessage()};
    if (screen == "configurationBlocked")
        return {entry.blockedTitle(), entry.blockedMessage()};
    if (screen == "canvas")
        return entry.showsOfflineBanner() ? QStringList{entry.bannerText()} : QStringList{};
    return {entry.progressLabel()};
}

void shoot(bool dark, WorkspaceEntryViewModel& entry, const QString& name) {
    const QStringList texts = textsOf(entry);
    EXPECT_FALSE(texts.isEmpty()) << name.toStdString();
    save(capture(dark, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
                 testing_render::expectReadable(texts, name)),
         name);
}

TEST(WorkspaceEntryRenders, EveryScreenInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const auto& [name, snapshot] : testing_entry::everyScreen()) {
            if (name == "ready")
                continue;  // the canvas alone: nothing of these screens to see
            WorkspaceEntryViewModel entry;
            entry.setActions({}, [] {});
            entry.apply(snapshot);
            shoot(dark, entry,
                  QStringLiteral("workspace-entry-") + QString::fromStdString(name) + suffix);
        }
        // The create form, empty and after an offline failure.
        WorkspaceEntryViewModel entry;
        entry.setActions({}, [] {});
        entry.apply(testing_entry::snapshotOf(AppRootState::noWorkspace()));
        entry.openCreate();
        shoot(dark, entry, QStringLiteral("workspace-entry-create") + suffix);
        auto* form = entry.createForm();
        form->setName(QStringLiteral("Studio"));
        form->submit();
        form->setPending(true);
        form->setFailure(WorkspaceAccessError(WorkspaceAccessError::Code::offline, 503,
                                              "req_0123456789abcdef0123456789abcdef"));
        form->setPending(false);
        shoot(dark, entry, QStringLiteral("workspace-entry-create-failed") + suffix);
    }
}

QQuickItem* focused(QQuickWindow& window) {
    return window.activeFocusItem();
}
// The focused control's name; empty when no control of a screen has the focus (the container
// that loads the screens holds it then).
QString focusedName(QQuickWindow& window) {
    QQuickItem* item = window.activeFocusItem();
    if (!item || item->objectName() == QLatin1String("workspace-entry-screen"))
        return {};
    return item->objectName();
}

TEST(WorkspaceEntryKeyboard, ThePickerIsDrivenByTabAndReturn) {
    WorkspaceEntryViewModel entry;
    std::vector<std::string> selected;
    entry.setActions(
        {.select =
             [&](const TenantID<WorkspaceScope>& id) { selected.push_back(id.description()); }},
        [] {});
    entry.apply(testing_entry::everyScreen()[4].second);  // the picker
    ASSERT_EQ(entry.screenName(), "picker");
    capture(false, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                EXPECT_EQ(focusedName(window), "") << "the picker moves no focus itself";
                // Tab to the first row, then the second; Return selects it.
                QTest::keyClick(&window, Qt::Key_Tab);
                EXPECT_EQ(focusedName(window), "workspace-picker-row");
                // The arrow keys move nothing: Tab alone walks the picker.
                const QQuickItem* first = focused(window);
                QTest::keyClick(&window, Qt::Key_Down);
                EXPECT_EQ(focused(window), first);
                QTest::keyClick(&window, Qt::Key_Tab);
                QTest::keyClick(&window, Qt::Key_Up);
                EXPECT_NE(focused(window), first);
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_EQ(selected.size(), 1u);
                EXPECT_EQ(selected[0], testing_entry::workspaceID(2).description());
                // Tab past the rows to "Create a new workspace"; Space opens the form, whose
                // name field takes the focus; Escape leaves it up, its Cancel closes it.
                QTest::keyClick(&window, Qt::Key_Tab);
                QTest::keyClick(&window, Qt::Key_Tab);
                EXPECT_EQ(focused(window)->objectName(), "workspace-picker-create");
                QTest::keyClick(&window, Qt::Key_Space);
                EXPECT_EQ(entry.screenName(), "create");
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return bool(focused(window) &&
                                focused(window)->objectName() == "create-workspace-name");
                }));
                for (const auto key : {Qt::Key_T, Qt::Key_E, Qt::Key_A, Qt::Key_M})
                    QTest::keyClick(&window, key);
                EXPECT_EQ(entry.createForm()->name(), "team");
                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_EQ(entry.screenName(), "create");
                QTest::keyClick(&window, Qt::Key_Tab);
                QTest::keyClick(&window, Qt::Key_Tab);
                ASSERT_EQ(focused(window)->objectName(), "create-workspace-cancel");
                QTest::keyClick(&window, Qt::Key_Space);
                EXPECT_EQ(entry.screenName(), "picker");
            });
}

// A picker row presses like the design system's hover-scale button, and the pointer over it
// alone changes nothing.
TEST(WorkspaceEntryKeyboard, APickerRowDoesNotGrowUnderThePointer) {
    WorkspaceEntryViewModel entry;
    entry.setActions({}, [] {});
    entry.apply(testing_entry::everyScreen()[4].second);  // the picker
    ASSERT_EQ(entry.screenName(), "picker");
    capture(false, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                auto* row = testing_render::itemNamed(&root, "workspace-picker-row", true);
                ASSERT_NE(row, nullptr);
                QTest::mouseMove(&window, QPoint(2, 2));
                QTest::mouseMove(&window, testing_render::boxIn(&root, row).center().toPoint());
                ASSERT_TRUE(QTest::qWaitFor([&] { return row->property("hovered").toBool(); }));
                EXPECT_EQ(row->property("hoverScale").toReal(), 1);
                EXPECT_EQ(row->scale(), 1);
                EXPECT_TRUE(row->property("pressFeedback").toBool());
            });
}

// A create from the picker that succeeds ends the create request: when the picker comes back
// later (a switch, a re-sign-in) the window draws the picker, not the old form.
TEST(WorkspaceEntryKeyboard, AfterACreateFromThePickerThePickerReturnsWithoutTheForm) {
    using testing_entry::snapshotOf;
    using testing_entry::summary;
    WorkspaceEntryViewModel entry;
    int creates = 0;
    entry.setActions(
        {.create = [&](const CreateWorkspaceInput&, const std::string&) { ++creates; }}, [] {});
    entry.apply(snapshotOf(AppRootState::selectingWorkspace({summary(1, "A")})));
    capture(false, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* create = testing_render::itemNamed(&root, "workspace-picker-create", true);
                ASSERT_NE(create, nullptr);
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  testing_render::boxIn(&root, create).center().toPoint());
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return bool(focused(window) &&
                                focused(window)->objectName() == "create-workspace-name");
                }));
                for (const auto key : {Qt::Key_N, Qt::Key_E, Qt::Key_W})
                    QTest::keyClick(&window, key);
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_EQ(creates, 1);
                // The created workspace opens, then later the picker is back.
                entry.apply(
                    snapshotOf(AppRootState::activatingWorkspace(testing_entry::workspaceID(4))));
                entry.apply(snapshotOf(AppRootState::workspaceReady()));
                entry.apply(snapshotOf(
                    AppRootState::selectingWorkspace({summary(1, "A"), summary(4, "New")})));
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return bool(testing_render::itemNamed(&root, "workspace-picker-row", true));
                }));
                EXPECT_EQ(testing_render::itemNamed(&root, "create-workspace-name", true), nullptr)
                    << "the form does not come back unasked";
                EXPECT_EQ(focusedName(window), "") << "the picker moves no focus itself";
            });
}

// The screen moves no focus itself: the first Tab reaches its main action, Return presses it.
TEST(WorkspaceEntryKeyboard, EachScreenMovesNoFocusAndTabReachesItsMainAction) {
    const std::vector<std::pair<std::string, QString>> screens{
        {"access-unavailable", "access-unavailable-retry"},
        {"retryable-failure", "retryable-failure-retry"},
        {"no-workspace", "no-workspace-create"}};
    for (const auto& screen : screens) {
        const std::string& state = screen.first;
        const QString& target = screen.second;
        WorkspaceEntryViewModel entry;
        int retries = 0;
        entry.setActions({.retry = [&] { ++retries; }}, [] {});
        for (const auto& [name, snapshot] : testing_entry::everyScreen())
            if (name == state)
                entry.apply(snapshot);
        capture(false, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    window.requestActivate();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                    // The screen's container is known by its identifier alone: no spoken name.
                    auto* container =
                        testing_render::itemNamed(&root, QString::fromStdString(state), true);
                    ASSERT_NE(container, nullptr) << state;
                    EXPECT_EQ(QAccessible::queryAccessibleInterface(container)->text(
                                  QAccessible::Name),
                              QString())
                        << state;
                    EXPECT_EQ(focusedName(window), "") << state;
                    QTest::keyClick(&window, Qt::Key_Tab);
                    ASSERT_EQ(focusedName(window), target) << state;
                    QTest::keyClick(&window, Qt::Key_Return);
                });
        if (state == "no-workspace")
            EXPECT_EQ(entry.screenName(), "create");
        else
            EXPECT_EQ(retries, 1) << state;
    }
}

// A screen's title is read as the plain text it is: nothing on the screen is told as a heading.
TEST(WorkspaceEntryKeyboard, TheTitlesArePlainTextNotHeadings) {
    const testing_workspace::ScreenReaderOn screenReader;
    const std::vector<std::pair<std::string, QString>> screens{
        {"picker", "workspace-picker-title"},
        {"no-workspace", "no-workspace-title"},
        {"access-unavailable", "access-unavailable-title"}};
    for (const auto& [state, titleName] : screens) {
        WorkspaceEntryViewModel entry;
        entry.setActions({}, [] {});
        for (const auto& [name, snapshot] : testing_entry::everyScreen())
            if (name == state)
                entry.apply(snapshot);
        capture(false, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    auto* title = testing_render::itemNamed(&root, titleName, true);
                    ASSERT_NE(title, nullptr) << state;
                    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(title);
                    ASSERT_NE(told, nullptr) << state;
                    EXPECT_EQ(told->role(), QAccessible::StaticText) << state;
                    EXPECT_EQ(told->text(QAccessible::Name), title->property("text").toString())
                        << state;
                    int headings = 0;
                    testing_workspace::eachAccessible(
                        QAccessible::queryAccessibleInterface(&window),
                        [&](QAccessibleInterface& node) {
                            headings += node.role() == QAccessible::Heading;
                        });
                    EXPECT_EQ(headings, 0) << state;
                });
    }
}

// As a screen reader hears the progress screen and the offline banner: the spinner with no name
// of its own beside the label; the banner's text as the one element of the banner, its symbol
// and the banner itself no element.
TEST(WorkspaceEntryKeyboard, TheSpinnerHasNoNameAndTheBannerIsHeardAsItsText) {
    const testing_workspace::ScreenReaderOn screenReader;
    for (const std::string state : {"checking", "offline"}) {
        WorkspaceEntryViewModel entry;
        entry.setActions({}, [] {});
        for (const auto& [name, snapshot] : testing_entry::everyScreen())
            if (name == state)
                entry.apply(snapshot);
        capture(
            false, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                SCOPED_TRACE(state);
                const auto heard =
                    testing_workspace::heardUnder(QAccessible::queryAccessibleInterface(&window));
                if (state == "checking") {
                    EXPECT_EQ(
                        testing_workspace::countRole(QAccessible::queryAccessibleInterface(&window),
                                                     QAccessible::Animation),
                        1);
                    EXPECT_TRUE(heard.contains({QAccessible::Animation, QString()}));
                    EXPECT_TRUE(heard.contains({QAccessible::StaticText, entry.progressLabel()}));
                    return;
                }
                auto* banner = testing_render::itemNamed(
                    &root, QStringLiteral("offline-workspace-banner"), true);
                ASSERT_NE(banner, nullptr);
                auto* text = testing_render::itemNamed(
                    &root, QStringLiteral("offline-workspace-banner-text"), true);
                ASSERT_NE(text, nullptr);
                QStringList underBanner;
                testing_workspace::eachAccessible(
                    QAccessible::queryAccessibleInterface(&window),
                    [&](QAccessibleInterface& face) {
                        auto* item = qobject_cast<QQuickItem*>(face.object());
                        EXPECT_NE(item, banner) << "the banner is heard as " << face.role();
                        if (item && banner->isAncestorOf(item)) {
                            underBanner << face.text(QAccessible::Name);
                            EXPECT_EQ(item, text);
                            EXPECT_EQ(face.role(), QAccessible::StaticText);
                        }
                    });
                EXPECT_EQ(underBanner, QStringList{entry.bannerText()});
            });
    }
}

// A long workspace name in the picker, and the offline banner on a narrow window, wrap onto
// further lines; neither is cut short.
TEST(WorkspaceEntryRenders, APickerNameAndTheOfflineBannerWrapRatherThanBeingCut) {
    const std::string longName =
        "The Northern Hemisphere Product Delivery and Customer Research Workspace";
    WorkspaceEntryViewModel picker;
    picker.setActions({}, [] {});
    picker.apply(testing_entry::snapshotOf(
        AppRootState::selectingWorkspace({testing_entry::summary(1, longName)})));
    WorkspaceEntryViewModel offline;
    offline.setActions({}, [] {});
    for (const auto& [name, snapshot] : testing_entry::everyScreen())
        if (name == "offline")
            offline.apply(snapshot);
    const struct {
        WorkspaceEntryViewModel* entry;
        const char* text;
        QSize window;
    } cases[] = {
        {&picker, "workspace-picker-name", {960, 660}},
        {&offline, "offline-workspace-banner-text", {320, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        capture(false, kContainer, {{"viewModel", QVariant::fromValue(c.entry)}}, c.window, {},
                [&](QQuickWindow&, QQuickItem& root) {
                    QQuickItem* text = testing_render::itemNamed(&root, c.text, true);
                    ASSERT_NE(text, nullptr);
                    EXPECT_GT(text->property("lineCount").toInt(), 1);
                    EXPECT_FALSE(text->property("truncated").toBool());
                    EXPECT_LE(text->property("paintedWidth").toDouble(), text->width() + 0.5);
                    if (c.entry == &picker) {
                        EXPECT_EQ(text->property("text").toString(),
                                  QString::fromStdString(longName));
                    }
                });
    }
}

// The session's blocked state is the same screen as before sign-in: the 460-point column with no
// padding of its own, the buttons 8 points below the code, and "Check for Updates" asks for a
// check.
TEST(WorkspaceEntryKeyboard, TheBlockedSessionShowsTheBlockedScreenAndChecksForUpdates) {
    WorkspaceEntryViewModel entry;
    int retries = 0;
    int checks = 0;
    entry.setActions({.retry = [&] { ++retries; }}, [] {});
    entry.setCheckForUpdates([&] { ++checks; });
    entry.apply(
        testing_entry::snapshotOf(AppRootState::configurationBlocked("", "AUTH-CONFIG-001")));
    ASSERT_EQ(entry.screenName(), "configurationBlocked");
    capture(false, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* column = testing_render::itemNamed(window.contentItem(),
                                                         QStringLiteral("configuration-blocked"));
                ASSERT_NE(column, nullptr);
                // Known by its identifier alone: the column carries no spoken name.
                EXPECT_EQ(QAccessible::queryAccessibleInterface(column)->text(QAccessible::Name),
                          QString());
                EXPECT_EQ(column->width(), 460);
                EXPECT_EQ(column->parentItem()->width(), 960);
                auto* code = testing_render::itemNamed(
                    window.contentItem(), QStringLiteral("configuration-blocked-support-code"));
                auto* retry = testing_render::itemNamed(
                    window.contentItem(), QStringLiteral("configuration-blocked-retry"));
                ASSERT_NE(code, nullptr);
                ASSERT_NE(retry, nullptr);
                EXPECT_EQ(code->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
                const qreal gap = retry->mapToItem(column, QPointF()).y() -
                                  (code->mapToItem(column, QPointF()).y() + code->height());
                EXPECT_EQ(gap, 22 + 8);
                EXPECT_EQ(focusedName(window), "") << "the screen moves no focus itself";
                QTest::keyClick(&window, Qt::Key_Tab);
                EXPECT_EQ(focusedName(window), "configuration-blocked-retry");
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_EQ(retries, 1);
                QTest::keyClick(&window, Qt::Key_Tab);
                EXPECT_EQ(focused(window)->objectName(), "configuration-blocked-check-updates");
                QTest::keyClick(&window, Qt::Key_Space);
                EXPECT_EQ(checks, 1);
                EXPECT_EQ(retries, 1);
            });
}

// The entry buttons are plain buttons: held down, the pill neither shrinks nor fades; released,
// it acts.
TEST(WorkspaceEntryKeyboard, AnEntryButtonKeepsItsLookWhilePressed) {
    WorkspaceEntryViewModel entry;
    entry.setActions({}, [] {});
    entry.apply(testing_entry::snapshotOf(AppRootState::noWorkspace()));
    capture(
        false, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
        [&](QQuickWindow& window, QQuickItem&) {
            auto* button = testing_render::itemNamed(window.contentItem(),
                                                     QStringLiteral("no-workspace-create"));
            ASSERT_NE(button, nullptr);
            const QPoint centre =
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            QTest::mousePress(&window, Qt::LeftButton, {}, centre);
            ASSERT_TRUE(button->property("pressed").toBool());
            EXPECT_EQ(button->scale(), 1.0);
            EXPECT_EQ(button->opacity(), 1.0);
            QTest::mouseRelease(&window, Qt::LeftButton, {}, centre);
            EXPECT_EQ(entry.screenName(), "create");
        });
}

// What the form tells a screen reader goes through the app's announcer, raised on an item that is
// in the accessibility tree and named with the words said: the form's own line for "Creating
// workspace…", the failure block for a failure; the same failure twice is said once. The line is
// an element only while it speaks, so neither "Creating workspace…" nor the failure is heard from
// it afterwards.
TEST(WorkspaceEntryKeyboard, TheCreateFormSaysItsPendingAndItsFailureAloud) {
    const testing_workspace::ScreenReaderOn screenReader;
    WorkspaceEntryViewModel entry;
    entry.setActions({}, [] {});
    entry.apply(testing_entry::snapshotOf(AppRootState::noWorkspace()));
    entry.openCreate();
    capture(false, kContainer, {{"viewModel", QVariant::fromValue(&entry)}}, {960, 660}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto said = [&](const char* property) {
                    QQmlExpression read(qmlContext(&root), &root,
                                        QStringLiteral("TruthStateAnnouncer.") + property);
                    return read.evaluate();
                };
                // Each announcement's source as it was while the words were said.
                struct Raised {
                    QQuickItem* source = nullptr;
                    QString name;
                    bool shown = false;
                    bool inTree = false;  // among its parent's elements
                };
                std::vector<Raised> raised;
                auto* announcer = qmlEngine(&root)->singletonInstance<TruthStateAnnouncer*>(
                    qmlTypeId("Velnor", 1, 0, "TruthStateAnnouncer"));
                ASSERT_NE(announcer, nullptr);
                const QObject listening;
                QObject::connect(announcer, &TruthStateAnnouncer::announced, &listening, [&] {
                    auto* source = qobject_cast<QQuickItem*>(announcer->lastSource());
                    QAccessibleInterface* face =
                        source ? QAccessible::queryAccessibleInterface(source) : nullptr;
                    QAccessibleInterface* parent = face ? face->parent() : nullptr;
                    raised.push_back({source, face ? face->text(QAccessible::Name) : QString(),
                                      face && !face->state().invisible,
                                      parent && parent->indexOfChild(face) >= 0});
                });
                // The last announcement's source was heard as it was said: in the tree, named
                // as said, not hidden.
                const auto heardFrom = [&](const QString& objectName, const QString& text) {
                    ASSERT_FALSE(raised.empty());
                    const Raised& alert = raised.back();
                    ASSERT_NE(alert.source, nullptr);
                    EXPECT_EQ(alert.source->objectName(), objectName);
                    EXPECT_EQ(alert.source,
                              testing_render::itemNamed(window.contentItem(), objectName));
                    EXPECT_EQ(alert.name, text);
                    EXPECT_TRUE(alert.shown) << objectName.toStdString();
                    EXPECT_TRUE(alert.inTree) << objectName.toStdString();
                };
                // How many elements of the window are heard as `text` now.
                const auto heardNow = [&](const QString& text) {
                    return std::ranges::count_if(
                        testing_workspace::heardUnder(QAccessible::queryAccessibleInterface(&window)),
                        [&](const auto& element) { return element.second == text; });
                };
                auto* form = entry.createForm();
                const int before = said("announcementCount").toInt();
                form->setName(QStringLiteral("Studio"));
                form->submit();
                form->setPending(true);
                EXPECT_EQ(said("announcementCount").toInt(), before + 1);
                EXPECT_EQ(said("lastAnnouncement").toString(), QStringLiteral("Creating workspace…"));
                heardFrom(QStringLiteral("create-workspace-announcement"),
                          QStringLiteral("Creating workspace…"));
                EXPECT_EQ(heardNow(QStringLiteral("Creating workspace…")), 0) << "said, then gone";
                // The create button keeps its name and says "Creating…" as its value.
                auto* submit = testing_render::itemNamed(window.contentItem(),
                                                         QStringLiteral("create-workspace-submit"));
                ASSERT_NE(submit, nullptr);
                QAccessibleInterface* button = QAccessible::queryAccessibleInterface(submit);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Create workspace"));
                EXPECT_EQ(button->text(QAccessible::Description),
                          QStringLiteral("Creating…. Waiting for the workspace to be created"));

                const WorkspaceAccessError offline(WorkspaceAccessError::Code::offline, 503,
                                                   "req_0123456789abcdef0123456789abcdef");
                form->setFailure(offline);
                form->setPending(false);
                EXPECT_EQ(said("announcementCount").toInt(), before + 2);
                EXPECT_EQ(said("lastAnnouncement").toString(), form->failureAnnouncement());
                EXPECT_FALSE(form->failureAnnouncement().isEmpty());
                heardFrom(QStringLiteral("create-workspace-error"), form->failureAnnouncement());
                EXPECT_EQ(heardNow(form->failureAnnouncement()), 1) << "heard from its block only";
                EXPECT_EQ(raised.size(), 2u);
                // The block is one element: its symbol and lines are not read on their own.
                QAccessibleInterface* block =
                    QAccessible::queryAccessibleInterface(testing_render::itemNamed(
                        window.contentItem(), QStringLiteral("create-workspace-error")));
                ASSERT_NE(block, nullptr);
                EXPECT_EQ(block->childCount(), 0);
                // The field keeps its 1-point hairline while it has the focus.
                auto* field = testing_render::itemNamed(window.contentItem(),
                                                        QStringLiteral("create-workspace-name"));
                ASSERT_NE(field, nullptr);
                field->forceActiveFocus();
                auto* frame = field->property("background").value<QQuickItem*>();
                ASSERT_NE(frame, nullptr);
                EXPECT_EQ(frame->property("border").value<QObject*>()->property("width").toReal(),
                          1.0);
                form->setFailure(offline);
                EXPECT_EQ(said("announcementCount").toInt(), before + 2) << "said once";
            });
}

}  // namespace
}  // namespace velnor
