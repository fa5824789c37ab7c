/*
 * Checks the repository that creates channels, sends and fetches messages, and lists agent
 * installations through a PostgREST interface. Each call runs against a local HTTP server, so a
 * test can compare the query or JSON body sent with the value decoded from the reply. Bad
 * arguments are refused before a request goes out, which the request counts prove. Replies are
 * treated in two ways: an answer to a write must be sound as a whole, while a list drops its bad
 * rows, reports them and keeps the rest. The tests at the end cover the decoders and presentation
 * types without a server.
 */
#include "core/services/channel_sync/channel_message_repository.h"

#include <unordered_set>

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using Kind = ChannelMessageError::Kind;

// The identifiers are written in upper case here and expected in lower case on the wire, so the
// tests also catch a missing conversion.
const auto kWorkspace = *TenantID<WorkspaceScope>::parse("AAAAAAAA-0000-4000-8000-000000000001");
const auto kChannel = Uuid::fromLiteral("BBBBBBBB-0000-4000-8000-000000000002");
const auto kMessage = Uuid::fromLiteral("CCCCCCCC-0000-4000-8000-000000000003");

// A row that decodes without complaint. Tests change single fields of it, so a skipped row can be
// traced to the changed field.
Json row(std::int64_t sequence, std::string id = "cccccccc-0000-4000-8000-000000000003") {
    return {{"id", std::move(id)},
            {"channel_id", "bbbbbbbb-0000-4000-8000-000000000002"},
            {"sequence", sequence},
            {"author_type", "user"},
            {"author_user_id", "dddddddd-0000-4000-8000-000000000004"},
            {"kind", "text"},
            {"body", "hello"},
            {"created_at", "2025-03-01T10:15:30.123456+00:00"},
            {"edited_at", nullptr},
            {"version", 1}};
}

// Runs the call and returns the kind of its ChannelMessageError. An exception of another type is
// not caught and fails the test through GoogleTest.
Kind failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ChannelMessageError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    // The test has already been marked failed here; the value only satisfies the return type.
    return Kind::server;
}

class ChannelMessageRepositoryTest : public ::testing::Test {
  protected:
    // Must be declared before the repository, whose transport is configured with this server's
    // base URL.
    FixtureHttpServer server;
    std::shared_ptr<testing::FakeTokens> tokens = std::make_shared<testing::FakeTokens>();
    SupabaseChannelMessageRepository repository{
        std::make_shared<HttpPostgRESTTransport>(SupabaseConfig{server.baseUrl(), "anon"},
                                                 std::make_shared<CurlHttpTransport>()),
        PostgRESTCredentials::from(tokens)};
};

TEST_F(ChannelMessageRepositoryTest, CreateChannelSendsTrimmedNameAndKeyAndDecodesArrayReply) {
    server.on("POST", "/rest/v1/rpc/create_channel",
              FixtureResponse::json(200, Json::array({{{"channel",
                                                        {{"id", kChannel.lowercaseString()},
                                                         {"name", "general"},
                                                         {"visibility", "private"},
                                                         {"last_sequence", 41}}}}})));
    const auto created = repository.createChannel(kWorkspace, kChannel, "  general \n",
                                                  RemoteChannelVisibility::privateChannel,
                                                  channelCreationIdempotencyKey(kChannel), {});
    // The reply holds nothing but the channel, so the last two fields read false: a flag left out
    // is not an error.
    EXPECT_EQ(created, (CreatedChannel{kChannel, "general", RemoteChannelVisibility::privateChannel,
                                       41, false, false}));
    const auto body = server.lastRequest().json();
    EXPECT_EQ(body["p_workspace_id"], "aaaaaaaa-0000-4000-8000-000000000001");
    EXPECT_EQ(body["p_name"], "general");
    EXPECT_EQ(body["p_idempotency_key"],
              "velnor-create-channel:bbbbbbbb-0000-4000-8000-000000000002");
    // The prefix "velnor-create-channel:" has 22 characters and a UUID has 36, which makes 58. The
    // key depends on the channel ID alone, so repeating the creation of one channel sends the same
    // key.
    EXPECT_EQ(body["p_idempotency_key"].get<std::string>().size(), 58u);
    EXPECT_EQ(body["p_channel_id"], "bbbbbbbb-0000-4000-8000-000000000002");
    EXPECT_EQ(body["p_visibility"], "private");
}

