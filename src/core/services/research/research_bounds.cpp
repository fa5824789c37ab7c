#include "core/services/research/research_bounds.h"

#include <chrono>
#include <cstdio>

#include "core/platform/text/utf8_sequence.h"

namespace velnor {

namespace {

// Calls f(scalar) for every scalar until f returns true; a malformed byte is one U+FFFD.
template <typename F>
bool anyScalar(std::string_view text, F&& f) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t scalar;
        if (lead < 0x80) {
            scalar = lead;
            i += 1;
        } else if (const std::size_t length = utf8SequenceLength(text, i); length == 0) {
            scalar = 0xFFFD;
            i += 1;
        } else {
            scalar = lead & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k)
                scalar = (scalar << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += length;
        }
        if (f(scalar))
            return true;
    }
    return false;
}

}  // namespace

std::int64_t researchScalarCount(std::string_view text) {
    std::int64_t count = 0;
    anyScalar(text, [&](char32_t) {
        ++count;
        return false;
    });
    return count;
}

bool ResearchTextBound::admits(std::string_view text) const {
    const std::int64_t scalars = researchScalarCount(text);
    if (scalars < minimumCodePoints || scalars > maximumCodePoints)
        return false;
    return static_cast<std::int64_t>(text.size()) <= maximumUTF8Bytes;
}

bool ResearchScalarPolicy::isForbidden(char32_t s) {
    if (s < 0x20 || (s >= 0x7F && s <= 0x9F))
        return true;
    switch (s) {
        // Bidirectional controls.
        case 0x200E:
        case 0x200F:
        case 0x061C:
        case 0x202A:
        case 0x202B:
        case 0x202C:
        case 0x202D:
        case 0x202E:
        case 0x2066:
        case 0x2067:
        case 0x2068:
        case 0x2069:
        // Zero-width scalars.
        case 0x200B:
        case 0x200C:
        case 0x200D:
        case 0xFEFF:
            return true;
        default:
            return false;
    }
}

bool ResearchScalarPolicy::containsForbidden(std::string_view text) {
    return anyScalar(text, [](char32_t s) { return isForbidden(s); });
}

std::string ResearchTimestampFormat::string(Timestamp t) {
    using namespace std::chrono;
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{t - day};
    // Room for the widest values the compiler can prove; the real text is 24 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(time.hours().count()),
                  static_cast<long long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()),
                  static_cast<long long>(time.subseconds().count()));
    return buffer;
}

bool ResearchTimestampFormat::isValid(std::string_view text) {
    // 24 scalars that are all ASCII are 24 bytes; any non-ASCII byte fails a position test below.
    if (text.size() != 24)
        return false;
    static constexpr std::array<int, 17> kDigits{0,  1,  2,  3,  5,  6,  8,  9, 11,
                                                 12, 14, 15, 17, 18, 20, 21, 22};
    for (const int at : kDigits)
        if (text[at] < '0' || text[at] > '9')
            return false;
    return text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
           text[16] == ':' && text[19] == '.' && text[23] == 'Z';
}

ResearchValidationError::ResearchValidationError(Kind kind, std::string field)
    : Error(std::string("research.") + std::string(enumName(kind)), std::string()),
      kind_(kind),
      field_(std::move(field)) {}

const char* ResearchValidationError::what() const noexcept { return code().c_str(); }

}  // namespace velnor
