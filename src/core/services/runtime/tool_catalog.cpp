/*
 * Answers two separate questions about an agent's tools from two separate sources. What a tool
 * looks like to the model, and whether running it reaches outside the workspace, comes from one
 * static table that specs and isSideEffectful both read through entries. Whether an agent's grants
 * allow a tool comes from the Composio connector map and never touches that table. A new tool
 * therefore needs its row here, and its capability, if it has one, has to come from the connector
 * map.
 */
#include "core/services/runtime/tool_catalog.h"

#include "core/models/composio_tool_map.h"

namespace velnor {

namespace {

// The argument schemas are composed by hand: their bytes go to the model as written, with no
// blanks and the keys in declaration order.
const char* const kDelegateSchema =
    R"json({"type":"object","properties":{"specialist":{"type":"string","enum":["research","delivery","qa","risk"]},)json"
    R"json("task":{"type":"string","description":"the sub-task for the specialist"}},"required":["specialist","task"]})json";
const char* const kWebSearchSchema =
    R"json({"type":"object","properties":{"query":{"type":"string"}},"required":["query"]})json";
const char* const kFetchUrlSchema =
    R"json({"type":"object","properties":{"url":{"type":"string"}},"required":["url"]})json";
// The empty required list lets the model call the tool with no arguments, so whatever runs it has
// to cope with an absent limit.
const char* const kReadChannelSchema =
    R"json({"type":"object","properties":{"limit":{"type":"integer","description":"how many recent messages"}},"required":[]})json";
const char* const kPostMessageSchema =
    R"json({"type":"object","properties":{"text":{"type":"string"}},"required":["text"]})json";
const char* const kDriveReadSchema =
    R"json({"type":"object","properties":{"query":{"type":"string","description":"file name or search query"}},"required":["query"]})json";
const char* const kCalendarCheckSchema =
    R"json({"type":"object","properties":{"timeMin":{"type":"string","description":"ISO 8601 window start"},)json"
    R"json("timeMax":{"type":"string","description":"ISO 8601 window end"},"maxResults":{"type":"integer"}},)json"
    R"json("required":["timeMin","timeMax"]})json";
// The window names here are time_min and time_max, while calendar_check spells them timeMin and
// timeMax. The model is shown each spelling as written, so renaming one means changing the code
// that reads that tool's arguments as well.
const char* const kCalendarFreeSlotsSchema =
    R"json({"type":"object","properties":{"time_min":{"type":"string","description":"ISO 8601 start"},)json"
    R"json("time_max":{"type":"string","description":"ISO 8601 end"}},"required":["time_min","time_max"]})json";
const char* const kConnectGoogleSchema =
    R"json({"type":"object","properties":{},"required":[]})json";
// Only the title and the start are required. A call may arrive without durationMinutes or
// attendees, and the schema states no default for either.
const char* const kCreateScheduleSchema =
    R"json({"type":"object","properties":{"title":{"type":"string"},"startISO":{"type":"string"},)json"
    R"json("durationMinutes":{"type":"integer"},"attendees":{"type":"array","items":{"type":"string"}}},)json"
    R"json("required":["title","startISO"]})json";
const char* const kSendMessageSchema =
    R"json({"type":"object","properties":{"to":{"type":"string","description":"recipient address (phone number or email)"},)json"
    R"json("body":{"type":"string","description":"message text"}},"required":["to","body"]})json";
const char* const kGenerateBriefingSchema =
    R"json({"type":"object","properties":{"scope":{"type":"string","description":"e.g. today, this-week"}},"required":[]})json";

}  // namespace

// The table is a function-local static, so the first call builds it, concurrent first calls wait
// for that one build, and later calls return the same map. References into it stay good until
// static destruction at program exit. The transparent std::less<> comparator lets find take a
// string_view without building a std::string first.
const std::map<std::string, ToolCatalog::Entry, std::less<>>& ToolCatalog::entries() {
    static const auto table = [] {
        std::map<std::string, Entry, std::less<>> t;
        // Tool names must be unique: emplace keeps the row already present, so a second add under
        // the same name would be dropped without an error.
        auto add = [&](const char* name, const char* description, const char* schema,
                       bool sideEffectful) {
            t.emplace(name, Entry{ToolSpec{name, description, schema}, sideEffectful});
        };
        add("delegate_to_specialist",
            "Delegate a sub-task to a specialist agent and get its result. In-process; not an "
            "external side "
            "effect.",
            kDelegateSchema, false);
        add("web_search", "Search the web for current information.", kWebSearchSchema, false);
        add("fetch_url", "Fetch and read the text content of a URL.", kFetchUrlSchema, false);
        add("read_channel", "Read recent messages from the current channel for context.",
            kReadChannelSchema, false);
        // Marked false because the text stays in the current channel. Compare send_message, whose
        // recipient is outside the workspace and which is marked true.
        add("post_message", "Post a message to the current channel (the agent's own output).",
            kPostMessageSchema, false);
        add("drive_read", "Read a document or file from the connected Google Drive.",
            kDriveReadSchema, false);
        add("calendar_check",
            "List events on the calendar of the person you are talking with, for a time window. "
            "Read-only. Use "
            "to answer 'am I busy', 'what's on my day'.",
            kCalendarCheckSchema, false);
        add("calendar_free_slots",
            "Find free/busy information on the calendar of the person you are talking with. "
            "Read-only.",
            kCalendarFreeSlotsSchema, false);
        add("connect_google",
            "Get a personal Google sign-in link for the person you are talking with, so they can "
            "connect THEIR "
            "Google Calendar. Text them the returned link. If already connected, says so.",
            kConnectGoogleSchema, false);
        // The flag is separate from the wording: the model reads that this is an outbound action
        // in the description, while code learns it from the true at the end. Keep the two in step
        // when editing a row.
        add("create_schedule",
            "Create a calendar event. This performs an outbound action on the user's behalf.",
            kCreateScheduleSchema, true);
        add("send_message",
            "Send an outbound message (SMS or email) to a recipient outside this workspace. This "
            "performs an "
            "outbound action on the user's behalf.",
            kSendMessageSchema, true);
        add("generate_briefing", "Generate a daily briefing from connected sources.",
            kGenerateBriefingSchema, false);
        return t;
    }();
    return table;
}

// Each hit is copied, so the caller owns the result and may alter it without touching the table.
// For example, {"web_search", "no_such_tool", "fetch_url"} yields fetch_url and then web_search,
// and an empty set yields an empty vector.
std::vector<ToolSpec> ToolCatalog::specs(const std::set<std::string>& names) {
    std::vector<ToolSpec> result;
    for (const auto& name : names) {  // a std::set iterates in ascending order
        if (auto it = entries().find(name); it != entries().end())
            result.push_back(it->second.spec);
    }
    return result;
}

bool ToolCatalog::isSideEffectful(std::string_view name) {
    auto it = entries().find(name);
    // The end test must come first, as it keeps the iterator from being dereferenced on a miss. So
    // "post_message" gives false, "send_message" gives true, and a misspelt "send_mesage" also
    // gives true.
    return it == entries().end() || it->second.sideEffectful;
}

std::optional<std::string> requiredCapability(std::string_view toolName) {
    return ComposioToolMap::capabilityID(toolName, {});
}

// The capability is read only after the test that there is one. With no grants at all, a tool that
// needs no capability still passes. A yes here does not mean the catalogue holds the tool, since
// the name is never looked up there.
bool isToolGranted(std::string_view toolName, const std::set<std::string>& grantedCapabilities) {
    auto capability = requiredCapability(toolName);
    return !capability || grantedCapabilities.count(*capability) > 0;
}

}  // namespace velnor
