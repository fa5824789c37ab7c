// Renders the canvas's new views in the light and the dark appearance to PNG, to be looked at:
// the detail column with its header and refresh button, the agent profile overlay, the
// update-ready card and the account menu card.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QTranslator>
#include <condition_variable>
#include <map>
#include <mutex>
#include <memory>
#include <utility>
#include <vector>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/task.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/app/screen_window_placement.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

// A view model's text as its view reads it.
QString shownText(const QObject& viewModel, const char* property) {
    const QString value = viewModel.property(property).toString();
    EXPECT_FALSE(value.isEmpty()) << property;
    return value;
}

class StagedUpdate final : public UpdateServicing {
  public:
    std::optional<std::string> version = "2.4.1";
    std::optional<std::string> stagedUpdateVersion() const override { return version; }
    bool canInstallStagedUpdate() const override { return true; }
    void installStagedUpdate() override { ++installs; }
    void checkForUpdates() override {}
    [[nodiscard]] ObservationToken observe(
        std::function<void(UpdateServiceAspect)> callback) override {
        return changes.observe(std::move(callback));
    }
    Observable<UpdateServiceAspect> changes;
    int installs = 0;
};

struct CanvasRenders : testing_workspace::WorkspaceStoreFixture {
    StagedUpdate updates;
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::unique_ptr<WorkspaceCanvasViewModel> makeCanvas() {
        return makeWorkspaceCanvas({
            .store = store,
            .clock = executor.clock(),
            .executor = executor,
            .updates = updates,
            .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
            .reduceMotion = [] { return false; },
            .openURL = [](const std::string&) {},
            .signOut = [] {},
        });
    }
    std::unique_ptr<WorkspaceCanvasViewModel> canvasOwner = makeCanvas();
    WorkspaceCanvasViewModel& canvas = *canvasOwner;
};

// A channel sync whose pulls wait while held: a refresh of the workspace runs until the test
// lets go. Let go, and the store's work ended, when it goes.
class HeldChannelSync final : public ChannelSyncing {
  public:
    void push(const Uuid&, const std::vector<WorkspaceMessage>&, std::stop_token) override {}
    std::vector<WorkspaceMessage> pull(const Uuid&, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        ++pulls_;
        changed_.notify_all();
        changed_.wait(lock, stop, [&] { return !hold_; });
        return {};
    }
    int pulls() {
        std::lock_guard lock(mutex_);
        return pulls_;
    }
    void hold(bool held) {
        std::lock_guard lock(mutex_);
        hold_ = held;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    int pulls_ = 0;
    bool hold_ = false;
};

struct HeldRefreshes {
    std::shared_ptr<WorkspaceStore> store;
    ManualMainExecutor& executor;
    std::shared_ptr<HeldChannelSync> sync = std::make_shared<HeldChannelSync>();
    HeldRefreshes(std::shared_ptr<WorkspaceStore> s, ManualMainExecutor& e)
        : store(std::move(s)), executor(e) {
        store->startChannelSync(sync, std::chrono::seconds(60));
        EXPECT_TRUE(executor.runUntil([&] { return sync->pulls() == 1; }));
        executor.runUntilIdle();
        sync->hold(true);
    }
    // The refresh's own pull has started and waits.
    bool started() {
        return executor.runUntil([&] { return sync->pulls() == 2; });
    }
    void release() { sync->hold(false); }
    ~HeldRefreshes() {
        sync->hold(false);
        store->tearDownTenantWork();
        joinAbandonedWorkers();
    }
};

// Every text looked up in any catalogue comes back in guillemets. Installed for its lifetime.
struct EveryLookupMarked final : QTranslator {
    EveryLookupMarked() { QCoreApplication::installTranslator(this); }
    ~EveryLookupMarked() override { QCoreApplication::removeTranslator(this); }
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        return QStringLiteral("\u00AB") + QString::fromUtf8(source) + QStringLiteral("\u00BB");
    }
};

