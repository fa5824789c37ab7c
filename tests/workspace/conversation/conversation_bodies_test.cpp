// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>

#include "core/stores/workspace/truth_state.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/conversation/message_body_format.h"
#include "workspace/viewmodels/conversation/structured_block_list_model.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using testing_workspace::FakeWorkspaceStateRepository;
using testing_workspace::kReference;
using Model = ConversationMessageListModel;

// One identifier is used for the store's coordinator, the view model and the mentions, so they all
// speak of the same member.
const Uuid kSoline = Uuid::fromLiteral("5D986E19-748B-46FC-A1CE-0C98BEF68AC9");

// The executor and the dates belong to the fixture and so outlive a store created in a test body.
// GoogleTest builds a new fixture for each test, so no clock time or queued work passes from one
// to the next.
struct Bodies : ::testing::Test {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kReference};

    // The tests differ in the environment policy, which decides whether an agent can answer. Work
    // the store queues runs when the test drives `executor`, so delays take no real time.
    std::shared_ptr<WorkspaceStore> makeStore(EnvironmentPolicy policy) {
        return WorkspaceStore::create(
            {.stateRepository = std::make_shared<FakeWorkspaceStateRepository>(),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = std::move(policy),
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
             .clock = executor.clock(),
             .coordinatorID = kSoline});
    }
    // Reads the newest row at the moment of the call, so the same expression refers to a new
    // message once one has been added. The model needs at least one row: with none this would ask
    // for row -1, which is an invalid index.
    static QVariant last(Model& model, int role) {
        return model.data(model.index(model.rowCount() - 1), role);
    }
};

TEST(MessageBody, MarkupInTextIsEscapedAndOnlyBoldAndChipsAreStyled) {
    // Rich text collapses runs of spaces, so in a pair the first stays a space and the second
    // becomes &nbsp;. The carriage return at the end is dropped.
    EXPECT_EQ(message_body::escaped("a <b>&\"x\"</b>  two\r"),
              QStringLiteral("a &lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt; &nbsp;two"));
    // A line feed is a line break; a space that opens a line is kept.
    EXPECT_EQ(message_body::escaped("list:\r\n- one\n two"),
              QStringLiteral("list:<br>- one<br>&nbsp;two"));
    // One line is a heading and the other a bullet, so two blocks are expected. The bullet holds
    // both Markdown, which is to become styling, and HTML, which is to stay readable characters.
    const auto blocks = message_body::structuredBlocks("## Risks\n- **Key** <a href=x>y</a>");
    ASSERT_EQ(blocks.size(), 2);
    // The maps carry the block kind as a plain number, hence the cast of the enum.
    EXPECT_EQ(blocks[0].toMap().value("kind"), int(StructuredBlockListModel::BlockKind::Section));
    EXPECT_EQ(
        blocks[1].toMap().value("styledText"),
        QStringLiteral("<span style=\"font-weight:600\">Key</span> &lt;a href=x&gt;y&lt;/a&gt;"));
    EXPECT_EQ(blocks[1].toMap().value("extraTopPadding"), 0);

    // A token inside a longer word is no chip; the longer name wins where both start.
    const std::vector<MessageMention> mentions = {{Uuid::random(), "Ann"},
                                                  {Uuid::random(), "Ann Lee"}};
    // The opening tag of a chip in the two colours that `rich` passes in. The closing tag is
    // written out in each expectation, so the exact end of a chip is checked as well.
    const QString chip = QStringLiteral(
        "<span style=\"font-weight:500; color:#2a5c7e; background-color:#f0fcff\">");
    const auto rich = [&](std::string_view text) {
        return message_body::mentionRichText(text, mentions, QStringLiteral("#2a5c7e"),
                                             QStringLiteral("#f0fcff"));
    };
    // "@Annabel" begins with "@Ann" but a letter follows, so it stays text. At "@Ann Lee" both
    // names fit and the longer is taken although "Ann" is listed first, so list order does not
    // decide. In "@Ann." the full stop ends the name and stays outside the chip.
    EXPECT_EQ(rich("@Annabel and @Ann Lee, @Ann."),
              "@Annabel and " + chip + "@Ann Lee</span>, " + chip + "@Ann</span>.");
    // Line breaks and runs of spaces are kept; markup in the text stays characters.
    EXPECT_EQ(rich("@Ann:\n- a  <b>"), chip + "@Ann</span>:<br>- a &nbsp;&lt;b&gt;");
}

