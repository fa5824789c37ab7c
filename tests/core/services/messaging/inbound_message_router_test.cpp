#include <gtest/gtest.h>

#include <algorithm>

#include "core/models/workspace_reply_rules.h"
#include "core/platform/concurrency/disk_wait.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/services/messaging/imessage_channel.h"
#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/inbound_thread_journal.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "tests/core/services/messaging/inbound_router_test_support.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/repeated_text.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using testing::repeated;
using testing_support::RouterFixture;
using Outcome = InboundRouteOutcome;
using Strings = std::vector<std::string>;

const std::string kAlice = "+1 (555) 123-4567";

std::map<std::string, std::string> linked(std::string links) {
    return {{"VELNOR_INBOUND_SENDER_LINKS", std::move(links)}};
}

TEST(InboundMessageRouter, UnknownSendersAreRefusedOrInvitedOnce) {
    RouterFixture f;
    EXPECT_EQ(f.router.handle(f.text(kAlice, "hi")), Outcome::refusedUnknownSender);
    EXPECT_TRUE(f.channel->sent.empty());
    EXPECT_EQ(f.outcomes(), Strings{"refused-unknown-sender"});
    EXPECT_TRUE(f.runner->texts.empty());

    RouterFixture invited;
    invited.router.strangerInvites = std::make_shared<InMemoryStrangerInviteTracker>();
    invited.router.activation = ActivationPhraseGate{"QZV", "QZVK", true};
    invited.router.deactivator = std::make_shared<SenderLinkRevoker>(invited.links);
    // The deactivation phrase from a stranger is neither answered nor spends the invitation.
    EXPECT_EQ(invited.router.handle(invited.text(kAlice, "QZVK")), Outcome::refusedUnknownSender);
    EXPECT_EQ(invited.router.handle(invited.text(kAlice, "hello?")), Outcome::refusedUnknownSender);
    EXPECT_EQ(invited.router.handle(invited.text("5551234567", "hello??")),
              Outcome::refusedUnknownSender);
    EXPECT_EQ(invited.outcomes(),
              (Strings{"refused-unknown-sender", "invited-stranger", "refused-unknown-sender"}));
    EXPECT_EQ(invited.channel->bodies(), Strings{StrangerInviteMessage::text("Soline")});
    EXPECT_EQ(invited.channel->sent[0].first, "chat-1");  // texts go to the chat
    // The log keeps a hash of the sender's address, never the address.
    EXPECT_EQ(invited.log->loadEntries()[0].recipientHash,
              IMessageSendRails::recipientHash(kAlice));
}

struct ActivationFixture : RouterFixture {
    std::shared_ptr<InMemoryPersonStore> personStore = std::make_shared<InMemoryPersonStore>();
    explicit ActivationFixture(std::map<std::string, std::string> environment = {})
        : RouterFixture(std::move(environment)) {
        router.activation = ActivationPhraseGate{"QZV", "QZVK", true};
        router.activationAttempts = std::make_shared<ActivationAttemptLimiter>(clock);
        router.enroller = std::make_shared<SenderLinkEnroller>(
            links, std::make_shared<PersonDirectory>(personStore, clock), "activated-guest", clock);
        router.deactivator = std::make_shared<SenderLinkRevoker>(links);
        router.greetingTracker = directory;
    }
};