// Only the "Preferences" caption of the account card goes through the translations; the theme
// row's title, "Sign Out", the update row and the fixed preferences' reasons are drawn as they
// are written, whatever language is installed.
TEST_F(CanvasRenders, TheAccountCardDrawsItsTitlesAndReasonsAsWritten) {
    const EveryLookupMarked marked;
    for (const auto& [staged, updateTitle] : {std::pair<std::optional<std::string>, const char*>{
                                                  "2.4.1", "Relaunch to update to 2.4.1"},
                                              {std::nullopt, "Check for Updates"}}) {
        updates.version = staged;
        // Made with the translation in place, as a card opened in that language would be.
        const auto owner = makeCanvas();
        capture(false, "qml/workspace_menu/AccountMenuCard.qml",
                {{"viewModel", QVariant::fromValue(owner->accountMenu())}}, {252, 520}, {},
                [&](QQuickWindow&, QQuickItem& root) {
                    QStringList texts;
                    QStringList reasons;
                    for (QQuickItem* item : testing_render::itemTree(&root)) {
                        if (!item->isVisible())
                            continue;
                        if (item->inherits("QQuickText"))
                            texts << item->property("text").toString();
                        // The fixed preferences' value chips, each with its reason.
                        if (QByteArrayView(item->metaObject()->className())
                                .startsWith("AccountMenuValueChip"))
                            reasons << item->property("unavailable").toString();
                    }
                    const std::string drawn = texts.join(" | ").toStdString();
                    EXPECT_TRUE(texts.contains(QStringLiteral("\u00ABPreferences\u00BB"))) << drawn;
                    for (const char* text : {"Theme", "Sign Out", updateTitle})
                        EXPECT_TRUE(texts.contains(QString::fromUtf8(text)))
                            << text << " in " << drawn;
                    EXPECT_EQ(reasons.join(" | ").toStdString(),
                              "Velnor is English-only for now. | The chat sits on the left; "
                              "moving it would change the approved workspace layout.");
                });
    }
}

TEST_F(CanvasRenders, TheCanvasViewsInEitherAppearance) {
    WorkspaceMember scout;
    scout.id = Uuid::random();
    scout.name = "Scout";
    scout.role = "Finds what the team needs, and says where it came from";
    scout.isAgent = true;
    scout.avatarStyle = WorkspaceMember::AvatarStyle::coral;
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        store->selectTab(WorkspaceTab::files);
        save(capture(dark, "qml/shell/WorkspaceDetailView.qml",
                     {{"canvas", QVariant::fromValue(&canvas)}}, {900, 600}, {},
                     expectReadable({shownText(canvas, "headerTitle")},
                                    "canvas-detail-column" + suffix)),
             "canvas-detail-column" + suffix);
        store->setPresentedAgentProfile(scout);
        save(capture(dark, "qml/passport/AgentProfileOverlay.qml",
                     {{"viewModel", QVariant::fromValue(canvas.profileOverlay())}}, {700, 560}, {},
                     expectReadable({"Scout", "Agent passport"}, "canvas-agent-profile" + suffix)),
             "canvas-agent-profile" + suffix);
        store->setPresentedAgentProfile(std::nullopt);
        save(capture(dark, "qml/shell/UpdateReadyCard.qml",
                     {{"viewModel", QVariant::fromValue(canvas.updateCard())}}, {236, 230}, {},
                     expectReadable({shownText(*canvas.updateCard(), "title")},
                                    "canvas-update-card" + suffix)),
             "canvas-update-card" + suffix);
        save(capture(dark, "qml/workspace_menu/AccountMenuCard.qml",
                     {{"viewModel", QVariant::fromValue(canvas.accountMenu())}}, {252, 520}, {},
                     expectReadable({shownText(*canvas.accountMenu(), "name"), "Sign Out"},
                                    "canvas-account-menu" + suffix)),
             "canvas-account-menu" + suffix);
    }
}

