// Pieces of the conversation's rows, drawn in the real list: an authorization card whose button
// is closed, the reaction chips under a message and the pill of a rename.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QtQuickTest/quicktest.h>
#include <QAccessible>
#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/stores/workspace/truth_state.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"

namespace velnor::testing_workspace {
namespace {

QString accessibleText(QQuickItem* item, QAccessible::Text kind) {
    auto* iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(kind) : QString();
}

// The conversation row that holds `inside`, once it is checked to be one element for assistive
// technology: its label starts with `label` and ", ", and nothing under it is heard. None when
// no row holds it.
QQuickItem* heardAsOneRow(QQuickItem* inside, const QString& label) {
    QQuickItem* rowItem = inside;
    QAccessibleInterface* rowIface = nullptr;
    for (; rowItem; rowItem = rowItem->parentItem()) {
        rowIface = QAccessible::queryAccessibleInterface(rowItem);
        if (rowIface && rowIface->role() == QAccessible::ListItem)
            break;
    }
    if (!rowItem)
        return nullptr;
    EXPECT_TRUE(rowIface->text(QAccessible::Name).startsWith(label + QStringLiteral(", ")))
        << rowIface->text(QAccessible::Name).toStdString();
    for (int i = 0; i < rowIface->childCount(); ++i)
        ADD_FAILURE() << "heard: " << rowIface->child(i)->role() << " "
                      << rowIface->child(i)->text(QAccessible::Name).toStdString() << " "
                      << rowIface->child(i)->object()->metaObject()->className();
    return rowItem;
}

struct RowParts : ::testing::Test {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kReference};
    std::shared_ptr<WorkspaceStore> store;
    WorkspaceChannel channel;

    void make(EnvironmentPolicy policy) {
        store = WorkspaceStore::create({
            .stateRepository = std::make_shared<FakeWorkspaceStateRepository>(),
            .executor = executor,
            .dateProvider = dates,
            .environmentPolicy = std::move(policy),
            .initialSurface = WorkspaceSurface::workspace,
            .toastDuration = WorkspaceStore::kToastDuration,
            .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
            .clock = executor.clock(),
        });
        channel = store->addChannel("launch");
    }
    // The item named `name` once it is drawn and laid out in `ui`; none when it does not come.
    static QQuickItem* drawnItem(ConversationWindow& ui, const QString& name) {
        QQuickItem* item = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            item = childNamed(ui.root, name);
            return item != nullptr && item->isVisible();
        });
        return shown && QQuickTest::qWaitForPolish(&ui.window) ? item : nullptr;
    }
    WorkspaceMessage message(WorkspaceMessage::Kind kind, std::string text) {
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.channelID = channel.id;
        m.kind = kind;
        m.timestamp = kReference;
        m.text = std::move(text);
        return m;
    }
};