TEST(InboundMessageRouter, TheActivationPhraseEnrolsGreetsAndAnswersTheSameText) {
    ActivationFixture f;
    EXPECT_EQ(f.router.handle(f.text(kAlice, "my code is QZV")), Outcome::replied);
    EXPECT_EQ(f.outcomes(), (Strings{"activated", "replied"}));
    EXPECT_EQ(f.channel->bodies(), (Strings{AgentFirstRunGreeting::text("Soline"), "on it"}));
    EXPECT_EQ(f.runner->texts, Strings{"my code is QZV"});
    const auto links = f.links->loadLinks();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].address, "5551234567");
    EXPECT_EQ(links[0].memberUserID, "activated-guest");
    EXPECT_EQ(links[0].status, SenderLink::Status::verified);
    EXPECT_TRUE(links[0].greetingSent);
    const auto identifiers = f.personStore->loadIdentifiers();
    ASSERT_EQ(identifiers.size(), 1u);
    EXPECT_EQ(identifiers[0].trust, IdentityTrust::declared);
    EXPECT_EQ(identifiers[0].source, "activation-phrase");
    EXPECT_EQ(f.personStore->loadPeople()[0].displayName, "Guest");

    // Known now: the phrase again is just a text, and no second greeting.
    EXPECT_EQ(f.router.handle(f.text(kAlice, "QZV")), Outcome::replied);
    EXPECT_EQ(f.channel->bodies().size(), 3u);
    EXPECT_EQ(f.links->loadLinks().size(), 1u);
}

// A link still waiting for its code vouches for nobody: the phrase enrols the address as a
// guest beside it, and never as the member the pending link names.
TEST(InboundMessageRouter, ThePhraseFromAnAddressWithOnlyAPendingLinkEnrolsAGuest) {
    ActivationFixture f;
    f.link("5551234567", "Alice", true, SenderLink::Status::pendingVerification);
    EXPECT_EQ(f.router.handle(f.text(kAlice, "QZV")), Outcome::replied);
    EXPECT_EQ(f.outcomes(), (Strings{"activated", "replied"}));
    // The greeting of a new guest, who is asked for a name: not Alice's.
    EXPECT_EQ(f.channel->bodies().front(), AgentFirstRunGreeting::text("Soline"));
    const auto links = f.links->loadLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].status, SenderLink::Status::pendingVerification);
    EXPECT_EQ(links[0].memberUserID, "member-1");
    EXPECT_EQ(links[1].status, SenderLink::Status::verified);
    EXPECT_EQ(links[1].memberUserID, "activated-guest");
    EXPECT_EQ(links[1].displayName, "");

    // The pending link comes first, so the address stays nobody for its other texts: only the
    // phrase, which finds the verified link again, is answered, and the deactivation phrase of an
    // unknown sender removes nothing.
    EXPECT_EQ(f.router.handle(f.text(kAlice, "hi")), Outcome::refusedUnknownSender);
    EXPECT_EQ(f.router.handle(f.text(kAlice, "QZV")), Outcome::replied);
    EXPECT_EQ(f.router.handle(f.text(kAlice, "QZVK")), Outcome::refusedUnknownSender);
    EXPECT_EQ(f.outcomes(), (Strings{"activated", "replied", "refused-unknown-sender", "activated",
                                     "replied", "refused-unknown-sender"}));
    EXPECT_EQ(f.links->loadLinks().size(), 2u);
}

TEST(InboundMessageRouter, FiveWrongGuessesInADayLockAnAddressOut) {
    ActivationFixture f;
    for (int i = 0; i < 5; ++i)
        f.router.handle(f.text(kAlice, "QZX"));
    EXPECT_EQ(f.router.handle(f.text(kAlice, "QZV")), Outcome::refusedUnknownSender);
    EXPECT_TRUE(f.links->loadLinks().empty());
    EXPECT_EQ(f.outcomes().back(), "refused-unknown-sender");
    // Another address may still enrol, and this one may again a day after its guesses.
    EXPECT_EQ(f.router.handle(f.text("bob@example.com", "QZV")), Outcome::replied);
    f.clock.advance(24h);
    EXPECT_EQ(f.router.handle(f.text(kAlice, "QZV")), Outcome::replied);
}