// The compact bubble's opening handle: a chip only for "@" up to a space with words after it.
TEST(MessageBody, TheCompactBubblesOpeningHandleIsAChip) {
    // The colour's name is computed from the same kind of fractions instead of being written as
    // hex, so rounding to whole channels is left to QColor.
    const QString chip = QStringLiteral("<span style=\"background-color:%1; font-weight:500\">")
                             .arg(QColor::fromRgbF(0.81f, 0.90f, 0.98f).name());
    // The &nbsp; on either side of the handle are padding inside the chip, and the one after the
    // closing tag is the space that was typed.
    EXPECT_EQ(message_body::leadingHandleRichText("@Ana please <b>look</b>"),
              chip + "&nbsp;@Ana&nbsp;</span>&nbsp;please &lt;b&gt;look&lt;/b&gt;");
    // Both typed spaces are kept as &nbsp; after the chip. Here the first one is converted too,
    // unlike in `escaped`, where the first of a pair remains an ordinary space.
    EXPECT_EQ(message_body::leadingHandleRichText("@Ana  two"),
              chip + "&nbsp;@Ana&nbsp;</span>&nbsp;&nbsp;two");
    // An empty result means that there is no chip. "@Ana" has no space and words after it, "Hi
    // @Ana there" and " @Ana x" do not open with the sign, and the empty text has nothing to mark.
    for (const char* plain : {"@Ana", "Hi @Ana there", "", " @Ana x"})
        EXPECT_TRUE(message_body::leadingHandleRichText(plain).isEmpty()) << plain;
}

TEST_F(Bodies, AStructuredAnswerCarriesItsBlocksAndAMentionItsChips) {
    const auto store = makeStore(testing_workspace::qaPolicy());
    ConversationViewModel conversation(store, kSoline);
    auto& model = *conversation.messages();

    // The row is read right after sending, without running the executor: the person's own message
    // is expected in the model at once, and only the answer needs time.
    ASSERT_TRUE(store->sendMessage("hi @Soline <b>now</b>", {{kSoline, "Soline"}}));
    EXPECT_TRUE(last(model, Model::HasMentionsRole).toBool());
    // The colours are left as the placeholders <ink> and <fill>, so the model does not depend on
    // the theme. A placeholder cannot be confused with typed text, because typed angle brackets
    // are escaped: "<ink>" in a message would become "&lt;ink&gt;".
    EXPECT_EQ(last(model, Model::StyledTextRole).toString(),
              QStringLiteral("hi <span style=\"font-weight:500; color:<ink>; "
                             "background-color:<fill>\">@Soline</span> &lt;b&gt;now&lt;/b&gt;"));
    EXPECT_TRUE(last(model, Model::BlocksRole).toList().isEmpty()) << "not a structured answer";

    ASSERT_TRUE(store->sendMessage("a structured recap please"));
    // Brings the delayed stub reply due, after which the last row is the answer and no longer the
    // question.
    executor.advance(2s);
    // Has to hold before the roles below mean anything; if no answer had come, they would be read
    // from the person's own message.
    ASSERT_EQ(last(model, Model::KindRole).toInt(),
              int(ConversationViewModel::MessageKind::StructuredAgentMessage));
    const auto blocks = last(model, Model::BlocksRole).toList();
    ASSERT_FALSE(blocks.isEmpty());
    // The chips belong to the earlier message and must not carry over to the answer's row.
    EXPECT_FALSE(last(model, Model::HasMentionsRole).toBool());
}

