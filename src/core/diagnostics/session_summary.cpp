/*
 * Turns ledger bytes into a verdict on each session in three stages that share no state, each
 * working only on its arguments. Parsing keeps the lines it can use, summarizing folds them by
 * session identifier, and classifying weighs one summary against the version that ran next. Record
 * order matters to the middle stage, since a later record of the same kind can overwrite what an
 * earlier one set. Version comparison serves the last stage, where a higher successor version
 * stands in for an update that was never recorded.
 */
#include "core/diagnostics/session_summary.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>

#include "core/platform/json/json_support.h"
#include "core/platform/text/text.h"

namespace velnor::SessionLedgerReader {

namespace {

// A value of another type reads as absent, so a numeric "ts" costs the record its timestamp but
// not its place in the result.
std::optional<std::string> textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Empty pieces add nothing, so "1..2" gives {1, 2} just as "1.2" does, and an empty version gives
// no pieces.
std::vector<std::int64_t> versionPieces(std::string_view version) {
    std::vector<std::int64_t> pieces;
    std::size_t start = 0;
    while (start <= version.size()) {
        auto end = version.find('.', start);
        if (end == std::string_view::npos)
            end = version.size();
        auto piece = version.substr(start, end - start);
        if (!piece.empty()) {
            // A decimal integer with an optional sign: "+1" is 1, as "-1" is -1.
            if (piece.size() > 1 && piece.front() == '+' && piece[1] != '-')
                piece.remove_prefix(1);
            std::int64_t value = 0;
            const auto [at, error] =
                std::from_chars(piece.data(), piece.data() + piece.size(), value);
            // The whole piece must be consumed: "3b" stops at the "b" and counts as 0, as does a
            // number too large for 64 bits.
            pieces.push_back(error == std::errc() && at == piece.data() + piece.size() ? value : 0);
        }
        start = end + 1;
    }
    return pieces;
}

}  // namespace

std::vector<SessionLedgerRecord> parseRecords(std::string_view bytes) {
    std::vector<SessionLedgerRecord> records;
    // Checked over the whole input before any line is split off, so one bad byte discards the good
    // lines too.
    if (!text::isValidUtf8(bytes))
        return records;
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const auto line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        const auto json = Json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (json.is_discarded() || !json.is_object())
            continue;
        const auto schema = json.find("schema");
        if (schema == json.end() || !schema->is_number_integer() || *schema != 1)
            continue;
        auto kind = textAt(json, "kind");
        auto sessionID = textAt(json, "session_id");
        if (!kind || !sessionID)
            continue;
        // Filled by position: the values must follow the member order of SessionLedgerRecord, and
        // as most are optional strings, a swapped pair would still compile.
        records.push_back({1, std::move(*kind), std::move(*sessionID), textAt(json, "ts"),
                           textAt(json, "version"), textAt(json, "build"), textAt(json, "flavor"),
                           textAt(json, "exit_kind"), textAt(json, "wipe"),
                           textAt(json, "cache_recovery"), textAt(json, "staged_update_version"),
                           textAt(json, "signal"), textAt(json, "exception")});
    }
    return records;
}

std::vector<SessionSummary> summarize(const std::vector<SessionLedgerRecord>& records) {
    std::map<std::string, std::size_t> index;
    std::vector<SessionSummary> summaries;
    for (const auto& record : records) {
        // The map holds positions in the vector, not references, because a later push_back may
        // move the summaries.
        auto [at, fresh] = index.try_emplace(record.sessionID, summaries.size());
        if (fresh)
            summaries.push_back(SessionSummary{.id = record.sessionID});
        auto& summary = summaries[at->second];
        if (record.kind == "start") {
            // A second start record for the same identifier replaces these fields, even with
            // absent values.
            summary.tsStart = record.timestamp;
            summary.version = record.version;
            summary.flavor = record.flavor;
        } else if (record.kind == "end") {
            summary.tsEnd = record.timestamp;
            summary.exitKind = record.exitKind;
        } else if (record.kind == "wipe") {
            if (record.wipe)
                summary.wipes.push_back(*record.wipe);
        } else if (record.kind == "cache_recovery") {
            if (record.cacheRecovery)
                summary.cacheRecoveries.push_back(*record.cacheRecovery);
        } else if (record.kind == "staged_update") {
            summary.stagedUpdateVersion = record.stagedUpdateVersion;
        } else if (record.kind == "trap" || record.kind == "exception") {
            summary.trapped = true;
        }
    }
    return summaries;
}

SessionClassification classify(const SessionSummary& summary,
                               const std::optional<std::string>& successorVersion) {
    using C = SessionClassification;
    // Checks run from strongest evidence to weakest, and the first match wins. A trapped session
    // at "1.9" followed by "1.10" is therefore updateStagedInferred, not termination. An exit kind
    // with no matching name counts as unclean.
    if (summary.exitKind)
        return enumFromName<C>(*summary.exitKind).value_or(C::uncleanExit);
    if (summary.stagedUpdateVersion)
        return C::updateStaged;
    if (successorVersion && summary.version &&
        isVersionStrictlyHigher(*successorVersion, *summary.version))
        return C::updateStagedInferred;
    if (summary.trapped)
        return C::termination;
    if (summary.tsStart)
        return C::uncleanExit;
    // Reached when no start time is known, for example when only wipe records survive.
    return C::open;
}

bool isVersionStrictlyHigher(std::string_view version, std::string_view than) {
    const auto a = versionPieces(version);
    const auto b = versionPieces(than);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Padding with 0 makes "1.2" equal to "1.2.0", so neither is higher.
        const auto x = i < a.size() ? a[i] : 0;
        const auto y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

}  // namespace velnor::SessionLedgerReader
