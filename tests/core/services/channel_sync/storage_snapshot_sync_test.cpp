#include "core/services/channel_sync/storage_snapshot_sync.h"

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/channel_sync/channel_sync_backend.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/log_capture.h"

namespace velnor {
namespace {

using Kind = ChannelSyncError::Kind;

const auto kWorkspace = *TenantID<WorkspaceScope>::parse("AAAAAAAA-0000-4000-8000-000000000001");
const auto kChannel = Uuid::fromLiteral("BBBBBBBB-0000-4000-8000-000000000002");
const auto kBoard = Uuid::fromLiteral("CCCCCCCC-0000-4000-8000-000000000003");

TEST(WorkspaceStoragePaths, LayoutAndRevisionBounds) {
    // The reader names the bucket it reads as well as the paths.
    static_assert(SupabaseStorageChannelSync::bucket == "workspace-sync");
    static_assert(WorkspaceStoragePaths::bucket == "workspace-sync");
    EXPECT_EQ(WorkspaceStoragePaths::channelSnapshot(kWorkspace, kChannel, 7),
              "v2/workspaces/aaaaaaaa-0000-4000-8000-000000000001/channels/"
              "bbbbbbbb-0000-4000-8000-000000000002/snapshots/7.json");
    EXPECT_EQ(WorkspaceStoragePaths::workspacePrefix(kWorkspace).size(), 50u);
    EXPECT_EQ(WorkspaceStoragePaths::channelSnapshot(kWorkspace, kChannel, 0), std::nullopt);
    EXPECT_EQ(WorkspaceStoragePaths::boardSnapshot(kWorkspace, kBoard,
                                                   WorkspaceStoragePaths::maxRevision + 1),
              std::nullopt);
    EXPECT_TRUE(WorkspaceStoragePaths::boardSnapshot(kWorkspace, kBoard,
                                                     WorkspaceStoragePaths::maxRevision));
    EXPECT_EQ(WorkspaceStoragePaths::userPreferences(kWorkspace, kBoard),
              "v2/workspaces/aaaaaaaa-0000-4000-8000-000000000001/users/"
              "cccccccc-0000-4000-8000-000000000003/preferences.json");
    EXPECT_EQ(WorkspaceStoragePaths::objectURL({"https://x.example.co/", "k"}, "v2/a.json"),
              "https://x.example.co/storage/v1/object/workspace-sync/v2/a.json");
}

WorkspaceMessage message(std::string id, std::int64_t millis, std::string text = "m") {
    WorkspaceMessage m;
    m.id = Uuid::fromLiteral(id);
    m.text = std::move(text);
    m.timestamp = timestampFromMillis(millis);
    return m;
}

TEST(ChannelSyncMerge, LocalWinsOnePerIDOrderedByTimeThenID) {
    const auto a = message("00000000-0000-4000-8000-00000000000A", 2, "remote");
    const auto b = message("00000000-0000-4000-8000-00000000000B", 1);
    const auto localA = message("00000000-0000-4000-8000-00000000000A", 5, "local");
    const auto merged = ChannelSyncMerge::merge({localA}, {a, b});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], b);
    EXPECT_EQ(merged[1], localA);
    const auto tieLow = message("00000000-0000-4000-8000-000000000001", 9);
    const auto tieHigh = message("F0000000-0000-4000-8000-000000000001", 9);
    EXPECT_EQ(ChannelSyncMerge::merge({tieHigh}, {tieLow}),
              (std::vector<WorkspaceMessage>{tieLow, tieHigh}));
    EXPECT_TRUE(ChannelSyncMerge::merge({}, {}).empty());
}

TEST(BoardDocument, DecodesMillisecondsAndRefusesOtherShapes) {
    const auto board = BoardDocument::decode(R"({"columns": [], "updatedAt": 500})");
    EXPECT_TRUE(board.columns.empty());
    EXPECT_EQ(board.updatedAt, timestampFromMillis(500));
    EXPECT_THROW(BoardDocument::decode(R"({"columns": [], "updatedAt": "2025-01-01"})"),
                 DecodingError);
    EXPECT_THROW(BoardDocument::decode(R"({"updatedAt": 500})"), DecodingError);
}

