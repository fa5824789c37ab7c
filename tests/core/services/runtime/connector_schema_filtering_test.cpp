// Without a mounted connector the model is offered no connector-backed tool; everything else of a
// request, and every stream item, passes through.

#include <gtest/gtest.h>

#include "core/services/runtime/connector_schema_filtering_provider.h"
#include "tests/core/services/runtime/runtime_test_support.h"

namespace velnor {
namespace {

using testing_support::ScriptedProvider;
using testing_support::ScriptedStreamingProvider;

std::vector<ToolSpec> specs(std::initializer_list<const char*> names) {
    std::vector<ToolSpec> out;
    // The description is derived from the name, so a test can tell that a spec came through whole
    // and not just its name.
    for (const auto* name : names)
        out.push_back({name, std::string("does ") + name, R"({"type":"object"})"});
    return out;
}

std::vector<std::string> names(const std::vector<ToolSpec>& tools) {
    std::vector<std::string> out;
    for (const auto& t : tools)
        out.push_back(t.name);
    return out;
}

TEST(ConnectorSchemaFiltering, WholeConnectorNamesAreWithheldAndTheRestKeepsItsOrder) {
    // Names are compared as a whole: web_search is withheld, while web_search_v2, which merely
    // begins with it, is kept. The three that remain stand in the order in which they were given.
    const auto kept = withoutConnectorTools(
        specs({"web_search", "read_channel", "create_schedule", "generate_briefing",
               "connect_google", "web_search_v2", "post_message", "send_email"}));
    EXPECT_EQ(names(kept),
              (std::vector<std::string>{"read_channel", "web_search_v2", "post_message"}));
    EXPECT_EQ(kept.front().description, "does read_channel");
    EXPECT_TRUE(withoutConnectorTools({}).empty());
}

TEST(ConnectorSchemaFiltering, APlainProviderGetsTheFilteredToolsAndTheSameAnswer) {
    auto inner = std::make_shared<ScriptedProvider>();
    inner->answer(AgentMessage::assistant("done"), testing_support::usage(3, 4));
    const auto filtered = connectorSchemaFilteringProvider(inner);
    // The wrapper must not claim an interface its inner provider lacks. A caller that finds
    // streaming by a dynamic_cast would otherwise ask for a stream that nobody can produce.
    EXPECT_EQ(dynamic_cast<AgentStreamingCompleting*>(filtered.get()), nullptr);
    const auto [message, usage] =
        filtered->completion({AgentMessage::system("be brief"), AgentMessage::user("hi")},
                             specs({"read_channel", "web_search"}), KimiAgentConfig{}, {});
    EXPECT_EQ(message.content, "done");
    EXPECT_EQ(usage, testing_support::usage(3, 4));
    // The test keeps its own pointer to the inner provider and reads there what was really passed
    // on. The size is asserted first because the next lines index into the list.
    ASSERT_EQ(inner->requests.size(), 1u);
    EXPECT_EQ(names(inner->requests[0].tools), std::vector<std::string>{"read_channel"});
    // The messages go as they are, a tool withheld or not.
    const auto& sent = inner->requests[0].messages;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].content, "be brief");
    EXPECT_EQ(sent[1].content, "hi");

    inner->answer(AgentMessage::assistant("again"));
    // An empty tool list stays empty, and the single message shows that nothing is carried over
    // from the first request.
    filtered->completion({AgentMessage::user("hi")}, {}, KimiAgentConfig{}, {});
    EXPECT_EQ(inner->requests[1].messages.size(), 1u);
    EXPECT_TRUE(inner->requests[1].tools.empty());
}

TEST(ConnectorSchemaFiltering, AStreamingProviderStaysStreamingWithItsItemsUnchanged) {
    auto inner = std::make_shared<ScriptedStreamingProvider>();
    // The text is split in two pieces on purpose: a wrapper that joined or reordered items would
    // fail the comparison below.
    const std::vector<StreamOutput> items{OutputText{"Hel"}, OutputText{"lo"},
                                          OutputUsage{testing_support::usage(1, 2)}, OutputDone{}};
    inner->stream({items, {}, nullptr});
    const auto filtered = connectorSchemaFilteringProvider(inner);
    auto* streaming = dynamic_cast<AgentStreamingCompleting*>(filtered.get());
    // Asserted and not merely expected, because the pointer is dereferenced next.
    ASSERT_NE(streaming, nullptr);
    std::vector<StreamOutput> seen;
    // The items are compared right after this call, so they must all have been handed to the
    // callback by the time it returns.
    streaming->produceCompletionStream({AgentMessage::user("hi")},
                                       specs({"calendar_check", "read_channel"}), KimiAgentConfig{},
                                       [&](StreamOutput item) { seen.push_back(item); }, {});
    EXPECT_EQ(seen, items);
    ASSERT_EQ(inner->requests.size(), 1u);
    // Shows that the request took the inner provider's streaming path and was not answered by a
    // plain completion cut into items. The tools are filtered on this path as well.
    EXPECT_TRUE(inner->requests[0].streamed);
    EXPECT_EQ(names(inner->requests[0].tools), std::vector<std::string>{"read_channel"});
    ASSERT_EQ(inner->requests[0].messages.size(), 1u);
    EXPECT_EQ(inner->requests[0].messages[0].content, "hi");
}

}  // namespace
}  // namespace velnor
