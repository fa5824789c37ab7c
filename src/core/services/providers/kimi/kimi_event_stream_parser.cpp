/*
 * Reads a streamed chat completion one line at a time and keeps the state that spans lines:
 * tool-call fragments, the latest finish reason, the end mark and a server error. Each payload is
 * first offered to a fast reader that avoids building a JSON document, and what that reader
 * declines goes through a full parse. Text, reasoning and usage come back from ingest() at once,
 * while tool calls and the finish reason are held until finish(). The caller should feed lines
 * until sawDone(), check streamError(), and only then call finish().
 */
#include "core/services/providers/kimi/kimi_event_stream_parser.h"

#include "core/platform/text/ascii.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/common/stream_event_shapes.h"

namespace velnor {

using namespace providers;

// Called for the payload and again for its first choice, as usage is accepted in either place.
// Usage that is missing or does not parse adds no event.
void KimiEventStreamParser::emitUsage(const nlohmann::json& object,
                                      std::vector<AgentEvent>& events) const {
    if (const Json* usage = objectMember(object, "usage"))
        if (auto parsed = ChatUsage::parse(*usage))
            events.push_back(AgentEventUsage{*parsed});
}

// Content chunks are nearly every line of a reply: read them without building a JSON document.
// Chunks with usage or tool-call fragments go to the full reader.
bool KimiEventStreamParser::ingestFast(std::string_view payload, std::vector<AgentEvent>& events) {
    FastJson::Node content;
    std::int64_t choiceIndex = 0;  // the chunk's one choice is its first, whatever its index
    if (readChatContentChunk(payload, choiceIndex, content)) {
        // An empty content string is still a handled chunk: it yields no event but returns true.
        if (!content.raw.empty())
            events.push_back(AgentEventText{FastJson::decoded(content)});
        return true;
    }
    if (!fast_.parse(payload))
        return false;
    const auto& root = fast_.root();
    if (root.kind != FastJson::Kind::object || fast_.member(root, "usage"))
        return false;
    const auto* choices = fast_.member(root, "choices");
    // A payload without a choices array, such as {"error": {...}}, is declined here and so reaches
    // the full reader, where errors are looked for.
    if (!choices || choices->kind != FastJson::Kind::array)
        return false;
    if (fast_.childCount(*choices) == 0)
        return false;
    for (std::size_t i = 0, n = fast_.childCount(*choices); i < n; ++i)
        if (fast_.child(*choices, i)->kind != FastJson::Kind::object)
            return false;
    const auto* choice = fast_.child(*choices, 0);
    if (fast_.member(*choice, "usage"))
        return false;
    if (const auto* delta = fast_.member(*choice, "delta");
        delta && delta->kind == FastJson::Kind::object) {
        // Fragments are fed to the assembler only by the full reader. The check precedes the
        // reasoning event below, which that reader emits as well.
        if (fast_.member(*delta, "tool_calls"))
            return false;
        if (const auto* reasoning = fast_.text(*delta, "reasoning_content");
            reasoning && !reasoning->raw.empty())
            events.push_back(AgentEventReasoning{FastJson::decoded(*reasoning)});
        const auto* content = fast_.text(*delta, "content");
        // A model that declines says so in "refusal" instead: that is its answer.
        if (!content || content->raw.empty())
            content = fast_.text(*delta, "refusal");
        if (content && !content->raw.empty())
            events.push_back(AgentEventText{FastJson::decoded(*content)});
    }
    // Outside the delta block, so a closing chunk without a usable delta still delivers its
    // reason. A later reason replaces an earlier one.
    if (const auto* reason = fast_.text(*choice, "finish_reason"))
        finishReason_ = FastJson::decoded(*reason);
    return true;
}

// Lines that do not start with "data:" are ignored, which covers blank lines and the other
// event-stream fields. The blank after the colon is optional: "data: [DONE]" and "data:[DONE]"
// both give the payload "[DONE]".
std::vector<AgentEvent> KimiEventStreamParser::ingest(std::string_view line) {
    std::vector<AgentEvent> events;
    if (sawDone_ || !line.starts_with("data:"))
        return events;
    std::string_view payload = text::trimBlanks(line.substr(5));
    if (payload.empty())
        return events;
    if (payload == "[DONE]") {
        sawDone_ = true;
        return events;
    }
    if (ingestFast(payload, events))
        return events;
    auto object = parseJsonObject(payload);
    if (!object)
        return events;
    // An "error" member that is null does not count as an error.
    if (const auto error = object->find("error"); error != object->end() && !error->is_null()) {
        // The server gave up inside the stream: nothing after it counts.
        std::string message = error->is_string() ? error->get<std::string>() : std::string();
        // For {"error": {"message": "slow down", "type": "rate_limit_error"}} the message becomes
        // "slow down" and the rate-limit flag is set. An error given as a plain string is itself
        // the message and leaves the flag false.
        if (const Json* details = objectMember(*object, "error")) {
            if (const auto* text = textMember(*details, "message"))
                message = *text;
            const auto* type = textMember(*details, "type");
            const auto* code = textMember(*details, "code");
            const auto names = [](const std::string* value) {
                return value &&
                       text::asciiLowercased(*value).find("rate_limit") != std::string::npos;
            };
            streamErrorIsRateLimit_ = names(type) || names(code);
        }
        // An error without a message keeps the whole payload, so the failure is not reported with
        // an empty text.
        streamError_ = message.empty() ? std::string(payload) : message;
        sawDone_ = true;  // no later line is read
        return events;
    }
    // Comes before the check of the choices, so a chunk that carries usage and an empty choices
    // array is still counted.
    emitUsage(*object, events);
    const Json* choices = arrayMember(*object, "choices");
    if (!choices || choices->empty() || !isArrayOfObjects(*choices))
        return events;
    const Json& choice = choices->front();
    emitUsage(choice, events);
    if (const Json* delta = objectMember(choice, "delta")) {
        if (const auto* reasoning = nonEmptyTextMember(*delta, "reasoning_content"))
            events.push_back(AgentEventReasoning{*reasoning});
        if (const auto* content = nonEmptyTextMember(*delta, "content"))
            events.push_back(AgentEventText{*content});
        else if (const auto* refusal = nonEmptyTextMember(*delta, "refusal"))
            events.push_back(AgentEventText{*refusal});
        // Fragments only accumulate here and yield no event, because the arguments of a call may
        // be spread over many chunks.
        if (const Json* calls = arrayMember(*delta, "tool_calls");
            calls && isArrayOfObjects(*calls))
            assembler_.ingest(*calls);
    }
    if (const auto* reason = textMember(choice, "finish_reason"))
        finishReason_ = *reason;
    return events;
}

std::vector<AgentEvent> KimiEventStreamParser::finish() const {
    std::vector<AgentEvent> events;
    for (auto& call : assembler_.finish())
        events.push_back(AgentEventToolCall{std::move(call)});
    // A stream that named no finish reason is reported as "stop". With two assembled calls the
    // result is three events, this one last.
    events.push_back(AgentEventFinished{finishReason_.value_or("stop")});
    return events;
}

}  // namespace velnor
