// The template gallery on screen: a room drawn in the light and the dark appearance, narrow and
// widened on a scene full of source cards, tables and task chips, its texts readable on their
// surfaces; the row list under the model tester; the gallery driven by keyboard alone: switch
// templates with Tab and Return, start a space, and find it in the sidebar; and the rooms dragged
// and pressed with the pointer.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

#include <QtQuickTest/quicktest.h>
#include <QAbstractItemModelTester>
#include <QFontMetricsF>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "core/platform/storage/user_defaults.h"
#include "core/services/templates/onboarding_template_catalog.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/build_slowdown.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/onboarding/onboarding_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

struct OnboardingRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    OnboardingViewModel gallery{{WorkspaceOnboardingStore::over(store), {}}};
    QAbstractItemModelTester rowsTester{gallery.chatRows(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Still pictures: no room is caught moving.
    QVariantMap properties() {
        return {{"viewModel", QVariant::fromValue(&gallery)}, {"motion", false}};
    }
    // The first template's room alone, in front, in plain red and blue tints: `check` gets the
    // room and its conversation's list.
    void withFrontRoom(const std::function<void(QQuickItem& root, QQuickItem& chat)>& check) {
        store->setOnboardingPresented(true);
        gallery.selectTemplate(0);
        const QVariantMap card{{"viewModel", QVariant::fromValue(&gallery)},
                               {"roomIndex", 0},
                               {"interactive", true},
                               {"tintBase", QColor(Qt::red)},
                               {"tintSecondary", QColor(Qt::blue)}};
        capture(false, "qml/onboarding/TemplateWorkspaceCard.qml", card, {1000, 640}, {},
                [&](QQuickWindow&, QQuickItem& root) {
                    auto* chat = named(root, QStringLiteral("chat-rows"));
                    ASSERT_NE(chat, nullptr);
                    check(root, *chat);
                });
    }

    // The gallery in a window of its own, drawn on `appearance`, for the tests that change the
    // appearance or step the clock while it shows (a stepped clock is made before this).
    struct Shown {
        QQmlEngine engine;
        QQuickWindow window;
        std::unique_ptr<QObject> view;
        QQuickItem* root = nullptr;
        ~Shown() {
            view.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    std::unique_ptr<Shown> show(AppearanceController& appearance) {
        auto shown = std::make_unique<Shown>();
        DesignTheme::attach(shown->engine, appearance);
        shown->window.resize(1400, 900);
        QQmlComponent component(
            &shown->engine,
            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/onboarding/OnboardingView.qml")));
        shown->view.reset(
            component.createWithInitialProperties({{"viewModel", QVariant::fromValue(&gallery)}}));
        shown->root = qobject_cast<QQuickItem*>(shown->view.get());
        if (!shown->root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return shown;
        }
        shown->root->setParentItem(shown->window.contentItem());
        shown->root->setSize(shown->window.size());
        shown->window.show();
        if (!QTest::qWaitForWindowExposed(&shown->window))
            ADD_FAILURE() << "the gallery's window was never exposed";
        return shown;
    }

    // The first shown item of that name, a Repeater's included.
    static QQuickItem* named(QQuickItem& root, const QString& name) {
        return testing_render::itemNamed(&root, name, true);
    }
    // The whole gallery with its motion, the first room in front; `animations`, made before the
    // window, keep its clock.
    void withMovingGallery(const std::function<void(QQuickWindow&, QQuickItem&)>& check) {
        store->setOnboardingPresented(true);
        gallery.selectTemplate(0);
        auto moving = properties();
        moving["motion"] = true;
        capture(false, "qml/onboarding/OnboardingView.qml", moving, {1400, 900}, {}, check);
    }

    // Every shown item of that name.
    static std::vector<QQuickItem*> allNamed(QQuickItem& root, const QString& name) {
        std::vector<QQuickItem*> out;
        for (auto* item : testing_render::shownStartingWith(&root, name))
            if (item->objectName() == name)
                out.push_back(item);
        return out;
    }

    // Whether `animations` keeps the clock: OpenGL's threaded render loop of a later test in the
    // process keeps the animations to its own driver, and a change is then followed on its clock.
    static bool stepsTheClock(testing_render::SteppedAnimations& animations) {
        const int pulseAt = animations.pulse.currentTime();
        animations.driver.advanceBy(64);
        return (animations.pulse.currentTime() - pulseAt + 1000) % 1000 >= 48;
    }
    static bool until(bool stepped, testing_render::SteppedAnimations& animations,
                      const std::function<bool()>& done) {
        return stepped ? animations.driver.advanceUntil(done)
                       : QTest::qWaitFor(done, 2000 * test_timing::kSlowdown);
    }
    static bool partly(qreal value, qreal low, qreal high) { return value > low && value < high; }
    static qreal offsetOf(QQuickItem* list) { return list->property("offsetY").toReal(); }
    // A press in the middle of `item`, as the user makes it.
    static void click(QQuickWindow& window, QQuickItem* item) {
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    }

    // Generated avatars paint once shown: the picture waits for every visible one.
    static std::function<void(QQuickWindow&, QQuickItem&)> painted(
        std::function<void(QQuickWindow&, QQuickItem&)> then) {
        return [then](QQuickWindow& window, QQuickItem& root) {
            const std::function<bool(QQuickItem*)> allDrawn = [&](QQuickItem* item) {
                if (!item->isVisible())
                    return true;
                if (item->property("drawn").isValid() && !item->property("drawn").toBool())
                    return false;
                for (auto* child : item->childItems())
                    if (!allDrawn(child))
                        return false;
                return true;
            };
            EXPECT_TRUE(QTest::qWaitFor([&] { return allDrawn(&root); }, 3000))
                << "avatars still unpainted";
            then(window, root);
        };
    }

    // Tabs until `name` has the focus. Each step first lets the scene lay out what the last key
    // changed (a list makes its rows as it lays out, a room brings its controls), as a frame
    // would before the user's next key: however fast frames come, the walk meets the same chain.
    static ::testing::AssertionResult tabTo(QQuickWindow& window, const QString& name,
                                            int limit = 60) {
        const auto focusedName = [&] {
            return window.activeFocusItem() ? window.activeFocusItem()->objectName()
                                            : QStringLiteral("<nothing>");
        };
        for (int i = 0; i <= limit; ++i) {
            if (!QQuickTest::qWaitForPolish(&window))
                return ::testing::AssertionFailure() << "the scene never finished laying out";
            if (focusedName() == name)
                return ::testing::AssertionSuccess();
            if (i < limit)
                QTest::keyClick(&window, Qt::Key_Tab);
        }
        return ::testing::AssertionFailure()
               << limit << " Tabs never reached " << name.toStdString() << "; the focus is on "
               << focusedName().toStdString();
    }
};

TEST_F(OnboardingRenders, RoomsInLightAndDark) {
    store->setOnboardingPresented(true);
    const auto& catalogue = OnboardingTemplateCatalog::all();
    const auto& first = catalogue.front();
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        gallery.selectTemplate(0);
        save(capture(dark, "qml/onboarding/OnboardingView.qml", properties(), {1400, 900}, {},
                     painted(expectReadable({QString::fromStdString(first.displayTitle),
                                             QStringLiteral("Start this space"),
                                             gallery.peopleText()},
                                            "onboarding" + suffix))),
             "onboarding" + suffix);

        // The e-commerce room, widened on a purchase order: source cards, tables, chips.
        gallery.selectTemplate(2);
        gallery.pickChannel(QStringLiteral("shop-po-1048"));
        gallery.endDrag(-80, 0);
        ASSERT_TRUE(gallery.immersed());
        save(capture(dark, "qml/onboarding/OnboardingView.qml", properties(), {1400, 900}, {},
                     painted(expectReadable({QStringLiteral("Start this space")},
                                            "onboarding-immersed" + suffix))),
             "onboarding-immersed" + suffix);

        // The source card keeps its light surface; its texts read on it in either appearance.
        const QVariantMap card{
            {"viewModel", QVariant::fromValue(&gallery)},
            {"kicker", "INBOUND EMAIL"},
            {"kickerSymbol", "envelope"},
            {"timestamp", "9:41 AM"},
            {"title", "Supplier moved the ship date"},
            {"provenance", "From orders@supplier.test"},
            {"headerLabels", QStringList{"To"}},
            {"headerValues", QStringList{"Purchasing"}},
            {"body", "The shipment slips by six days."},
            {"metaLabels", QStringList{"DUE"}},
            {"metaValues", QStringList{"Friday"}},
            {"tag", "Evidence"},
        };
        const auto readable = expectReadable({"Supplier moved the ship date", "The shipment slips",
                                              "From orders@supplier.test", "9:41 AM"},
                                             "source-card" + suffix, 4.5);
        save(capture(dark, "qml/onboarding/SourceCardView.qml", card, {640, 260}, {},
                     [&](QQuickWindow& window, QQuickItem& root) {
                         readable(window, root);
                         // The tag is a frosted chip of the appearance on the card's surface,
                         // in the appearance's secondary text, outlined as the card is.
                         auto* tag = named(root, QStringLiteral("source-card-tag"));
                         auto* tagText = named(root, QStringLiteral("source-card-tag-text"));
                         ASSERT_TRUE(tag && tagText);
                         const auto theme = [&](const char* expression) {
                             QQmlExpression e(qmlContext(&root), &root,
                                              QString::fromLatin1(expression));
                             return e.evaluate().value<QColor>();
                         };
                         const auto colour = [](QObject* item) {
                             return item->property("color").value<QColor>().rgba();
                         };
                         EXPECT_EQ(colour(tag), theme("Theme.current.frost(0.7)").rgba());
                         EXPECT_EQ(colour(tagText), theme("Theme.secondaryText").rgba());
                         QQuickItem* outline = nullptr;
                         for (QQuickItem* child : tag->childItems())
                             if (QByteArray(child->metaObject()->className())
                                     .startsWith("RoundedBox"))
                                 outline = child;
                         ASSERT_NE(outline, nullptr);
                         EXPECT_EQ(outline->property("borderColor").value<QColor>().rgba(),
                                   gallery.cardStroke().rgba());
                         EXPECT_EQ(tag->height(), 22);
                         EXPECT_EQ(tag->property("radius").toReal(), 6);
                     }),
             "source-card" + suffix);
    }
}

TEST_F(OnboardingRenders, KeyboardSwitchesTemplatesAndStartsASpaceTheSidebarLists) {
    ChannelSidebarViewModel sidebar(store);
    store->setOnboardingPresented(true);
    const auto& catalogue = OnboardingTemplateCatalog::all();
    capture(
        false, "qml/onboarding/OnboardingView.qml", properties(), {1400, 900}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            root.forceActiveFocus();

            const QString hiring = QString::fromStdString("pill:" + catalogue[5].id);
            ASSERT_TRUE(tabTo(window, hiring));
            QTest::keyClick(&window, Qt::Key_Space);
            EXPECT_EQ(gallery.selectedIndex(), 5);
            ASSERT_TRUE(tabTo(window, QString::fromStdString("pill:" + catalogue[1].id)));
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_EQ(gallery.selectedIndex(), 1);

            // A channel row of the room in front, then the start pill it brings.
            std::string other;
            for (const auto& row : gallery.treeRows())
                if (row.pickable && row.id.toStdString() != catalogue[1].defaultChannelID)
                    other = row.id.toStdString();
            ASSERT_FALSE(other.empty());
            ASSERT_TRUE(tabTo(window, QString::fromStdString("tree:" + other)));
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_TRUE(gallery.immersed());
            // The pill fades in, and only a shown pill is a Tab stop: a person tabs to it
            // once it is there. Key presses alone let no frame pass, and the software
            // renderer's animations advance by frames.
            auto* pill = root.findChild<QQuickItem*>(QStringLiteral("start-pill"));
            ASSERT_NE(pill, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return pill->isVisible() && pill->isEnabled(); }));
            ASSERT_TRUE(tabTo(window, QStringLiteral("start-pill")));
            QTest::keyClick(&window, Qt::Key_Return);
        });
    EXPECT_FALSE(store->state().isOnboardingPresented);
    EXPECT_EQ(store->activeSpace().name, catalogue[1].displayTitle);
    // The new space's default channel is selected, and the sidebar lists it as selected.
    const auto* selected = store->selectedChannel();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->spaceID, store->activeSpace().id);
    bool listed = false;
    for (const auto& row : sidebar.model().rows())
        listed = listed || (row.id == selected->id && row.isSelected);
    EXPECT_TRUE(listed);
}

