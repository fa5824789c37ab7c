#include "core/models/environment_policy.h"

#include "core/platform/text/text.h"

namespace velnor {

namespace {

constexpr std::size_t kMaxIdentifierCharacters = 48;

}  // namespace

std::string RuntimeDataMode::environmentID() const {
    switch (kind) {
        case Kind::production:
        case Kind::staging:
            return id;
        case Kind::qaFixtures:
            return "qa-" + id;
        case Kind::localDevelopment:
            return "dev-" + id;
        case Kind::unitTest:
            return "test-" + id;
    }
    return id;
}

std::string EnvironmentPolicy::sanitizedIdentifier(std::string_view raw) {
    std::string result;
    std::size_t count = 0;
    for (const auto& character : text::graphemes(text::lowercased(raw))) {
        if (count == kMaxIdentifierCharacters)
            break;
        const auto codePoints = text::toCodePoints(character);
        const bool keep =
            !codePoints.empty() && (text::isLetter(codePoints.front()) ||
                                    text::category(codePoints.front()) == text::Category::number ||
                                    text::isDigit(codePoints.front()));
        result += keep ? character : std::string("-");
        ++count;
    }
    return result;
}

}  // namespace velnor