TEST_F(ChannelMessageRepositoryTest, ChannelNameBoundsAreCheckedBeforeSending) {
    std::string eighty;
    // Eighty emoji take 320 bytes and must be accepted, while 81 plain letters are refused below.
    // The limit therefore counts characters, not bytes.
    for (int i = 0; i < 80; ++i)
        eighty += "\xF0\x9F\x98\x80";  // one emoji, four bytes
    server.on("POST", "/rest/v1/rpc/create_channel",
              FixtureResponse::json(200, {{"channel",
                                           {{"id", kChannel.lowercaseString()},
                                            {"name", "x"},
                                            {"visibility", "public"},
                                            {"last_sequence", 0}}},
                                          {"created", true}}));
    EXPECT_TRUE(repository
                    .createChannel(kWorkspace, kChannel, eighty,
                                   RemoteChannelVisibility::publicChannel, "k", {})
                    .created);
    // Trimming comes before the length check, so a name made of spaces counts as empty.
    EXPECT_EQ(failureOf([&] {
                  repository.createChannel(kWorkspace, kChannel, "   ",
                                           RemoteChannelVisibility::publicChannel, "k", {});
              }),
              Kind::invalidRequest);
    EXPECT_EQ(failureOf([&] {
                  repository.createChannel(kWorkspace, kChannel, std::string(81, 'a'),
                                           RemoteChannelVisibility::publicChannel, "k", {});
              }),
              Kind::invalidRequest);
    // Only the valid name reached the server; both refusals happened before sending.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ChannelMessageRepositoryTest, CreatedChannelRepliesThatAreMalformed) {
    // An unknown visibility is an error here, whereas an unknown message kind in a fetched row is
    // tolerated. The flag "created" may be missing but may not be a string. In the last two bodies
    // the first element is valid and the second is not, so an array reply is accepted only when
    // all its elements decode.
    for (
        const char* body :
        {"", "[]", R"({"channel":{"id":"x","name":"a","visibility":"public","last_sequence":1}})",
         R"({"channel":{"id":"bbbbbbbb-0000-4000-8000-000000000002","name":"a","visibility":"secret","last_sequence":1}})",
         R"({"channel":{"id":"bbbbbbbb-0000-4000-8000-000000000002","name":"a","visibility":"public","last_sequence":1},"created":"yes"})",
         R"([{"channel":{"id":"bbbbbbbb-0000-4000-8000-000000000002","name":"a","visibility":"public","last_sequence":1}},5])",
         R"([{"channel":{"id":"bbbbbbbb-0000-4000-8000-000000000002","name":"a","visibility":"public","last_sequence":1}},{"channel":1}])"})
        EXPECT_EQ(failureOf([&] { SupabaseChannelMessageRepository::decodeCreatedChannel(body); }),
                  Kind::malformedResponse)
            << body;
}