// The rooms by pointer, through the gallery's own handlers: the front room dragged to the left
// widens, dragged back to the right narrows, a drag too short or mostly upright does neither, and
// a press on a neighbouring room brings it in front.
TEST_F(OnboardingRenders, ARoomDraggedSidewaysWidensAndNarrowsAndANeighbourComesInFront) {
    store->setOnboardingPresented(true);
    const auto& catalogue = OnboardingTemplateCatalog::all();
    gallery.selectTemplate(0);
    capture(
        false, "qml/onboarding/OnboardingView.qml", properties(), {1400, 900}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            // The middle of the part of a room inside the window.
            const auto centreOf = [&](const std::string& id) {
                // A Repeater's room: an item of the gallery, not an object of the view.
                auto* room =
                    testing_render::itemNamed(&root, QString::fromStdString("room:" + id), true);
                EXPECT_NE(room, nullptr) << id;
                const QRectF shown = room ? room->mapRectToScene(room->boundingRect()) &
                                                QRectF(QPointF(0, 0), QSizeF(window.size()))
                                          : QRectF();
                return shown.center().toPoint();
            };
            // Moves reach the scene once per frame: one frame for each step.
            const auto drag = [&](QPoint by) {
                const QPoint from = centreOf(catalogue[0].id);
                QTest::mousePress(&window, Qt::LeftButton, {}, from);
                for (int step = 1; step <= 8; ++step) {
                    QTest::mouseMove(&window, from + by * step / 8);
                    QTest::qWait(20);
                }
                QTest::mouseRelease(&window, Qt::LeftButton, {}, from + by);
                QTest::qWait(20);
            };
            struct Case {
                QPoint by;
                bool immersed;
            };
            for (const auto& c : std::vector<Case>{
                     {{-30, 0}, false}, {{-160, 0}, true}, {{160, 200}, true}, {{160, 0}, false}}) {
                drag(c.by);
                EXPECT_EQ(gallery.immersed(), c.immersed) << c.by.x() << "," << c.by.y();
            }
            QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(catalogue[1].id));
            EXPECT_EQ(gallery.selectedIndex(), 1);
        });
}

// No template: the plain welcome, whose "Get started" ends onboarding with the first-run toast.
TEST_F(OnboardingRenders, TheWelcomeWithoutTemplates) {
    const std::vector<OnboardingTemplate> none;
    OnboardingViewModel welcome{
        {WorkspaceOnboardingStore::over(store), [&]() -> const auto& {return none;
}
}  // namespace
};  // namespace velnor
store->setOnboardingPresented(true);
save(capture(false, "qml/onboarding/OnboardingView.qml",
             {{"viewModel", QVariant::fromValue(&welcome)}, {"motion", false}}, {1400, 900}, {},
             [&](QQuickWindow& window, QQuickItem& root) {
                 expectReadable({"See what's possible", "Get started", "Skip"},
                                "onboarding-welcome")(window, root);
                 window.requestActivate();
                 ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                 root.forceActiveFocus();
                 ASSERT_TRUE(tabTo(window, QStringLiteral("get-started")));
                 QTest::keyClick(&window, Qt::Key_Space);
             }),
     "onboarding-welcome");
EXPECT_FALSE(store->state().isOnboardingPresented);
EXPECT_EQ(store->toastMessage(), "Workspace ready");
}

// The pill row is wider than the window: whichever way a template is chosen, by its card at the
// right edge too, its pill is scrolled into the row's view, and the chevrons say what lies past
// either end.
TEST_F(OnboardingRenders, TheChosenTemplatesPillIsAlwaysInView) {
    store->setOnboardingPresented(true);
    const auto& catalogue = OnboardingTemplateCatalog::all();
    capture(false, "qml/onboarding/OnboardingView.qml", properties(), {1400, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                auto* row = root.findChild<QQuickItem*>(QStringLiteral("template-pills"));
                auto* forward =
                    root.findChild<QQuickItem*>(QStringLiteral("template-pills-forward"));
                ASSERT_NE(row, nullptr);
                ASSERT_NE(forward, nullptr);
                ASSERT_GT(row->property("contentWidth").toReal(), row->width())
                    << "the row overflows at this width";
                EXPECT_TRUE(forward->isVisible());
                for (std::size_t i = catalogue.size() - 3; i < catalogue.size(); ++i) {
                    gallery.activateRoom(static_cast<int>(i));  // the card beside the front one
                    QTest::qWait(10);
                    // A Repeater's pill: an item of the row, not an object of the view.
                    QQuickItem* pill = nullptr;
                    std::vector<QQuickItem*> pending{row};
                    const QString name = QString::fromStdString("pill:" + catalogue[i].id);
                    while (!pending.empty() && !pill) {
                        QQuickItem* at = pending.back();
                        pending.pop_back();
                        if (at->objectName() == name)
                            pill = at;
                        for (QQuickItem* child : at->childItems())
                            pending.push_back(child);
                    }
                    ASSERT_NE(pill, nullptr) << catalogue[i].id;
                    const QRectF shown = pill->mapRectToItem(row, pill->boundingRect());
                    EXPECT_GE(shown.left(), -0.5) << catalogue[i].id;
                    EXPECT_LE(shown.right(), row->width() + 0.5) << catalogue[i].id;
                }
                EXPECT_FALSE(forward->isVisible()) << "at the row's end";
            });
}

// A room's tint leans from the top-leading corner to the bottom centre: along the top edge it
// already changes, where bands running straight down would not.
TEST_F(OnboardingRenders, TheRoomTintLeansAcrossTheCard) {
    gallery.selectTemplate(0);
    const QVariantMap card{{"viewModel", QVariant::fromValue(&gallery)},
                           {"roomIndex", 0},
                           {"interactive", false},
                           {"motion", false},
                           {"tintBase", QColor(Qt::red)},
                           {"tintSecondary", QColor(Qt::blue)}};
    const QImage image =
        capture(false, "qml/onboarding/TemplateWorkspaceCard.qml", card, {800, 500});
    ASSERT_FALSE(image.isNull());
    const qreal ratio = image.devicePixelRatio();
    const auto at = [&](int x, int y) {
        return QColor(image.pixel(int(x * ratio), int(y * ratio)));
    };
    const QColor topLeading = at(40, 30), topTrailing = at(760, 30);
    EXPECT_GT(topLeading.red() - topTrailing.red(), 20)
        << topLeading.name().toStdString() << " " << topTrailing.name().toStdString();
    // The bottom centre is the gradient's end: the faint frost, no red left.
    EXPECT_LT(at(400, 480).red() - at(400, 480).blue(), 10);
}

// Picking another channel replaces the conversation: the new one fades in rising the last 6
// points into place while the one it replaces, still drawn with its own rows and title, fades out
// sinking 6 points; then only the new one is left, opened at its top. Frame by frame, from a busy
// channel to a quiet one, so that what the old rows drew shows apart from the new rows.
TEST_F(OnboardingRenders, APickedChannelComesInAsTheOldConversationLeaves) {
    testing_render::SteppedAnimations animations;
    auto& frames = animations.driver;
    withFrontRoom([&](QQuickItem& root, QQuickItem&) {
        auto* window = root.window();
        const auto& front = OnboardingTemplateCatalog::all().front();
        QString busiest, quietest;
        std::size_t most = 0, fewest = SIZE_MAX;
        for (const auto& row : gallery.treeRows()) {
            if (!row.pickable)
                continue;
            const std::size_t rows = front.channel(row.id.toStdString())->rows.size();
            if (rows > most)
                most = rows, busiest = row.id;
            if (rows < fewest)
                fewest = rows, quietest = row.id;
        }
        ASSERT_GT(most, fewest + 2);
        const auto shown = [&](const char* name) { return named(root, QString::fromLatin1(name)); };
        const auto offset = offsetOf;
        const bool stepped = stepsTheClock(animations);
        const auto settle = [&] {
            return until(stepped, animations,
                         [&] {
                             auto* list = shown("chat-rows");
                             return list && !shown("chat-rows-leaving") && list->opacity() == 1 &&
                                    offset(list) == 0;
                         }) &&
                   QQuickTest::qWaitForPolish(window);
        };
        const auto titleTop = [&] {
            auto* title = shown("chat-title");
            return title ? title->mapToItem(shown("chat-rows"), QPointF(0, 0)).y() : -1.0;
        };

        gallery.pickChannel(busiest);
        ASSERT_TRUE(settle()) << "the busy conversation never settled";
        const qreal firstTop = titleTop();
        EXPECT_GE(firstTop, 30.0);
        const QString oldTitle = gallery.conversationTitle();
        const QImage before = window->grabWindow();

        gallery.pickChannel(quietest);
        // Stepped, about halfway; on the render loop's clock, whatever frame comes between.
        const qreal slack = stepped ? 0.15 : 0;
        const auto halfway = [&] {
            auto* leaving = shown("chat-rows-leaving");
            auto* coming = shown("chat-rows");
            return leaving && coming && partly(leaving->opacity(), slack, 1 - slack) &&
                   partly(offset(leaving), slack * 6, 6 - slack * 6) &&
                   partly(coming->opacity(), slack, 1 - slack) &&
                   partly(offset(coming), slack * 6, 6 - slack * 6);
        };
        if (stepped)
            frames.advanceBy(128);  // about half of the 0.28 s change
        EXPECT_TRUE(stepped ? halfway() : QTest::qWaitFor(halfway, 2000 * test_timing::kSlowdown))
            << "mid-change the old conversation fades out sinking as the new one fades in rising";
        auto* leaving = shown("chat-rows-leaving");
        ASSERT_NE(leaving, nullptr) << "the old conversation vanished at once";
        ASSERT_NE(shown("chat-title-leaving"), nullptr);
        EXPECT_EQ(shown("chat-title-leaving")->property("text").toString(), oldTitle);
        EXPECT_GT(leaving->property("count").toInt(), 2) << "the old rows are kept while leaving";
        const QImage middle = window->grabWindow();
        save(middle, "onboarding-channel-change");
        // The list is gone once it has left.
        const QRect panel = leaving->mapRectToScene(leaving->boundingRect()).toRect();

        ASSERT_TRUE(settle()) << "the old conversation never left";
        EXPECT_EQ(titleTop(), firstTop) << "the new conversation opens scrolled";
        if (!stepped)
            return;  // the picture mid-change is of a moment the clock has passed
        const QImage after = window->grabWindow();

        // Where the old rows had ink and the new ones have none, the picture mid-change still
        // shows them, lighter.
        using testing_render::luminance;
        const qreal ratio = window->devicePixelRatio();
        int oldInk = 0, stillDrawn = 0;
        for (int y = panel.top(); y < panel.bottom(); ++y)
            for (int x = panel.left(); x < panel.right(); ++x) {
                const QPoint at(int(x * ratio), int(y * ratio));
                const double bare = luminance(after.pixel(at));
                if (luminance(before.pixel(at)) > bare - 0.3)
                    continue;
                ++oldInk;
                if (luminance(middle.pixel(at)) < bare - 0.05)
                    ++stillDrawn;
            }
        ASSERT_GT(oldInk, 500);
        EXPECT_GT(stillDrawn, oldInk / 4) << stillDrawn << " of " << oldInk;
    });
}

