/*
 * Derives an agent's contact card from its name alone, with nothing stored, so the same name gives
 * the same card each time. The handle becomes the address, while the number comes from a hash of
 * the name.
 */
#include "core/agents/agent_contact.h"

#include <array>

#include "core/agents/agent_org_catalog.h"
#include "core/platform/text/text.h"

namespace velnor {

std::string AgentContactDirectory::handle(std::string_view agentName) {
    std::string dashed;
    // Works on whole graphemes judged by their first code point, so a letter keeps its combining
    // marks.
    for (const auto& character : text::graphemes(text::lowercased(agentName))) {
        const auto codePoints = text::toCodePoints(character);
        const bool keep =
            !codePoints.empty() && (text::isLetter(codePoints[0]) ||
                                    text::category(codePoints[0]) == text::Category::number);
        dashed += keep ? character : "-";
    }
    // Joining only the non-empty pieces drops dashes at the ends too: "R&D  Bot!" becomes
    // "r-d--bot-", then "r-d-bot".
    std::string out;
    std::size_t start = 0;
    while (start <= dashed.size()) {
        const auto end = dashed.find('-', start);
        const auto piece =
            dashed.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            out += (out.empty() ? "" : "-") + piece;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out.empty() ? "agent" : out;
}

std::string AgentContactDirectory::phone(std::string_view agentName) {
    static constexpr std::array<int, 18> areaCodes{212, 206, 303, 312, 404, 415, 424, 503, 512,
                                                   617, 615, 646, 720, 737, 828, 917, 919, 971};
    // The name is hashed as given, so a change of case can change the number but not the handle.
    const std::uint64_t h = fnv1a64(std::string(agentName) + "|velnor-agent-contact");
    const int area = areaCodes[h % areaCodes.size()];
    // A remainder of 7 gives 107, printed as 555-0107.
    const int line = static_cast<int>((h >> 8) % 100) + 100;
    return "+1 (" + std::to_string(area) + ") 555-0" + std::to_string(line);
}

AgentContact AgentContactDirectory::contact(std::string_view agentName) {
    const auto address = handle(agentName) + "@" + std::string(agentsHost);
    return {phone(agentName), address, address};
}

}  // namespace velnor
