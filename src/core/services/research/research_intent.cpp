/*
 * Decides whether a chat turn asks for outside research, and brings what it asks for into one
 * canonical form or refuses it. A turn has to go through collapse before match, because match
 * compares bytes with phrases that hold single spaces. The form that matches names the kind of
 * capture, and with it the check that suits the captured text: canonicalQuery, canonicalQuestion
 * or canonicalPublicPageURL. Queries and questions are normalised first and measured afterwards,
 * whereas a URL is accepted or refused as it stands, save that an empty path becomes "/". A
 * refusal is an empty optional without a reason, and calls share nothing but constant tables.
 */
#include "core/services/research/research_intent.h"

#include <algorithm>
#include <set>
#include <vector>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/http/url.h"
#include "core/platform/text/ascii.h"
#include "core/platform/text/text.h"
#include "core/services/research/research_bounds.h"
#include "core/services/research/research_privacy_tables.h"

namespace velnor {

namespace {

// Bytes of a multi-byte UTF-8 character lie outside both ranges whether char is signed or not, so
// text can be scanned byte by byte without splitting a character. A no-break space is therefore
// not collapsed.
bool isCollapsibleSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Both checks see the collapsed text, so white space that was dropped or folded neither counts
// towards the bound nor is judged as a forbidden scalar.
std::optional<std::string> canonicalWithin(std::string_view text, const ResearchTextBound& bound) {
    std::string collapsed = ResearchIntentCanonicalizer::collapse(text);
    if (ResearchScalarPolicy::containsForbidden(collapsed) || !bound.admits(collapsed))
        return std::nullopt;
    return collapsed;
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text) {
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// Keeps empty pieces, which callers rely on to notice doubled separators: "a&&b" gives "a", "" and
// "b", and empty text gives one empty piece. The pieces are views into the text and must not
// outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        // For the last piece "at" is npos, and substr cuts the oversized count down to the end of
        // the text.
        pieces.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos)
            return pieces;
        start = at + 1;
    }
}

const std::set<std::string_view>& reservedLastLabels() {
    static const std::set<std::string_view> labels{
        "localhost", "local", "internal",    "home", "lan",      "test", "invalid",
        "example",   "onion", "localdomain", "corp", "intranet", "arpa"};
    return labels;
}

const std::set<std::string_view>& reservedHosts() {
    static const std::set<std::string_view> hosts{"example.com", "example.net", "example.org",
                                                  "localhost.localdomain",
                                                  ResearchPrivacyTables::metadataReservedHost};
    return hosts;
}

// Accepts a lower-case DNS name of two or more labels. Upper case is refused rather than lowered,
// so an accepted host is already in its canonical spelling and can be compared directly with the
// reserved names.
bool isValidAuthority(std::string_view authority) {
    if (authority.empty() || authority.size() > 253)
        return false;
    // Refusing these characters rules out ports, credentials, bracketed IPv6 literals and
    // percent-encoded hosts before the labels are looked at.
    if (authority.find_first_of("%:@[\\]_") != std::string_view::npos ||
        std::any_of(authority.begin(), authority.end(),
                    [](char c) { return c >= 'A' && c <= 'Z'; }))
        return false;
    if (authority.front() == '.' || authority.back() == '.' ||
        authority.find("..") != std::string_view::npos)
        return false;
    const auto labels = split(authority, '.');
    if (labels.size() < 2)
        return false;
    for (std::string_view label : labels) {
        if (label.empty() || label.size() > 63 || label.starts_with("xn--") ||
            label.front() == '-' || label.back() == '-')
            return false;
        if (!std::all_of(label.begin(), label.end(), [](char c) {
                return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || c == '-';
            }))
            return false;
    }
    if (std::all_of(labels.begin(), labels.end(), allDigits) || allDigits(labels.back()))
        return false;
    if (reservedHosts().contains(authority) || reservedLastLabels().contains(labels.back()))
        return false;
    const std::string lastTwo =
        std::string(labels[labels.size() - 2]) + "." + std::string(labels.back());
    return !reservedHosts().contains(lastTwo);
}

bool isValidPath(std::string_view path) {
    if (!path.starts_with('/') || path.size() > 1024 || path.find('\\') != std::string_view::npos)
        return false;
    // The remaining checks run on the decoded path, so encoding hides nothing from them: "/%2e%2e"
    // is seen as "/..", and "/a%2F..%2Fb" splits into segments that include "..". An escape that
    // survives one pass means double encoding, as when "%252e" becomes "%2e".
    const auto decoded = ResearchIntentURLPolicy::singlePercentDecode(path);
    if (!decoded || ResearchIntentURLPolicy::singlePercentDecodeContainsEscape(*decoded) ||
        ResearchScalarPolicy::containsForbidden(*decoded) ||
        decoded->find('\\') != std::string::npos)
        return false;
    for (std::string_view piece : split(*decoded, '/'))
        if (piece == "." || piece == "..")
            return false;
    return true;
}

bool isNameCharacter(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Takes the text after "?", so a bare "?" is refused. Names may not contain "%", which means the
// duplicate and credential checks see them as they are; duplicates are compared with case,
// credential names without.
bool isValidPageQuery(std::string_view query) {
    if (query.empty() || query.size() > 1024)
        return false;
    const auto pairs = split(query, '&');
    if (pairs.size() > 16)
        return false;
    std::set<std::string_view> names;
    for (std::string_view pair : pairs) {
        const std::size_t equals = pair.find('=');
        const std::string_view name = pair.substr(0, equals);
        if (name.empty() || name.size() > 64 || !names.insert(name).second ||
            !std::all_of(name.begin(), name.end(), isNameCharacter))
            return false;
        const std::string lowered = text::asciiLowercased(name);
        const auto& keys = ResearchPrivacyTables::credentialQueryKeys;
        if (std::find(keys.begin(), keys.end(), lowered) != keys.end())
            return false;
        // A name without "=" is allowed and has no value to check.
        if (equals == std::string_view::npos)
            continue;
        // Only the first "=" separates, so "a=b=c" has the value "b=c". The limit of 256 counts
        // decoded bytes.
        const auto value = ResearchIntentURLPolicy::singlePercentDecode(pair.substr(equals + 1));
        if (!value || value->size() > 256 || ResearchScalarPolicy::containsForbidden(*value) ||
            ResearchPrivacyDetector::classifyIntrinsic(*value, ResearchPrivacyDetector::Form::url))
            return false;
    }
    return true;
}

}  // namespace

