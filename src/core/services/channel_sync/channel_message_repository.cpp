/*
 * Turns channel and message operations into PostgREST requests and the JSON replies into typed
 * values. The backend repository checks its arguments first, then builds a request and sends it
 * through performAuthorisedPostgREST with the transport and credentials it holds. Creating a
 * channel and sending a message call server functions, whose single reply must pass a shape test
 * in envelope and then value checks, or the whole reply fails. Channel messages and installations
 * are table reads decoded row by row, so once the body is a JSON array an unreadable row costs
 * only itself. The small JSON helpers at the top return null or nullopt for a missing or mistyped
 * member, which leaves each decoder to choose between skipping a row and failing the reply.
 */
#include "core/services/channel_sync/channel_message_repository.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/platform/json/postgrest_timestamp.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

using Kind = ChannelMessageError::Kind;
using nlohmann::json;

// Being noreturn, this lets the decoders dereference their pointers and optionals right after a
// failed check has called it, and lets envelope end without a return statement.
[[noreturn]] void malformed() {
    throw ChannelMessageError(Kind::malformedResponse);
}

// The pointer refers into `object` and is valid only while that JSON value lives. A missing key
// gives nullptr, but a key holding JSON null gives a non-null pointer, so callers test is_null()
// separately.
const json* member(const json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const std::string* textMember(const json& object, std::string_view key) {
    const auto* value = member(object, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// Accepts only JSON integers that fit a signed 64-bit value: 7 and -7 pass, while 7.0, "7" and
// null give nullopt.
std::optional<std::int64_t> integer(const json& object, std::string_view key) {
    const auto* value = member(object, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // The parser stores non-negative integers as unsigned, so the range must be tested before the
    // cast: 9223372036854775807 passes, while 9223372036854775808 gives nullopt instead of
    // wrapping to a negative number.
    if (value->is_number_unsigned()) {
        const auto raw = value->get<std::uint64_t>();
        if (!std::in_range<std::int64_t>(raw))
            return std::nullopt;
        return static_cast<std::int64_t>(raw);
    }
    return value->get<std::int64_t>();
}

// Absent or null is false; anything but a boolean fails the reply.
bool optionalFlag(const json& object, std::string_view key) {
    const auto* value = member(object, key);
    if (!value || value->is_null())
        return false;
    if (!value->is_boolean())
        malformed();
    return value->get<bool>();
}

bool isText(const json& object, std::string_view key) {
    return textMember(object, key) != nullptr;
}

// Accepts exactly what optionalFlag can read without throwing, so the two must change together. In
// an array reply this also tests the elements that are not used.
bool isFlagOrNull(const json& object, std::string_view key) {
    const auto* value = member(object, key);
    return !value || value->is_null() || value->is_boolean();
}

// The reply's shape, JSON types only: what the values mean is checked on the envelope used.
bool isCreatedChannelEnvelope(const json& reply) {
    if (!reply.is_object())
        return false;
    const auto* channel = member(reply, "channel");
    // The integer helper yields an optional, and the test asks whether it holds a value, not
    // whether that value is non-zero: a channel with last_sequence 0 passes.
    return channel && channel->is_object() && isText(*channel, "id") &&
           isText(*channel, "name") && isText(*channel, "visibility") &&
           integer(*channel, "last_sequence") && isFlagOrNull(reply, "created") &&
           isFlagOrNull(reply, "replayed");
}

bool isSentMessageEnvelope(const json& reply) {
    if (!reply.is_object())
        return false;
    const auto* message = member(reply, "message");
    // workspace_sequence and replayed are looked up on the reply itself, beside the message object
    // and not inside it.
    return message && message->is_object() && isText(*message, "id") &&
           isText(*message, "channel_id") && integer(*message, "sequence") &&
           integer(*message, "version") && isText(*message, "created_at") &&
           integer(reply, "workspace_sequence") && isFlagOrNull(reply, "replayed");
}

// A function returning one row may answer with the object or with an array of them, of which
// the first is used; the array is read only when every element is such an envelope.
json envelope(std::string_view body, bool (*isEnvelope)(const json&)) {
    // With exceptions turned off, invalid JSON becomes a discarded value that is neither object
    // nor array, so it fails both tests below and ends in malformed() like any other wrong shape.
    auto parsed = json::parse(body, nullptr, false);
    if (isEnvelope(parsed))
        return parsed;
    // The empty test is needed because all_of is true for an empty array and front() would then
    // have no element to return. One element of the wrong shape rejects the whole array, even when
    // the first is good.
    if (parsed.is_array() && !parsed.empty() &&
        std::all_of(parsed.begin(), parsed.end(), isEnvelope))
        return parsed.front();
    malformed();
}

// Gives nullopt for a row that cannot be used, and never throws malformedResponse itself, so
// decodeChannelMessageRows can count the row and go on with the next.
std::optional<RemoteChannelMessage> decodeRow(const json& row) {
    if (!row.is_object())
        return std::nullopt;
    const auto* id = textMember(row, "id");
    const auto* channel = textMember(row, "channel_id");
    const auto sequence = integer(row, "sequence");
    const auto* authorType = textMember(row, "author_type");
    const auto* kind = textMember(row, "kind");
    const auto* body = textMember(row, "body");
    const auto* createdAt = textMember(row, "created_at");
    const auto version = integer(row, "version");
    // Tests presence, not content: an empty body or a sequence of 0 is accepted. All eight members
    // are required, so each must stay in selectedColumns; dropping "version" from that list, for
    // example, would make every row of every fetch unreadable.
    if (!id || !channel || !sequence || !authorType || !kind || !body || !createdAt || !version)
        return std::nullopt;
    const auto* authorUser = member(row, "author_user_id");
    const auto* editedAt = member(row, "edited_at");
    // The two nullable columns may be absent, null or text. Another type, such as a number, drops
    // the row, whereas text that does not parse only leaves the field empty further down.
    if ((authorUser && !authorUser->is_null() && !authorUser->is_string()) ||
        (editedAt && !editedAt->is_null() && !editedAt->is_string()))
        return std::nullopt;
    RemoteChannelMessage message;
    const auto messageID = Uuid::parse(*id);
    const auto channelID = Uuid::parse(*channel);
    const auto created = PostgRESTTimestamp::parse(*createdAt);
    // Without a valid ID, channel and creation time the row has no usable identity or time, so
    // these three are strict where the author and the edit time are not.
    if (!messageID || !channelID || !created)
        return std::nullopt;
    message.id = *messageID;
    message.channelID = *channelID;
    message.sequence = *sequence;
    // An author type this code does not know becomes unknown and keeps the row; the message kind
    // below is treated the same way.
    message.authorType = lenientAuthorType(*authorType);
    if (authorUser && authorUser->is_string())
        message.authorUserID = Uuid::parse(authorUser->get_ref<const std::string&>());
    message.kind = lenientMessageKind(*kind);
    message.body = *body;
    message.createdAt = *created;
    if (editedAt && editedAt->is_string())
        message.editedAt = PostgRESTTimestamp::parse(editedAt->get_ref<const std::string&>());
    message.version = *version;
    return message;
}

// Builds the filters shared by fetch and fetchAgentAuthors, so that equal arguments ask for the
// same window of messages and only the selected columns differ. A change to a filter or to the
// order here affects both reads. The limit is not checked here; both callers refuse values below 1
// first.
std::vector<PostgRESTRequest::QueryItem> messageWindow(std::string select,
                                                       const TenantID<WorkspaceScope>& workspace,
                                                       const Uuid& channelID,
                                                       std::optional<std::int64_t> after,
                                                       int limit) {
    std::vector<PostgRESTRequest::QueryItem> query{
        {"select", std::move(select)},
        {"workspace_id", "eq." + workspace.description()},
        {"channel_id", "eq." + channelID.lowercaseString()},
    };
    // The bound is exclusive: after 41 the filter is "gt.41", so the row with sequence 41 is not
    // sent again. Without a bound the window starts at the channel's first remaining row.
    if (after)
        query.emplace_back("sequence", "gt." + std::to_string(*after));
    // Deleted messages are filtered out by the server, so the sequences in a page may have gaps; a
    // gap does not mean that a row was skipped in decoding.
    query.emplace_back("deleted_at", "is.null");
    // Ascending order makes the limit cut off the newest rows, not the oldest, so a reader that
    // continues from the highest sequence it received reaches the rest.
    query.emplace_back("order", "sequence.asc");
    query.emplace_back("limit", std::to_string(limit));
    return query;
}

}  // namespace

// The comparison is exact and case-sensitive, so "User" gives unknown.
RemoteMessageAuthorType lenientAuthorType(std::string_view raw) {
    if (raw == "user")
        return RemoteMessageAuthorType::user;
    if (raw == "agent")
        return RemoteMessageAuthorType::agent;
    return RemoteMessageAuthorType::unknown;
}

RemoteMessageKind lenientMessageKind(std::string_view raw) {
    if (raw == "text")
        return RemoteMessageKind::text;
    if (raw == "system")
        return RemoteMessageKind::system;
    return RemoteMessageKind::unknown;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a kind is added.
std::optional<RemoteMessageKind> representing(WorkspaceMessage::Kind kind) {
    switch (kind) {
        case WorkspaceMessage::Kind::prompt:
        case WorkspaceMessage::Kind::message:
            return RemoteMessageKind::text;
        case WorkspaceMessage::Kind::system:
            return RemoteMessageKind::system;
        case WorkspaceMessage::Kind::authorization:
            return std::nullopt;
    }
    // Reached only when the value matches none of the enumerators above.
    return std::nullopt;
}

// Not an exact inverse of representing: a prompt goes out as text and comes back as a message. The
// unknown kind also becomes an ordinary message, so its text is still carried over.
WorkspaceMessage::Kind localKind(RemoteMessageKind kind) {
    return kind == RemoteMessageKind::system ? WorkspaceMessage::Kind::system
                                             : WorkspaceMessage::Kind::message;
}

// An agent row without an installation cannot be detected here, because selectedColumns does not
// ask for the installation column; that belongs to the separate identity read behind
// fetchAgentAuthors.
std::optional<AgentAuthorRejection> RemoteChannelMessage::agentAuthorshipRejection() const {
    if (claimsAgentAuthorship() && authorUserID)
        return AgentAuthorRejection::dualAuthor;
    return std::nullopt;
}

// The sequence, version, edit time and author type are not copied, so a caller that needs them
// must keep the remote message.
WorkspaceMessage RemoteChannelMessage::asWorkspaceMessage(
    std::optional<WorkspaceMember> author) const {
    WorkspaceMessage message;
    message.id = id;
    message.channelID = channelID;
    message.author = std::move(author);
    message.text = body;
    message.timestamp = createdAt;
    message.kind = localKind(kind);
    return message;
}

// For rows with sequences 5, 6 and 7, where 6 has no body, the page holds messages 5 and 7, a
// rowCount of 3, a skippedRowCount of 1 and a highestSequence of 7. The rowCount always equals the
// messages plus the skipped rows. An empty array gives an empty page without a highestSequence.
ChannelMessagePage decodeChannelMessageRows(std::string_view body) {
    const auto parsed = json::parse(body, nullptr, false);
    if (!parsed.is_array())
        malformed();
    ChannelMessagePage page;
    page.rowCount = parsed.size();
    page.messages.reserve(parsed.size());
    for (const auto& row : parsed) {
        if (row.is_object()) {
            // Read before decodeRow and independently of it, so that an unreadable row still moves
            // the cursor. If the last row of a page is bad and carries 8, the highest is 8 and a
            // read after it does not fetch that row again. value_or lets the first sequence found
            // serve as its own starting maximum.
            if (const auto sequence = integer(row, "sequence"))
                page.highestSequence =
                    std::max(page.highestSequence.value_or(*sequence), *sequence);
        }
        if (auto message = decodeRow(row))
            page.messages.push_back(std::move(*message));
        else
            ++page.skippedRowCount;
    }
    return page;
}

// The key depends on the channel ID alone, so a retry with a changed name or visibility still
// carries the same key.
std::string channelCreationIdempotencyKey(const Uuid& channelID) {
    return "velnor-create-channel:" + channelID.lowercaseString();
}

// ---- unavailable --------------------------------------------------------------------------------

CreatedChannel UnavailableChannelMessageRepository::createChannel(const TenantID<WorkspaceScope>&,
                                                                  const Uuid&, const std::string&,
                                                                  RemoteChannelVisibility,
                                                                  const std::string&,
                                                                  std::stop_token) {
    throw ChannelMessageError(Kind::notSignedIn);
}

SentMessageReceipt UnavailableChannelMessageRepository::send(const TenantID<WorkspaceScope>&,
                                                             const Uuid&, const std::string&,
                                                             RemoteMessageKind, const Uuid&,
                                                             const std::optional<Uuid>&,
                                                             std::stop_token) {
    throw ChannelMessageError(Kind::notSignedIn);
}

ChannelMessagePage UnavailableChannelMessageRepository::fetch(const TenantID<WorkspaceScope>&,
                                                              const Uuid&,
                                                              std::optional<std::int64_t>, int,
                                                              std::stop_token) {
    throw ChannelMessageError(Kind::notSignedIn);
}

// ---- backend ------------------------------------------------------------------------------------

const std::string& SupabaseChannelMessageRepository::installationSelectList() {
    // "installation_id:id" is a PostgREST alias: the column id arrives under the key
    // installation_id. The sort order in listInstallationsPage still uses the column's real name,
    // id.
    static const std::string list =
        "installation_id:id,workspace_id,agent_key,manifest_version,lifecycle,handle,handle_fold,"
        "accessible_label,display_name_snapshot,avatar_asset_key_snapshot,snapshot_taken_at,"
        "configuration_revision,configuration_ciphertext_ref,review_state,reviewed_at,"
        "review_audit_event_id,created_at,updated_at";
    return list;
}

SupabaseChannelMessageRepository::SupabaseChannelMessageRepository(
    std::shared_ptr<PostgRESTTransport> transport, PostgRESTCredentials credentials)
    : transport_(std::move(transport)), credentials_(std::move(credentials)) {
    // Tests the member because the parameter has been emptied by the move. The operations
    // dereference transport_ without a further check, so a null one must be refused here.
    if (!transport_)
        throw std::invalid_argument("SupabaseChannelMessageRepository: a transport is required");
}

CreatedChannel SupabaseChannelMessageRepository::createChannel(
    const TenantID<WorkspaceScope>& workspaceID, const Uuid& channelID, const std::string& name,
    RemoteChannelVisibility visibility, const std::string& idempotencyKey, std::stop_token stop) {
    // The limit applies to the trimmed name, counted in graphemes: 80 pass, 81 are refused, and a
    // name that trims to nothing has length 0 and is refused too. An emoji built from several code
    // points counts once. The count must be taken before the name is moved into the request body.
    auto trimmed = text::trimmed(name);
    const auto length = text::graphemeCount(trimmed);
    if (length < 1 || length > kChannelNameLimit)
        throw ChannelMessageError(Kind::invalidRequest);
    // The trimmed name is what is sent, so it can differ from the argument; the CreatedChannel
    // returned carries the name from the server's reply. The visibility travels as "public" or
    // "private", the texts given by enumNames.
    const json body{{"p_workspace_id", workspaceID.description()},
                    {"p_name", std::move(trimmed)},
                    {"p_idempotency_key", idempotencyKey},
                    {"p_channel_id", channelID.lowercaseString()},
                    {"p_visibility", enumName(visibility)}};
    PostgRESTRequest request;
    request.method = PostgRESTRequest::Method::post;
    request.route = PostgRESTRoute::rpc("create_channel");
    request.body = body.dump();
    return decodeCreatedChannel(
        performAuthorisedPostgREST(*transport_, credentials_, std::move(request), stop));
}

SentMessageReceipt SupabaseChannelMessageRepository::send(
    const TenantID<WorkspaceScope>& workspaceID, const Uuid& channelID, const std::string& body,
    RemoteMessageKind kind, const Uuid& clientMutationID, const std::optional<Uuid>& messageID,
    std::stop_token stop) {
    // unknown has a name in enumNames as well, so without this check it would go out as the kind
    // "unknown".
    if (kind == RemoteMessageKind::unknown)
        throw ChannelMessageError(Kind::kindNotRepresentable);
    // Only an empty body is refused. Unlike a channel name, the text is neither trimmed nor
    // measured, and it is sent exactly as given.
    if (body.empty())
        throw ChannelMessageError(Kind::invalidRequest);
    json payload{{"p_workspace_id", workspaceID.description()},
                 {"p_channel_id", channelID.lowercaseString()},
                 {"p_body", body},
                 {"p_client_mutation_id", clientMutationID.lowercaseString()},
                 {"p_kind", enumName(kind)}};
    // Without a message ID the parameter is left out of the call altogether, not sent as null.
    if (messageID)
        payload["p_message_id"] = messageID->lowercaseString();
    PostgRESTRequest request;
    request.method = PostgRESTRequest::Method::post;
    request.route = PostgRESTRoute::rpc("send_message");
    request.body = payload.dump();
    return decodeSentMessageReceipt(
        performAuthorisedPostgREST(*transport_, credentials_, std::move(request), stop));
}

ChannelMessagePage SupabaseChannelMessageRepository::fetch(
    const TenantID<WorkspaceScope>& workspaceID, const Uuid& channelID,
    std::optional<std::int64_t> afterSequence, int limit, std::stop_token stop) {
    if (limit < 1)
        throw ChannelMessageError(Kind::invalidRequest);
    PostgRESTRequest request;
    request.route = PostgRESTRoute::table("messages");
    // The sequence column is selected here because decodeChannelMessageRows builds the page's
    // cursor from it.
    request.query =
        messageWindow(std::string(selectedColumns), workspaceID, channelID, afterSequence, limit);
    return decodeChannelMessageRows(
        performAuthorisedPostgREST(*transport_, credentials_, std::move(request), stop));
}

AgentAuthorDecoding SupabaseChannelMessageRepository::fetchAgentAuthors(
    const TenantID<WorkspaceScope>& workspaceID, const Uuid& channelID,
    std::optional<std::int64_t> afterSequence, int limit, std::stop_token stop) {
    if (limit < 1)
        throw ChannelMessageError(Kind::invalidRequest);
    PostgRESTRequest request;
    request.route = PostgRESTRoute::table("messages");
    // The identity list has no sequence column, although the window is still filtered and sorted
    // by it. Results of this read are therefore matched to messages by their ID.
    request.query = messageWindow(std::string(remote_agent_author_column::identitySelectList),
                                  workspaceID, channelID, afterSequence, limit);
    return AgentAuthorDecoding::decode(
        performAuthorisedPostgREST(*transport_, credentials_, std::move(request), stop));
}

std::vector<AgentInstallationRecord> SupabaseChannelMessageRepository::listInstallations(
    const TenantID<WorkspaceScope>& workspaceID, int limit, std::stop_token stop) {
    if (limit < 1)
        throw ChannelMessageError(Kind::invalidRequest);
    // Only the readable records are passed on; rows that failed to decode are dropped without a
    // count, so a caller that must know about them needs listInstallationsPage. No tie-break is
    // added to the order, as no later page follows this read.
    return readInstallationRows(workspaceID, limit, "created_at.asc", 0, stop).records;
}

AgentInstallationRows SupabaseChannelMessageRepository::listInstallationsPage(
    const TenantID<WorkspaceScope>& workspaceID, int limit, int offset, std::stop_token stop) {
    // An offset of 0 is valid and means the first page. With a limit of 200, an offset of 200
    // reads the 201st to the 400th row.
    if (limit < 1 || offset < 0)
        throw ChannelMessageError(Kind::invalidRequest);
    // Installations made together share their creation time: the ID breaks the tie, so that
    // pages neither skip nor repeat a record.
    return readInstallationRows(workspaceID, limit, "created_at.asc,id.asc", offset, stop);
}

// Shared by the single read and the paged read, which differ in order and offset. It relies on
// both to have checked the limit and the offset.
AgentInstallationRows SupabaseChannelMessageRepository::readInstallationRows(
    const TenantID<WorkspaceScope>& workspaceID, int limit, std::string_view order, int offset,
    std::stop_token stop) {
    PostgRESTRequest request;
    request.route = PostgRESTRoute::table("workspace_agent_installations");
    request.query = {{"select", installationSelectList()},
                     {"workspace_id", "eq." + workspaceID.description()},
                     {"order", std::string(order)},
                     {"limit", std::to_string(limit)}};
    if (offset > 0)
        request.query.emplace_back("offset", std::to_string(offset));
    const auto body =
        performAuthorisedPostgREST(*transport_, credentials_, std::move(request), stop);
    // The body as a whole is strict: anything but an array, invalid JSON included, throws
    // malformedResponse, in contrast to the handling of single rows below.
    const auto parsed = json::parse(body, nullptr, false);
    if (!parsed.is_array())
        malformed();
    // Row by row: one bad row must not make every agent of the workspace unavailable.
    return decodeAgentInstallationRows(parsed);
}

CreatedChannel SupabaseChannelMessageRepository::decodeCreatedChannel(std::string_view body) {
    const auto reply = envelope(body, isCreatedChannelEnvelope);
    const auto* channel = member(reply, "channel");
    if (!channel || !channel->is_object())
        malformed();
    // These pointers refer into `reply`, so it must stay alive until the result has been built
    // with its own copy of the name.
    const auto* id = textMember(*channel, "id");
    const auto* name = textMember(*channel, "name");
    const auto* visibility = textMember(*channel, "visibility");
    const auto lastSequence = integer(*channel, "last_sequence");
    if (!id || !name || !visibility || !lastSequence)
        malformed();
    const auto channelID = Uuid::parse(*id);
    // Visibility is strict, unlike the author type and kind of a message: there is no unknown
    // value to fall back on, so a name that matches no enumerator fails the reply.
    const auto parsedVisibility = enumFromName<RemoteChannelVisibility>(*visibility);
    if (!channelID || !parsedVisibility)
        malformed();
    return CreatedChannel{*channelID,
                          *name,
                          *parsedVisibility,
                          *lastSequence,
                          optionalFlag(reply, "created"),
                          optionalFlag(reply, "replayed")};
}

// Works like decodeCreatedChannel: the envelope settles the JSON types, and this method then
// checks the values. A bad UUID or timestamp, which would cost only one row in a fetch, fails the
// call here because there is just one message to report.
SentMessageReceipt SupabaseChannelMessageRepository::decodeSentMessageReceipt(
    std::string_view body) {
    const auto reply = envelope(body, isSentMessageEnvelope);
    const auto* message = member(reply, "message");
    if (!message || !message->is_object())
        malformed();
    const auto* id = textMember(*message, "id");
    const auto* channel = textMember(*message, "channel_id");
    const auto sequence = integer(*message, "sequence");
    const auto version = integer(*message, "version");
    const auto* createdAt = textMember(*message, "created_at");
    const auto workspaceSequence = integer(reply, "workspace_sequence");
    // Again a test for presence only, so zero is a valid sequence, version or workspace sequence.
    if (!id || !channel || !sequence || !version || !createdAt || !workspaceSequence)
        malformed();
    const auto messageID = Uuid::parse(*id);
    const auto channelID = Uuid::parse(*channel);
    const auto created = PostgRESTTimestamp::parse(*createdAt);
    if (!messageID || !channelID || !created)
        malformed();
    return SentMessageReceipt{*messageID,
                              *channelID,
                              *sequence,
                              *version,
                              *created,
                              *workspaceSequence,
                              optionalFlag(reply, "replayed")};
}

}  // namespace velnor