// A drive card whose feature the workspace has not opened: the button is dimmed to 0.45, its
// reason is its hint and, after "Google Drive", the tooltip of the holder that keeps the
// pointer; no second copy of it is drawn under the button.
TEST_F(RowParts, AClosedAuthorizationButtonGivesItsReasonOnce) {
    make({RuntimeDataMode::production("prod"), false});
    auto card = message(WorkspaceMessage::Kind::authorization, "");
    card.authorization =
        WorkspaceAuthorization{"Google Drive",
                               "Scout",
                               "Reads the launch briefs kept in the product folder.",
                               "Briefs",
                               {}};
    ASSERT_TRUE(store->insertMessage(card));
    ConversationViewModel conversation(store);
    const auto row = conversation.messages()->at(*conversation.messages()->rowOf(card.id));
    ASSERT_FALSE(row.authorizationActionAvailable);
    const QString reason = row.authorizationActionReason;
    ASSERT_FALSE(reason.isEmpty());

    ConversationWindow ui(conversation);
    ASSERT_NE(ui.shown("conversation-list"), nullptr);
    QQuickItem* gate = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        gate = childNamed(ui.root, QStringLiteral("authorization-gate"));
        return gate != nullptr;
    }));
    auto* button = childNamed(gate, QStringLiteral("authorization-button"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_DOUBLE_EQ(gate->childItems().first()->opacity(), 1.0) << "dimmed once";
    EXPECT_DOUBLE_EQ(button->opacity(), 0.45);
    EXPECT_EQ(gate->property("toolTip").toString(), QStringLiteral("Google Drive: ") + reason);
    auto* iface = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Description), reason);
    EXPECT_NE(iface->role(), QAccessible::Button);
    EXPECT_TRUE(accessibleText(gate, QAccessible::Description).isEmpty());
    auto* cardItem = childNamed(ui.root, QStringLiteral("authorization-card"));
    ASSERT_NE(cardItem, nullptr);
    const std::function<void(QQuickItem*)> noSecondCopy = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (child == button)
                continue;
            if (child->isVisible()) {
                EXPECT_NE(child->property("text").toString(), reason) << "drawn twice";
            }
            noSecondCopy(child);
        }
    };
    noSecondCopy(cardItem);

    // The explanation shrinks toward 0.92 of its size before it is cut.
    auto* explanation = childNamed(cardItem, QStringLiteral("message-body"));
    ASSERT_NE(explanation, nullptr);
    EXPECT_EQ(explanation->property("fontSizeMode").toInt(), 1);  // Text.HorizontalFit
    EXPECT_EQ(explanation->property("minimumPixelSize").toInt(), 13);
}

// As a screen reader hears a drive card's folder button: one button named by its label, the
// drive's mark, the folder and the status, with nothing of the label heard again under it.
TEST_F(RowParts, TheFolderButtonIsHeardByItsLabelAlone) {
    ScreenReaderOn reader;
    make(qaPolicy());
    auto card = message(WorkspaceMessage::Kind::authorization, "");
    card.authorization =
        WorkspaceAuthorization{"Google Drive", "Scout", "Reads the launch briefs.", "Briefs", {}};
    ASSERT_TRUE(store->insertMessage(card));
    ConversationViewModel conversation(store);
    const auto row = conversation.messages()->at(*conversation.messages()->rowOf(card.id));
    ASSERT_TRUE(row.authorizationActionAvailable);
    ASSERT_TRUE(row.authorizationIsDrive);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.shown("conversation-list"), nullptr);
    QQuickItem* button = drawnItem(ui, QStringLiteral("authorization-button"));
    ASSERT_NE(button, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Google Drive, ") +
                                                 row.authorizationFolderText + ", " +
                                                 row.authorizationStatus);
    const auto heard = testing_workspace::heardUnder(face);
    EXPECT_EQ(heard.size(), 1) << "heard under the button: "
                               << (heard.size() > 1 ? heard[1].second.toStdString() : "");
}

// A long folder path stays on one line, cut at its end, beside the status pill, which keeps its
// full width 12 points in from the button's trailing edge as the label's padding sets it.
TEST_F(RowParts, ALongFolderIsCutAtItsEndBesideTheWholeStatus) {
    make(qaPolicy());
    store->authorizeDrive(
        "Google Drive / Product / Launch briefs / Quarterly planning / Every draft kept here");
    auto card = message(WorkspaceMessage::Kind::authorization, "");
    card.authorization =
        WorkspaceAuthorization{"Google Drive", "Scout", "Reads the launch briefs.", "Briefs", {}};
    ASSERT_TRUE(store->insertMessage(card));
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.shown("conversation-list"), nullptr);
    QQuickItem* button = drawnItem(ui, QStringLiteral("authorization-button"));
    ASSERT_NE(button, nullptr);
    auto* label = childNamed(button, QStringLiteral("pill-label"));
    auto* status = childNamed(button, QStringLiteral("pill-status"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(label->property("elide").toInt(), int(Qt::ElideRight));
    EXPECT_EQ(label->property("lineCount").toInt(), 1);
    EXPECT_TRUE(label->property("truncated").toBool());
    const QRectF pill =
        status->mapRectToItem(button, QRectF(0, 0, status->width(), status->height()));
    const QRectF text = label->mapRectToItem(button, QRectF(0, 0, label->width(), label->height()));
    EXPECT_DOUBLE_EQ(button->width() - pill.right(), 12);
    auto* statusText = status->childItems().value(0);
    ASSERT_NE(statusText, nullptr);
    EXPECT_FALSE(statusText->property("truncated").toBool());
    EXPECT_DOUBLE_EQ(status->width(), statusText->implicitWidth() + 16);
    // The arrow (7 after the text, 10 wide) and at least 3 points before the pill.
    EXPECT_LE(text.right() + 7 + 10 + 3, pill.left());
}

// The header is one line however long the agent's name: "Authorize", the mark, the provider,
// "for" and the name 8 apart, centred on one 23-point line, the name cut at the card's edge.
TEST_F(RowParts, TheAuthorizationHeaderStaysOneLineAndCutsALongName) {
    make(qaPolicy());
    auto card = message(WorkspaceMessage::Kind::authorization, "");
    card.authorization = WorkspaceAuthorization{
        "Google Drive",
        "Scout, the research agent who reads every launch brief kept in the product folder",
        "Reads the launch briefs.",
        "Briefs",
        {}};
    ASSERT_TRUE(store->insertMessage(card));
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.shown("conversation-list"), nullptr);
    QQuickItem* header = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        header = childNamed(ui.root, QStringLiteral("authorization-header"));
        return header != nullptr && header->width() > 0;
    }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui.window));
    EXPECT_DOUBLE_EQ(header->height(), 23);
    qreal end = 0;
    for (auto* part : header->childItems()) {
        if (!part->isVisible())
            continue;
        EXPECT_DOUBLE_EQ(part->y(), 0) << part->objectName().toStdString();
        if (end > 0) {
            EXPECT_DOUBLE_EQ(part->x() - end, 8) << part->objectName().toStdString();
        }
        end = part->x() + part->width();
    }
    auto* name = childNamed(header, QStringLiteral("authorization-agent"));
    ASSERT_NE(name, nullptr);
    EXPECT_LE(name->x() + name->width(), header->width());
    EXPECT_GT(name->width(), 0);
    EXPECT_TRUE(name->property("truncated").toBool());
}

// The header names the provider as the connector catalogue knows it, by its own name and symbol
// however the text is spelled, and anything else as written (trimmed) with the generic mark;
// with no provider at all, "Unnamed connector". Only the drive shows the drive's own mark.
TEST_F(RowParts, TheAuthorizationHeaderNamesAKnownConnectorByItsOwnNameAndSymbol) {
    make(qaPolicy());
    const struct {
        std::optional<std::string> provider;  // none: a card without its authorization record
        const char* label;
        const char* symbol;  // empty: the drive's mark
    } cases[] = {
        {std::nullopt, "Unnamed connector", "puzzlepiece.extension.fill"},
        {"  ", "Unnamed connector", "puzzlepiece.extension.fill"},
        {"  Acme CRM ", "Acme CRM", "puzzlepiece.extension.fill"},
        {" slack", "Slack", "number"},
        {"google_drive", "Google Drive", ""},
    };
    std::vector<Uuid> ids;
    for (const auto& c : cases) {
        auto card = message(WorkspaceMessage::Kind::authorization, "Reads the launch briefs.");
        if (c.provider)
            card.authorization =
                WorkspaceAuthorization{*c.provider, "Scout", "Reads the briefs.", "Briefs", {}};
        ids.push_back(card.id);
        ASSERT_TRUE(store->insertMessage(card));
    }
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation, QSize(1000, 1600));
    ASSERT_NE(ui.shown("conversation-list"), nullptr);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        QQuickItem* header = nullptr;
        const QString id = QString::fromStdString(ids[i].uuidString());
        const std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            for (auto* child : item->childItems()) {
                if (child->property("messageId").toString() == id)
                    header = childNamed(child, QStringLiteral("authorization-header"));
                else
                    find(child);
            }
        };
        ASSERT_TRUE(QTest::qWaitFor([&] {
            find(ui.root);
            return header != nullptr && header->isVisible();
        }));
        auto* label = childNamed(header, QStringLiteral("authorization-provider"));
        auto* mark = childNamed(header, QStringLiteral("authorization-provider-mark"));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(label->property("text").toString(), QString::fromUtf8(cases[i].label));
        const bool drive = *cases[i].symbol == '\0';
        EXPECT_EQ(mark->isVisible(), !drive);
        if (!drive) {
            EXPECT_EQ(mark->property("name").toString(), QString::fromUtf8(cases[i].symbol));
        }
    }
}