// Picks quicker than the change, made on the tree's rows: each conversation that leaves goes its
// whole way out on its own, and each one that comes starts from nothing, 6 points down, whatever
// is still leaving.
TEST_F(OnboardingRenders, PicksQuickerThanTheChangeLetEachConversationGoItsOwnWay) {
    testing_render::SteppedAnimations animations;
    withFrontRoom([&](QQuickItem& root, QQuickItem&) {
        auto& window = *root.window();
        QStringList picks;
        for (const auto& row : gallery.treeRows())
            if (row.pickable && !row.selected && picks.size() < 3)
                picks << row.id;
        ASSERT_EQ(picks.size(), 3);
        const bool stepped = stepsTheClock(animations);
        const auto row = [&](const QString& id) { return named(root, "tree:" + id); };
        const auto leavingTitled = [&](const QString& title) -> QQuickItem* {
            for (auto* list : allNamed(root, QStringLiteral("chat-rows-leaving"))) {
                auto* heading =
                    testing_render::itemNamed(list, QStringLiteral("chat-title-leaving"));
                if (heading && heading->property("text").toString() == title)
                    return list;
            }
            return nullptr;
        };

        click(window, row(picks[0]));
        ASSERT_TRUE(until(stepped, animations, [&] {
            auto* list = named(root, QStringLiteral("chat-rows"));
            return list && allNamed(root, QStringLiteral("chat-rows-leaving")).empty() &&
                   list->opacity() == 1 && offsetOf(list) == 0;
        }));
        const QString firstTitle = gallery.conversationTitle();
        const int firstRows = named(root, QStringLiteral("chat-rows"))->property("count").toInt();

        click(window, row(picks[1]));
        EXPECT_EQ(gallery.conversationKey().section('/', 1), picks[1]);
        if (stepped)
            animations.driver.advanceBy(96);  // a third of the way
        QQuickItem* first = leavingTitled(firstTitle);
        ASSERT_NE(first, nullptr);
        const qreal firstOpacity = first->opacity();

        click(window, row(picks[2]));
        EXPECT_EQ(gallery.conversationKey().section('/', 1), picks[2]);
        // Not drawn yet: fully transparent.
        auto* coming = testing_render::itemNamed(&root, QStringLiteral("chat-rows"));
        ASSERT_NE(coming, nullptr);
        // On the render loop's clock a frame or two may have passed since the press.
        const qreal passed = stepped ? 0.02 : 0.2;
        EXPECT_LT(coming->opacity(), passed) << "the new conversation starts from nothing";
        EXPECT_GT(offsetOf(coming), 6 - 6 * passed) << "the new conversation starts 6 points down";
        EXPECT_EQ(allNamed(root, QStringLiteral("chat-rows-leaving")).size(), 2u)
            << "both replaced conversations are leaving";
        ASSERT_EQ(leavingTitled(firstTitle), first) << "the conversation of two picks ago vanished";
        EXPECT_LE(first->opacity(), firstOpacity + 0.01) << "it goes on from where it was";
        if (stepped) {
            EXPECT_NEAR(first->opacity(), firstOpacity, 0.01);
        }
        EXPECT_EQ(first->property("count").toInt(), firstRows) << "it keeps its rows while leaving";

        if (stepped) {
            animations.driver.advanceBy(96);
            EXPECT_TRUE(partly(first->opacity(), 0, firstOpacity)) << first->opacity();
            EXPECT_TRUE(partly(offsetOf(first), 0, 6)) << offsetOf(first);
            EXPECT_TRUE(partly(coming->opacity(), 0, 0.6)) << coming->opacity();
            save(window.grabWindow(), "onboarding-quick-picks");
        }
        ASSERT_TRUE(until(stepped, animations, [&] {
            return allNamed(root, QStringLiteral("chat-rows-leaving")).empty() &&
                   coming->opacity() == 1 && offsetOf(coming) == 0;
        })) << "the replaced conversations never left";
        EXPECT_EQ(allNamed(root, QStringLiteral("chat-rows")).size(), 1u);
    });
}

// A conversation title longer than the column wraps onto more lines, whole, and the first row
// comes below its last line.
TEST_F(OnboardingRenders, ALongConversationTitleWrapsWhole) {
    // Made before the window: under OpenGL the render loop then leaves the animations of the
    // tests after this one to their own clocks.
    testing_render::SteppedAnimations animations;
    std::vector<OnboardingTemplate> templates{OnboardingTemplateCatalog::all().front()};
    const std::string longTitle =
        "Weekly operations review with the regional leads, the supplier escalations still open "
        "from last quarter, and every follow-up the finance team asked us to settle by Friday";
    const std::function<bool(std::vector<OnboardingChannel>&)> retitle =
        [&](std::vector<OnboardingChannel>& nodes) {
            for (auto& node : nodes) {
                if (node.id == templates.front().defaultChannelID) {
                    node.chatTitle = longTitle;
                    return true;
                }
                if (retitle(node.children))
                    return true;
            }
            return false;
        };
    ASSERT_TRUE(retitle(templates.front().channels));
    OnboardingViewModel room{{WorkspaceOnboardingStore::over(store),
                              [&]() -> const auto& { return templates; }}};
    store->setOnboardingPresented(true);
    room.selectTemplate(0);
    const QVariantMap card{{"viewModel", QVariant::fromValue(&room)},
                           {"roomIndex", 0},
                           {"interactive", true},
                           {"motion", false},
                           {"tintBase", QColor(Qt::red)},
                           {"tintSecondary", QColor(Qt::blue)}};
    save(capture(false, "qml/onboarding/TemplateWorkspaceCard.qml", card, {1000, 640}, {},
                 [&](QQuickWindow& window, QQuickItem& root) {
                     ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
                     auto* title = named(root, QStringLiteral("chat-title"));
                     auto* chat = named(root, QStringLiteral("chat-rows"));
                     ASSERT_TRUE(title && chat);
                     EXPECT_EQ(title->property("text").toString(),
                               QString::fromStdString(longTitle));
                     EXPECT_GT(title->property("lineCount").toInt(), 1);
                     EXPECT_FALSE(title->property("truncated").toBool()) << "cut with an ellipsis";
                     EXPECT_GE(title->height(), 2 * 14) << "drawn on one line";
                     EXPECT_LE(title->property("contentWidth").toReal(), title->width() + 0.5);
                     // The first row starts 4 + 20 points below the title's last line.
                     QQuickItem* first = nullptr;
                     for (auto* item : chat->property("contentItem").value<QQuickItem*>()
                                           ->childItems())
                         if (item != title->parentItem() && item->isVisible() &&
                             item->height() > 0 && (!first || item->y() < first->y()))
                             first = item;
                     ASSERT_NE(first, nullptr);
                     const qreal titleBottom =
                         title->mapToItem(chat, QPointF(0, title->height())).y();
                     EXPECT_NEAR(first->mapToItem(chat, QPointF(0, 0)).y() - titleBottom, 24, 0.5);
                 }),
         "onboarding-long-title");
}

// The conversation takes the whole room beside the channel tree, over its frosted panel held 10
// points in: the title starts 30 points below the room's top, the rows scroll out at the room's
// edges, and the column, at most 720 points wide with 44 points on each side, is centred beside
// the tree. At two widths: where the column is narrowed and where it is at its widest.
TEST_F(OnboardingRenders, TheConversationTakesTheWholeRoomOverItsFrostedPanel) {
    store->setOnboardingPresented(true);
    gallery.selectTemplate(0);
    for (const int width : {1000, 1200}) {
        SCOPED_TRACE(width);
        const QVariantMap card{{"viewModel", QVariant::fromValue(&gallery)},
                               {"roomIndex", 0},
                               {"interactive", true},
                               {"motion", false},
                               {"tintBase", QColor(Qt::red)},
                               {"tintSecondary", QColor(Qt::blue)}};
        capture(false, "qml/onboarding/TemplateWorkspaceCard.qml", card, {width, 640}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
                    auto* title = named(root, QStringLiteral("chat-title"));
                    auto* chat = named(root, QStringLiteral("chat-rows"));
                    auto* frost = named(root, QStringLiteral("chat-frost"));
                    ASSERT_TRUE(title && chat && frost);
                    const qreal sidebar = 272, panel = width - sidebar;
                    const QRectF shown =
                        title->mapRectToItem(&root, {0, 0, title->width(), title->height()});
                    EXPECT_NEAR(shown.top(), 30, 0.5);
                    EXPECT_NEAR(shown.center().x(), sidebar + panel / 2, 0.5);
                    EXPECT_NEAR(shown.width(), std::min(720.0, panel - 88), 0.5);
                    // The rows are cut where the room ends, not at the frosted rim.
                    EXPECT_EQ(chat->mapRectToItem(&root, {0, 0, chat->width(), chat->height()}),
                              QRectF(sidebar, 0, panel, 640));
                    EXPECT_EQ(frost->mapRectToItem(&root, {0, 0, frost->width(), frost->height()}),
                              QRectF(sidebar, 10, panel - 10, 620));
                });
    }
}

// A room that leaves the front fades out with its channel tree and its conversation as they were,
// as the next room's come in.
TEST_F(OnboardingRenders, ARoomLeavingTheFrontFadesOutWithItsRowsAndConversation) {
    const auto& catalogue = OnboardingTemplateCatalog::all();
    testing_render::SteppedAnimations animations;
    withMovingGallery([&](QQuickWindow& window, QQuickItem& root) {
        const bool stepped = stepsTheClock(animations);
        auto* room =
            testing_render::itemNamed(&root, QString::fromStdString("room:" + catalogue[0].id));
        ASSERT_NE(room, nullptr);
        auto* content = testing_render::itemNamed(room, QStringLiteral("room-content"));
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(until(stepped, animations, [&] {
            return content->opacity() == 1 && named(*room, QStringLiteral("chat-rows"));
        }));
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
        auto* tree = named(*room, QStringLiteral("channel-tree"));
        ASSERT_NE(tree, nullptr);
        const int treeRows = tree->property("count").toInt();
        const int chatRows = named(*room, QStringLiteral("chat-rows"))->property("count").toInt();
        const QString title =
            named(*room, QStringLiteral("chat-title"))->property("text").toString();
        ASSERT_GT(treeRows, 0);
        ASSERT_GT(chatRows, 0);

        click(window,
              testing_render::itemNamed(&root, QString::fromStdString("pill:" + catalogue[1].id)));
        ASSERT_EQ(gallery.selectedIndex(), 1);
        const auto midFade = [&] {
            auto* chat = named(*room, QStringLiteral("chat-rows"));
            auto* heading = named(*room, QStringLiteral("chat-title"));
            return partly(content->opacity(), 0.05, 0.95) && tree->isVisible() &&
                   tree->property("count").toInt() == treeRows &&
                   !testing_render::shownStartingWith(tree, QStringLiteral("tree:")).empty() &&
                   chat && chat->property("count").toInt() == chatRows && heading &&
                   heading->property("text").toString() == title;
        };
        if (stepped)
            animations.driver.advanceBy(144);  // about half of the 0.3 s fade
        EXPECT_TRUE(stepped ? midFade() : QTest::qWaitFor(midFade, 2000 * test_timing::kSlowdown))
            << "mid-fade the room still draws its tree and its conversation";
        save(window.grabWindow(), "onboarding-room-leaving");
        EXPECT_TRUE(until(stepped, animations, [&] {
            return !testing_render::itemNamed(room, QStringLiteral("room-content"), true);
        })) << "the room's content never left";
    });
}

