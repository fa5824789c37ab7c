// JSON encoding and decoding of a channel's worth of messages, as the persisted workspace state
// and channel snapshots do it: 10,000 messages, some with mentions, reactions, attachments and
// authorisation cards.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <simdjson.h>

#include "core/models/workspace_message.h"

namespace velnor {
namespace {

std::vector<WorkspaceMessage> makeMessages(std::size_t count) {
    std::vector<WorkspaceMember> cast;
    for (const char* name : {"Ada Lovelace", "Lin Park", "Scout", "Atlas", "Nova"}) {
        const bool isAgent = name[0] != 'A' || std::string(name) == "Atlas";
        cast.push_back(
            {Uuid::random(), name, isAgent ? "Research agent" : "Product lead",
             WorkspaceMember::AvatarStyle::coral, WorkspaceMember::Presence::online, isAgent,
             isAgent ? std::nullopt : std::optional<std::string>("https://img.example/a.png")});
    }
    const Uuid channel = Uuid::random();
    std::vector<WorkspaceMessage> messages;
    messages.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& author = cast[i % cast.size()];
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.channelID = channel;
        m.author = author;
        m.text = "Here is the update on the launch checklist for week " + std::to_string(i) +
                 ": the copy review is done and the pricing page needs one more pass.";
        m.timestamp = timestampFromMillis(1700000000000 + static_cast<std::int64_t>(i) * 1000);
        m.kind = author.isAgent ? WorkspaceMessage::Kind::message : WorkspaceMessage::Kind::prompt;
        m.isSeeded = false;
        if (author.isAgent) {
            m.workedDuration = "Worked for 12 seconds";
            m.isStructured = true;
        }
        if (i % 4 == 0) {
            m.mentions = std::vector<MessageMention>{{cast[0].id, cast[0].name}};
            m.text = "@" + cast[0].name + " " + m.text;
        }
        if (i % 5 == 0)
            m.reactions = std::vector<MessageReaction>{{"👍", "Ada and Lin"}, {"🎉", "Nova"}};
        if (i % 10 == 0)
            m.attachments.push_back({Uuid::random(), "file:///home/ada/Documents/launch%20plan.pdf",
                                     "launch plan.pdf", WorkspaceAttachment::Kind::file, 482133,
                                     m.timestamp});
        if (i % 50 == 0) {
            m.kind = WorkspaceMessage::Kind::authorization;
            m.authorization = WorkspaceAuthorization{"Google Drive", "Scout", "To file the plan",
                                                     "Product / Launch",
                                                     WorkspaceAuthorization::Status::required};
        }
        messages.push_back(std::move(m));
    }
    return messages;
}

constexpr std::size_t kCount = 10'000;

// The stored form: records straight to JSON text and back.
void BM_EncodeMessagesToText(benchmark::State& state) {
    const auto messages = makeMessages(kCount);
    for (auto _ : state) {
        std::string text = encodeWorkspaceMessages(messages);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_EncodeMessagesToText)->Unit(benchmark::kMillisecond);

void BM_DecodeMessagesFromText(benchmark::State& state) {
    const std::string text = encodeWorkspaceMessages(makeMessages(kCount));
    state.counters["bytes"] = static_cast<double>(text.size());
    for (auto _ : state) {
        auto decoded = decodeWorkspaceMessages(text);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_DecodeMessagesFromText)->Unit(benchmark::kMillisecond);

// The floor under the decode: simdjson's parse alone, records not read.
void BM_ParseMessagesWithSimdjsonDom(benchmark::State& state) {
    const std::string text = encodeWorkspaceMessages(makeMessages(kCount));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_ParseMessagesWithSimdjsonDom)->Unit(benchmark::kMillisecond);

// For comparison: the same through a general JSON document, the path of records embedded in
// larger documents.
void BM_EncodeMessagesThroughDocument(benchmark::State& state) {
    const auto messages = makeMessages(kCount);
    for (auto _ : state) {
        std::string text = Json(messages).dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EncodeMessagesThroughDocument)->Unit(benchmark::kMillisecond);

void BM_DecodeMessagesThroughDocument(benchmark::State& state) {
    const std::string text = encodeWorkspaceMessages(makeMessages(kCount));
    for (auto _ : state) {
        auto decoded = parseJson(text).get<std::vector<WorkspaceMessage>>();
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeMessagesThroughDocument)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor
