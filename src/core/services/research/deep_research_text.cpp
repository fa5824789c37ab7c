#include "core/services/research/deep_research_text.h"

#include "core/platform/text/text.h"

namespace velnor {

namespace {

constexpr std::string_view emDash = "\xE2\x80\x94";

bool isQueryEdge(std::string_view rest) {
    return rest.starts_with(':') || rest.starts_with(',') || rest.starts_with(' ') ||
           rest.starts_with(emDash);
}

bool endsWithQueryEdge(std::string_view rest) {
    return rest.ends_with(':') || rest.ends_with(',') || rest.ends_with(' ') ||
           rest.ends_with(emDash);
}

std::string_view trimQueryEdges(std::string_view rest) {
    for (;;) {
        if (isQueryEdge(rest))
            rest.remove_prefix(rest.starts_with(emDash) ? emDash.size() : 1);
        else if (endsWithQueryEdge(rest))
            rest.remove_suffix(rest.ends_with(emDash) ? emDash.size() : 1);
        else
            return rest;
    }
}

// A text that merely starts with the words (deep researchers) asks for nothing.
bool continuesWord(std::string_view rest) {
    if (rest.empty())
        return false;
    const auto first = text::toCodePoints(text::prefixGraphemes(rest, 1));
    if (first.empty())
        return false;
    return text::isLetter(first.front()) || text::category(first.front()) == text::Category::number;
}

std::string withMarker(std::string piece) {
    return piece + "\n\n" + std::string(DeepResearchReport::truncationMarker);
}

}  // namespace

std::optional<std::string> DeepResearchTrigger::query(std::string_view messageText) {
    const std::string trimmedText = text::trimmed(messageText);
    const std::string lower = text::lowercased(trimmedText);
    for (std::string_view trigger : triggers) {
        if (!lower.starts_with(trigger))
            continue;
        const auto characters = text::graphemes(trimmedText);
        const std::size_t skip = text::graphemeCount(trigger);
        std::string rest;
        for (std::size_t i = skip; i < characters.size(); ++i)
            rest += characters[i];
        if (!trigger.starts_with('/') && continuesWord(rest))
            return std::nullopt;
        return text::trimmed(trimQueryEdges(rest));
    }
    return std::nullopt;
}

std::vector<std::string> DeepResearchReport::chunk(std::string_view report) {
    std::vector<std::string> paragraphs;
    for (std::size_t start = 0;;) {
        const auto end = report.find("\n\n", start);
        if (end == std::string_view::npos) {
            paragraphs.emplace_back(report.substr(start));
            break;
        }
        paragraphs.emplace_back(report.substr(start, end - start));
        start = end + 2;
    }

    std::vector<std::string> pieces;
    std::string current;
    for (auto& paragraph : paragraphs) {
        std::string candidate = current.empty() ? paragraph : current + "\n\n" + paragraph;
        if (text::graphemeCount(candidate) <= maxChunkLength) {
            current = std::move(candidate);
            continue;
        }
        if (!current.empty())
            pieces.push_back(std::move(current));
        current = std::move(paragraph);
        // A paragraph longer than a piece loses its rest; the marker says so. Nothing can join a
        // piece this full, so the next paragraph closes it.
        if (text::graphemeCount(current) > maxChunkLength)
            current = withMarker(text::prefixGraphemes(current, maxChunkLength));
    }
    if (!current.empty())
        pieces.push_back(std::move(current));

    if (pieces.size() > maxChunks) {
        pieces.resize(maxChunks);
        if (!pieces.back().ends_with(truncationMarker))
            pieces.back() = withMarker(std::move(pieces.back()));
    }
    return pieces;
}

}  // namespace velnor
