// The fixture conversation and its composer as a screen reader hears them: every message row is
// one element whose name carries its author, role, text and time, and every button has a name.

#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <QAccessible>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include "core/agents/chief_of_staff_identity.h"
#include "core/design/motion.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"
#include "workspace/viewmodels/conversation/conversation_rows.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/conversation/message_body_format.h"

namespace velnor::testing_workspace {
namespace {

struct ConversationAccessibility : WorkspaceStoreFixture {};

void collect(QQuickItem* item, std::vector<QQuickItem*>& out) {
    out.push_back(item);
    for (auto* child : item->childItems())
        collect(child, out);
}

QString accessibleName(QQuickItem* item) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

TEST_F(ConversationAccessibility, RowsAreHeardWholeAndEveryButtonHasAName) {
    auto store = makeStore();  // the fixture workspace, a channel selected
    ConversationViewModel conversation(store);
    ConversationWindow shown(conversation, {1000, 1400});
    auto* root = shown.root;
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));

    // The rows on screen, by their message identifier, against the rows the model composed.
    std::vector<QQuickItem*> items;
    collect(root, items);
    std::map<QString, QString> heard;
    for (auto* item : items)
        if (item->isVisible() && item->property("messageId").isValid() &&
            item->property("accessibleLabel").isValid())
            heard[item->property("messageId").toString()] = accessibleName(item);
    ASSERT_GE(heard.size(), 4u);
    auto* model = conversation.messages();
    int checked = 0;
    for (int i = 0; i < model->rowCount(); ++i) {
        const ConversationRow row = model->at(i);
        const auto it = heard.find(QString::fromStdString(row.id));
        if (it == heard.end())
            continue;
        ++checked;
        const QString& name = it->second;
        EXPECT_EQ(name, conversationRowAccessibleLabel(row));
        using K = ConversationRow::Kind;
        if (row.kind == K::agentMessage || row.kind == K::userMessage ||
            row.kind == K::publicUserBubble || row.kind == K::prompt) {
            EXPECT_TRUE(name.startsWith(row.authorName + QStringLiteral(", ")))
                << name.toStdString();
            if (row.showsText && !row.text.isEmpty()) {
                EXPECT_TRUE(name.contains(row.text.trimmed())) << name.toStdString();
            }
            EXPECT_TRUE(name.contains(row.timeText)) << name.toStdString();
        } else {
            EXPECT_FALSE(name.isEmpty());
        }
    }
    EXPECT_EQ(checked, static_cast<int>(heard.size()));

    // Every button of the conversation and its composer is named.
    for (auto* item : items) {
        if (item->isVisible() && item->inherits("QQuickAbstractButton")) {
            EXPECT_FALSE(accessibleName(item).trimmed().isEmpty())
                << item->metaObject()->className() << " " << item->objectName().toStdString();
        }
    }
}

// Every row that carries a message's time is heard with "Sent " before it, an event's too, and no
// row shows a year, however old its message: the rows as the conversation list draws them.
TEST_F(ConversationAccessibility, EveryTimedRowIsHeardAsSentAndShowsNoYear) {
    // US English, whose short time reads as the captions do; restored for the tests after.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    auto store = makeStore();
    const WorkspaceChannel channel = store->addChannel("archive-of-old");
    store->openChannel(channel.id);
    const auto& members = store->members();
    const auto agent = std::ranges::find_if(members, &WorkspaceMember::isAgent);
    const auto human = std::ranges::find_if(members, [](const auto& m) { return !m.isAgent; });
    ASSERT_NE(agent, members.end());
    ASSERT_NE(human, members.end());
    // Well over a year before the store's today.
    const auto old = [&](std::string text, int minutes) {
        auto m = message(channel.id, std::move(text), 0);
        m.timestamp = kReference - std::chrono::hours(24 * 400) + std::chrono::minutes(minutes);
        return m;
    };
    auto mine = old("from me", 1);
    mine.author = store->effectiveIdentity();
    auto answer = old("from the agent", 2);
    answer.author = *agent;
    auto structured = old("# Plan\n- first", 3);
    structured.author = *agent;
    structured.isStructured = true;
    auto system = old("The channel topic changed", 4);
    system.kind = WorkspaceMessage::Kind::system;
    auto joined = old("", 5);
    joined.kind = WorkspaceMessage::Kind::system;
    joined.channelMembershipEvent =
        ChannelMembershipEvent{ChannelMembershipEvent::Action::added, *human, {*agent}};
    for (const auto& m : {mine, answer, structured, system, joined})
        ASSERT_TRUE(store->insertMessage(m));

    ConversationViewModel conversation(store);
    ConversationWindow shown(conversation, {1000, 1400});
    ASSERT_NE(shown.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    using K = ConversationRow::Kind;
    const std::map<QString, K> expected{
        {QString::fromStdString(mine.id.uuidString()), K::userMessage},
        {QString::fromStdString(answer.id.uuidString()), K::agentMessage},
        {QString::fromStdString(structured.id.uuidString()), K::structuredAgentMessage},
        {QString::fromStdString(system.id.uuidString()), K::systemEvent},
        {QString::fromStdString(joined.id.uuidString()), K::membershipEvent},
    };
    std::map<QString, QString> heard;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::vector<QQuickItem*> items;
        collect(shown.root, items);
        heard.clear();
        for (auto* item : items)
            if (item->isVisible() && item->property("messageId").isValid() &&
                item->property("accessibleLabel").isValid())
                heard[item->property("messageId").toString()] = accessibleName(item);
        return std::ranges::all_of(expected, [&](const auto& e) { return heard.count(e.first); });
    }));
    auto* model = conversation.messages();
    std::map<QString, ConversationRow> rows;
    for (int i = 0; i < model->rowCount(); ++i)
        rows[QString::fromStdString(model->at(i).id)] = model->at(i);
    const QString year = QString::number(
        QDateTime::fromMSecsSinceEpoch(mine.timestamp.time_since_epoch().count()).date().year());
    for (const auto& [id, kind] : expected) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(rows.count(id));
        const ConversationRow& row = rows[id];
        EXPECT_EQ(row.kind, kind);
        EXPECT_FALSE(row.timeText.isEmpty());
        EXPECT_FALSE(row.timeText.contains(year)) << row.timeText.toStdString();
        if (kind == K::membershipEvent) {
            // The event's words, then the time of day alone in the locale's short form, here as
            // a caption shows it ("9:06 PM"): no "Sent", and no date although the row shows one.
            const QString timeOfDay = row.timeText.mid(row.timeText.lastIndexOf(", ") + 2);
            ASSERT_NE(timeOfDay, row.timeText) << "the caption of another day carries its date";
            EXPECT_EQ(heard[id], QString::fromStdString(joined.channelMembershipEvent->text()) +
                                     ", " + timeOfDay);
            EXPECT_TRUE(timeOfDay.endsWith(QStringLiteral("AM")) ||
                        timeOfDay.endsWith(QStringLiteral("PM")))
                << timeOfDay.toStdString();
            continue;
        }
        EXPECT_TRUE(heard[id].contains(QStringLiteral("Sent ") + row.timeText))
            << heard[id].toStdString();
    }
}

