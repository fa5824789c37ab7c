// Renders the settings page on each of its sections in the light and the dark appearance to PNG,
// to be looked at, and checks that the texts of each pane stand out from their cards in both.
#include "workspace/viewmodels/common/workspace_store_access.h"
#define VELNOR_CORE_HEADER "workspace/support/workspace_settings_store_adapter.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/people_access_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "tests/support/fake_team_access_repository.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QAccessible>
#include <QEasingCurve>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>

#include "core/platform/text/date_time_format.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/build_slowdown.h"
#include "tests/workspace/design/progress_indicator_check.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/shown_view.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/common/capability_gate_presentation.h"
#include "workspace/viewmodels/settings/settings_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

struct SettingsRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    int signOutRequests = 0;
    // What the application answers a sign-out request; none when it signs out.
    std::optional<std::string> signOutRefusal;
    std::shared_ptr<SyncHealth> health = SyncHealth::create(executor, executor.clock());
    SettingsViewModel page{{
        .store = std::make_shared<WorkspaceSettingsStoreAdapter>(store),
        .executor = executor,
        .launchArguments = {},
        .requestSignOut = [this]() -> std::optional<std::string> {
            ++signOutRequests;
            return signOutRefusal;
        },
        .sessionStorage =
            [](std::stop_token) { return std::string("System keyring (Secret Service)"); },
        .outboxFile = {},
        .timeZone = [] { return std::string("Europe/Paris"); },
        .formatTime = [](Timestamp at) { return text::shortDateTime(at, "en_US", "UTC"); },
        .syncHealth = health,
    }};
    // Every feature open: the panes show their content rather than a closed notice.
    void openCapabilities() {
        CapabilitySnapshot snapshot;
        snapshot.defaultAvailability = FeatureAvailability::available();
        store->setCapabilities(snapshot);
    }
};

TEST_F(SettingsRenders, EachPaneInEitherAppearance) {
    CapabilitySnapshot snapshot;
    snapshot.defaultAvailability =
        FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
    store->setCapabilities(snapshot);
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    const struct {
        const char* section;
        QStringList readable;
        double least = 3.0;
        // Unavailable controls, dimmed by their gate: drawn, but not held to the 3:1 floor.
        QStringList dimmed = {};
    } panes[] = {
        {"Account", {"Username", "Display name", "Back to app"}},
        {"Personalization", {"Workspace background", "Motion effects", "Nickname", "Memory"}},
        {"Language & translation", {"App language", "System default"}},
        {"Security", {"Google sign-in only", "Session storage", "Two-factor"}},
        {"Devices", {"Sign out of this computer", "Sign out"}},
        {"Tokens", {"Workspace tokens \u2014 Not available yet"}},
        {"Vault", {"Google Drive", "Credential vault \u2014 Not available yet", "Browse"}},
        // The caption stands even with no workspace mounted to open the page in.
        {"Connectors",
         {"Browse connectors", "Browse Connectors",
          "Review workspace connector status in the Connectors subpage."}},
        {"General", {"Velnor", "Time zone", "Europe/Paris"}},
        {"Memory",
         {"When on, Velnor carries what it learns about you and your work between conversations."}},
        {"Invites", {"Invite teammates", "No leftover local drafts on this computer."}},
        {"Usage", {"Loaded on this computer", "Usage \u2014 Not available yet"}},
        {"Billing",
         {"Plan \u2014 Not available yet", "Included today", "Unlimited channels and members"}},
        {"Members", {"Everyone with access to this workspace."}},
        {"Channels", {"All active channels and their reach."}},
        {"Archived Channels", {"Nothing archived"}},
        {"Advanced", {"Sync status \u2014 Not available yet"}},
        {"Local coding",
         {"Enable local coding", "Adapters", "Revoke device", "Stop now"},
         3.0,
         {"Rotate keys"}},
        // Drawn in the tertiary colour, faint by design; still well apart from a blank card.
        {"Coding tasks", {"No coding tasks."}, 2.0},
    };
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const auto& pane : panes) {
            page.selectSection(QString::fromUtf8(pane.section));
            executor.runUntil([&] { return executor.pendingCount() == 0; });
            const QString name = QStringLiteral("settings-") +
                                 QString::fromUtf8(pane.section)
                                     .toLower()
                                     .replace(QLatin1Char(' '), QLatin1Char('-'))
                                     .remove(QLatin1Char('&')) +
                                 suffix;
            const auto readable = expectReadable(pane.readable, name, pane.least);
            const auto drawn = expectReadable(pane.dimmed, name, 1.5);
            save(capture(dark, "qml/settings/SettingsView.qml",
                         {{"viewModel", QVariant::fromValue(&page)}}, {1200, 820}, {},
                         [&](QQuickWindow& window, QQuickItem& root) {
                             readable(window, root);
                             drawn(window, root);
                         }),
                 name);
        }
    }
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// The page in a window of its own, driven by the keyboard as a person would.
struct ShownPage : testing_render::ShownView {
    QQuickItem* page = nullptr;

    explicit ShownPage(SettingsViewModel& viewModel)
        : ShownView("qml/settings/SettingsView.qml",
                    {{"viewModel", QVariant::fromValue(&viewModel)}}, {1200, 820}) {
        page = root;
        if (page)
            page->forceActiveFocus();
    }
    QObject* focused() const { return window.activeFocusItem(); }
    void press(Qt::Key key) { QTest::keyClick(&window, key, Qt::NoModifier); }
    // In the design canvas's points, whatever the window's scale.
    QRectF box(QQuickItem* item) const {
        // The item's own box: a Text's bounding rectangle is its text's, without padding.
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const qreal scale = page->property("designScale").toReal();
        return {scene.topLeft() / scale, scene.size() / scale};
    }
};

TEST_F(SettingsRenders, TheKeyboardWalksTheSectionsEditsTheNicknameAndSaves) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    // Tab from "Back to app" through the rows until "Personalization" has the focus.
    bool reached = false;
    for (int i = 0; i < 12 && !reached; ++i) {
        shown.press(Qt::Key_Tab);
        if (auto* item = shown.focused())
            reached = item->objectName() == QStringLiteral("settings-row-Personalization");
    }
    ASSERT_TRUE(reached);
    shown.press(Qt::Key_Space);
    EXPECT_EQ(page.selectedSection(), "Personalization");
    // On to the nickname field, type, then on to Save and press it.
    reached = false;
    for (int i = 0; i < 60 && !reached; ++i) {
        shown.press(Qt::Key_Tab);
        if (auto* item = shown.focused())
            reached =
                item->objectName() == QStringLiteral("settings-text-field") &&
                item->property("placeholderText").toString() == "What should the AI call you?";
    }
    ASSERT_TRUE(reached);
    for (const char c : std::string("ada"))
        QTest::keyClick(&shown.window, c);
    EXPECT_EQ(page.nickname(), "ada");
    reached = false;
    for (int i = 0; i < 6 && !reached; ++i) {
        shown.press(Qt::Key_Tab);
        if (auto* item = shown.focused())
            reached = item->objectName() == QStringLiteral("settings-personalization-save");
    }
    ASSERT_TRUE(reached);
    shown.press(Qt::Key_Space);
    EXPECT_EQ(store->state().personalizationNickname, "ada");
    // The page has no key of its own to leave by: only "Back to app" and the mark close it.
    shown.press(Qt::Key_Escape);
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::settings));
    // Nor is it announced as a dialog: it is the window's content, not a window over it.
    QAccessible::setActive(true);
    if (auto* face = QAccessible::queryAccessibleInterface(shown.page)) {
        EXPECT_NE(face->role(), QAccessible::Dialog);
    }
    shown.click(shown.find("settings-back"));
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
}

// Pressing "Restore" on a drawn row brings back that channel, and only it; the last one leaves
// "Nothing archived".
TEST_F(SettingsRenders, RestoreOnAnArchivedRowBringsThatChannelBack) {
    std::vector<WorkspaceChannel> channels;
    for (const auto& channel : store->channels())
        if (channel.kind == WorkspaceChannel::Kind::channel && channels.size() < 3)
            channels.push_back(channel);
    ASSERT_EQ(channels.size(), 3u);
    for (const auto& channel : channels)
        store->archiveChannel(channel.id);
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Archived Channels"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);

    const auto visibleNamed = [&](const QString& name) -> QQuickItem* {
        QQuickItem* found = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (!found && item->objectName() == name)
                found = item;
            for (auto* child : item->childItems())
                walk(child);
        };
        walk(shown.page);
        return found;
    };
    const auto restoreButton = [&](const WorkspaceChannel& channel) {
        return visibleNamed(QStringLiteral("settings-restore-") +
                            QString::fromStdString(channel.name));
    };
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(
            &shown.window, Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };

    auto* middle = restoreButton(channels[1]);
    ASSERT_NE(middle, nullptr);
    // Each button is heard by its title alone.
    EXPECT_EQ(middle->property("accessibleName").toString(), "Restore");
    click(middle);
    EXPECT_FALSE(store->isArchived(channels[1].id));
    EXPECT_TRUE(store->isArchived(channels[0].id));
    EXPECT_TRUE(store->isArchived(channels[2].id));
    EXPECT_EQ(store->toastMessage(), "Restored #" + channels[1].name);
    EXPECT_EQ(page.channelsPane()->archivedRows().size(), 2u);

    for (const auto* channel : {&channels[0], &channels[2]}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(restoreButton(*channel) != nullptr); }));
        click(restoreButton(*channel));
    }
    EXPECT_TRUE(store->archivedChannels().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return bool(visibleNamed(QStringLiteral("settings-nothing-archived")) != nullptr);
    }));
}

// Every visible item inside `root` whose accessible name is `name`.
std::vector<QQuickItem*> visibleByAccessibleName(QQuickItem* root, const QString& name) {
    std::vector<QQuickItem*> found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        if (item->property("accessibleName").toString() == name)
            found.push_back(item);
        for (auto* child : item->childItems())
            walk(child);
    };
    walk(root);
    return found;
}

void clickItem(QQuickWindow& window, QQuickItem* item) {
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The page's controller may not start: a click on the switch leaves it off with the status
// "blocked"; after "Revoke device" a start is still refused, and "Stop now" reads "stopped".
TEST_F(SettingsRenders, TheLocalCodingSwitchFallsBackOffWhenTheBrokerMayNotStart) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Local coding"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const auto one = [&](const char* name) -> QQuickItem* {
        const auto items = visibleByAccessibleName(shown.page, QString::fromUtf8(name));
        return items.size() == 1 ? items.front() : nullptr;
    };
    auto* toggle = one("Enable local coding");
    ASSERT_NE(toggle, nullptr);
    const auto statusText = [&] {
        auto* status = shown.page->findChild<QQuickItem*>(QStringLiteral("local-coding-Status"));
        return status ? status->property("text").toString() : QString();
    };
    EXPECT_EQ(statusText(), "stopped");
    // No adapter has been probed: each line says "not checked" and claims no version.
    QStringList adapterLines;
    for (QQuickItem* item : testing_render::itemTree(shown.page)) {
        const auto text = item->property("text").toString();
        if (item->isVisible() && text.contains(QStringLiteral(" \u00B7 ")))
            adapterLines << text;
    }
    for (const char* line : {"Codex \u00B7 not checked", "Claude Code \u00B7 not checked",
                             "Hermes \u00B7 not checked"})
        EXPECT_TRUE(adapterLines.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(adapterLines.join('|').contains(QStringLiteral("0.144.1")));
    // "Rotate keys" is unavailable through its gate: a click does nothing, the hint says why.
    auto* rotate = shown.find("local-coding-rotate");
    ASSERT_NE(rotate, nullptr);
    EXPECT_FALSE(rotate->isEnabled());
    clickItem(shown.window, rotate);
    EXPECT_EQ(statusText(), "stopped");

    clickItem(shown.window, toggle);
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_EQ(statusText(), "blocked");
    // A second try is refused the same way: the switch never sticks on.
    clickItem(shown.window, toggle);
    EXPECT_FALSE(toggle->property("checked").toBool());

    // The three device controls are the toolkit's own push buttons, with their titles.
    auto* revoke = shown.find("local-coding-revoke");
    auto* stop = shown.find("local-coding-stop");
    ASSERT_NE(revoke, nullptr);
    ASSERT_NE(stop, nullptr);
    for (QQuickItem* button : {rotate, revoke, stop})
        EXPECT_TRUE(button->inherits("QQuickButton")) << button->metaObject()->className();
    EXPECT_EQ(rotate->property("text").toString(), "Rotate keys");
    EXPECT_EQ(revoke->property("text").toString(), "Revoke device");
    EXPECT_EQ(stop->property("text").toString(), "Stop now");
    clickItem(shown.window, revoke);
    EXPECT_EQ(statusText(), "stopped");
    EXPECT_EQ(page.codingController()->lastHalt(), BrokerHalt::grantRevoked);
    clickItem(shown.window, toggle);
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_EQ(page.codingController()->lastHalt(), BrokerHalt::grantRevoked);
    clickItem(shown.window, stop);
    EXPECT_EQ(statusText(), "stopped");
}

// A drawn task list: each unfinished row's "Cancel" and "Stop" report that row's task, a
// finished task has no buttons, and a long detail line wraps rather than being cut short.
TEST_F(SettingsRenders, CodingTaskButtonsReportTheirOwnRowsTask) {
    std::vector<std::string> cancelled;
    std::vector<std::string> stopped;
    LocalCodingActivityViewModel tasks([&](const std::string& id) { cancelled.push_back(id); },
                                       [&](const std::string& id) { stopped.push_back(id); });
    const auto at = testing_workspace::kReference;
    const std::string longPhase(400, 'x');
    tasks.setItems({{"t-1", "running", "Codex", "velnor", "editing " + longPhase, at, true, false},
                    {"t-2", "finished", "Codex", "velnor", "done", at, false, true},
                    {"t-3", "queued", "Codex", "docs", "waiting", at, false, false}});
    const QImage shot = capture(
        false, "qml/settings/CodingTasksPane.qml", {{"viewModel", QVariant::fromValue(&tasks)}},
        {900, 600}, {}, [&](QQuickWindow& window, QQuickItem& root) {
            // Rows t-1 and t-3 have them: the toolkit's own push buttons, with their titles.
            const auto cancels = testing_render::shownStartingWith(&root, "coding-task-cancel");
            const auto stops = testing_render::shownStartingWith(&root, "coding-task-stop");
            ASSERT_EQ(cancels.size(), 2u);
            ASSERT_EQ(stops.size(), 2u);
            for (QQuickItem* button : {cancels[0], cancels[1], stops[0], stops[1]}) {
                EXPECT_TRUE(button->inherits("QQuickButton")) << button->metaObject()->className();
                EXPECT_EQ(button->property("text").toString(),
                          button == cancels[0] || button == cancels[1] ? "Cancel" : "Stop");
            }
            clickItem(window, stops[1]);
            clickItem(window, cancels[0]);
            const auto details = testing_render::shownStartingWith(&root, "coding-task-detail");
            ASSERT_EQ(details.size(), 3u);
            EXPECT_FALSE(details[0]->property("truncated").toBool());
            EXPECT_GT(details[0]->property("lineCount").toInt(), 1);
        });
    save(shot, "settings-coding-tasks-buttons");
    EXPECT_EQ(stopped, std::vector<std::string>{"t-3"});
    EXPECT_EQ(cancelled, std::vector<std::string>{"t-1"});
}