// The detail column's panel clips its page to its 24-point rounded corners: content laid over the
// whole page is not drawn in a corner, only inside the curve. (The software renderer, which draws
// no shaders, clips to the panel's box.)
TEST_F(CanvasRenders, TheDetailColumnClipsItsPageToTheRoundedCorners) {
    store->selectTab(WorkspaceTab::files);
    capture(false, "qml/shell/WorkspaceDetailView.qml", {{"canvas", QVariant::fromValue(&canvas)}},
            {900, 600}, {}, [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* panel = nullptr;
                for (QQuickItem* item : testing_render::itemTree(&root))
                    if (!panel && QByteArrayView(item->metaObject()->className())
                                      .startsWith("FloatingPanel"))
                        panel = item;
                ASSERT_NE(panel, nullptr);
                // The holder of the panel's content, the page's loader sits in.
                QQuickItem* holder = testing_render::itemNamed(panel, "floating-panel-content");
                ASSERT_NE(holder, nullptr);
                QQmlComponent cover(qmlEngine(&root));
                cover.setData("import QtQuick\nRectangle { anchors.fill: parent; z: 100; "
                              "color: \"red\" }",
                              QUrl());
                std::unique_ptr<QObject> made(cover.create());
                auto* red = qobject_cast<QQuickItem*>(made.get());
                ASSERT_NE(red, nullptr) << cover.errorString().toStdString();
                red->setParentItem(holder);
                QImage shot;
                const qreal ratio = window.devicePixelRatio();
                // Whether the cover is what is drawn at (x, y) of the panel.
                const auto at = [&](qreal x, qreal y) {
                    const QRgb pixel =
                        shot.pixel((panel->mapToScene(QPointF(x, y)) * ratio).toPoint());
                    return qRed(pixel) > 230 && qGreen(pixel) < 25 && qBlue(pixel) < 25;
                };
                const qreal w = panel->width();
                const qreal h = panel->height();
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    shot = window.grabWindow();
                    return at(w / 2, h / 2);
                })) << "the cover is not drawn";
                // Inside the curve, near each corner.
                for (const auto& [x, y] : {std::pair{12.0, 12.0}, {w - 12, 12.0}, {12.0, h - 12},
                                           {w - 12, h - 12}})
                    EXPECT_TRUE(at(x, y)) << x << ", " << y;
                if (!DesignTheme::drawsShaders())
                    return;
                // Outside the curve, in each corner.
                for (const auto& [x, y] : {std::pair{2.0, 2.0}, {w - 2, 2.0}, {2.0, h - 2},
                                           {w - 2, h - 2}})
                    EXPECT_FALSE(at(x, y)) << x << ", " << y;
            });
}

// "Relaunch" lifts off the card on a shadow of the accent colour: just below its capsule the
// card's own fill is tinted towards the accent, in either appearance.
TEST_F(CanvasRenders, TheRelaunchCapsuleCastsItsAccentShadow) {
    for (const bool dark : {false, true}) {
        capture(dark, "qml/shell/UpdateReadyCard.qml",
                {{"viewModel", QVariant::fromValue(canvas.updateCard())}}, {236, 230}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    QQuickItem* button = testing_render::itemNamed(&root, "update-ready-relaunch");
                    ASSERT_NE(button, nullptr);
                    const QImage shot = window.grabWindow();
                    const qreal ratio = shot.devicePixelRatio();
                    const QPointF below =
                        button->mapToScene({button->width() / 2, button->height() + 2});
                    const QPointF beside =
                        button->mapToScene({button->width() / 2, button->height() + 14});
                    const QColor shadowed = shot.pixelColor((below * ratio).toPoint());
                    const QColor card = shot.pixelColor((beside * ratio).toPoint());
                    // The accent is blue: the shadow adds blue against red.
                    EXPECT_GT((shadowed.blue() - shadowed.red()) - (card.blue() - card.red()), 6)
                        << (dark ? "dark" : "light") << " shadowed "
                        << shadowed.name().toStdString() << " card " << card.name().toStdString();
                });
    }
}