// The coordinator's wide card goes to the coordinator's identity as the list draws it: renamed,
// it keeps the card, and another agent given the coordinator's name gets a specialist's card.
TEST_F(ConversationAccessibility, TheCoordinatorsCardFollowsItsIdentityNotItsName) {
    auto store = makeStore();
    const WorkspaceChannel channel = store->addChannel("coordinator-cards");
    store->openChannel(channel.id);
    const auto agent = [](Uuid id, std::string name) {
        return WorkspaceMember{id, std::move(name), "Chief of staff", {}, {}, true, std::nullopt};
    };
    auto renamed = message(channel.id, "Renamed, still coordinating.", 1);
    renamed.author = agent(ChiefOfStaffIdentity::stableID(), "Mira");
    auto namesake = message(channel.id, "Same name, another agent.", 2);
    namesake.author = agent(Uuid::random(), "Soline");
    for (const auto& m : {renamed, namesake})
        ASSERT_TRUE(store->insertMessage(m));

    ConversationViewModel conversation(store, ChiefOfStaffIdentity::stableID());
    ConversationWindow shown(conversation, {1400, 1000});
    ASSERT_NE(shown.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    const auto cardOf = [&](const WorkspaceMessage& m) -> QQuickItem* {
        std::vector<QQuickItem*> items;
        collect(shown.root, items);
        const auto id = QString::fromStdString(m.id.uuidString());
        for (auto* item : items)
            if (item->isVisible() && item->property("messageId").toString() == id)
                return item->findChild<QQuickItem*>("message-card");
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardOf(renamed) && cardOf(namesake); }));
    EXPECT_DOUBLE_EQ(cardOf(renamed)->width(), 676);
    EXPECT_DOUBLE_EQ(cardOf(namesake)->width(), 563);
}

