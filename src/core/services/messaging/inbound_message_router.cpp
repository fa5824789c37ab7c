#include "core/services/messaging/inbound_message_router.h"

#include "core/foundation/log.h"
#include "core/models/workspace_reply_rules.h"
#include "core/platform/concurrency/disk_wait.h"
#include "core/platform/text/text.h"
#include "core/services/messaging/approval_command.h"
#include "core/services/providers/common/secret_redaction.h"

namespace velnor {

namespace {

std::int64_t characterCount(std::string_view body) {
    return static_cast<std::int64_t>(text::graphemeCount(body));
}

// An answer keeps what a message holds, as in the window: its first 100,000 characters, counted
// as code points, then the notice that the rest was left out. The thread file and the bridge get
// the same text.
std::string cutAtMessageLimit(std::string answer) {
    const auto kept = reply_rules::keptAnswerLength(answer);
    if (kept == answer.size())
        return answer;
    return text::sanitized(std::string_view(answer).substr(0, kept)) + "\n\n" +
           reply_rules::answerCutAtLimitNotice();
}

// Why a turn failed, for the log: credentials redacted, and a server's long error body cut.
std::string failureReason(const std::exception& error) {
    constexpr std::size_t kLongest = 240;  // code points
    std::string reason = redactedDescription(error);
    if (const auto kept = text::codePointPrefixLength(reason, kLongest); kept < reason.size())
        reason = text::sanitized(std::string_view(reason).substr(0, kept)) + "\xE2\x80\xA6";
    return reason;
}

}  // namespace

std::string InboundMessageRouter::approvalAcceptedText(std::string_view toolName) {
    return "got it \xE2\x80\x94 going ahead with " + std::string(toolName) + " now.";
}

std::string InboundMessageRouter::agentName() const {
    return persona ? persona->name : std::string(defaultAgentName);
}

bool InboundMessageRouter::text(const InboundTextMessage& message, std::string_view body,
                                std::stop_token stop) const {
    return send(message, AgentSenderPrefix::strip(agentName(), body), stop);
}

bool InboundMessageRouter::send(const InboundTextMessage& message, const std::string& body,
                                std::stop_token stop) const {
    // Every text goes to the chat, never to the sender's address; the channel's reason for a
    // failure is not kept.
    try {
        channel->send(message.chatId, body, stop);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

IMessageSendLogEntry InboundMessageRouter::entry(const InboundTextMessage& message,
                                                 std::string_view outcome) const {
    return {IMessageSendRails::recipientHash(message.from), clock->now(), std::string(outcome)};
}

void InboundMessageRouter::record(const InboundTextMessage& message, std::string_view outcome,
                                  bool last) const {
    std::optional<OnlyTheAnswerLeft> answerLeft;
    if (last)
        answerLeft.emplace();
    if (!log->recordDeferred(entry(message, outcome))())
        throw InboundNotStoredError();
}

void InboundMessageRouter::recordWith(const InboundTextMessage& message, std::string_view outcome,
                                      const std::function<bool()>& stored) const {
    const OnlyTheAnswerLeft answerLeft;
    // Both files are being written by now; whichever ends first, the answer waits for both.
    const bool logged = log->recordDeferred(entry(message, outcome))();
    if (!stored() || !logged)
        throw InboundNotStoredError();
}

std::function<bool()> InboundMessageRouter::appendTurns(const InboundTextMessage& message,
                                                        std::optional<std::string> answer) const {
    std::vector<AgentMessage> turns{AgentMessage::user(message.text)};
    if (answer) {
        AgentMessage reply;
        reply.role = AgentRole::assistant;
        reply.content = std::move(*answer);
        turns.push_back(std::move(reply));
    }
    return threads->appendTurnsDeferred(message.chatId, turns);
}

InboundRouteOutcome InboundMessageRouter::handle(const InboundTextMessage& message,
                                                 std::stop_token stop) const {
    using Outcome = InboundRouteOutcome;
    std::optional<InboundSenderIdentity> identity = resolver->resolve(message.from);

    // Access phrases: deactivation first, activation only for senders not yet known.
    if (activation) {
        if (deactivator && activation->matchesDeactivation(message.text)) {
            if (!identity) {
                record(message, "refused-unknown-sender");
                return Outcome::refusedUnknownSender;
            }
            if (!deactivator->deactivate(message.from)) {
                record(message, "deactivate-noop");
                return Outcome::refusedUnknownSender;
            }
            const bool sent = text(message, DeactivationMessage::text(activation->phrase), stop);
            record(message, sent ? "deactivated" : "deactivate-notice-failed");
            return Outcome::refusedUnknownSender;
        }
        if (!identity && enroller) {
            const bool lockedOut =
                activationAttempts && activationAttempts->isLockedOut(message.from);
            if (!lockedOut && activation->matches(message.text)) {
                identity = enroller->enroll(message.from);
                // A greeting and the agent's answer, or a stranger's invitation, may follow.
                record(message, identity ? "activated" : "activation-failed", false);
            } else if (!lockedOut && activationAttempts) {
                activationAttempts->recordFailure(message.from);
            }
        }
    }

    if (!identity) {
        if (!strangerInvites || !strangerInvites->claimInvite(message.from)) {
            record(message, "refused-unknown-sender");
            return Outcome::refusedUnknownSender;
        }
        const bool sent = text(message, StrangerInviteMessage::text(agentName()), stop);
        record(message, sent ? "invited-stranger" : "invite-failed");
        return Outcome::refusedUnknownSender;
    }

    if (identity->greetingPending && greetingTracker) {
        const std::string greeting = persona ? persona->greeting(identity->displayName)
                                             : AgentFirstRunGreeting::text(defaultAgentName);
        if (!text(message, greeting, stop)) {
            record(message, "reply-failed");
            return Outcome::replyFailed;
        }
        greetingTracker->markGreetingSent(message.from);
    }

    if (approvals) {
        if (const auto command = ApprovalCommand::parse(message.text)) {
            std::optional<std::string> answer;
            if (command->kind == ApprovalCommand::Kind::ambiguous) {
                if (approvals->hasPending(message.from))
                    answer = std::string(codeNeededText);
            } else {
                const bool approve = command->kind == ApprovalCommand::Kind::approve;
                const auto pending = approvals->resolve(command->code, message.from, approve);
                answer = !pending  ? std::string(codeNotLiveText)
                         : approve ? approvalAcceptedText(pending->toolName)
                                   : std::string(rejectionAcceptedText);
            }
            if (answer) {
                if (!text(message, *answer, stop)) {
                    record(message, "reply-failed");
                    return Outcome::replyFailed;
                }
                const auto stored =
                    appendTurns(message, AgentSenderPrefix::strip(agentName(), *answer));
                recordWith(message, "replied", stored);
                return Outcome::replied;
            }
        }
    }

    if (deepResearch) {
        if (const auto answer = deepResearch->handleIfTriggered(message, *identity, stop)) {
            recordWith(message, answer->outcome == Outcome::replied ? "replied" : "reply-failed",
                       answer->stored);
            return answer->outcome;
        }
    }

    return replyThroughAgent(message, *identity, stop);
}

InboundRouteOutcome InboundMessageRouter::replyThroughAgent(const InboundTextMessage& message,
                                                            const InboundSenderIdentity& identity,
                                                            std::stop_token stop) const {
    using Outcome = InboundRouteOutcome;
    const auto resolved = people ? people->resolve(message.from) : std::nullopt;
    if (memory && resolved)
        memory->record(Interaction{Uuid::random(), resolved->person.id,
                                   Interaction::Direction::inbound, Interaction::Kind::message,
                                   "imessage", message.timestamp, characterCount(message.text)});

    std::shared_ptr<const AgentChannelContext> context =
        std::make_shared<InboundThreadContext>(threads, message.chatId);
    if (persona) {
        const std::string userName = resolved ? resolved->person.displayName : identity.displayName;
        const std::string block =
            memory && resolved ? memory->contextBlock(resolved->person.id) : std::string();
        context = std::make_shared<PersonaThreadContext>(std::move(context),
                                                         persona->systemOverlay(userName, block));
    }

    InboundAgentReply reply;
    try {
        reply = runner->reply(message.text, std::move(context),
                              InboundTurn{message.chatId, message.from}, stop);
    } catch (const std::exception& e) {
        // The bridge hears only that the agent failed: the log says why (a model server that
        // is down, a token held back from another user's listener).
        log::warning("inbound", "the agent could not answer a text: {}", failureReason(e));
        const auto stored = appendTurns(message);
        recordWith(message, "agent-failed", stored);
        return Outcome::agentFailed;
    }
    if (text::trimmed(reply.text).empty()) {
        const auto stored = appendTurns(message);
        recordWith(message, "agent-failed", stored);
        return Outcome::agentFailed;
    }
    const std::string body = cutAtMessageLimit(
        AgentSenderPrefix::strip(persona ? persona->name : reply.agentName, reply.text));
    // The sender's turn is in the thread before the answer goes out, so a text that arrives
    // while it is being sent already sees it.
    const auto userStored = appendTurns(message);
    if (!send(message, body, stop)) {
        recordWith(message, "reply-failed", userStored);
        return Outcome::replyFailed;
    }
    AgentMessage answer;
    answer.role = AgentRole::assistant;
    answer.content = body;
    const auto answerStored = threads->appendTurnsDeferred(message.chatId, {answer});
    // The thread and the send log are written side by side; the answer waits for both.
    const auto stored = [userStored, answerStored] {
        const bool user = userStored();
        return answerStored() && user;
    };
    if (memory && resolved)
        memory->record(Interaction{Uuid::random(), resolved->person.id,
                                   Interaction::Direction::outbound, Interaction::Kind::message,
                                   "imessage", clock->now(), characterCount(body)});
    recordWith(message, "replied", stored);
    return Outcome::replied;
}

}  // namespace velnor
