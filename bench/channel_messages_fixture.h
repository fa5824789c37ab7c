/*
 * Builds a list of messages whose shape depends only on each message's index, so two lists of the
 * same length differ only in their random ids. Five authors are made first and take turns; the
 * index then decides which extras a message carries. Later steps read or overwrite what earlier
 * ones set, so their order matters.
 */
#pragma once

// A channel's worth of messages as users make them: five authors (agents and people), some
// messages with mentions, reactions, attachments and authorisation cards.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/models/workspace_message.h"

namespace velnor::bench {

// The default channel is drawn anew at each call, so two calls without one give lists in different
// channels. A count of zero gives an empty list.
inline std::vector<WorkspaceMessage> makeMessages(std::size_t count,
                                                  Uuid channel = Uuid::random()) {
    std::vector<WorkspaceMember> cast;
    for (const char* name : {"Ada Lovelace", "Lin Park", "Scout", "Atlas", "Nova"}) {
        const bool isAgent = name[0] != 'A' || std::string(name) == "Atlas";
        cast.push_back(
            {Uuid::random(), name, isAgent ? "Research agent" : "Product lead",
             WorkspaceMember::AvatarStyle::coral, WorkspaceMember::Presence::online, isAgent,
             isAgent ? std::nullopt : std::optional<std::string>("https://img.example/a.png")});
    }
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
        // Messages are one second apart in list order: message 60 is a minute after message 0.
        m.timestamp = timestampFromMillis(1700000000000 + static_cast<std::int64_t>(i) * 1000);
        m.kind = author.isAgent ? WorkspaceMessage::Kind::message : WorkspaceMessage::Kind::prompt;
        m.isSeeded = false;
        if (author.isAgent) {
            m.workedDuration = "Worked for 12 seconds";
            m.isStructured = true;
        }
        // The text must already be set, as the mention is put in front of it.
        if (i % 4 == 0) {
            m.mentions = std::vector<MessageMention>{{cast[0].id, cast[0].name}};
            m.text = "@" + cast[0].name + " " + m.text;
        }
        // The divisor equals the number of authors, so reactions fall on the first author's
        // messages, as do the attachments and authorisation cards below.
        if (i % 5 == 0)
            m.reactions = std::vector<MessageReaction>{{"👍", "Ada and Lin"}, {"🎉", "Nova"}};
        if (i % 10 == 0)
            m.attachments.push_back({Uuid::random(), "file:///home/ada/Documents/launch%20plan.pdf",
                                     "launch plan.pdf", WorkspaceAttachment::Kind::file, 482133,
                                     m.timestamp});
        // Replaces the kind chosen from the author above. Message 50 keeps its reactions and
        // attachment but has no mention, since 50 is not a multiple of 4; message 100 has them
        // all.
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

}  // namespace velnor::bench