// The notice and every task row stand in one stack 12 apart, each row keeping its own 8 above and
// below inside it.
TEST_F(SettingsRenders, CodingTaskRowsStandTwelveApart) {
    LocalCodingActivityViewModel tasks([](const std::string&) {}, [](const std::string&) {});
    const auto at = testing_workspace::kReference;
    tasks.setItems({{"t-1", "running", "Codex", "velnor", "editing", at, true, false},
                    {"t-2", "finished", "Codex", "velnor", "done", at, false, true},
                    {"t-3", "queued", "Codex", "docs", "waiting", at, false, false}});
    capture(false, "qml/settings/CodingTasksPane.qml", {{"viewModel", QVariant::fromValue(&tasks)}},
            {900, 600}, {}, [&](QQuickWindow&, QQuickItem& root) {
                const auto rows = testing_render::shownStartingWith(&root, "coding-task-row:");
                ASSERT_EQ(rows.size(), 3u);
                std::vector<QRectF> boxes;
                for (QQuickItem* row : rows)
                    boxes.push_back(testing_render::boxIn(&root, row));
                std::sort(boxes.begin(), boxes.end(),
                          [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
                // The notice is the stack's first child; the empty line is not shown.
                QQuickItem* notice = root.childItems().value(0);
                ASSERT_NE(notice, nullptr);
                EXPECT_NEAR(boxes[0].top() - testing_render::boxIn(&root, notice).bottom(), 12,
                            0.01);
                for (std::size_t i = 1; i < boxes.size(); ++i)
                    EXPECT_NEAR(boxes[i].top() - boxes[i - 1].bottom(), 12, 0.01) << i;
                EXPECT_EQ(rows[0]->property("topPadding").toDouble(), 8);
                EXPECT_EQ(rows[0]->property("bottomPadding").toDouble(), 8);
            });
}

// The account pane's Save is a plain text button: held down it neither shrinks nor fades, and let
// go it saves the drafts.
TEST_F(SettingsRenders, TheAccountSaveButtonKeepsItsLookWhileHeld) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Account"));
    testing_render::SteppedAnimations animations;
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    page.setAccountUsername(QStringLiteral("grace-hopper"));
    page.setAccountDisplayName(QStringLiteral("Grace"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.accountCanSave());
    auto* save = shown.find("settings.account.save");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(shown.window, *save, animations.driver));
    EXPECT_EQ(store->toastMessage(), "Account profile saved");
    EXPECT_FALSE(page.accountCanSave());
}

// The account pane's identifiers name the text inputs themselves, not the titled blocks around
// them: the item so named takes the keyboard and what is typed there reaches its draft.
TEST_F(SettingsRenders, TheAccountIdentifiersNameTheTextInputs) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Account"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const struct {
        const char* name;
        std::function<QString()> draft;
    } cases[] = {
        {"settings.account.username", [&] { return page.accountUsername(); }},
        {"settings.account.displayName", [&] { return page.accountDisplayName(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* input = shown.find(c.name);
        ASSERT_NE(input, nullptr);
        EXPECT_TRUE(input->inherits("QQuickTextInput")) << input->metaObject()->className();
        // Nothing under it is drawn as the field's title or caption.
        EXPECT_EQ(testing_render::itemNamed(input, QStringLiteral("account-field-caption")),
                  nullptr);
        shown.click(input);
        ASSERT_TRUE(input->hasActiveFocus());
        QTest::keyClick(&shown.window, Qt::Key_A, Qt::ControlModifier);
        shown.type("ada-lovelace");
        EXPECT_EQ(c.draft(), "ada-lovelace");
        EXPECT_EQ(input->property("text").toString(), "ada-lovelace");
    }
}

// "Back to app" begins 12 from the mark, its label at the button's own edge; the account pane's
// Save ends at the fields' trailing edge. Text-only buttons add no inset of their own.
TEST_F(SettingsRenders, BackStandsTwelveFromTheMarkAndSaveEndsAtTheTrailingEdge) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Account"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    auto* home = shown.find("settings-home");
    auto* back = shown.find("settings-back");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(back, nullptr);
    auto* backLabel = qvariant_cast<QQuickItem*>(back->property("contentItem"));
    ASSERT_NE(backLabel, nullptr);
    EXPECT_NEAR(shown.box(backLabel).left() - shown.box(home).right(), 12, 0.5);
    EXPECT_NEAR(shown.box(backLabel).center().y(), shown.box(home).center().y(), 0.5);

    auto* save = shown.find("settings.account.save");
    ASSERT_NE(save, nullptr);
    auto* title = qvariant_cast<QQuickItem*>(save->property("contentItem"));
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(shown.box(title).right(), shown.box(save->parentItem()).right(), 0.5);
    // The button stays where a click reaches it.
    page.setAccountUsername(QStringLiteral("grace-hopper"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.accountCanSave());
    shown.click(save);
    EXPECT_FALSE(page.accountCanSave());
}

// A navigation row is a plain button: held down it keeps its size and opacity, and let go it
// chooses its section. Only the chosen row is told as selected; the others carry no selection
// state at all.
TEST_F(SettingsRenders, ANavigationRowIsPlainAndOnlyTheChosenOneIsToldSelected) {
    QAccessible::setActive(true);
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    {
        testing_render::SteppedAnimations animations;
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        auto* usage = shown.find("settings-row-Usage");
        ASSERT_NE(usage, nullptr);
        EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(shown.window, *usage, animations.driver));
        EXPECT_EQ(page.selectedSection(), "Usage");
        QCoreApplication::processEvents();
        for (const char* name :
             {"settings-row-Usage", "settings-row-Billing", "settings-row-Account"}) {
            auto* face = QAccessible::queryAccessibleInterface(shown.find(name));
            ASSERT_NE(face, nullptr) << name;
            EXPECT_EQ(bool(face->state().selected), name == std::string_view("settings-row-Usage"))
                << name;
            EXPECT_FALSE(face->state().selectable) << name;
        }
    }
    QAccessible::setActive(false);
}

// The building blocks as drawn: a clicked row takes the selected wash of the appearance (black
// 5.5 % in light, white 8.8 % in dark) and the groups stand apart by their header alone; the
// memory switch is inert and dimmed while its feature is closed and works once it opens; an
// account field's caption turns the system red while its rule is broken.
TEST_F(SettingsRenders, RowsTheGatedMemorySwitchAndAnErrorCaptionAsDrawn) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    for (const bool dark : {false, true}) {
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        shown.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        auto* usage = shown.find("settings-row-Usage");
        ASSERT_NE(usage, nullptr);
        shown.click(usage);
        EXPECT_EQ(page.selectedSection(), "Usage");
        const QColor wash = usage->property("fillColor").value<QColor>();
        EXPECT_EQ(wash.rgb() & 0xFFFFFF, dark ? 0xFFFFFFu : 0x000000u);
        EXPECT_NEAR(wash.alphaF(), dark ? 0.088 : 0.055, 0.003) << (dark ? "dark" : "light");
        EXPECT_EQ(shown.find("settings-row-Billing")->property("fillColor").value<QColor>().alpha(),
                  0);

        std::vector<QQuickItem*> headers;
        for (QQuickItem* item : testing_render::itemTree(shown.window.contentItem()))
            if (item->objectName() == QLatin1String("settings-group-header") && item->isVisible())
                headers.push_back(item);
        ASSERT_EQ(headers.size(), 2u);
        const QRectF account = shown.box(shown.find("settings-row-Account"));
        const QRectF connectors = shown.box(shown.find("settings-row-Connectors"));
        const QRectF general = shown.box(shown.find("settings-row-General"));
        const QRectF first = shown.box(headers[0]), second = shown.box(headers[1]);
        EXPECT_NEAR(account.top() - first.bottom(), 2, 0.5);
        EXPECT_NEAR(second.top() - connectors.bottom(), 2, 0.5);
        EXPECT_NEAR(second.height() - first.height(), 18, 0.5);
        EXPECT_NEAR(general.top() - second.bottom(), 2, 0.5);
    }

    {
        // "Back to app", a capsule button and an easing chip keep their size under the pointer;
        // pressed, they shrink to 0.96 and fade to 0.82. The chip is the chosen one, so the click
        // changes nothing; "Back to app" goes last: it closes the page.
        page.selectSection(QStringLiteral("Personalization"));
        ShownPage shown(page);
        // The press feedback is an animation the window's frames drive: a sanitizer build with
        // its software rasteriser can take most of a second a frame.
        const int wait = 1000 * test_timing::kSlowdown;
        for (const char* name :
             {"settings-personalization-save", "settings-easing-smooth", "settings-back"}) {
            auto* button = shown.find(name);
            ASSERT_NE(button, nullptr) << name;
            const auto settled = [button] { return testing_render::behaviorsSettled(button); };
            const QPoint centre =
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            QTest::mouseMove(&shown.window, centre);
            ASSERT_TRUE(QTest::qWaitFor([&] { return button->property("hovered").toBool(); }, wait))
                << name;
            EXPECT_TRUE(QTest::qWaitFor(settled, wait)) << name;
            EXPECT_DOUBLE_EQ(button->scale(), 1.0) << name;
            QTest::mousePress(&shown.window, Qt::LeftButton, Qt::NoModifier, centre);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::abs(button->scale() - 0.96) < 0.001 &&
                           std::abs(button->opacity() - 0.82) < 0.001;
                },
                wait))
                << name;
            QTest::mouseRelease(&shown.window, Qt::LeftButton, Qt::NoModifier, centre);
            EXPECT_TRUE(QTest::qWaitFor(settled, wait)) << name;
            EXPECT_DOUBLE_EQ(button->scale(), 1.0) << name;
            EXPECT_DOUBLE_EQ(button->opacity(), 1.0) << name;
        }
        store->setOverlayPresented(WorkspaceOverlay::settings, true);
    }

    const auto snapshot = [](FeatureAvailability availability) {
        CapabilitySnapshot s;
        s.defaultAvailability = std::move(availability);
        return s;
    };
    store->setCapabilities(
        snapshot(FeatureAvailability::unavailable(AvailabilityReason::notLaunched)));
    page.selectSection(QStringLiteral("Personalization"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    // The swatches fill an adaptive grid: as many 44-point columns as fit 14 apart, the columns
    // sharing the card's width, rows 14 apart; the ring lies over its swatch, 52 across, taking
    // no room. The chosen easing is on the raised white.
    auto* grid = shown.find("settings-swatches");
    ASSERT_NE(grid, nullptr);
    const QRectF area = shown.box(grid);
    const int columns = int(std::floor((area.width() + 14) / 58));
    const double column = (area.width() - 14 * (columns - 1)) / columns;
    const auto circles = shown.findAll("settings-swatch-circle");
    ASSERT_GT(circles.size(), std::size_t(columns)) << "a second row";
    const QRectF first = shown.box(circles[0]);
    EXPECT_NEAR(first.width(), 44, 0.01);
    EXPECT_NEAR(first.top(), area.top(), 0.01);
    for (std::size_t i = 0; i < circles.size(); ++i) {
        SCOPED_TRACE(i);
        const QRectF circle = shown.box(circles[i]);
        const double left = area.left() + double(i % std::size_t(columns)) * (column + 14);
        // Centring snaps to whole points.
        EXPECT_NEAR(circle.center().x(), left + column / 2, 1);
        EXPECT_NEAR(circle.top(), area.top() + double(i / std::size_t(columns)) * 58, 0.5);
    }
    const QRectF ring = shown.box(shown.find("settings-swatch-ring"));
    EXPECT_NEAR(ring.width(), 52, 0.01);
    bool onACircle = false;
    for (auto* circle : circles)
        onACircle =
            onACircle || (shown.box(circle).center() - ring.center()).manhattanLength() < 0.5;
    EXPECT_TRUE(onACircle);
    const int rows = int((circles.size() + std::size_t(columns) - 1) / std::size_t(columns));
    EXPECT_NEAR(grid->height(), rows * 44 + (rows - 1) * 14 + 6, 0.5);
    auto* smooth = shown.find("settings-easing-smooth");
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(smooth->property("fillColor").value<QColor>(), QColor(Qt::white));
    auto* memory = shown.find("settings-memory-switch");
    ASSERT_NE(memory, nullptr);
    EXPECT_FALSE(memory->isEnabled());
    EXPECT_NEAR(memory->parentItem()->opacity() * memory->opacity(), 0.45, 0.001);
    shown.click(memory);
    EXPECT_FALSE(page.memoryEnabled());

    store->setCapabilities(snapshot(FeatureAvailability::available()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(memory->isEnabled());
    // The switch's own press feedback eases its opacity back.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(memory->parentItem()->opacity() * memory->opacity() - 1) < 0.001; },
        1000));
    shown.click(memory);
    EXPECT_TRUE(page.memoryEnabled());

    page.selectSection(QStringLiteral("Account"));
    QCoreApplication::processEvents();
    auto* username = shown.find("settings-account-username-block");
    ASSERT_NE(username, nullptr);
    auto* field = testing_render::itemNamed(username, QStringLiteral("settings.account.username"));
    auto* caption = testing_render::itemNamed(username, QStringLiteral("account-field-caption"));
    auto* other = testing_render::itemNamed(shown.find("settings-account-display-name-block"),
                                            QStringLiteral("account-field-caption"));
    ASSERT_TRUE(field && caption && other);
    const QColor hint = other->property("color").value<QColor>();
    EXPECT_EQ(caption->property("color").value<QColor>(), hint);
    shown.click(field);
    QTest::keyClick(&shown.window, Qt::Key_A, Qt::ControlModifier);
    shown.type("abcd");
    EXPECT_EQ(page.accountUsername(), "abcd");
    const QColor red = caption->property("color").value<QColor>();
    EXPECT_EQ(caption->property("text").toString(),
              QStringLiteral("Username must be 5\u201364 characters."));
    EXPECT_EQ(red.red(), 255);
    EXPECT_NEAR(red.greenF(), 0.231, 0.005);
    EXPECT_NEAR(red.blueF(), 0.188, 0.005);
    EXPECT_NEAR(red.alphaF(), 0.78, 0.005);
    QTest::keyClick(&shown.window, Qt::Key_E);
    EXPECT_EQ(caption->property("color").value<QColor>(), hint);
}

// The texts on a card take the light appearance's secondary (0.49) and tertiary (0.61) greys
// where their rows call for them; in the dark appearance, where those tokens turn light, the card
// keeps its one fixed dark grey (0.373) so they still read on the white card.
TEST_F(SettingsRenders, CardTextsTakeTheSecondaryAndTertiaryGreys) {
    enum Ink { secondary, tertiary };
    const struct {
        const char* section;
        const char* text;
        Ink ink;
    } texts[] = {
        {"General", "Time zone", secondary},
        {"General", "Workspace mark renders directly on the surface \u2014 no tiles.", secondary},
        {"Devices", "This device", secondary},
        {"Devices", "Linux \u00B7 this session", tertiary},
        {"Devices",
         "Ends this session immediately. Your channels and messages stay saved on this "
         "computer.",
         secondary},
        {"Usage", "Members", tertiary},
        {"Usage", "No agent runs measured yet, so nothing has been deducted.", tertiary},
        {"Security", "Session storage", secondary},
    };
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        shown.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        for (const auto& t : texts) {
            SCOPED_TRACE(t.text);
            page.selectSection(QString::fromUtf8(t.section));
            executor.runUntil([&] { return executor.pendingCount() == 0; });
            QCoreApplication::processEvents();
            QQuickItem* found = nullptr;
            for (QQuickItem* item : testing_render::itemTree(shown.find("settings-content")))
                if (item->isVisible() && item->inherits("QQuickText") &&
                    item->property("text").toString() == QString::fromUtf8(t.text))
                    found = item;
            ASSERT_NE(found, nullptr);
            const QColor ink = found->property("color").value<QColor>();
            const double grey = dark ? 0.373 : t.ink == secondary ? 0.49 : 0.61;
            EXPECT_NEAR(ink.redF(), grey, 0.005);
            EXPECT_NEAR(ink.alphaF(), 1.0, 0.005);
        }
    }
}

// The rule between rows, a pill's fill, the credits track and the outlines of a capsule button
// and an account field are black in the light appearance and white in the dark one, on the
// white card alike; a focused account field keeps its outline and draws no focus ring.
TEST_F(SettingsRenders, RulesPillsTracksAndOutlinesTurnWhiteInTheDarkAppearance) {
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    const auto expectInk = [](QColor ink, bool dark, double light, double darkOpacity) {
        EXPECT_EQ(ink.rgb() & 0xFFFFFF, dark ? 0xFFFFFFu : 0x000000u);
        EXPECT_NEAR(ink.alphaF(), dark ? darkOpacity : light, 0.003);
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        shown.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const auto show = [&](const char* section) {
            page.selectSection(QString::fromUtf8(section));
            executor.runUntil([&] { return executor.pendingCount() == 0; });
            QCoreApplication::processEvents();
        };
        show("General");
        auto* rule = testing_render::itemNamed(shown.page, "settings-divider-rule", true);
        ASSERT_NE(rule, nullptr);
        expectInk(rule->property("color").value<QColor>(), dark, 0.06, 0.096);

        show("Devices");
        auto* tag = testing_render::itemNamed(shown.page, "this-device-tag", true);
        ASSERT_NE(tag, nullptr);
        expectInk(tag->property("color").value<QColor>(), dark, 0.04, 0.064);
        auto* signOut = shown.find("settings-sign-out");
        ASSERT_NE(signOut, nullptr);
        auto* capsule = testing_render::itemNamed(signOut, "capsule-button-outline");
        ASSERT_NE(capsule, nullptr);
        expectInk(capsule->property("borderColor").value<QColor>(), dark, 0.08, 0.152);

        show("Usage");
        // The bar's track: the first 8-point rounded bar the credits card draws.
        QQuickItem* track = nullptr;
        for (QQuickItem* item : testing_render::itemTree(shown.page))
            if (!track && item->inherits("QQuickRectangle") && item->height() == 8 &&
                item->property("radius").toReal() == 4)
                track = item;
        ASSERT_NE(track, nullptr);
        expectInk(track->property("color").value<QColor>(), dark, 0.06, 0.096);

        show("Account");
        auto* username = shown.find("settings-account-username-block");
        ASSERT_NE(username, nullptr);
        auto* field = testing_render::itemNamed(username, "settings.account.username");
        auto* outline = testing_render::itemNamed(username, "settings-text-field-outline");
        ASSERT_TRUE(field && outline);
        shown.click(field);
        ASSERT_TRUE(field->hasActiveFocus());
        EXPECT_EQ(outline->property("borderWidth").toReal(), 1.0);
        expectInk(outline->property("borderColor").value<QColor>(), dark, 0.075, 0.1425);
    }
}

