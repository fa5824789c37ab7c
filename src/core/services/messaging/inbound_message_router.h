#pragma once

// Decides what happens to one text an outside sender wrote: who the sender is, whether the text
// is an access phrase, whether an unknown sender is invited, whether a greeting is owed, whether
// it answers a pending approval, whether it asks for deep research, and otherwise what the agent
// replies. Every answer goes back through one channel; each handled text leaves one outcome in
// the send log (two when it enrols its sender).
//
// The router owns no state: every piece of memory lives in a collaborator. Absent optional
// collaborators switch their step off.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "core/agents/chief_of_staff_persona.h"
#include "core/foundation/error.h"
#include "core/platform/concurrency/clock.h"
#include "core/services/messaging/activation_phrase_gate.h"
#include "core/services/messaging/approval_registry.h"
#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/imessage_send_rails.h"
#include "core/services/messaging/inbound_message.h"
#include "core/services/messaging/messaging_channel.h"
#include "core/services/people/person_directory.h"
#include "core/services/people/person_memory.h"
#include "core/services/runtime/persona_thread_context.h"

namespace velnor {

// What a text's handling needs kept (its turns, its send-log entry) could not be written; the
// text was not handled to the end and must not be acknowledged.
class InboundNotStoredError : public Error {
  public:
    InboundNotStoredError()
        : Error("notStored", "The inbound text could not be saved; send it again later.") {}
};

struct InboundMessageRouter {
    static constexpr std::string_view defaultAgentName = "Soline";

    // Required.
    std::shared_ptr<InboundSenderResolving> resolver;
    std::shared_ptr<InboundAgentRunning> runner;
    std::shared_ptr<MessagingChannel> channel;
    std::shared_ptr<InboundThreadStoring> threads;
    std::shared_ptr<IMessageSendLogStoring> log;
    // Optional.
    std::shared_ptr<InboundGreetingTracking> greetingTracker;
    std::optional<ChiefOfStaffPersona> persona;
    std::shared_ptr<InboundResearchHandling> deepResearch;
    std::shared_ptr<ApprovalRegistry> approvals;
    std::shared_ptr<PersonDirectory> people;
    std::shared_ptr<PersonMemory> memory;
    std::optional<ActivationPhraseGate> activation;
    // Counts an unknown sender's texts that are not the activation phrase; a locked-out address
    // is not enrolled. With a gate and an enroller, leaving it out allows unlimited guessing.
    std::shared_ptr<ActivationAttemptLimiter> activationAttempts;
    std::shared_ptr<InboundEnrolling> enroller;
    std::shared_ptr<InboundDeactivating> deactivator;
    std::shared_ptr<StrangerInviteTracking> strangerInvites;
    const Clock* clock = &SystemClock::shared();

    // Every failure ends in a send-log entry and an outcome, but one: when the thread store or
    // the send log cannot write what the text leaves (a full disk), InboundNotStoredError.
    InboundRouteOutcome handle(const InboundTextMessage& message, std::stop_token stop = {}) const;

    static constexpr std::string_view codeNotLiveText =
        "that code isn't live anymore \xE2\x80\x94 it may have expired or already been used. want "
        "me to try again?";
    static constexpr std::string_view rejectionAcceptedText = "okay, skipping that one.";
    static constexpr std::string_view codeNeededText =
        "I need the code with it \xE2\x80\x94 reply APPROVE <code> or REJECT <code> so I know "
        "which one you mean.";
    static std::string approvalAcceptedText(std::string_view toolName);

  private:
    std::string agentName() const;
    // Sends the text with the agent's name prefix stripped; false when the channel failed.
    bool text(const InboundTextMessage& message, std::string_view body, std::stop_token stop) const;
    bool send(const InboundTextMessage& message, const std::string& body,
              std::stop_token stop) const;
    IMessageSendLogEntry entry(const InboundTextMessage& message, std::string_view outcome) const;
    // Throws InboundNotStoredError when the entry is not on disk. `last`: nothing but the answer
    // follows it.
    void record(const InboundTextMessage& message, std::string_view outcome,
                bool last = true) const;
    // The outcome recorded beside the thread's change `stored` (appendTurns' wait): both are
    // written at once, and this returns once both are stored; InboundNotStoredError when either
    // is not. Nothing but the answer follows it.
    void recordWith(const InboundTextMessage& message, std::string_view outcome,
                    const std::function<bool()>& stored) const;
    // The sender's text and, when there is one, the answer sent, as one change of the thread;
    // returns the wait until it is stored.
    std::function<bool()> appendTurns(const InboundTextMessage& message,
                                      std::optional<std::string> answer = std::nullopt) const;
    InboundRouteOutcome replyThroughAgent(const InboundTextMessage& message,
                                          const InboundSenderIdentity& identity,
                                          std::stop_token stop) const;
};

}  // namespace velnor