// A control that cannot be used is heard as unavailable, and as available once it can be: Send
// with an empty draft, voice input (which captures nothing yet), then Send with a draft.
TEST_F(ConversationAccessibility, DisabledControlsAreHeardAsUnavailable) {
    auto store = makeStore();
    ConversationViewModel conversation(store);
    ConversationWindow shown(conversation);
    ASSERT_NE(shown.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    auto* send = shown.find("composer-send");
    auto* voice = shown.find("composer-voice-button");
    ASSERT_NE(send, nullptr);
    ASSERT_NE(voice, nullptr);
    const auto state = [](QQuickItem* item) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        return face ? face->state() : QAccessible::State{};
    };
    ASSERT_FALSE(send->isEnabled());
    EXPECT_TRUE(state(send).disabled);
    EXPECT_FALSE(state(send).focusable);
    // Without voice capture offered, the voice button is not there to be heard at all.
    EXPECT_FALSE(voice->isVisible());

    conversation.composer()->setDraft(QStringLiteral("Ship it"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(send->isEnabled());
    EXPECT_FALSE(state(send).disabled);
}

// The approval chip's menu is heard by the chip's name, and its entries say which mode is the
// current one: checked (the one with the checkmark), the others not, also after another mode is
// chosen.
TEST_F(ConversationAccessibility, TheApprovalMenuIsNamedAndMarksTheCurrentMode) {
    QAccessible::setActive(true);  // a screen reader that is on before the menu is made
    auto store = makeStore();
    ConversationViewModel conversation(store);
    ToolApprovalModeController approval;
    conversation.composer()->setApprovalMode(&approval);
    ConversationWindow shown(conversation);
    auto* chip = shown.focused("composer-approval");
    ASSERT_NE(chip, nullptr);
    const auto entries = [&] {
        std::vector<QQuickItem*> all, out;
        collect(shown.window.contentItem(), all);
        for (auto* item : all)
            if (item->isVisible() && item->inherits("QQuickMenuItem") && item->isEnabled())
                out.push_back(item);
        return out;
    };
    const auto markedTitles = [&] {
        QStringList titles;
        for (auto* item : entries()) {
            const QString title = item->property("text").toString();
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
            if (!face) {
                ADD_FAILURE() << "not heard: " << title.toStdString();
                continue;
            }
            EXPECT_EQ(face->role(), QAccessible::MenuItem) << title.toStdString();
            EXPECT_EQ(face->text(QAccessible::Name), title);
            EXPECT_TRUE(face->state().checkable) << title.toStdString();
            QQmlExpression icon(qmlContext(item), item, QStringLiteral("icon.source"));
            EXPECT_EQ(face->state().checked, !icon.evaluate().toUrl().isEmpty())
                << "checked is not where the checkmark is: " << title.toStdString();
            if (face->state().checked)
                titles << face->text(QAccessible::Name);
        }
        return titles;
    };
    for (const QString& mode : {approval.modeName(), approval.modes().last()}) {
        approval.setModeName(mode);
        QTest::mouseClick(
            &shown.window, Qt::LeftButton, {},
            chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return entries().size() >= 2; }));
        QQuickItem* menu = entries().front();
        while (menu->parentItem() && !menu->parentItem()->inherits("QQuickOverlay"))
            menu = menu->parentItem();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::PopupMenu);
        EXPECT_EQ(face->text(QAccessible::Name), conversation.composer()->approvalAccessibleName());
        EXPECT_EQ(markedTitles(), QStringList{approval.titleOf(mode)});
        QTest::keyClick(&shown.window, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return entries().empty(); }));
    }
    // The chip tells what the chosen mode does; full access is the last mode.
    QAccessibleInterface* chipFace = QAccessible::queryAccessibleInterface(chip);
    ASSERT_NE(chipFace, nullptr);
    EXPECT_EQ(chipFace->text(QAccessible::Description),
              QStringLiteral("Full access. Skip prompts after existing workspace and capability "
                             "checks; messages to people outside the workspace are always "
                             "confirmed."));
    QAccessible::setActive(false);
}

// The approval menu is as wide as its heading: "How should Velnor actions be approved?" reads
// whole, not cut after "be".
TEST_F(ConversationAccessibility, TheApprovalMenusHeadingReadsWhole) {
    auto store = makeStore();
    ConversationViewModel conversation(store);
    ToolApprovalModeController approval;
    conversation.composer()->setApprovalMode(&approval);
    ConversationWindow shown(conversation);
    auto* chip = shown.focused("composer-approval");
    ASSERT_NE(chip, nullptr);
    const auto heading = [&]() -> QQuickItem* {
        std::vector<QQuickItem*> all;
        collect(shown.window.contentItem(), all);
        for (auto* item : all)
            if (item->isVisible() && item->inherits("QQuickMenuItem") &&
                item->property("text").toString() ==
                    QStringLiteral("How should Velnor actions be approved?"))
                return item;
        return nullptr;
    };
    QTest::mouseClick(&shown.window, Qt::LeftButton, {},
                      chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return heading() != nullptr; }));
    QQuickItem* row = heading();
    EXPECT_GE(row->width(), row->implicitWidth());
    QQuickItem* label = row->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->width(), label->implicitWidth());
    testing_render::save(shown.window.grabWindow(), QStringLiteral("approval-menu-heading"));
    QTest::keyClick(&shown.window, Qt::Key_Escape);
}