TEST_F(Bodies, TheRuntimeNoticeSaysWhyNoAgentAnswersOnceOneWasAsked) {
    // A production workspace with no agent and no provider: nothing can answer.
    const auto store = makeStore({RuntimeDataMode::production("prod"), false});
    ConversationViewModel conversation(store, kSoline);
    // No channel yet: no conversation, and the notice says so in the list's place.
    if (!conversation.hasChannel()) {
        EXPECT_TRUE(conversation.showsStartNotice());
        EXPECT_EQ(conversation.startNotice().value("title"),
                  QStringLiteral("This conversation is unavailable"));
    }
    // The view model is already built at this point, so it has to follow the store to the new
    // channel by itself.
    store->addChannel("launch");
    ASSERT_TRUE(conversation.hasChannel());
    EXPECT_FALSE(conversation.showsRuntimeNotice()) << "nothing was asked yet";
    // Without a mount whose message sync said the channel is empty, it may not start: the
    // notice of that reason stands in for the start cards.
    EXPECT_FALSE(conversation.showsStartView());
    EXPECT_EQ(conversation.startNotice().value("message"),
              QStringLiteral("Unavailable. This workspace is no longer mounted."));
    // The spy starts after the channel was added, so it counts just the changes that follow from
    // sending the message.
    QSignalSpy changed(&conversation, &ConversationViewModel::runtimeNoticeChanged);

    ASSERT_TRUE(store->sendMessage("anyone there?"));
    // Runs the work that sending queued before the state is read, so the single change counted
    // below also covers a second signal that such work might have raised.
    executor.runUntilIdle();
    ASSERT_TRUE(conversation.showsRuntimeNotice());
    EXPECT_FALSE(conversation.showsStartNotice()) << "the channel has a message now";
    const auto notice = conversation.runtimeNotice();
    EXPECT_EQ(notice.value("kind"), QStringLiteral("unavailable"));
    // Just the fixed beginning of the title is compared; the rest of its wording is left open.
    EXPECT_TRUE(notice.value("title").toString().startsWith(QStringLiteral("Agents \u2014 ")));
    EXPECT_FALSE(notice.value("showsAction").toBool());
    EXPECT_FALSE(notice.value("hasReference").toBool());
    // Exactly one signal: the notice appears once for the message and is not announced again while
    // its content stays the same.
    EXPECT_EQ(changed.count(), 1);
    // Nothing to retry outside a failure.
    conversation.retryAgentRun();
    // A retry is accepted after a failed run. Here no agent ran at all, so the call must leave the
    // state as it was and not show a retry that would never end.
    EXPECT_FALSE(conversation.isRetryingAgentRun());
}

