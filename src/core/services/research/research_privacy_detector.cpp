/*
 * Searches a text for the shapes of credentials, private hosts and personal or technical
 * identifiers, and reports the stage and reason of the first hit, or nothing. classifyIntrinsic
 * lowercases the text once and passes the original or the lowered copy to small scanners,
 * depending on whether case matters to them. classifyWorkspaceScoped then looks for the
 * workspace's own identifiers, which ResearchWorkspaceIdentifiers has already trimmed and
 * lowercased; classify joins the two in that order. The scanners keep no state between calls and
 * mostly work on bytes, decoding UTF-8 only where a letter outside ASCII makes a difference.
 */
#include "core/services/research/research_privacy_detector.h"

#include <algorithm>
#include <vector>

#include "core/platform/text/text.h"
#include "core/platform/text/utf8_sequence.h"
#include "core/services/research/research_bounds.h"
#include "core/services/research/research_privacy_tables.h"

namespace velnor {

namespace {

namespace T = ResearchPrivacyTables;
using R = ResearchPrivacyReason;

// Plain range tests do not depend on the locale, and bytes of multi-byte UTF-8 sequences fail them
// whether char is signed or not.
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiAlnum(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c);
}
bool isHex(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// ASCII letters, digits, "_" and "-": the alphabet of base64url tokens.
bool isTokenChar(char c) {
    return isAsciiAlnum(c) || c == '_' || c == '-';
}

// The scalar starting at byte `i` and its length; a malformed byte reads as U+FFFD.
std::pair<char32_t, std::size_t> scalarAt(std::string_view text, std::size_t i) {
    // Without the cast, a byte above 0x7F would be negative where char is signed and would pass
    // for ASCII in the next test.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = utf8SequenceLength(text, i);
    if (length == 0)
        return {U'\uFFFD', 1};
    // The mask keeps the payload bits of the lead byte, and each following byte adds six. For the
    // bytes C3 A9, 0xC3 & 0x1F is 3, and 3 * 64 + 0x29 gives 233, which is U+00E9.
    char32_t scalar = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < length; ++k)
        scalar = (scalar << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return {scalar, length};
}

// The scalar that ends just before byte `i` (i > 0).
char32_t scalarBefore(std::string_view text, std::size_t i) {
    std::size_t start = i - 1;
    // Steps back over continuation bytes, looking at no more than four bytes, the longest UTF-8
    // sequence.
    while (start > 0 && i - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const auto [scalar, length] = scalarAt(text, start);
    // The sequence found must end exactly at i. In "a" followed by a stray byte 0x80, the walk
    // stops at "a", whose length 1 does not reach i = 2, so the result is U+FFFD and not "a".
    return start + length == i ? scalar : U'\uFFFD';
}

bool isLetterScalar(char32_t c) {
    return c < 0x80 ? isAsciiLetter(static_cast<char>(c)) : text::isLetter(c);
}
bool isLetterOrDigitScalar(char32_t c) {
    return c < 0x80 ? isAsciiAlnum(static_cast<char>(c)) : text::isLetter(c) || text::isDigit(c);
}

// The needles must not be empty, as an empty one is found in every text, and they must be
// lowercase where the haystack has been lowered.
template <std::size_t N>
bool containsAny(std::string_view haystack, const std::array<std::string_view, N>& needles) {
    return std::any_of(needles.begin(), needles.end(), [&](std::string_view needle) {
        return haystack.find(needle) != std::string_view::npos;
    });
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// The two key names may stand anywhere and in either order, but one without the other is not
// enough.
bool containsConnectionString(std::string_view lowered) {
    return containsAny(lowered, T::connectionStringSchemes) ||
           (contains(lowered, "server=") && contains(lowered, "password="));
}

bool containsFourDigitRun(std::string_view text) {
    std::size_t run = 0;
    for (char c : text) {
        run = isAsciiDigit(c) ? run + 1 : 0;
        if (run >= 4)
            return true;
    }
    return false;
}

// A marker word alone is harmless talk; it counts only together with something that points to a
// particular case, such as an email address, a number of four or more digits or a "#". The marker
// test comes first and spares most of the work when no marker is present.
bool containsCategoryMarkerWithSpecificValue(std::string_view text, std::string_view lowered) {
    if (!containsAny(lowered, T::categoryMarkers))
        return false;
    using namespace ResearchPrivacyDetector;
    return containsEmail(text) || containsUUID(text) || containsPhoneNumber(text) ||
           containsFourDigitRun(text) || contains(text, "#");
}

}  // namespace

std::optional<ResearchDetectorStage> researchDetectorStage(int rawValue) {
    switch (rawValue) {
        case 1:
            return ResearchDetectorStage::intrinsic;
        case 2:
            return ResearchDetectorStage::deploymentScoped;
        case 3:
            return ResearchDetectorStage::workspaceScoped;
        default:
            return std::nullopt;
    }
}

ResearchWorkspaceIdentifiers::ResearchWorkspaceIdentifiers(const std::set<std::string>& texts) {
    for (const auto& text : texts) {
        std::string value = text::lowercased(text::trimmed(text));
        // An empty string is contained in every text, so a blank identifier kept here would make
        // classifyWorkspaceScoped refuse everything. The set also merges entries that become
        // equal, such as " Falcon " and "falcon".
        if (!value.empty())
            values.insert(std::move(value));
    }
}

const ResearchWorkspaceIdentifiers& ResearchWorkspaceIdentifiers::empty() {
    // Built on first use, which C++ makes thread-safe, and kept until the program ends, so the
    // returned reference stays valid.
    static const ResearchWorkspaceIdentifiers none;
    return none;
}

namespace ResearchPrivacyDetector {

bool containsJWTTriple(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\n') {
            ++i;
            continue;
        }
        // One piece: three dot-separated parts of at least eight token characters each.
        int parts = 0;
        std::size_t partLength = 0;
        bool valid = true;
        // Runs to the end of the piece even after it has become invalid, so the outer loop goes on
        // at the next blank or newline and not in the middle of a piece.
        for (; i < text.size() && text[i] != ' ' && text[i] != '\n'; ++i) {
            const char c = text[i];
            if (c == '.') {
                // A dot closes a part, so its length is judged here; the last part has no dot
                // after it and is judged after the loop. Two dots therefore mean three parts.
                valid = valid && partLength >= 8;
                ++parts;
                partLength = 0;
            } else if (isTokenChar(c)) {
                ++partLength;
            } else {
                valid = false;
            }
        }
        if (valid && parts == 2 && partLength >= 8)
            return true;
    }
    return false;
}

bool containsPrefixedToken(std::string_view lowered) {
    // From the right: where the token run that starts at each byte ends, and where the next digit
    // is, so each occurrence of a prefix is judged in constant time.
    const std::size_t n = lowered.size();
    // One element more than the text has bytes, so a prefix that ends exactly at the end of the
    // text can still be looked up; its run then has length zero.
    std::vector<std::size_t> runEnd(n + 1, n), nextDigit(n + 1, n);
    for (std::size_t i = n; i-- > 0;) {
        runEnd[i] = isTokenChar(lowered[i]) ? runEnd[i + 1] : i;
        nextDigit[i] = isAsciiDigit(lowered[i]) ? i : nextDigit[i + 1];
    }
    for (std::string_view prefix : T::vendorTokenPrefixes) {
        for (std::size_t at = lowered.find(prefix); at != std::string_view::npos;
             at = lowered.find(prefix, at + 1)) {
            // A prefix directly after a letter is just the inside of a longer word. The letter may
            // be outside ASCII, hence the decoding.
            if (at > 0 && isLetterScalar(scalarBefore(lowered, at)))
                continue;
            const std::size_t start = at + prefix.size();
            // At least twelve token characters must follow, with a digit among them, so that long
            // hyphenated words do not match. With start = 3 and a run ending at 15, the length is
            // just enough, and the next digit must lie before 15.
            if (runEnd[start] - start >= 12 && nextDigit[start] < runEnd[start])
                return true;
        }
    }
    return false;
}

bool containsSecretAssignment(std::string_view lowered) {
    const auto blankOrQuote = [](char c) { return c == ' ' || c == '"' || c == '\''; };
    for (std::string_view word : T::secretKeyWords) {
        for (std::size_t at = lowered.find(word); at != std::string_view::npos;
             at = lowered.find(word, at + 1)) {
            std::size_t i = at + word.size();
            // Up to two blanks or quotes may stand between the key word and the sign, which covers
            // a quoted JSON key. In "password": "x1", one quote is skipped, the colon is found,
            // then a blank and a quote are skipped, and x counts as the value.
            for (int skipped = 0; skipped < 2 && i < lowered.size() && blankOrQuote(lowered[i]);
                 ++skipped)
                ++i;
            if (i >= lowered.size() || (lowered[i] != '=' && lowered[i] != ':'))
                continue;
            ++i;
            while (i < lowered.size() && blankOrQuote(lowered[i]))
                ++i;
            // A value must begin with a letter or digit of any script, so a key word with an empty
            // value is no hit.
            if (i < lowered.size() && isLetterOrDigitScalar(scalarAt(lowered, i).first))
                return true;
        }
    }
    return false;
}

bool containsBasicAuthURL(std::string_view text) {
    const std::size_t scheme = text.find("://");
    if (scheme == std::string_view::npos)
        return false;
    std::string_view authority = text.substr(scheme + 3);
    // Cuts the authority off before the path or query, so an "@" further on is not taken for the
    // end of user data. When none of these characters occurs, find_first_of gives npos and the
    // whole rest is kept.
    authority = authority.substr(0, authority.find_first_of("/ ?"));
    const std::size_t at = authority.find('@');
    // The colon must stand before the "@": user:pw@host matches, while host:8080 has a colon but
    // no "@" and does not.
    return at != std::string_view::npos && contains(authority.substr(0, at), ":");
}

bool containsHighEntropyBlob(std::string_view text) {
    std::size_t run = 0;
    bool upper = false, lower = false, digit = false;
    for (char c : text) {
        if (isTokenChar(c) || c == '+' || c == '/' || c == '=') {
            ++run;
            upper = upper || (c >= 'A' && c <= 'Z');
            lower = lower || (c >= 'a' && c <= 'z');
            digit = digit || isAsciiDigit(c);
            // All three character classes are required, so a 64-digit lowercase hexadecimal digest
            // does not match. This is also why the caller must pass the original text: lowercasing
            // would remove the capitals.
            if (run >= 64 && upper && lower && digit)
                return true;
        } else {
            run = 0;
            upper = lower = digit = false;
        }
    }
    return false;
}

bool containsEmail(std::string_view text) {
    // Only the first "@" is examined, so a text of many "@" costs one pass.
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0)
        return false;
    // One fitting character before the "@" is enough; the rest of the local part does not change
    // the answer.
    const char before = text[at - 1];
    if (!(isAsciiAlnum(before) || before == '%' || before == '+' || before == '-' ||
          before == '.' || before == '_'))
        return false;
    std::size_t end = at + 1;
    while (end < text.size() && (isAsciiAlnum(text[end]) || text[end] == '.' || text[end] == '-'))
        ++end;
    const std::string_view domain = text.substr(at + 1, end - at - 1);
    int labels = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = domain.find('.', start);
        // Without a further dot, dot is npos and the count is huge; substr then stops at the end
        // of the domain.
        const std::string_view label = domain.substr(start, dot - start);
        if (label.empty())
            return false;
        ++labels;
        if (dot == std::string_view::npos)
            return labels >= 2 && label.size() >= 2 &&
                   std::all_of(label.begin(), label.end(), isAsciiLetter);
        start = dot + 1;
    }
}

