/*
 * Asks a person in the chat to approve a tool call before it runs, and holds the caller until
 * there is an answer. A call that came from an inbound turn is registered for a code, put into a
 * plain sentence, sent to that turn's chat with the code, and then waited on in the registry. A
 * call without a turn goes to the fallback instead. Without a fallback, or when sending throws,
 * the answer is no.
 */
#include "core/services/messaging/imessage_approval_gate.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

// A member of another type counts as missing, so a numeric "to" ends up as the caller's default
// wording.
std::optional<std::string> stringMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Strings lose their JSON quotes; invalid UTF-8 in other values is replaced, where dump would by
// default throw.
std::string valueText(const nlohmann::json& value) {
    if (value.is_string())
        return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

IMessageApprovalGate::IMessageApprovalGate(std::shared_ptr<ApprovalRegistry> registry,
                                           std::shared_ptr<MessagingChannel> channel,
                                           std::string personaName, Fallback fallback)
    : registry_(std::move(registry)),
      channel_(std::move(channel)),
      personaName_(std::move(personaName)),
      fallback_(std::move(fallback)) {}

std::string IMessageApprovalGate::summarize(const AgentToolCall& call) {
    // Stays an empty object when the arguments don't parse or aren't an object, so the defaults
    // below still make a sentence.
    nlohmann::json arguments = nlohmann::json::object();
    try {
        auto parsed = nlohmann::json::parse(call.arguments);
        if (parsed.is_object())
            arguments = std::move(parsed);
    } catch (const nlohmann::json::exception&) {
    }
    const auto& name = call.name;
    if (name == "send_message")
        return "I'm about to text " + stringMember(arguments, "to").value_or("someone") + ": \"" +
               text::prefixGraphemes(stringMember(arguments, "body").value_or(""), 140) + "\"";
    if (name == "email.send" || name == "send_email")
        return "I'm about to email " + stringMember(arguments, "to").value_or("someone") +
               " with the subject \"" +
               stringMember(arguments, "subject").value_or("(no subject)") + "\"";
    if (name == "create_schedule" || name == "calendar.create_event") {
        const std::string title =
            stringMember(arguments, "title")
                .value_or(stringMember(arguments, "summary").value_or("an event"));
        std::string time;
        // The first key holding a string wins, even an empty one, which then leaves out the " for
        // " part.
        for (const char* key : {"startISO", "start", "start_time"})
            if (const auto value = stringMember(arguments, key)) {
                time = *value;
                break;
            }
        return "I'm about to put \"" + title + "\" on the calendar" +
               (time.empty() ? "" : " for " + time);
    }
    std::vector<std::string> details;
    // At most four members are shown: {"b":2,"a":"x"} becomes "a: x, b: 2".
    for (const auto& [key, value] : arguments.items()) {  // sorted by key
        if (details.size() == 4)
            break;
        details.push_back(key + ": " + text::prefixGraphemes(valueText(value), 60));
    }
    std::string joined;
    for (const auto& detail : details)
        joined += (joined.empty() ? "" : ", ") + detail;
    return "I'm about to run " + name + (joined.empty() ? "" : " with " + joined);
}

std::string IMessageApprovalGate::question(const AgentToolCall& call, std::string_view code) {
    return "before I do this \xE2\x80\x94 " + summarize(call) + ".\n\nreply APPROVE " +
           std::string(code) + " to go ahead, or REJECT " + std::string(code) +
           " to skip. the code expires in 10 minutes.";
}

bool IMessageApprovalGate::confirm(const AgentToolCall& call,
                                   const std::optional<InboundTurn>& turn,
                                   std::stop_token stop) const {
    if (!turn)
        return fallback_ ? fallback_(call, stop) : false;
    // Registered before sending because the question must carry the code; the approval is tied to
    // this call's name and arguments, this chat and this sender.
    const auto approval =
        registry_->registerApproval(ApprovalPlanHash::compute(call.name, call.arguments),
                                    turn->chatID, turn->senderAddress, call.name);
    try {
        channel_->send(turn->chatID,
                       AgentSenderPrefix::strip(personaName_, question(call, approval.code)), stop);
    } catch (const std::exception&) {
        // The question failed to go out, so its code must not stay pending.
        registry_->withdraw(approval.code);
        return false;
    }
    return registry_->wait(approval, stop);
}

}  // namespace velnor
