/*
 * Turns catalog reads and extension commands into POST requests and maps each answer, first by
 * status and then by body, to a typed outcome. A read passes from its public method through `read`
 * and `send` to `exchange`, and the answer comes back through `parsePage` or `parseDetail`.
 * `submit` walks the same steps itself, because a lost connection means something different for a
 * command. The tenant fence and the stop token are tested before the access token is fetched and
 * again once the answer is in, so a stale answer is dropped before it is parsed. The parsers are
 * static and use nothing of the repository's state, so they also work on a hand-made response.
 * `UnavailableExtensionRepository`, at the end, gives fixed answers instead.
 */
#include "core/services/extensions/extension_catalog_repository.h"

#include <array>
#include <charconv>
#include <limits>

#include "core/foundation/later_timestamp.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

using Repo = ExtensionCatalogRepository;

// One fixed failure: its code, the text shown to the user, and `retryable`, which also decides in
// `failure` and `commandFailure` whether a retry descriptor is attached. The views must point at
// static text, as the literals below do.
struct ErrorRow {
    std::string_view code;
    std::string_view message;
    bool retryable;
};

constexpr ErrorRow kCatalogMalformed{
    "extension_catalog_malformed", "Velnor could not read the library answer it was given.", false};
constexpr ErrorRow kCatalogRateLimited{"extension_catalog_rate_limited",
                                       "Velnor checked the library too often. Try again shortly.",
                                       true};
constexpr ErrorRow kCatalogUnavailable{"extension_catalog_unavailable",
                                       "The library service could not answer right now.", true};
constexpr ErrorRow kCatalogRefused{"extension_catalog_refused",
                                   "Velnor could not read the library.", false};
constexpr ErrorRow kCommandMalformed{"extension_command_malformed",
                                     "Velnor could not read the answer it was given.", false};
// For a 409 whose body gives no usable `current_revision`. The text asks for a refresh, so the row
// is not retryable.
constexpr ErrorRow kCommandConflictUnreadable{
    "extension_command_conflict_unreadable",
    "That changed while you were working. Refresh and try again.", false};
constexpr ErrorRow kCommandUnavailable{"extension_command_unavailable",
                                       "Velnor could not complete that right now.", true};
constexpr ErrorRow kCommandRefused{"extension_command_refused", "Velnor could not complete that.",
                                   false};

// Copies the row's views into owned strings, so the error does not depend on the row, and takes
// over the correlation ID.
UserFacingError userError(const ErrorRow& row, std::string correlationID) {
    return {std::string(row.code), std::string(row.message), std::move(correlationID),
            row.retryable};
}

// Retryable failures come with a first attempt; the others with none.
template <typename Value>
FeatureState<Value> failure(const ErrorRow& row, std::string correlationID,
                            std::optional<Timestamp> earliestRetry = std::nullopt) {
    std::optional<RetryDescriptor> retry;
    // For a row that is not retryable, `earliestRetry` is ignored, even when the caller passes
    // one.
    if (row.retryable)
        retry = RetryDescriptor{1, earliestRetry};
    return FeatureState<Value>::failed(userError(row, std::move(correlationID)), retry);
}

// The counterpart of `failure` for commands. It takes no earliest time, so a retryable command
// failure carries attempt 1 and no waiting time.
ExtensionCommandOutcome commandFailure(const ErrorRow& row, std::string correlationID) {
    std::optional<RetryDescriptor> retry;
    if (row.retryable)
        retry = RetryDescriptor{1, std::nullopt};
    return ExtensionCommandOutcome::Failed{userError(row, std::move(correlationID)), retry};
}

// Used both for a 401 answer and for a missing access token, so the two look the same to the
// caller. No capability is named, unlike in the 403 denials.
DenialReason reauthentication() {
    return {DenialReason::Code::requiresReauthentication, std::nullopt};
}