// A click on an agent's name or avatar in the conversation, or Return or Space while it has the
// keyboard, presents that agent's profile card; the same places on a person's message are no
// button at all and take no keyboard.
TEST_F(ConversationAccessibility, AnAgentsNameOrAvatarOpensItsProfile) {
    auto store = makeStore();
    ConversationViewModel conversation(store);
    ConversationWindow shown(conversation, {1000, 1400});
    ASSERT_NE(shown.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    shown.window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    std::vector<QQuickItem*> items;
    collect(shown.root, items);

    // As the keyboard gets there: its row made current, then Tab through the row's controls. A
    // person's name and avatar are no stop: Tab passes them by.
    const auto tabTo = [&](QQuickItem* item) {
        QQuickItem* row = item;
        while (row && !row->property("messageId").isValid())
            row = row->parentItem();
        ASSERT_NE(row, nullptr);
        row->forceActiveFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 6 && !item->hasActiveFocus(); ++i)
            QTest::keyClick(&shown.window, Qt::Key_Tab);
    };
    int agentTargets = 0;
    for (const char* name : {"author-name-target", "author-avatar-target"}) {
        for (auto* item : items) {
            if (item->objectName() != QLatin1String(name) || !item->isVisible() ||
                item->width() <= 0)
                continue;
            const QString author = item->property("name").toString();
            const bool isTarget = item->property("isTarget").toBool();
            // A click, then Return and Space on the item Tab reached.
            for (const auto key : {Qt::Key_unknown, Qt::Key_Return, Qt::Key_Space}) {
                SCOPED_TRACE(std::string(name) + " " + author.toStdString() + " by " +
                             (key == Qt::Key_unknown ? "click"
                              : key == Qt::Key_Return ? "Return"
                                                      : "Space"));
                store->setPresentedAgentProfile(std::nullopt);
                if (key == Qt::Key_unknown) {
                    const QPointF centre =
                        item->mapToScene({item->width() / 2, item->height() / 2});
                    QTest::mouseClick(&shown.window, Qt::LeftButton, {}, centre.toPoint());
                } else {
                    tabTo(item);
                    if (!isTarget) {
                        EXPECT_FALSE(item->hasActiveFocus());
                        continue;
                    }
                    ASSERT_TRUE(item->hasActiveFocus());
                    QTest::keyClick(&shown.window, key);
                }
                if (isTarget) {
                    ++agentTargets;
                    ASSERT_TRUE(store->presentedAgentProfile());
                    EXPECT_EQ(QString::fromStdString(store->presentedAgentProfile()->name),
                              author);
                    EXPECT_TRUE(store->presentedAgentProfile()->isAgent);
                    EXPECT_EQ(accessibleName(item),
                              author + QStringLiteral(", agent. Open profile"));
                } else {
                    EXPECT_FALSE(store->presentedAgentProfile());
                    EXPECT_TRUE(accessibleName(item).isEmpty());
                }
            }
        }
    }
    EXPECT_GE(agentTargets, 2 * 3);
}

// The persona's avatar and name are the label of its profile button: each button is heard once,
// as "Teku, agent. Open profile", with nothing of its content under it. No longer a button (its
// author no agent), the content is heard as it is drawn again: the persona's avatar as "Teku".
TEST_F(ConversationAccessibility, AProfileButtonIsHeardOnceWithNothingOfItsContent) {
    const ScreenReaderOn screenReader;
    auto store = makeStore();
    WorkspaceMember persona;
    persona.id = Uuid::random();
    persona.name = "Teku";
    persona.isAgent = true;
    persona.avatarStyle = WorkspaceMember::AvatarStyle::teku;
    auto said = message(*store->selectedChannelID(), "Drafted the plan.", 24 * 3600);
    said.author = persona;
    ASSERT_TRUE(store->insertMessage(said));
    ConversationViewModel conversation(store);
    ConversationWindow shown(conversation, {1000, 1400});
    ASSERT_NE(shown.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::vector<QQuickItem*> items;
        collect(shown.root, items);
        const auto found = std::ranges::find_if(items, [&](QQuickItem* item) {
            return item->isVisible() &&
                   item->property("messageId").toString() ==
                       QString::fromStdString(said.id.uuidString());
        });
        row = found == items.end() ? nullptr : *found;
        return row != nullptr;
    }));
    // What is heard at and under the item named `name`: role and name of each element.
    const auto heard = [&](const char* name) {
        std::vector<std::string> said;
        if (auto* item = row->findChild<QQuickItem*>(QString::fromUtf8(name)))
            for (const auto& [role, text] : heardUnder(QAccessible::queryAccessibleInterface(item)))
                said.push_back(std::to_string(role) + " " + text.toStdString());
        return said;
    };
    const std::vector<std::string> button{std::to_string(QAccessible::Button) +
                                          " Teku, agent. Open profile"};
    EXPECT_EQ(heard("author-avatar-target"), button);
    EXPECT_EQ(heard("author-name-target"), button);

    // The button still opens the persona's card.
    auto* avatarTarget = row->findChild<QQuickItem*>(QStringLiteral("author-avatar-target"));
    QTest::mouseClick(&shown.window, Qt::LeftButton, {},
                      avatarTarget->mapToScene({15, 15}).toPoint());
    ASSERT_TRUE(store->presentedAgentProfile());
    EXPECT_EQ(store->presentedAgentProfile()->name, "Teku");

    row->setProperty("authorIsAgent", false);
    ASSERT_FALSE(avatarTarget->property("isTarget").toBool());
    EXPECT_EQ(heard("author-avatar"),
              std::vector<std::string>{std::to_string(QAccessible::Graphic) + " Teku"});
    row->setProperty("authorIsAgent", true);
    EXPECT_EQ(heard("author-avatar-target"), button);
}