TEST(InboundMessageRouter, TheDeactivationPhraseUnlinksAndSaysHowToComeBack) {
    ActivationFixture f(linked("bob@example.com=Bob"));
    f.link("5551234567", "Alice");
    EXPECT_EQ(f.router.handle(f.text(kAlice, "QZVK QZV")), Outcome::refusedUnknownSender);
    EXPECT_EQ(f.channel->bodies(), Strings{DeactivationMessage::text("QZV")});
    EXPECT_TRUE(f.links->loadLinks().empty());
    EXPECT_EQ(f.router.handle(f.text(kAlice, "hi")), Outcome::refusedUnknownSender);
    // A link that lives only in the environment has nothing to remove.
    EXPECT_EQ(f.router.handle(f.text("Bob@Example.com", "QZVK")), Outcome::refusedUnknownSender);
    EXPECT_EQ(f.outcomes(), (Strings{"deactivated", "refused-unknown-sender", "deactivate-noop"}));
}

TEST(InboundMessageRouter, AFailedGreetingStopsTheTextAndIsTriedAgain) {
    RouterFixture f;
    f.router.greetingTracker = f.directory;
    f.router.persona = ChiefOfStaffPersona{"Mira"};
    f.link("5551234567", "Alice", false);
    f.channel->failing = true;
    EXPECT_EQ(f.router.handle(f.text(kAlice, "hi")), Outcome::replyFailed);
    EXPECT_TRUE(f.runner->texts.empty());
    f.channel->failing = false;
    EXPECT_EQ(f.router.handle(f.text(kAlice, "hi again")), Outcome::replied);
    EXPECT_EQ(f.channel->bodies(),
              (Strings{ChiefOfStaffPersona{"Mira"}.greeting("Alice"), "on it"}));
    EXPECT_EQ(f.outcomes(), (Strings{"reply-failed", "replied"}));
}

TEST(InboundMessageRouter, ApprovalAnswersResolveOnlyTheirSendersCodes) {
    RouterFixture f(linked("5551234567=Alice;5559990000=Bob"));
    auto approvals = std::make_shared<ApprovalRegistry>(
        ApprovalRegistry::Dependencies{f.clock, f.clock, [] { return std::string("ABCD23"); }});
    f.router.approvals = approvals;

    // Nothing pending: a lone "yes" is a text for the agent.
    EXPECT_EQ(f.router.handle(f.text(kAlice, "yes")), Outcome::replied);
    EXPECT_EQ(f.runner->texts, Strings{"yes"});

    const auto pending = approvals->registerApproval("h", "chat-1", "5551234567", "send_message");
    EXPECT_EQ(f.router.handle(f.text(kAlice, "yes")), Outcome::replied);
    EXPECT_EQ(f.router.handle(f.text("5559990000", "approve abcd23", "chat-2")), Outcome::replied);
    EXPECT_TRUE(approvals->hasPending(kAlice));
    EXPECT_EQ(f.router.handle(f.text(kAlice, "APPROVE ABCD23")), Outcome::replied);
    EXPECT_TRUE(approvals->wait(pending, {}));  // the answer came first and was kept
    EXPECT_EQ(f.runner->texts.size(), 1u);
    EXPECT_EQ(f.channel->bodies(),
              (Strings{"on it", std::string(InboundMessageRouter::codeNeededText),
                       std::string(InboundMessageRouter::codeNotLiveText),
                       InboundMessageRouter::approvalAcceptedText("send_message")}));
    const auto turns = f.threads->history("chat-1", 10);
    ASSERT_EQ(turns.size(), 6u);
    EXPECT_EQ(turns[4].content, "APPROVE ABCD23");
    EXPECT_EQ(turns[5].content, "got it \xE2\x80\x94 going ahead with send_message now.");
}