// Tabs and the space separators (U+0020, U+00A0, U+2000-U+200A, U+3000, ...) from both ends;
// line breaks stay.
std::string trimSpaces(std::string_view text) {
    auto isSpace = [](char32_t c) { return text::isWhitespace(c) && !text::isNewline(c); };
    // Works on code points, not bytes: U+00A0 and U+3000 take several bytes in UTF-8, and trimming
    // bytewise could leave half a character behind.
    std::u32string codePoints = text::toCodePoints(text);
    std::size_t begin = 0;
    std::size_t end = codePoints.size();
    while (begin < end && isSpace(codePoints[begin]))
        ++begin;
    // `end > begin` keeps text made only of spaces from running below `begin`. The first loop then
    // ends at `begin == end`, and the result is the empty string.
    while (end > begin && isSpace(codePoints[end - 1]))
        --end;
    return text::fromCodePoints(std::u32string_view(codePoints).substr(begin, end - begin));
}

// Reads `Retry-After` as a whole number of seconds only. The date form that HTTP also allows does
// not parse as a number and gives no time, as do a missing or blank header. The failure is still
// retryable then, just without an earliest moment.
std::optional<Timestamp> earliestRetry(const HttpResponse& response, Timestamp now) {
    const auto header = response.headers.value("Retry-After");
    if (!header)
        return std::nullopt;
    const std::string trimmed = trimSpaces(*header);
    std::string_view text = trimmed;
    // One optional sign: from_chars takes a "-" but not a "+", and "+-5" is no number.
    if (!text.empty() && text.front() == '+') {
        // "+30" becomes "30" and gives 30 seconds. For "+-5" the "-" left at the front is caught
        // here, since `from_chars` would read it as -5.
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Both tests are needed. "12s" parses as 12 without an error but stops before the "s", so
    // `end` falls short; a number too large for 64 bits is reported through `error`.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The delay counts from the caller's `now`. On a read this is the time handed to the public
    // method before the request went out, not the time the answer arrived. A plain "-5" gets this
    // far and is passed on as a negative delay.
    return secondsLaterHeld(now, seconds);
}

// The raw value goes unchanged into the sentence `parsePage` builds for an empty page, so it is
// visible to the user.
std::string tabWord(ExtensionsTab tab) {
    return std::string(rawValue(tab));
}

// Maps the statuses that need no look at the body. Nothing returned means a 2xx answer, which the
// caller must still decode. A returned state is final.
template <typename Value>
std::optional<FeatureState<Value>> mapReadFailure(const HttpResponse& response,
                                                  const std::string& cid, Timestamp now) {
    const int s = response.status;
    if (s >= 200 && s <= 299)
        return std::nullopt;
    using F = FeatureState<Value>;
    // The exact statuses are settled before the range test below, because 501 and 503 have
    // meanings of their own: not launched and not configured, with no retry offered.
    switch (s) {
        case 401:
            return F::denied(reauthentication());
        case 403:
            return F::denied({DenialReason::Code::missingCapability, "extensions.read"});
        case 404:
        case 501:
            return F::unavailable(AvailabilityReason::notLaunched);
        case 429:
            // The one read failure that passes on the server's waiting time. The other retryable
            // row, `kCatalogUnavailable`, goes out without it.
            return failure<Value>(kCatalogRateLimited, cid, earliestRetry(response, now));
        case 503:
            return F::unavailable(AvailabilityReason::providerNotConfigured);
        default:
            break;
    }
    // 500, 502 and 504 to 599 are retryable. What remains is refused for good, for example 400, or
    // a 302, which arrives here as an answer because `makeRequest` turns redirects off.
    if (s == 500 || s == 502 || (s >= 504 && s <= 599))
        return failure<Value>(kCatalogUnavailable, cid);
    return failure<Value>(kCatalogRefused, cid);
}

// Complete provenance gives a ready state with its freshness; anything less gives a degraded state
// that still holds the value and adds the correlation ID. `value` is this function's own copy, so
// moving from it leaves `provenance`, which the callers take from their own object, intact.
template <typename Value>
FeatureState<Value> fromProvenance(Value value, const ExtensionProvenance& provenance,
                                   const std::string& cid) {
    if (provenance.completeness.isComplete())
        return FeatureState<Value>::ready(std::move(value), provenance.freshness());
    return FeatureState<Value>::degraded(std::move(value), cid, std::nullopt);
}

// The braces are written here, and `encode` is called between them to fill in the selection. This
// is the whole body of the version and readiness reads.
std::string selectionBody(const ExtensionSelection& selection) {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    ExtensionCatalogWire::encode(selection, w);
    w.endObject();
    return out;
}

}  // namespace