// The label of each kind of row, composed from its parts in order.
TEST(ConversationRowLabel, PartsInOrderJoinedWithCommas) {
    ConversationRow agent;
    agent.kind = ConversationRow::Kind::agentMessage;
    agent.authorName = "Soline";
    agent.authorRole = "Workspace coordinator";
    agent.text = "The plan is ready.";
    agent.timeAccessibleText = "Sent 8:21 PM";
    agent.workedDuration = "Worked for 2 min";
    EXPECT_EQ(conversationRowAccessibleLabel(agent),
              "Soline, Workspace coordinator, The plan is ready., Sent 8:21 PM, Worked for 2 min");
    agent.runState = ConversationRow::RunState::usingTool;
    agent.toolName = "web search";
    agent.showsText = false;
    agent.workedDuration.clear();
    EXPECT_EQ(conversationRowAccessibleLabel(agent),
              "Soline, Workspace coordinator, Sent 8:21 PM, Using web search");

    ConversationRow mine;
    mine.kind = ConversationRow::Kind::userMessage;
    mine.authorName = "You";
    mine.authorRole = "Workspace member";
    mine.text = "  hello  ";
    mine.timeAccessibleText = "Sent 8:22 PM";
    mine.deliveryText = "Not sent";
    EXPECT_EQ(conversationRowAccessibleLabel(mine),
              "You, Workspace member, hello, Sent 8:22 PM, Not sent");

    ConversationRow event;
    event.kind = ConversationRow::Kind::membershipEvent;
    event.text = "Soline added QA Agent to the channel";
    event.timeText = "Mar 4, 8:19 PM";
    event.timeAccessibleText = "Sent Mar 4, 8:19 PM";
    event.eventAccessibleLabel = "Soline added QA Agent to the channel, 8:19 PM";
    EXPECT_EQ(conversationRowAccessibleLabel(event),
              "Soline added QA Agent to the channel, 8:19 PM");
}

}  // namespace
}  // namespace velnor::testing_workspace

