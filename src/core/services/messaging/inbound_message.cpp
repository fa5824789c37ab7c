#include "core/services/messaging/inbound_message.h"

namespace velnor {

std::string AgentFirstRunGreeting::text(std::string_view agentName) {
    return "Hi \xE2\x80\x94 I'm " + std::string(agentName) +
           ", the agent on this Velnor workspace. Text me like you'd text a colleague: ask a "
           "question, hand me a task, or ask what's happening in your channels. I'll reply right "
           "here.";
}

std::string StrangerInviteMessage::text(std::string_view agentName) {
    return "hey \xE2\x80\x94 i'm " + std::string(agentName) +
           ", a chief of staff running on Velnor. i work with people who've been given an access "
           "code.\n\ntext me yours and i'll be set up for you in seconds.";
}

}  // namespace velnor
