/*
 * Builds one-line summaries for tool calls and keeps a list of run events. Arguments that parse as
 * a JSON object become "key: value" pairs, each value shortened or masked by itself; other text is
 * shortened as a whole. The recorder's methods share one mutex, so one thread can emit while
 * another reads copies.
 */
#include "core/services/runtime/agent_activity_event.h"

#include <nlohmann/json.hpp>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

constexpr std::size_t kSummaryLength = 48;  // user-perceived characters
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kMask = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

// Blanks here are white space other than line breaks.
std::string trimBlanks(std::string_view text) {
    // Working on code points removes a multi-byte blank whole, never part of its bytes.
    auto points = text::toCodePoints(text);
    std::size_t begin = 0, end = points.size();
    auto isBlank = [](char32_t c) { return text::isWhitespace(c) && !text::isNewline(c); };
    while (begin < end && isBlank(points[begin]))
        ++begin;
    while (end > begin && isBlank(points[end - 1]))
        --end;
    return text::fromCodePoints(std::u32string_view(points).substr(begin, end - begin));
}

std::string plainSummary(std::string_view input) {
    std::string oneLine(input);
    // Done before trimming: line breaks at the ends become spaces, which trimBlanks removes, while
    // real line breaks would stop it.
    for (auto& c : oneLine)
        if (c == '\n')
            c = ' ';
    auto trimmed = trimBlanks(oneLine);
    if (text::graphemeCount(trimmed) <= kSummaryLength)
        return trimmed;
    // A text of 60 characters comes out as its first 48 plus the ellipsis; one of exactly 48 is
    // returned whole above.
    return text::prefixGraphemes(trimmed, kSummaryLength) + std::string(kEllipsis);
}

// Matches anywhere in the key and ignores case, so "accessToken" is masked, and so is "author"
// because it contains "auth".
bool looksSecret(const std::string& key) {
    const auto lower = text::lowercased(key);
    for (std::string_view marker : {"token", "key", "secret", "password", "auth"})
        if (lower.find(marker) != std::string::npos)
            return true;
    return false;
}

std::string valueText(const nlohmann::json& value) {
    if (value.is_string())
        return value.get<std::string>();
    // With the replace handler, invalid UTF-8 is substituted instead of making dump throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string AgentActivityEvent::displaySummaryForArguments(std::string_view arguments) {
    const auto trimmed = text::trimmed(arguments);
    if (trimmed.empty() || trimmed == "{}")
        return {};
    auto parsed = nlohmann::json::parse(trimmed, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return plainSummary(trimmed);
    std::string summary;
    for (const auto& [key, value] : parsed.items()) {  // nlohmann orders object keys ascending
        if (!summary.empty())
            summary += ", ";
        summary += key;
        summary += ": ";
        summary += looksSecret(key) ? std::string(kMask) : plainSummary(valueText(value));
    }
    return summary;
}

std::string AgentActivityEvent::displaySummaryForResult(std::string_view result) {
    return plainSummary(result);
}

void AgentActivityRecorder::emit(const AgentActivityEvent& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

std::vector<AgentActivityEvent> AgentActivityRecorder::events() const {
    std::lock_guard lock(mutex_);
    // Copied while the lock is held, so later emits don't change what the caller iterates over.
    return events_;
}

std::vector<std::string> AgentActivityRecorder::toolNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& event : events_)
        if (const auto* started = std::get_if<AgentActivityEvent::ToolStarted>(&event.value))
            names.push_back(started->name);
    return names;
}

}  // namespace velnor