// "Relaunch" fills its capsule with the settings accent in the light appearance, and with the
// steadier blue white reads on in the dark one.
TEST_F(CanvasRenders, TheRelaunchCapsuleIsTheSettingsAccentInTheLightAppearance) {
    const struct {
        bool dark;
        QColor fill;
    } cases[] = {{false, QColor::fromRgbF(0.24f, 0.44f, 0.90f)},
                 {true, QColor::fromRgbF(0.22f, 0.42f, 0.86f)}};
    for (const auto& c : cases) {
        capture(c.dark, "qml/shell/UpdateReadyCard.qml",
                {{"viewModel", QVariant::fromValue(canvas.updateCard())}}, {236, 230}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    QQuickItem* button = testing_render::itemNamed(&root, "update-ready-relaunch");
                    ASSERT_NE(button, nullptr);
                    const QImage shot = window.grabWindow();
                    // Left of the centred word, clear of the rounded end.
                    const QPointF inside = button->mapToScene({24, button->height() / 2});
                    const QColor drawn =
                        shot.pixelColor((inside * shot.devicePixelRatio()).toPoint());
                    EXPECT_NEAR(drawn.red(), c.fill.red(), 2) << (c.dark ? "dark" : "light");
                    EXPECT_NEAR(drawn.green(), c.fill.green(), 2) << (c.dark ? "dark" : "light");
                    EXPECT_NEAR(drawn.blue(), c.fill.blue(), 2) << (c.dark ? "dark" : "light");
                });
    }
}

// The card is heard as what it draws, one by one: the title once, as plain text, the two lines
// under it and "Relaunch"; the card itself is no named group that says the title again.
TEST_F(CanvasRenders, TheUpdateCardIsHeardTextByTextWithItsTitleOnce) {
    const testing_workspace::ScreenReaderOn screenReader;
    UpdateReadyCardViewModel& card = *canvas.updateCard();
    capture(false, "qml/shell/UpdateReadyCard.qml", {{"viewModel", QVariant::fromValue(&card)}},
            {236, 230}, {}, [&](QQuickWindow& window, QQuickItem&) {
                std::map<QString, std::vector<QAccessible::Role>> heard;
                int groups = 0;
                testing_workspace::eachAccessible(
                    QAccessible::queryAccessibleInterface(&window),
                    [&](QAccessibleInterface& node) {
                        heard[node.text(QAccessible::Name)].push_back(node.role());
                        groups += node.role() == QAccessible::Grouping;
                    });
                EXPECT_EQ(groups, 0);
                const auto roles = [&](const char* property) {
                    return heard[shownText(card, property)];
                };
                using Roles = std::vector<QAccessible::Role>;
                EXPECT_EQ(roles("title"), Roles{QAccessible::StaticText}) << "heard once";
                EXPECT_EQ(roles("subtitle"), Roles{QAccessible::StaticText});
                EXPECT_EQ(roles("note"), Roles{QAccessible::StaticText});
                EXPECT_EQ(roles("relaunchTitle"), Roles{QAccessible::Button});
            });
}

// The card's fixed texts are looked up in the user's language, the title with the version as the
// updater gives it; a click on "Relaunch" dismisses the card and then asks for the install.
TEST_F(CanvasRenders, TheUpdateCardLooksUpItsTextsAndRelaunchDismissesThenInstalls) {
    const EveryLookupMarked marked;
    UpdateReadyCardViewModel& card = *canvas.updateCard();
    std::vector<std::string> order;
    QObject::connect(&card, &UpdateReadyCardViewModel::dismissed, [&] {
        order.push_back(updates.installs == 0 ? "dismissed" : "dismissed after the install");
    });
    capture(false, "qml/shell/UpdateReadyCard.qml", {{"viewModel", QVariant::fromValue(&card)}},
            {236, 230}, {}, [&](QQuickWindow& window, QQuickItem& root) {
                QStringList texts;
                for (QQuickItem* item : testing_render::itemTree(&root))
                    if (item->isVisible() && item->inherits("QQuickText"))
                        texts << item->property("text").toString();
                for (const char* text :
                     {"\u00ABVelnor 2.4.1 is ready\u00BB", "\u00ABRelaunch to apply\u00BB",
                      "\u00ABRelaunch\u00BB",
                      "\u00ABOr it installs the next time you quit Velnor.\u00BB"})
                    EXPECT_TRUE(texts.contains(QString::fromUtf8(text)))
                        << text << " in " << texts.join(" | ").toStdString();
                QQuickItem* button = testing_render::itemNamed(&root, "update-ready-relaunch");
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
                EXPECT_EQ(order, std::vector<std::string>{"dismissed"});
                EXPECT_EQ(updates.installs, 1);
            });
}

// A preference row keeps 8 points, a spacer of at least 8 and 8 more between its title and its
// control: a title too long for the rest is cut there.
TEST_F(CanvasRenders, APreferenceRowsTitleStopsTwentyFourPointsBeforeItsControl) {
    capture(false, "qml/workspace_menu/AccountPreferenceRow.qml",
            {{"title", QStringLiteral("Show the conversation list on the other side of the window")},
             {"width", 252}},
            {252, 32},
            [](QQuickItem& row) {
                // The control: a box of the theme switch's size, owned by the row (the list
                // places it but does not own it).
                auto* control = new QQuickItem;
                control->setParent(&row);
                control->setSize({82, 24});
                QQmlListReference(&row, "control").append(control);
            },
            [&](QQuickWindow&, QQuickItem& root) {
                QQuickItem* title = nullptr;
                for (QQuickItem* item : testing_render::itemTree(&root))
                    if (item->inherits("QQuickText"))
                        title = item;
                ASSERT_NE(title, nullptr);
                EXPECT_TRUE(title->property("truncated").toBool());
                const QRectF box = testing_render::boxIn(&root, title);
                EXPECT_EQ(box.left(), 14);
                EXPECT_NEAR(box.right(), 252 - 14 - 82 - 24, 0.5);
            });
}

// "Relaunch" is a plain-style button: held down, it keeps its size and strength.
TEST_F(CanvasRenders, TheRelaunchCapsuleKeepsItsLookWhilePressed) {
    capture(false, "qml/shell/UpdateReadyCard.qml",
            {{"viewModel", QVariant::fromValue(canvas.updateCard())}}, {236, 230}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* button = testing_render::itemNamed(&root, "update-ready-relaunch");
                ASSERT_NE(button, nullptr);
                const QPoint middle =
                    button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
                QTest::mousePress(&window, Qt::LeftButton, {}, middle);
                EXPECT_TRUE(button->property("pressed").toBool());
                EXPECT_EQ(button->property("pressFeedback"), QVariant(false));
                EXPECT_EQ(button->scale(), 1);
                EXPECT_EQ(button->opacity(), 1);
                QTest::mouseRelease(&window, Qt::LeftButton, {}, middle);
            });
}

// The toast is heard as what it shows, its text (the check has no name of its own): no alert
// element of its own, named by its message.
TEST_F(CanvasRenders, TheToastIsHeardByItsTextAndIsNoAlert) {
    const testing_workspace::ScreenReaderOn reader;
    capture(false, "qml/shell/ToastView.qml",
            {{"message", QStringLiteral("Workspace refreshed")}}, {400, 120}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                EXPECT_EQ(testing_workspace::countRole(
                              QAccessible::queryAccessibleInterface(&window),
                              QAccessible::AlertMessage),
                          0);
                if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&root)) {
                    EXPECT_EQ(face->text(QAccessible::Name), QString());
                }
                const auto heard =
                    testing_workspace::heardUnder(QAccessible::queryAccessibleInterface(&window));
                EXPECT_EQ(std::ranges::count(heard,
                                             std::pair{QAccessible::StaticText,
                                                       QStringLiteral("Workspace refreshed")}),
                          1);
            });
}

// Clicked, the button is disabled while the refresh runs, and "Refreshing…" is drawn under the
// pointer that clicked it; once the refresh ends, "Refresh workspace".
TEST_F(CanvasRenders, TheRefreshingButtonSaysSoUnderThePointer) {
    auto& refresh = *canvas.refreshButton();
    const auto shownTip = [](QQuickWindow& window, const QString& text) {
        for (auto* item : testing_render::itemTree(window.contentItem()))
            if (item->isVisible() && item->property("text").toString() == text)
                return true;
        return false;
    };
    capture(false, "qml/shell/WorkspaceRefreshButton.qml",
            {{"viewModel", QVariant::fromValue(&refresh)}}, {400, 240},
            [](QQuickItem& root) {
                root.setSize({34, 34});
                root.setPosition({40, 40});
            },
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* button = testing_render::itemNamed(&root, "workspace-refresh-button");
                ASSERT_NE(button, nullptr);
                HeldRefreshes held(store, executor);
                const QPoint centre = button->mapToScene({17, 17}).toPoint();
                QTest::mouseMove(&window, QPoint(300, 200));
                QTest::mouseMove(&window, centre);
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return shownTip(window, QStringLiteral("Refresh workspace")); }, 2000));
                QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
                ASSERT_TRUE(held.started());
                ASSERT_TRUE(refresh.isRefreshing());
                ASSERT_FALSE(button->isEnabled());
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return shownTip(window, QStringLiteral("Refreshing\u2026")); }, 2000))
                    << "no tooltip over the disabled button";
                save(window.grabWindow(), QStringLiteral("refresh-button-refreshing-tip"));
                held.release();
                ASSERT_TRUE(executor.runUntil([&] { return !refresh.isRefreshing(); }));
                ASSERT_TRUE(button->isEnabled());
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return shownTip(window, QStringLiteral("Refresh workspace")); }, 2000));
                QTest::mouseMove(&window, QPoint(300, 200));
            });
}

// When the refresh ends the icon eases on to its resting angle over 0.22 s, also where reduce
// motion was switched on while it turned.
TEST_F(CanvasRenders, TheRefreshIconEasesToRestAlsoUnderReducedMotion) {
    testing_render::SteppedAnimations animations;
    ManualClock clock;
    WorkspaceRefreshButtonViewModel refresh(store, clock);
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setReduceMotionOverride(QStringLiteral("off"));
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/shell/WorkspaceRefreshButton.qml")));
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"viewModel", QVariant::fromValue(&refresh)}}));
    auto* root = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    QQuickItem* icon = testing_render::itemNamed(root, "refresh-icon");
    ASSERT_NE(icon, nullptr);

    HeldRefreshes held(store, executor);
    refresh.refresh();
    ASSERT_TRUE(held.started());
    ASSERT_TRUE(refresh.spinning());
    clock.advance(std::chrono::milliseconds(500));
    refresh.tick();
    animations.driver.advanceBy(16);
    const double turned = icon->rotation();
    EXPECT_DOUBLE_EQ(turned, 200);  // 400 degrees a second, following the ticks
    appearance.setReduceMotionOverride(QStringLiteral("on"));
    held.release();
    ASSERT_TRUE(executor.runUntil([&] { return !refresh.isRefreshing(); }));
    const double rest = refresh.angle();
    ASSERT_GT(rest, turned);
    animations.driver.advanceBy(112);
    EXPECT_GT(icon->rotation(), turned) << "the icon did not move on";
    EXPECT_LT(icon->rotation(), rest) << "the icon snapped to rest";
    EXPECT_TRUE(animations.driver.advanceUntil([&] { return icon->rotation() == rest; }, 300));
}