// The glow eases only when another template is chosen: switching the appearance while the
// gallery is shown changes it at once, its first new colour being the new tint itself.
TEST_F(OnboardingRenders, TheGlowTakesAnAppearanceChangeAtOnce) {
    store->setOnboardingPresented(true);
    gallery.selectTemplate(0);
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setMode(QStringLiteral("light"));
    const auto shown = show(appearance);
    auto* root = shown->root;
    ASSERT_NE(root, nullptr);
    auto* glow = testing_render::itemNamed(root, QStringLiteral("onboarding-glow"));
    ASSERT_NE(glow, nullptr);
    const auto glowNow = [&] { return glow->property("base").value<QColor>(); };
    const QColor before = glowNow();
    appearance.setMode(QStringLiteral("dark"));
    QQmlExpression target(qmlContext(root), root,
                          QStringLiteral("tinted(viewModel.tintBase, 0.34 * k)"));
    const QColor after = target.evaluate().value<QColor>();
    ASSERT_NE(after, before) << "the two appearances glow alike";
    ASSERT_TRUE(QTest::qWaitFor([&] { return glowNow() != before; }));
    EXPECT_EQ(glowNow().rgba(), after.rgba()) << "the glow eased into the new appearance";
}

// Reduced motion leaves the gallery's motion as it is: a picked channel's conversation still
// comes in rising 6 points with a fade as the old one leaves, and the room it widens, the intro
// panel and the start pill still move on the spring; a new template slides the rooms and the pill
// highlight and changes the glow over its half second, while the room leaving the front fades
// its content out and the one coming in waits 0.12 s before fading in.
TEST_F(OnboardingRenders, UnderReducedMotionTheGalleryStillMovesAndARoomStillFades) {
    const auto& catalogue = OnboardingTemplateCatalog::all();
    store->setOnboardingPresented(true);
    gallery.selectTemplate(0);
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setReduceMotionOverride(QStringLiteral("on"));
    ASSERT_TRUE(appearance.reduceMotion());
    testing_render::SteppedAnimations animations;
    const auto shown = show(appearance);
    auto* root = shown->root;
    ASSERT_NE(root, nullptr);
    auto& window = shown->window;
    const bool stepped = stepsTheClock(animations);
    const qreal slack = stepped ? 0.15 : 0;

    const auto roomNamed = [&](std::size_t index) {
        return testing_render::itemNamed(root, QString::fromStdString("room:" + catalogue[index].id));
    };
    auto* room = roomNamed(0);
    ASSERT_NE(room, nullptr);
    auto* content = testing_render::itemNamed(room, QStringLiteral("room-content"));
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(until(stepped, animations, [&] {
        return content->opacity() == 1 && named(*room, QStringLiteral("chat-rows"));
    }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));

    // A channel other than the one shown.
    QString other;
    for (const auto& row : gallery.treeRows())
        if (row.pickable && row.id.toStdString() != catalogue[0].defaultChannelID)
            other = row.id;
    ASSERT_FALSE(other.isEmpty());
    // Each of these is on its way, neither where it was nor where it goes.
    struct Move {
        const char* what;
        std::function<qreal()> value;
        qreal from = 0;
        std::function<qreal()> to;
    };
    const auto start = [](std::vector<Move>& moves) {
        for (auto& move : moves)
            move.from = move.value();
    };
    const auto onTheirWay = [](const std::vector<Move>& moves) {
        return std::ranges::all_of(moves, [](const Move& move) {
            const qreal span = move.to() - move.from;
            const qreal done = std::abs(span) > 0.5 ? (move.value() - move.from) / span : -1;
            return done > 0.05 && done < 0.95;
        });
    };
    const auto stillOnTheirWay = [&](const std::vector<Move>& moves) {
        std::string out;
        for (const auto& move : moves)
            if (!onTheirWay({move}))
                out += std::string(move.what) + " from " + std::to_string(move.from) + " to " +
                       std::to_string(move.to()) + " is at " + std::to_string(move.value()) + "; ";
        return out;
    };
    auto* intro = testing_render::itemNamed(root, QStringLiteral("intro-place"));
    auto* startPill = testing_render::itemNamed(root, QStringLiteral("start-pill-fade"));
    ASSERT_TRUE(intro && startPill);
    std::vector<Move> widening{
        {"the room's x", [&] { return room->x(); }, 0,
         [&] { return room->property("cardX").toReal(); }},
        {"the room's width", [&] { return room->width(); }, 0,
         [&] { return room->property("cardWidth").toReal(); }},
        {"the intro panel's x", [&] { return intro->x(); }, 0, [&] { return gallery.introX(); }},
        {"the intro panel's opacity", [&] { return intro->opacity(); }, 0, [] { return 0.0; }},
        {"the start pill's opacity", [&] { return startPill->opacity(); }, 0, [] { return 1.0; }},
        {"the start pill's rise", [&] { return startPill->y(); }, 0,
         [&] { return gallery.startPillY(); }},
    };
    start(widening);
    gallery.pickChannel(other);
    ASSERT_TRUE(gallery.immersed());
    const auto halfway = [&] {
        auto* leaving = named(*room, QStringLiteral("chat-rows-leaving"));
        auto* coming = named(*room, QStringLiteral("chat-rows"));
        return leaving && coming && partly(leaving->opacity(), slack, 1 - slack) &&
               partly(coming->opacity(), slack, 1 - slack) &&
               partly(offsetOf(coming), slack * 6, 6 - slack * 6) && onTheirWay(widening);
    };
    ASSERT_NE(named(*room, QStringLiteral("chat-rows-leaving")), nullptr)
        << "the old conversation vanished at once";
    if (stepped)
        animations.driver.advanceBy(128);  // about half of the 0.28 s change
    EXPECT_TRUE(stepped ? halfway() : QTest::qWaitFor(halfway, 2000 * test_timing::kSlowdown))
        << "the new conversation came in at once, or " << stillOnTheirWay(widening);
    ASSERT_TRUE(until(stepped, animations, [&] {
        auto* coming = named(*room, QStringLiteral("chat-rows"));
        return coming && coming->opacity() == 1 && offsetOf(coming) == 0 &&
               !named(*room, QStringLiteral("chat-rows-leaving"));
    }));

    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
    ASSERT_TRUE(until(stepped, animations, [&] {
        return room->x() == room->property("cardX").toReal() && startPill->opacity() == 1 &&
               intro->opacity() == 0;
    }));
    auto* next = roomNamed(1);
    auto* highlight = testing_render::itemNamed(root, QStringLiteral("template-pill-highlight"));
    auto* glow = testing_render::itemNamed(root, QStringLiteral("onboarding-glow"));
    auto* secondPill =
        testing_render::itemNamed(root, QString::fromStdString("pill:" + catalogue[1].id));
    ASSERT_TRUE(next && highlight && glow && secondPill);
    std::vector<Move> switching{
        {"the next room's x", [&] { return next->x(); }, 0,
         [&] { return next->property("cardX").toReal(); }},
        {"the next room's width", [&] { return next->width(); }, 0,
         [&] { return next->property("cardWidth").toReal(); }},
        {"the pill highlight's x", [&] { return highlight->x(); }, 0,
         [&] { return secondPill->x(); }},
    };
    start(switching);
    // The glow's colour, as the share of the way made on the channel that changes most.
    const auto channels = [](const QColor& c) {
        return std::array<qreal, 4>{c.redF(), c.greenF(), c.blueF(), c.alphaF()};
    };
    const auto glowFrom = channels(glow->property("base").value<QColor>());
    std::array<qreal, 4> glowTo{};
    std::size_t most = 0;
    switching.push_back({"the glow",
                         [&] {
                             const auto now = channels(glow->property("base").value<QColor>());
                             return (now[most] - glowFrom[most]) / (glowTo[most] - glowFrom[most]);
                         },
                         0, [] { return 1.0; }});
    click(window, secondPill);
    ASSERT_EQ(gallery.selectedIndex(), 1);
    QQmlExpression target(qmlContext(root), root,
                          QStringLiteral("tinted(viewModel.tintBase, 0.34 * k)"));
    glowTo = channels(target.evaluate().value<QColor>());
    for (std::size_t i = 1; i < 4; ++i)
        if (std::abs(glowTo[i] - glowFrom[i]) > std::abs(glowTo[most] - glowFrom[most]))
            most = i;
    ASSERT_GT(std::abs(glowTo[most] - glowFrom[most]), 0.02) << "the two tints glow alike";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing_render::itemNamed(next, QStringLiteral("room-content")) != nullptr; }));
    auto* coming = testing_render::itemNamed(next, QStringLiteral("room-content"));
    if (stepped) {
        animations.driver.advanceBy(64);  // inside the coming room's 0.12 s wait
        EXPECT_LT(content->opacity(), 1.0) << "the leaving room's content vanished or stayed";
        EXPECT_GT(content->opacity(), 0.0) << "the leaving room's content vanished at once";
        EXPECT_EQ(coming->opacity(), 0.0) << "the coming room's content did not wait";
        animations.driver.advanceBy(128);
        EXPECT_TRUE(partly(coming->opacity(), 0.0, 1.0)) << coming->opacity();
        // 192 ms in: three quarters of the spring's way, a third of the glow's ease.
        EXPECT_TRUE(onTheirWay(switching)) << stillOnTheirWay(switching);
        save(window.grabWindow(), "onboarding-reduced-motion-switching");
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return partly(content->opacity(), 0.05, 0.95); },
                                    2000 * test_timing::kSlowdown))
            << "the leaving room's content vanished at once";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return onTheirWay(switching); }, 2000 * test_timing::kSlowdown))
            << stillOnTheirWay(switching);
    }
    EXPECT_TRUE(until(stepped, animations, [&] {
        return coming->opacity() == 1 &&
               !testing_render::itemNamed(room, QStringLiteral("room-content"), true);
    }));
}

