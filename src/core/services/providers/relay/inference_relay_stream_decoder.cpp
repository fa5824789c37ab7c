/*
 * Turns the relay's bytes into outputs for the stream loop while keeping a running record of the
 * reply. Bytes go through frames_, and each complete frame goes to dispatchFrame, which tries the
 * cheapest reader first: plain text, the "[DONE]" marker, then handlePayload with its fast reader
 * and, last, a full JSON document. Responses events go through the inner parser responses_, whose
 * end and failure are then copied over by adoptInnerState. Outputs leave through record or
 * emitText, so text_ and calls_ match what was delivered. finish() must follow the last bytes,
 * since a frame may still be waiting for its blank line.
 */
#include "core/services/providers/relay/inference_relay_stream_decoder.h"

#include "core/services/providers/anthropic/anthropic_stream_parser.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/common/stream_event_shapes.h"
#include "core/services/providers/openai/openai_responses_api.h"

namespace velnor {

using namespace providers;

std::vector<InferenceRelayStreamDecoder::Output> InferenceRelayStreamDecoder::ingest(
    std::string_view bytes) {
    std::vector<Output> out;
    ingest(bytes, out);
    return out;
}

void InferenceRelayStreamDecoder::ingest(std::string_view bytes, std::vector<Output>& out) {
    // May append nothing, when the bytes end inside a frame, or several outputs, when they
    // complete several frames; `out` is not cleared here.
    frames_.ingest(bytes, [&](const SseFrameReader::Frame& frame) { dispatchFrame(frame, out); });
}

std::vector<InferenceRelayStreamDecoder::Output> InferenceRelayStreamDecoder::finish() {
    std::vector<Output> out;
    // The order matters: the last frame may still feed responses_, so the inner parser is closed
    // only after it, and its state is adopted once both are done.
    frames_.finish([&](const SseFrameReader::Frame& frame) { dispatchFrame(frame, out); });
    record(responses_.finish(), out);
    adoptInnerState();
    return out;
}

void InferenceRelayStreamDecoder::dispatchFrame(const SseFrameReader::Frame& frame,
                                                std::vector<Output>& out) {
    // An object's braces are no white space: such a frame (nearly every one) needs no trim.
    std::string_view payload = frame.data;
    // The empty test comes first because front() and back() need at least one character.
    if (payload.empty() || payload.front() != '{' || payload.back() != '}')
        payload = trimWhitespace(payload);
    // From here on the payload is not empty, which handlePayload relies on when it reads front().
    if (payload.empty())
        return;
    // Text frames are nearly every frame of a reply: read them without building a JSON document.
    FastJson::Node textNode;
    if (readRelayText(payload, textNode)) {
        // A text frame with empty text is consumed without an output, so consumers get no empty
        // pieces.
        if (!textNode.raw.empty())
            emitText(textNode, out);
        return;
    }
    // The marker is not JSON, so it has to be caught before handlePayload, which would drop it and
    // leave the stream without its end.
    if (payload == "[DONE]") {
        record({OutputDone{}}, out);
        return;
    }
    handlePayload(payload, frame.eventName, out);
}

// The other common events, read without building a JSON document where the fast reader can.
bool InferenceRelayStreamDecoder::handleFast(std::string_view payload,
                                             const std::optional<std::string>& eventName,
                                             std::vector<Output>& out) {
    // A passed-through Responses text delta, exactly as OpenAI writes it.
    std::int64_t outputIndex;
    FastJson::Node delta;
    // The delta passes through responses_ instead of emitText, so the inner parser that handles
    // the other Responses events and finish() also sees this text.
    if (readResponsesTextDelta(payload, outputIndex, delta)) {
        if (!delta.raw.empty())
            record({responses_.textDelta(outputIndex, FastJson::decoded(delta))}, out);
        adoptInnerState();
        return true;
    }
    // Returning false hands the payload to the document path. That is allowed only while nothing
    // has been appended to `out`, or the event would be delivered twice; every false return here
    // keeps to this.
    if (!fast_.parse(payload) || fast_.root().kind != FastJson::Kind::object)
        return false;
    const auto& root = fast_.root();
    const auto* typeNode = fast_.text(root, "type");
    // An escaped type still holds its backslash sequences in `raw` and would match none of the
    // names below, so the full parser decodes it.
    if (typeNode && typeNode->escaped)
        return false;
    // The payload's own "type" wins over the frame's event name; with neither, the empty type
    // matches no branch.
    std::string_view type = typeNode    ? typeNode->raw
                            : eventName ? std::string_view(*eventName)
                                        : "";
    if (type == "text" || type == "delta" || type == "content") {
        const auto* text = fast_.text(root, "text");
        if (!text)
            text = fast_.text(root, "delta");
        if (text && !text->raw.empty())
            emitText(*text, out);
        // Also true when no text was found: the event is known and has nothing to deliver.
        return true;
    }
    // A passed-through Responses event is read by its own "type" only: the inner parser never
    // sees the frame's event name.
    if (typeNode && type == "response.output_text.delta") {
        const auto* delta = fast_.text(root, "delta");
        // A delta without "output_index" counts as output 0.
        if (delta && !delta->raw.empty())
            record({responses_.textDelta(fast_.integer(root, "output_index").value_or(0),
                                         FastJson::decoded(*delta))},
                   out);
        adoptInnerState();
        return true;
    }
    // Tool calls, usage, end and error events, and the other Responses events, take the document
    // path.
    return false;
}

void InferenceRelayStreamDecoder::handlePayload(std::string_view payload,
                                                const std::optional<std::string>& eventName,
                                                std::vector<Output>& out) {
    if (payload.front() == '{' && handleFast(payload, eventName, out))
        return;
    // A payload that is not a JSON object is dropped without recording a failure, and the next
    // frame is read as usual.
    auto object = AnthropicStreamParser::jsonObject(payload);
    if (!object)
        return;
    std::string type;
    if (const auto* t = textMember(*object, "type"))
        type = *t;
    else if (eventName)
        type = *eventName;

    if (type.starts_with("response.")) {
        record(responses_.handleEvent(*object), out);
        adoptInnerState();
    } else if (type == "text" || type == "delta" || type == "content") {
        const std::string* text = textMember(*object, "text");
        if (!text)
            text = textMember(*object, "delta");
        if (text && !text->empty())
            record({OutputText{*text}}, out);
    } else if (type == "tool_call" || type == "tool_call_completed") {
        if (auto call = toolCall(*object))
            record({OutputToolCallCompleted{std::move(*call)}}, out);
    } else if (type == "usage") {
        if (auto parsed = usage(*object))
            record({OutputUsage{*parsed}}, out);
    } else if (type == "done" || type == "end" || type == "complete") {
        // The end event may carry usage, taken only if none was reported before: after a "usage"
        // event with 10 prompt tokens, a "done" with 12 leaves the 10. Usage is placed ahead of
        // OutputDone, so a consumer that stops at the end marker has already seen it.
        std::vector<Output> items;
        if (!reportedUsage_)
            if (auto parsed = usage(*object))
                items.push_back(OutputUsage{*parsed});
        items.push_back(OutputDone{});
        sawTerminalEvent_ = true;
        record(std::move(items), out);
    } else if (type == "error") {
        // Replaces a failure recorded earlier, unlike adoptInnerState, which fills only an empty
        // one. No output is sent; the caller has to ask failure().
        failure_ = failureReason(*object);
    }
}

// The text is built once, in the output, and the reply's running text copies it.
void InferenceRelayStreamDecoder::emitText(const FastJson::Node& text, std::vector<Output>& out) {
    // This path bypasses record, so it has to extend text_ itself. The reference `item` holds only
    // until `out` grows again.
    auto& item = out.emplace_back(
        OutputText{text.escaped ? FastJson::decoded(text) : std::string(text.raw)});
    text_ += std::get<OutputText>(item).text;
}

// The bookkeeping for every output except emitText's: each item updates the reply's state before
// it is handed on, in the order given.
void InferenceRelayStreamDecoder::record(std::vector<Output>&& items, std::vector<Output>& out) {
    for (auto& item : items) {
        if (auto* text = std::get_if<OutputText>(&item)) {
            text_ += text->text;
        } else if (auto* completed = std::get_if<OutputToolCallCompleted>(&item)) {
            // The first call with an ID wins, even if a later one has other arguments; the repeat
            // reaches neither calls_ nor `out`.
            if (!callIDs_.insert(completed->call.id).second)
                continue;  // delivered already
            calls_.push_back(completed->call);
        } else if (auto* usageItem = std::get_if<OutputUsage>(&item)) {
            // A later report replaces an earlier one; counts are not added up.
            reportedUsage_ = usageItem->usage;
        } else if (std::holds_alternative<OutputDone>(item)) {
            sawTerminalEvent_ = true;
        }
        out.push_back(std::move(item));
    }
}

// Must run after each use of responses_, or its end or failure would go unnoticed. The end flag is
// only ever set, never cleared, and a failure already recorded is kept.
void InferenceRelayStreamDecoder::adoptInnerState() {
    if (responses_.sawTerminalEvent())
        sawTerminalEvent_ = true;
    if (!failure_ && responses_.failure())
        failure_ = responses_.failure();
}

// Gives the arguments as text: a string goes on unchanged, without a check that it is valid JSON,
// and a blank one becomes "{}". Objects and arrays are serialized; null, numbers and booleans
// become "{}".
std::string InferenceRelayStreamDecoder::arguments(const nlohmann::json* raw) {
    if (!raw)
        return "{}";
    if (raw->is_string()) {
        const auto& text = raw->get_ref<const std::string&>();
        return trimWhitespace(text).empty() ? std::string("{}") : text;
    }
    if (raw->is_object() || raw->is_array())
        return compactSortedJson(*raw);
    return "{}";
}

std::optional<AgentToolCall> InferenceRelayStreamDecoder::toolCall(const nlohmann::json& payload) {
    // The call may sit under "tool_call" or be the payload itself, and its name and arguments may
    // sit one level deeper, under "function".
    const Json* call = objectMember(payload, "tool_call");
    if (!call)
        call = &payload;
    const Json* function = objectMember(*call, "function");
    const std::string* name = textMember(*call, "name");
    if (!name && function)
        name = textMember(*function, "name");
    // A call without a name cannot be run, so it yields nothing.
    if (!name || name->empty())
        return std::nullopt;
    std::string id;
    bool synthesized = false;
    if (const auto* callID = textMember(*call, "call_id"))
        id = *callID;
    else if (const auto* plainID = textMember(*call, "id"))
        id = *plainID;
    else {
        // A call to "search" without an ID becomes "search_0". The ID depends on the name alone,
        // so a repeated frame gets the same one and record drops it.
        id = *name + "_0";
        synthesized = true;
    }
    const Json* raw = member(*call, "arguments");
    if (!raw && function)
        raw = member(*function, "arguments");
    return AgentToolCall{std::move(id), *name, arguments(raw), synthesized};
}

std::optional<ChatUsage> InferenceRelayStreamDecoder::usage(const nlohmann::json& payload) {
    const Json* usageObject = objectMember(payload, "usage");
    if (!usageObject)
        usageObject = &payload;
    if (!usageObject->empty()) {
        // An explicit false means the counts are not to be used, even if they are present.
        const Json* available = member(*usageObject, "usageAvailable");
        if (available && available->is_boolean() && !available->get<bool>())
            return std::nullopt;
    }
    auto prompt = integerMember(*usageObject, "promptTokens");
    auto completion = integerMember(*usageObject, "completionTokens");
    // Both counts are required, or the other shapes below are tried. Without "totalTokens" the sum
    // stands in, so 120 and 30 give 150, and a sum too large is clamped instead of overflowing.
    if (prompt && completion) {
        ChatUsage out;
        out.promptTokens = *prompt;
        out.completionTokens = *completion;
        out.totalTokens = integerMember(*usageObject, "totalTokens")
                              .value_or(saturatingAdd(*prompt, *completion));
        return out;
    }
    if (auto parsed = ChatUsage::parse(*usageObject))
        return parsed;
    return OpenAIResponsesAPI::parseUsage(*usageObject);
}

std::string InferenceRelayStreamDecoder::failureReason(const nlohmann::json& payload) {
    // Uses the Responses parser's own reading, so an error gives the same reason in either
    // vocabulary.
    return OpenAIResponsesStreamParser::failureReasonFromErrorEvent(payload);
}

AgentMessage InferenceRelayStreamDecoder::assistantMessage() const {
    // Holds what has arrived so far, with calls in the order of their first delivery, so before
    // finish() it may be incomplete.
    return AgentMessage::assistantReply(text_, calls_);
}

}  // namespace velnor
