/*
 * Turns the server-sent events of a Responses API stream into text, tool-call, usage and done
 * items while the bytes arrive. A frame reader cuts the bytes into frames; text deltas then take
 * quick paths, and other events are parsed in full and handled by type. Texts, started calls and
 * completed calls are kept by output index, so that a later event adds only what earlier ones did
 * not deliver. A terminal event sets a flag and leads either to the closing items or to a recorded
 * failure. The caller feeds bytes until the body ends and then calls finish.
 */
#include "core/services/providers/openai/openai_responses_stream_parser.h"

#include "core/services/providers/anthropic/anthropic_stream_parser.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/common/stream_event_shapes.h"
#include "core/services/providers/openai/openai_responses_api.h"

namespace velnor {

using namespace providers;

std::vector<OpenAIResponsesStreamParser::Output> OpenAIResponsesStreamParser::ingest(
    std::string_view bytes) {
    std::vector<Output> items;
    ingest(bytes, items);
    return items;
}

// Appends to `items` without clearing it. A chunk may hold part of a frame or several frames, so
// one call can add no items or many.
void OpenAIResponsesStreamParser::ingest(std::string_view bytes, std::vector<Output>& items) {
    frames_.ingest(bytes,
                   [&](const SseFrameReader::Frame& frame) { dispatchFrame(frame.data, items); });
}

// Gives the frame reader its chance to hand over a last frame once the body has ended. It takes
// the same path as the others, so a terminal event in it still counts.
std::vector<OpenAIResponsesStreamParser::Output> OpenAIResponsesStreamParser::finish() {
    std::vector<Output> items;
    frames_.finish([&](const SseFrameReader::Frame& frame) { dispatchFrame(frame.data, items); });
    return items;
}

// Takes an event that is already parsed and so passes by the quick paths, which is why handle must
// deal with text deltas too.
std::vector<OpenAIResponsesStreamParser::Output> OpenAIResponsesStreamParser::handleEvent(
    const nlohmann::json& event) {
    std::vector<Output> items;
    handle(event, items);
    return items;
}

// Tries the narrowest reader first and the full JSON parse last, since text deltas make up the
// bulk of a typical stream. All three routes must do the same with a delta: add it to texts_ under
// its index and emit it.
void OpenAIResponsesStreamParser::dispatchFrame(std::string_view data, std::vector<Output>& items) {
    std::string_view payload = trimWhitespace(data);
    if (payload.empty() || payload == "[DONE]")
        return;
    // Has no value until readResponsesTextDelta returns true, so it must not be read on the other
    // paths.
    std::int64_t outputIndex;
    FastJson::Node delta;
    if (readResponsesTextDelta(payload, outputIndex, delta)) {
        if (!delta.raw.empty())
            items.push_back(textDelta(outputIndex, FastJson::decoded(delta)));
        return;
    }
    // Second try for a text delta that the shape reader did not accept. A missing output_index
    // counts as 0, as it does in handle.
    if (fast_.parse(payload) &&
        fast_.textEquals(fast_.root(), "type", "response.output_text.delta")) {
        const auto& root = fast_.root();
        const auto* delta = fast_.text(root, "delta");
        if (!delta || delta->raw.empty())
            return;
        items.push_back(
            textDelta(fast_.integer(root, "output_index").value_or(0), FastJson::decoded(*delta)));
        return;
    }
    // A payload that gives no JSON object is passed over, and the stream goes on.
    if (auto event = AnthropicStreamParser::jsonObject(payload))
        handle(*event, items);
}

OpenAIResponsesStreamParser::Output OpenAIResponsesStreamParser::textDelta(std::int64_t outputIndex,
                                                                           std::string delta) {
    // The text is recorded before the move; in the other order texts_ could miss it.
    texts_[outputIndex] += delta;
    return OutputText{std::move(delta)};
}

// An event without a type, or with one not listed here, changes nothing, so further event kinds do
// not disturb the stream. Text without an index falls back to 0, but call events need an index, as
// it ties a call's fragments together.
void OpenAIResponsesStreamParser::handle(const nlohmann::json& event, std::vector<Output>& items) {
    const std::string* type = textMember(event, "type");
    if (!type)
        return;

    if (*type == "response.output_text.delta") {
        const auto* delta = nonEmptyTextMember(event, "delta");
        if (!delta)
            return;
        texts_[integerMember(event, "output_index").value_or(0)] += *delta;
        items.push_back(OutputText{*delta});
    } else if (*type == "response.output_item.added") {
        auto index = integerMember(event, "output_index");
        const Json* item = objectMember(event, "item");
        const std::string* itemType = item ? textMember(*item, "type") : nullptr;
        if (!index || !itemType || *itemType != "function_call")
            return;
        if (auto call = pendingCall(*item)) {
            // The ID and name are copied out before the call is moved into pending_; after the
            // move they could be empty.
            items.push_back(OutputToolCallStarted{call->callID, call->name});
            pending_[*index] = std::move(*call);
        }
    } else if (*type == "response.function_call_arguments.delta") {
        const auto* delta = textMember(event, "delta");
        auto index = integerMember(event, "output_index");
        if (!delta || !index)
            return;
        // Fragments are joined in order of arrival: {"q": followed by "rain"} becomes
        // {"q":"rain"}. A fragment for an index that has no started call is dropped.
        if (auto it = pending_.find(*index); it != pending_.end())
            it->second.arguments += *delta;
    } else if (*type == "response.function_call_arguments.done") {
        auto index = integerMember(event, "output_index");
        if (!index)
            return;
        complete(*index, textMember(event, "arguments"), items);
    } else if (*type == "response.output_item.done") {
        auto index = integerMember(event, "output_index");
        const Json* item = objectMember(event, "item");
        const std::string* itemType = item ? textMember(*item, "type") : nullptr;
        if (!index || !itemType)
            return;
        if (*itemType == "message") {
            // Text that was already streamed for this index must not be emitted again, so the
            // finished item serves only when no delta brought any.
            if (auto it = texts_.find(*index); it != texts_.end() && !it->second.empty())
                return;
            std::string text = outputText(*item);
            if (text.empty())
                return;
            // Recorded as if it had been streamed, so that hasUsableOutput and assistantMessage
            // take it into account.
            texts_[*index] = text;
            items.push_back(OutputText{std::move(text)});
        } else if (*itemType == "function_call") {
            // Covers a call whose "added" event did not arrive or had no name. Such a call gives a
            // completed item with no started item before it.
            if (!pending_.contains(*index))
                if (auto call = pendingCall(*item))
                    pending_[*index] = std::move(*call);
            complete(*index, textMember(*item, "arguments"), items);
        }
    } else if (*type == "response.completed") {
        sawTerminalEvent_ = true;
        terminalOutputs(event, items);
    } else if (*type == "response.incomplete" || *type == "response.failed") {
        sawTerminalEvent_ = true;
        // Cut short inside a function call (for example at max_output_tokens): its arguments are
        // unfinished, so the call is never run and the turn fails naming it.
        if (*type == "response.incomplete") {
            // Calls stay in pending_ after completion, so an unfinished one is an index that
            // completed_ lacks. With several, the last one visited is named. This comes before the
            // test for usable output; otherwise earlier text would let the turn end as if it were
            // whole.
            std::string cut;
            for (const auto& [index, call] : pending_)
                if (!completed_.contains(index))
                    cut = call.name;
            if (!cut.empty()) {
                failure_ = "OpenAI /v1/responses stream ended incomplete (reason: " +
                           incompleteReason(event) + "); the unfinished " + cut +
                           " call was not run";
                return;
            }
        }
        // Text or a completed call is enough to close the stream in the ordinary way, even after
        // "response.failed". With neither, the reason is recorded and no done item is emitted.
        if (hasUsableOutput())
            terminalOutputs(event, items);
        else
            failure_ = failureReasonFromTerminal(event);
    } else if (*type == "error") {
        failure_ = failureReasonFromErrorEvent(event);
    }
}

// Both the "arguments.done" and the "output_item.done" event of a call lead here, and the first
// one wins. Without the check on completed_ the same call would be reported twice. An index with
// no pending call is ignored, as its name and ID are unknown.
void OpenAIResponsesStreamParser::complete(std::int64_t index,
                                           const std::string* authoritativeArguments,
                                           std::vector<Output>& items) {
    if (completed_.contains(index))
        return;
    auto pending = pending_.find(index);
    if (pending == pending_.end())
        return;
    // The full arguments from the event win over the gathered fragments, unless they are missing
    // or empty. If the chosen text is blank, "{}" is used, so a tool without parameters still gets
    // valid JSON.
    std::string arguments = authoritativeArguments && !authoritativeArguments->empty()
                                ? *authoritativeArguments
                                : pending->second.arguments;
    if (trimWhitespace(arguments).empty())
        arguments = "{}";
    AgentToolCall call{pending->second.callID, pending->second.name, std::move(arguments),
                       pending->second.callIDSynthesized};
    // completed_ takes a copy first, because the next line moves the call away.
    completed_.emplace(index, call);
    items.push_back(OutputToolCallCompleted{std::move(call)});
}

// Usage comes before the done item, which closes the sequence and is emitted even when no usage
// was reported.
void OpenAIResponsesStreamParser::terminalOutputs(const nlohmann::json& event,
                                                  std::vector<Output>& items) {
    if (const Json* response = objectMember(event, "response")) {
        if (const Json* usage = objectMember(*response, "usage")) {
            if (auto parsed = OpenAIResponsesAPI::parseUsage(*usage)) {
                reportedUsage_ = parsed;
                items.push_back(OutputUsage{*parsed});
            }
        }
    }
    // Built in place: GCC 12 at -O2 misreads a moved temporary of the empty alternative as
    // reading another alternative's uninitialised string.
    items.emplace_back(std::in_place_type<OutputDone>);
}

// An item without a name gives no call. Arguments already in the item become the start of the
// buffer that later fragments extend.
std::optional<OpenAIResponsesStreamParser::PendingCall> OpenAIResponsesStreamParser::pendingCall(
    const nlohmann::json& item) {
    const auto* name = nonEmptyTextMember(item, "name");
    if (!name)
        return std::nullopt;
    PendingCall call;
    call.name = *name;
    call.callID = OpenAIResponsesAPI::functionCallID(item, *name);
    call.callIDSynthesized = !OpenAIResponsesAPI::hasOwnFunctionCallID(item);
    if (const auto* arguments = textMember(item, "arguments"))
        call.arguments = *arguments;
    return call;
}

// Joins the "output_text" parts without a separator and skips other kinds of part; a missing
// content array gives an empty string.
std::string OpenAIResponsesStreamParser::outputText(const nlohmann::json& messageItem) {
    std::string text;
    const Json* content = arrayMember(messageItem, "content");
    if (!content)
        return text;
    for (const auto& part : *content) {
        const std::string* type = textMember(part, "type");
        if (!type || *type != "output_text")
            continue;
        if (const auto* partText = textMember(part, "text"))
            text += *partText;
    }
    return text;
}

std::string OpenAIResponsesStreamParser::incompleteReason(const nlohmann::json& event) {
    // Stands in for a missing response, so that the lookups below need no null check and end in
    // the default reason.
    static const Json empty = Json::object();
    const Json* response = objectMember(event, "response");
    if (!response)
        response = &empty;
    const Json* details = objectMember(*response, "incomplete_details");
    const Json* error = objectMember(*response, "error");
    if (const auto* r = details ? textMember(*details, "reason") : nullptr)
        return *r;
    if (const auto* m = error ? textMember(*error, "message") : nullptr)
        return *m;
    return "no reason given";
}

// The status comes from the response, else from the event type without its prefix, else it is
// "unknown".
std::string OpenAIResponsesStreamParser::failureReasonFromTerminal(const nlohmann::json& event) {
    const Json* response = objectMember(event, "response");
    std::string status;
    if (const auto* s = response ? textMember(*response, "status") : nullptr) {
        status = *s;
    } else if (const auto* type = textMember(event, "type")) {
        status = *type;
        // 9 is the length of "response.", so "response.failed" becomes "failed".
        for (auto pos = status.find("response."); pos != std::string::npos;
             pos = status.find("response."))
            status.erase(pos, 9);
    } else {
        status = "unknown";
    }
    return "OpenAI /v1/responses stream produced no usable output (status: " + status +
           ", reason: " + incompleteReason(event) + ")";
}

// Reads both a flat event and one that nests its fields in an "error" object, with the top level
// first; readChatReplyStream relies on the nested form. An error of type "server_error" with the
// message "Busy" and no code gives "server_error: Busy". Without a message the code stands alone.
std::string OpenAIResponsesStreamParser::failureReasonFromErrorEvent(const nlohmann::json& event) {
    const Json* error = objectMember(event, "error");
    std::string code = "error";
    if (const auto* c = textMember(event, "code"))
        code = *c;
    else if (const auto* ec = error ? textMember(*error, "code") : nullptr)
        code = *ec;
    else if (const auto* et = error ? textMember(*error, "type") : nullptr)
        code = *et;
    std::string message;
    if (const auto* m = textMember(event, "message"))
        message = *m;
    else if (const auto* em = error ? textMember(*error, "message") : nullptr)
        message = *em;
    return message.empty() ? code : code + ": " + message;
}

// A call that was started but not completed does not count, nor does an empty text entry.
bool OpenAIResponsesStreamParser::hasUsableOutput() const {
    if (!completed_.empty())
        return true;
    for (const auto& [index, text] : texts_)
        if (!text.empty())
            return true;
    return false;
}

// Rebuilds the turn from the gathered state: all text is joined into one string and the completed
// calls follow, so the interleaving of text and calls is not kept. Unfinished calls are left out.
AgentMessage OpenAIResponsesStreamParser::assistantMessage() const {
    std::string text;
    for (const auto& [index, part] : texts_)
        text += part;
    std::vector<AgentToolCall> calls;
    for (const auto& [index, call] : completed_)
        calls.push_back(call);
    return AgentMessage::assistantReply(std::move(text), std::move(calls));
}

}  // namespace velnor
