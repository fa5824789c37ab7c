#include "core/services/messaging/sender_address_normalizer.h"

#include "core/platform/text/text.h"

namespace velnor {

std::string SenderAddressNormalizer::normalize(std::string_view address) {
    const std::string trimmed = text::trimmed(address);
    if (trimmed.find('@') != std::string::npos)
        return text::lowercased(trimmed);

    std::u32string digits;
    for (const char32_t c : text::toCodePoints(trimmed))
        if (text::category(c) == text::Category::number)
            digits.push_back(c);
    if (digits.empty())
        return text::lowercased(trimmed);
    if (digits.size() == 11 && digits.front() == U'1')
        digits.erase(0, 1);
    return text::fromCodePoints(digits);
}

}  // namespace velnor
