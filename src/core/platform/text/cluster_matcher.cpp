#include "core/platform/text/cluster_matcher.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "core/platform/text/search_fold.h"
#include "core/platform/text/text.h"

namespace velnor::text {

namespace {

using Ignoring = ClusterMatcher::Ignoring;

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII without a carriage return is one cluster per byte (CR LF is the only pair that joins).
bool isOneClusterPerByte(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
}

// A ligature, a full-width, superscript or circled form and the like: a character with a
// decomposition that is not canonical.
bool isCompatibilityForm(UChar32 c) {
    const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
    return type != U_DT_NONE && type != U_DT_CANONICAL;
}

// A diacritical mark: every nonspacing mark (accents, the Greek iota subscript, Hebrew points,
// the Arabic hamza, the kana voicing marks) and the marks of the diacritic blocks. A hit finds a
// letter whatever marks follow it, so that letter with its marks is marked.
bool isIgnoredMark(UChar32 c) {
    return u_charType(c) == U_NON_SPACING_MARK || isCombiningDiacritic(static_cast<char32_t>(c));
}

const icu::Normalizer2* decomposition() {
    static const icu::Normalizer2* const nfd = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* instance = icu::Normalizer2::getNFDInstance(status);
        return U_SUCCESS(status) ? instance : nullptr;
    }();
    return nfd;
}

// Appends the canonical decomposition of `c`, or `c` itself.
void appendDecomposed(UChar32 c, std::u32string& out) {
    icu::UnicodeString parts;
    // Nothing below U+00C0 decomposes.
    if (c < 0xC0 || !decomposition() || !decomposition()->getDecomposition(c, parts)) {
        out.push_back(static_cast<char32_t>(c));
        return;
    }
    for (std::int32_t i = 0; i < parts.length();) {
        const UChar32 part = parts.char32At(i);
        i += U16_LENGTH(part);
        out.push_back(static_cast<char32_t>(part));
    }
}

// Appends `c` with its letter case folded, decomposed again. A compatibility form folds by the
// simple mapping only: full folding would spell out "ﬁ" as "fi".
void appendFolded(UChar32 c, std::u32string& out) {
    if (!u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED)) {
        out.push_back(static_cast<char32_t>(c));
        return;
    }
    if (isCompatibilityForm(c)) {
        appendDecomposed(u_foldCase(c, U_FOLD_CASE_DEFAULT), out);
        return;
    }
    UChar source[2];
    std::int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, c);
    UChar folded[8];
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t size =
        u_strFoldCase(folded, 8, source, length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) {
        out.push_back(static_cast<char32_t>(c));
        return;
    }
    for (std::int32_t i = 0; i < size;) {
        UChar32 part = 0;
        U16_NEXT(folded, i, size, part);
        appendDecomposed(part, out);
    }
}

// Puts each run of marks in canonical order: sorted by combining class, stably. The run is sorted
// by counting, so a cluster of any length costs time in proportion to it (a normalizer moves each
// mark into place one step at a time, which for 100,000 marks takes seconds).
void orderMarks(std::u32string& text) {
    const auto classOf = [](char32_t c) {
        return static_cast<std::uint8_t>(u_getCombiningClass(static_cast<UChar32>(c)));
    };
    std::u32string sorted;
    for (std::size_t from = 0; from < text.size();) {
        std::uint8_t last = classOf(text[from]);
        if (last == 0) {
            ++from;
            continue;
        }
        std::size_t to = from + 1;
        bool ordered = true;
        for (; to < text.size(); ++to) {
            const std::uint8_t next = classOf(text[to]);
            if (next == 0)
                break;
            ordered = ordered && last <= next;
            last = next;
        }
        if (!ordered) {
            std::size_t start[257] = {};
            for (std::size_t i = from; i < to; ++i)
                ++start[classOf(text[i]) + 1];
            for (std::size_t k = 1; k < 257; ++k)
                start[k] += start[k - 1];
            sorted.resize(to - from);
            for (std::size_t i = from; i < to; ++i)
                sorted[start[classOf(text[i])]++] = text[i];
            std::copy(sorted.begin(), sorted.end(),
                      text.begin() + static_cast<std::ptrdiff_t>(from));
        }
        from = to;
    }
}

// For each length k of a prefix of `needle`, the length of its longest proper prefix that is also
// its suffix (Knuth, Morris and Pratt).
std::vector<std::size_t> bordersOf(std::string_view needle) {
    std::vector<std::size_t> border(needle.size(), 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = border[k - 1];
        if (needle[i] == needle[k])
            ++k;
        border[i] = k;
    }
    return border;
}

// Calls `found(at)` for every occurrence of `needle` in the `size` bytes `byteAt` gives, left to
// right and overlapping ones too, until it returns false. Linear in text and needle together:
// a search that compares the needle afresh at each byte takes their product, seconds for a long
// query that almost occurs everywhere.
template <class ByteAt, class Found>
void forEachOccurrence(std::string_view needle, const std::vector<std::size_t>& border,
                       std::size_t size, ByteAt byteAt, Found found) {
    const std::size_t n = needle.size();
    for (std::size_t i = 0, k = 0; i < size; ++i) {
        const char c = byteAt(i);
        while (k > 0 && needle[k] != c)
            k = border[k - 1];
        if (needle[k] == c)
            ++k;
        if (k == n) {
            if (!found(i + 1 - n))
                return;
            k = border[n - 1];
        }
    }
}

