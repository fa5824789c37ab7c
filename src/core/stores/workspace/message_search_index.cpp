#include "core/stores/workspace/message_search_index.h"

#include <algorithm>
#include <cstring>

#include "core/platform/text/folded_match.h"

namespace velnor {

namespace {

// A match counts only when it ends before its message's separator, so even a query or a text
// holding this byte finds only what lies within one message.
constexpr char kSeparator = '\0';

}  // namespace

MessageSearchIndex::ChannelTexts MessageSearchIndex::folded(
    const std::vector<WorkspaceMessage>& messages) {
    ChannelTexts texts;
    texts.starts.reserve(messages.size() + 1);
    texts.timestamps.reserve(messages.size());
    texts.listed.reserve(messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& message = messages[i];
        texts.timestamps.push_back(message.timestamp);
        texts.listed.push_back(!message.isRenameEvent.value_or(false) &&
                               message.kind != WorkspaceMessage::Kind::system);
        texts.starts.push_back(static_cast<std::uint32_t>(texts.text.size()));
        texts.text += text::foldedForMatching(message.text);
        texts.text += kSeparator;
        if (!message.attachments.empty())
            texts.withAttachments.push_back(static_cast<std::uint32_t>(i));
    }
    texts.starts.push_back(static_cast<std::uint32_t>(texts.text.size()));
    texts.messages = &messages;
    return texts;
}

void MessageSearchIndex::refresh(const MessageLists& lists) {
    if (allChanged_) {
        channels_.clear();
        channels_.reserve(lists.size());
        for (const auto& [channelID, messages] : lists)
            channels_.emplace(channelID, folded(messages));
        allChanged_ = false;
        listsMoved_ = false;
        return;
    }
    for (const auto& channelID : changed_) {
        const auto list = lists.find(channelID);
        if (list == lists.end())
            channels_.erase(channelID);
        else
            channels_.insert_or_assign(channelID, folded(list->second));
    }
    changed_.clear();
    if (listsMoved_) {
        for (const auto& [channelID, messages] : lists) {
            const auto found = channels_.find(channelID);
            if (found == channels_.end())
                channels_.emplace(channelID, folded(messages));
            else
                found->second.messages = &messages;
        }
        listsMoved_ = false;
    }
}

bool MessageSearchIndex::matches(const MessageLists& lists) const {
    if (allChanged_ || listsMoved_ || !changed_.empty() || channels_.size() != lists.size())
        return false;
    for (const auto& [channelID, messages] : lists) {
        const auto found = channels_.find(channelID);
        if (found == channels_.end() || found->second.messages != &messages)
            return false;
        const auto again = folded(messages);
        if (again.text != found->second.text || again.starts != found->second.starts ||
            again.withAttachments != found->second.withAttachments ||
            again.timestamps != found->second.timestamps || again.listed != found->second.listed)
            return false;
    }
    return true;
}

std::size_t MessageSearchIndex::find(std::string_view text, std::string_view needle,
                                     std::size_t from) {
    if (needle.empty() || from >= text.size())
        return std::string::npos;
    const void* at = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data())
              : std::string::npos;
}

}  // namespace velnor
