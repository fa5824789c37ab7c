// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <condition_variable>
#include <mutex>

#include "core/platform/storage/user_defaults.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;

// The message bodies among the items under `item`: the rows the list has built.
int countBodies(QQuickItem* item) {
    int count = item->objectName() == QStringLiteral("message-body") ? 1 : 0;
    for (auto* child : item->childItems())
        count += countBodies(child);
    return count;
}

// An answer that writes its first words, starts a tool and then waits until it is stopped.
class MidStreamRoad final : public AgentReplyRoad {
  public:
    explicit MidStreamRoad(std::string text) : text_(std::move(text)) {}
    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest&, AgentReplyWriter& writer,
                 std::stop_token stop) override {
        // In deltas, as a model streams them.
        for (std::size_t at = 0; at < text_.size(); at += 40)
            writer.append(text_.substr(at, 40));
        writer.usingTool("search_workspace_docs");
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
        throw CancelledError();
    }

  private:
    std::string text_;
};

// A long answer: paragraphs of running prose that wrap over many lines.
std::string longAnswer() {
    std::string text;
    for (int paragraph = 0; paragraph < 4; ++paragraph) {
        if (paragraph > 0)
            text += "\n\n";
        for (int sentence = 0; sentence < 6; ++sentence)
            text += "Milestone " + std::to_string(paragraph * 6 + sentence + 1) +
                    " moves the launch forward: its owner confirms the date, the risks are "
                    "written down and the review signs it off. ";
    }
    return text;
}

// Canvases (generated avatars) paint once on screen; each says when it has.
int pendingCanvases(QQuickItem* item) {
    const QVariant drawn = item->property("drawn");
    int count = drawn.isValid() && !drawn.toBool() ? 1 : 0;
    for (auto* child : item->childItems())
        count += pendingCanvases(child);
    return count;
}

// Renders the fixture workspace's selected conversation after a message and its simulated
// answer, with a draft in the composer, as a real window in one appearance, and keeps the
// picture under renders/ of the test's working folder for a person to look at.
QImage renderConversation(const QString& mode, bool streaming, const std::string& answer = {}) {
    AppearanceFonts::load();
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setMode(mode);

    ManualMainExecutor executor;
    executor.clock().setNow(testing_workspace::kReference);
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
        .agentProviderFactory = WorkspaceStore::fixedAgentProvider(
            streaming ? std::make_shared<MidStreamRoad>(
                            answer.empty() ? std::string("Drafting the milestones from "
                                                         "the roadmap and the last "
                                                         "stand-ups.")
                                           : answer)
                      : AgentReplyRoad::none()),
    });
    ConversationViewModel conversation(store);
    conversation.composer()->setDraft(QStringLiteral("Can you turn the plan into milestones?"));
    conversation.composer()->send();
    if (streaming)
        executor.runUntil([&] {
            return conversation.messages()->at(conversation.messages()->rowCount() - 1).runState ==
                   ConversationRow::RunState::usingTool;
        });
    else
        executor.advance(2s);
    // The streaming picture also shows the members offered for an "@".
    const QString draft =
        streaming ? QStringLiteral("Loop in @de") : QStringLiteral("And add owners <b>please</b>");
    conversation.composer()->setDraft(draft);
    conversation.composer()->setCaretPosition(static_cast<int>(draft.size()));

    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QImage image;
    {
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // The shell draws the page behind the conversation; a plain page of the appearance here.
        view.setColor(mode == QStringLiteral("dark") ? QColor(0x1f, 0x1f, 0x22)
                                                     : QColor(0xf2, 0xf2, 0xf4));
        view.setInitialProperties({{"conversation", QVariant::fromValue(&conversation)}});
        view.resize(1100, 820);
        view.setSource(QUrl(
            QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/ChannelConversationView.qml")));
        if (view.status() != QQuickView::Ready)
            return {};
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return {};
        // The list lays out its visible rows and pins to its newest one.
        auto* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("conversation-list"));
        if (!list ||
            !QTest::qWaitFor(
                [&] { return countBodies(list) > 0 && list->property("atYEnd").toBool(); }, 10000))
            return {};
        image = view.grabWindow();
    }
    QDir().mkpath(QStringLiteral("renders"));
    image.save(QStringLiteral("renders/conversation-%1%2%3.png")
                   .arg(mode, streaming ? QStringLiteral("-streaming") : QString(),
                        answer.empty() ? QString() : QStringLiteral("-long")));
    return image;
}

TEST(ConversationRender, RendersTheFixtureConversationInLightAndDark) {
    const QImage light = renderConversation(QStringLiteral("light"), false);
    const QImage dark = renderConversation(QStringLiteral("dark"), false);
    const QImage streaming = renderConversation(QStringLiteral("light"), true);
    ASSERT_FALSE(streaming.isNull());
    EXPECT_NE(streaming, light);
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    EXPECT_EQ(light.size(), dark.size());
    EXPECT_NE(light, dark);
}

TEST(ConversationRender, ALongStreamedAnswerInLightAndDark) {
    const QImage light = renderConversation(QStringLiteral("light"), true, longAnswer());
    const QImage dark = renderConversation(QStringLiteral("dark"), true, longAnswer());
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    EXPECT_NE(light, dark);
}

}  // namespace
}  // namespace velnor
