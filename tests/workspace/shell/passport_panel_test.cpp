// The agent passport as the workspace scene draws it, in a real window at a frame scale other than
// one: a panel 404 design points wide at the trailing edge over the blurred workspace, coming in
// from that edge and leaving to it; a click outside it closes it and one on it does not; its own
// close control and Escape close it; the keyboard stays in it while it is up and goes back to
// where it was when it closes. On the new-message canvas the left column's own fill is blurred
// with it.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

using testing_render::itemNamed;

struct PassportPanel : testing_workspace::WorkspaceStoreFixture {
    testing_render::SteppedAnimations animations;
    std::shared_ptr<WorkspaceStore> store = makeStore();
    UnavailableUpdateService updates;
    std::unique_ptr<WorkspaceCanvasViewModel> canvas = makeWorkspaceCanvas({
        .store = store,
        .clock = executor.clock(),
        .executor = executor,
        .updates = updates,
        .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
        .reduceMotion = [] { return false; },
        .openURL = [](const std::string&) {},
        .signOut = [] {},
    });
    MainFrameViewModel frame{store};
    ChannelSidebarViewModel sidebar{store};
    ConversationViewModel conversation{store};
    IconRailViewModel rail{store};
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> scene;
    QQuickItem* root = nullptr;

    bool dark;
    explicit PassportPanel(bool dark = false) : dark(dark) {
        // A workspace past its onboarding, which would otherwise open on the gallery.
        store->completeOnboarding();
        appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        appearance.setReduceMotionOverride(QStringLiteral("off"));
        DesignTheme::attach(engine, appearance);
        window.resize(1234, 777);  // a scale of neither the design nor one
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velnor/qml/shell/WorkspaceScene.qml"));
        scene.reset(component.createWithInitialProperties(
            {{"mainFrame", QVariant::fromValue(&frame)},
             {"sidebar", QVariant::fromValue(&sidebar)},
             {"conversation", QVariant::fromValue(&conversation)},
             {"rail", QVariant::fromValue(&rail)},
             {"canvas", QVariant::fromValue(canvas.get())}}));
        root = qobject_cast<QQuickItem*>(scene.get());
        if (!root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        window.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~PassportPanel() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scene.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QQuickItem* find(const char* name) const {
        return itemNamed(window.contentItem(), QString::fromLatin1(name), true);
    }
    QQuickItem* panel() const {
        auto* layer = find("agent-passport-layer");
        return layer ? layer->childItems().value(0) : nullptr;
    }
    QRectF sceneRect(QQuickItem* item) const { return item->mapRectToScene(item->boundingRect()); }
    // Lets every running animation finish, and what ended with them go.
    void settle() {
        animations.driver.advanceBy(1200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The blurred copy of the frame's canvas, while one is made.
    QQuickItem* blur() const {
        auto* loader = find("canvas-blur");
        return loader ? loader->childItems().value(0) : nullptr;
    }
    void openPassport() {
        std::optional<WorkspaceMember> agent;
        for (const auto& member : store->members())
            if (member.isAgent && !agent)
                agent = member;
        ASSERT_TRUE(agent.has_value());
        store->setPresentedPassportAgent(*agent);
        ASSERT_TRUE(store->mountedPassportAgent().has_value());
    }
    // The left column (rail and sidebar, which the panel never covers) as drawn.
    struct LeftColumn {
        double edges = 0;            // how much the grey changes from one pixel to the next
        std::vector<double> blocks;  // the mean grey of each 24-pixel square, row by row
    };
    LeftColumn leftColumn() {
        const QImage shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        const qreal dpr = shot.devicePixelRatio();
        const int right = static_cast<int>(312 * frame.scale() * dpr);
        LeftColumn column;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 1; x < right; ++x)
                column.edges += std::abs(qGray(shot.pixel(x, y)) - qGray(shot.pixel(x - 1, y)));
        for (int top = 0; top + 24 <= shot.height(); top += 24)
            for (int left = 0; left + 24 <= right; left += 24) {
                double sum = 0;
                for (int y = top; y < top + 24; ++y)
                    for (int x = left; x < left + 24; ++x)
                        sum += qGray(shot.pixel(x, y));
                column.blocks.push_back(sum / (24 * 24));
            }
        return column;
    }
    // How closely two pictures of the column agree once each is seen only in coarse squares (the
    // correlation of their squares' greys): softened, the column keeps what is where; not drawn,
    // it does not.
    static double coarseAgreement(const LeftColumn& a, const LeftColumn& b) {
        const size_t n = std::min(a.blocks.size(), b.blocks.size());
        double ma = 0, mb = 0;
        for (size_t i = 0; i < n; ++i) {
            ma += a.blocks[i];
            mb += b.blocks[i];
        }
        ma /= static_cast<double>(n);
        mb /= static_cast<double>(n);
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < n; ++i) {
            ab += (a.blocks[i] - ma) * (b.blocks[i] - mb);
            aa += (a.blocks[i] - ma) * (a.blocks[i] - ma);
            bb += (b.blocks[i] - mb) * (b.blocks[i] - mb);
        }
        return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
    }
};

struct PassportPanelDark : PassportPanel {
    PassportPanelDark() : PassportPanel(true) {}
};

// The panel at rest: 404 design points wide in the frame's scale, its trailing edge 8 points in
// from the window's, 8 from the top and the bottom. While it is up the rail and the sidebar
// behind it lose most of their sharp edges; once it has left they are as sharp as before and
// nothing blurs them any more. In either appearance.
void expectAPanelOverABlurredWorkspace(PassportPanel& t) {
    ASSERT_NE(t.root, nullptr);
    const double s = t.frame.scale();
    ASSERT_NE(s, 1.0);
    const auto sharp = t.leftColumn();
    ASSERT_GT(sharp.edges, 0);
    EXPECT_EQ(t.find("agent-passport-scrim"), nullptr);
    EXPECT_EQ(t.blur(), nullptr) << "a blur made with no passport up";

    t.openPassport();
    t.settle();
    QQuickItem* page = t.panel();
    ASSERT_NE(page, nullptr);
    const QRectF at = t.sceneRect(page);
    EXPECT_NEAR(at.width(), 404 * s, 0.5);
    EXPECT_NEAR(at.right(), t.window.width() - 8 * s, 0.5);
    EXPECT_NEAR(at.top(), 8 * s, 0.5);
    EXPECT_NEAR(at.bottom(), t.window.height() - 8 * s, 0.5);
    // The page's own texts lay out inside its 404 points.
    for (QQuickItem* item : testing_render::itemTree(page))
        if (item->isVisible() && item->inherits("QQuickText") && item->width() > 0) {
            const QRectF text = t.sceneRect(item);
            EXPECT_GE(text.left(), at.left() - 0.5) << item->objectName().toStdString();
            EXPECT_LE(text.right(), at.right() + 0.5) << item->objectName().toStdString();
        }
    testing_render::save(t.window.grabWindow(),
                         QStringLiteral("passport-panel-%1").arg(t.dark ? "dark" : "light"));
    const auto blurred = t.leftColumn();
    EXPECT_LT(blurred.edges, sharp.edges * 0.5)
        << "sharp " << sharp.edges << " with the passport " << blurred.edges;
    EXPECT_GT(PassportPanel::coarseAgreement(sharp, blurred), 0.9) << "the column is not drawn";

    t.canvas->passport()->close();
    t.settle();
    EXPECT_EQ(t.find("agent-passport-layer"), nullptr);
    EXPECT_EQ(t.blur(), nullptr);
    const auto after = t.leftColumn();
    EXPECT_NEAR(after.edges, sharp.edges, sharp.edges * 0.02);
}

TEST_F(PassportPanel, APanelAtTheTrailingEdgeOverABlurredWorkspace) {
    expectAPanelOverABlurredWorkspace(*this);
}
TEST_F(PassportPanelDark, APanelAtTheTrailingEdgeOverABlurredWorkspace) {
    expectAPanelOverABlurredWorkspace(*this);
}

// It comes in from the trailing edge and leaves to it, the blur rising and falling with it.
TEST_F(PassportPanel, ItComesInFromTheTrailingEdgeAndLeavesToIt) {
    ASSERT_NE(root, nullptr);
    const double rest = window.width() - (404 + 8) * frame.scale();
    const auto left = [&] { return sceneRect(panel()).left(); };
    EXPECT_TRUE(root->property("motionAllowed").toBool());
    openPassport();
    animations.driver.advanceBy(80);
    ASSERT_NE(panel(), nullptr);
    EXPECT_GT(left(), rest + 5);
    EXPECT_LT(left(), window.width());
    ASSERT_NE(blur(), nullptr);
    const double rising = blur()->property("radius").toDouble();
    EXPECT_GT(rising, 0.5);
    EXPECT_LT(rising, 8.5);
    // Straight on from the frame it comes to rest (the test's clock counts only while
    // something moves).
    ASSERT_TRUE(
        animations.driver.advanceUntil([&] { return blur()->property("radius").toDouble() == 9; }));
    EXPECT_NEAR(left(), rest, 0.5);

    canvas->passport()->close();
    animations.driver.advanceBy(80);
    ASSERT_NE(panel(), nullptr) << "the panel leaves, it does not vanish";
    testing_render::save(window.grabWindow(), QStringLiteral("passport-panel-leaving"));
    EXPECT_GT(left(), rest + 5);
    EXPECT_LT(left(), window.width());
    EXPECT_EQ(find("agent-passport-scrim"), nullptr) << "the scrim goes at once";
    settle();
    EXPECT_EQ(find("agent-passport-layer"), nullptr);
    EXPECT_EQ(blur(), nullptr);
}

// A click anywhere outside the panel closes the passport and reaches nothing behind it; a click
// on the panel keeps it; the panel's close control closes it.
TEST_F(PassportPanel, AClickOutsideThePanelClosesItAndOneOnItDoesNot) {
    ASSERT_NE(root, nullptr);
    const auto selected = store->selectedChannelID();
    QQuickItem* other = nullptr;
    for (QQuickItem* item : testing_render::itemTree(window.contentItem()))
        if (item->isVisible() && item->objectName().startsWith(QLatin1String("channelRow-")) &&
            !item->property("isSelected").toBool())
            other = item;
    openPassport();
    settle();
    QQuickItem* page = panel();
    ASSERT_NE(page, nullptr);
    const QRectF at = sceneRect(page);
    // The page's own padding, left of everything on it.
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      QPointF(at.left() + 6 * frame.scale(), at.center().y()).toPoint());
    settle();
    EXPECT_TRUE(store->mountedPassportAgent().has_value()) << "a click on the panel closed it";

    const QPoint outside = other ? sceneRect(other).center().toPoint()
                                 : QPoint(static_cast<int>(at.left() / 2), window.height() / 2);
    QTest::mouseClick(&window, Qt::LeftButton, {}, outside);
    settle();
    EXPECT_FALSE(store->mountedPassportAgent().has_value()) << "a click outside kept it";
    EXPECT_EQ(store->selectedChannelID(), selected) << "the click went through to the sidebar";

    openPassport();
    settle();
    auto* close = find("agent-passport-close");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {}, sceneRect(close).center().toPoint());
    settle();
    EXPECT_FALSE(store->mountedPassportAgent().has_value());
}