// A new selection slides the pill highlight, and widening a room brings the start pill, on the
// rooms' spring of response 0.45 s, critically damped: each follows
// to + (from - to)(1 + wt)e^(-wt), w = 2 pi / 0.45, frame by frame (within 2 % of the way),
// without overshoot, and is still short of its place at 450 ms, where an ease of that length
// would have ended.
TEST_F(OnboardingRenders, TheHighlightAndTheStartPillMoveOnTheRoomsSpring) {
    // OpenGL's threaded render loop ticks the animations of a window of a later test by its own
    // driver, not by the stepped clock: the curve is judged where frames keep to the clock.
    if (qEnvironmentVariable("VELNOR_TEST_RENDERER") == QLatin1String("opengl"))
        GTEST_SKIP() << "the render loop keeps its own animation clock";
    const auto& catalogue = OnboardingTemplateCatalog::all();
    // Installed before the window is made, so that its render loop keeps to this clock.
    testing_render::SteppedAnimations animations;
    auto& frames = animations.driver;
    withMovingGallery(
        [&](QQuickWindow&, QQuickItem& root) {
            frames.advanceBy(1000);  // what started with the view
            const auto find = [&](const std::string& name) {
                return testing_render::itemNamed(&root, QString::fromStdString(name));
            };
            QQuickItem* room = find("room:" + catalogue[0].id);
            QQuickItem* highlight = find("template-pill-highlight");
            QQuickItem* fade = find("start-pill-fade");  // hidden until the room widens
            ASSERT_TRUE(room && highlight && fade);

            struct Track {
                const char* what;
                QQuickItem* item;
                std::function<qreal()> value;
                qreal from = 0;
                std::function<qreal()> to;
            };
            const auto follow = [&](std::vector<Track> tracks, const std::function<void()>& change) {
                for (auto& t : tracks)
                    t.from = t.value();
                change();
                const qreal w = 2 * std::numbers::pi / 0.45;
                const auto spring = [w](qreal t) {
                    return t <= 0 ? 0.0 : 1 - (1 + w * t) * std::exp(-w * t);
                };
                std::vector<std::vector<qreal>> done(tracks.size());
                for (int frame = 1; frame <= 28; ++frame) {
                    frames.advanceBy(16);
                    for (std::size_t i = 0; i < tracks.size(); ++i) {
                        const qreal span = tracks[i].to() - tracks[i].from;
                        ASSERT_GT(std::abs(span), 0.5) << tracks[i].what;
                        done[i].push_back((tracks[i].value() - tracks[i].from) / span);
                    }
                }
                for (std::size_t i = 0; i < tracks.size(); ++i) {
                    // A change takes its first step in the frame it is made or the next.
                    qreal best = 1;
                    for (const int lag : {-1, 0, 1}) {
                        qreal worst = 0;
                        for (std::size_t f = 0; f < done[i].size(); ++f)
                            worst = std::max(
                                worst, std::abs(done[i][f] - spring((int(f) + 1 - lag) * 0.016)));
                        best = std::min(best, worst);
                    }
                    EXPECT_LT(best, 0.02) << tracks[i].what << " strays from the spring";
                    EXPECT_LE(*std::ranges::max_element(done[i]), 1.0)
                        << tracks[i].what << " overshoots";
                    EXPECT_LT(done[i].back(), 0.995) << tracks[i].what << " is in place at 448 ms";
                }
                frames.advanceBy(1000);
                for (const auto& track : tracks)
                    EXPECT_NEAR(track.value(), track.to(), 0.01) << track.what;
            };

            QQuickItem* secondPill = find("pill:" + catalogue[1].id);
            ASSERT_NE(secondPill, nullptr);
            follow({{"the highlight", highlight, [&] { return highlight->x(); }, 0,
                     [&] { return secondPill->x(); }}},
                   [&] { gallery.selectTemplate(1); });
            EXPECT_EQ(room->x(), room->property("cardX").toReal());

            follow({{"the start pill's fade", fade, [&] { return fade->opacity(); }, 0,
                     [] { return 1.0; }},
                    {"the start pill's rise", fade, [&] { return fade->y(); }, 0,
                     [&] { return gallery.startPillY(); }}},
                   [&] { gallery.endDrag(-100, 0); });
            EXPECT_TRUE(gallery.immersed());
        });
}

// The chosen pill's capsule casts its shadow whole: below the capsule, where the row of pills
// ends, the backdrop is darkened, most near the capsule.
TEST_F(OnboardingRenders, TheChosenPillsShadowShowsWholeBelowItsCapsule) {
    const auto& catalogue = OnboardingTemplateCatalog::all();
    store->setOnboardingPresented(true);
    gallery.selectTemplate(0);
    QRectF capsule;
    const QImage image = capture(
        false, "qml/onboarding/OnboardingView.qml", properties(), {1400, 900}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            auto* pill = named(root, QString::fromStdString("pill:" + catalogue[2].id));
            click(window, pill);
            ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
            auto* highlight = named(root, QStringLiteral("template-pill-highlight"));
            ASSERT_TRUE(highlight && pill);
            capsule = highlight->mapRectToScene({0, 0, highlight->width(), highlight->height()});
            EXPECT_NEAR(capsule.center().x(), pill->mapToScene(pill->boundingRect().center()).x(),
                        0.5);
        });
    ASSERT_FALSE(image.isNull());
    ASSERT_GT(capsule.width(), 0);
    const qreal ratio = image.devicePixelRatio();
    const auto light = [&](qreal x, qreal y) {
        return testing_render::luminance(image.pixel(int(x * ratio), int(y * ratio)));
    };
    const qreal x = capsule.center().x();
    // The backdrop at the same height, well beside the shadow on both sides.
    const auto bare = [&](qreal y) {
        return (light(capsule.left() - 40, y) + light(capsule.right() + 40, y)) / 2;
    };
    const qreal near = capsule.bottom() + 2, far = capsule.bottom() + 9;
    EXPECT_LT(light(x, near), bare(near) - 0.02) << "no shadow under the capsule";
    EXPECT_LT(light(x, far), bare(far) - 0.002) << "the shadow ends at the capsule";
    EXPECT_LT(light(x, near), light(x, far));
    save(image, "onboarding-pill-shadow");
}

// A scripted table: a tinted header row, a divider between rows and none after the last, fixed
// column widths, each tint in its own strength per appearance, and the header's tint kept inside
// the grid's rounded corners.
TEST_F(OnboardingRenders, TableBlocksKeepTheirColumnsAndTints) {
    const QVariantList rows{QStringList{"Measure", "Value"}, QStringList{"Visits", "610"},
                            QStringList{"Alone"}};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPointF corner, middle;
        const QImage image = capture(
            dark, "qml/onboarding/TableBlockView.qml",
            {{"heading", "Traffic"}, {"rows", rows}, {"availableWidth", 300}}, {900, 300}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                std::vector<QQuickItem*> all, pending{&root};
                while (!pending.empty()) {
                    QQuickItem* item = pending.back();
                    pending.pop_back();
                    all.push_back(item);
                    for (QQuickItem* child : item->childItems())
                        pending.push_back(child);
                }
                const auto named = [&](const char* name) {
                    std::vector<QQuickItem*> out;
                    for (auto* item : all)
                        if (item->objectName() == QLatin1String(name) && item->isVisible())
                            out.push_back(item);
                    return out;
                };
                const auto header = named("table-header");
                ASSERT_EQ(header.size(), 1u);
                EXPECT_EQ(
                    header[0]->property("color").value<QColor>(),
                    dark ? QColor::fromRgbF(1, 1, 1, 0.048) : QColor::fromRgbF(0, 0, 0, 0.03));
                corner = header[0]->mapToScene(QPointF(1, 1));
                middle = header[0]->mapToScene(QPointF(60, 8));
                const auto dividers = named("table-divider");
                ASSERT_EQ(dividers.size(), 2u);
                EXPECT_EQ(dividers[0]->property("color").value<QColor>(),
                          dark ? QColor::fromRgbF(1, 1, 1, 0.08) : QColor::fromRgbF(0, 0, 0, 0.05));
                std::multiset<qreal> widths;
                for (auto* cell : named("table-cell"))
                    widths.insert(cell->width());
                EXPECT_EQ(widths, (std::multiset<qreal>{144, 144, 144, 354, 354}));
            });
        ASSERT_FALSE(image.isNull());
        if (dark)
            continue;  // the capture's window stays white, on which the dark tint cannot show
        const qreal ratio = image.devicePixelRatio();
        const auto at = [&](QPointF p) {
            return QColor(image.pixel(int(p.x() * ratio), int(p.y() * ratio)));
        };
        // In the corner lies what is behind the table (as in the gap above the grid); inside the
        // row, the tint.
        const QColor outside = at(corner + QPointF(30, -6)), inCorner = at(corner),
                     tinted = at(middle);
        EXPECT_NE(tinted, outside);
        EXPECT_EQ(inCorner, outside) << inCorner.name().toStdString();
    }
}

// One scripted message row drawn from the row as the gallery lists it, in a window `width` wide.
void drawMessageRow(const OnboardingChatRow& row, int width,
                    const std::function<void(QQuickWindow&, QQuickItem&)>& check) {
    OnboardingChannel node{.id = "room", .name = "room"};
    node.rows = {row};
    const auto items = onboardingChatRowItems(node);
    ASSERT_EQ(items.size(), 1u);
    KeyedRowsModel<OnboardingChatRowItem> model{kOnboardingChatRowRoles};
    model.apply(items);
    static const QStringList required{"kind",         "hasAuthor",   "authorIsAgent", "authorName",
                                      "authorDetail", "avatarStyle", "workedFor",     "agentChip",
                                      "text",         "lead",        "lines",         "linkLabels",
                                      "linkValues",   "footnote",    "tableHeading",  "tableRows"};
    QVariantMap properties;
    const auto names = model.roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        if (required.contains(QString::fromUtf8(it.value())))
            properties.insert(QString::fromUtf8(it.value()), model.data(model.index(0), it.key()));
    ASSERT_EQ(properties.size(), required.size());
    capture(false, "qml/onboarding/OnboardingMessageRow.qml", properties, {width, 400}, {},
            check);
}
void drawMessageRow(const OnboardingChatRow& row, int width,
                    const std::function<void(QQuickItem&)>& check) {
    drawMessageRow(row, width, [&](QQuickWindow&, QQuickItem& root) { check(root); });
}

// The visible items under `root` (delegates and loaded items included) that `matches`.
std::vector<QQuickItem*> shownItems(QQuickItem& root,
                                    const std::function<bool(QQuickItem&)>& matches) {
    std::vector<QQuickItem*> out;
    const std::function<void(QQuickItem&)> walk = [&](QQuickItem& item) {
        if (!item.isVisible())
            return;
        if (matches(item))
            out.push_back(&item);
        for (auto* child : item.childItems())
            walk(*child);
    };
    walk(root);
    return out;
}

QQuickItem* shownText(QQuickItem& root, const QString& text) {
    const auto found = shownItems(root, [&](QQuickItem& item) {
        return item.inherits("QQuickText") && item.property("text").toString() == text;
    });
    return found.empty() ? nullptr : found.front();
}

// The shown rounded rectangles of that corner radius (a message row's agent chip is its one of
// 12).
std::vector<QQuickItem*> shownShapes(QQuickItem& root, qreal radius) {
    return shownItems(root, [&](QQuickItem& item) {
        return item.inherits("QQuickRectangle") && item.property("radius").toReal() == radius;
    });
}
// A message row's bubble: the one shape of its 15-point radius that holds `content` (the
// 30-point avatar is the other shape of that radius).
std::vector<QQuickItem*> bubblesHolding(QQuickItem& root, QQuickItem* content) {
    std::vector<QQuickItem*> out;
    if (!content)
        return out;
    const QRectF inner = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
    for (QQuickItem* shape : shownShapes(root, 15))
        if (shape->mapRectToScene(QRectF(0, 0, shape->width(), shape->height())).contains(inner))
            out.push_back(shape);
    return out;
}
QQuickItem* bubbleOf(QQuickItem& root, QQuickItem* content) {
    const auto found = bubblesHolding(root, content);
    return found.size() == 1 ? found.front() : nullptr;
}

// Where the outline of a shape lies, read from the drawn picture across the middle of the top
// edge and of the left edge of `box` (scene points): the ink (the largest change of a channel)
// of the pixel just outside the edge and of the one past it, each against what lies 5 pixels
// out, and of the first pixel inside, against the one 3 pixels further in. The view is moved
// first so that the box's corner falls on a pixel's corner, and 8 points in from the window's.
struct EdgeInk {
    const char* edge;
    int past, outside, inside;
};
std::vector<EdgeInk> edgeInk(QQuickWindow& window, QQuickItem& root, QRectF box) {
    const qreal ratio = window.effectiveDevicePixelRatio();
    const QPointF shift(8 + std::ceil(box.x() * ratio) / ratio - box.x(),
                        8 + std::ceil(box.y() * ratio) / ratio - box.y());
    root.setPosition(root.position() + shift);
    box.translate(shift);
    const QImage image = window.grabWindow();
    const auto ink = [&](QPoint a, QPoint b) {
        const QRgb p = image.pixel(a), q = image.pixel(b);
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))});
    };
    std::vector<EdgeInk> out;
    // Down across the top edge, then right across the left edge.
    const int top = qRound(box.y() * ratio), left = qRound(box.x() * ratio);
    const int midX = int((box.x() + box.width() / 2) * ratio);
    const int midY = int((box.y() + box.height() / 2) * ratio);
    const auto across = [&](const char* edge, QPoint at, QPoint step) {
        out.push_back({edge, ink(at - 2 * step, at - 5 * step), ink(at - step, at - 5 * step),
                       ink(at, at + 3 * step)});
    };
    across("top", {midX, top}, {0, 1});
    across("left", {left, midY}, {1, 0});
    return out;
}

