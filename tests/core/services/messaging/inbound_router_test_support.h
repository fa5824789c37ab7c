/*
 * Wires an InboundMessageRouter to fakes that a test sets up beforehand and inspects afterwards.
 * The fixture and its router hold the same channel, runner, threads and log through shared
 * pointers, so whatever the router writes can be read back through the fixture's own members.
 * Features such as activation, approvals, persona or memory are not set here; a test assigns them
 * to the router before it handles a text.
 */
#pragma once

// The inbound router's collaborators for tests: a channel that records (and can refuse) texts, a
// runner that answers from a script, and a router over in-memory stores in virtual time.

#include <deque>
#include <functional>
#include <mutex>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/messaging/activation_enrollment.h"
#include "core/services/messaging/imessage_send_rails.h"
#include "core/services/messaging/inbound_message_router.h"
#include "core/services/messaging/inbound_sender_directory.h"
#include "core/services/messaging/inbound_thread_store.h"
#include "core/services/messaging/stranger_invite_tracker.h"
#include "core/services/people/person_memory_store.h"
#include "core/services/people/person_store.h"

namespace velnor::testing_support {

class RecordingChannel final : public MessagingChannel {
  public:
    std::string_view id() const override { return "imessage"; }
    std::string_view displayName() const override { return "iMessage"; }
    std::optional<AvailabilityReason> unavailableReason() const override { return std::nullopt; }
    MessagingReceipt send(const std::string& to, const std::string& body,
                          std::stop_token) override {
        std::lock_guard lock(mutex);
        // Checked before anything is recorded, so a refused text leaves no trace in sent and never
        // reaches onSend.
        if (failing)
            throw MessagingSendError::httpStatus(503);
        sent.emplace_back(to, body);
        // Runs with the mutex held and the text already in sent, before the router learns that the
        // send worked. The hook must not call bodies() or send(), which would lock the same mutex
        // again.
        if (onSend)
            onSend(to, body);
        return {std::nullopt, "imessage", Timestamp{}};
    }
    std::vector<std::string> bodies() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& [to, body] : sent)
            out.push_back(body);
        return out;
    }

    std::mutex mutex;
    bool failing = false;
    std::vector<std::pair<std::string, std::string>> sent;
    std::function<void(const std::string&, const std::string&)> onSend;
};

class ScriptedRunner final : public InboundAgentRunning {
  public:
    using Step =
        std::function<InboundAgentReply(const std::string&, const InboundTurn&, std::stop_token)>;
    InboundAgentReply reply(const std::string& text,
                            std::shared_ptr<const AgentChannelContext> context,
                            const InboundTurn& turn, std::stop_token stop) override {
        // Both records are made before the script runs, so a step that throws still leaves its
        // text and history behind.
        contexts.push_back(context->recentHistory(100));
        texts.push_back(text);
        if (step)
            return step(text, turn, stop);
        // Without a step every text gets this fixed answer, which tests expect as the body "on
        // it".
        return {"on it", "Soline"};
    }
    Step step;
    std::vector<std::vector<AgentMessage>> contexts;
    std::vector<std::string> texts;
};

struct RouterFixture {
    // Declared before the router, which keeps a plain pointer to it, so the clock is destroyed
    // after the router.
    ManualClock clock;
    std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
    std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>();
    std::shared_ptr<InMemoryInboundThreadStore> threads =
        std::make_shared<InMemoryInboundThreadStore>();
    std::shared_ptr<InMemoryIMessageSendLog> log = std::make_shared<InMemoryIMessageSendLog>();
    std::shared_ptr<InMemorySenderLinkStore> links = std::make_shared<InMemorySenderLinkStore>();
    std::shared_ptr<InboundSenderDirectory> directory;
    InboundMessageRouter router;

    explicit RouterFixture(std::map<std::string, std::string> environment = {}) {
        directory = std::make_shared<InboundSenderDirectory>(links, environment);
        router.resolver = directory;
        router.runner = runner;
        router.channel = channel;
        router.threads = threads;
        router.log = log;
        router.clock = &clock;
    }

    InboundTextMessage text(std::string from, std::string body, std::string chat = "chat-1") {
        // Stamped with virtual time: texts built without advancing the clock in between carry the
        // same time.
        return {std::move(from), std::move(body), std::move(chat), clock.now()};
    }
    std::vector<std::string> outcomes() {
        std::vector<std::string> out;
        for (const auto& entry : log->loadEntries())
            out.push_back(entry.outcome);
        return out;
    }
    void link(std::string address, std::string name, bool greeted = true,
              SenderLink::Status status = SenderLink::Status::verified) {
        SenderLink l;
        l.id = Uuid::random();
        l.address = std::move(address);
        l.memberUserID = "member-1";
        l.displayName = std::move(name);
        l.status = status;
        l.greetingSent = greeted;
        // Appends without looking for the address, so linking one address twice keeps both links,
        // in the order they were added.
        auto all = links->loadLinks();
        all.push_back(l);
        links->saveLinks(all);
    }
};

}  // namespace velnor::testing_support
