#pragma once

#include <string>
#include <string_view>

namespace velnor {

// The one form in which outside addresses (phone numbers, e-mail addresses, other handles) are
// stored and compared. Applied to its own output it gives the same text again.
struct SenderAddressNormalizer {
    // Trims white space and line breaks. Text with "@" is lower-cased. Otherwise the numeric
    // characters are kept, in order: none kept gives the trimmed text lower-cased; eleven digits
    // starting with "1" (a North American number with its country code) drop that "1"; any other
    // number is kept whole. Cutting longer numbers to their last ten digits would make
    // +44 20 7946 0958 and +1 207 946 0958 one person, so they are never cut.
    static std::string normalize(std::string_view address);
};

}  // namespace velnor