TEST(InboundMessageRouter, AgentRepliesAreStrippedTextedAndKeptInTheThread) {
    RouterFixture f(linked("5551234567=Alice"));
    f.router.persona = ChiefOfStaffPersona{"Mira"};
    f.threads->append("chat-1", AgentMessage::user("earlier"));
    f.runner->step = [](const std::string&, const InboundTurn& turn, std::stop_token) {
        EXPECT_EQ(turn, (InboundTurn{"chat-1", kAlice}));
        return InboundAgentReply{"Mira: mira: on it", "Soline"};
    };
    EXPECT_EQ(f.router.handle(f.text(kAlice, "book it")), Outcome::replied);
    EXPECT_EQ(f.channel->bodies(), Strings{"on it"});
    // The agent saw the persona's overlay and the earlier turns, not the current text.
    const auto& seen = f.runner->contexts.at(0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].role, AgentRole::system);
    EXPECT_NE(seen[0].content->find("Alice"), std::string::npos);
    EXPECT_EQ(seen[1].content, "earlier");
    const auto turns = f.threads->history("chat-1", 10);
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(turns[1], AgentMessage::user("book it"));
    EXPECT_EQ(turns[2].content, "on it");
}

// The sender's turn is stored before the answer goes out, so a text that arrives meanwhile
// already sees it.
TEST(InboundMessageRouter, TheUserTurnIsStoredBeforeTheAnswerIsSent) {
    RouterFixture f(linked("5551234567=Alice"));
    f.runner->step = [&](const std::string&, const InboundTurn&, std::stop_token) {
        return InboundAgentReply{"all of it", "Soline"};
    };
    std::vector<AgentMessage> whileSending;
    f.channel->onSend = [&](const std::string&, const std::string&) {
        whileSending = f.threads->history("chat-1", 10);
    };
    EXPECT_EQ(f.router.handle(f.text(kAlice, "write it all")), Outcome::replied);
    EXPECT_EQ(whileSending, std::vector{AgentMessage::user("write it all")});
    EXPECT_EQ(f.channel->bodies(), std::vector<std::string>{"all of it"});
    const auto turns = f.threads->history("chat-1", 10);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[1].content, "all of it");
}

const std::string kCutNotice =
    "\n\nMessages can be at most 100,000 characters; this answer was "
    "longer, and the rest of it was left out.";

// A long answer is cut where a message in the window is: the bridge gets and the thread keeps
// its first 100,000 characters, counted as code points, and the notice, never the whole of it.
// An answer at the limit, counted the longest way, is sent as it is.
TEST(InboundMessageRouter, AnAnswerLongerThanAMessageIsCutAndSaysSo) {
    const std::size_t cap = reply_rules::kMaxMessageCharacters;
    const std::string e = "e\xCC\x81";             // one character of two code points
    const std::string emoji = "\xF0\x9F\x98\x80";  // one code point of four bytes
    const std::string family =                     // one character of seven code points
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
        "\xF0\x9F\x91\xA6";
    const struct {
        const char* name;
        std::string answer;
        std::string sent;
    } cases[] = {
        {"cap - 1 letters", std::string(cap - 1, 'a'), std::string(cap - 1, 'a')},
        {"cap letters", std::string(cap, 'a'), std::string(cap, 'a')},
        {"cap + 1 letters", std::string(cap + 1, 'a'), std::string(cap, 'a') + kCutNotice},
        {"10 MB", std::string(10'485'760, 'c'), std::string(cap, 'c') + kCutNotice},
        // Code points, not bytes: four-byte ones keep 100,000 of them.
        {"cap - 1 emoji", repeated(emoji, cap - 1), repeated(emoji, cap - 1)},
        {"cap emoji", repeated(emoji, cap), repeated(emoji, cap)},
        {"cap + 1 emoji", repeated(emoji, cap + 1), repeated(emoji, cap) + kCutNotice},
        // Code points, not characters: a character of marks counts each of them, and the cut
        // ends where a character ends.
        {"cap - 1 code points in marked letters", repeated(e, cap / 2 - 1) + "x",
         repeated(e, cap / 2 - 1) + "x"},
        {"cap code points in marked letters", repeated(e, cap / 2), repeated(e, cap / 2)},
        {"cap + 1 code points in marked letters", repeated(e, cap / 2) + "x",
         repeated(e, cap / 2) + kCutNotice},
        {"a marked letter across the limit", "x" + repeated(e, cap / 2),
         "x" + repeated(e, cap / 2 - 1) + kCutNotice},
        {"a family across the limit", std::string(cap - 3, 'a') + family,
         std::string(cap - 3, 'a') + kCutNotice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RouterFixture f(linked("5551234567=Alice"));
        f.runner->step = [&](const std::string&, const InboundTurn&, std::stop_token) {
            return InboundAgentReply{c.answer, "Soline"};
        };
        EXPECT_EQ(f.router.handle(f.text(kAlice, "write it all")), Outcome::replied);
        const auto bodies = f.channel->bodies();
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0].size(), c.sent.size());
        EXPECT_TRUE(bodies[0] == c.sent);
        const auto turns = f.threads->history("chat-1", 10);
        ASSERT_EQ(turns.size(), 2u);
        EXPECT_TRUE(turns[1].content == c.sent);
    }
}