// The parsers call this once and reuse the result. With an unusable header each call makes a new
// ID, so a second call would give one answer two different IDs.
std::string Repo::correlationID(const HttpResponse& response) {
    if (const auto header = response.headers.value("x-request-id")) {
        std::string trimmed = trimSpaces(*header);
        // 36 characters is the length of a UUID written with hyphens. The text must have that
        // length and also parse; otherwise the header is ignored.
        if (trimmed.size() == 36 && Uuid::parse(trimmed))
            return trimmed;
    }
    return UserFacingError::makeCorrelationID();
}

template <typename Row>
FeatureState<ExtensionCatalogPage<Row>> Repo::parsePage(const HttpResponse& response,
                                                        const ExtensionCatalogQueryScope& scope,
                                                        Timestamp now) {
    using Page = ExtensionCatalogPage<Row>;
    const std::string cid = correlationID(response);
    // Runs before any decoding, so the body of a failed answer, whatever it holds, cannot turn a
    // 429 or 503 into a malformed answer.
    if (auto mapped = mapReadFailure<Page>(response, cid, now))
        return std::move(*mapped);
    const auto decoded = ExtensionCatalogWire::run<Page>([&]() -> Page {
        const JsonDocument document = ExtensionCatalogWire::parseGuarded(response.body);
        const JsonValue root = document.root();
        requireObject(root, "page");
        const JsonValue rows = requiredValue(root, "rows");
        // Exactly `maximumRows` rows are accepted and one more rejects the page. The test stands
        // before `reserve` and the row loop, so neither works on more than the limit.
        if (!rows.isArray() || rows.size() > ExtensionCatalogWire::maximumRows)
            throw DecodingError("rows: expected an array of at most 128");
        const JsonValue provenanceValue = requiredValue(root, "provenance");
        auto provenance = ExtensionProvenance::decodeJson(requireObject(provenanceValue));
        std::vector<Row> decodedRows;
        decodedRows.reserve(rows.size());
        // Rows are decoded all or nothing: an exception from one row leaves the lambda before a
        // `Page` exists, so a partly filled page is never published.
        for (const JsonValue row : rows)
            decodedRows.push_back(Row::decodeJson(requireObject(row, "row")));
        // `scope` is the caller's own query, not something read from the answer, so the page
        // records what was asked for.
        return Page{scope, std::move(decodedRows), std::move(provenance)};
    });
    if (!decoded.ok())
        return failure<Page>(kCatalogMalformed, cid);
    const Page& page = *decoded.value();
    // Tested before `fromProvenance`, so a page without rows is reported as empty whether or not
    // its provenance is complete. The state carries the time the provenance was verified.
    if (page.rows.empty())
        return FeatureState<Page>::empty(
            {"Nothing here yet",
             "The catalog returned no " + tabWord(scope.tab()) + " for this view.",
             page.provenance.verifiedAt});
    return fromProvenance(page, page.provenance, cid);
}