namespace velnor::testing_workspace {
namespace {

// A structured answer's card shows no waiting or tool line, whatever its run is doing, and has
// its own values: a fill of 0.78, a shadow of 0.02, no minimum height, 12 points above its
// worked-for line. The plain agent card keeps its own.
TEST(StructuredCard, NoRunLinesAndItsOwnCardValues) {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(900, 400);
    for (const bool structured : {true, false}) {
        const QString file = structured ? QStringLiteral("StructuredAgentMessageRow.qml")
                                        : QStringLiteral("AgentMessageRow.qml");
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/") + file));
        for (const int run : {static_cast<int>(ConversationRow::RunState::waiting),
                              static_cast<int>(ConversationRow::RunState::usingTool)}) {
            std::unique_ptr<QObject> view(
                component.createWithInitialProperties({{"messageId", "m1"},
                                                       {"index", 0},
                                                       {"topPadding", 13},
                                                       {"reactions", QStringList()},
                                                       {"accessibleLabel", "Scout"},
                                                       {"authorName", "Scout"},
                                                       {"authorRole", "Agent"},
                                                       {"avatarStyle", ""},
                                                       {"avatarURL", ""},
                                                       {"authorIsAgent", true},
                                                       {"hasAuthor", true},
                                                       {"isCoordinator", false},
                                                       {"text", "# Plan\n- one"},
                                                       {"timeText", "8:21 PM"},
                                                       {"timeAccessibleText", "Sent 8:21 PM"},
                                                       {"runState", run},
                                                       {"toolName", "search"},
                                                       {"showsText", true},
                                                       {"showsWorkingRing", false},
                                                       {"workedDuration", "Worked for 1 min"},
                                                       {"attachmentNames", QStringList()},
                                                       {"attachments", QVariantList()},
                                                       {"answerEnd", 0},
                                                       {"answerEndText", ""},
                                                       {"answerEndAccessibleText", ""},
                                                       {"canRetryAnswer", false},
                                                       {"cutAtLimitText", ""},
                                                       {"cardMinimumHeight", 104}}));
            auto* row = qobject_cast<QQuickItem*>(view.get());
            ASSERT_NE(row, nullptr) << component.errorString().toStdString();
            row->setParentItem(window.contentItem());
            row->setWidth(window.width());
            const bool waiting = run == static_cast<int>(ConversationRow::RunState::waiting);
            auto* line = row->findChild<QQuickItem*>(waiting ? "waiting-indicator" : "tool-status");
            EXPECT_EQ(line != nullptr, !structured) << structured << " " << run;
            auto* card = row->findChild<QQuickItem*>("message-card");
            ASSERT_NE(card, nullptr);
            EXPECT_DOUBLE_EQ(card->property("fillOpacity").toDouble(), structured ? 0.78 : 0.76);
            EXPECT_DOUBLE_EQ(card->property("shadowOpacity").toDouble(), structured ? 0.02 : 0.018);
            // The worked-for line sits under the text, inside the card; a plain card is at
            // least its minimum height.
            auto* worked = row->findChild<QQuickItem*>("worked-duration");
            auto* body = row->findChild<QQuickItem*>("message-body");
            ASSERT_NE(worked, nullptr);
            ASSERT_NE(body, nullptr);
            const qreal workedTop = worked->mapToItem(card, QPointF(0, 0)).y();
            EXPECT_GE(workedTop, body->mapToItem(card, QPointF(0, body->height())).y());
            EXPECT_LE(workedTop + worked->height(), card->height());
            if (!structured) {
                EXPECT_GE(card->height(), 104);
            }
        }
    }
}

// The waiting dots pulse on their sine cycle, at each frame of the animation clock reading the
// frame's date alone (in step with every other indicator, changing at most 30 times a second),
// and rest at 0.45 when the store's motion switch is off, whatever the desktop says.
struct WaitingDots : WorkspaceStoreFixture {};

TEST_F(WaitingDots, PulseWithTheAnimationClockAndFollowTheStoresMotionSwitch) {
    // Before the window: the animations step only as the test steps them, and each frame is
    // dated by that clock, from a date whose cycle position is 0 (2001-01-01).
    testing_render::SteppedAnimations animations;
    const double start = 978307200000.0;
    DesignTheme::setFrameDateSource(
        [&] { return start + static_cast<double>(animations.driver.elapsed()); });
    struct Restore {
        ~Restore() { DesignTheme::setFrameDateSource(nullptr); }
    } restore;
    const auto store = makeStore();
    ConversationViewModel conversation(store, Uuid::random());
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(900, 400);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/AgentMessageRow.qml")));
    QVariantMap properties{{"messageId", "m1"},
                           {"index", 0},
                           {"topPadding", 13},
                           {"reactions", QStringList()},
                           {"accessibleLabel", "Scout"},
                           {"authorName", "Scout"},
                           {"authorRole", "Agent"},
                           {"avatarStyle", ""},
                           {"avatarURL", ""},
                           {"authorIsAgent", true},
                           {"hasAuthor", true},
                           {"isCoordinator", false},
                           {"text", ""},
                           {"timeText", "8:21 PM"},
                           {"timeAccessibleText", "Sent 8:21 PM"},
                           {"runState", static_cast<int>(ConversationRow::RunState::waiting)},
                           {"toolName", ""},
                           {"showsText", false},
                           {"showsWorkingRing", false},
                           {"workedDuration", ""},
                           {"attachmentNames", QStringList()},
                           {"attachments", QVariantList()},
                           {"answerEnd", 0},
                           {"answerEndText", ""},
                           {"answerEndAccessibleText", ""},
                           {"canRetryAnswer", false},
                           {"cutAtLimitText", ""},
                           {"cardMinimumHeight", 104},
                           {"conversation", QVariant::fromValue(&conversation)}};
    std::unique_ptr<QObject> view(component.createWithInitialProperties(properties));
    auto* row = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(row, nullptr) << component.errorString().toStdString();
    row->setParentItem(window.contentItem());
    auto* dots = row->findChild<QQuickItem*>("waiting-indicator");
    ASSERT_NE(dots, nullptr);
    const auto dotOpacities = [&] {
        std::vector<double> opacities;
        for (auto* child : dots->childItems())
            if (child->objectName() == QStringLiteral("waiting-dot"))
                opacities.push_back(child->opacity());
        return opacities;
    };
    ASSERT_EQ(dotOpacities().size(), 3u);
    ASSERT_TRUE(conversation.motionEffectsActive());
    const auto expectOpacities = [&](std::array<double, 3> expected, const char* when) {
        const auto shown = dotOpacities();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(shown[i], expected[i], 0.001) << when << ", dot " << i;
    };
    // The frame's date gives the cycle position: 0 at the start, a quarter (0.4 s) later the
    // first dot at its brightest, and a cycle (1.6 s) later the same again.
    // Frames are 16 ms apart: each target is reached within one, inside its 1/30 s.
    const qint64 cycle = ((animations.driver.elapsed() + 1599) / 1600 + 1) * 1600;
    const auto advanceTo = [&](qint64 ms) {
        animations.driver.advanceBy(cycle + ms - animations.driver.elapsed());
    };
    advanceTo(0);
    expectOpacities({0.53, 0.3134, 0.3134}, "at cycle position 0");
    advanceTo(400);
    expectOpacities({0.78, 0.655, 0.405}, "a quarter cycle on");
    advanceTo(2000);
    expectOpacities({0.78, 0.655, 0.405}, "a cycle later");
    // Held through each 1/30 s: over a second of 16 ms frames the dots change 30 times at most.
    int changes = 0;
    double last = dotOpacities()[0];
    for (int frame = 0; frame < 62; ++frame) {
        animations.driver.advanceBy(16);
        if (dotOpacities()[0] != last)
            ++changes;
        last = dotOpacities()[0];
    }
    EXPECT_LE(changes, 30);
    EXPECT_GE(changes, 28) << "the dots stood";

    store->setMotionEffectsEnabled(false);
    EXPECT_FALSE(conversation.motionEffectsActive());
    animations.driver.advanceBy(400);
    for (const double opacity : dotOpacities())
        EXPECT_DOUBLE_EQ(opacity, 0.45);
    // Animated again, they take up the clock's position, as if they had never stopped.
    store->setMotionEffectsEnabled(true);
    advanceTo(3600);
    expectOpacities({0.78, 0.655, 0.405}, "animated again");
}

// A message without an author shows the research orb and opens no profile; the ring fades in
// and out at 34 points; the reply text keeps 4 points clear of the card's edge, except the
// coordinator's.
TEST_F(WaitingDots, AnAuthorlessRowTheRingAndTheTextsTrailingRoom) {
    const auto store = makeStore();
    ConversationViewModel conversation(store, Uuid::random());
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(900, 400);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/AgentMessageRow.qml")));
    QVariantMap properties{{"messageId", "m1"},
                           {"index", 0},
                           {"topPadding", 13},
                           {"reactions", QStringList()},
                           {"accessibleLabel", "Agent"},
                           {"authorName", "Agent"},
                           {"authorRole", "Workspace agent"},
                           {"avatarStyle", ""},
                           {"avatarURL", ""},
                           {"authorIsAgent", false},
                           {"hasAuthor", false},
                           {"isCoordinator", false},
                           {"text", "On it."},
                           {"timeText", "8:21 PM"},
                           {"timeAccessibleText", "Sent 8:21 PM"},
                           {"runState", static_cast<int>(ConversationRow::RunState::none)},
                           {"toolName", ""},
                           {"showsText", true},
                           {"showsWorkingRing", false},
                           {"workedDuration", ""},
                           {"attachmentNames", QStringList()},
                           {"attachments", QVariantList()},
                           {"answerEnd", 0},
                           {"answerEndText", ""},
                           {"answerEndAccessibleText", ""},
                           {"canRetryAnswer", false},
                           {"cutAtLimitText", ""},
                           {"cardMinimumHeight", 104},
                           {"conversation", QVariant::fromValue(&conversation)}};
    std::unique_ptr<QObject> view(component.createWithInitialProperties(properties));
    auto* row = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(row, nullptr) << component.errorString().toStdString();
    row->setParentItem(window.contentItem());
    row->setWidth(window.width());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_NE(row->findChild<QQuickItem*>("author-orb"), nullptr);
    auto* avatar = row->findChild<QQuickItem*>("author-avatar");
    ASSERT_NE(avatar, nullptr);
    EXPECT_FALSE(avatar->isVisible());
    for (const char* name : {"author-avatar-target", "author-name-target"}) {
        auto* target = row->findChild<QQuickItem*>(name);
        ASSERT_NE(target, nullptr) << name;
        EXPECT_FALSE(target->property("isTarget").toBool()) << name;
    }

    auto* ring = row->findChild<QQuickItem*>("author-working-ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->property("active").toBool());
    row->setProperty("showsWorkingRing", true);
    ASSERT_TRUE(ring->property("active").toBool());
    EXPECT_LT(ring->opacity(), 1);  // fading in
    auto* drawn = ring->property("item").value<QQuickItem*>();
    ASSERT_NE(drawn, nullptr);
    EXPECT_DOUBLE_EQ(drawn->width(), 34);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ring->opacity() == 1; }));
    row->setProperty("showsWorkingRing", false);
    EXPECT_TRUE(ring->property("active").toBool());  // still fading out
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ring->property("active").toBool(); }));

    auto* body = row->findChild<QQuickItem*>("message-body");
    auto* card = row->findChild<QQuickItem*>("message-card");
    ASSERT_TRUE(body && card);
    const qreal contentWidth = card->width() - 2 * 16;
    EXPECT_DOUBLE_EQ(body->width(), contentWidth - 4);
    row->setProperty("isCoordinator", true);
    EXPECT_DOUBLE_EQ(body->width(), card->width() - 2 * 17);
}

