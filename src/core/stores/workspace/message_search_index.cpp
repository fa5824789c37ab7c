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

const MessageSearchIndex::ChannelTexts& MessageSearchIndex::folded(
    const Uuid& channelID, const std::vector<WorkspaceMessage>& messages) {
    auto found = channels_.find(channelID);
    if (found != channels_.end() && !changed_.contains(channelID) &&
        found->second.starts.size() == messages.size() + 1)
        return found->second;
    changed_.erase(channelID);
    ChannelTexts texts;
    texts.starts.reserve(messages.size() + 1);
    for (const auto& message : messages) {
        texts.starts.push_back(static_cast<std::uint32_t>(texts.text.size()));
        texts.text += text::foldedForMatching(message.text);
        texts.text += kSeparator;
    }
    texts.starts.push_back(static_cast<std::uint32_t>(texts.text.size()));
    return channels_.insert_or_assign(channelID, std::move(texts)).first->second;
}

std::size_t MessageSearchIndex::find(std::string_view text, std::string_view needle,
                                     std::size_t from) {
    if (needle.empty() || from >= text.size())
        return std::string::npos;
    const void* at = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data())
              : std::string::npos;
}

std::size_t MessageSearchIndex::messageAt(const ChannelTexts& texts, std::size_t at) {
    return static_cast<std::size_t>(
               std::upper_bound(texts.starts.begin(), texts.starts.end(), at) -
               texts.starts.begin()) -
           1;
}

}  // namespace velnor