// A 1-point line centred on the edge: half of it in the pixel outside, as much in the pixel
// inside, nothing past.
void expectCentredOnTheEdge(const std::vector<EdgeInk>& edges) {
    for (const EdgeInk& e : edges) {
        SCOPED_TRACE(e.edge);
        EXPECT_GE(e.outside, 3) << "no line outside the edge";
        EXPECT_LE(e.past, 1) << "the line reaches further out than half a point";
        EXPECT_GE(e.inside, 3) << "no line inside the edge";
    }
}

// A message's lines stand 3.5 apart, and only between them: a one-line text is as tall as the
// font's line, two lines are two of them and one spacing, and the bubble holds just that.
TEST_F(OnboardingRenders, MessageLineSpacingGoesBetweenLinesOnly) {
    using Row = OnboardingChatRow;
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"Short note", 1},
                 {"The ledger closes on Friday, so every open invoice needs its owner today", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        drawMessageRow({.id = "text", .content = Row::Text{c.text}}, 420, [&](QQuickItem& root) {
            auto* text = shownText(root, QString::fromLatin1(c.text));
            auto* bubble = bubbleOf(root, text);
            ASSERT_TRUE(text && bubble);
            ASSERT_EQ(text->property("lineCount").toInt(), c.lines);
            const qreal line = QFontMetricsF(text->property("font").value<QFont>()).height();
            EXPECT_NEAR(text->height(), c.lines * line + (c.lines - 1) * 3.5, 0.01);
            EXPECT_NEAR(bubble->height(), text->height() + 2 * 13, 0.51)
                << "13 above and below the text, and nothing after its last line";
        });
    }
}

// A message row without an author still shows its worked-for line and its agent chip, in the
// bubble flush with the leading edge; a structured body is as wide as its widest line needs, up
// to the room beside the avatar, where a long line wraps.
TEST_F(OnboardingRenders, AnAuthorlessRowKeepsItsWorkedForAndChipAndABodyIsAsWideAsItNeeds) {
    using Row = OnboardingChatRow;
    drawMessageRow({.id = "text",
                    .content = Row::Text{"Short note"},
                    .workedFor = "Worked for 3m",
                    .agentChip = "Digest Agent"},
                   760, [](QQuickItem& root) {
                       auto* note = shownText(root, QStringLiteral("Short note"));
                       const auto bubble = bubblesHolding(root, note);
                       ASSERT_EQ(bubble.size(), 1u);
                       EXPECT_EQ(bubble[0]->mapToItem(&root, QPointF(0, 0)).x(), 0);
                       auto* worked = shownText(root, QStringLiteral("Worked for 3m"));
                       auto* chip = shownText(root, QStringLiteral("Digest Agent"));
                       ASSERT_TRUE(note && worked && chip);
                       const auto top = [&](QQuickItem* item) {
                           return item->mapToItem(&root, QPointF(0, 0)).y();
                       };
                       EXPECT_LT(top(note), top(worked));
                       EXPECT_LT(top(worked), top(chip)) << "the worked-for line above the chip";
                   });

    for (const bool authored : {false, true}) {
        SCOPED_TRACE(authored ? "with an author" : "without an author");
        Row row{.id = "short",
                .content = OnboardingStructuredBody{.lines = {"- one thing", "- another thing"}}};
        if (authored)
            row.author = Row::AgentAuthor{"Ops", std::nullopt};
        drawMessageRow(row, 760, [&](QQuickItem& root) {
            const auto lines = shownItems(root, [](QQuickItem& item) {
                return item.objectName() == QStringLiteral("structured-line");
            });
            ASSERT_EQ(lines.size(), 2u);
            const auto bubble = bubblesHolding(root, lines[0]);
            ASSERT_EQ(bubble.size(), 1u);
            const qreal widest = std::max(lines[0]->implicitWidth(), lines[1]->implicitWidth());
            EXPECT_NEAR(bubble[0]->width(), std::ceil(widest) + 32, 1);
            EXPECT_LT(bubble[0]->width(), 300);
        });
    }

    std::string paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += "a line that runs on ";
    drawMessageRow({.id = "long",
                    .author = Row::AgentAuthor{"Ops", std::nullopt},
                    .content = OnboardingStructuredBody{.lines = {paragraph}}},
                   760, [](QQuickItem& root) {
                       const auto lines = shownItems(root, [](QQuickItem& item) {
                           return item.objectName() == QStringLiteral("structured-line");
                       });
                       ASSERT_EQ(lines.size(), 1u);
                       const auto bubble = bubblesHolding(root, lines[0]);
                       ASSERT_EQ(bubble.size(), 1u);
                       EXPECT_EQ(bubble[0]->width(), 760 - 42) << "the room beside the avatar";
                       EXPECT_GT(lines[0]->property("lineCount").toInt(), 1);
                   });
}

// A worked-for line and an agent chip longer than the room beside the avatar stay inside it: the
// line wraps, the chip keeps its one line and cuts the name short.
TEST_F(OnboardingRenders, ALongWorkedForLineWrapsAndALongChipIsCutWithinTheRoom) {
    using Row = OnboardingChatRow;
    std::string worked = "Worked for 3m";
    std::string chip = "Digest Agent";
    for (int i = 0; i < 12; ++i) {
        worked += " across the billing and the delivery queues";
        chip += " of the nightly exports";
    }
    drawMessageRow({.id = "long-extras",
                    .author = Row::AgentAuthor{"Ops", std::nullopt},
                    .content = Row::Text{"Short note"},
                    .workedFor = worked,
                    .agentChip = chip},
                   600, [&](QQuickItem& root) {
                       auto* line = shownText(root, QString::fromStdString(worked));
                       auto* bubble = bubbleOf(root, line);
                       const auto pills = shownShapes(root, 12);
                       auto* name = shownText(root, QString::fromStdString(chip));
                       ASSERT_TRUE(bubble && line && name);
                       ASSERT_EQ(pills.size(), 1u);
                       QQuickItem* pill = pills.front();
                       EXPECT_EQ(bubble->width(), 600 - 42) << "the room beside the avatar";
                       const QRectF room = bubble->mapRectToItem(&root, bubble->boundingRect());
                       for (auto* item : {line, pill}) {
                           const QRectF box = item->mapRectToItem(&root, item->boundingRect());
                           EXPECT_LE(box.right(), room.right() - 16 + 0.5)
                               << (item == pill ? "the chip" : "the worked-for line");
                       }
                       EXPECT_GT(line->property("lineCount").toInt(), 1);
                       EXPECT_FALSE(line->property("truncated").toBool());
                       EXPECT_EQ(pill->height(), 24);
                       EXPECT_TRUE(name->property("truncated").toBool());
                   });
}

// The task chip, the source card, its symbol tile and its tag each have their 1-point outline
// centred on their shape's edge, half of it outside.
TEST_F(OnboardingRenders, BlockOutlinesAreCentredOnTheirShapesEdges) {
    const auto sceneBox = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    capture(false, "qml/onboarding/TaskChipLineView.qml",
            {{"chipState", "Authorized"}, {"chipTitle", "Ops · Gmail"}}, {500, 80}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto chips = shownShapes(root, 8);
                ASSERT_EQ(chips.size(), 1u);
                ASSERT_EQ(chips[0]->height(), 26);
                SCOPED_TRACE("task chip");
                expectCentredOnTheEdge(edgeInk(window, root, sceneBox(chips[0])));
            });

    const QVariantMap card{
        {"viewModel", QVariant::fromValue(&gallery)},
        {"kicker", "INBOUND EMAIL"},
        {"kickerSymbol", "envelope"},
        {"timestamp", "9:41 AM"},
        {"title", "Supplier moved the ship date"},
        {"provenance", ""},
        {"headerLabels", QStringList{}},
        {"headerValues", QStringList{}},
        {"body", "The shipment slips by six days."},
        {"metaLabels", QStringList{}},
        {"metaValues", QStringList{}},
        {"tag", "Evidence"},
    };
    capture(false, "qml/onboarding/SourceCardView.qml", card, {500, 260}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto cards = shownShapes(root, 14);
                auto* tag = named(root, QStringLiteral("source-card-tag"));
                QQuickItem* tile = nullptr;
                for (QQuickItem* shape : shownShapes(root, 6))
                    if (shape != tag)
                        tile = shape;
                ASSERT_EQ(cards.size(), 1u);
                ASSERT_TRUE(tag && tile);
                ASSERT_EQ(tile->width(), 22);
                const std::pair<const char*, QQuickItem*> shapes[] = {
                    {"card", cards[0]}, {"tile", tile}, {"tag", tag}};
                for (const auto& [name, shape] : shapes) {
                    SCOPED_TRACE(name);
                    expectCentredOnTheEdge(edgeInk(window, root, sceneBox(shape)));
                }
            });
}

// The table's hairline lies behind the grid and is clipped with it to the rounded box: of the
// 1-point line centred on the grid's edge only the half inside shows, and nothing outside.
TEST_F(OnboardingRenders, TheTablesHairlineShowsOnlyInsideItsRoundedClip) {
    const QVariantList rows{QStringList{"Measure", "Value"}, QStringList{"Visits", "610"},
                            QStringList{"Returns", "12"}};
    capture(false, "qml/onboarding/TableBlockView.qml",
            {{"heading", "Traffic"}, {"rows", rows}, {"availableWidth", 300}}, {900, 300}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                // The grid: what the table lays out besides its heading.
                QQuickItem* grid = nullptr;
                for (QQuickItem* child : root.childItems())
                    if (!child->inherits("QQuickText"))
                        grid = child;
                ASSERT_NE(grid, nullptr);
                ASSERT_GT(grid->height(), 60);
                for (const EdgeInk& e : edgeInk(
                         window, root,
                         grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height())))) {
                    SCOPED_TRACE(e.edge);
                    EXPECT_LE(e.outside, 1) << "the clip leaves nothing outside the edge";
                    EXPECT_LE(e.past, 1);
                    // Half a point of the 7 % hairline on white: about 9 of 255, where the whole
                    // point of it inside the edge would be about 18.
                    EXPECT_GE(e.inside, 4);
                    EXPECT_LE(e.inside, 13);
                }
            });
}

// The agent chip's hairline is centred on the edge of its capsule: half of it lies outside.
TEST_F(OnboardingRenders, TheAgentChipsHairlineIsCentredOnItsCapsulesEdge) {
    using Row = OnboardingChatRow;
    drawMessageRow({.id = "chip",
                    .author = Row::AgentAuthor{"Ops", std::nullopt},
                    .content = Row::Text{"Short note"},
                    .agentChip = "Digest Agent"},
                   600, [](QQuickWindow& window, QQuickItem& root) {
                       const auto pills = shownShapes(root, 12);
                       ASSERT_EQ(pills.size(), 1u);
                       QQuickItem* pill = pills.front();
                       ASSERT_EQ(pill->height(), 24);
                       expectCentredOnTheEdge(edgeInk(
                           window, root,
                           pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height()))));
                   });
}