// A click beside the card closes the overlay; a click on the card does not.
TEST_F(CanvasRenders, AClickBesideTheProfileCardClosesItAndOneOnTheCardDoesNot) {
    WorkspaceMember scout;
    scout.id = Uuid::random();
    scout.name = "Scout";
    scout.isAgent = true;
    store->setPresentedAgentProfile(scout);
    bool keptByCardClick = false;
    capture(false, "qml/passport/AgentProfileOverlay.qml",
            {{"viewModel", QVariant::fromValue(canvas.profileOverlay())}}, {700, 560}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(350, 280));
                keptByCardClick = store->presentedAgentProfile().has_value();
                QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 20));
            });
    EXPECT_TRUE(keptByCardClick);
    EXPECT_FALSE(store->presentedAgentProfile());
}

// The card lifts off the dimming on its shadow, and "Agent options", off while nothing backs it
// (also with the agent catalogue open), still says why under the pointer: a disabled button hears
// no hover of its own.
TEST_F(CanvasRenders, TheProfileCardCastsItsShadowAndItsOffOptionsSayWhyOnHover) {
    WorkspaceMember scout;
    scout.id = Uuid::random();
    scout.name = "Scout";
    scout.isAgent = true;
    store->setPresentedAgentProfile(scout);
    auto snapshot = CapabilitySnapshot::failClosed(std::nullopt);
    snapshot.entries[FeatureKey::agentCatalog] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    ASSERT_FALSE(canvas.profileOverlay()->optionsEnabled());
    ASSERT_EQ(canvas.profileOverlay()->optionsHelp(),
              "Agent options: Not available yet. This part of Velnor isn't finished. Nothing is "
              "stored yet.");
    for (const bool dark : {false, true})
        capture(
            dark, "qml/passport/AgentProfileOverlay.qml",
            {{"viewModel", QVariant::fromValue(canvas.profileOverlay())}}, {700, 620}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* card = nullptr;
                QQuickItem* options = nullptr;
                for (auto* item : testing_render::itemTree(&root)) {
                    if (item->objectName() == "agent-profile-card")
                        card = item;
                    if (item->objectName() == "agent-profile-options")
                        options = item;
                }
                ASSERT_NE(card, nullptr);
                ASSERT_NE(options, nullptr);
                EXPECT_FALSE(options->isEnabled());
                EXPECT_NEAR(options->opacity(), 0.45, 0.001);
                // Heard as the unavailable rule says: no button, the reason without its feature.
                auto* spoken = QAccessible::queryAccessibleInterface(options);
                ASSERT_NE(spoken, nullptr);
                EXPECT_NE(spoken->role(), QAccessible::Button);
                EXPECT_EQ(spoken->text(QAccessible::Description),
                          "Not available yet. This part of Velnor isn't finished. Nothing is "
                          "stored yet.");
                // The kit's own unavailable rule, given the reason's hint as it is made.
                EXPECT_TRUE(options->property("unavailable").toBool());
                EXPECT_EQ(options->property("unavailableHint").toString(),
                          canvas.profileOverlay()->optionsHint());
                const QImage shot = window.grabWindow();
                const qreal ratio = shot.devicePixelRatio();
                const auto at = [&](QPointF point) {
                    return shot.pixelColor((point * ratio).toPoint());
                };
                const QColor below = at(card->mapToScene({card->width() / 2, card->height() + 6}));
                const QColor dimming = at({8, 8});
                EXPECT_LT(below.lightness(), dimming.lightness())
                    << (dark ? "dark" : "light") << ": no shadow under the card";

                QTest::mouseMove(&window, options->mapToScene({15, 15}).toPoint());
                const QString help = canvas.profileOverlay()->optionsHelp();
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        for (auto* item : testing_render::itemTree(window.contentItem()))
                            if (item->isVisible() && item->property("text").toString() == help)
                                return true;
                        return false;
                    },
                    2000))
                    << "no explanation on hover";
                QTest::mouseMove(&window, QPoint(5, 5));
            });
}

