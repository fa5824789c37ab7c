/*
 * Turns the lines of a streamed Messages reply into text, tool-call, usage and done items.
 * ingest() tries a short path for text deltas first and builds a full JSON document for what that
 * path declines. Both paths append to the same blocks, keyed by block index, from which
 * assistantMessage() rebuilds the reply. Order matters: a tool call needs its start event before
 * its stop, and message_stop relies on the stop reason left by an earlier message_delta.
 */
#include "core/services/providers/anthropic/anthropic_stream_parser.h"

#include "core/services/providers/anthropic/anthropic_messages.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/common/stream_event_shapes.h"

namespace velnor {

using namespace providers;

std::optional<nlohmann::json> AnthropicStreamParser::jsonObject(std::string_view line) {
    std::string_view text = trimWhitespace(line);
    if (text.starts_with("data:"))
        text = trimWhitespace(text.substr(5));
    if (text.empty())
        return std::nullopt;
    return parseJsonObject(text);
}

// A tool called without arguments may stream no fragment with text in it, so an empty buffer must
// still give an object. Text that does not parse, such as {"a":1 without its closing brace, goes
// through as it stands, so a caller has to cope with arguments that are not JSON.
std::string AnthropicStreamParser::normalizedArguments(std::string_view partialJSON) {
    std::string_view trimmed = trimWhitespace(partialJSON);
    if (trimmed.empty())
        return "{}";
    if (auto object = parseJsonObject(trimmed))
        return compactSortedJson(*object);
    return std::string(trimmed);
}

// Text deltas are nearly every event of a reply: read them without building a JSON document.
bool AnthropicStreamParser::ingestTextDelta(std::string_view payload, std::vector<Output>& items) {
    // shapeIndex has no initial value, so it may be read only once the reader below has returned
    // true.
    std::int64_t shapeIndex;
    FastJson::Node shapeText;
    if (readAnthropicTextDelta(payload, shapeIndex, shapeText)) {
        if (!shapeText.raw.empty()) {
            std::string text = FastJson::decoded(shapeText);
            blocks_[shapeIndex].text += text;
            items.push_back(OutputText{std::move(text)});
        }
        return true;
    }
    // The payload was not in the shape read above. From here false means undecided, not failed:
    // ingest() then parses the payload in full, so blocks_ and items must stay untouched before a
    // return of false, or the text would be added twice.
    if (!fast_.parse(payload))
        return false;
    const auto& root = fast_.root();
    if (!fast_.textEquals(root, "type", "content_block_delta"))
        return false;
    const auto* delta = fast_.member(root, "delta");
    if (!delta || !fast_.textEquals(*delta, "type", "text_delta"))
        return false;
    const auto* textNode = fast_.text(*delta, "text");
    if (!textNode || textNode->raw.empty())
        return true;  // no usable text: no items
    // A missing index counts as block 0, as value_or(0) does in the full reader.
    std::int64_t index = 0;
    if (const auto* indexNode = fast_.member(root, "index")) {
        if (indexNode->kind == FastJson::Kind::integer)
            index = indexNode->integer;
        else if (indexNode->kind != FastJson::Kind::string &&
                 indexNode->kind != FastJson::Kind::null &&
                 indexNode->kind != FastJson::Kind::boolean)
            return false;  // an array or object index: let the full reader decide
    }
    std::string text = FastJson::decoded(*textNode);
    blocks_[index].text += text;
    items.push_back(OutputText{std::move(text)});
    return true;
}

std::vector<AnthropicStreamParser::Output> AnthropicStreamParser::ingest(std::string_view line) {
    std::vector<Output> items;
    std::string_view payload = trimWhitespace(line);
    if (payload.starts_with("data:"))
        payload = trimWhitespace(payload.substr(5));
    // Only a JSON object counts; event-name lines and the like end here.
    if (payload.empty() || payload.front() != '{' || ingestTextDelta(payload, items))
        return items;
    auto object = parseJsonObject(payload);
    if (!object)
        return items;
    const std::string* type = textMember(*object, "type");
    if (!type)
        return items;

    if (*type == "message_start") {
        if (const auto* message = objectMember(*object, "message"))
            if (const auto* usage = objectMember(*message, "usage"))
                record(*usage);
    } else if (*type == "content_block_start") {
        auto index = integerMember(*object, "index");
        if (!index)
            return items;
        Block& block = blocks_[*index] = Block{};
        // Tracks the block with the highest index, which endedInsideToolCall() takes for the one
        // being written when the output stopped. After starts for 0 (text) and 1 (tool_use) these
        // hold 1 and true; a late start for 0 changes neither.
        if (!lastBlockIndex_ || *index >= *lastBlockIndex_) {
            lastBlockIndex_ = *index;
            lastBlockIsToolUse_ = false;
        }
        const Json* content = objectMember(*object, "content_block");
        const std::string* blockType = content ? textMember(*content, "type") : nullptr;
        if (!blockType)
            return items;
        if (*blockType == "tool_use") {
            const auto* id = nonEmptyTextMember(*content, "id");
            const auto* name = nonEmptyTextMember(*content, "name");
            // Without both id and name the block is not marked as a tool, so its stop event
            // completes nothing.
            if (id && name) {
                block.toolID = *id;
                block.toolName = *name;
                if (lastBlockIndex_ == *index)
                    lastBlockIsToolUse_ = true;
                items.push_back(OutputToolCallStarted{*id, *name});
            }
        } else if (*blockType == "text") {
            if (const auto* text = nonEmptyTextMember(*content, "text")) {
                block.text = *text;
                items.push_back(OutputText{*text});
            }
        }
    } else if (*type == "content_block_delta") {
        const Json* delta = objectMember(*object, "delta");
        const std::string* deltaType = delta ? textMember(*delta, "type") : nullptr;
        if (!deltaType)
            return items;
        if (*deltaType == "text_delta") {
            const auto* text = nonEmptyTextMember(*delta, "text");
            if (!text)
                return items;
            const std::int64_t index = integerMember(*object, "index").value_or(0);
            blocks_[index].text += *text;
            items.push_back(OutputText{*text});
        } else if (*deltaType == "input_json_delta") {
            const auto* partial = textMember(*delta, "partial_json");
            auto index = integerMember(*object, "index");
            if (!partial || !index)
                return items;
            // A fragment need not be valid JSON by itself: {"ci and ty":1} make sense only when
            // joined, so parsing waits for content_block_stop.
            blocks_[*index].partialJSON += *partial;
        }
    } else if (*type == "content_block_stop") {
        auto index = integerMember(*object, "index");
        if (!index)
            return items;
        auto block = blocks_.find(*index);
        // A stop for a text block, an unknown index or a call already completed yields nothing, so
        // a repeated stop does not report a call twice.
        if (block == blocks_.end() || !block->second.toolID || !block->second.toolName ||
            completed_.contains(*index))
            return items;
        AgentToolCall call{*block->second.toolID, *block->second.toolName,
                           normalizedArguments(block->second.partialJSON)};
        completed_.emplace(*index, call);
        items.push_back(OutputToolCallCompleted{std::move(call)});
    } else if (*type == "message_delta") {
        if (const Json* delta = objectMember(*object, "delta"))
            if (const auto* reason = textMember(*delta, "stop_reason"))
                stopReason_ = *reason;
        const auto* usage = objectMember(*object, "usage");
        if (!usage)
            return items;
        record(*usage);
        if (auto merged = mergedUsage())
            items.push_back(OutputUsage{*merged});
    } else if (*type == "message_stop") {
        sawMessageStop_ = true;
        // With max_tokens and a tool as the last block, the call is taken as cut even if its stop
        // event came. Its completed item may then have gone out already; the erase keeps the call
        // out of assistantMessage().
        if (endedInsideToolCall()) {
            if (const auto block = blocks_.find(*lastBlockIndex_); block != blocks_.end())
                cutToolName_ = block->second.toolName;
            completed_.erase(*lastBlockIndex_);
            return items;
        }
        items.push_back(OutputDone{});
    }
    return items;
}

// Overwrites a count only when the event carries it, since the counts arrive in parts and are
// running totals, not increments. With input 25 and output 1 at message_start, then output 15 at
// message_delta, the merged usage is built from 25 and 15.
void AnthropicStreamParser::record(const nlohmann::json& usage) {
    if (auto v = integerMember(usage, "input_tokens"))
        inputTokens_ = v;
    if (auto v = integerMember(usage, "output_tokens"))
        outputTokens_ = v;
    if (auto v = integerMember(usage, "cache_read_input_tokens"))
        cacheReadInputTokens_ = v;
}

std::optional<ChatUsage> AnthropicStreamParser::mergedUsage() const {
    return AnthropicMessages::usage(inputTokens_, outputTokens_, cacheReadInputTokens_);
}

// std::map walks by key, so text and calls come out in block order whatever their order of
// arrival. Texts are joined with no separator, and a call whose stop event has not come is
// missing.
AgentMessage AnthropicStreamParser::assistantMessage() const {
    std::string text;
    for (const auto& [index, block] : blocks_)
        text += block.text;
    std::vector<AgentToolCall> calls;
    for (const auto& [index, call] : completed_)
        calls.push_back(call);
    return AgentMessage::assistantReply(std::move(text), std::move(calls));
}

}  // namespace velnor