TEST_F(ChannelMessageRepositoryTest, SendCarriesMutationIDAndLeavesOutAbsentMessageID) {
    server.on("POST", "/rest/v1/rpc/send_message",
              FixtureResponse::json(200, {{"message",
                                           {{"id", kMessage.lowercaseString()},
                                            {"channel_id", kChannel.lowercaseString()},
                                            {"sequence", 7},
                                            {"version", 1},
                                            {"created_at", "2025-03-01T10:15:30Z"}}},
                                          {"workspace_sequence", 99},
                                          {"replayed", true}}));
    // The body is a single space and must arrive unchanged: unlike channel names, message text is
    // not trimmed.
    const auto receipt = repository.send(kWorkspace, kChannel, " ", RemoteMessageKind::system,
                                         kMessage, std::nullopt, {});
    EXPECT_TRUE(receipt.replayed);
    EXPECT_EQ(receipt.workspaceSequence, 99);
    const auto body = server.lastRequest().json();
    EXPECT_EQ(body["p_body"], " ");
    EXPECT_EQ(body["p_kind"], "system");
    EXPECT_EQ(body["p_client_mutation_id"], "cccccccc-0000-4000-8000-000000000003");
    // An absent message ID means no key at all, which is not the same as a key with a null value.
    EXPECT_FALSE(body.contains("p_message_id"));

    repository.send(kWorkspace, kChannel, "hi", RemoteMessageKind::text, kMessage, kMessage, {});
    EXPECT_EQ(server.lastRequest().json()["p_message_id"], "cccccccc-0000-4000-8000-000000000003");

    // The body is empty as well, yet the kind is what gets reported, so the kind is checked before
    // the body.
    EXPECT_EQ(failureOf([&] {
                  repository.send(kWorkspace, kChannel, "", RemoteMessageKind::unknown, kMessage,
                                  std::nullopt, {});
              }),
              Kind::kindNotRepresentable);
    // Empty text is refused for a kind that can be sent, while the single space above went
    // through.
    EXPECT_EQ(failureOf([&] {
                  repository.send(kWorkspace, kChannel, "", RemoteMessageKind::text, kMessage,
                                  std::nullopt, {});
              }),
              Kind::invalidRequest);
    // The message part is complete; only workspace_sequence is missing, and unlike "replayed" it
    // cannot be left out.
    EXPECT_EQ(
        failureOf([&] {
            SupabaseChannelMessageRepository::decodeSentMessageReceipt(
                R"({"message":{"id":"cccccccc-0000-4000-8000-000000000003","channel_id":"bbbbbbbb-0000-4000-8000-000000000002","sequence":1,"version":1,"created_at":"2025-03-01T10:15:30Z"}})");
        }),
        Kind::malformedResponse);
    // An array reply is read whole: the first receipt counts only when every element is one.
    const std::string envelope =
        R"({"message":{"id":"cccccccc-0000-4000-8000-000000000003","channel_id":"bbbbbbbb-0000-4000-8000-000000000002","sequence":1,"version":1,"created_at":"2025-03-01T10:15:30Z"},"workspace_sequence":3})";
    // The second element has the right fields, but its id and time are plain words. It still
    // passes, so later elements are checked for their shape, and the result comes from the first.
    EXPECT_EQ(SupabaseChannelMessageRepository::decodeSentMessageReceipt(
                  "[" + envelope + R"(,{"message":{"id":"x","channel_id":"y","sequence":2,"version":1,"created_at":"z"},"workspace_sequence":4}])")
                  .workspaceSequence,
              3);
    // A number is no receipt, so it spoils the whole reply although the first element is valid.
    EXPECT_EQ(failureOf([&] {
                  SupabaseChannelMessageRepository::decodeSentMessageReceipt("[" + envelope +
                                                                             ",5]");
              }),
              Kind::malformedResponse);
}