// With sync status open the Advanced card shows what each sync loop last reported, as it
// arrives, and before any has one row saying so; it never claims "Connected".
TEST_F(SettingsRenders, TheAdvancedPaneShowsWhatTheSyncLoopsReported) {
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Advanced"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const auto rows = [&] {
        std::vector<std::pair<QString, QString>> drawn;
        for (auto* row : testing_render::shownStartingWith(shown.page, "settings-sync-row")) {
            auto* value = testing_render::itemNamed(row, "labeled-row-value");
            drawn.emplace_back(row->property("title").toString(),
                               value ? value->property("text").toString() : QString());
        }
        return drawn;
    };
    // Looked up hidden too: `find` only answers with items that are shown.
    auto* card = testing_render::itemNamed(shown.page, QStringLiteral("settings-sync-card"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(rows(), (std::vector<std::pair<QString, QString>>{
                          {"Sync", "No sync has reported yet"}}));

    health->recordFailure(SyncLoop::userState, "Can't reach Velnor");
    health->recordSuccess(SyncLoop::channels);
    executor.runUntilIdle();
    const auto synced = "Synced " + QString::fromStdString(text::shortDateTime(
                                        executor.clock().now(), "en_US", "UTC"));
    EXPECT_TRUE(card->isVisible());
    const std::vector<std::pair<QString, QString>> expected{
        {"Settings sync", "Failing: Can't reach Velnor"}, {"Channel sync", synced}};
    EXPECT_EQ(rows(), expected);
    save(shown.window.grabWindow(), "settings-advanced-sync-rows");
}

// The shown Text under `root` that draws `text`.
QQuickItem* shownText(QQuickItem* root, const QString& text) {
    for (QQuickItem* item : testing_render::itemTree(root))
        if (item->isVisible() && item->inherits("QQuickText") &&
            item->property("text").toString() == text)
            return item;
    return nullptr;
}

// A row's value too long for the card wraps onto more lines, all of it shown, and the row grows
// to hold it.
TEST_F(SettingsRenders, ALongRowValueWrapsRatherThanLosingAnyOfItself) {
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Advanced"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const std::string reason =
        "The workspace server answered with an error while the settings were being read, and "
        "Velnor will try again on its own in a little while; nothing you changed here is lost.";
    health->recordFailure(SyncLoop::userState, reason);
    executor.runUntilIdle();
    const auto rows = testing_render::shownStartingWith(shown.page, "settings-sync-row");
    ASSERT_EQ(rows.size(), 1u);
    auto* value = testing_render::itemNamed(rows[0], "labeled-row-value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->property("text").toString(), QString::fromStdString("Failing: " + reason));
    EXPECT_GT(value->property("lineCount").toInt(), 1);
    EXPECT_FALSE(value->property("truncated").toBool());
    const QRectF row = shown.box(rows[0]), drawn = shown.box(value);
    EXPECT_LE(drawn.right(), row.right() + 0.5);
    // The platform's spacing (8) on each side of a spacer of the default 8 before the value.
    QQuickItem* title = shownText(rows[0], QStringLiteral("Settings sync"));
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(drawn.left() - shown.box(title).right(), 24, 0.5);
    EXPECT_GE(drawn.top(), row.top());
    EXPECT_LE(drawn.bottom(), row.bottom());
    save(shown.window.grabWindow(), "settings-long-row-value");
}

// A card's texts keep their distance from its trailing control: the platform's spacing on each
// side of a default spacer (24 in all), or 16 on each side of a spacer of at least 12 on the
// Browse cards. The Vault's Browse, clicked, goes to the Connectors section.
TEST_F(SettingsRenders, ACardsTextsStandClearOfItsButtonOrSwitch) {
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const struct {
        const char* section;
        const char* control;
        double gap;
    } cards[] = {
        {"Devices", "settings-sign-out", 24},
        {"Invites", "settings-invite-people", 24},
        {"Memory", "settings-memory-switch", 24},
        {"Vault", "settings-vault-browse", 44},
        {"Connectors", "settings-browse-connectors", 44},
    };
    for (const auto& card : cards) {
        SCOPED_TRACE(card.section);
        page.selectSection(QString::fromLatin1(card.section));
        QCoreApplication::processEvents();
        auto* control = shown.find(card.control);
        ASSERT_NE(control, nullptr);
        QQuickItem* texts = nullptr;
        for (QQuickItem* above = control->parentItem(); above && !texts;
             above = above->parentItem())
            texts =
                testing_render::itemNamed(above, QStringLiteral("settings-headline-texts"), true);
        ASSERT_NE(texts, nullptr);
        // The trailing side: the headline's other child, which holds the control.
        QQuickItem* trailing = nullptr;
        for (QQuickItem* child : texts->parentItem()->childItems())
            if (child != texts && child->isVisible() && child->width() > 0)
                trailing = child;
        ASSERT_NE(trailing, nullptr);
        EXPECT_NEAR(shown.box(trailing).left() - shown.box(texts).right(), card.gap, 0.5);
        EXPECT_GE(shown.box(control).left(), shown.box(trailing).left() - 0.5);
    }
    page.selectSection(QStringLiteral("Vault"));
    QCoreApplication::processEvents();
    shown.click(shown.find("settings-vault-browse"));
    EXPECT_EQ(page.selectedSection(), "Connectors");
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::settings));
}

// A text too long for its row wraps, all of it shown, and keeps at least the room the row's
// spacing (12) on each side of a default spacer (8) gives before the pill, the count or
// "Restore": the Drive row of the Vault and Connectors sections, and a channel's row in the
// Channels and Archived Channels sections.
TEST_F(SettingsRenders, ALongNameOrFolderWrapsClearOfItsRowsTrailingTag) {
    openCapabilities();
    const std::string folder =
        "Google Drive / Product / Planning / Quarterly reviews / Engineering / Platform and "
        "infrastructure / Drafts and notes from every meeting of the year";
    store->authorizeDrive(folder);
    ASSERT_EQ(store->state().driveDisplayPath, folder);
    // Wide letters, as long as a channel's name may be.
    std::string wide;
    for (int i = 0; i < 7; ++i)
        wide += "WWWWWWWWW ";
    const std::string listed = wide + "listed", archived = wide + "stored";
    store->addChannel(listed);
    store->archiveChannel(store->addChannel(archived).id);
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const struct {
        const char* section;
        std::string text;
        // The item the text must stand clear of, found from the text's row.
        std::function<QQuickItem*(QQuickItem* row)> trailing;
    } rows[] = {
        {"Vault", folder,
         [](QQuickItem* row) { return testing_render::itemNamed(row, "drive-status"); }},
        {"Connectors", folder,
         [](QQuickItem* row) { return testing_render::itemNamed(row, "drive-status"); }},
        {"Channels", listed,
         [](QQuickItem* row) {
             return testing_render::itemNamed(row, "settings-channel-members");
         }},
        {"Archived Channels", archived,
         [&](QQuickItem* row) {
             return testing_render::itemNamed(
                 row, QStringLiteral("settings-restore-") + QString::fromStdString(archived));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.section);
        page.selectSection(QString::fromLatin1(row.section));
        QCoreApplication::processEvents();
        QQuickItem* text = shownText(shown.page, QString::fromStdString(row.text));
        ASSERT_NE(text, nullptr);
        // The row: the nearest item around the text that holds the trailing item too.
        QQuickItem* line = text->parentItem();
        QQuickItem* trailing = nullptr;
        while (line && !(trailing = row.trailing(line)))
            line = line->parentItem();
        ASSERT_NE(trailing, nullptr);
        EXPECT_GE(shown.box(trailing).left() - shown.box(text).right(), 32 - 0.5);
        EXPECT_GT(text->property("lineCount").toInt(), 1);
        EXPECT_FALSE(text->property("truncated").toBool());
        // The row grows to hold it.
        EXPECT_GE(shown.box(text).top(), shown.box(line).top() - 0.5);
        EXPECT_LE(shown.box(text).bottom(), shown.box(line).bottom() + 0.5);
    }
    page.selectSection(QStringLiteral("Vault"));
    QCoreApplication::processEvents();
    save(shown.window.grabWindow(), "settings-long-drive-folder");
}

// A device's texts keep the row's spacing (12) on each side of a default spacer (8) before the
// "This device" tag, and the spacing and the spacer at the row's end without it; too long, they
// wrap.
TEST_F(SettingsRenders, ADeviceRowsTextsKeepTheirRoomBeforeTheTag) {
    const QString name = QStringLiteral("The shared build computer in the north meeting room");
    const QString detail =
        QStringLiteral("Linux \u00B7 this session, signed in since the morning stand-up");
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current ? "this device" : "another device");
        testing_render::ShownView shown("qml/settings/DeviceRow.qml",
                                        {{"name", name},
                                         {"detail", detail},
                                         {"symbol", QStringLiteral("laptopcomputer")},
                                         {"current", current}},
                                        {360, 120});
        ASSERT_NE(shown.root, nullptr);
        auto* tag = testing_render::itemNamed(shown.root, "this-device-tag");
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->isVisible(), current);
        const qreal end = current ? testing_render::boxIn(shown.root, tag).left() : 360;
        for (const QString& text : {name, detail}) {
            QQuickItem* drawn = shownText(shown.root, text);
            ASSERT_NE(drawn, nullptr);
            EXPECT_GE(end - testing_render::boxIn(shown.root, drawn).right(),
                      (current ? 32 : 20) - 0.5);
            EXPECT_FALSE(drawn->property("truncated").toBool());
        }
    }
}

// "Sign out" closes the page only when the application signs out; a refusal stays on the page
// and is drawn under the button.
TEST_F(SettingsRenders, SignOutClosesThePageOnlyWhenTheApplicationSignsOut) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Devices"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    auto* signOut = shown.find("settings-sign-out");
    ASSERT_NE(signOut, nullptr);
    signOutRefusal = "You're still signed in: Velnor is checking this version.";
    shown.click(signOut);
    EXPECT_EQ(signOutRequests, 1);
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::settings));
    auto* refusal = shown.find("settings-sign-out-refusal");
    ASSERT_NE(refusal, nullptr);
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_EQ(refusal->property("text").toString(), QString::fromStdString(*signOutRefusal));
    save(shown.window.grabWindow(), "settings-sign-out-refused");

    signOutRefusal.reset();
    shown.click(signOut);
    EXPECT_EQ(signOutRequests, 2);
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
}

// The content column's floating panel keeps the panel's room around it: none on the leading
// edge, where it meets the 312-point navigation column, and 8 points from the window's top,
// trailing and bottom edges; the same after another section is chosen.
TEST_F(SettingsRenders, TheContentPanelMeetsTheNavigationAndKeepsEightPointsFromTheOtherEdges) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const qreal scale = shown.page->property("designScale").toReal();
    ASSERT_GT(scale, 0);
    const QSizeF canvas = shown.page->size() / scale;
    for (const char* section : {"Account", "Devices"}) {
        SCOPED_TRACE(section);
        page.selectSection(QString::fromLatin1(section));
        executor.runUntilIdle();
        auto* panel = shown.find("settings-content-panel");
        ASSERT_NE(panel, nullptr);
        const QRectF box = shown.box(panel);
        EXPECT_NEAR(box.left(), 312, 1e-6);
        EXPECT_NEAR(box.top(), 8, 1e-6);
        EXPECT_NEAR(canvas.width() - box.right(), 8, 1e-6);
        EXPECT_NEAR(canvas.height() - box.bottom(), 8, 1e-6);
    }
}

// The page scales by the workspace frame's rule: for each size, the same scale and layout size
// as the frame; a size that gives no positive scale lays out at the design size with a scale of 0.
TEST_F(SettingsRenders, ThePageScalesByTheWorkspaceFramesRule) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    auto* navigation = shown.find("settings-navigation");
    ASSERT_NE(navigation, nullptr);
    QQuickItem* canvas = navigation->parentItem();
    for (const QSizeF size : {QSizeF(1518, 1036), QSizeF(759, 518), QSizeF(3036, 1036),
                              QSizeF(1518, 2072), QSizeF(0, 0), QSizeF(0, 600)}) {
        shown.page->setSize(size);
        const auto rule = FrameScaling::forViewport(shown.page->width(), shown.page->height());
        const std::string at = std::to_string(size.width()) + " x " + std::to_string(size.height());
        EXPECT_DOUBLE_EQ(canvas->scale(), rule.scale) << at;
        EXPECT_DOUBLE_EQ(canvas->width(), rule.layoutWidth) << at;
        EXPECT_DOUBLE_EQ(canvas->height(), rule.layoutHeight) << at;
    }
}