// Each reaction: its emoji at 13 points and who reacted at 12 in the secondary colour, 6 apart,
// 10 in from the ends of a 27-point white capsule with its hairline rim; the rename's name on a
// 26-point white plate, 9 in from its ends. A screen reader hears the chip's two texts and the
// new name each once, as plain texts: neither the chip nor the plate is an element of its own.
TEST_F(RowParts, ReactionChipsAndTheRenamePillAreDrawnAsTheirOwnParts) {
    ScreenReaderOn reader;
    make(qaPolicy());
    auto answer = message(WorkspaceMessage::Kind::message, "The launch plan is ready.");
    answer.reactions =
        std::vector<MessageReaction>{{"\U0001F44D", "Ada and Lin"}, {"\U0001F389", "Nova"}};
    ASSERT_TRUE(store->insertMessage(answer));
    auto rename = message(WorkspaceMessage::Kind::system, "launch-week");
    rename.isRenameEvent = true;
    ASSERT_TRUE(store->insertMessage(rename));
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.shown("conversation-list"), nullptr);
    QQuickItem* names = nullptr;
    QQuickItem* pill = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        names = childNamed(ui.root, QStringLiteral("reaction-names"));
        pill = childNamed(ui.root, QStringLiteral("rename-pill"));
        return names && pill;
    }));
    auto* content = names->parentItem();
    auto* chip = content->parentItem();
    auto* emoji = childNamed(chip, QStringLiteral("reaction-emoji"));
    ASSERT_NE(emoji, nullptr);
    EXPECT_EQ(emoji->property("text").toString(), QStringLiteral("\U0001F44D"));
    EXPECT_EQ(names->property("text").toString(), QStringLiteral("Ada and Lin"));
    EXPECT_EQ(emoji->property("font").value<QFont>().pixelSize(), 13);
    EXPECT_EQ(names->property("font").value<QFont>().pixelSize(), 12);
    EXPECT_DOUBLE_EQ(names->x() - emoji->x() - emoji->width(), 6);
    EXPECT_DOUBLE_EQ(chip->height(), 27);
    EXPECT_DOUBLE_EQ(chip->width(), content->width() + 20);
    auto* capsule = childNamed(chip, QStringLiteral("reaction-capsule"));
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->property("color").value<QColor>(), QColor(Qt::white));

    auto* name = childNamed(pill, QStringLiteral("rename-name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("launch-week"));
    EXPECT_DOUBLE_EQ(pill->height(), 26);
    EXPECT_DOUBLE_EQ(pill->width(), name->width() + 18);
    EXPECT_DOUBLE_EQ(pill->property("radius").toDouble(), 8);
    EXPECT_EQ(pill->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_DOUBLE_EQ(name->opacity(), 0.86);

    // Every element that says one of these texts, by the item it stands for.
    std::map<QString, std::vector<QAccessibleInterface*>> heard;
    auto* renamed = childNamed(ui.root, QStringLiteral("rename-text"));
    ASSERT_NE(renamed, nullptr);
    const std::array said{QStringLiteral("\U0001F44D"), QStringLiteral("Ada and Lin"),
                          QStringLiteral("\U0001F44D Ada and Lin"), QStringLiteral("launch-week"),
                          QStringLiteral("Renamed this channel to")};
    testing_workspace::eachAccessible(
        QAccessible::queryAccessibleInterface(&ui.window), [&](QAccessibleInterface& element) {
            const auto text = element.text(QAccessible::Name);
            if (std::ranges::find(said, text) != said.end())
                heard[text].push_back(&element);
        });
    EXPECT_FALSE(heard.contains(said[2])) << "the chip heard as one element";
    bool authorlessMarkHeard = false;
    testing_workspace::eachAccessible(
        QAccessible::queryAccessibleInterface(&ui.window), [&](QAccessibleInterface& element) {
            authorlessMarkHeard |= element.text(QAccessible::Name) == QStringLiteral("velnor");
        });
    EXPECT_FALSE(authorlessMarkHeard) << "a rename without an author heard its generated mark";
    const std::array<std::pair<QString, QQuickItem*>, 4> once{
        {{said[0], emoji}, {said[1], names}, {said[3], name}, {said[4], renamed}}};
    for (const auto& [text, item] : once) {
        ASSERT_EQ(heard[text].size(), 1u) << text.toStdString();
        EXPECT_EQ(heard[text].front()->role(), QAccessible::StaticText) << text.toStdString();
        EXPECT_EQ(heard[text].front()->object(), item) << text.toStdString();
    }
}

// A membership event is one element for assistive technology, labelled with the event's text
// and its time, with nothing under it and no Tab stop inside (its agent's token opens the profile
// under the pointer: ConversationTabOrder.AClickOnAnEventsAgentOpensItsProfile).
TEST_F(RowParts, AMembershipEventIsOneElementWithItsChildrenIgnored) {
    ScreenReaderOn reader;
    make(qaPolicy());
    const auto& members = store->members();
    const auto agent = std::ranges::find_if(members, &WorkspaceMember::isAgent);
    const auto human = std::ranges::find_if(members, [](const auto& m) { return !m.isAgent; });
    ASSERT_NE(agent, members.end());
    ASSERT_NE(human, members.end());
    auto joined = message(WorkspaceMessage::Kind::system, "");
    const ChannelMembershipEvent event{ChannelMembershipEvent::Action::added, *human, {*agent}};
    joined.channelMembershipEvent = event;
    ASSERT_TRUE(store->insertMessage(joined));
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.focused("conversation-list"), nullptr);
    QQuickItem* line = drawnItem(ui, QStringLiteral("event-full-line"));
    ASSERT_NE(line, nullptr);
    QQuickItem* rowItem = heardAsOneRow(line, QString::fromStdString(event.text()));
    ASSERT_NE(rowItem, nullptr);

    QList<QQuickItem*> stops;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (child->activeFocusOnTab())
                stops.append(child);
            walk(child);
        }
    };
    walk(rowItem);
    EXPECT_TRUE(stops.isEmpty()) << "a Tab stop inside the row";
}