// A prompt card shows the message's own text at every width (never a fixed sample request); the
// card is as tall as its text (72 at least) and sits 12 points left of centre.
TEST(PromptCard, ShowsTheMessagesOwnTextAtEveryWidth) {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1000, 300);
    window.setColor(Qt::white);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/PromptRow.qml")));
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        {{"messageId", "p1"},
         {"index", 0},
         {"topPadding", 25},
         {"reactions", QStringList()},
         {"accessibleLabel", "Plan it"},
         {"text", "Plan it"},
         // A narrow face, so a fixed two-line request would fit the wide card.
         {"bodyFamily", "Nimbus Sans Narrow"}}));
    auto* row = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(row, nullptr) << component.errorString().toStdString();
    row->setParentItem(window.contentItem());
    row->setWidth(900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* card = row->findChild<QQuickItem*>("prompt-card");
    auto* own = row->findChild<QQuickItem*>("message-body");
    ASSERT_TRUE(card && own);
    // Every text the card draws is the message's.
    const auto drawnTexts = [&] {
        QStringList texts;
        for (auto* item : card->findChildren<QQuickItem*>())
            if (item->isVisible() && item->property("text").isValid())
                texts << item->property("text").toString();
        return texts;
    };
    for (const int column : {878, 520}) {
        SCOPED_TRACE(column);
        row->setProperty("columnWidth", column);
        row->setProperty("text", QStringLiteral("Plan it"));
        EXPECT_EQ(drawnTexts(), QStringList{QStringLiteral("Plan it")});
        EXPECT_TRUE(own->isVisible());
        EXPECT_DOUBLE_EQ(card->height(), 72);
        EXPECT_DOUBLE_EQ(card->x(), (std::min(column, 697) == 697 ? (column - 697) / 2.0 : 0) - 12);
        const QString longText = QString(400, QChar(u'w')).replace(QStringLiteral("wwww"), "www ");
        row->setProperty("text", longText);
        EXPECT_EQ(drawnTexts(), QStringList{longText});
        EXPECT_GT(own->implicitHeight(), 72);
        EXPECT_DOUBLE_EQ(card->height(), own->implicitHeight());
    }
    row->setProperty("columnWidth", 878);
    row->setProperty("text", QStringLiteral("Draft the launch note for Friday."));
    // The card floats on its own soft shadow: a picture spread 14 points round the card, 5 points
    // down, in black at the card's shadow opacity through its 0.76 fill.
    QQuickItem* shadow = nullptr;
    for (auto* item : card->findChildren<QQuickItem*>())
        if (item->inherits("QQuickBorderImage"))
            shadow = item;
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shadow->property("status").toInt() == 1; }));
    const QRectF spread = shadow->mapRectToItem(card, shadow->boundingRect());
    EXPECT_DOUBLE_EQ(spread.left(), -14);
    EXPECT_DOUBLE_EQ(spread.top(), 5 - 14);
    EXPECT_DOUBLE_EQ(spread.width(), card->width() + 28);
    EXPECT_DOUBLE_EQ(spread.height(), card->height() + 28);
    const QColor ink = shadow->parentItem()->property("color").value<QColor>();
    EXPECT_EQ(ink.rgb() & 0xffffff, 0u);
    EXPECT_NEAR(ink.alphaF(), 0.018 * 0.76, 0.001);
    testing_render::save(window.grabWindow(), QStringLiteral("prompt-card-own-text"));
}