// A section asked for while the page shows is drawn at once, not at the next opening.
TEST_F(SettingsRenders, ASectionRequestedWhileThePageShowsIsDrawnAtOnce) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    store->setSettingsRequestedSection("Connectors");
    executor.runUntilIdle();
    EXPECT_EQ(page.selectedSection(), "Connectors");
    EXPECT_FALSE(visibleByAccessibleName(shown.page, QStringLiteral("Browse Connectors")).empty());
}

// A swatch click moves the ring inside a 0.45 s ease-in-out, and the backdrop takes the same
// time, with reduce motion on as well.
TEST_F(SettingsRenders, ASwatchChoiceEasesInAndOutOverNearlyHalfASecond) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Personalization"));
    testing_render::SteppedAnimations animations;
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    shown.appearance.setReduceMotionOverride(QStringLiteral("off"));
    const auto rings = [&] {
        std::vector<QQuickItem*> out;
        for (QQuickItem* item : testing_render::itemTree(shown.window.contentItem()))
            if (item->objectName() == QStringLiteral("settings-swatch-ring"))
                out.push_back(item);
        return out;
    };
    const auto circles = shown.findAll("settings-swatch-circle");
    ASSERT_EQ(rings().size(), circles.size());
    ASSERT_GE(circles.size(), 3u);
    const auto chosen = [&] {
        const auto all = rings();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i]->opacity() == 1.0)
                return int(i);
        return -1;
    };
    const int before = chosen();
    ASSERT_GE(before, 0);
    const int next = before == 0 ? 1 : 0;
    shown.click(circles[std::size_t(next)]);
    EXPECT_EQ(page.themeIndex(), page.swatchRows()[std::size_t(next)].themeIndex);
    auto* ringIn = rings()[std::size_t(next)];
    auto* ringOut = rings()[std::size_t(before)];
    // The ring does not jump: it fades in on the pane's curve and time.
    auto* fade = ringIn->findChild<QObject*>(QStringLiteral("settings-swatch-ring-fade"));
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->property("running").toBool());
    EXPECT_EQ(fade->property("duration").toInt(), 450);
    EXPECT_EQ(fade->property("easing").value<QEasingCurve>().type(), QEasingCurve::InOutQuad);
    EXPECT_LT(ringIn->opacity(), 1.0);
    EXPECT_TRUE(animations.driver.advanceUntil(
        [&] { return ringIn->opacity() == 1.0 && !ringOut->isVisible(); }));
    auto* backdrop = shown.find("settings-backdrop");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->property("changeMs").toInt(), 450);

    // Reduce motion makes no exception: the same curve and time.
    shown.appearance.setReduceMotionOverride(QStringLiteral("on"));
    shown.click(circles[std::size_t(before)]);
    EXPECT_EQ(fade->property("duration").toInt(), 450);
    EXPECT_TRUE(fade->property("running").toBool());
    EXPECT_LT(ringOut->opacity(), 1.0);
    EXPECT_EQ(backdrop->property("changeMs").toInt(), 450);
    EXPECT_TRUE(animations.driver.advanceUntil(
        [&] { return ringOut->opacity() == 1.0 && !ringIn->isVisible(); }));
}

// With motion effects off the "Easing" label takes the tertiary ink of the light cards (the light
// appearance's tertiary grey, in either appearance), with motion on the primary ink.
TEST_F(SettingsRenders, TheEasingLabelIsTertiaryWhileMotionIsOff) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Personalization"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        shown.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        auto* label = shown.find("settings-easing-label");
        auto* motion = shown.find("settings-motion-switch");
        ASSERT_TRUE(label && motion);
        if (!page.motionEffectsEnabled())
            shown.click(motion);
        ASSERT_TRUE(page.motionEffectsEnabled());
        const QColor ink = label->property("color").value<QColor>();
        EXPECT_NEAR(ink.redF(), dark ? 0.110 : 0.09, 0.005);
        shown.click(motion);
        ASSERT_FALSE(page.motionEffectsEnabled());
        const QColor tertiary = label->property("color").value<QColor>();
        EXPECT_NEAR(tertiary.redF(), 0.61, 0.005);
        EXPECT_NEAR(tertiary.greenF(), 0.61, 0.005);
        EXPECT_NEAR(tertiary.blueF(), 0.63, 0.005);
        EXPECT_NEAR(label->parentItem()->opacity(), 0.55, 0.001);
        shown.click(motion);
    }
}

// The first visible text inside the page's content that reads `text`.
QQuickItem* contentText(ShownPage& shown, const QString& text) {
    QQuickItem* found = nullptr;
    for (QQuickItem* item : testing_render::itemTree(shown.find("settings-content")))
        if (!found && item->isVisible() && item->inherits("QQuickText") &&
            item->property("text").toString() == text)
            found = item;
    return found;
}

void expectRgb(QColor ink, double r, double g, double b) {
    EXPECT_NEAR(ink.redF(), r, 0.004);
    EXPECT_NEAR(ink.greenF(), g, 0.004);
    EXPECT_NEAR(ink.blueF(), b, 0.004);
}

// Titles, values, names, capsule labels, field text and notice titles on a card take the primary
// text token in the light appearance (rgb 0.09), and the card's fixed dark ink (0.110) in the dark
// one, where the token would be light on the white card.
TEST_F(SettingsRenders, CardPrimaryTextsTakeThePrimaryTokenInTheLightAppearance) {
    CapabilitySnapshot snapshot;
    snapshot.defaultAvailability =
        FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
    store->setCapabilities(snapshot);
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    const struct {
        const char* section;
        const char* text;
    } texts[] = {
        {"Personalization", "Workspace background"},
        {"Personalization", "Motion effects"},
        {"Personalization", "Agent motion effects"},
        {"Personalization", "Nickname"},
        {"Personalization", "Memory"},
        {"Personalization", "Memory \u2014 Not available yet"},
        {"Personalization", "Save"},
        {"Security", "Google sign-in only"},
        {"Devices", "Sign out of this computer"},
        {"Devices", "Sign out"},
        {"Tokens", "Workspace tokens \u2014 Not available yet"},
        {"Vault", "Google Drive"},
        {"Connectors", "Browse connectors"},
        {"General", "Velnor"},
        {"General", "Europe/Paris"},
        {"Invites", "Invite teammates"},
        {"Usage", "Loaded on this computer"},
        {"Billing", "Included today"},
        {"Billing", "Unlimited channels and members"},
        {"Archived Channels", "Nothing archived"},
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        shown.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        for (const auto& t : texts) {
            SCOPED_TRACE(t.text);
            page.selectSection(QString::fromUtf8(t.section));
            executor.runUntil([&] { return executor.pendingCount() == 0; });
            QCoreApplication::processEvents();
            auto* found = contentText(shown, QString::fromUtf8(t.text));
            ASSERT_NE(found, nullptr);
            const QColor ink = found->property("color").value<QColor>();
            if (dark)
                expectRgb(ink, 0.110, 0.110, 0.118);
            else
                expectRgb(ink, 0.09, 0.09, 0.10);
            EXPECT_NEAR(ink.alphaF(), 1.0, 0.005);
        }
        page.selectSection(QStringLiteral("Personalization"));
        QCoreApplication::processEvents();
        auto* field = testing_render::itemNamed(shown.find("settings-nickname"),
                                                QStringLiteral("settings-text-field"));
        ASSERT_NE(field, nullptr);
        const QColor typed = field->property("color").value<QColor>();
        if (dark)
            expectRgb(typed, 0.110, 0.110, 0.118);
        else
            expectRgb(typed, 0.09, 0.09, 0.10);
    }
}

// The personalization pane as drawn: "Agent motion effects" in the pane's medium body face (as
// "Easing"), both switches tinted with the settings accent, the easings not chosen in the
// secondary grey, the closed-memory notice on black 2.5 % in light and white 4 % in dark, and the
// two fields keeping their plain 1-point outline while they have the keyboard.
TEST_F(SettingsRenders, ThePersonalizationPaneDrawsItsSwitchesChipsNoticeAndFields) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Personalization"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        CapabilitySnapshot closed;
        closed.defaultAvailability =
            FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
        store->setCapabilities(closed);
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        shown.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QCoreApplication::processEvents();

        auto* motion = shown.find("settings-motion-switch");
        auto* easing = shown.find("settings-easing-label");
        ASSERT_TRUE(motion && easing);
        QQuickItem* label = nullptr;
        for (QQuickItem* item : testing_render::itemTree(motion))
            if (item->inherits("QQuickText") &&
                item->property("text").toString() == QStringLiteral("Agent motion effects"))
                label = item;
        ASSERT_NE(label, nullptr);
        const QFont switchFont = label->property("font").value<QFont>();
        const QFont bodyMedium = easing->property("font").value<QFont>();
        EXPECT_EQ(switchFont.pixelSize(), bodyMedium.pixelSize());
        EXPECT_EQ(switchFont.pointSizeF(), bodyMedium.pointSizeF());
        EXPECT_EQ(switchFont.weight(), bodyMedium.weight());
        EXPECT_EQ(switchFont.family(), bodyMedium.family());

        if (!page.motionEffectsEnabled())
            shown.click(motion);
        ASSERT_TRUE(page.motionEffectsEnabled());
        const auto accent = [&](QColor track) {
            if (dark)
                expectRgb(track, 0.28, 0.45, 0.92);
            else
                expectRgb(track, 0.24, 0.44, 0.90);
        };
        accent(motion->property("fillColor").value<QColor>());

        int unchosen = 0;
        for (const char* id : {"smooth", "gentle", "snappy"}) {
            auto* chip = shown.find(std::string("settings-easing-") + id);
            ASSERT_NE(chip, nullptr) << id;
            if (chip->property("selected").toBool()) {
                // The chosen easing stands on the raised control's fill, white in light and a
                // dark grey in dark, its label in the primary ink.
                const QColor raised = chip->property("fillColor").value<QColor>();
                if (dark)
                    expectRgb(raised, 0.239, 0.247, 0.267);
                else
                    expectRgb(raised, 1.0, 1.0, 1.0);
                const QColor ink = chip->property("contentColor").value<QColor>();
                if (dark)
                    expectRgb(ink, 0.937, 0.941, 0.953);
                else
                    expectRgb(ink, 0.09, 0.09, 0.10);
                continue;
            }
            ++unchosen;
            const QColor ink = chip->property("contentColor").value<QColor>();
            if (dark)
                expectRgb(ink, 0.373, 0.373, 0.400);
            else
                expectRgb(ink, 0.49, 0.49, 0.51);
        }
        EXPECT_EQ(unchosen, 2);

        auto* notice = shown.find("settings-memory-notice");
        ASSERT_NE(notice, nullptr);
        const QColor fill = notice->property("color").value<QColor>();
        EXPECT_EQ(fill.rgb() & 0xFFFFFF, dark ? 0xFFFFFFu : 0x000000u);
        EXPECT_NEAR(fill.alphaF(), dark ? 0.04 : 0.025, 0.003);

        for (const char* name : {"settings-nickname", "settings-instructions"}) {
            SCOPED_TRACE(name);
            auto* block = shown.find(name);
            ASSERT_NE(block, nullptr);
            auto* field = testing_render::itemNamed(block, QStringLiteral("settings-text-field"));
            auto* outline =
                testing_render::itemNamed(block, QStringLiteral("settings-text-field-outline"));
            ASSERT_TRUE(field && outline);
            shown.click(field);
            ASSERT_TRUE(field->hasActiveFocus());
            EXPECT_EQ(outline->property("borderWidth").toReal(), 1.0);
            const QColor line = outline->property("borderColor").value<QColor>();
            EXPECT_EQ(line.rgb() & 0xFFFFFF, dark ? 0xFFFFFFu : 0x000000u);
            EXPECT_NEAR(line.alphaF(), dark ? 0.133 : 0.07, 0.003);
        }

        // The memory switch, once open and on, wears the same accent.
        openCapabilities();
        QCoreApplication::processEvents();
        auto* memory = shown.find("settings-memory-switch");
        ASSERT_NE(memory, nullptr);
        if (!page.memoryEnabled())
            shown.click(memory);
        ASSERT_TRUE(page.memoryEnabled());
        accent(memory->property("fillColor").value<QColor>());
        page.setMemory(false);
    }
}