// These ranges are settled by the first two groups, so the last two go unused. For instance, 172
// followed by 20 is reserved, but 172 followed by 32 is not.
bool isReservedIPv4(int a, int b, int /*c*/, int /*d*/) {
    return a == 0 || a == 10 || a == 127 || (a == 100 && b >= 64 && b <= 127) ||
           (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

bool containsInternalIPLiteral(std::string_view lowered) {
    if (contains(lowered, "::1") || contains(lowered, "[::") || contains(lowered, "0.0.0.0"))
        return true;
    const std::size_t n = lowered.size();
    for (std::size_t start = 0; start < n; ++start) {
        // Starts only at the first digit of a run; otherwise the tail of 210 would be read as a
        // group of 10.
        if (!isAsciiDigit(lowered[start]) || (start > 0 && isAsciiDigit(lowered[start - 1])))
            continue;
        // At most four groups of at most three digits: a bounded look from each start.
        std::array<int, 4> groups{};
        std::size_t i = start;
        int complete = 0;
        for (int g = 0; g < 4; ++g) {
            if (g > 0) {
                if (i >= n || lowered[i] != '.')
                    break;
                ++i;
            }
            int digits = 0, value = 0;
            // A fourth digit is read on purpose, so that the test below can reject the group as
            // too long instead of accepting its first three digits. It also keeps the value below
            // 10000.
            while (i < n && isAsciiDigit(lowered[i]) && digits < 4) {
                value = value * 10 + (lowered[i] - '0');
                ++digits;
                ++i;
            }
            if (digits == 0 || digits > 3)
                break;
            groups[static_cast<std::size_t>(g)] = value;
            complete = g + 1;
        }
        if (complete == 4 &&
            std::all_of(groups.begin(), groups.end(), [](int v) { return v <= 255; }) &&
            isReservedIPv4(groups[0], groups[1], groups[2], groups[3]))
            return true;
    }
    return false;
}

bool containsMACAddress(std::string_view text) {
    if (researchScalarCount(text) < 16)
        return false;
    // Six pairs and five separators take 17 bytes, so this bound keeps every index inside the
    // text. The last pair ends at start + 16, and the test for a separator after it is skipped.
    for (std::size_t start = 0; start + 17 <= text.size(); ++start) {
        bool match = true;
        for (std::size_t pair = 0; pair < 6 && match; ++pair) {
            const std::size_t i = start + pair * 3;
            match = isHex(text[i]) && isHex(text[i + 1]) &&
                    (pair == 5 || text[i + 2] == ':' || text[i + 2] == '-');
        }
        if (match)
            return true;
    }
    return false;
}

bool containsPhoneNumber(std::string_view text) {
    const auto isSeparator = [](char c) {
        return c == ' ' || c == '(' || c == ')' || c == '-' || c == '.';
    };
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        const bool startsCandidate =
            c == '+' || c == '(' || (isAsciiDigit(c) && (i == 0 || !isAsciiDigit(text[i - 1])));
        if (!startsCandidate) {
            ++i;
            continue;
        }
        int digits = isAsciiDigit(c) ? 1 : 0;
        int separators = c == '(' ? 1 : 0;
        std::size_t j = i + 1;
        for (; j < n && (isAsciiDigit(text[j]) || isSeparator(text[j])); ++j) {
            if (isAsciiDigit(text[j]))
                ++digits;
            else
                ++separators;
        }
        // A leading plus sign or at least two separators must set the number apart from a plain
        // figure. "(030) 1234-567" has 10 digits and 4 separators and matches; "20240131" has 8
        // digits but no separator and does not.
        if (digits >= 8 && digits <= 15 && (c == '+' || separators >= 2))
            return true;
        // Goes on behind the whole candidate, so no character is counted for two candidates and
        // the scan stays linear.
        i = j;
    }
    return false;
}

bool containsUUID(std::string_view text) {
    // How many hexadecimal digits follow each byte, so each position is judged in constant time.
    const std::size_t n = text.size();
    std::vector<std::uint32_t> hexRun(n + 1, 0);
    for (std::size_t i = n; i-- > 0;)
        hexRun[i] = isHex(text[i]) ? hexRun[i + 1] + 1 : 0;
    constexpr std::array<std::size_t, 5> groups{8, 4, 4, 4, 12};
    for (std::size_t start = 0; start + 36 <= n; ++start) {
        std::size_t i = start;
        bool match = true;
        for (std::size_t g = 0; g < groups.size() && match; ++g) {
            // The hyphen after each of the first four groups makes its length exact, because a
            // hyphen is no hexadecimal digit. The groups and hyphens add up to 32 + 4 = 36 bytes,
            // the window the outer loop guarantees.
            match = hexRun[i] >= groups[g] && (g == 4 || text[i + groups[g]] == '-');
            i += groups[g] + 1;
        }
        if (match)
            return true;
    }
    return false;
}

bool exceedsPunctuationDensity(std::string_view text) {
    std::size_t scalars = 0, other = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [scalar, length] = scalarAt(text, i);
        i += length;
        ++scalars;
        // Digits count as other characters too; only letters and the plain space do not.
        if (scalar != U' ' && !isLetterScalar(scalar))
            ++other;
    }
    // More than three tenths, in whole numbers to avoid rounding. Of 20 scalars, 6 others give 60
    // against 60 and pass, while 7 give 70 and are too many. Texts under 12 scalars are left
    // alone, as a few signs would weigh too much in them.
    return scalars >= 12 && other * 10 > scalars * 3;
}