// In the compact bubble a text that opens with a handle, with no mention records, draws the
// handle on a light-blue chip.
TEST(CompactBubble, AnOpeningHandleIsDrawnOnAChip) {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(700, 160);
    window.setColor(Qt::white);
    QQmlComponent component(
        &engine,
        QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/PublicUserBubbleRow.qml")));
    const std::string text = "@Ana please look";
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        {{"messageId", "b1"},
         {"index", 0},
         {"topPadding", 13},
         {"reactions", QStringList()},
         {"accessibleLabel", "You"},
         {"text", QString::fromStdString(text)},
         {"delivery", 0},
         {"deliveryText", ""},
         {"hasMentions", false},
         {"styledText", message_body::escaped(text)},
         {"leadingHandleText", message_body::leadingHandleRichText(text)},
         {"columnWidth", 600}}));
    auto* row = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(row, nullptr) << component.errorString().toStdString();
    row->setParentItem(window.contentItem());
    row->setWidth(600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* body = row->findChild<QQuickItem*>("message-body");
    ASSERT_NE(body, nullptr);
    const QColor fill = QColor::fromRgbF(0.81f, 0.90f, 0.98f);
    int chipPixels = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage image = window.grabWindow();
        const QRect area = body->mapRectToScene(body->boundingRect()).toRect();
        chipPixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                chipPixels += std::abs(c.red() - fill.red()) <= 2 &&
                              std::abs(c.green() - fill.green()) <= 2 &&
                              std::abs(c.blue() - fill.blue()) <= 2;
            }
        return chipPixels > 150;
    })) << chipPixels;
}

// The person's own full message: its bubble fills the column, up to 563 points and leaving room
// for the avatar and 60 points on the left, with the text at its leading edge however short the
// text. The compact bubble of a public channel is only as wide as its text.
TEST(OwnMessageBubbles, TheFullBubbleFillsItsColumnAndTheCompactOneItsText) {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(960, 200);
    const QVariantMap shared{{"messageId", "u1"},  {"index", 0},         {"topPadding", 13},
                             {"reactions", QStringList()}, {"accessibleLabel", "You"},
                             {"text", "Thanks"},   {"delivery", 0},      {"deliveryText", ""},
                             {"hasMentions", false}, {"styledText", "Thanks"}};
    QVariantMap full = shared;
    full.insert({{"authorName", "Ada"},
                 {"authorRole", "Workspace member"},
                 {"avatarStyle", "currentUser"},
                 {"avatarURL", ""},
                 {"timeText", "9:06 AM"},
                 {"timeAccessibleText", "Sent 9:06 AM"},
                 {"attachmentNames", QStringList()},
                 {"attachments", QVariantList()}});
    QVariantMap compact = shared;
    compact.insert("leadingHandleText", "");
    QQmlComponent fullRow(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/UserMessageRow.qml")));
    QQmlComponent compactRow(
        &engine,
        QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/PublicUserBubbleRow.qml")));
    for (const int column : {878, 520}) {
        SCOPED_TRACE(column);
        for (auto* component : {&fullRow, &compactRow}) {
            const bool isFull = component == &fullRow;
            QVariantMap properties = isFull ? full : compact;
            properties.insert("columnWidth", column);
            properties.insert("width", column);
            std::unique_ptr<QObject> view(component->createWithInitialProperties(properties));
            auto* row = qobject_cast<QQuickItem*>(view.get());
            ASSERT_NE(row, nullptr) << component->errorString().toStdString();
            row->setParentItem(window.contentItem());
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            QCoreApplication::processEvents();
            auto* body = testing_render::itemNamed(row, QStringLiteral("message-body"), true);
            ASSERT_NE(body, nullptr);
            QQuickItem* bubble = body->parentItem();
            if (isFull)
                bubble = testing_render::itemNamed(row, QStringLiteral("user-bubble"), true);
            ASSERT_NE(bubble, nullptr);
            const QRectF shape = bubble->mapRectToItem(row, bubble->boundingRect());
            const QRectF words = body->mapRectToItem(row, QRectF(0, 0, body->implicitWidth(), 1));
            if (isFull) {
                EXPECT_DOUBLE_EQ(shape.width(), std::min(563.0, column - 110.0)) << "full";
                EXPECT_DOUBLE_EQ(words.left(), shape.left() + 16) << "text at the leading edge";
                EXPECT_GE(shape.left(), 60);
                testing_render::save(window.grabWindow(),
                                     QStringLiteral("own-message-bubble-%1").arg(column));
            } else {
                EXPECT_DOUBLE_EQ(shape.width(), body->implicitWidth() + 34) << "compact";
                EXPECT_DOUBLE_EQ(shape.right(), column);
            }
            view.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

}  // namespace
}  // namespace velnor::testing_workspace
