// The whole workspace scene (rail, sidebar with the account row, the conversation with its
// message kinds, the composer, and the account menu and channel options menu opened over it)
// switched between the appearances while it is shown: after each switch every text on screen
// stands out from what is drawn behind it. A surface that kept the old appearance's colour under
// the new text colour fails here.

#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "core/design/palette.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"

namespace velnor {
namespace {

using testing_render::contrastWithin;

using testing_render::SteppedAnimationDriver;

struct ShownText {
    QString text;
    QColor colour;          // as the view declares it
    double contrast = 0;    // of its glyphs against what is drawn behind them
    bool disabled = false;  // a control that cannot be used is drawn faint on purpose
};

// Each visible text of the scene that is on screen. Texts clipped away (rows scrolled out of a
// list) are left out.
std::vector<ShownText> shownTexts(QQuickWindow& window, QQuickItem& root) {
    const QImage image = window.grabWindow();
    const QRectF windowArea(QPointF(0, 0), QSizeF(window.size()));
    std::vector<ShownText> shown;
    // The item tree, not the object tree: list rows are items of their list without being its
    // objects' children.
    std::vector<const QQuickItem*> items;
    std::vector<const QQuickItem*> pending{&root};
    while (!pending.empty()) {
        const QQuickItem* at = pending.back();
        pending.pop_back();
        items.push_back(at);
        for (const QQuickItem* child : at->childItems())
            pending.push_back(child);
    }
    for (const QQuickItem* item : items) {
        // A field's placeholder is a hint, drawn faint on purpose; the text typed there is checked.
        if (!item->inherits("QQuickText") || !item->isVisible() ||
            item->objectName().endsWith(QLatin1String("placeholder")))
            continue;
        const QString text = item->property("text").toString().trimmed();
        if (text.isEmpty() || item->property("contentWidth").toReal() < 1)
            continue;
        bool drawn = true;
        const bool disabled = !item->isEnabled();
        QRectF area = item->mapRectToScene(
            QRectF(0, 0, std::min(item->width(), item->property("contentWidth").toReal() + 1),
                   item->height()));
        for (const QQuickItem* at = item; at; at = at->parentItem()) {
            drawn = drawn && at->isVisible() && at->opacity() > 0.01;
            if (at != item && at->clip())
                area &= at->mapRectToScene(at->boundingRect());
        }
        area &= windowArea;
        if (!drawn || area.width() < 2 || area.height() < 4)
            continue;
        shown.push_back({text.left(40), item->property("color").value<QColor>(),
                         contrastWithin(image, area, image.devicePixelRatio()), disabled});
    }
    return shown;
}

TEST(SceneContrast, EveryTextStandsOutAfterALiveSwitchEitherWay) {
    SteppedAnimationDriver animations;
    animations.install();
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{testing_workspace::kReference};
    auto store = WorkspaceStore::create({
        .stateRepository = std::make_shared<testing_workspace::FakeWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = dates,
        .environmentPolicy = testing_workspace::qaPolicy(),
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .clock = executor.clock(),
    });
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setMode(QStringLiteral("light"));
    MainFrameViewModel frame(store);
    ChannelSidebarViewModel sidebar(store);
    ConversationViewModel conversation(store);
    IconRailViewModel rail(store);
    UnavailableUpdateService updates;
    SidebarAccountRowViewModel account(store, updates);
    AccountMenuCardViewModel menuCard({.store = store,
                                       .updates = updates,
                                       .openURL = [](const std::string&) {},
                                       .signOut = [] {}});
    account.setMenuCard(&menuCard);

    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQuickWindow window;
    window.resize(1400, 900);
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velnor/qml/shell/WorkspaceScene.qml"));
    std::unique_ptr<QObject> scene(
        component.createWithInitialProperties({{"mainFrame", QVariant::fromValue(&frame)},
                                               {"sidebar", QVariant::fromValue(&sidebar)},
                                               {"conversation", QVariant::fromValue(&conversation)},
                                               {"rail", QVariant::fromValue(&rail)},
                                               {"accountRow", QVariant::fromValue(&account)}}));
    auto* root = qobject_cast<QQuickItem*>(scene.get());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    animations.advanceBy(1000);  // the views' own fade-ins

    const char* const steps[] = {"light", "dark", "light"};
    for (int step = 0; step < 3; ++step) {
        const char* mode = steps[step];
        appearance.setMode(QString::fromLatin1(mode));
        // The switch reaches every binding at once; the backdrop's cross-fade is run to its end.
        QCoreApplication::processEvents();
        animations.advanceBy(1000);
        QCoreApplication::processEvents();
        const auto texts = shownTexts(window, *root);
        EXPECT_GT(texts.size(), 10u) << mode << ": the scene shows its sidebar and conversation";
        // Text in the primary colour stands out at least 3:1. The palette draws its secondary
        // and tertiary texts fainter on purpose, yet even they stand clearly apart from their
        // surface: a surface left in the other appearance's colour measures about 1.1:1.
        const Color primary = velnor_palette::primaryText.value(
            std::string_view(mode) == "dark" ? ColorScheme::dark : ColorScheme::light);
        const auto isPrimary = [&](const QColor& c) {
            return std::abs(c.redF() - primary.red) < 0.02 &&
                   std::abs(c.greenF() - primary.green) < 0.02 &&
                   std::abs(c.blueF() - primary.blue) < 0.02 && c.alphaF() > 0.98;
        };
        const auto expectReadable = [&](const std::vector<ShownText>& shown, const char* where) {
            for (const auto& t : shown)
                EXPECT_GE(t.contrast, isPrimary(t.colour) && !t.disabled ? 3.0 : 1.5)
                    << mode << where << ": \"" << t.text.toStdString() << "\" hardly stands out";
        };
        expectReadable(texts, "");
        testing_render::save(window.grabWindow(),
                             QStringLiteral("scene-switch-%1-%2").arg(step).arg(mode));
    }

    // Then the menus, each opened over the scene after a live switch to either appearance: only
    // what the open menu draws counts, since it covers the texts beneath it.
    for (const char* mode : {"dark", "light"}) {
        appearance.setMode(QString::fromLatin1(mode));
        QCoreApplication::processEvents();
        animations.advanceBy(1000);
        QCoreApplication::processEvents();
        const Color primary = velnor_palette::primaryText.value(
            std::string_view(mode) == "dark" ? ColorScheme::dark : ColorScheme::light);
        const auto expectReadable = [&](const std::vector<ShownText>& shown, const char* where) {
            for (const auto& t : shown) {
                const bool isPrimary = std::abs(t.colour.redF() - primary.red) < 0.02 &&
                                       std::abs(t.colour.greenF() - primary.green) < 0.02 &&
                                       std::abs(t.colour.blueF() - primary.blue) < 0.02 &&
                                       t.colour.alphaF() > 0.98;
                EXPECT_GE(t.contrast, isPrimary && !t.disabled ? 3.0 : 1.5)
                    << mode << where << ": \"" << t.text.toStdString() << "\" hardly stands out";
            }
        };
        const auto menuTexts = [&](const QString& name) {
            animations.advanceBy(1000);
            QCoreApplication::processEvents();
            // The popups' layer: a child of the window's content item.
            std::vector<ShownText> shown;
            for (QQuickItem* child : window.contentItem()->childItems())
                if (child->inherits("QQuickOverlay"))
                    shown = shownTexts(window, *child);
            testing_render::save(window.grabWindow(),
                                 QStringLiteral("scene-menu-%1-%2").arg(mode, name));
            return shown;
        };
        account.openMenu();
        const auto accountMenu = menuTexts(QStringLiteral("account-menu"));
        EXPECT_GT(accountMenu.size(), 8u) << mode << ": the account menu shows its rows";
        expectReadable(accountMenu, " account menu");
        account.dismissMenu();
        animations.advanceBy(1000);
        QCoreApplication::processEvents();

        auto* options = root->findChild<QQuickItem*>(QStringLiteral("channelOptions"));
        ASSERT_NE(options, nullptr);
        // Pressed without the pointer, so no tooltip stays over the next appearance's scene.
        QMetaObject::invokeMethod(options, "clicked");
        const auto optionsMenu = menuTexts(QStringLiteral("channel-options"));
        EXPECT_GE(optionsMenu.size(), 2u) << mode << ": the options menu shows its entries";
        expectReadable(optionsMenu, " channel options");
        QTest::keyClick(&window, Qt::Key_Escape);
        animations.advanceBy(1000);
        QCoreApplication::processEvents();
    }

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scene.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    animations.uninstall();
}

}  // namespace
}  // namespace velnor
