// The search index against a plain scan of the lists it folds: after each kind of change the
// store announces (an edit, a deletion, a list gone or new, many changes of one channel, a whole
// state put in place), every query finds in the index exactly the messages a scan finds, and the
// index holds what the lists hold.
#include "core/stores/workspace/message_search_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/text/folded_match.h"

namespace velnor {
namespace {

using Lists = MessageSearchIndex::MessageLists;
using Hits = std::vector<std::pair<Uuid, std::size_t>>;  // channel, place in its list

const Uuid kA = Uuid::random();
const Uuid kB = Uuid::random();
const Uuid kC = Uuid::random();
const Uuid kD = Uuid::random();
const Uuid kE = Uuid::random();

WorkspaceMessage say(const Uuid& channel, std::string text, std::int64_t seconds = 0) {
    WorkspaceMessage message;
    message.id = Uuid::random();
    message.channelID = channel;
    message.text = std::move(text);
    message.timestamp = timestampFromMillis(1'700'000'000'000 + seconds * 1000);
    return message;
}

Hits scan(const Lists& lists, std::string_view query) {
    const text::FoldedMatcher matcher(query);
    Hits hits;
    for (const auto& [id, list] : lists)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (matcher.matches(list[i].text))
                hits.emplace_back(id, i);
    std::sort(hits.begin(), hits.end());
    return hits;
}

Hits indexed(const MessageSearchIndex& index, std::string_view query) {
    const text::FoldedMatcher matcher(query);
    Hits hits;
    index.forEachMatch(matcher.folded(), [&](MessageSearchIndex::Match match) {
        const auto& channel = index.channel(match.record);
        hits.emplace_back(channel.id, match.message - channel.firstMessage);
    });
    std::sort(hits.begin(), hits.end());
    return hits;
}

// Texts whose folding changes their length or spans several code points, a query that would
// match across two messages, and one that holds the separator the index lays between texts.
const std::string kQueries[] = {"cafe",     "CAFÉ", "strasse",           "σοφια",
                                "istanbul", "file", "\xF0\x9F\x91\x8D",  "a",
                                "ca fe",    "zz",   std::string(2, '\0')};

Lists firstLists() {
    Lists lists;
    lists[kA] = {say(kA, "Café au lait", 1), say(kA, "ends in ca", 2), say(kA, "fe begins", 3),
                 say(kA, "", 4), say(kA, "STRASSE und Straße", 5)};
    lists[kB] = {say(kB, "\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x86\xEF\xBD\x85 (wide)", 1),
                 say(kB, "cafe\xCC\x81 decomposed", 2), say(kB, "ΣΟΦΊΑ", 3)};
    lists[kC] = {say(kC, "İstanbul", 1), say(kC, "the \xEF\xAC\x81le", 2),
                 say(kC, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 3)};
    lists[kB][1].kind = WorkspaceMessage::Kind::system;
    lists[kC][0].isRenameEvent = true;
    return lists;
}

WorkspaceAttachment attachment(std::string name) {
    WorkspaceAttachment a;
    a.id = Uuid::random();
    a.name = std::move(name);
    return a;
}

TEST(MessageSearchIndex, FindsWhatAPlainScanFindsThroughEveryKindOfChange) {
    Lists lists = firstLists();
    MessageSearchIndex index;
    // The order a caller walks the channels in, which find() remembers by position.
    std::vector<Uuid> order = {kA, kB, kC, kD, kE};
    const struct {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"as first laid", [] {}},
        {"a message edited",
         [&] {
             lists[kA][1].text = "now about the café";
             index.markChanged(kA);
         }},
        {"a message deleted and one given files",
         [&] {
             lists[kB].erase(lists[kB].begin());
             lists[kB].back().attachments = {attachment("plan.pdf")};
             index.markChanged(kB);
         }},
        {"a list gone, a list new, an empty list",
         [&] {
             lists.erase(kC);
             lists[kD] = {say(kD, "a new cafe", 9)};
             lists[kE] = {};
             index.markChanged(kC);
             index.markChanged(kD);
             index.markChanged(kE);
         }},
        {"one channel changed many times over, each seen by a query",
         [&] {
             for (int round = 0; round < 12; ++round) {
                 lists[kA].push_back(say(kA, "round " + std::to_string(round) + " at the CAFE"));
                 index.markChanged(kA);
                 index.refresh(lists);
                 ASSERT_EQ(indexed(index, "cafe"), scan(lists, "cafe")) << round;
             }
         }},
        {"the whole state copied into place, walked in another order",
         [&] {
             lists = Lists(lists);
             index.markListsMoved();
             std::reverse(order.begin(), order.end());
         }},
        {"copied into place with one list changed",
         [&] {
             Lists next = lists;
             next[kB].push_back(say(kB, "Sofia: σοφία", 12));
             lists = std::move(next);
             index.markListsMoved();
             index.markChanged(kB);
         }},
        {"every list replaced",
         [&] {
             lists = firstLists();
             index.markAllChanged();
             std::reverse(order.begin(), order.end());
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        index.refresh(lists);
        EXPECT_TRUE(index.matches(lists));
        for (const auto& query : kQueries)
            EXPECT_EQ(indexed(index, query), scan(lists, query)) << query;
        // Each channel's part alone finds its share, and find() leads to the list where it is,
        // also where it remembered another record at that position.
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t position = 0; position < order.size(); ++position) {
                const auto& id = order[position];
                const auto record = index.find(id, position);
                const auto list = lists.find(id);
                if (list == lists.end()) {
                    EXPECT_EQ(record, MessageSearchIndex::kNone);
                    continue;
                }
                ASSERT_NE(record, MessageSearchIndex::kNone);
                const auto& channel = index.channel(record);
                EXPECT_EQ(channel.id, id);
                EXPECT_EQ(channel.messages, list->second.data());
                Hits own;
                index.forEachMatch(channel, text::FoldedMatcher("a").folded(),
                                   [&](MessageSearchIndex::Match match) {
                                       EXPECT_EQ(match.record, record);
                                       own.emplace_back(id, match.message - channel.firstMessage);
                                   });
                Hits expected;
                for (const auto& hit : scan(lists, "a"))
                    if (hit.first == id)
                        expected.push_back(hit);
                EXPECT_EQ(own, expected);
            }
    }
}

}  // namespace
}  // namespace velnor