// A membership event stands on one line where the column has room for it, and on two only where
// it has not: the two-line layout is made only then, with every token on it.
TEST_F(RowParts, AMembershipEventTakesTwoLinesOnlyWhereOneDoesNotFit) {
    make(qaPolicy());
    const auto& members = store->members();
    const auto human = std::ranges::find_if(members, [](const auto& m) { return !m.isAgent; });
    ASSERT_NE(human, members.end());
    std::vector<WorkspaceMember> agents;
    for (const auto& member : members)
        if (member.isAgent && agents.size() < 3)
            agents.push_back(member);
    ASSERT_EQ(agents.size(), 3u);
    auto joined = message(WorkspaceMessage::Kind::system, "");
    joined.channelMembershipEvent =
        ChannelMembershipEvent{ChannelMembershipEvent::Action::added, *human, agents};
    ASSERT_TRUE(store->insertMessage(joined));
    const struct {
        int width;
        bool twoLines;
    } cases[] = {{1000, false}, {420, true}};
    for (const auto& [width, twoLines] : cases) {
        ConversationViewModel conversation(store);
        ConversationWindow ui(conversation, QSize(width, 760));
        ASSERT_NE(ui.shown("conversation-list"), nullptr);
        QQuickItem* full = childNamed(ui.root, QStringLiteral("event-full-line"));
        QQuickItem* split = childNamed(ui.root, QStringLiteral("event-two-lines"));
        ASSERT_NE(full, nullptr);
        ASSERT_NE(split, nullptr);
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui.window));
        auto* made = split->property("item").value<QQuickItem*>();
        EXPECT_EQ(made != nullptr, twoLines) << width;
        EXPECT_EQ(split->isVisible(), twoLines) << width;
        EXPECT_EQ(full->opacity() == 1.0, !twoLines) << width;
        if (!made)
            continue;
        int tokens = 0;
        const std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
            for (auto* child : item->childItems()) {
                tokens += child->objectName() == QStringLiteral("event-token-press");
                count(child);
            }
        };
        count(made);
        EXPECT_EQ(tokens, 4) << "the person and each agent";
        EXPECT_GT(made->height(), full->height());
    }
}

// A plain system line is one element too: its text and its time, heard once, not again from the
// two texts drawn.
TEST_F(RowParts, APlainSystemLineIsOneElementWithItsTextsIgnored) {
    ScreenReaderOn reader;
    make(qaPolicy());
    ASSERT_TRUE(store->insertMessage(
        message(WorkspaceMessage::Kind::system, "Scheduled run paused for the weekend")));
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.shown("conversation-list"), nullptr);
    QQuickItem* body = drawnItem(ui, QStringLiteral("message-body"));
    ASSERT_NE(body, nullptr);
    EXPECT_NE(heardAsOneRow(body, QStringLiteral("Scheduled run paused for the weekend")),
              nullptr);
}

// A long system line fills what its time leaves of the column before it wraps, centred with it.
TEST_F(RowParts, ALongSystemLineWrapsOnlyWhereItsTimeLeavesNoRoom) {
    make(qaPolicy());
    QString words;
    for (int i = 0; i < 40; ++i)
        words += QStringLiteral("paused ");
    ASSERT_TRUE(
        store->insertMessage(message(WorkspaceMessage::Kind::system, words.trimmed().toStdString())));
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation, QSize(1000, 760));  // a column of 878
    ASSERT_NE(ui.shown("conversation-list"), nullptr);
    QQuickItem* body = drawnItem(ui, QStringLiteral("message-body"));
    QQuickItem* time = childNamed(ui.root, QStringLiteral("system-event-time"));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(time, nullptr);
    ASSERT_GT(time->width(), 0);
    EXPECT_GT(body->property("lineCount").toInt(), 1);
    EXPECT_NEAR(body->width() + 8 + time->width(), 878, 1.0)
        << body->width() << " beside a time " << time->width();
}

// An agent's row drawn alone from its roles, `overrides` on top of a plain streamed answer, in
// a window of its own.
struct ShownAgentRow {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* row = nullptr;  // none when the row did not load

    ShownAgentRow(const char* file, const QVariantMap& overrides) {
        window.resize(900, 500);
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/") + file));
        QVariantMap properties{{"messageId", "m1"},
                               {"index", 0},
                               {"topPadding", 13},
                               {"reactions", QVariantList()},
                               {"accessibleLabel", "Scout"},
                               {"authorName", "Scout"},
                               {"authorRole", "Agent"},
                               {"avatarStyle", ""},
                               {"avatarURL", ""},
                               {"authorIsAgent", true},
                               {"hasAuthor", true},
                               {"isCoordinator", false},
                               {"text", "The plan"},
                               {"timeText", "8:21 PM"},
                               {"timeAccessibleText", "Sent 8:21 PM"},
                               {"runState", int(ConversationViewModel::RunState::Streaming)},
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
                               {"cardMinimumHeight", 104}};
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            properties.insert(it.key(), it.value());
        view.reset(component.createWithInitialProperties(properties));
        row = qobject_cast<QQuickItem*>(view.get());
        EXPECT_NE(row, nullptr) << component.errorString().toStdString();
        if (!row)
            return;
        row->setParentItem(window.contentItem());
        row->setWidth(window.width());
        window.show();
    }
};