// The panel takes the keyboard when it opens: Tab and Shift+Tab go round its controls and never
// into the workspace behind; Escape closes it, and the keyboard goes back where it was.
TEST_F(PassportPanel, TheKeyboardStaysInThePanelAndEscapeGivesItBack) {
    ASSERT_NE(root, nullptr);
    auto* opener = find("channelOptions");
    ASSERT_NE(opener, nullptr);
    opener->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(opener->hasActiveFocus());
    openPassport();
    settle();
    QQuickItem* page = panel();
    ASSERT_NE(page, nullptr);
    const auto inPanel = [&] {
        for (QQuickItem* at = window.activeFocusItem(); at; at = at->parentItem())
            if (at == page)
                return true;
        return false;
    };
    ASSERT_TRUE(inPanel()) << "the panel did not take the keyboard";
    // A dialog for a screen reader, with the workspace behind it out of the tree.
    QAccessibleInterface* dialog =
        QAccessible::queryAccessibleInterface(find("agent-passport-layer"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name),
              QString::fromStdString(store->mountedPassportAgent()->name));
    QAccessibleInterface* behind = QAccessible::queryAccessibleInterface(opener);
    ASSERT_NE(behind, nullptr);
    EXPECT_TRUE(behind->state().invisible) << "the workspace behind the passport is still heard";
    int controls = 0;
    for (int step = 0; step < 14; ++step) {
        QTest::keyClick(&window, Qt::Key_Tab);
        ASSERT_TRUE(inPanel()) << "Tab " << step << " left the panel";
        if (window.activeFocusItem()->activeFocusOnTab())
            ++controls;
    }
    EXPECT_GE(controls, 10) << "Tab goes from control to control";
    for (int step = 0; step < 14; ++step) {
        QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(inPanel()) << "Shift+Tab " << step << " left the panel";
    }
    QTest::keyClick(&window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(store->mountedPassportAgent().has_value());
    EXPECT_TRUE(opener->hasActiveFocus()) << "the keyboard did not go back";
}

// On the new-message canvas the left column has a fill of its own, and it is part of what the
// passport blurs: the column's edge softens into the panel beside it, and no background comes
// through there. Over a deep blue background, which the edge would otherwise let show. In either
// appearance; the software renderer's frost over the workspace is checked for the same colours.
void expectTheColumnsFillBlurredWithIt(PassportPanel& t) {
    ASSERT_NE(t.root, nullptr);
    t.store->setBackgroundSwatch(7);  // "Indigo Night"
    t.store->showNewMessage();
    t.settle();
    const double s = t.frame.scale();
    const QImage sharp = t.window.grabWindow().convertToFormat(QImage::Format_RGB32);
    t.openPassport();
    t.settle();
    ASSERT_NE(t.blur(), nullptr);
    const QImage shot = t.window.grabWindow().convertToFormat(QImage::Format_RGB32);
    testing_render::save(shot, QStringLiteral("passport-over-new-message-%1")
                                   .arg(t.dark ? "dark" : "light"));

    const int edge = static_cast<int>(std::lround(312 * s));
    const auto channels = [](QRgb p) { return std::array{qRed(p), qGreen(p), qBlue(p)}; };
    for (const double down : {0.7, 0.84, 0.9}) {
        const int y = static_cast<int>(shot.height() * down);
        // Well inside the column and well inside the panel, as the blur leaves them.
        const auto column = channels(shot.pixel(edge - static_cast<int>(30 * s), y));
        const auto panel = channels(shot.pixel(edge + static_cast<int>(30 * s), y));
        for (int x = edge; x < edge + static_cast<int>(12 * s); ++x) {
            const auto at = channels(shot.pixel(x, y));
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(at[c], std::min(column[c], panel[c]) - 4) << "x " << x << " y " << y;
                EXPECT_LE(at[c], std::max(column[c], panel[c]) + 4) << "x " << x << " y " << y;
            }
        }
        if (!DesignTheme::drawsShaders())
            continue;
        // Softened: across the edge the colour steps a fraction of what it does unblurred.
        const auto step = [&](const QImage& image) {
            int most = 0;
            for (int x = edge - 3; x <= edge + 3; ++x)
                for (int c = 0; c < 3; ++c)
                    most = std::max(most, std::abs(channels(image.pixel(x, y))[c] -
                                                   channels(image.pixel(x - 1, y))[c]));
            return most;
        };
        EXPECT_GT(step(sharp), 6) << "y " << y;
        EXPECT_LT(step(shot), step(sharp) / 3) << "y " << y;
    }
    // The fill is drawn inside the blurred canvas, over the column's whole width and height.
    QQuickItem* fill = t.find("left-column-fill");
    ASSERT_NE(fill, nullptr);
    auto* source = t.blur()->property("source").value<QQuickItem*>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isAncestorOf(fill)) << "the fill is not in what the blur copies";
    // The navigation surface, as the window's underlay beneath it has it, opaque.
    QQuickItem* underlay = t.find("left-column-underlay");
    ASSERT_NE(underlay, nullptr);
    EXPECT_EQ(fill->property("color").value<QColor>(), underlay->property("color").value<QColor>());
    EXPECT_EQ(fill->property("color").value<QColor>().alpha(), 255);
    EXPECT_NEAR(t.sceneRect(fill).width(), 312 * s, 0.5);
    EXPECT_NEAR(t.sceneRect(fill).height(), t.window.height(), 0.5);
}

TEST_F(PassportPanel, OnTheNewMessageCanvasTheColumnsFillIsBlurredWithIt) {
    expectTheColumnsFillBlurredWithIt(*this);
}
TEST_F(PassportPanelDark, OnTheNewMessageCanvasTheColumnsFillIsBlurredWithIt) {
    expectTheColumnsFillBlurredWithIt(*this);
}

}  // namespace
}  // namespace velnor
