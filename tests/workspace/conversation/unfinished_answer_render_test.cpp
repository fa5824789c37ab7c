// Answers that did not end whole, drawn: a stream the model's server cut keeps its text with the
// cut line and its "Try again", which a click answers again below it; a stopped answer goes and the
// conversation ends with the "Stopped." line until it goes on. Over a loopback server of
// Anthropic's streamed Messages API.

// First: the store and the model provider, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include "core/platform/http/curl_http_transport.h"
#include "core/services/providers/anthropic/anthropic_provider.h"
#include "core/stores/workspace/provider_agent_reply_road.h"

#include <gtest/gtest.h>

#include <QtQuickTest/quicktest.h>
#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/platform/storage/user_defaults.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/anthropic_stream_events.h"
#include "tests/support/fixture_http_server.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

std::string chunk(const std::string& text) {
    return anthropicTextDelta(text);
}

// The visible text items under `item` that show `part`.
std::vector<QQuickItem*> textsShowing(QQuickItem* item, const QString& part) {
    std::vector<QQuickItem*> found;
    if (item->isVisible() && item->inherits("QQuickText") &&
        item->property("text").toString().contains(part))
        found.push_back(item);
    for (auto* child : item->childItems()) {
        auto more = textsShowing(child, part);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

std::vector<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name) {
    std::vector<QQuickItem*> found;
    if (item->objectName() == name && item->isVisible())
        found.push_back(item);
    for (auto* child : item->childItems()) {
        auto more = itemsNamed(child, name);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

struct DrawnConversation {
    // When asked for: stepped animation time, a frame for each look `until` takes.
    std::optional<testing_render::SteppedAnimations> animations;
    FixtureHttpServer server;
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{testing_workspace::kReference};
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    std::shared_ptr<WorkspaceStore> store;
    std::unique_ptr<ConversationViewModel> conversation;
    QQmlEngine engine;
    std::unique_ptr<QQuickView> view;

    explicit DrawnConversation(std::vector<FixtureResponse> answers, bool steppedAnimations = false) {
        if (steppedAnimations)
            animations.emplace();
        AppearanceFonts::load();
        server.onSequence("POST", "/v1/messages", std::move(answers));
        AnthropicSettings settings;
        settings.apiKey = "sk-ant-test";
        settings.baseURL = server.baseUrl();
        auto http = std::make_shared<CurlHttpTransport>();
        executor.clock().setNow(testing_workspace::kReference);
        store = WorkspaceStore::create({
            .stateRepository = std::make_shared<testing_workspace::FakeWorkspaceStateRepository>(),
            .executor = executor,
            .dateProvider = dates,
            .environmentPolicy = testing_workspace::qaPolicy(),
            .initialSurface = WorkspaceSurface::workspace,
            .toastDuration = WorkspaceStore::kToastDuration,
            .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
            .clock = executor.clock(),
            .agentProviderFactory = WorkspaceStore::fixedAgentProvider(ProviderAgentReplyRoad::over(
                std::make_shared<AnthropicProvider>(settings, makeDataTransport(http),
                                                    makeStreamTransport(http), executor.clock()))),
        });
        conversation = std::make_unique<ConversationViewModel>(store);
        DesignTheme::attach(engine, appearance);
        view = std::make_unique<QQuickView>(&engine, nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setInitialProperties({{"conversation", QVariant::fromValue(conversation.get())}});
        view->resize(1100, 820);
        view->setSource(QUrl(
            QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/ChannelConversationView.qml")));
    }
    bool shown() {
        if (view->status() != QQuickView::Ready)
            return false;
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }
    // Runs the store's main thread and the view's events until `done`.
    bool until(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                executor.runUntilIdle();
                if (animations)
                    animations->driver.advanceBy(16);
                return done();
            },
            10000);
    }
    const Uuid& channel() const { return *store->selectedChannelID(); }
    void send(const QString& text) {
        conversation->composer()->setDraft(text);
        ASSERT_TRUE(conversation->composer()->send());
    }
    std::vector<QString> endLines() {
        std::vector<QString> texts;
        for (auto* item : itemsNamed(view->rootObject(), QStringLiteral("answer-end-text")))
            texts.push_back(item->property("text").toString());
        return texts;
    }
    QQuickItem* retryButton() {
        const auto buttons = itemsNamed(view->rootObject(), QStringLiteral("answer-retry"));
        return buttons.size() == 1 ? buttons.front() : nullptr;
    }
};

TEST(ConversationRender, ACutAnswerKeepsItsTextAndItsTryAgainAnswersBelowIt) {
    DrawnConversation drawn({
        FixtureResponse::sse(
            {chunk("Hello from the "), chunk("**mock model**! "), chunk("I received your")})
            .endingAtClose(),
        FixtureResponse::sse(
            {chunk("The whole answer, with **bold** kept as written."), kAnthropicMessageStop}),
    }, true);
    auto& frames = drawn.animations->driver;
    ASSERT_TRUE(drawn.shown());
    drawn.send(QStringLiteral("Say hello"));
    ASSERT_TRUE(drawn.until([&] { return !drawn.store->isReplyPending(drawn.channel()); }));
    const auto cut = drawn.store->messages(drawn.channel()).back();
    EXPECT_EQ(cut.text, "Hello from the **mock model**! I received your");
    ASSERT_TRUE(drawn.until([&] { return drawn.retryButton() != nullptr; }));
    EXPECT_EQ(drawn.endLines(),
              std::vector<QString>{QStringLiteral("Cut off before the answer was finished.")});

    // The answer's end line and its "Try again" came under the row once it was followed to the
    // bottom edge: the reader scrolls down to them.
    auto* rows =
        drawn.view->rootObject()->findChild<QQuickItem*>(QStringLiteral("conversation-list"));
    ASSERT_NE(rows, nullptr);
    const auto shownWhole = [&](QQuickItem* item) {
        const QRectF inList = item->mapRectToItem(rows, item->boundingRect());
        return inList.top() >= 0 && inList.bottom() <= rows->height();
    };
    ASSERT_TRUE(drawn.until([&] {
        QMetaObject::invokeMethod(rows, "positionViewAtEnd");
        return QQuickTest::qWaitForPolish(drawn.view.get()) && drawn.retryButton() &&
               shownWhole(drawn.retryButton());
    }));

    // "Try again" is left as it is by the pointer over it; a press shrinks and fades it.
    auto* retry = drawn.retryButton();
    auto* plate = retry->property("background").value<QQuickItem*>();
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(testing_render::keepsItsLookWhileHovered(*drawn.view, *retry, frames));
    EXPECT_EQ(plate->property("color").value<QColor>(), retry->property("fillColor").value<QColor>())
        << "hovering tinted it";
    const QPoint centre =
        retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint();
    QTest::mousePress(drawn.view.get(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(frames.advanceUntil([&] {
        return qFuzzyCompare(retry->scale(), 0.96) && qFuzzyCompare(retry->opacity(), 0.82);
    })) << "held down at scale " << retry->scale() << ", opacity " << retry->opacity();
    // Let go, it is clicked: the same agent answers the same request, below the cut one.
    QTest::mouseRelease(drawn.view.get(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(drawn.until([&] {
        return drawn.server.requestCount() == 2 && !drawn.store->isReplyPending(drawn.channel());
    }));
    const auto& list = drawn.store->messages(drawn.channel());
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.back().text, "The whole answer, with **bold** kept as written.");
    EXPECT_FALSE(list.back().answerEnd);
    EXPECT_EQ(list.back().author, cut.author);
    EXPECT_EQ(list[list.size() - 2].id, cut.id);
    EXPECT_EQ(
        drawn.server.requests()[1].json().at("messages").back().at("content").back().at("text"),
        "Say hello");
    // An agent's answer is drawn as written: its markdown marks show, as plain text.
    ASSERT_TRUE(drawn.until([&] {
        return !textsShowing(drawn.view->rootObject(), QStringLiteral("**bold**")).empty();
    }));
    for (auto* text : textsShowing(drawn.view->rootObject(), QStringLiteral("**bold**")))
        EXPECT_EQ(text->property("textFormat").toInt(), Qt::PlainText);
    // The cut answer keeps its line; nothing offers to answer it again now that an answer follows.
    ASSERT_TRUE(drawn.until([&] { return drawn.retryButton() == nullptr; }));
    EXPECT_EQ(drawn.endLines().size(), 1u);
}

TEST(ConversationRender, AStoppedAnswerGoesAndTheConversationEndsWithTheStoppedLine) {
    auto gate = std::make_shared<FixtureGate>();
    DrawnConversation drawn({
        FixtureResponse::sse({chunk("Drafting the "), chunk("milestones"), kAnthropicMessageStop})
            .gatedBy(gate),
        FixtureResponse::sse({chunk("Noted."), kAnthropicMessageStop}),
    }, true);
    auto& frames = drawn.animations->driver;
    ASSERT_TRUE(drawn.shown());
    drawn.send(QStringLiteral("Plan the launch"));
    gate->release();
    ASSERT_TRUE(drawn.until(
        [&] { return drawn.store->messages(drawn.channel()).back().text == "Drafting the "; }));
    ASSERT_TRUE(drawn.until([&] {
        return !textsShowing(drawn.view->rootObject(), QStringLiteral("Drafting the")).empty();
    }));
    // The composer's send button stops the answer being written.
    drawn.conversation->composer()->pressSendButton();
    gate->open();
    ASSERT_TRUE(drawn.until([&] { return !drawn.store->isReplyPending(drawn.channel()); }));
    // The stopped answer goes with its run; the list ends with the "Stopped." line.
    EXPECT_TRUE(std::ranges::none_of(drawn.store->messages(drawn.channel()),
                                     [](const auto& m) { return m.text == "Drafting the "; }));
    ASSERT_TRUE(drawn.until([&] {
        return itemsNamed(drawn.view->rootObject(), QStringLiteral("stopped-run-line")).size() == 1;
    }));
    const auto line = itemsNamed(drawn.view->rootObject(), QStringLiteral("stopped-run-line"));
    // Its room in the list opens with the settle, not at once.
    bool opening = false;
    ASSERT_TRUE(frames.advanceUntil([&] {
        const qreal height = line.front()->height();
        opening = opening || (height > 0 && height < 32);
        return height == 32;
    }));
    EXPECT_TRUE(opening) << "the line took its room at once";
    EXPECT_FALSE(textsShowing(line.front(), QStringLiteral("Stopped.")).empty());
    EXPECT_TRUE(textsShowing(drawn.view->rootObject(), QStringLiteral("Drafting the")).empty());
    EXPECT_TRUE(drawn.endLines().empty());
    EXPECT_EQ(drawn.retryButton(), nullptr);

    // The conversation goes on: the line goes.
    drawn.send(QStringLiteral("Never mind, just note it"));
    ASSERT_TRUE(drawn.until([&] {
        return drawn.server.requestCount() == 2 && !drawn.store->isReplyPending(drawn.channel());
    }));
    EXPECT_EQ(drawn.store->messages(drawn.channel()).back().text, "Noted.");
    ASSERT_TRUE(drawn.until([&] {
        return itemsNamed(drawn.view->rootObject(), QStringLiteral("stopped-run-line")).empty();
    }));
}

// One message fewer brings the newest into view as one more does, wherever the reader was: the
// stopped answer goes while the reader is at the top of a long channel. It is the message going
// that scrolls, while its run still stands (its row then waits in the answer's place): the
// messages are counted, not the rows.
TEST(ConversationRender, AnAnswerThatGoesBringsTheNewestMessageIntoViewFromTheTop) {
    auto gate = std::make_shared<FixtureGate>();
    DrawnConversation drawn({
        FixtureResponse::sse({chunk("Drafting the "), chunk("milestones"), kAnthropicMessageStop})
            .gatedBy(gate),
    });
    for (int i = 0; i < 40; ++i) {
        auto earlier = testing_workspace::WorkspaceStoreFixture::message(
            drawn.channel(), "Earlier note " + std::to_string(i), -3600 + i * 60);
        earlier.author = drawn.store->members().front();
        ASSERT_TRUE(drawn.store->insertMessage(std::move(earlier)));
    }
    ASSERT_TRUE(drawn.shown());
    drawn.send(QStringLiteral("Plan the launch"));
    gate->release();
    ASSERT_TRUE(drawn.until([&] {
        return !textsShowing(drawn.view->rootObject(), QStringLiteral("Drafting the")).empty();
    }));
    auto* list = drawn.view->rootObject()->findChild<QQuickItem*>(QStringLiteral("conversation-list"));
    ASSERT_NE(list, nullptr);
    // Followed: laid out, standing with the newest row at the bottom edge.
    const auto atEnd = [&] {
        return QQuickTest::qWaitForPolish(list->window()) &&
               testing_workspace::lastRowAtBottomEdge(list) &&
               !list->property("moving").toBool() && drawn.conversation->isLastMessageVisible();
    };
    ASSERT_TRUE(drawn.until(atEnd));

    // The reader scrolls to the top: the list is no longer pinned to its end (first, so that
    // the rows laid out on the way up do not pin it back), then stands at its start. A follow of
    // the streamed text may still be on its way down: the reader scrolls up again until the list
    // has stayed at the top for a few turns of the event loop.
    int stayed = 0;
    ASSERT_TRUE(drawn.until([&] {
        const qreal top = list->property("originY").toReal();
        if (list->property("contentY").toReal() != top) {
            stayed = 0;
            drawn.conversation->setProperty("atBottom", false);
            list->setProperty("contentY", top);
        }
        if (!QQuickTest::qWaitForPolish(list->window()) ||
            drawn.conversation->isLastMessageVisible())
            stayed = 0;
        else
            ++stayed;
        return stayed >= 3;
    }));
    ASSERT_FALSE(list->property("atYEnd").toBool());

    std::vector<bool> runStoodAtScroll;
    QObject::connect(drawn.conversation.get(), &ConversationViewModel::scrollToBottomRequested,
                     [&] {
                         runStoodAtScroll.push_back(
                             drawn.store->activeRunInChannel(drawn.channel()).has_value());
                     });
    drawn.conversation->composer()->pressSendButton();
    gate->open();
    ASSERT_TRUE(drawn.until([&] { return !drawn.store->isReplyPending(drawn.channel()); }));
    ASSERT_TRUE(std::ranges::none_of(drawn.store->messages(drawn.channel()),
                                     [](const auto& m) { return m.text == "Drafting the "; }));
    EXPECT_TRUE(drawn.until(atEnd)) << "left at the top";
    EXPECT_EQ(runStoodAtScroll, std::vector<bool>{true}) << "scrolled by the row, not the message";
}

// The send button's hint under the pointer goes with the click that stops the answer, and stays
// gone while the pointer rests there (the button now offers to send).
TEST(ConversationRender, TheStopButtonsHintGoesWithTheClick) {
    auto gate = std::make_shared<FixtureGate>();
    DrawnConversation drawn(
        {FixtureResponse::sse({chunk("Drafting the "), chunk("milestones"), kAnthropicMessageStop})
             .gatedBy(gate)});
    ASSERT_TRUE(drawn.shown());
    drawn.send(QStringLiteral("Plan the launch"));
    gate->release();
    ASSERT_TRUE(drawn.until(
        [&] { return drawn.store->messages(drawn.channel()).back().text == "Drafting the "; }));
    auto* button =
        drawn.view->rootObject()->findChild<QQuickItem*>(QStringLiteral("composer-send"));
    ASSERT_NE(button, nullptr);
    QQmlExpression hint(qmlContext(button), button, QStringLiteral("ToolTip.visible"));
    const auto hinted = [&] { return hint.evaluate().toBool(); };
    const auto centre = button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
    QTest::mouseMove(drawn.view.get(), centre);
    ASSERT_TRUE(drawn.until(hinted)) << "the hint shows under the pointer";
    QTest::mouseClick(drawn.view.get(), Qt::LeftButton, {}, centre);
    gate->open();
    ASSERT_TRUE(drawn.until([&] { return !drawn.store->isReplyPending(drawn.channel()); }));
    EXPECT_FALSE(hinted());
    QTest::mouseMove(drawn.view.get(), centre + QPoint(1, 0));
    EXPECT_FALSE(hinted()) << "the pointer has not left the button";
}

std::string nameOf(QQuickItem* item) {
    if (!item)
        return "nothing";
    return (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                         : item->objectName())
        .toStdString();
}

// The focus ring follows the keyboard: walked by Shift+Tab from the composer and by Tab through a
// cut answer's "Try again" (which the list passes on when it is not the current row's), a ring
// shows only on what has the keyboard.
TEST(ConversationRender, AFocusRingShowsOnlyWhereTheKeyboardIs) {
    DrawnConversation drawn({
        FixtureResponse::sse({chunk("Hello from the "), chunk("I received your")}).endingAtClose(),
    });
    ASSERT_TRUE(drawn.shown());
    drawn.view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(drawn.view.get()));
    drawn.send(QStringLiteral("Say hello"));
    ASSERT_TRUE(drawn.until([&] { return drawn.retryButton() != nullptr; }));
    QQuickItem* root = drawn.view->rootObject();
    // Every ring drawn now, by the control that draws it.
    const auto ringsShown = [&] {
        std::vector<QQuickItem*> owners;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("FocusRing"))
                owners.push_back(item->parentItem());
            for (auto* child : item->childItems())
                walk(child);
        };
        walk(root);
        return owners;
    };
    std::vector<QString> met;
    const auto check = [&](const char* key, int step) {
        QCoreApplication::processEvents();
        QQuickItem* focus = drawn.view->activeFocusItem();
        if (focus)
            met.push_back(focus->objectName());
        // A ring is drawn by what has the keyboard, a part of it that Tab does not stop on (a
        // row rings its bubble), or the field around it.
        for (QQuickItem* owner : ringsShown()) {
            bool holds = false;
            for (QQuickItem* at = focus; at && !holds; at = at->parentItem())
                holds = at == owner;
            for (QQuickItem* at = owner; at && !holds && !owner->activeFocusOnTab();
                 at = at->parentItem())
                holds = at == focus;
            EXPECT_TRUE(holds) << key << " " << step << ": a ring on " << nameOf(owner)
                               << ", the keyboard on " << nameOf(focus);
        }
    };
    // A control before the conversation, as the channel header is in the application.
    QQmlComponent component(&drawn.engine);
    component.setData(
        "import QtQuick.Controls\nButton { objectName: \"header\"; text: \"Channel\" }", QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto* header = qobject_cast<QQuickItem*>(made.get());
    ASSERT_NE(header, nullptr) << component.errorString().toStdString();
    header->setParentItem(drawn.view->contentItem());
    header->stackBefore(root);
    // Back from the composer: the cut answer's "Try again", then on before the list.
    itemsNamed(root, QStringLiteral("composer-editor"))
        .front()
        ->forceActiveFocus(Qt::MouseFocusReason);
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(drawn.view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        check("Shift+Tab from the composer", step);
    }
    itemsNamed(root, QStringLiteral("conversation-list"))
        .front()
        ->forceActiveFocus(Qt::TabFocusReason);
    for (int step = 0; step < 8; ++step) {
        QTest::keyClick(drawn.view.get(), Qt::Key_Tab);
        check("Tab", step);
    }
    EXPECT_NE(std::find(met.begin(), met.end(), QStringLiteral("answer-retry")), met.end())
        << "the keyboard never reached Try again";
}

}  // namespace
}  // namespace velnor
