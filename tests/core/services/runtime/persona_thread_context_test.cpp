/*
 * Checks the two contexts that hand a stored chat thread to an agent, using a store kept in
 * memory. InboundThreadContext reads one chat from the store, as messages or as plain text.
 * PersonaThreadContext wraps such a context and puts a system overlay in front of the messages,
 * but leaves the text alone. The contexts share the store by pointer, so what a test appends is
 * there for later reads.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/agents/chief_of_staff_persona.h"
#include "core/services/runtime/persona_thread_context.h"

namespace velnor {
namespace {

class MemoryThreadStore final : public InboundThreadStoring {
  public:
    // Returns the newest messages, oldest of them first. An unknown chat or a limit of zero or
    // less gives an empty list.
    std::vector<AgentMessage> history(const std::string& chatId, int limit) const override {
        const auto it = threads.find(chatId);
        if (it == threads.end() || limit <= 0)
            return {};
        const auto& all = it->second;
        // Sizes are compared before subtracting because the unsigned difference would wrap on a
        // short thread. Three messages with limit 2 start at index 1.
        const auto first = all.size() > static_cast<std::size_t>(limit) ? all.size() - limit : 0;
        return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
    }
    void append(const std::string& chatId, const AgentMessage& message) override {
        threads[chatId].push_back(message);
    }
    std::map<std::string, std::vector<AgentMessage>> threads;
};

TEST(InboundThreadContext, ReadsItsOwnChatAsMessagesAndAsText) {
    auto store = std::make_shared<MemoryThreadStore>();
    store->append("chat-1", AgentMessage::user("hey"));
    store->append("chat-1", AgentMessage::assistant("hi there"));
    // A message without content still gets its own line of text, the role followed by nothing, as
    // the trailing "tool: " below shows.
    AgentMessage noContent;
    noContent.role = AgentRole::tool;
    store->append("chat-1", noContent);
    store->append("chat-2", AgentMessage::user("other thread"));

    const InboundThreadContext context(store, "chat-1");
    EXPECT_EQ(context.recentHistory(2).size(), 2u);
    EXPECT_EQ(context.readChannelText(10), "user: hey\nassistant: hi there\ntool: ");
    EXPECT_EQ(InboundThreadContext(store, "unknown").readChannelText(10), "");
}

TEST(PersonaThreadContext, OverlayComesFirstAndStaysOutOfTheChannelText) {
    auto store = std::make_shared<MemoryThreadStore>();
    const auto persona = ChiefOfStaffPersona::resolve({});
    const std::string overlay = persona.systemOverlay(std::string("Ana"));

    const PersonaThreadContext empty(std::make_shared<InboundThreadContext>(store, "chat"),
                                     overlay);
    // This must be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_EQ(empty.recentHistory(5).size(), 1u) << "an empty thread still carries the overlay";
    EXPECT_EQ(empty.recentHistory(5).front(), AgentMessage::system(overlay));

    store->append("chat", AgentMessage::user("one"));
    store->append("chat", AgentMessage::user("two"));
    const PersonaThreadContext context(std::make_shared<InboundThreadContext>(store, "chat"),
                                       overlay);
    const auto history = context.recentHistory(2);
    // Limit 2 counts stored messages, so the result is overlay, "one", "two", and index 2 holds
    // the newest.
    ASSERT_EQ(history.size(), 3u) << "the overlay may make the history one longer than the limit";
    EXPECT_EQ(history[0].role, AgentRole::system);
    EXPECT_FALSE(history[0].toolCalls || history[0].toolCallID || history[0].name);
    EXPECT_EQ(history[2].content, "two");
    EXPECT_EQ(context.readChannelText(5), "user: one\nuser: two");
}

}  // namespace
}  // namespace velnor