// One character of two million marks (3.9 MB, under the whole-answer read cap) is cut as well,
// on its way to the bridge and into the thread file: at the 100,000th code point, since no
// character ends near it.
TEST(InboundMessageRouter,
     AnAnswerOfOneCharacterOfMillionsOfMarksReachesNeitherBridgeNorFileWhole) {
    testing::TempDir dir;
    FixtureHttpServer bridge;
    bridge.on("GET", "/bridge/inbound", FixtureResponse::json(200, {{"inbound", true}}));
    bridge.on("POST", "/bridge/send", FixtureResponse::json(200, {{"ok", true}}));
    RouterFixture f(linked("5551234567=Alice"));
    ManualClock railsClock;
    f.router.channel = std::make_shared<IMessageChannel>(
        IMessageChannel::Config{bridge.url("/bridge"), SecretString("bearer-token")},
        IMessageSendRails(100, 2s, std::make_shared<InMemoryIMessageSendLog>(), railsClock,
                          railsClock),
        std::make_shared<CurlHttpTransport>());
    const auto file = dir.path() / "inbound-threads.json";
    f.router.threads = std::make_shared<JSONFileInboundThreadStore>(file, 100);
    const std::string marks = "a" + repeated("\xCC\x81", 1'950'000);
    f.runner->step = [&](const std::string&, const InboundTurn&, std::stop_token) {
        return InboundAgentReply{marks, "Soline"};
    };
    EXPECT_EQ(f.router.handle(f.text(kAlice, "write it all")), Outcome::replied);
    const std::string kept = "a" + repeated("\xCC\x81", 99'999) + kCutNotice;

    const auto requests = bridge.requests();
    const auto send = std::ranges::find(requests, "/bridge/send", &RecordedRequest::path);
    ASSERT_NE(send, requests.end());
    EXPECT_LT(send->body.size(), 250'000u);
    EXPECT_TRUE(send->json().at("text").get<std::string>() == kept);

    f.router.threads.reset();  // closed as at quit
    EXPECT_LT(std::filesystem::file_size(file), 250'000u);
    const auto threads = readInboundThreadFiles(file, 100).threads;
    ASSERT_TRUE(threads.contains("chat-1"));
    ASSERT_EQ(threads.at("chat-1").size(), 2u);
    EXPECT_TRUE(threads.at("chat-1")[1].content == kept);
}

// The bridge hears only "agentFailed"; the log says why the turn failed, credentials redacted and
// a server's long error body cut.
TEST(InboundMessageRouter, AFailedTurnLogsWhyRedactedAndCut) {
    const std::string withheld =
        "nothing listens on 127.0.0.1:8000 (is the model server running?), so the model server's "
        "token was not sent";
    const struct {
        const char* name;
        KimiServiceError error;
        std::string logged;
    } cases[] = {
        {"token withheld", KimiServiceError::tokenWithheld(withheld), withheld},
        {"a long error body",
         KimiServiceError::http(
             500, "Authorization: Bearer abc.def-ghi_jkl " + std::string(1'000'000, 'x')),
         "Kimi API error 500: Authorization: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RouterFixture f(linked("5551234567=Alice"));
        f.runner->step = [&](const std::string&, const InboundTurn&,
                             std::stop_token) -> InboundAgentReply { throw c.error; };
        testing::LogCapture log;
        EXPECT_EQ(f.router.handle(f.text(kAlice, "hi")), Outcome::agentFailed);
        EXPECT_NE(log.text().find("the agent could not answer a text: " + c.logged),
                  std::string::npos)
            << log.text().substr(0, 300);
        EXPECT_EQ(log.text().find("abc.def"), std::string::npos);
        EXPECT_LT(log.text().size(), 2'000u);
    }
}

TEST(InboundMessageRouter, AgentAndChannelFailuresKeepTheUserTurnOnly) {
    const struct {
        std::function<InboundAgentReply()> reply;
        bool channelFails;
        Outcome outcome;
        std::string entry;
    } cases[] = {
        {[]() -> InboundAgentReply { throw std::runtime_error("model down"); }, false,
         Outcome::agentFailed, "agent-failed"},
        {[] {
             return InboundAgentReply{" \n ", "Soline"};
         },
         false, Outcome::agentFailed, "agent-failed"},
        {[] {
             return InboundAgentReply{"fine", "Soline"};
         },
         true, Outcome::replyFailed, "reply-failed"},
    };
    for (const auto& c : cases) {
        RouterFixture f(linked("5551234567=Alice"));
        f.runner->step = [&](const std::string&, const InboundTurn&, std::stop_token) {
            return c.reply();
        };
        f.channel->failing = c.channelFails;
        EXPECT_EQ(f.router.handle(f.text(kAlice, "hi")), c.outcome) << c.entry;
        EXPECT_EQ(f.outcomes(), Strings{c.entry});
        EXPECT_TRUE(f.channel->sent.empty());
        EXPECT_EQ(f.threads->history("chat-1", 10), std::vector{AgentMessage::user("hi")});
    }
}

TEST(InboundMessageRouter, KnownPeopleGetTheirMemoryAndTheirContactsRecorded) {
    RouterFixture f(linked("5551234567=Alice"));
    auto people =
        std::make_shared<PersonDirectory>(std::make_shared<InMemoryPersonStore>(), f.clock);
    const auto alice = people->createPerson("Alice Liddell", "5551234567", IdentifierKind::phone,
                                            IdentityTrust::verified, "test");
    auto memoryStore = std::make_shared<InMemoryPersonMemoryStore>();
    f.router.people = people;
    f.router.memory = std::make_shared<PersonMemory>(memoryStore);

    // Without a persona the agent works from the bare chat history.
    EXPECT_EQ(f.router.handle(f.text(kAlice, "hi")), Outcome::replied);
    EXPECT_TRUE(f.runner->contexts[0].empty());
    f.router.persona = ChiefOfStaffPersona{"Mira"};
    EXPECT_EQ(f.router.handle(f.text(kAlice, "hi again")), Outcome::replied);
    EXPECT_NE(f.runner->contexts[1].at(0).content->find("Alice Liddell"), std::string::npos);

    const auto interactions = memoryStore->loadInteractions();
    ASSERT_EQ(interactions.size(), 4u);
    EXPECT_EQ(interactions[0].personID, alice.person.id);
    EXPECT_EQ(interactions[0].direction, Interaction::Direction::inbound);
    EXPECT_EQ(interactions[0].characterCount, 2);
    EXPECT_EQ(interactions[1].direction, Interaction::Direction::outbound);
    EXPECT_EQ(interactions[1].channel, "imessage");
}

TEST(InboundMessageRouter, DeepResearchAnswersForItself) {
    struct Research final : InboundResearchHandling {
        std::optional<InboundResearchAnswer> handleIfTriggered(const InboundTextMessage& message,
                                                               const InboundSenderIdentity&,
                                                               std::stop_token) override {
            if (message.text.starts_with("research"))
                return InboundResearchAnswer{InboundRouteOutcome::replyFailed};
            return std::nullopt;
        }
    };
    RouterFixture f(linked("5551234567=Alice"));
    f.router.deepResearch = std::make_shared<Research>();
    EXPECT_EQ(f.router.handle(f.text(kAlice, "research tides")), Outcome::replyFailed);
    EXPECT_EQ(f.router.handle(f.text(kAlice, "hi")), Outcome::replied);
    EXPECT_EQ(f.outcomes(), (Strings{"reply-failed", "replied"}));
    EXPECT_EQ(f.runner->texts, Strings{"hi"});
}

// The webhook listener lets a request's place go at a wait for the disk only once all that is
// left is its answer: the activation's entry, written before the greeting and the agent's run, is
// waited for outside that last stretch, the closing entry within it. Whether a wait for the disk
// happens at all depends on whether the writer has finished first, so the log's own waits are
// seen where they are asked for, and the disk's waits only checked for their side of the run.
TEST(InboundMessageRouter, OnlyTheClosingWritesWaitWithNothingButTheAnswerLeft) {
    struct Events final : DiskWaitListener {
        std::vector<std::string> seen;
        void diskWaitBegins() noexcept override {
            seen.push_back(onlyTheAnswerLeft() ? "last writes" : "writes");
        }
        void diskWaitEnds() noexcept override {}
    };
    struct WatchedLog final : IMessageSendLogStoring {
        std::shared_ptr<IMessageSendLogStoring> inner;
        std::vector<std::string>* seen = nullptr;
        std::vector<IMessageSendLogEntry> loadEntries() override { return inner->loadEntries(); }
        void record(const IMessageSendLogEntry& entry) override { inner->record(entry); }
        std::function<bool()> recordDeferred(const IMessageSendLogEntry& entry) override {
            auto wait = inner->recordDeferred(entry);
            return [this, wait] {
                seen->push_back(onlyTheAnswerLeft() ? "log waits last" : "log waits");
                return wait();
            };
        }
        CancellableMutex& sendTurn() override { return inner->sendTurn(); }
    };
    const testing::TempDir folder;
    RouterFixture f;
    auto personStore = std::make_shared<InMemoryPersonStore>();
    f.router.activation = ActivationPhraseGate{"QZV", "QZVK", true};
    f.router.activationAttempts = std::make_shared<ActivationAttemptLimiter>(f.clock);
    f.router.enroller = std::make_shared<SenderLinkEnroller>(
        f.links, std::make_shared<PersonDirectory>(personStore, f.clock), "activated-guest",
        f.clock);
    f.router.greetingTracker = f.directory;
    Events events;
    auto log = std::make_shared<WatchedLog>();
    log->inner = std::make_shared<JSONFileIMessageSendLog>(folder.path() / "imessage-send-log.json");
    log->seen = &events.seen;
    f.router.log = log;
    f.runner->step = [&](const std::string&, const InboundTurn&, std::stop_token) {
        events.seen.push_back("agent run");
        return InboundAgentReply{"on it", "Soline"};
    };
    setDiskWaitListener(&events);
    const auto outcome = f.router.handle(f.text("5551234567", "my code is QZV"));
    setDiskWaitListener(nullptr);
    EXPECT_EQ(outcome, InboundRouteOutcome::replied);
    const auto& seen = events.seen;
    const auto run = std::find(seen.begin(), seen.end(), "agent run");
    ASSERT_NE(run, seen.end());
    EXPECT_NE(std::find(seen.begin(), run, "log waits"), run) << "the activation's entry";
    EXPECT_EQ(std::find(seen.begin(), run, "log waits last"), run);
    EXPECT_EQ(std::find(seen.begin(), run, "last writes"), run);
    EXPECT_NE(std::find(run, seen.end(), "log waits last"), seen.end()) << "the closing entry";
    EXPECT_EQ(std::find(run, seen.end(), "log waits"), seen.end());
    EXPECT_EQ(std::find(run, seen.end(), "writes"), seen.end());
    EXPECT_FALSE(onlyTheAnswerLeft()) << "the stretch ends with the handling";
}

}  // namespace
}  // namespace velnor