TEST_F(ChannelMessageRepositoryTest, FetchQueriesAfterTheCursorInOrder) {
    server.on("GET", "/rest/v1/messages", FixtureResponse::json(200, Json::array({row(42)})));
    // The cursor is the last sequence already seen. It becomes "gt.41", which excludes 41 itself,
    // so 42 is the first row that can come back.
    const auto page = repository.fetch(kWorkspace, kChannel, 41, 200, {});
    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].sequence, 42);
    EXPECT_EQ(page.highestSequence, 42);
    // The complete query is compared, so a new filter or a changed order of parameters shows up
    // here. Ascending sequence matters: with a limit, it returns the rows nearest the cursor first
    // and leaves no gap behind highestSequence.
    EXPECT_EQ(server.lastRequest().query,
              "select=" + std::string(SupabaseChannelMessageRepository::selectedColumns) +
                  "&workspace_id=eq.aaaaaaaa-0000-4000-8000-000000000001"
                  "&channel_id=eq.bbbbbbbb-0000-4000-8000-000000000002"
                  "&sequence=gt.41&deleted_at=is.null&order=sequence.asc&limit=200");

    // No cursor means no sequence filter, so the read starts at the beginning of the channel.
    repository.fetch(kWorkspace, kChannel, std::nullopt, 5, {});
    EXPECT_FALSE(server.lastRequest().queryValue("sequence"));
    EXPECT_EQ(failureOf([&] { repository.fetch(kWorkspace, kChannel, std::nullopt, 0, {}); }),
              Kind::invalidRequest);
    // Two fetches were sent; the one with limit 0 was refused before it became a request.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ChannelMessageRepositoryTest, MalformedRowIsSkippedCountedAndStillMovesTheCursor) {
    auto badTime = row(43, "eeeeeeee-0000-4000-8000-000000000005");
    // A space stands where the timestamp needs a "T". The creation time is required, so the row is
    // dropped.
    badTime["created_at"] = "2025-03-01 10:15:30Z";
    auto nullType = row(44, "eeeeeeee-0000-4000-8000-000000000006");
    // A null author type drops the row, while an unknown word in the same field, as in the row
    // after this one, does not.
    nullType["author_type"] = nullptr;
    // Each changed field here has a tolerant reading: unknown words become the unknown value, and
    // an unreadable author ID or edit time becomes absent.
    auto lenient = row(45, "eeeeeeee-0000-4000-8000-000000000007");
    lenient["author_type"] = "robot";
    lenient["kind"] = "poll";
    lenient["author_user_id"] = "not-a-uuid";
    lenient["edited_at"] = "yesterday";
    server.on("GET", "/rest/v1/messages",
              FixtureResponse::json(200, Json::array({row(42), badTime, nullType, lenient, 7})));
    const auto page = repository.fetch(kWorkspace, kChannel, std::nullopt, 200, {});
    EXPECT_EQ(page.rowCount, 5u);
    // The three are the row with the bad time, the row with the null type and the bare 7. Together
    // with the two messages that accounts for all five.
    EXPECT_EQ(page.skippedRowCount, 3u);
    // The cursor lies past the skipped rows 43 and 44, so a fetch that continues from it does not
    // ask for them again.
    EXPECT_EQ(page.highestSequence, 45);
    ASSERT_EQ(page.messages.size(), 2u);
    EXPECT_EQ(page.messages[1].authorType, RemoteMessageAuthorType::unknown);
    EXPECT_EQ(page.messages[1].kind, RemoteMessageKind::unknown);
    EXPECT_EQ(page.messages[1].authorUserID, std::nullopt);
    EXPECT_EQ(page.messages[1].editedAt, std::nullopt);
    // A kind this program does not know is shown as an ordinary message, so it does not disappear
    // from the channel.
    EXPECT_EQ(localKind(page.messages[1].kind), WorkspaceMessage::Kind::message);
}

TEST_F(ChannelMessageRepositoryTest, EmptyOrNonArrayBodies) {
    // The replies are served in order, one for each fetch below. Only the first is an empty page.
    // An empty body or an object must not pass for one, because the caller would then take a
    // broken answer for "no new messages".
    server.onSequence("GET", "/rest/v1/messages",
                      {FixtureResponse::text(200, "[]"), FixtureResponse::text(200, ""),
                       FixtureResponse::text(200, R"({"rows":[]})")});
    EXPECT_TRUE(repository.fetch(kWorkspace, kChannel, std::nullopt, 200, {}).messages.empty());
    EXPECT_EQ(failureOf([&] { repository.fetch(kWorkspace, kChannel, std::nullopt, 200, {}); }),
              Kind::malformedResponse);
    EXPECT_EQ(failureOf([&] { repository.fetch(kWorkspace, kChannel, std::nullopt, 200, {}); }),
              Kind::malformedResponse);
}