// A one-line field follows the caret: typed past its width, the text scrolls so the caret (and the
// end of what was typed) stays inside the field, drawn on one line.
TEST_F(SettingsRenders, AOneLineFieldKeepsTheCaretInViewPastItsWidth) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const struct {
        const char* section;
        const char* block;
        const char* field;
        std::function<QString()> text;
    } cases[] = {
        {"Account", "settings-account-username-block", "settings.account.username",
         [&] { return page.accountUsername(); }},
        {"Personalization", "settings-nickname", "settings-text-field",
         [&] { return page.nickname(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        page.selectSection(QString::fromUtf8(c.section));
        QCoreApplication::processEvents();
        auto* block = shown.find(c.block);
        ASSERT_NE(block, nullptr);
        auto* field = testing_render::itemNamed(block, QString::fromUtf8(c.field));
        ASSERT_NE(field, nullptr);
        shown.click(field);
        ASSERT_TRUE(field->hasActiveFocus());
        QTest::keyClick(&shown.window, Qt::Key_A, Qt::ControlModifier);
        const QString typed = QString(160, QLatin1Char('w')) + QStringLiteral("end");
        shown.type(typed.toStdString());
        ASSERT_EQ(c.text(), typed);
        const QRectF caret = field->property("cursorRectangle").toRectF();
        EXPECT_GE(caret.left(), 0);
        EXPECT_LE(caret.right(), field->width());
        EXPECT_NEAR(field->height(), 44, 0.5);
        EXPECT_TRUE(field->clip());
    }
}

// A one-line field takes no line break: Return and Enter there add nothing. A multi-line one takes
// each as a line break. In either, Tab and Backtab move the keyboard on and back, never typing.
TEST_F(SettingsRenders, ReturnBreaksALineOnlyInAMultiLineFieldAndTabMovesOn) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Personalization"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const auto fieldOf = [&](const char* name) {
        auto* block = shown.find(name);
        return block ? testing_render::itemNamed(block, QStringLiteral("settings-text-field"))
                     : nullptr;
    };
    auto* nickname = fieldOf("settings-nickname");
    auto* instructions = fieldOf("settings-instructions");
    ASSERT_TRUE(nickname && instructions);
    const struct {
        QQuickItem* field;
        const char* name;
        std::function<QString()> text;
        QString typed;
    } cases[] = {
        {nickname, "one line", [&] { return page.nickname(); }, QStringLiteral("abc")},
        {instructions, "multi-line", [&] { return page.customInstructions(); },
         QStringLiteral("a\nb\nc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.click(c.field);
        ASSERT_TRUE(c.field->hasActiveFocus());
        QTest::keyClick(&shown.window, 'a');
        QTest::keyClick(&shown.window, Qt::Key_Return);
        QTest::keyClick(&shown.window, 'b');
        QTest::keyClick(&shown.window, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(&shown.window, 'c');
        EXPECT_EQ(c.text(), c.typed);
    }
    // From the nickname, Tab reaches the instructions and Backtab comes back; neither types.
    shown.click(nickname);
    shown.press(Qt::Key_Tab);
    EXPECT_TRUE(instructions->hasActiveFocus());
    QTest::keyClick(&shown.window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(nickname->hasActiveFocus());
    EXPECT_EQ(page.nickname(), QStringLiteral("abc"));
    EXPECT_EQ(page.customInstructions(), QStringLiteral("a\nb\nc"));
}

// The card, the account field and the capsule button stroke their 1-point hairline centred on the
// edge of their white shape: the outline is half a point larger on every side and its corners half
// a point rounder.
TEST_F(SettingsRenders, TheHairlineOutlinesAreCentredOnTheShapesEdge) {
    const QByteArray qml = R"(
import QtQuick
import Velnor
import "../settings"
Item {
    width: 400; height: 400
    SettingsCard { objectName: "card"; x: 20; y: 20; width: 300
                   Text { text: "Language" } }
    SettingsTextField { objectName: "field"; x: 20; y: 200; width: 300; focusRing: false
                        placeholder: "Name" }
    CapsuleButton { objectName: "button"; x: 20; y: 300; text: "Sign out" }
}
)";
    struct Case {
        const char* block;
        const char* outline;
        qreal radius;  // of the white shape
    };
    const Case cases[] = {
        {"card", "settings-card-outline", 16},
        {"field", "settings-text-field-outline", 12},
        {"button", "capsule-button-outline", 17.5},
    };
    testing_render::ShownView shown(
        qml, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/OutlineScene.qml")), {400, 400});
    ASSERT_NE(shown.root, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        auto* block = shown.find(c.block);
        ASSERT_NE(block, nullptr);
        auto* outline = testing_render::itemNamed(block, QString::fromLatin1(c.outline));
        ASSERT_NE(outline, nullptr);
        // The white shape the outline strokes: the filled rectangle of that radius.
        QQuickItem* shape = nullptr;
        for (QQuickItem* item : testing_render::itemTree(block))
            if (!shape && item != outline && item->inherits("QQuickRectangle") &&
                item->property("radius").toReal() == c.radius &&
                item->property("color").value<QColor>().alpha() == 255)
                shape = item;
        ASSERT_NE(shape, nullptr);
        const QRectF edge = shape->mapRectToScene(QRectF(0, 0, shape->width(), shape->height()));
        const QRectF line =
            outline->mapRectToScene(QRectF(0, 0, outline->width(), outline->height()));
        EXPECT_EQ(line, edge.adjusted(-0.5, -0.5, 0.5, 0.5));
        EXPECT_EQ(outline->property("radius").toReal(), c.radius + 0.5);
        EXPECT_EQ(outline->property("borderWidth").toReal(), 1);
        EXPECT_EQ(outline->property("color").value<QColor>().alpha(), 0);
    }
}

// An open gate leaves the control as its caller made it: one the caller disabled stays drawn
// disabled (its own dimmed look) and takes no click; a closed gate dims it once, at 0.45, and
// on opening again the caller's look comes back.
TEST_F(SettingsRenders, AnOpenGateLeavesAControlItsCallerDisabledDimmed) {
    const QByteArray qml = R"(
import QtQuick
import Velnor
import "../settings"
Item {
    property var gate: ({})
    property bool callerEnabled: false
    property int clicks: 0
    width: 300; height: 100
    CapabilityGated {
        objectName: "gated"
        gate: parent.gate
        CapsuleButton {
            objectName: "held"
            text: "Message"
            enabled: callerEnabled
            onClicked: clicks += 1
        }
    }
}
)";
    testing_render::ShownView shown(
        qml, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/GateScene.qml")), {300, 100});
    ASSERT_NE(shown.root, nullptr);
    auto* held = shown.find("held");
    ASSERT_NE(held, nullptr);
    const qreal own = held->property("disabledOpacity").toReal();
    ASSERT_LT(own, 1.0);
    const auto drawnOpacity = [&] {
        qreal o = 1;
        for (QQuickItem* item = held; item && item != shown.root; item = item->parentItem())
            o *= item->opacity();
        return o;
    };
    const auto gateOf = [](FeatureAvailability availability) {
        return QVariant(capabilityGateMap("Message", availability));
    };

    // The button eases into and out of its disabled look.
    const auto drawnAt = [&](qreal opacity) {
        return QTest::qWaitFor([&] { return std::abs(drawnOpacity() - opacity) < 0.001; },
                               1000 * test_timing::kSlowdown);
    };
    shown.root->setProperty("gate", gateOf(FeatureAvailability::available()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(held->isEnabled());
    EXPECT_TRUE(drawnAt(own)) << drawnOpacity();
    shown.click(held);
    EXPECT_EQ(shown.root->property("clicks").toInt(), 0);

    shown.root->setProperty(
        "gate", gateOf(FeatureAvailability::unavailable(AvailabilityReason::notLaunched)));
    EXPECT_TRUE(drawnAt(0.45)) << drawnOpacity();

    shown.root->setProperty("gate", gateOf(FeatureAvailability::available()));
    EXPECT_TRUE(drawnAt(own)) << drawnOpacity();
    shown.root->setProperty("callerEnabled", true);
    EXPECT_TRUE(drawnAt(1)) << drawnOpacity();
    shown.click(held);
    EXPECT_EQ(shown.root->property("clicks").toInt(), 1);
}

// A translation that joins the gate's words with separators of its own.
struct GateWordsTranslator : QTranslator {
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QByteArray(context) != "CapabilityGate")
            return {};
        if (QByteArray(source) == "%1: %2. %3")
            return QStringLiteral("%1 \u2192 %2 / %3");
        if (QByteArray(source) == "%1. %2")
            return QStringLiteral("%1 / %2");
        return {};
    }
};

// The gated memory switch's tooltip and hint are joined through translatable patterns, so a
// translation's separators reach the drawn switch; the reason's words go in as they are. The
// hint is the switch's alone: the gate's holder is no element of its own above it.
TEST_F(SettingsRenders, TheGatedSwitchSaysItsReasonThroughTranslatablePatterns) {
    const testing_workspace::ScreenReaderOn screenReader;
    GateWordsTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    CapabilitySnapshot closed;
    closed.defaultAvailability =
        FeatureAvailability::unavailable(AvailabilityReason::disabledByOperator);
    store->setCapabilities(closed);
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Personalization"));
    {
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        auto* memory = shown.find("settings-memory-switch");
        ASSERT_NE(memory, nullptr);
        QQuickItem* gated = memory->parentItem()->parentItem();
        ASSERT_NE(gated, nullptr);
        EXPECT_EQ(gated->property("toolTip").toString(),
                  QStringLiteral("Memory \u2192 Turned off for this workspace / A workspace "
                                 "owner can turn this back on."));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(memory);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Description),
                  QStringLiteral("Turned off for this workspace / A workspace owner can turn "
                                 "this back on."));
        for (QAccessibleInterface* above = face->parent(); above; above = above->parent()) {
            EXPECT_NE(above->object(), gated);
            EXPECT_NE(above->text(QAccessible::Description), face->text(QAccessible::Description));
        }
    }
    QCoreApplication::removeTranslator(&translator);
}

// Reads the credits card's two sentences, a channel's member count and the sign-out card's texts
// in another language.
struct CountWordsTranslator : QTranslator {
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        const QByteArray in(context), key(source);
        if (in == "velnor::SettingsViewModel" && key == "of %1 credits left")
            return QStringLiteral("von %1 Guthaben übrig");
        if (in == "velnor::SettingsViewModel" &&
            key.startsWith("Every Velnor account includes %1 credits, free."))
            return QStringLiteral("Jedes Konto erhält %1 Guthaben; eines deckt %2 Tokens.");
        if (in == "velnor::SettingsChannelsViewModel" && key == "%1 members")
            return QStringLiteral("%1 Mitglieder");
        if (in == "velnor::SettingsViewModel" && key == "Sign out of this computer")
            return QStringLiteral("Von diesem Computer abmelden");
        if (in == "velnor::SettingsViewModel" && key.startsWith("Ends this session immediately."))
            return QStringLiteral("Beendet diese Sitzung sofort.");
        // A button's or a tag's title is shown verbatim, never looked up: these must not apply.
        if (key == "Sign out")
            return QStringLiteral("Abmelden");
        if (key == "This device")
            return QStringLiteral("Dieses Gerät");
        return {};
    }
};

// The credits card's sentences, the channels' member counts and the sign-out card's title and
// caption are drawn through the translations, the figures put in as they are.
TEST_F(SettingsRenders, CreditMemberCountAndSignOutTextsAreDrawnTranslated) {
    CountWordsTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Usage"));
    {
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        const auto drawn = [&](const char* name) {
            auto* item = shown.find(name);
            return item ? item->property("text").toString() : QString();
        };
        // Nothing used yet: the granted amount is the remaining one, written as the figure is.
        ASSERT_NE(shownText(shown.page, page.creditsRemaining()), nullptr);
        EXPECT_NE(shownText(shown.page, QStringLiteral("von %1 Guthaben übrig")
                                            .arg(page.creditsRemaining())),
                  nullptr);
        EXPECT_NE(shownText(shown.page, QStringLiteral(
                                            "Jedes Konto erhält 1000 Guthaben; eines deckt 1000 "
                                            "Tokens.")),
                  nullptr);

        page.selectSection(QStringLiteral("Channels"));
        QCoreApplication::processEvents();
        const WorkspaceChannel* first = nullptr;
        for (const auto& channel : store->channels())
            if (!first && channel.kind == WorkspaceChannel::Kind::channel)
                first = &channel;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(drawn("settings-channel-members"),
                  QString::number(first->memberCount) + QStringLiteral(" Mitglieder"));

        page.selectSection(QStringLiteral("Devices"));
        QCoreApplication::processEvents();
        EXPECT_NE(shownText(shown.page, QStringLiteral("Von diesem Computer abmelden")), nullptr);
        EXPECT_NE(shownText(shown.page, QStringLiteral("Beendet diese Sitzung sofort.")), nullptr);
        EXPECT_NE(shownText(shown.page, QStringLiteral("Sign out")), nullptr);
        EXPECT_EQ(shownText(shown.page, QStringLiteral("Abmelden")), nullptr);
        EXPECT_EQ(shownText(shown.page, QStringLiteral("Dieses Gerät")), nullptr);
    }
    QCoreApplication::removeTranslator(&translator);
}

// The panes' own sentences in another language; a button's title is never looked up.
struct PaneCopyTranslator : QTranslator {
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        const QByteArray in(context), key(source);
        if (in == "velnor::SettingsMembersViewModel" && key == "Loading members\u2026")
            return QStringLiteral("Mitglieder werden geladen\u2026");
        if (in == "velnor::LocalCodingViewModel" && key.startsWith("Local coding runs only"))
            return QStringLiteral("Lokales Coden l\u00E4uft nur bei offener App.");
        if (in == "velnor::LocalCodingActivityViewModel" && key.startsWith("States come from"))
            return QStringLiteral("Zust\u00E4nde stammen aus dauerhaften Ereignissen.");
        if (key == "Invite people")
            return QStringLiteral("Leute einladen");
        return {};
    }
};