void appendUtf8(std::u32string_view text, std::string& out) {
    for (const char32_t c : text) {
        char buffer[U8_MAX_LENGTH];
        std::int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, c);
        out.append(buffer, static_cast<std::size_t>(length));
    }
}

// Appends one cluster folded by `ignoring`, decomposed and in canonical order (the canonical
// caseless form: decomposed, folded, decomposed again), so that canonically equal spellings fold
// to the same bytes. Code point by code point: the work grows with the cluster's length only.
// Ignoring marks, they go before letter case is folded, as the hits drop them: the iota
// subscript of "ᾳ" is a mark, though folding alone would make it the letter "ι".
void foldCluster(std::string_view cluster, Ignoring ignoring, std::string& out) {
    if (isAscii(cluster)) {
        for (const char c : cluster)
            out.push_back(asciiLower(c));
        return;
    }
    const bool dropsMarks = ignoring == Ignoring::letterCaseAndMarks;
    std::u32string split;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(cluster.data());
    const auto length = static_cast<std::int32_t>(cluster.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        appendDecomposed(c < 0 ? 0xFFFD : c, split);
    }
    // Canonical order first: a mark that folding turns into a letter (the iota subscript) still
    // takes its place among the others, so that every spelling of a character folds alike.
    orderMarks(split);
    std::u32string folded;
    folded.reserve(split.size());
    for (const char32_t c : split) {
        if (!(dropsMarks && isIgnoredMark(static_cast<UChar32>(c))))
            appendFolded(static_cast<UChar32>(c), folded);
    }
    if (dropsMarks)
        std::erase_if(folded, [](char32_t c) { return isIgnoredMark(static_cast<UChar32>(c)); });
    orderMarks(folded);
    appendUtf8(folded, out);
}

}  // namespace

ClusterMatcher::ClusterMatcher(std::string_view query, Ignoring ignoring) : ignoring_(ignoring) {
    const auto bounds = graphemeBoundaries(query);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        foldCluster(query.substr(bounds[k], bounds[k + 1] - bounds[k]), ignoring_, folded_);
    asciiQuery_ = isAscii(folded_);
    border_ = bordersOf(folded_);
}

std::optional<MatchRange> ClusterMatcher::first(std::string_view text) const {
    const auto found = find(text, nullptr, 1);
    return found.empty() ? std::nullopt : std::optional(found.front());
}

std::optional<MatchRange> ClusterMatcher::first(std::string_view text,
                                                const std::vector<std::size_t>& clusters) const {
    const auto found = find(text, &clusters, 1);
    return found.empty() ? std::nullopt : std::optional(found.front());
}

std::vector<MatchRange> ClusterMatcher::all(std::string_view text) const {
    return find(text, nullptr, 0);
}

std::vector<MatchRange> ClusterMatcher::find(std::string_view text,
                                             const std::vector<std::size_t>* clusters,
                                             std::size_t limit) const {
    std::vector<MatchRange> ranges;
    if (folded_.empty())
        return ranges;
    const std::size_t n = folded_.size();
    // Every byte its own cluster, folding being lower-casing: compared in place.
    if (asciiQuery_ && isOneClusterPerByte(text)) {
        std::size_t from = 0;
        forEachOccurrence(
            folded_, border_, text.size(), [&](std::size_t i) { return asciiLower(text[i]); },
            [&](std::size_t at) {
                if (at < from)
                    return true;
                ranges.push_back({at, at + n});
                from = at + n;
                return limit == 0 || ranges.size() < limit;
            });
        return ranges;
    }
    std::vector<std::size_t> own;
    if (!clusters) {
        own = graphemeBoundaries(text);
        clusters = &own;
    }
    const auto& bounds = *clusters;
    // The folded text, and for each of its bytes the cluster it came from.
    std::string folded;
    std::vector<std::uint32_t> owner;
    folded.reserve(text.size());
    owner.reserve(text.size());
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        const std::size_t before = folded.size();
        foldCluster(text.substr(bounds[k], bounds[k + 1] - bounds[k]), ignoring_, folded);
        owner.insert(owner.end(), folded.size() - before, static_cast<std::uint32_t>(k));
    }
    const auto startsCluster = [&](std::size_t at) {
        return at == 0 || at == folded.size() || owner[at] != owner[at - 1];
    };
    std::size_t from = 0;
    forEachOccurrence(
        folded_, border_, folded.size(), [&](std::size_t i) { return folded[i]; },
        [&](std::size_t at) {
            const std::size_t end = at + n;
            // Never overlapping; and a match that begins or ends inside a cluster would split a
            // letter from its marks.
            if (at < from || !startsCluster(at) || !startsCluster(end))
                return true;
            ranges.push_back({bounds[owner[at]], bounds[owner[end - 1] + 1]});
            from = end;
            return limit == 0 || ranges.size() < limit;
        });
    return ranges;
}

}  // namespace velnor::text