TEST_F(ChannelMessageRepositoryTest, AgentAuthorsReadTheIdentityColumns) {
    // The first row omits author_user_id and is still readable. The second has a text id that is
    // no UUID, so it cannot be assigned to a message and is merely counted.
    server.on(
        "GET", "/rest/v1/messages",
        FixtureResponse::json(
            200,
            Json::array({{{"id", "cccccccc-0000-4000-8000-000000000003"},
                          {"author_type", "agent"},
                          {"author_agent_installation_id", "ffffffff-0000-4000-8000-000000000009"}},
                         {{"id", "not-a-uuid"}, {"author_type", "agent"}}})));
    const auto decoding = repository.fetchAgentAuthors(kWorkspace, kChannel, 0, 200, {});
    EXPECT_EQ(decoding.authors.size(), 1u);
    EXPECT_EQ(decoding.unreadableRowCount, 1);
    // A cursor of 0 is still sent as "gt.0"; only an absent cursor removes the filter. The
    // selection is limited to the columns that identify the author.
    EXPECT_EQ(server.lastRequest().query,
              "select=id,author_type,author_user_id,author_agent_installation_id"
              "&workspace_id=eq.aaaaaaaa-0000-4000-8000-000000000001"
              "&channel_id=eq.bbbbbbbb-0000-4000-8000-000000000002"
              "&sequence=gt.0&deleted_at=is.null&order=sequence.asc&limit=200");
}

// Only the installation ID differs between rows, so records can be told apart by it and nothing
// else.
Json installationRow(std::string id) {
    return {{"installation_id", std::move(id)},
            {"workspace_id", "aaaaaaaa-0000-4000-8000-000000000001"},
            {"agent_key", "velnor.first_party.qa"},
            {"manifest_version", "1.0.0"},
            {"lifecycle", "active"},
            {"handle", "risk-team"},
            {"handle_fold", "riskteam"},
            {"accessible_label", "Name unavailable"},
            {"configuration_revision", 1},
            {"review_state", "not_required"},
            {"created_at", "2025-03-01T10:00:00Z"},
            {"updated_at", "2025-03-02T10:00:00Z"}};
}

