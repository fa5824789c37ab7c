/*
 * Checks and normalises a single invite address, splits longer text into candidate addresses,
 * masks an address, and makes idempotency keys. normalize() runs its checks in a fixed order and
 * returns the first failure, so later checks rely on what earlier ones ruled out. split()
 * validates nothing, and its pieces can still fail normalize().
 */
#include "core/tenancy/invite_email_normalizer.h"

#include <algorithm>

#include "core/platform/crypto/uuid.h"
#include "core/platform/text/text.h"

namespace velnor {
namespace InviteEmailNormalizer {
namespace {

// Invisible formatting characters that could disguise an address.
bool isForbiddenInvisible(char32_t c) {
    static constexpr std::array<char32_t, 15> kForbidden{0x200B, 0x200C, 0x200D, 0x200E, 0x200F,
                                                         0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
                                                         0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF};
    return std::find(kForbidden.begin(), kForbidden.end(), c) != kForbidden.end();
}

bool isUnsafe(char32_t c) {
    // Beyond the invisible characters this covers the C0 controls, DEL and the C1 controls.
    return isForbiddenInvisible(c) || c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

Result fail(Failure failure) {
    return Result{failure};
}

}  // namespace

Result normalize(std::string_view raw) {
    // Trimming comes first, so blanks around the address neither count towards the length nor fail
    // the character checks below.
    const std::string trimmed = text::trimmed(raw);
    if (trimmed.empty())
        return fail(Failure::empty);
    if (text::graphemeCount(trimmed) > maximumLength)
        return fail(Failure::tooLong);
    for (const char32_t c : text::toCodePoints(trimmed)) {
        // Tested before white space, which decides the failure reported: a tab inside the address
        // is below 0x20 and gives unsafeCharacters, an inner space gives malformed.
        if (isUnsafe(c))
            return fail(Failure::unsafeCharacters);
        if (text::isWhitespace(c))
            return fail(Failure::malformed);
    }
    const auto at = trimmed.find('@');
    if (at == std::string::npos)
        return fail(Failure::missingAt);
    if (trimmed.find('@', at + 1) != std::string::npos)
        return fail(Failure::malformed);
    const std::string_view local = std::string_view(trimmed).substr(0, at);
    const std::string_view domain = std::string_view(trimmed).substr(at + 1);
    if (local.empty())
        return fail(Failure::malformed);
    if (text::graphemeCount(local) > maximumLocalLength)
        return fail(Failure::tooLong);
    if (domain.empty())
        return fail(Failure::malformed);
    // front() and back() need the non-empty domain established just above.
    if (domain.find('.') == std::string_view::npos || domain.front() == '.' || domain.back() == '.')
        return fail(Failure::malformed);
    if (domain.find("..") != std::string_view::npos || domain.front() == '-' ||
        domain.back() == '-')
        return fail(Failure::malformed);
    // The last label (no empty pieces remain after the checks above).
    const std::string_view lastLabel = domain.substr(domain.rfind('.') + 1);
    if (text::graphemeCount(lastLabel) < 2)
        return fail(Failure::malformed);
    if (trimmed.find_first_of("<>,;:\\\"[]()") != std::string::npos)
        return fail(Failure::malformed);
    return Result{text::nfc(text::lowercased(local) + "@" + text::lowercased(domain))};
}

std::vector<std::string> split(std::string_view input) {
    std::vector<std::string> pieces;
    std::u32string current;
    auto flush = [&] {
        // Neighbouring separators yield no empty pieces: in "a, b" the comma flushes "a" and the
        // space then finds nothing to add.
        if (!current.empty())
            pieces.push_back(text::fromCodePoints(current));
        current.clear();
    };
    for (const char32_t c : text::toCodePoints(input)) {
        if (c == U',' || c == U';' || text::isWhitespace(c) || text::isNewline(c) ||
            (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
            flush();
        else
            current.push_back(c);
    }
    // The last piece usually has no separator behind it and would be lost without this.
    flush();
    return pieces;
}

std::string mask(std::string_view email) {
    const auto at = email.find('@');
    if (at == std::string_view::npos)
        return "***";
    const std::string first = text::prefixGraphemes(email.substr(0, at), 1);
    return first + "***@" + std::string(email.substr(at + 1));
}

}  // namespace InviteEmailNormalizer

namespace InviteIdempotencyKey {
// Each call draws a new random value, so a retry that should count as the same request must reuse
// the key it already has.
std::string make() {
    return "inv_" + Uuid::random().compactHex(/*upperCase=*/false);
}
}  // namespace InviteIdempotencyKey

}  // namespace velnor