// A message row gives none of the elements it lays out an identifier: not the name line, the
// bubble, the text, the worked-for line, the agent chip or its name.
TEST_F(OnboardingRenders, NoElementOfAMessageRowCarriesAnIdentifier) {
    using Row = OnboardingChatRow;
    drawMessageRow(
        {.id = "full",
         .author = Row::HumanAuthor{"Nadia Velasquez", "Cofounder & CEO"},
         .content = Row::Text{"Six people, one room"},
         .workedFor = "Worked for 3m",
         .agentChip = "Digest Agent"},
        600, [](QQuickItem& root) {
            EXPECT_TRUE(root.objectName().isEmpty());
            // The row's own elements are made in its file's context: those its loaders make and
            // the components it places too, while a component's insides have their own.
            const QUrl file = qmlContext(&root)->baseUrl();
            int own = 0;
            for (QQuickItem* item : testing_render::itemTree(&root)) {
                if (!qmlContext(item) || qmlContext(item)->baseUrl() != file)
                    continue;
                ++own;
                EXPECT_TRUE(item->objectName().isEmpty())
                    << item->objectName().toStdString() << " on "
                    << item->metaObject()->className();
            }
            EXPECT_GT(own, 15);
        });
}

// Every connector of a template is drawn in its pill, at 9 points, however many there are.
TEST_F(OnboardingRenders, TheConnectorsPillDrawsEveryGlyph) {
    store->setOnboardingPresented(true);
    const auto& catalogue = OnboardingTemplateCatalog::all();
    // A template with a near-black brand glyph, which keeps its own colour on the dark pill too.
    int darkGlyph = -1;
    for (std::size_t i = 0; i < catalogue.size() && darkGlyph < 0; ++i)
        for (const auto& glyph : catalogue[i].connectorGlyphs)
            if (0.2126 * glyph.color.red + 0.7152 * glyph.color.green +
                    0.0722 * glyph.color.blue <
                0.25)
                darkGlyph = static_cast<int>(i);
    ASSERT_GE(darkGlyph, 0);
    for (const bool dark : {false, true})
        for (const int index : {0, 2, darkGlyph}) {
            SCOPED_TRACE(catalogue[index].id + (dark ? " dark" : " light"));
            gallery.selectTemplate(index);
            capture(dark, "qml/onboarding/OnboardingView.qml", properties(), {1400, 900}, {},
                    [&](QQuickWindow&, QQuickItem& root) {
                        auto* pill = named(root, QStringLiteral("connectors-pill"));
                        ASSERT_NE(pill, nullptr);
                        // A Repeater's glyphs are items of the row, not objects of the pill.
                        std::vector<QQuickItem*> drawn;
                        for (QQuickItem* item : testing_render::itemTree(pill))
                            if (item->objectName() == QStringLiteral("connector-glyph") &&
                                item->isVisible())
                                drawn.push_back(item);
                        const auto& glyphs = catalogue[index].connectorGlyphs;
                        ASSERT_EQ(drawn.size(), glyphs.size());
                        std::ranges::sort(drawn, {}, [](QQuickItem* item) {
                            return item->mapToScene(QPointF(0, 0)).x();
                        });
                        for (std::size_t g = 0; g < glyphs.size(); ++g) {
                            EXPECT_EQ(drawn[g]->width(), 9.0);
                            const auto& c = glyphs[g].color;
                            const QColor drawnColour = drawn[g]->property("color").value<QColor>();
                            EXPECT_NEAR(drawnColour.redF(), c.red, 0.004) << glyphs[g].label;
                            EXPECT_NEAR(drawnColour.greenF(), c.green, 0.004) << glyphs[g].label;
                            EXPECT_NEAR(drawnColour.blueF(), c.blue, 0.004) << glyphs[g].label;
                        }
                    });
        }
}

// Skip stands in the tab strip only with more than 84 points free on each side of the centred
// pills (as measured when drawn), and a click on it closes the onboarding. The view has no key of
// its own: Escape leaves the gallery where it is.
TEST_F(OnboardingRenders, SkipShowsOnlyWithRoomBesideThePillsAndNoKeySkips) {
    ASSERT_FALSE(store->state().hasCompletedOnboarding);
    store->setOnboardingPresented(true);
    qreal pillsWidth = 0;
    capture(true, "qml/onboarding/OnboardingView.qml", properties(), {3000, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                auto* pills = root.findChild<QQuickItem*>(QStringLiteral("template-pills"));
                ASSERT_NE(pills, nullptr);
                pillsWidth = pills->property("contentWidth").toReal();
            });
    ASSERT_GT(pillsWidth, 0);
    // The widest window that leaves at most 84 points a side, and one point more.
    const int tight = static_cast<int>(std::floor(pillsWidth + 2 * 84));
    for (const int width : {tight, tight + 1, 3000}) {
        const bool shows = width * 0.5 - pillsWidth * 0.5 > 84;
        SCOPED_TRACE(testing::Message() << width << (shows ? " with Skip" : " without Skip"));
        store->setOnboardingPresented(true);
        capture(
            true, "qml/onboarding/OnboardingView.qml", properties(), {width, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                root.forceActiveFocus();
                auto* skip = root.findChild<QQuickItem*>(QStringLiteral("onboarding-skip"));
                auto* pills = root.findChild<QQuickItem*>(QStringLiteral("template-pills"));
                ASSERT_NE(skip, nullptr);
                ASSERT_NE(pills, nullptr);
                EXPECT_EQ(pills->property("contentWidth").toReal(), pillsWidth);
                EXPECT_EQ(skip->isVisible(), shows);

                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_TRUE(store->state().isOnboardingPresented) << "Escape closed the gallery";
                if (!shows)
                    return;
                // Beside the pills, never over them.
                const QRectF at = skip->mapRectToScene({0, 0, skip->width(), skip->height()});
                const QRectF row = pills->mapRectToScene({0, 0, pills->width(), pills->height()});
                EXPECT_GT(at.left(), row.right());
                EXPECT_LE(at.right(), width);
                expectReadable({QStringLiteral("Skip")}, QStringLiteral("onboarding-skip"))(window,
                                                                                          root);
                save(window.grabWindow(), QStringLiteral("onboarding-skip-%1").arg(width));
                QTest::mouseClick(&window, Qt::LeftButton, {}, at.center().toPoint());
                EXPECT_FALSE(store->state().isOnboardingPresented);
                EXPECT_TRUE(store->state().hasCompletedOnboarding);
            });
    }
}

// A group of a room's tree is a heading, even one that carries rows of its own: a click on it
// picks nothing and widens nothing.
TEST_F(OnboardingRenders, AClickOnAGroupPicksNothing) {
    using Kind = OnboardingChannel::Kind;
    const auto row = [](std::string id) {
        return OnboardingChatRow{.id = std::move(id), .content = OnboardingChatRow::Text{"Hello"}};
    };
    const std::vector<OnboardingTemplate> rooms{
        {.id = "one",
         .tabTitle = "One",
         .displayTitle = "One",
         .channels = {OnboardingChannel{
                          .id = "hq", .name = "hq", .kind = Kind::channel, .rows = {row("r1")}},
                      OnboardingChannel{.id = "scenes",
                                        .name = "Scenes",
                                        .kind = Kind::group,
                                        .rows = {row("r2"), row("r3")}}},
         .defaultChannelID = "hq"}};
    OnboardingViewModel local{{WorkspaceOnboardingStore::over(store),
                               [&]() -> const std::vector<OnboardingTemplate>& { return rooms; }}};
    store->setOnboardingPresented(true);
    capture(false, "qml/onboarding/OnboardingView.qml",
            {{"viewModel", QVariant::fromValue(&local)}, {"motion", false}}, {1400, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                auto* group = named(root, QStringLiteral("tree:scenes"));
                ASSERT_NE(group, nullptr);
                ASSERT_EQ(local.conversationKey(), QStringLiteral("one/hq"));
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    group->mapToScene({group->width() / 2, group->height() / 2}).toPoint());
                EXPECT_FALSE(local.immersed());
                EXPECT_EQ(local.conversationKey(), QStringLiteral("one/hq"));
                EXPECT_FALSE(group->property("selected").toBool());
                EXPECT_EQ(local.chatRowItems().size(), 1u);
            });
}

// The intro panel is made for the chosen template: choosing another puts a new panel, with that
// template's texts, in place of the old one.
TEST_F(OnboardingRenders, AnotherTemplateGetsAnIntroPanelOfItsOwn) {
    store->setOnboardingPresented(true);
    capture(false, "qml/onboarding/OnboardingView.qml", properties(), {1400, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto& catalogue = OnboardingTemplateCatalog::all();
                ASSERT_GE(catalogue.size(), 2u);
                const auto panels = [&] { return allNamed(root, QStringLiteral("intro-panel")); };
                ASSERT_EQ(panels().size(), 1u);
                QPointer<QQuickItem> first = panels().front();
                EXPECT_EQ(first->property("templateID").toString(),
                          QString::fromStdString(catalogue[0].id));
                auto* pill = named(root, QString::fromStdString("pill:" + catalogue[1].id));
                ASSERT_NE(pill, nullptr);
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    pill->mapToScene({pill->width() / 2, pill->height() / 2}).toPoint());
                ASSERT_EQ(gallery.selectedIndex(), 1);
                ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
                ASSERT_EQ(panels().size(), 1u);
                EXPECT_NE(panels().front(), first.data()) << "the old panel changed its texts";
                EXPECT_EQ(panels().front()->property("templateID").toString(),
                          QString::fromStdString(catalogue[1].id));
                auto* title = named(*panels().front(), QStringLiteral("intro-title"));
                ASSERT_NE(title, nullptr);
                EXPECT_EQ(title->property("text").toString(),
                          QString::fromStdString(catalogue[1].displayTitle));
            });
}

// The pills, Skip and the start pill answer presses only: the pointer over one grows nothing;
// a pill takes the pointer inside its capsule only.
TEST_F(OnboardingRenders, ThePillsSkipAndStartDoNotGrowAndAPillAnswersInItsCapsule) {
    store->setOnboardingPresented(true);
    // Wide enough for Skip beside the pills.
    capture(
        false, "qml/onboarding/OnboardingView.qml", properties(), {2400, 900}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            const auto& catalogue = OnboardingTemplateCatalog::all();
            ASSERT_GE(catalogue.size(), 2u);
            for (const QString& name :
                 {QString::fromStdString("pill:" + catalogue[0].id),
                  QString::fromStdString("pill:" + catalogue[1].id),
                  QStringLiteral("onboarding-skip"), QStringLiteral("intro-start")}) {
                auto* button = testing_render::itemNamed(&root, name, true);
                ASSERT_NE(button, nullptr) << name.toStdString();
                QTest::mouseMove(
                    &window,
                    button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return bool(button->property("hovered").toBool()); }));
                EXPECT_EQ(button->scale(), 1) << name.toStdString();
            }
            // A pill answers inside its capsule only: its box's corner is outside.
            auto* second = testing_render::itemNamed(
                &root, QString::fromStdString("pill:" + catalogue[1].id), true);
            ASSERT_NE(second, nullptr);
            QTest::mouseClick(&window, Qt::LeftButton, {}, second->mapToScene({1, 1}).toPoint());
            EXPECT_EQ(gallery.selectedIndex(), 0);
            QTest::mouseClick(
                &window, Qt::LeftButton, {},
                second->mapToScene({second->width() / 2, second->height() / 2}).toPoint());
            EXPECT_EQ(gallery.selectedIndex(), 1);
        });
}

