/*
 * Builds usage records for a cloned template by walking its channels in order and turning each
 * agent-written message into one run. The walk in runs() hands message, author and channel to
 * record(), which takes the duration from workedSeconds() where the label yields one and otherwise
 * derives it from the text length and a hash. That hash also picks the prompt size and the
 * outcome, and secondsText() supplies the time inside the hashed string, so changing its format
 * changes the figures. Sorting comes last, once every channel has been read.
 */
#include "core/services/templates/template_usage_seeder.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/models/stable_identifiers.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Multiplies without signed overflow, which would be undefined: a result too large becomes kMax,
// and one too small the least value.
std::int64_t saturatingProduct(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : kMax;
    return out;
}

// The run id is random, while the figures depend on author name, channel name, time, grapheme
// count and label, so equal inputs give equal figures.
AgentRunRecord record(const WorkspaceMessage& message, const WorkspaceMember& author,
                      const WorkspaceChannel& channel) {
    const auto n = static_cast<std::int64_t>(text::graphemeCount(message.text));
    const std::string seedText = author.name + "|" + channel.name + "|" +
                                 TemplateUsageSeeder::secondsText(message.timestamp) + "|" +
                                 std::to_string(n);
    const std::uint64_t s = stableSeed(seedText);
    std::int64_t duration = 0;
    if (const auto worked = TemplateUsageSeeder::workedSeconds(message.workedDuration)) {
        duration = *worked;
    } else {
        // With n = 120 and s % 40 = 25 this is 20 + 25 = 45 seconds; short texts are raised to 8
        // and long ones held to 900.
        duration = std::clamp<std::int64_t>(n / 6 + static_cast<std::int64_t>(s % 40), 8, 900);
    }
    const std::int64_t completion = n >= 4 ? n / 4 : 1;
    const std::int64_t prompt =
        saturatingProduct(completion, static_cast<std::int64_t>((s >> 8) % 6 + 3));
    // Of the hundred buckets, 0 to 79 complete, 80 to 92 are cancelled and 93 to 99 fail.
    const auto bucket = s % 100;
    const auto status = bucket < 80   ? AgentRunRecord::Status::completed
                        : bucket < 93 ? AgentRunRecord::Status::cancelled
                                      : AgentRunRecord::Status::failed;
    // A saturated duration would move the start out of the calendar; the run then starts at the
    // earliest instant the record can hold.
    const auto ms = static_cast<std::uint64_t>(millisSinceEpoch(message.timestamp));
    // Unsigned arithmetic gives the milliseconds between the earliest representable instant and
    // the message without overflow; at time 0 that is 2^63.
    const auto distance = ms - static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min());
    const auto back = static_cast<std::int64_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(std::max<std::int64_t>(duration, 0)), distance / 1000));
    return AgentRunRecord(Uuid::random(), author.name, channel.id, channel.name,
                          message.timestamp - std::chrono::seconds(back), duration, prompt,
                          completion, status);
}

}  // namespace

std::vector<AgentRunRecord> TemplateUsageSeeder::runs(
    const MaterializedTemplateWorkspace& workspace) {
    std::vector<AgentRunRecord> out;
    for (const auto& channel : workspace.channels) {
        const auto it = workspace.messagesByChannel.find(channel.id);
        if (it == workspace.messagesByChannel.end())
            continue;
        for (const auto& message : it->second)
            if (message.author && message.author->isAgent)
                out.push_back(record(message, *message.author, channel));
    }
    std::ranges::stable_sort(out, {}, &AgentRunRecord::startedAt);
    return out;
}

std::optional<std::int64_t> TemplateUsageSeeder::workedSeconds(
    const std::optional<std::string>& label) {
    if (!label)
        return std::nullopt;
    const std::string lower = text::lowercased(*label);
    std::optional<std::int64_t> first;
    const std::u32string points = text::toCodePoints(lower);
    std::size_t i = 0;
    while (i < points.size() && !first) {
        if (!text::isDigit(points[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        bool ascii = true;
        while (j < points.size() && text::isDigit(points[j])) {
            ascii = ascii && points[j] >= U'0' && points[j] <= U'9';
            ++j;
        }
        // A run with a non-ASCII digit, or one too large for 64 bits, is passed over whole and the
        // next run is tried.
        if (ascii) {
            std::string digits;
            for (std::size_t k = i; k < j; ++k)
                digits.push_back(static_cast<char>(points[k]));
            std::int64_t value = 0;
            const auto [ptr, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (ec == std::errc() && ptr == digits.data() + digits.size())
                first = value;
        }
        i = j;
    }
    if (!first)
        return std::nullopt;
    // Hours are tested first, so "1 hour 30 minutes" gives 1 * 3600 = 3600.
    if (lower.find("hour") != std::string::npos)
        return saturatingProduct(*first, 3600);
    if (lower.find("minute") != std::string::npos)
        return saturatingProduct(*first, 60);
    return first;
}

std::string TemplateUsageSeeder::secondsText(Timestamp timestamp) {
    const double seconds = static_cast<double>(millisSinceEpoch(timestamp)) / 1000.0;
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    std::string out(buffer, ec == std::errc() ? end : buffer);
    // to_chars writes a whole number without a point, so 86400 needs the suffix.
    if (out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

}  // namespace velnor