// The loading row, the local coding notice and the coding tasks notice are drawn through the
// translations; the invite card's button keeps its title as given.
TEST_F(SettingsRenders, ThePanesOwnSentencesAreDrawnTranslatedAndButtonTitlesAsGiven) {
    PaneCopyTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // A roster whose first page has not come back yet: the pane shows its loading row.
    auto teamAccess = std::make_shared<testing::FakeTeamAccessRepository>();
    teamAccess->onListMembers = [](const auto&, const auto&) { return MemberPage{}; };
    teamAccess->onListInvitations = [](const auto&, const auto&) { return InvitationPage{}; };
    store->setPeopleAccess(
        PeopleAccessStore::create({TenantID<WorkspaceScope>(Uuid::random()), teamAccess, executor,
                                   executor.clock(), std::chrono::milliseconds(0)}));
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Members"));
    {
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        ASSERT_EQ(page.membersPane()->content(), SettingsMembersViewModel::Content::Loading);
        EXPECT_NE(shownText(shown.page, QStringLiteral("Mitglieder werden geladen\u2026")),
                  nullptr);

        page.selectSection(QStringLiteral("Local coding"));
        QCoreApplication::processEvents();
        EXPECT_NE(shownText(shown.page, QStringLiteral("Lokales Coden l\u00E4uft nur bei offener App.")),
                  nullptr);

        page.selectSection(QStringLiteral("Coding tasks"));
        QCoreApplication::processEvents();
        EXPECT_NE(shownText(shown.page,
                            QStringLiteral("Zust\u00E4nde stammen aus dauerhaften Ereignissen.")),
                  nullptr);

        page.selectSection(QStringLiteral("Invites"));
        QCoreApplication::processEvents();
        auto* invite = shown.find("settings-invite-people");
        ASSERT_NE(invite, nullptr);
        EXPECT_EQ(invite->property("text").toString(), QStringLiteral("Invite people"));
    }
    QCoreApplication::removeTranslator(&translator);
}

// A member row is as tall as its tallest part, the two lines of text beside the 30-point avatar,
// and 4 points more above and below: the texts stand clear of the row's edges.
TEST_F(SettingsRenders, AMemberRowIsAsTallAsItsTextsWithFourPointsAboveAndBelow) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Members"));
    for (const bool dark : {false, true}) {
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        shown.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        executor.runUntil([&] { return executor.pendingCount() == 0; });
        QCoreApplication::processEvents();
        const auto rows = shown.findAll("settings-member-row");
        ASSERT_FALSE(rows.empty()) << "the fixture lists people";
        for (QQuickItem* row : rows) {
            auto* texts = testing_render::itemNamed(row, "settings-member-texts");
            ASSERT_NE(texts, nullptr);
            const QRectF box = shown.box(row);
            const QRectF lines = shown.box(texts);
            ASSERT_GT(lines.height(), 30) << "two lines outgrow the avatar";
            EXPECT_NEAR(box.height(), lines.height() + 8, 0.5);
            EXPECT_NEAR(lines.top() - box.top(), 4, 0.5);
            EXPECT_NEAR(box.bottom() - lines.bottom(), 4, 0.5);
        }
        save(shown.window.grabWindow(),
             dark ? "settings-members-rows-dark" : "settings-members-rows-light");
    }
}

// Local members are listed without a label of their own: a screen reader meets each row's name,
// role and presence as they are drawn, not one combined row element named after the member.
TEST_F(SettingsRenders, LocalMemberRowsCarryNoAccessibleLabelOfTheirOwn) {
    QAccessible::setActive(true);
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Members"));
    {
        ShownPage shown(page);
        ASSERT_NE(shown.page, nullptr);
        executor.runUntil([&] { return executor.pendingCount() == 0; });
        QCoreApplication::processEvents();
        ASSERT_FALSE(shown.findAll("settings-member-row").empty()) << "the fixture lists people";
        std::vector<QAccessibleInterface*> pending{
            QAccessible::queryAccessibleInterface(&shown.window)};
        while (!pending.empty()) {
            QAccessibleInterface* face = pending.back();
            pending.pop_back();
            if (!face)
                continue;
            const QObject* object = face->object();
            EXPECT_FALSE(object && object->objectName() == QStringLiteral("settings-member-row"))
                << face->text(QAccessible::Name).toStdString() << " is read as one row element";
            for (int i = 0; i < face->childCount(); ++i)
                pending.push_back(face->child(i));
        }
    }
    QAccessible::setActive(false);
}

// The elements of the window's accessible tree drawn inside the item `name`, in reading order;
// the item itself must be none of them.
QStringList heardInside(ShownPage& shown, QQuickItem* row) {
    QStringList texts;
    EXPECT_NE(row, nullptr);
    if (!row)
        return texts;
    testing_workspace::eachAccessible(
        QAccessible::queryAccessibleInterface(&shown.window), [&](QAccessibleInterface& face) {
            auto* item = qobject_cast<QQuickItem*>(face.object());
            EXPECT_NE(item, row) << face.text(QAccessible::Name).toStdString();
            if (item && row->isAncestorOf(item))
                texts << face.text(QAccessible::Name);
        });
    return texts;
}

QStringList heardInside(ShownPage& shown, const char* name) {
    QQuickItem* row = shown.find(name);
    EXPECT_NE(row, nullptr) << name;
    return heardInside(shown, row);
}

// While the roster loads, the pane's indicator is the platform's indeterminate one: it keeps
// turning when the desktop asks for reduced motion.
TEST_F(SettingsRenders, TheMembersLoadingIndicatorTurnsUnderReducedMotion) {
    testing_render::SteppedAnimations animations;
    auto teamAccess = std::make_shared<testing::FakeTeamAccessRepository>();
    teamAccess->onListMembers = [](const auto&, const auto&) { return MemberPage{}; };
    teamAccess->onListInvitations = [](const auto&, const auto&) { return InvitationPage{}; };
    store->setPeopleAccess(
        PeopleAccessStore::create({TenantID<WorkspaceScope>(Uuid::random()), teamAccess, executor,
                                   executor.clock(), std::chrono::milliseconds(0)}));
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Members"));
    ASSERT_EQ(page.membersPane()->content(), SettingsMembersViewModel::Content::Loading);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    EXPECT_TRUE(testing_render::spinnersTurnUnderReducedMotion(shown.window, shown.appearance,
                                                               animations.driver));
}

// A roster row is one element, heard once as the member's name, role and access, in that order:
// nothing drawn inside it is heard on its own, neither its texts nor its access pill.
TEST_F(SettingsRenders, ARosterRowIsHeardOnceAsNameRoleAndAccess) {
    const testing_workspace::ScreenReaderOn screenReader;
    auto teamAccess = std::make_shared<testing::FakeTeamAccessRepository>();
    teamAccess->onListMembers = [](const auto&, const auto&) {
        const auto member = [](std::string name, WorkspaceRole role,
                               WorkspaceMembershipStatus status) {
            WorkspaceRosterMember one;
            one.membershipID = TenantID<MembershipScope>(Uuid::random());
            one.displayName = std::move(name);
            one.email = "hidden@example.com";
            one.role = role;
            one.status = status;
            return one;
        };
        MemberPage page;
        page.members = {member("Ada", WorkspaceRole::guest, WorkspaceMembershipStatus::active),
                        member("Grace", WorkspaceRole::admin, WorkspaceMembershipStatus::invited)};
        return page;
    };
    teamAccess->onListInvitations = [](const auto&, const auto&) { return InvitationPage{}; };
    store->setPeopleAccess(
        PeopleAccessStore::create({TenantID<WorkspaceScope>(Uuid::random()), teamAccess, executor,
                                   executor.clock(), std::chrono::milliseconds(0)}));
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Members"));
    ASSERT_TRUE(executor.runUntil([&] {
        return page.membersPane()->content() == SettingsMembersViewModel::Content::Roster;
    }));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    QCoreApplication::processEvents();
    const auto rows = shown.findAll("settings-member-row");
    ASSERT_EQ(rows.size(), 2u);
    const QString expected[] = {QStringLiteral("Ada, Guest, Limited access"),
                                QStringLiteral("Grace, Admin, Invited")};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QStringList heard;
        testing_workspace::eachAccessible(
            QAccessible::queryAccessibleInterface(&shown.window), [&](QAccessibleInterface& face) {
                auto* item = qobject_cast<QQuickItem*>(face.object());
                if (item == rows[i])
                    heard << QStringLiteral("row: ") + face.text(QAccessible::Name);
                else if (item && rows[i]->isAncestorOf(item))
                    heard << QStringLiteral("inside: ") + face.text(QAccessible::Name);
            });
        EXPECT_EQ(heard.join(QStringLiteral(" | ")).toStdString(),
                  (QStringLiteral("row: ") + expected[i]).toStdString());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(rows[i]);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::StaticText);
    }
}