// The toast as the window draws it, in either appearance: a confirmation after the green check,
// a failure after the warning sign in the failure colour. The sign's pixels are looked at, not
// only the name it was given.
TEST_F(CanvasRenders, AFailureToastWearsTheWarningSignAndAConfirmationTheCheck) {
    InMemoryUserDefaults defaults;
    MainFrameViewModel frame(store);
    ChannelSidebarViewModel sidebar(store);
    ConversationViewModel conversation(store);
    IconRailViewModel rail(store);
    DesktopPromptsViewModel prompts;
    ScreenWindowPlacement placement;
    ShellViewModel shell(store, prompts, updates, placement);
    const QVariantMap properties{{"mainFrame", QVariant::fromValue(&frame)},
                                 {"sidebar", QVariant::fromValue(&sidebar)},
                                 {"conversation", QVariant::fromValue(&conversation)},
                                 {"rail", QVariant::fromValue(&rail)},
                                 {"shell", QVariant::fromValue(&shell)}};
    const struct {
        const char* name;
        ToastTone tone;
        const char* symbol;
    } cases[] = {{"confirmation", ToastTone::confirmation, "checkmark.circle.fill"},
                 {"failure", ToastTone::failure, "exclamationmark.triangle.fill"}};
    for (const bool dark : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            // The last one has had its time: a confirmation never takes a failure's place.
            executor.advance(std::chrono::seconds(30));
            store->showToast(std::string("Toast: ") + c.name, c.tone);
            QColor drawn, expected;
            QString name;
            const QImage image = capture(
                dark, "qml/shell/WorkspaceScene.qml", properties, {1100, 760}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    auto* symbol = root.findChild<QQuickItem*>("toastSymbol");
                    ASSERT_TRUE(symbol);
                    name = symbol->property("name").toString();
                    expected = symbol->property("color").value<QColor>();
                    const QImage picture = window.grabWindow();
                    const qreal ratio = picture.devicePixelRatio();
                    const QRect area =
                        QRectF(symbol->mapRectToScene(symbol->boundingRect()).topLeft() * ratio,
                               symbol->mapRectToScene(symbol->boundingRect()).size() * ratio)
                            .toAlignedRect()
                            .intersected(picture.rect());
                    // The most colourful pixel of the sign is its ink.
                    int best = -1;
                    for (int y = area.top(); y <= area.bottom(); ++y)
                        for (int x = area.left(); x <= area.right(); ++x) {
                            const QColor pixel = picture.pixelColor(x, y);
                            if (pixel.hsvSaturation() > best) {
                                best = pixel.hsvSaturation();
                                drawn = pixel;
                            }
                        }
                });
            save(image, QStringLiteral("toast-%1-%2").arg(c.name, dark ? "dark" : "light"));
            EXPECT_EQ(name, c.symbol);
            // Red for a failure, green for a confirmation, as the theme gives them.
            const int hue = expected.hsvHue();
            if (c.tone == ToastTone::failure)
                EXPECT_TRUE(hue <= 30 || hue >= 340) << hue;
            else
                EXPECT_TRUE(hue >= 70 && hue <= 160) << hue;
            ASSERT_TRUE(drawn.isValid());
            const int hueApart = std::abs(drawn.hsvHue() - expected.hsvHue());
            EXPECT_LT(std::min(hueApart, 360 - hueApart), 25)
                << "drawn " << drawn.name().toStdString() << ", wanted "
                << expected.name().toStdString();
            EXPECT_GT(drawn.hsvSaturation(), 80);
        }
}

}  // namespace
}  // namespace velnor