// A tool that starts moves the agent's card to its new height with the status line's 0.18 s
// ease-in-out, and the status line comes in with it; streamed text moves the card at once.
TEST(AgentCard, AToolThatStartsMovesTheCardWithTheStatusLinesTransition) {
    const QString text = QStringLiteral("The plan, in four parts:\none\ntwo\nthree\nfour\nfive");
    testing_render::SteppedAnimations animations;
    ShownAgentRow shown("AgentMessageRow.qml", {{"text", text}});
    auto* row = shown.row;
    auto& window = shown.window;
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* card = row->findChild<QQuickItem*>("message-card");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
    const qreal before = card->height();
    ASSERT_GT(before, 104) << "above its minimum, so the status line makes it grow";

    // More text: at once.
    row->setProperty("text", text + QStringLiteral("\nsix"));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
    const qreal grown = card->height();
    EXPECT_GT(grown, before);

    // A tool starts: the card moves over the transition.
    row->setProperty("toolName", "web search");
    row->setProperty("runState", int(ConversationViewModel::RunState::UsingTool));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
    QQuickItem* status = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (status = row->findChild<QQuickItem*>("tool-status")) != nullptr; }));
    EXPECT_LT(card->height(), grown + 8) << "not yet at its new height";
    EXPECT_LT(status->opacity(), 1.0);
    qreal settled = 0;
    EXPECT_TRUE(animations.driver.advanceUntil([&] {
        const qreal h = card->height();
        const bool still = qFuzzyCompare(h, settled);
        settled = h;
        return still && h > grown + 8 && qFuzzyCompare(status->opacity(), 1.0);
    }));
}

// The attachments sit 8 under what precedes them on a plain card and 10 on a structured one.
TEST(AgentCard, AttachmentsSitUnderTheCardsContentAtItsOwnPadding) {
    const QVariantList attachments{QVariantMap{{"id", "a1"},
                                               {"name", "notes.txt"},
                                               {"isImage", false},
                                               {"previewSource", QUrl()},
                                               {"symbol", "doc"}}};
    for (const auto& [file, padding] : {std::pair{"AgentMessageRow.qml", 8.0},
                                        std::pair{"StructuredAgentMessageRow.qml", 10.0}}) {
        SCOPED_TRACE(file);
        ShownAgentRow shown(file, {{"attachmentNames", QStringList{"notes.txt"}},
                                   {"attachments", attachments},
                                   {"runState", int(ConversationViewModel::RunState::NotRunning)}});
        auto* row = shown.row;
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
        QQuickItem* list = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (list = row->findChild<QQuickItem*>("card-attachments")) != nullptr; }));
        EXPECT_DOUBLE_EQ(list->y(), padding);
    }
}

// Whether every part of `line` is centred on the same height, below its top padding.
::testing::AssertionResult partsCentredOnOneLine(QQuickItem& line) {
    const qreal top = line.property("topPadding").toReal();
    const qreal middle = top + (line.height() - top - line.property("bottomPadding").toReal()) / 2;
    for (auto* part : line.childItems()) {
        const qreal centre = part->y() + part->height() / 2;
        if (std::abs(centre - middle) > 0.5)
            return ::testing::AssertionFailure()
                   << part->metaObject()->className() << " is centred at " << centre
                   << ", the line at " << middle;
    }
    return ::testing::AssertionSuccess();
}

