#include "core/platform/text/cluster_matcher.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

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

// Appends one cluster folded by `ignoring`.
void foldCluster(std::string_view cluster, Ignoring ignoring, std::string& out) {
    if (isAscii(cluster)) {
        for (const char c : cluster)
            out.push_back(asciiLower(c));
        return;
    }
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(cluster.data(), static_cast<std::int32_t>(cluster.size())));
    icu::UnicodeString cased;
    for (std::int32_t i = 0; i < source.length();) {
        const UChar32 c = source.char32At(i);
        i += U16_LENGTH(c);
        if (!u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED)) {
            cased.append(c);
        } else if (isCompatibilityForm(c)) {
            // Full folding would spell out "ﬁ" as "fi": only its case may go.
            cased.append(u_foldCase(c, U_FOLD_CASE_DEFAULT));
        } else {
            icu::UnicodeString one(c);
            cased.append(one.foldCase(U_FOLD_CASE_DEFAULT));
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    if (ignoring == Ignoring::letterCase) {
        const icu::Normalizer2* compose = icu::Normalizer2::getNFCInstance(status);
        const icu::UnicodeString composed =
            U_SUCCESS(status) ? compose->normalize(cased, status) : cased;
        (U_SUCCESS(status) ? composed : cased).toUTF8String(out);
        return;
    }
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString split =
        U_SUCCESS(status) ? decompose->normalize(cased, status) : cased;
    const icu::UnicodeString& parts = U_SUCCESS(status) ? split : cased;
    icu::UnicodeString kept;
    for (std::int32_t i = 0; i < parts.length();) {
        const UChar32 c = parts.char32At(i);
        i += U16_LENGTH(c);
        if (!isCombiningDiacritic(static_cast<char32_t>(c)))
            kept.append(c);
    }
    kept.toUTF8String(out);
}

}  // namespace

ClusterMatcher::ClusterMatcher(std::string_view query, Ignoring ignoring) : ignoring_(ignoring) {
    const auto bounds = graphemeBoundaries(query);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        foldCluster(query.substr(bounds[k], bounds[k + 1] - bounds[k]), ignoring_, folded_);
    asciiQuery_ = isAscii(folded_);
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
        for (std::size_t i = 0; i + n <= text.size();) {
            std::size_t k = 0;
            while (k < n && asciiLower(text[i + k]) == folded_[k])
                ++k;
            if (k < n) {
                ++i;
                continue;
            }
            ranges.push_back({i, i + n});
            if (limit != 0 && ranges.size() >= limit)
                break;
            i += n;
        }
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
    for (std::size_t from = 0; from + n <= folded.size();) {
        const std::size_t at = folded.find(folded_, from);
        if (at == std::string::npos)
            break;
        const std::size_t end = at + n;
        // A match that begins or ends inside a cluster would split a letter from its marks.
        if (!startsCluster(at) || !startsCluster(end)) {
            from = at + 1;
            continue;
        }
        ranges.push_back({bounds[owner[at]], bounds[owner[end - 1] + 1]});
        if (limit != 0 && ranges.size() >= limit)
            break;
        from = end;
    }
    return ranges;
}

}  // namespace velnor::text