// A row of a room's tree is a plain button: under the pointer it keeps its clear fill, and held
// down it keeps its size and opacity.
TEST_F(OnboardingRenders, ATreeRowIsAPlainButton) {
    store->setOnboardingPresented(true);
    capture(
        false, "qml/onboarding/OnboardingView.qml", properties(), {1600, 900}, {},
        painted([&](QQuickWindow& window, QQuickItem& root) {
            // A row of the room in front: its sidebar runs from 420 to 692.
            QQuickItem* row = nullptr;
            for (auto* item : testing_render::shownStartingWith(&root, QStringLiteral("tree:"))) {
                const QPointF at = item->mapToScene({item->width() / 2, item->height() / 2});
                if (!row && !item->property("selected").toBool() && at.x() > 420 && at.x() < 692 &&
                    at.y() > 80 && at.y() < 800)
                    row = item;
            }
            ASSERT_NE(row, nullptr);
            QTest::mouseMove(&window,
                             row->mapToScene({row->width() / 2, row->height() / 2}).toPoint());
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(row->property("hovered").toBool()); }));
            auto* fill = row->property("background").value<QQuickItem*>();
            ASSERT_NE(fill, nullptr);
            EXPECT_EQ(fill->property("color").value<QColor>().alpha(), 0);
            // Held down, it neither shrinks nor dims.
            EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *row));
        }));
}

// As a screen reader hears a room's tree: every row a plain button named by its node, neither
// checkable nor checked, the picked one included, before a click on another row and after it.
TEST_F(OnboardingRenders, TreeRowsAreHeardAsPlainButtonsWhicheverIsPicked) {
    const testing_workspace::ScreenReaderOn reader;
    withFrontRoom([&](QQuickItem& root, QQuickItem&) {
        auto& window = *root.window();
        const auto expectPlainRows = [&](const char* when) {
            ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
            const auto rows = testing_render::shownStartingWith(&root, QStringLiteral("tree:"));
            ASSERT_GT(rows.size(), 1u) << when;
            int picked = 0;
            for (auto* row : rows) {
                const std::string id = row->objectName().toStdString();
                picked += row->property("selected").toBool() ? 1 : 0;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
                ASSERT_NE(face, nullptr) << id;
                EXPECT_EQ(face->role(), QAccessible::Button) << when << " " << id;
                EXPECT_EQ(face->text(QAccessible::Name), row->property("name").toString()) << id;
                EXPECT_FALSE(face->state().checkable) << when << " " << id;
                EXPECT_FALSE(face->state().checked) << when << " " << id;
            }
            EXPECT_EQ(picked, 1) << when << ": one row is drawn picked";
        };
        expectPlainRows("before the click");

        QString other;
        for (const auto& row : gallery.treeRows())
            if (row.pickable && !row.selected && other.isEmpty())
                other = row.id;
        ASSERT_FALSE(other.isEmpty());
        QQuickItem* target = named(root, "tree:" + other);
        click(window, target);
        ASSERT_TRUE(QTest::qWaitFor([&] { return target->property("selected").toBool(); }));
        expectPlainRows("after the click");
    });
}

// A room's conversation scrolls with no indicator of its own, however long its script.
TEST_F(OnboardingRenders, TheConversationScrollsWithoutAnIndicator) {
    withFrontRoom([](QQuickItem& root, QQuickItem& chat) {
        ASSERT_GT(chat.property("contentHeight").toReal(), chat.height());
        for (QQuickItem* item : testing_render::itemTree(&root))
            EXPECT_FALSE(QByteArray(item->metaObject()->className()).contains("ScrollBar"))
                << item->metaObject()->className();
    });
}

// A row is as tall as its tallest cell, and a shorter cell sits in the middle of that height.
TEST_F(OnboardingRenders, AShortTableCellSitsInTheMiddleOfItsRow) {
    const QString wrapping = QStringLiteral(
        "Three named owners, two follow-up dates and one open question about the renewal terms "
        "that nobody has answered yet, so it wraps onto several lines");
    const QVariantList rows{QStringList{"Item", "Detail"}, QStringList{"Renewal", wrapping}};
    capture(false, "qml/onboarding/TableBlockView.qml",
            {{"heading", "Accounts"}, {"rows", rows}, {"availableWidth", 300}}, {900, 400}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                QQuickItem *shortCell = nullptr, *tallCell = nullptr;
                for (QQuickItem* item : testing_render::itemTree(&root)) {
                    if (item->objectName() != QLatin1String("table-cell"))
                        continue;
                    const QString text = item->property("text").toString();
                    if (text == QLatin1String("Renewal"))
                        shortCell = item;
                    if (text == wrapping)
                        tallCell = item;
                }
                ASSERT_TRUE(shortCell && tallCell);
                ASSERT_GT(tallCell->height(), shortCell->height() + 10);
                const auto middle = [](QQuickItem* cell) {
                    return cell->mapToScene({0, cell->height() / 2}).y();
                };
                EXPECT_NEAR(middle(shortCell), middle(tallCell), 0.5);
            });
}

// Texts given no line limit wrap when longer than their room, and what holds them grows: on a
// source card the kicker (beside its tile and timestamp), a header line's label and value, and the
// meta labels and values; a structured body's link label and agent; a table's heading.
TEST_F(OnboardingRenders, LongBlockTextsWrapInTheirRoomAndTheirRowsGrow) {
    const QString more = QStringLiteral(" for the billing, the delivery and the returns queues");
    const auto wraps = [](QQuickItem* text, const QRectF& room, QQuickItem& root) {
        ASSERT_NE(text, nullptr);
        SCOPED_TRACE(text->property("text").toString().toStdString());
        EXPECT_GT(text->property("lineCount").toInt(), 1);
        EXPECT_FALSE(text->property("truncated").toBool());
        const QRectF box = text->mapRectToItem(&root, text->boundingRect());
        EXPECT_GE(box.left(), room.left() - 0.5);
        EXPECT_LE(box.right(), room.right() + 0.5);
    };
    const auto first = [](QQuickItem& root, const char* name) {
        const auto found = shownItems(root, [&](QQuickItem& item) {
            return item.objectName() == QLatin1String(name);
        });
        return found.empty() ? nullptr : found.front();
    };

    const QVariantMap card{
        {"viewModel", QVariant::fromValue(&gallery)},
        {"kicker", "INBOUND EMAIL" + more.toUpper()},
        {"kickerSymbol", "envelope"},
        {"timestamp", "9:41 AM"},
        {"title", "Supplier moved the ship date"},
        {"provenance", ""},
        {"headerLabels", QStringList{"Forwarded to" + more}},
        {"headerValues", QStringList{"Purchasing" + more + more}},
        {"body", "The shipment slips by six days."},
        {"metaLabels", QStringList{"DUE" + more.toUpper(), "OWNER"}},
        {"metaValues", QStringList{"Friday" + more, "Ops"}},
        {"tag", ""},
    };
    save(capture(false, "qml/onboarding/SourceCardView.qml", card, {420, 500}, {},
                 [&](QQuickWindow&, QQuickItem& root) {
                     // Inside the card's 18-point sides.
                     const QRectF room(18, 0, root.width() - 36, root.height());
                     auto* kicker = first(root, "card-kicker");
                     auto* stamp = first(root, "card-timestamp");
                     auto* title = first(root, "card-title");
                     wraps(kicker, room, root);
                     ASSERT_TRUE(stamp && title);
                     EXPECT_EQ(stamp->property("lineCount").toInt(), 1);
                     EXPECT_LE(kicker->mapRectToItem(&root, kicker->boundingRect()).right() + 24,
                               stamp->mapToItem(&root, QPointF(0, 0)).x() + 0.5)
                         << "the spacer's 8 points and the row's 8 either side";
                     EXPECT_GE(title->mapToItem(&root, QPointF(0, 0)).y(),
                               kicker->mapRectToItem(&root, kicker->boundingRect()).bottom() + 9 -
                                   0.5)
                         << "the kicker row grows with its lines";
                     auto* label = first(root, "card-header-label");
                     auto* value = first(root, "card-header-value");
                     wraps(label, room, root);
                     wraps(value, room, root);
                     EXPECT_LE(label->mapRectToItem(&root, label->boundingRect()).right() + 5,
                               value->mapToItem(&root, QPointF(0, 0)).x() + 0.5);
                     wraps(first(root, "card-meta-label"), room, root);
                     wraps(first(root, "card-meta-value"), room, root);
                     auto* body = first(root, "card-body");
                     ASSERT_NE(body, nullptr);
                     EXPECT_GE(body->mapToItem(&root, QPointF(0, 0)).y(),
                               value->mapRectToItem(&root, value->boundingRect()).bottom());
                     // The card holds every line.
                     for (auto* text : shownItems(root, [](QQuickItem& item) {
                              return item.inherits("QQuickText");
                          }))
                         EXPECT_LE(text->mapRectToItem(&root, text->boundingRect()).bottom(),
                                   root.implicitHeight() - 15 + 0.5)
                             << text->property("text").toString().toStdString();
                 }),
         "source-card-long-texts");

    using Row = OnboardingChatRow;
    drawMessageRow(
        {.id = "links",
         .author = Row::AgentAuthor{"Ops", std::nullopt},
         .content = OnboardingStructuredBody{
             .lines = {"Handed over"},
             .links = {{.label = ("Reconciliation" + more).toStdString(),
                        .value = ("Ledger Agent" + more).toStdString()}}}},
        420, [&](QQuickItem& root) {
            auto* label = first(root, "structured-link-label");
            auto* bubble = bubbleOf(root, label);
            ASSERT_NE(bubble, nullptr);
            const QRectF room = bubble->mapRectToItem(&root, bubble->boundingRect());
            auto* value = first(root, "structured-link-value");
            wraps(label, room, root);
            wraps(value, room, root);
            EXPECT_LE(label->mapRectToItem(&root, label->boundingRect()).right() + 6 + 14 + 6,
                      value->mapToItem(&root, QPointF(0, 0)).x() + 0.5);
        });

    capture(false, "qml/onboarding/TableBlockView.qml",
            {{"heading", "Traffic" + more}, {"rows", QVariantList{QStringList{"Measure", "Value"}}},
             {"availableWidth", 300}},
            {900, 300}, {}, [&](QQuickWindow&, QQuickItem& root) {
                wraps(first(root, "table-heading"), QRectF(0, 0, 300, root.height()), root);
            });
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {
// A kit box scrolled wholly out of a clipping list is not drawn at all, in the software renderer
// too (the chat rows' outlines are kit boxes): nothing of it shows above or below the list.
TEST(RoundedBoxRenders, NothingOfABoxScrolledOutOfAClippedListIsDrawn) {
    const QByteArray qml = R"(
import QtQuick
import Velnor
import "../design"
Item {
    width: 400; height: 400
    ListView {
        id: list
        objectName: "list"
        y: 100; width: 400; height: 200
        clip: true
        model: 40
        delegate: Item {
            width: 400; height: 40
            RoundedBox { x: 20; y: 5; width: 200; height: 30; radius: 6
                         borderWidth: 1; borderColor: "red" }
        }
    }
}
)";
    QQmlEngine engine;
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    DesignTheme::attach(engine, appearance);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/ClippedBoxes.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(400, 400);
    auto* root = qobject_cast<QQuickItem*>(object.get());
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* list = root->findChild<QQuickItem*>("list");
    ASSERT_NE(list, nullptr);
    // Scrolled a frame at a time, as a wheel does: each box moves out of view over the top.
    for (int y = 0; y <= 300; y += 10) {
        list->setProperty("contentY", y);
        ASSERT_FALSE(window.grabWindow().isNull());
    }
    const QImage image = window.grabWindow();
    int red = 0;
    for (const int top : {0, 300})
        for (int y = top; y < top + 100; ++y)
            for (int x = 0; x < 400; ++x)
                red += qRed(image.pixel(x, y)) > qGreen(image.pixel(x, y)) + 20;
    EXPECT_EQ(red, 0) << "pixels of the red outlines outside the list";
}
}  // namespace
}  // namespace velnor