// The count is what makes a repeated text noticeable: the second identical announcement leaves the
// last text unchanged and raises the count from 1 to 2, so a listener that compared texts alone
// would miss it.
TEST(TruthStateAnnouncer, AnnouncesEveryNonEmptyTextAgainAndNothingForAnEmptyOne) {
    TruthStateAnnouncer announcer;
    // An empty text leaves the count at 0, so clearing a state does not cause an announcement.
    announcer.announce(QString());
    EXPECT_EQ(announcer.announcementCount(), 0);
    announcer.announce(QStringLiteral("Offline. t. m"));
    announcer.announce(QStringLiteral("Offline. t. m"));
    EXPECT_EQ(announcer.announcementCount(), 2);
    EXPECT_EQ(announcer.lastAnnouncement(), QStringLiteral("Offline. t. m"));
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

TEST_F(Bodies, ShipItIsPresentedByItsCommandAndConfirmStaysUnavailableWithItsReason) {
    const auto store = makeStore(testing_workspace::qaPolicy());
    ConversationViewModel conversation(store, kSoline);
    // A reference into the conversation, valid as long as that view model lives. The sheet is
    // opened by the store's handling of the message and not by a call on this object.
    auto& shipIt = *conversation.shipIt();
    QSignalSpy changed(&shipIt, &ShipItViewModel::shipItChanged);
    EXPECT_FALSE(shipIt.presented());
    ASSERT_TRUE(store->sendMessage("Ship it!"));
    EXPECT_TRUE(shipIt.presented());
    // At least one signal, not exactly one, because the properties behind it may settle in more
    // than one step.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(shipIt.title(), QStringLiteral("Ship it?"));

    // Open: there is still no ship operation, so Confirm stays unavailable and says so.
    const TenantID<WorkspaceScope> workspace{Uuid::random()};
    // Starts from a snapshot in which features are closed and opens just this one, so the outcome
    // cannot come from another feature. Later the same snapshot is changed and sent again with a
    // higher revision.
    auto snapshot = CapabilitySnapshot::failClosed(workspace);
    snapshot.revision = 1;
    snapshot.entries[FeatureKey::shipIt] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    // The expected text comes from the same function that words unavailable states, so the test
    // checks which reason is shown and does not repeat its wording.
    const auto notBuilt =
        QString::fromStdString(truth_state::unavailableHint(AvailabilityReason::notLaunched));
    // Guards the comparisons below: with an empty hint they would also pass for a sheet that
    // showed no reason.
    ASSERT_FALSE(notBuilt.isEmpty());
    EXPECT_EQ(shipIt.subtitle(), notBuilt);
    EXPECT_FALSE(shipIt.confirmEnabled());
    // The help names the feature before the reason, while the hint beneath it is the reason alone.
    EXPECT_EQ(shipIt.confirmHelp(), QStringLiteral("Ship It: ") + notBuilt);
    EXPECT_EQ(shipIt.confirmHint(), notBuilt);

    // Closed while shown: the reason's two sentences, Confirm explained, the modal stays.
    const auto before = changed.count();
    snapshot.revision = 2;
    // This reason replaces the earlier one while the sheet is open, so the subtitle and the help
    // must both follow it without the sheet being presented again.
    snapshot.entries[FeatureKey::shipIt] =
        FeatureAvailability::unavailable(AvailabilityReason::clientUpgradeRequired);
    store->setCapabilities(snapshot);
    EXPECT_GT(changed.count(), before);
    EXPECT_TRUE(shipIt.presented());
    EXPECT_EQ(
        shipIt.subtitle(),
        QStringLiteral("Update Velnor to continue. Install the latest version, then try again."));
    EXPECT_FALSE(shipIt.confirmEnabled());
    EXPECT_EQ(shipIt.confirmHelp(),
              QStringLiteral("Ship It: Update Velnor to continue. Install the latest version, then "
                             "try again."));
    // A closed feature leaves the sheet up, so it takes an explicit dismissal to end it.
    shipIt.dismiss();
    EXPECT_FALSE(shipIt.presented());
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

TEST(ConversationRows, AnAuthorizationCardIsAuthorizedOnlyForItsOwnAuthorizedProvider) {
    WorkspaceChannel channel;
    channel.id = Uuid::random();
    WorkspaceMember scout;
    scout.id = Uuid::random();
    scout.name = "Scout";
    scout.isAgent = true;
    // Starts empty and is filled further down. The lambda captures it by reference, so later calls
    // to `card` see the new members.
    std::vector<WorkspaceMember> members;
    // Builds a one-message conversation and returns its single row. The result type is a plain
    // value, so the row is copied out before the local messages are destroyed.
    const auto card = [&](std::optional<std::string> provider, bool driveAuthorized,
                          std::string agent = "Scout") {
        WorkspaceMessage message;
        message.id = Uuid::random();
        message.kind = WorkspaceMessage::Kind::authorization;
        message.text = "Needs the folder";
        // Without a provider the message has no authorization details at all, which is how the
        // fallback name "this agent" is reached below.
        if (provider)
            message.authorization =
                WorkspaceAuthorization{*provider, agent, "Reads the briefs.", "Briefs",
                                       WorkspaceAuthorization::Status::required};
        const std::vector<WorkspaceMessage> messages{message};
        const std::map<Uuid, AgentRunActivity> runs;
        return conversation_rows::build({.messages = messages,
                                         .members = members,
                                         .channel = &channel,
                                         .activeRuns = runs,
                                         .isDriveAuthorized = driveAuthorized,
                                         .now = kReference})
            .front();
    };
    // The status comes from the Drive flag and not from the message, whose own status is
    // `required` wherever it has one.
    EXPECT_EQ(card("Google Drive", true).authorizationStatus, QStringLiteral("Authorized"));
    EXPECT_EQ(card("Google Drive", false).authorizationStatus, QStringLiteral("Not connected"));
    // The flag speaks for Google Drive alone: with it set, a card for another provider still reads
    // "Not connected", though it keeps its own provider's name.
    const auto notion = card("Notion", true);
    EXPECT_EQ(notion.authorizationStatus, QStringLiteral("Not connected"));
    EXPECT_EQ(notion.authorizationProvider, QStringLiteral("Notion"));
    // No provider to compare with, so the set flag does not count here either. The message text is
    // still carried over.
    const auto bare = card(std::nullopt, true);
    EXPECT_EQ(bare.authorizationStatus, QStringLiteral("Not connected"));
    EXPECT_EQ(bare.authorizationAgent, QStringLiteral("this agent"));
    EXPECT_EQ(bare.text, QStringLiteral("Needs the folder"));

    // The agent's avatar only for a member of exactly that name.
    EXPECT_FALSE(card("Google Drive", true).authorizationAgentMember) << "no members";
    members = {scout};
    EXPECT_EQ(card("Google Drive", true).authorizationAgentMember, scout);
    // The match is case-sensitive: "scout" does not find "Scout", but the name is still shown as
    // the message gave it. Membership events, in the next test, do ignore case.
    const auto otherCase = card("Google Drive", true, "scout");
    EXPECT_FALSE(otherCase.authorizationAgentMember);
    EXPECT_EQ(otherCase.authorizationAgent, QStringLiteral("scout"));
}

// An event's tokens: the actor strong; an agent finds its profile by identifier, else by name in
// any case; a person, or an agent nobody has, is not pressable.
TEST(ConversationRows, AMembershipEventsAgentsFindTheirProfilesByIdentifierThenName) {
    WorkspaceChannel channel;
    channel.id = Uuid::random();
    // Each call gives a random identifier, so two members made with the same name are different
    // members until an identifier is copied over, as is done for `byID`.
    const auto person = [](std::string name, bool agent) {
        WorkspaceMember m;
        m.id = Uuid::random();
        m.name = std::move(name);
        m.isAgent = agent;
        return m;
    };
    const auto scout = person("Scout", true);
    const auto renamed = person("Atlas", true);
    const std::vector<WorkspaceMember> members{person("Ada", false), scout, renamed};
    auto byName = person("scout", true);   // another identifier, the name in lower case
    auto byID = person("Old name", true);  // the store's identifier under another name
    byID.id = renamed.id;
    const auto nobody = person("Nobody", true);  // no such member
    WorkspaceMessage message;
    message.id = Uuid::random();
    message.kind = WorkspaceMessage::Kind::system;
    // The event carries its own copies of the members, which may differ from the current list in
    // name or identifier. The three agents stand for the three outcomes: found by name, found by
    // identifier, and not found.
    message.channelMembershipEvent = ChannelMembershipEvent{
        ChannelMembershipEvent::Action::removed, members[0], {byName, byID, nobody}};
    const std::vector<WorkspaceMessage> messages{message};
    const std::map<Uuid, AgentRunActivity> runs;
    const auto row = conversation_rows::build({.messages = messages,
                                               .members = members,
                                               .channel = &channel,
                                               .activeRuns = runs,
                                               .now = kReference})
                         .front();
    ASSERT_EQ(row.kind, ConversationRow::Kind::membershipEvent);
    EXPECT_EQ(row.eventVerb, QStringLiteral("removed"));
    // One token for the actor and one for each of the three agents, in the event's order, so the
    // indexes below match the order in the initializer.
    ASSERT_EQ(row.eventTokens.size(), 4u);
    EXPECT_TRUE(row.eventTokens[0].isStrong);
    EXPECT_TRUE(row.eventTokens[0].profileMemberID.isEmpty()) << "a person has no profile";
    // The event's own identifier for this agent matches nobody, so the profile must be that of the
    // member found by name. The name shown is the member's spelling, "Scout", and not the event's
    // "scout".
    EXPECT_EQ(row.eventTokens[1].profileMemberID, QString::fromStdString(scout.id.uuidString()));
    EXPECT_EQ(row.eventTokens[1].profileName, QStringLiteral("Scout"));
    EXPECT_FALSE(row.eventTokens[1].isStrong);
    // "Old name" belongs to no current member, so only the identifier can have led to this
    // profile.
    EXPECT_EQ(row.eventTokens[2].profileMemberID, QString::fromStdString(renamed.id.uuidString()));
    // Neither the identifier nor the name is in the list, so the token stays without a profile to
    // open.
    EXPECT_TRUE(row.eventTokens[3].profileMemberID.isEmpty());
}

// An event is heard with its time of day as the user's locale writes it short, a 24-hour locale
// included, while its caption keeps its own "h:mm AM" form.
TEST(ConversationRows, AMembershipEventIsHeardWithTheLocalesShortTime) {
    WorkspaceChannel channel;
    channel.id = Uuid::random();
    WorkspaceMember ada;
    ada.id = Uuid::random();
    ada.name = "Ada";
    WorkspaceMember scout;
    scout.id = Uuid::random();
    scout.name = "Scout";
    scout.isAgent = true;
    const std::vector<WorkspaceMember> members{ada, scout};
    WorkspaceMessage message;
    message.id = Uuid::random();
    message.kind = WorkspaceMessage::Kind::system;
    // Built from a local time, so the row reads 21:06 in whatever time zone the test runs. The 39
    // seconds are there to show that neither form prints them.
    message.timestamp = Timestamp(std::chrono::milliseconds(
        QDateTime(QDate(2026, 3, 4), QTime(21, 6, 39), Qt::LocalTime).toMSecsSinceEpoch()));
    message.channelMembershipEvent =
        ChannelMembershipEvent{ChannelMembershipEvent::Action::added, ada, {scout}};
    const std::vector<WorkspaceMessage> messages{message};
    const std::map<Uuid, AgentRunActivity> runs;
    // A default-constructed QLocale is the current default. Since setDefault acts on the whole
    // process, the guard puts it back on leaving the test, including the early return of a failed
    // ASSERT; otherwise later tests would run in the last locale of the table.
    const QLocale before;
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    const struct {
        QLocale locale;
        QString heardTime;
    } cases[] = {{QLocale(QLocale::German, QLocale::Germany), QStringLiteral("21:06")},
                 {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("21:06")},
                 {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("9:06 PM")},
                 {QLocale::c(), QStringLiteral("21:06")}};
    // One moment, 21:06, is written in four locales: three use the 24-hour clock and the American
    // one turns it into 9:06 PM.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The builder receives no locale among its inputs, so the default has to be set before the
        // row is built.
        QLocale::setDefault(c.locale);
        const auto row = conversation_rows::build({.messages = messages,
                                                   .members = members,
                                                   .channel = &channel,
                                                   .activeRuns = runs,
                                                   .now = message.timestamp})
                             .front();
        ASSERT_EQ(row.kind, ConversationRow::Kind::membershipEvent);
        EXPECT_EQ(row.eventAccessibleLabel,
                  QStringLiteral("Ada added Scout to the channel, ") + c.heardTime);
        // The caption does not follow the locale: it stays 9:06 PM in all four cases, including
        // those whose spoken label says 21:06.
        EXPECT_EQ(row.timeText, QStringLiteral("9:06 PM"));
    }
}

}  // namespace
}  // namespace velnor