class StorageSnapshotTest : public ::testing::Test {
  protected:
    FixtureHttpServer server;
    std::optional<std::string> token = "tok";
    SupabaseStorageChannelSync channels{SupabaseConfig{server.baseUrl(), "anon"}, kWorkspace,
                                        [this](std::stop_token) { return token; },
                                        std::make_shared<CurlHttpTransport>()};
    const std::string channelPath =
        "/storage/v1/object/workspace-sync/v2/workspaces/aaaaaaaa-0000-4000-8000-000000000001/"
        "channels/bbbbbbbb-0000-4000-8000-000000000002/snapshots/7.json";

    Kind failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const ChannelSyncError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "no error";
        return Kind::requestFailed;
    }
};

TEST_F(StorageSnapshotTest, WithoutARevisionNothingIsSent) {
    EXPECT_TRUE(channels.pull(kChannel, {}).empty());
    token.reset();
    EXPECT_TRUE(channels.pull(kChannel, {}).empty());  // signed out, no revision: no error
    channels.setSnapshotRevisionProvider([](const Uuid&) { return std::uint64_t{0}; });
    EXPECT_TRUE(channels.pull(kChannel, {}).empty());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(StorageSnapshotTest, ReadsTheRevisionsSnapshotWithItsHeaders) {
    channels.setSnapshotRevisionProvider([](const Uuid&) { return std::uint64_t{7}; });
    server.on("GET", channelPath,
              FixtureResponse::text(
                  200, encodeWorkspaceMessages(
                           {message("00000000-0000-4000-8000-000000000001", 1'700'000'000'123)})));
    const auto pulled = channels.pull(kChannel, {});
    ASSERT_EQ(pulled.size(), 1u);
    EXPECT_EQ(pulled[0].timestamp, timestampFromMillis(1'700'000'000'123));
    const auto request = server.lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    EXPECT_EQ(request.header("apikey"), "anon");
}

TEST_F(StorageSnapshotTest, StatusesAndBadBodies) {
    channels.setSnapshotRevisionProvider([](const Uuid&) { return std::uint64_t{7}; });
    server.onSequence(
        "GET", channelPath,
        {FixtureResponse::empty(404), FixtureResponse::text(200, "{not a list"),
         FixtureResponse::empty(401), FixtureResponse::empty(403), FixtureResponse::empty(500)});
    EXPECT_TRUE(channels.pull(kChannel, {}).empty());
    EXPECT_TRUE(channels.pull(kChannel, {}).empty());
    EXPECT_EQ(failureOf([&] { channels.pull(kChannel, {}); }), Kind::unauthorized);
    EXPECT_EQ(failureOf([&] { channels.pull(kChannel, {}); }), Kind::requestFailed);
    EXPECT_EQ(failureOf([&] { channels.pull(kChannel, {}); }), Kind::requestFailed);
    token.reset();
    EXPECT_EQ(failureOf([&] { channels.pull(kChannel, {}); }), Kind::notSignedIn);
    EXPECT_EQ(server.requestCount(), 5u);
}

// The channel reader also reads the user's settings file of older clients: at most 1 MiB of a
// version-1 state.
TEST_F(StorageSnapshotTest, TheLegacySettingsFileIsReadStrictly) {
    const auto user = Uuid::fromLiteral("DDDDDDDD-0000-4000-8000-000000000004");
    const std::string path =
        "/storage/v1/object/workspace-sync/v2/workspaces/"
        "aaaaaaaa-0000-4000-8000-000000000001/users/"
        "dddddddd-0000-4000-8000-000000000004/preferences.json";
    RemoteUserState state;
    state.nickname =
        RemoteUserState::Entry<std::string>{"Ada", timestampFromMillis(1'700'000'000'000)};
    const auto padded = [&](std::size_t size) {
        auto body = encodeRemoteUserState(state);
        body.resize(size, ' ');  // white space after the document
        return body;
    };
    auto otherVersion = Json::parse(encodeRemoteUserState(state));
    otherVersion["version"] = 2;
    server.onSequence("GET", path,
                      {FixtureResponse::text(200, padded(1'048'576)),
                       FixtureResponse::text(200, padded(1'048'577)),
                       FixtureResponse::text(200, padded(2'097'152)),
                       FixtureResponse::text(200, otherVersion.dump()), FixtureResponse::empty(404),
                       FixtureResponse::empty(401)});
    const auto id = user.lowercaseString();
    EXPECT_EQ(channels.readLegacyUserState(id, {}), state);
    EXPECT_EQ(failureOf([&] { channels.readLegacyUserState(id, {}); }), Kind::payloadTooLarge);
    EXPECT_EQ(failureOf([&] { channels.readLegacyUserState(id, {}); }), Kind::payloadTooLarge);
    EXPECT_EQ(failureOf([&] { channels.readLegacyUserState(id, {}); }),
              Kind::malformedRemoteUserState);
    EXPECT_EQ(channels.readLegacyUserState(user.uuidString(), {}), std::nullopt);
    EXPECT_EQ(failureOf([&] { channels.readLegacyUserState(id, {}); }), Kind::unauthorized);
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer tok");
    token.reset();
    EXPECT_EQ(failureOf([&] { channels.readLegacyUserState("abc", {}); }),
              Kind::objectNotAddressable);
    EXPECT_EQ(failureOf([&] { channels.readLegacyUserState(id, {}); }), Kind::notSignedIn);
    EXPECT_EQ(server.requestCount(), 6u);
    // Only a missing token is signed out: an empty one goes out as it is.
    token = "";
    EXPECT_EQ(failureOf([&] { channels.readLegacyUserState(id, {}); }), Kind::unauthorized);
    EXPECT_TRUE(server.lastRequest().header("Authorization")->starts_with("Bearer"));
    EXPECT_EQ(server.requestCount(), 7u);
}

// The error has no wording of its own; what it says for a log is the case's name.
TEST(ChannelSyncError, AnErrorNamesItsCaseAndCarriesNoWording) {
    const std::pair<Kind, const char*> cases[] = {
        {Kind::notSignedIn, "notSignedIn"},
        {Kind::unauthorized, "unauthorized"},
        {Kind::requestFailed, "requestFailed"},
        {Kind::objectNotAddressable, "objectNotAddressable"},
        {Kind::payloadTooLarge, "payloadTooLarge"},
        {Kind::malformedRemoteUserState, "malformedRemoteUserState"},
    };
    for (const auto& [kind, name] : cases) {
        const ChannelSyncError error(kind);
        EXPECT_EQ(error.userMessage(), "") << name;
        EXPECT_STREQ(error.what(), name);
        EXPECT_EQ(error.code(), name);
    }
}

// The reader made for another backend, workspace and user, then pointed at this one: every read
// goes by the fields as they are now.
TEST_F(StorageSnapshotTest, ChannelFieldsAreReplacedAfterConstruction) {
    SupabaseStorageChannelSync reader{
        SupabaseConfig{"http://127.0.0.1:9", "other"},
        *TenantID<WorkspaceScope>::parse("EEEEEEEE-0000-4000-8000-000000000005"),
        [](std::stop_token) { return std::optional<std::string>(); },
        std::make_shared<CurlHttpTransport>()};
    reader.setSnapshotRevisionProvider([](const Uuid&) { return std::uint64_t{7}; });
    const auto user = Uuid::fromLiteral("DDDDDDDD-0000-4000-8000-000000000004").lowercaseString();
    EXPECT_EQ(failureOf([&] { reader.pull(kChannel, {}); }), Kind::notSignedIn);
    EXPECT_EQ(failureOf([&] { reader.readLegacyUserState(user, {}); }), Kind::notSignedIn);

    reader.setConfig(SupabaseConfig{server.baseUrl(), "anon"});
    reader.setWorkspaceID(kWorkspace);
    reader.setAccessTokenProvider([this](std::stop_token) { return token; });
    server.on("GET", channelPath,
              FixtureResponse::text(200, encodeWorkspaceMessages({message(
                                             "00000000-0000-4000-8000-000000000001", 1'000)})));
    EXPECT_EQ(reader.pull(kChannel, {}).size(), 1u);
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer tok");
    EXPECT_EQ(server.lastRequest().header("apikey"), "anon");
    EXPECT_EQ(reader.readLegacyUserState(user, {}), std::nullopt);  // unrouted: 404
    EXPECT_EQ(server.lastRequest().path,
              "/storage/v1/object/workspace-sync/v2/workspaces/"
              "aaaaaaaa-0000-4000-8000-000000000001/users/"
              "dddddddd-0000-4000-8000-000000000004/preferences.json");
    token.reset();
    EXPECT_EQ(failureOf([&] { reader.pull(kChannel, {}); }), Kind::notSignedIn);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(StorageSnapshotTest, BoardReadsOnlyWithABoardAndARevision) {
    int asked = 0;
    SupabaseStorageBoardSync none{SupabaseConfig{server.baseUrl(), "anon"},
                                  kWorkspace,
                                  [](std::stop_token) { return std::optional<std::string>("t"); },
                                  std::make_shared<CurlHttpTransport>(),
                                  std::nullopt,
                                  [&](const Uuid&) {
                                      ++asked;
                                      return std::optional<std::uint64_t>(1);
                                  }};
    EXPECT_EQ(none.pull({}), std::nullopt);
    EXPECT_EQ(asked, 0);

    SupabaseStorageBoardSync board{SupabaseConfig{server.baseUrl(), "anon"},
                                   kWorkspace,
                                   [](std::stop_token) { return std::optional<std::string>("t"); },
                                   std::make_shared<CurlHttpTransport>(),
                                   kBoard,
                                   [](const Uuid&) { return std::optional<std::uint64_t>(1); }};
    server.on(
        "GET",
        "/storage/v1/object/workspace-sync/v2/workspaces/aaaaaaaa-0000-4000-8000-000000000001/"
        "boards/cccccccc-0000-4000-8000-000000000003/snapshots/1.json",
        FixtureResponse::text(200, R"({"columns": [], "updatedAt": 500})"));
    const auto pulled = board.pull({});
    ASSERT_TRUE(pulled);
    EXPECT_EQ(pulled->updatedAt, timestampFromMillis(500));
}

// The reader as the application makes it (no board, the default revisions), given its board and
// revisions afterwards.
TEST_F(StorageSnapshotTest, BoardFieldsAreReplacedAfterConstruction) {
    SupabaseStorageBoardSync board{
        SupabaseConfig{"http://127.0.0.1:9", "other"},
        *TenantID<WorkspaceScope>::parse("EEEEEEEE-0000-4000-8000-000000000005"),
        [](std::stop_token) { return std::optional<std::string>(); },
        std::make_shared<CurlHttpTransport>()};
    board.setBoardID(kBoard);
    EXPECT_EQ(board.pull({}), std::nullopt);  // the default provider names no revision
    for (const std::uint64_t revision :
         {std::uint64_t{0}, std::uint64_t{10'000'000'000'000'000'000ULL}}) {
        board.setSnapshotRevisionProvider(
            [revision](const Uuid&) { return std::optional<std::uint64_t>(revision); });
        EXPECT_EQ(board.pull({}), std::nullopt) << revision;
    }
    EXPECT_EQ(server.requestCount(), 0u);

    board.setConfig(SupabaseConfig{server.baseUrl(), "anon"});
    board.setWorkspaceID(kWorkspace);
    board.setAccessTokenProvider([this](std::stop_token) { return token; });
    board.setSnapshotRevisionProvider([](const Uuid&) { return std::optional<std::uint64_t>(1); });
    const std::string path =
        "/storage/v1/object/workspace-sync/v2/workspaces/aaaaaaaa-0000-4000-8000-000000000001/"
        "boards/cccccccc-0000-4000-8000-000000000003/snapshots/1.json";
    server.onSequence("GET", path,
                      {FixtureResponse::text(200, R"({"columns": [], "updatedAt": 500})"),
                       FixtureResponse::empty(404), FixtureResponse::empty(401),
                       FixtureResponse::empty(403), FixtureResponse::empty(500)});
    const auto pulled = board.pull({});
    ASSERT_TRUE(pulled);
    EXPECT_EQ(pulled->updatedAt, timestampFromMillis(500));
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer tok");
    EXPECT_EQ(server.lastRequest().header("apikey"), "anon");
    EXPECT_EQ(board.pull({}), std::nullopt);
    EXPECT_EQ(failureOf([&] { board.pull({}); }), Kind::unauthorized);
    EXPECT_EQ(failureOf([&] { board.pull({}); }), Kind::requestFailed);
    EXPECT_EQ(failureOf([&] { board.pull({}); }), Kind::requestFailed);
    token.reset();
    EXPECT_EQ(failureOf([&] { board.pull({}); }), Kind::notSignedIn);

    board.setBoardID(std::nullopt);
    EXPECT_EQ(board.pull({}), std::nullopt);
    EXPECT_EQ(server.requestCount(), 5u);
}

// An unreadable snapshot is none, and its decoding error goes nowhere.
TEST_F(StorageSnapshotTest, AnUnreadableBoardIsNoneAndLeavesNoTrace) {
    SupabaseStorageBoardSync board{SupabaseConfig{server.baseUrl(), "anon"},
                                   kWorkspace,
                                   [this](std::stop_token) { return token; },
                                   std::make_shared<CurlHttpTransport>(),
                                   kBoard,
                                   [](const Uuid&) { return std::optional<std::uint64_t>(1); }};
    server.onSequence(
        "GET",
        "/storage/v1/object/workspace-sync/v2/workspaces/aaaaaaaa-0000-4000-8000-000000000001/"
        "boards/cccccccc-0000-4000-8000-000000000003/snapshots/1.json",
        {FixtureResponse::text(200, R"({"columns": [], "updatedAt": "2025-01-01"})"),
         FixtureResponse::text(200, R"({"updatedAt": 500})"),
         FixtureResponse::text(200, "{not json")});
    testing::LogCapture log;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(board.pull({}), std::nullopt) << i;
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_TRUE(log.entries().empty()) << log.text();
}

TEST(ChannelSyncBackend, PartsShareTheEndpointAndTheSession) {
    FixtureHttpServer server;
    server.on("GET", "/rest/v1/messages", FixtureResponse::text(200, "[]"));
    auto tokens = std::make_shared<testing::FakeTokens>();
    const auto backend = ChannelSyncBackend::make({server.baseUrl(), "anon"}, kWorkspace, tokens,
                                                  std::make_shared<CurlHttpTransport>());
    EXPECT_TRUE(
        backend.repository->fetch(kWorkspace, kChannel, std::nullopt, 1, {}).messages.empty());
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer token-1");
    EXPECT_TRUE(backend.channelSnapshots->pull(kChannel, {}).empty());
    EXPECT_EQ(backend.boardSnapshots->pull({}), std::nullopt);
    EXPECT_EQ(server.requestCount(), 1u);  // no revision, no board: the readers send nothing

    tokens->failCurrent = true;
    EXPECT_EQ(storageAccessToken(tokens)({}), std::nullopt);
}

}  // namespace
}  // namespace velnor