// The order of the checks decides the reason reported when several would match, so moving one
// changes results even if the same texts are still refused.
std::optional<ResearchPrivacyFinding> classifyIntrinsic(std::string_view text, Form form) {
    const auto finding = [](R reason) {
        return ResearchPrivacyFinding{ResearchDetectorStage::intrinsic, reason};
    };
    if (ResearchScalarPolicy::containsForbidden(text))
        return finding(R::encoding);
    const std::string lowered = text::lowercased(text);
    const std::string_view l = lowered;
    if (contains(l, "-----begin") || containsJWTTriple(text) || contains(l, "bearer ") ||
        contains(l, "authorization:") || containsPrefixedToken(l) || containsSecretAssignment(l) ||
        containsBasicAuthURL(text) || containsAny(l, T::signedURLMarkers) ||
        containsHighEntropyBlob(text))
        return finding(R::credentialShape);
    if (containsAny(l, T::privateHostFragments) || containsAny(l, T::metadataAddresses))
        return finding(R::privateDomain);
    // The filesystem markers are searched in the original text, so their case counts, unlike that
    // of the tables above.
    if (containsEmail(text) || containsConnectionString(l) ||
        containsAny(text, T::filesystemMarkers) || containsInternalIPLiteral(l) ||
        containsMACAddress(text))
        return finding(R::identifier);
    if (form == Form::freeText && (containsPhoneNumber(text) || containsUUID(text)))
        return finding(R::identifier);
    // Runs for URLs too and includes the phone and UUID scanners skipped above, so a URL that also
    // holds a category marker is still checked for them. In free text those have already returned,
    // which leaves a four-digit run or a "#" to decide.
    if (containsCategoryMarkerWithSpecificValue(text, l))
        return finding(R::categoryMarker);
    if (form == Form::freeText && exceedsPunctuationDensity(text))
        return finding(R::encoding);
    return std::nullopt;
}

std::optional<ResearchPrivacyFinding> classifyWorkspaceScoped(
    std::string_view text, const ResearchWorkspaceIdentifiers& identifiers) {
    // Returns before the text is lowercased, so a workspace without identifiers costs nothing.
    if (identifiers.values.empty())
        return std::nullopt;
    const std::string lowered = text::lowercased(text);
    for (const auto& value : identifiers.values)
        if (contains(lowered, value))
            return ResearchPrivacyFinding{ResearchDetectorStage::workspaceScoped, R::identifier};
    return std::nullopt;
}

std::optional<ResearchPrivacyFinding> classify(std::string_view text, Form form,
                                               const ResearchWorkspaceIdentifiers& identifiers) {
    // An intrinsic finding wins, so its reason is reported even when the text also names a
    // workspace identifier.
    if (auto intrinsic = classifyIntrinsic(text, form))
        return intrinsic;
    return classifyWorkspaceScoped(text, identifiers);
}

}  // namespace ResearchPrivacyDetector

}  // namespace velnor