namespace ResearchIntentCanonicalizer {

std::string collapse(std::string_view text) {
    const std::string normalized = text::nfc(text);
    std::string out;
    out.reserve(normalized.size());
    // A space is written only once a later character needs it, which drops trailing white space;
    // leading white space sets nothing because out is still empty. " a \t b " becomes "a b".
    bool pendingSpace = false;
    for (char c : normalized) {
        if (isCollapsibleSpace(c)) {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out.push_back(' ');
        pendingSpace = false;
        out.push_back(c);
    }
    return out;
}

std::optional<std::string> canonicalQuery(std::string_view text) {
    return canonicalWithin(text, ResearchBounds::query);
}

std::optional<std::string> canonicalQuestion(std::string_view text) {
    return canonicalWithin(text, ResearchBounds::question);
}

}  // namespace ResearchIntentCanonicalizer

namespace ResearchIntentGrammar {

using C = ResearchCapability;
using K = ResearchIntentCapture;

// The first match wins, so a phrase that extends another by a further word must stand before it.
// Phrases need single spaces and ASCII letters to match a collapsed turn.
const std::array<ResearchIntentForm, 8> forms{{
    {"search the web for", C::searchWeb, K::query},
    {"search online for", C::searchWeb, K::query},
    {"look up on the public web", C::searchWeb, K::query},
    {"research publicly", C::searchWeb, K::query},
    {"what does the public web say about", C::searchWeb, K::query},
    {"fetch this public page", C::fetchURL, K::url},
    {"read this public page", C::fetchURL, K::url},
    {"/deep-research", C::research, K::question},
}};

std::optional<Match> match(std::string_view collapsedTurn) {
    // The phrases are ASCII, so comparing their bytes with the turn's is comparing scalars: a
    // non-ASCII scalar in the turn never equals one of them.
    for (const ResearchIntentForm& form : forms) {
        const std::size_t length = form.prefix.size();
        // The size test comes first because it keeps the index in range. "/deep-research" has 14
        // bytes, so a turn needs 16, and "/deep-researcher x" fails as its byte 14 is "e", not a
        // space.
        if (collapsedTurn.size() < length + 2 || collapsedTurn[length] != ' ' ||
            !text::equalsIgnoringAsciiCase(collapsedTurn.substr(0, length), form.prefix))
            continue;
        return Match{form, std::string(collapsedTurn.substr(length + 1))};
    }
    return std::nullopt;
}

}  // namespace ResearchIntentGrammar

namespace ResearchIntentURLPolicy {

std::optional<std::string> singlePercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // An escape needs two more bytes: "%41" passes and gives 4 * 16 + 1 = 65, "A", while "%4"
        // is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigitValue(text[i + 1]);
        const int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Checked on the whole result, since one character may span several escapes, as in "%C3%A9".
    if (!text::isValidUtf8(out))
        return std::nullopt;
    return out;
}

bool singlePercentDecodeContainsEscape(std::string_view text) {
    // Adding to i avoids the unsigned wrap that size() - 2 would cause on texts shorter than two
    // bytes.
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '%' && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0)
            return true;
    return false;
}

std::optional<std::string> canonicalPublicPageURL(std::string_view text) {
    if (!ResearchBounds::url.admits(text) || ResearchScalarPolicy::containsForbidden(text))
        return std::nullopt;
    if (std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80 || isCollapsibleSpace(c);
        }))
        return std::nullopt;
    constexpr std::string_view scheme = "https://";
    if (!text.starts_with(scheme) || text.find('#') != std::string_view::npos)
        return std::nullopt;
    const std::string_view afterScheme = text.substr(scheme.size());
    // Without a "/" or "?" the search gives npos; min turns it into the length, as substr would
    // throw on a start beyond the end.
    const std::size_t authorityEnd = std::min(afterScheme.find_first_of("/?"), afterScheme.size());
    const std::string_view authority = afterScheme.substr(0, authorityEnd);
    if (!isValidAuthority(authority))
        return std::nullopt;
    const std::string_view rest = afterScheme.substr(authorityEnd);
    const std::size_t question = rest.find('?');
    std::string_view path = rest.substr(0, question);
    if (path.empty())
        path = "/";
    if (!isValidPath(path))
        return std::nullopt;
    std::string candidate = std::string(scheme) + std::string(authority) + std::string(path);
    if (question != std::string_view::npos) {
        const std::string_view query = rest.substr(question + 1);
        if (!isValidPageQuery(query))
            return std::nullopt;
        candidate += "?" + std::string(query);
    }
    // The URL parser must read the candidate as exactly this host on https, and nothing else.
    const auto url = Url::parse(candidate);
    // A difference would mean that the host checked above is not the one the parser sees.
    if (!url || url->scheme != "https" || url->host != std::string(authority) || url->port ||
        url->user || url->password || url->fragment)
        return std::nullopt;
    return candidate;
}

}  // namespace ResearchIntentURLPolicy

}  // namespace velnor