template <typename Value>
FeatureState<Value> Repo::parseDetail(const HttpResponse& response, Timestamp now) {
    const std::string cid = correlationID(response);
    // Must come before `mapReadFailure`, which takes 404 as not launched. For a single item it
    // means that this item is absent. There is no provenance to take a time from, so `now` is
    // used.
    if (response.status == 404)
        return FeatureState<Value>::empty(
            {"Not in the catalog", "That exact version is not published.", now});
    if (auto mapped = mapReadFailure<Value>(response, cid, now))
        return std::move(*mapped);
    const auto decoded = ExtensionCatalogWire::decode<Value>(response.body);
    if (!decoded.ok())
        return failure<Value>(kCatalogMalformed, cid);
    return fromProvenance(*decoded.value(), provenanceOf(*decoded.value()), cid);
}

// The member templates are defined in this source file, so other source files can link only to the
// versions instantiated here. A new row or detail type needs its own line.
template FeatureState<ExtensionCatalogPage<PluginPackageSummary>> Repo::parsePage(
    const HttpResponse&, const ExtensionCatalogQueryScope&, Timestamp);
template FeatureState<ExtensionCatalogPage<SkillDefinitionSummary>> Repo::parsePage(
    const HttpResponse&, const ExtensionCatalogQueryScope&, Timestamp);

template FeatureState<PluginVersionDetail> Repo::parseDetail(const HttpResponse&, Timestamp);
template FeatureState<SkillVersionDetail> Repo::parseDetail(const HttpResponse&, Timestamp);
template FeatureState<ExtensionReadinessProjection> Repo::parseDetail(const HttpResponse&,
                                                                      Timestamp);