// One bad row is skipped and reported; it does not make the other agents unavailable.
TEST_F(ChannelMessageRepositoryTest, InstallationDirectoryQueryAndRowByRowRecords) {
    // Three replies for three requests: a list with a bad row in the middle, a page with a bad row
    // at the end, and a body that is not a list.
    server.onSequence(
        "GET", "/rest/v1/workspace_agent_installations",
        {FixtureResponse::json(
             200, Json::array({installationRow("6a2f7c1e-0000-4000-8000-000000000001"),
                               {{"installation_id", "x"}},
                               installationRow("6a2f7c1e-0000-4000-8000-000000000002")})),
         FixtureResponse::json(
             200, Json::array({installationRow("6a2f7c1e-0000-4000-8000-000000000003"), 7})),
         FixtureResponse::text(200, R"({"rows":[]})")});
    // The directory read: one request, the first rows by creation time.
    const auto records = repository.listInstallations(kWorkspace, 200, {});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].id.description(), "6a2f7c1e-0000-4000-8000-000000000002");
    const auto first = server.lastRequest();
    std::vector<std::string> names;
    // Splits the query at each & and keeps the parameter names. For "a=1&b=2" the items begin at 0
    // and 4. After the last one, find returns npos, min reduces it to 7, and at becomes 8, which
    // ends the loop.
    for (std::size_t at = 0; at <= first.query.size();) {
        const auto end = std::min(first.query.find('&', at), first.query.size());
        const auto item = first.query.substr(at, end - at);
        names.push_back(item.substr(0, item.find('=')));
        at = end + 1;
    }
    // An exact list, so it also proves that the directory read sends no offset.
    EXPECT_EQ(names, (std::vector<std::string>{"select", "workspace_id", "order", "limit"}));
    EXPECT_EQ(first.queryValue("select"),
              SupabaseChannelMessageRepository::installationSelectList());
    EXPECT_EQ(first.queryValue("workspace_id"), "eq.aaaaaaaa-0000-4000-8000-000000000001");
    EXPECT_EQ(first.queryValue("order"), "created_at.asc");
    EXPECT_EQ(first.queryValue("limit"), "200");
    // A page after the first: a stable order, so that pages neither skip nor repeat a record.
    const auto page = repository.listInstallationsPage(kWorkspace, 200, 200, {});
    ASSERT_EQ(page.records.size(), 1u);
    ASSERT_EQ(page.rejected.size(), 1u);
    // The index is the position in the reply: the 7 is the second element, so it is reported as 1.
    EXPECT_EQ(page.rejected[0].index, 1u);
    const auto request = server.lastRequest();
    // Rows may share a creation time. Without the id as a second key, their order could change
    // between two requests, and an offset would then skip or repeat some.
    EXPECT_EQ(request.queryValue("order"), "created_at.asc,id.asc");
    EXPECT_EQ(request.queryValue("offset"), "200");
    // A body that is no list of rows at all still fails the read.
    EXPECT_EQ(failureOf([&] { repository.listInstallations(kWorkspace, 200, {}); }),
              Kind::malformedResponse);
    EXPECT_EQ(server.requestCount(), 3u);
    // The reply list is used up by now, and the unchanged count below shows that a limit of 0
    // never reaches the server.
    EXPECT_EQ(failureOf([&] { repository.listInstallations(kWorkspace, 0, {}); }),
              Kind::invalidRequest);
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST(UnavailableChannelMessageRepository, EveryOperationIsNotSignedIn) {
    // Needs no server or credentials. The arguments used below are valid, so notSignedIn is the
    // only reason to refuse them.
    UnavailableChannelMessageRepository repository;
    EXPECT_EQ(failureOf([&] {
                  repository.createChannel(kWorkspace, kChannel, "a",
                                           RemoteChannelVisibility::publicChannel, "k", {});
              }),
              Kind::notSignedIn);
    EXPECT_EQ(failureOf([&] {
                  repository.send(kWorkspace, kChannel, "a", RemoteMessageKind::text, kMessage,
                                  std::nullopt, {});
              }),
              Kind::notSignedIn);
    EXPECT_EQ(failureOf([&] { repository.fetch(kWorkspace, kChannel, std::nullopt, 1, {}); }),
              Kind::notSignedIn);
    // This one does not throw. A caller must test the pointer before reading agent authors.
    EXPECT_EQ(repository.agentAuthorReader(), nullptr);
}