// The home button is heard by its label, the product mark "Velnor" (its tooltip says "Home").
TEST_F(SettingsRenders, TheHomeButtonIsHeardByTheProductMark) {
    const testing_workspace::ScreenReaderOn screenReader;
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    auto* home = shown.find("settings-home");
    ASSERT_NE(home, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(home);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Velnor"));
    // Heard once: the mark inside the button is no element of its own.
    const auto heard =
        testing_workspace::heardUnder(QAccessible::queryAccessibleInterface(&shown.window));
    EXPECT_EQ(std::ranges::count_if(heard, [](const auto& each) {
                  return each.second == QStringLiteral("Velnor");
              }),
              1);
}

// As a screen reader hears the Google Drive row, in the Vault and the Connectors sections: no
// element of its own, but the name, the detail and the status tag, each as it is shown; while
// not connected, the reason's headline and the "Not connected" tag.
TEST_F(SettingsRenders, TheDriveRowIsHeardAsItsNameDetailAndTag) {
    const testing_workspace::ScreenReaderOn screenReader;
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    const auto heard = [&] { return heardInside(shown, "drive-connector-row"); };
    for (const char* section : {"Vault", "Connectors"}) {
        SCOPED_TRACE(section);
        store->setDriveAuthorized(false);
        page.selectSection(QString::fromLatin1(section));
        QCoreApplication::processEvents();
        EXPECT_EQ(heard(), (QStringList{"Google Drive", "Not connected", "Not connected"}));
        store->authorizeDrive("Google Drive / Product");
        QCoreApplication::processEvents();
        EXPECT_EQ(heard(), (QStringList{"Google Drive", "Google Drive / Product", "Connected"}));
    }
}

// As a screen reader hears this computer's row in the Devices section: no element of its own, but
// the name, the detail and the "This device" tag, each as it is shown.
TEST_F(SettingsRenders, TheDeviceRowIsHeardAsItsNameDetailAndTag) {
    const testing_workspace::ScreenReaderOn screenReader;
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Devices"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    executor.runUntil([&] { return executor.pendingCount() == 0; });
    QCoreApplication::processEvents();
    QQuickItem* row = shown.find("settings-this-device");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(heardInside(shown, "settings-this-device"), (QStringList{row->property("name").toString(),
                                  row->property("detail").toString(), "This device"}));
    EXPECT_FALSE(row->property("name").toString().isEmpty());
    EXPECT_FALSE(row->property("detail").toString().isEmpty());
    save(shown.window.grabWindow(), "settings-this-device");
}

// As a screen reader hears the General section: the navigation's group headers are plain text
// named as shown, nothing in the navigation column or the pane is a heading, and each fact of the
// card is its title and then its value, two elements, with no element for the row itself.
TEST_F(SettingsRenders, GroupHeadersAndARowsTitleAndValueAreHeardAsPlainTexts) {
    const testing_workspace::ScreenReaderOn screenReader;
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("General"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    QCoreApplication::processEvents();

    int headers = 0;
    for (QQuickItem* item : testing_render::itemTree(shown.window.contentItem())) {
        if (item->objectName() != QLatin1String("settings-group-header") || !item->isVisible())
            continue;
        ++headers;
        auto* face = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::StaticText);
        EXPECT_EQ(face->text(QAccessible::Name), item->property("text").toString());
    }
    EXPECT_EQ(headers, 2);

    QQuickItem* navigation = shown.find("settings-navigation");
    QQuickItem* pane = shown.find("settings-pane");
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(pane, nullptr);
    QStringList heard;
    testing_workspace::eachAccessible(
        QAccessible::queryAccessibleInterface(&shown.window), [&](QAccessibleInterface& face) {
            auto* item = qobject_cast<QQuickItem*>(face.object());
            if (!item || !(navigation->isAncestorOf(item) || pane->isAncestorOf(item)))
                return;
            EXPECT_NE(face.role(), QAccessible::Heading) << face.text(QAccessible::Name).toStdString();
            heard << face.text(QAccessible::Name);
        });
    const QStringList facts{"Appearance", "Seamless light", "Language", "English",
                            "Time zone",  "Europe/Paris"};
    bool found = false;
    for (qsizetype at = 0; !found && at + facts.size() <= heard.size(); ++at)
        found = heard.mid(at, facts.size()) == facts;
    EXPECT_TRUE(found) << heard.join(" | ").toStdString();
    EXPECT_EQ(heardInside(shown, "settings-time-zone"), (QStringList{"Time zone", "Europe/Paris"}));
    save(shown.window.grabWindow(), "settings-general-heard");
}

// A pane's title is heard as the text it is, not as a heading.
TEST_F(SettingsRenders, ThePaneTitleIsPlainTextNotAHeading) {
    const testing_workspace::ScreenReaderOn screenReader;
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Usage"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    auto* face = QAccessible::queryAccessibleInterface(shown.find("settings-pane-title"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    EXPECT_EQ(face->text(QAccessible::Name), "Usage");
}

// The background swatches and the easing chips are each one choice of several to a screen reader,
// the chosen one checked, before and after one is chosen by a click. A swatch is named by its
// theme (it draws only its gradient).
TEST_F(SettingsRenders, SwatchesAndEasingChipsAreChoicesTheChosenOneChecked) {
    const testing_workspace::ScreenReaderOn screenReader;
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Personalization"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    auto controls = shown.findAll("settings-swatch");
    ASSERT_GT(controls.size(), 1u);
    const std::size_t swatches = controls.size();
    for (const char* chip :
         {"settings-easing-smooth", "settings-easing-gentle", "settings-easing-snappy"}) {
        ASSERT_NE(shown.find(chip), nullptr) << chip;
        controls.push_back(shown.find(chip));
    }
    const auto expectChoices = [&] {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            SCOPED_TRACE(controls[i]->objectName().toStdString() + " " + std::to_string(i));
            auto* face = QAccessible::queryAccessibleInterface(controls[i]);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), QAccessible::RadioButton);
            EXPECT_TRUE(face->state().checkable);
            EXPECT_EQ(face->state().checked,
                      controls[i]->parentItem()->property("selected").toBool() ||
                          controls[i]->property("selected").toBool());
            if (i < swatches) {
                EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
            }
        }
    };
    expectChoices();
    shown.click(controls[1]);
    ASSERT_TRUE(page.motionEffectsEnabled());
    shown.click(shown.find("settings-easing-snappy"));
    QCoreApplication::processEvents();
    EXPECT_EQ(controls[swatches + 2]->property("selected").toBool(), true) << "Snappy chosen";
    expectChoices();
}

// As a screen reader hears the usage figures: no element for a figure, but its number and then
// its label, each as shown.
TEST_F(SettingsRenders, EachUsageFigureIsHeardAsItsNumberAndItsLabel) {
    const testing_workspace::ScreenReaderOn screenReader;
    openCapabilities();
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Usage"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    QCoreApplication::processEvents();
    // A figure is the block that holds its number over its label.
    const auto figure = [&](const QString& label) -> QQuickItem* {
        for (QQuickItem* item : testing_render::itemTree(shown.page))
            if (item->inherits("QQuickColumn") && item->property("label").toString() == label &&
                item->property("value").isValid())
                return item;
        return nullptr;
    };
    EXPECT_EQ(heardInside(shown, figure("Channels")),
              (QStringList{page.channelCount(), "Channels"}));
    EXPECT_EQ(heardInside(shown, figure("Members")),
              (QStringList{page.memberCount(), "Members"}));
    EXPECT_EQ(heardInside(shown, figure("Messages")),
              (QStringList{page.messageCount(), "Messages"}));
    EXPECT_EQ(heardInside(shown, figure("Files")), (QStringList{page.fileCount(), "Files"}));
}

// The rows of a card's list are a plain stack to a screen reader: the channels and members are
// heard row by row, with no list element around them, in any pane that lists. A channel's row
// is no element of its own: its name and its member count are heard each as shown.
TEST_F(SettingsRenders, ACardsRowsAreHeardWithNoListAroundThem) {
    const testing_workspace::ScreenReaderOn screenReader;
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    page.selectSection(QStringLiteral("Channels"));
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    QStringList channelTexts;
    for (const auto& row : page.channelsPane()->channelRows())
        channelTexts << row.name << row.members;
    ASSERT_FALSE(channelTexts.isEmpty());
    EXPECT_EQ(heardInside(shown, "settings-channels"), channelTexts);
    const struct {
        const char* section;
        const char* list;
    } lists[] = {{"Channels", "settings-channels"}, {"Members", "settings-members"}};
    for (const auto& [section, list] : lists) {
        page.selectSection(QString::fromLatin1(section));
        QCoreApplication::processEvents();
        EXPECT_FALSE(heardInside(shown, list).isEmpty()) << section;
        QQuickItem* pane = shown.find("settings-pane");
        ASSERT_NE(pane, nullptr);
        testing_workspace::eachAccessible(
            QAccessible::queryAccessibleInterface(&shown.window), [&](QAccessibleInterface& face) {
                auto* item = qobject_cast<QQuickItem*>(face.object());
                if (item && pane->isAncestorOf(item)) {
                    EXPECT_NE(face.role(), QAccessible::List) << section;
                }
            });
    }
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// The Billing and Subscriptions pane gives none of the elements it lays out an identifier, with
// the plan closed (its notice) or open (the plan card).
TEST_F(SettingsRenders, NoElementOfTheSubscriptionsPaneCarriesAnIdentifier) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    for (const bool open : {false, true}) {
        if (open)
            openCapabilities();
        for (const char* section : {"Billing", "Subscriptions"}) {
            SCOPED_TRACE(std::string(section) + (open ? ", plan open" : ", plan closed"));
            page.selectSection(QString::fromLatin1(section));
            QCoreApplication::processEvents();
            QQuickItem* loader = shown.find("settings-pane");
            ASSERT_NE(loader, nullptr);
            auto* pane = loader->property("item").value<QQuickItem*>();
            ASSERT_NE(pane, nullptr);
            ASSERT_EQ(pane->property("planClosed").toBool(), !open);
            // The elements the pane itself lays out (the kit's components keep their inner
            // names, which are no identifiers of the pane's).
            EXPECT_TRUE(pane->objectName().isEmpty());
            ASSERT_FALSE(pane->childItems().isEmpty());
            const QQmlContext* inside = qmlContext(pane->childItems().front());
            int own = 0;
            for (QQuickItem* item : testing_render::itemTree(pane)) {
                if (qmlContext(item) != inside)
                    continue;
                ++own;
                EXPECT_TRUE(item->objectName().isEmpty())
                    << item->objectName().toStdString() << " on "
                    << item->metaObject()->className();
            }
            EXPECT_GT(own, 3);
        }
    }
}

// Neither the Usage pane nor its credits card and figure blocks give an element an identifier,
// with usage metering closed (its notice) or open (the figures). The shared building blocks keep
// their inner names, which are no identifiers of the pane's.
TEST_F(SettingsRenders, NoElementOfTheUsagePaneCarriesAnIdentifier) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "metering open" : "metering closed");
        if (open)
            openCapabilities();
        page.selectSection(QStringLiteral("Usage"));
        QCoreApplication::processEvents();
        QQuickItem* loader = shown.find("settings-pane");
        ASSERT_NE(loader, nullptr);
        auto* pane = loader->property("item").value<QQuickItem*>();
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(pane->property("meteringClosed").toBool(), !open);
        EXPECT_TRUE(pane->objectName().isEmpty());
        int own = 0;
        for (QQuickItem* item : testing_render::itemTree(pane)) {
            const QQmlContext* context = qmlContext(item);
            const QString file = context ? context->baseUrl().fileName() : QString();
            if (file != QStringLiteral("UsagePane.qml") && file != QStringLiteral("UsageStat.qml"))
                continue;
            ++own;
            EXPECT_TRUE(item->objectName().isEmpty())
                << item->objectName().toStdString() << " on " << item->metaObject()->className();
        }
        EXPECT_GT(own, 8);
    }
}

}  // namespace
}  // namespace velnor