ExtensionCommandOutcome Repo::parseCommandAnswer(const HttpResponse& response, bool bodyCut) {
    const std::string cid = correlationID(response);
    // Gives the integer under `key` in the top-level object. Broken JSON, a root that is not an
    // object, a missing key and a value of another type, such as the string "7", all give nothing,
    // and the caller picks the failure that fits the status.
    auto readInteger = [&](std::string_view key) -> std::optional<std::int64_t> {
        // The start of a longer body may parse; the whole body would not be read as it.
        if (bodyCut)
            return std::nullopt;
        try {
            const JsonDocument document = JsonDocument::parse(response.body);
            const JsonValue root = document.root();
            if (!root.isObject())
                return std::nullopt;
            const auto value = root.find(key);
            if (!value || value->type() != JsonValue::Type::integer)
                return std::nullopt;
            return value->integerValue();
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    };
    const int s = response.status;
    // Narrower than the 2xx test for reads: 200, 201 and 202 count as accepted, while a 204 runs
    // through to `kCommandRefused` at the end.
    if (s >= 200 && s <= 202) {
        // The size limit is separate from the cut. A body of 300 KiB is read whole, as it is under
        // `readByteCap`, but it is above the 256 KiB bound and is refused here before it is
        // parsed.
        if (bodyCut || response.body.size() > ExtensionCatalogWire::maximumResponseBytes)
            return commandFailure(kCommandMalformed, cid);
        if (auto revision = readInteger("revision"))
            return ExtensionCommandOutcome::Accepted{*revision};
        // Without a readable revision the command is not reported as accepted, because `Accepted`
        // has to carry the new revision.
        return commandFailure(kCommandMalformed, cid);
    }
    switch (s) {
        case 401:
            return ExtensionCommandOutcome::Refused{reauthentication()};
        case 403:
            return ExtensionCommandOutcome::Refused{
                {DenialReason::Code::missingCapability, "extensions.manage"}};
        case 404:
        case 501:
            return ExtensionCommandOutcome::Unavailable{AvailabilityReason::notLaunched};
        case 503:
            return ExtensionCommandOutcome::Unavailable{AvailabilityReason::providerNotConfigured};
        case 409:
            // A conflict is useful to the caller only with the current revision; without it the
            // answer becomes an ordinary failure that asks for a refresh.
            if (auto current = readInteger("current_revision"))
                return ExtensionCommandOutcome::Conflict{*current};
            return commandFailure(kCommandConflictUnreadable, cid);
        default:
            break;
    }
    if (s == 500 || s == 502 || (s >= 504 && s <= 599))
        return commandFailure(kCommandUnavailable, cid);
    return commandFailure(kCommandRefused, cid);
}

// ---- exchanges ----------------------------------------------------------------------------

bool Repo::isFenceStillValid() const {
    const auto live = deps_.liveTenant();
    return live && *live == deps_.tenant;
}

// The fence is tested first: when the tenant has changed and a stop was requested as well, the
// reason given is `staleTenantFence`.
std::optional<ExtensionDiscardReason> Repo::fenceOrCancellation(const std::stop_token& stop) const {
    if (!isFenceStillValid())
        return ExtensionDiscardReason::staleTenantFence;
    if (stop.stop_requested())
        return ExtensionDiscardReason::cancelled;
    return std::nullopt;
}

HttpRequest Repo::makeRequest(std::string_view path, const std::string& token,
                              std::string body) const {
    HttpRequest request;
    request.method = "POST";
    std::string base = deps_.config.baseURL;
    // The routes have no leading slash, so exactly one is put between the parts. A base that ends
    // in "/" or "//" gives the same URL as one without.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    request.url = base + "/" + std::string(path);
    request.headers.set("Authorization", "Bearer " + token);
    request.headers.set("x-velnor-workspace", deps_.config.workspaceID.rawValue.lowercaseString());
    request.headers.set("x-velnor-mount-generation", std::to_string(deps_.tenant.mountGeneration));
    request.headers.set("Content-Type", "application/json");
    request.headers.set("Accept", "application/json");
    request.body = std::move(body);
    request.timeout = requestTimeout;
    // A redirect comes back as an ordinary 3xx answer and is mapped as refused. The POST, with its
    // bearer token, is not repeated at another location.
    request.followRedirects = false;
    // The body is measured as it is read (`exchange`): a transport cap could refuse a declared
    // length before the head arrives, and with it the status and the request ID.
    request.maxResponseBytes = std::numeric_limits<std::size_t>::max();
    return request;
}

// Reads the head, then the body in pieces of up to 16 KiB. An exception from either part leaves
// this function, so a caller never gets half an answer.
Repo::Answer Repo::exchange(const HttpRequest& request, const std::stop_token& stop) const {
    const auto stream = deps_.transport.open(request, stop);
    Answer answer;
    answer.response.status = stream->status();
    answer.response.headers = stream->headers();
    std::string& body = answer.response.body;
    std::array<char, 16384> buffer{};
    // `<=` allows one read past the cap, which is what tells a full body from a longer one. At
    // 1,048,576 bytes, after 64 full buffers, the loop runs once more. If that read gives 0 the
    // body was exactly that long; otherwise one byte is added, the size becomes 1,048,577 and
    // `bodyCut` is true.
    while (body.size() <= readByteCap) {
        const std::size_t n = stream->readSome(buffer);
        if (n == 0)
            break;
        body.append(buffer.data(), std::min(n, readByteCap + 1 - body.size()));
    }
    answer.bodyCut = body.size() > readByteCap;
    return answer;
}

// At most one of the three fields of the returned `Hop` is set. None set means offline, which
// `read` relies on.
Repo::Hop Repo::send(std::string_view path, std::string body, const std::stop_token& stop) const {
    if (auto discard = fenceOrCancellation(stop))
        return {.discarded = discard};
    // Fetched for each request and not kept, so a renewed token is used by the next call. Without
    // one the request is not sent.
    const auto token = deps_.config.accessTokenProvider();
    if (!token)
        return {.denied = reauthentication()};
    const HttpRequest request = makeRequest(path, *token, std::move(body));
    Hop hop;
    try {
        // A cut body is longer than any read may be, so the read's own size rule refuses it
        // once its status has been mapped.
        static_assert(readByteCap >= ExtensionCatalogWire::maximumResponseBytes);
        hop.response = exchange(request, stop).response;
    } catch (const CancelledError&) {
        return {.discarded = ExtensionDiscardReason::cancelled};
    } catch (const HttpError&) {
        return {};  // offline
    }
    // The exchange can take seconds, and the workspace may be left meanwhile. This second test
    // drops such an answer even though it arrived whole.
    if (auto discard = fenceOrCancellation(stop))
        return {.discarded = discard};
    return hop;
}

template <typename Value, typename Parse>
ExtensionReadOutcome<Value> Repo::read(std::string_view path, std::string body,
                                       const std::stop_token& stop, Parse&& parse) const {
    using Outcome = ExtensionReadOutcome<Value>;
    // The order of the tests below follows `Hop`: a discard publishes nothing, a denial and
    // offline publish a state without an answer, and `parse` runs only on a response whose fence
    // still held.
    Hop hop = send(path, std::move(body), stop);
    if (hop.discarded)
        return Outcome::discarded(*hop.discarded);
    if (hop.denied)
        return Outcome::published(FeatureState<Value>::denied(*hop.denied));
    if (!hop.response)
        return Outcome::published(FeatureState<Value>::offline(std::nullopt, 0));
    return Outcome::published(parse(*hop.response));
}

ExtensionPageOutcome Repo::plugins(const ExtensionCatalogQueryScope& scope, Timestamp now,
                                   std::stop_token stop) {
    using Page = ExtensionCatalogPage<PluginPackageSummary>;
    // The lambda holds `scope` and `now` by reference. That works because `read` calls it before
    // returning and does not store it.
    return read<Page>(Route::plugins, encodeCatalogJson(scope), stop, [&](const HttpResponse& r) {
        return parsePage<PluginPackageSummary>(r, scope, now);
    });
}

SkillPageOutcome Repo::skills(const ExtensionCatalogQueryScope& scope, Timestamp now,
                              std::stop_token stop) {
    using Page = ExtensionCatalogPage<SkillDefinitionSummary>;
    return read<Page>(Route::skills, encodeCatalogJson(scope), stop, [&](const HttpResponse& r) {
        return parsePage<SkillDefinitionSummary>(r, scope, now);
    });
}

ExtensionReadOutcome<PluginVersionDetail> Repo::pluginVersion(const PluginID& id,
                                                              const SemanticVersion& version,
                                                              Timestamp now, std::stop_token stop) {
    return read<PluginVersionDetail>(
        Route::pluginVersion, selectionBody(ExtensionSelection::plugin(id, version)), stop,
        [&](const HttpResponse& r) { return parseDetail<PluginVersionDetail>(r, now); });
}

ExtensionReadOutcome<SkillVersionDetail> Repo::skillVersion(const SkillID& id,
                                                            const SemanticVersion& version,
                                                            Timestamp now, std::stop_token stop) {
    return read<SkillVersionDetail>(
        Route::skillVersion, selectionBody(ExtensionSelection::skill(id, version)), stop,
        [&](const HttpResponse& r) { return parseDetail<SkillVersionDetail>(r, now); });
}

// Uses `parseDetail` like the version reads, so a 404 here also ends as an empty state and not as
// not launched.
ExtensionReadOutcome<ExtensionReadinessProjection> Repo::readiness(
    const ExtensionSelection& subject, Timestamp now, std::stop_token stop) {
    return read<ExtensionReadinessProjection>(
        Route::readiness, selectionBody(subject), stop,
        [&](const HttpResponse& r) { return parseDetail<ExtensionReadinessProjection>(r, now); });
}

// Does not go through `send`, which would drop `bodyCut` and turn a lost connection into offline.
// A command needs both.
ExtensionCommandOutcome Repo::submit(const ExtensionCommand& command, Timestamp /*now*/,
                                     std::stop_token stop) {
    // Checked before sending too, so no command goes out for a workspace that was left.
    if (auto discard = fenceOrCancellation(stop))
        return ExtensionCommandOutcome::Discarded{*discard};
    const auto token = deps_.config.accessTokenProvider();
    if (!token)
        return ExtensionCommandOutcome::Refused{reauthentication()};
    // One text serves as `client_mutation_id` in the body and as the `Idempotency-Key` header, so
    // the two cannot differ. The same command submitted again carries the same key.
    const std::string mutationID = command.clientMutationID.wireForm();
    std::string body;
    {
        // The writer fills `body` by reference. The block ends its life before `body` is moved
        // into the request.
        JsonWriter w(body);
        w.beginObject();
        w.key("kind");
        w.string(enumName(command.kind));
        w.key("client_mutation_id");
        w.string(mutationID);
        w.key("expected_revision");
        w.integer(command.expectedRevision);
        // The subject must be a plugin or a skill. Where `plugin` is null, the lines below use
        // `skill` without testing it.
        const auto* plugin = command.subject.asPlugin();
        const auto* skill = command.subject.asSkill();
        w.key("subject_kind");
        w.string(plugin ? "plugin" : "skill");
        w.key("subject_id");
        w.string(plugin ? plugin->id.rawValue() : skill->id.rawValue());
        w.key("subject_version");
        w.string(plugin ? plugin->version.rawValue() : skill->version.rawValue());
        w.endObject();
    }
    HttpRequest request = makeRequest(Route::commands, *token, std::move(body));
    request.headers.set("Idempotency-Key", mutationID);
    Answer answer;
    try {
        answer = exchange(request, stop);
    } catch (const CancelledError&) {
        return ExtensionCommandOutcome::Discarded{ExtensionDiscardReason::cancelled};
    } catch (const HttpError&) {
        // When the connection fails, the backend may or may not have applied the command, so
        // neither success nor failure can be claimed. The mutation ID lets the caller identify the
        // command later.
        return ExtensionCommandOutcome::Pending{command.clientMutationID};
    }
    // A discard at this point concerns only the answer. The command has been sent and may have
    // taken effect.
    if (auto discard = fenceOrCancellation(stop))
        return ExtensionCommandOutcome::Discarded{*discard};
    return parseCommandAnswer(answer.response, answer.bodyCut);
}

// ---- not launched -------------------------------------------------------------------------

namespace {
// The same state that `mapReadFailure` gives for a 404 or 501, so callers need no separate case
// for this repository.
template <typename Value>
ExtensionReadOutcome<Value> notLaunched() {
    return ExtensionReadOutcome<Value>::published(
        FeatureState<Value>::unavailable(AvailabilityReason::notLaunched));
}
}  // namespace

ExtensionPageOutcome UnavailableExtensionRepository::plugins(const ExtensionCatalogQueryScope&,
                                                             Timestamp, std::stop_token) {
    return notLaunched<ExtensionCatalogPage<PluginPackageSummary>>();
}
SkillPageOutcome UnavailableExtensionRepository::skills(const ExtensionCatalogQueryScope&,
                                                        Timestamp, std::stop_token) {
    return notLaunched<ExtensionCatalogPage<SkillDefinitionSummary>>();
}
ExtensionReadOutcome<PluginVersionDetail> UnavailableExtensionRepository::pluginVersion(
    const PluginID&, const SemanticVersion&, Timestamp, std::stop_token) {
    return notLaunched<PluginVersionDetail>();
}
ExtensionReadOutcome<SkillVersionDetail> UnavailableExtensionRepository::skillVersion(
    const SkillID&, const SemanticVersion&, Timestamp, std::stop_token) {
    return notLaunched<SkillVersionDetail>();
}
ExtensionReadOutcome<ExtensionReadinessProjection> UnavailableExtensionRepository::readiness(
    const ExtensionSelection&, Timestamp, std::stop_token) {
    return notLaunched<ExtensionReadinessProjection>();
}
ExtensionCommandOutcome UnavailableExtensionRepository::submit(const ExtensionCommand&, Timestamp,
                                                               std::stop_token) {
    // Refused on the spot and not pending: nothing was sent, so there is no mutation to follow up.
    return ExtensionCommandOutcome::Unavailable{AvailabilityReason::notLaunched};
}

}  // namespace velnor