TEST(AgentAuthorDecoding, RowsAreCheckedForOneConsistentAuthor) {
    // Each row but the last has its own ID and breaks, or keeps, one rule. In the first, both
    // author columns are set to text that is no UUID, and the clash is reported rather than the
    // text, so the clash is examined first. The final two rows share one ID on purpose: one is
    // valid, the other lacks its installation.
    const auto decoding = AgentAuthorDecoding::decode(R"([
        {"id":"00000000-0000-4000-8000-000000000001","author_type":"user","author_user_id":"u","author_agent_installation_id":"i"},
        {"id":"00000000-0000-4000-8000-000000000002","author_type":"bot","author_agent_installation_id":"i"},
        {"id":"00000000-0000-4000-8000-000000000003","author_type":"agent","author_agent_installation_id":"nope"},
        {"id":"00000000-0000-4000-8000-000000000004","author_type":"agent"},
        {"id":"00000000-0000-4000-8000-000000000005","author_type":"user","author_agent_installation_id":"i"},
        {"id":"00000000-0000-4000-8000-000000000006","author_type":"agent","author_agent_installation_id":"ffffffff-0000-4000-8000-000000000009"},
        {"id":"00000000-0000-4000-8000-000000000006","author_type":"agent"}
    ])");
    using R = AgentAuthorRejection;
    // The prefix supplies eleven of the last twelve digits, so n must be a single digit.
    const auto id = [](int n) {
        return Uuid::fromLiteral("00000000-0000-4000-8000-00000000000" + std::to_string(n));
    };
    EXPECT_EQ(decoding.rejected.at(id(1)), R::dualAuthor);
    // An unknown author type is no contradiction, so the row is passed over and not listed as
    // rejected.
    EXPECT_FALSE(decoding.rejected.contains(id(2)));
    EXPECT_EQ(decoding.rejected.at(id(3)), R::unreadableIdentifier);
    EXPECT_EQ(decoding.rejected.at(id(4)), R::agentAuthorWithoutInstallation);
    EXPECT_EQ(decoding.rejected.at(id(5)), R::userAuthorWithInstallation);
    // Decoding alone keeps both verdicts for message 6, the valid author and the rejection.
    EXPECT_TRUE(decoding.authors.contains(id(6)));
    EXPECT_TRUE(decoding.rejected.contains(id(6)));
    AgentAuthorDecoding merged;
    // Merging settles the conflict: an ID that was rejected loses its author, so contradictory
    // rows never name an agent.
    merged.merge(decoding);
    EXPECT_FALSE(merged.authors.contains(id(6)));
    EXPECT_TRUE(AgentAuthorDecoding::decode("[]").isEmpty());
    // An id that is a number fails the entire decode, whereas a text id that is no UUID only adds
    // to the unreadable count.
    EXPECT_EQ(failureOf([] { AgentAuthorDecoding::decode(R"([{"id":5}])"); }),
              Kind::malformedResponse);
}

TEST(AgentAuthorSelectList, AppendsTheInstallationColumnOnce) {
    // The column is already in the list, so the text comes back as it was, including the empty
    // item.
    EXPECT_EQ(remote_agent_author_column::selectList("id,,author_agent_installation_id"),
              "id,,author_agent_installation_id");
    // Here the list is rebuilt: the empty item is dropped and the column goes to the end.
    EXPECT_EQ(remote_agent_author_column::selectList("id,,body"),
              "id,body,author_agent_installation_id");
}

TEST(AgentAuthorPresentation, UnavailableAndInstalledNames) {
    // Built from a nil installation ID, which must be enough: the name, the empty role and the
    // offline presence need no record.
    const auto unavailable = AgentAuthorPresentation::unavailable({});
    EXPECT_EQ(unavailable.accessibleName(), "Agent (unavailable)");
    const auto member = unavailable.workspaceMember();
    EXPECT_TRUE(member.isAgent);
    EXPECT_EQ(member.role, "");
    EXPECT_EQ(member.presence, WorkspaceMember::Presence::offline);
    EXPECT_TRUE(member.id.isNil());
}

TEST(AgentAuthorPresentation, HashesByCaseThenPayload) {
    // Goes through the row decoder, so the record has the form a directory read would produce.
    const auto rows = decodeAgentInstallationRows(
        Json::array({installationRow("6a2f7c1e-0000-4000-8000-000000000001")}));
    ASSERT_EQ(rows.records.size(), 1u);
    // A reference into rows, which therefore has to stay alive for the rest of the test.
    const auto& record = rows.records[0];
    const auto installed = AgentAuthorPresentation::installed(record);
    const auto unavailable = AgentAuthorPresentation::unavailable(record.id);
    const std::hash<AgentAuthorPresentation> hash;
    // Two separately built values must hash alike, or an unordered container could not find one by
    // means of the other.
    EXPECT_EQ(hash(installed), hash(AgentAuthorPresentation::installed(record)));
    EXPECT_EQ(hash(unavailable), hash(AgentAuthorPresentation::unavailable(record.id)));
    // One installation in either case: two keys.
    EXPECT_NE(hash(installed), hash(unavailable));
    // Four values go in, but the third equals the first. The fourth differs from the second only
    // in its installation ID, so three remain.
    const std::unordered_set<AgentAuthorPresentation> seen{
        installed, unavailable, AgentAuthorPresentation::installed(record),
        AgentAuthorPresentation::unavailable({})};
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace velnor