// Whether `item` is one element for assistive technology, named `name`, with nothing under it.
::testing::AssertionResult heardAloneAs(QQuickItem& item, const QString& name) {
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(&item);
    if (!heard)
        return ::testing::AssertionFailure() << "not heard";
    if (heard->text(QAccessible::Name) != name)
        return ::testing::AssertionFailure()
               << "heard as " << heard->text(QAccessible::Name).toStdString();
    if (heard->childCount() > 0)
        return ::testing::AssertionFailure()
               << "heard under it: " << heard->child(0)->text(QAccessible::Name).toStdString();
    return ::testing::AssertionSuccess();
}

// The tool line ("Using" and the tool's name) and the "Stopped." line: their symbol and texts
// centred on one line, and each one element heard by its own name, nothing under it.
TEST(RunLines, TheToolAndStoppedLinesCentreTheirPartsAndAreHeardAsOne) {
    ScreenReaderOn reader;
    for (const bool showsText : {true, false}) {
        SCOPED_TRACE(showsText);
        ShownAgentRow shown("AgentMessageRow.qml", {{"showsText", showsText}});
        ASSERT_NE(shown.row, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
        // A tool starts while the row is on screen.
        shown.row->setProperty("toolName", "web search");
        shown.row->setProperty("runState", int(ConversationViewModel::RunState::UsingTool));
        QQuickItem* status = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (status = shown.row->findChild<QQuickItem*>("tool-status")) != nullptr;
        }));
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&shown.window));
        EXPECT_EQ(status->property("topPadding").toReal(), showsText ? 8 : 0);
        EXPECT_EQ(status->childItems().size(), 3);
        EXPECT_TRUE(partsCentredOnOneLine(*status));
        EXPECT_TRUE(heardAloneAs(*status, QStringLiteral("Using web search")));
    }

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(900, 100);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/StoppedRunLine.qml")));
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"columnWidth", 878}, {"columnShift", -46}}));
    auto* line = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(line, nullptr) << component.errorString().toStdString();
    line->setParentItem(window.contentItem());
    line->setWidth(window.width());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
    ASSERT_EQ(line->childItems().size(), 1);
    QQuickItem* parts = line->childItems().front();
    EXPECT_EQ(parts->childItems().size(), 2);
    EXPECT_TRUE(partsCentredOnOneLine(*parts));
    EXPECT_TRUE(heardAloneAs(*line, QStringLiteral("The agent run was stopped")));
}

// A tool name too long for the line takes the rest of it after the symbol and "Using", cut in
// the middle on one line; the line is still heard with the whole name.
TEST(AgentCard, ALongToolNameTakesTheRestOfTheLine) {
    ScreenReaderOn reader;
    const QString name = QStringLiteral("workspace_connector_proxy.search_every_shared_drive_") +
                         QString(QStringLiteral("and_folder_")).repeated(12) +
                         QStringLiteral("for_the_quarterly_plan");
    ShownAgentRow shown("AgentMessageRow.qml",
                        {{"toolName", name},
                         {"runState", int(ConversationViewModel::RunState::UsingTool)}});
    ASSERT_NE(shown.row, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    QQuickItem* status = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (status = shown.row->findChild<QQuickItem*>("tool-status")) != nullptr; }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&shown.window));
    // The symbol, "Using", then the name.
    ASSERT_EQ(status->childItems().size(), 3);
    QQuickItem* shownName = status->childItems().back();
    // The line's end: the trailing edge of the card's content, which the footer spans.
    auto* footer = shown.row->findChild<QQuickItem*>("worked-duration")->parentItem();
    const qreal lineEnd = footer->mapToScene(QPointF(footer->width(), 0)).x();
    const qreal nameEnd = shownName->mapToScene(QPointF(shownName->width(), 0)).x();
    EXPECT_NEAR(nameEnd, lineEnd, 1.0) << "the name stops short of the line's end";
    EXPECT_TRUE(shownName->property("truncated").toBool());
    EXPECT_EQ(shownName->property("lineCount").toInt(), 1);
    EXPECT_TRUE(heardAloneAs(*status, QStringLiteral("Using ") + name));
}

}  // namespace
}  // namespace velnor::testing_workspace
