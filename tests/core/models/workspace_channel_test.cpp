/*
 * Pins the stored form of channels and spaces, and the names of tabs and sidebar filters. Most
 * channel tests start from one minimal JSON document, change or remove a key, and decode it;
 * others start from a channel with nearly everything set and encode it. Together they fix which
 * keys may be absent, how an absent key differs from a false one, which key an error names, and
 * the order in which keys are written. A change that breaks these tests may also stop documents
 * saved earlier from loading.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include "core/models/channel_identity.h"
#include "core/models/golden_scene_contract.h"
#include "core/models/persisted_workspace_state.h"
#include "core/models/remote_user_state.h"
#include "core/models/sidebar_filter.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_space.h"
#include "core/models/workspace_tab.h"
#include "tests/core/models/decoding_expectations.h"

namespace velnor {
namespace {

using testing::expectDecodingFails;
using testing::MalformedCase;
using testing::roundTripped;

const Uuid kChannelID = Uuid::fromLiteral("6A1F7C1E-2B7D-4E0A-9E55-0D4B3B2F1C11");
// A second id, used for the parent, the space and the direct member, so that it can't be taken for
// the channel's own.
const Uuid kOtherID = Uuid::fromLiteral("1B2C3D4E-5F60-4718-8A9B-ACBDCEDFE0F1");

// The eight required keys and nothing else. The id is in lower case on purpose: decoding accepts
// it, and encoding writes it in upper case.
const char* kMinimalChannel = R"({"id":"6a1f7c1e-2b7d-4e0a-9e55-0d4b3b2f1c11","name":"general",
    "kind":"channel","createdAt":1700000000000,"lastActivityAt":1700000100000,
    "unreadCount":3,"memberCount":4,"isSeeded":false})";

std::string channelWith(const std::string& replacement) {
    // The minimal channel with one key's value replaced (or the key dropped when replacement
    // names no value), e.g. "\"kind\":\"Channel\"".
    Json j = parseJson(kMinimalChannel);
    // The braces let one string carry several pairs, such as "name":null,"kind":null. A null value
    // stays in the document as null; channelWithout is the helper that takes a key out.
    const Json patch = parseJson("{" + replacement + "}");
    // patch is a named variable because items() refers into the object it is called on; a
    // temporary made in the loop header could be gone before the first step.
    for (auto& [key, value] : patch.items())
        j[key] = value;
    return j.dump();
}

std::string channelWithout(const std::string& key) {
    Json j = parseJson(kMinimalChannel);
    j.erase(key);
    return j.dump();
}

// A channel with its optional parts filled in, for round trips and key order. The identity gets
// eight values, of which the fourth is absent, so it is written with seven keys. Each call builds
// an equal channel, which the hashing test relies on.
WorkspaceChannel fullChannel() {
    WorkspaceChannel::IdentityRecord identity{"🚀",
                                              "rocket",
                                              kOtherID,
                                              std::nullopt,
                                              "privateChannel",
                                              "serverProjection",
                                              timestampFromMillis(1700000000123),
                                              "42"};
    return WorkspaceChannel(kChannelID, "design", WorkspaceChannel::Kind::directMessage,
                            timestampFromMillis(1), timestampFromMillis(2), 5, 2, true, false, true,
                            kOtherID, kOtherID, identity);
}

TEST(WorkspaceChannel, LoadsTheEightKeysOfEarlierVersionsWithTheRestAbsent) {
    const auto channel = parseJson(kMinimalChannel).get<WorkspaceChannel>();
    EXPECT_EQ(channel.id, kChannelID);
    EXPECT_EQ(channel.kind, WorkspaceChannel::Kind::channel);
    EXPECT_EQ(millisSinceEpoch(channel.lastActivityAt), 1700000100000);
    EXPECT_EQ(channel.isPublic, std::nullopt);
    EXPECT_EQ(channel.isBoard, std::nullopt);
    EXPECT_EQ(channel.parentID, std::nullopt);
    EXPECT_EQ(channel.spaceID, std::nullopt);
    EXPECT_EQ(channel.identity, std::nullopt);
    // With no spaceID the channel resolves to a fixed id, the same one WorkspaceSpace::makeDefault
    // gives its space. Older channels therefore land in the default space.
    EXPECT_EQ(channel.resolvedSpaceID().uuidString(), "00000000-0000-4000-8000-00000000ABCD");
    EXPECT_TRUE(channel.isUnread());

    // Written back, it has exactly the eight keys; absent fields are never written as null.
    const Json written = channel;
    EXPECT_EQ(written.size(), 8u);
    // Comparing Json objects ignores key order, so this checks keys and values alone. The id is
    // the one value that differs from the input, by its upper case.
    EXPECT_EQ(written, parseJson(channelWith(R"("id":"6A1F7C1E-2B7D-4E0A-9E55-0D4B3B2F1C11")")));
}

TEST(WorkspaceChannel, RoundTripsEveryFieldAndKeepsAbsentDistinctFromFalse) {
    const auto full = fullChannel();
    EXPECT_EQ(roundTripped(full), full);
    EXPECT_EQ(Json(full)["kind"], "directMessage");
    EXPECT_EQ(Json(full)["identity"]["verifiedAt"], 1700000000123);
    EXPECT_EQ(full.resolvedSpaceID(), kOtherID);

    // An explicit null reads as absent, not as false. The two channels must stay unequal, or a
    // round trip could turn "not known" into "no".
    const auto withNull = parseJson(channelWith(R"("isPublic":null)")).get<WorkspaceChannel>();
    const auto withFalse = parseJson(channelWith(R"("isPublic":false)")).get<WorkspaceChannel>();
    EXPECT_EQ(withNull.isPublic, std::nullopt);
    EXPECT_EQ(withFalse.isPublic, false);
    EXPECT_NE(withNull, withFalse);
    EXPECT_EQ(roundTripped(withFalse).isPublic, false);
}

TEST(WorkspaceChannel, InitialiserClampsCountsButDecodingKeepsThem) {
    // The constructor raises -5 unread to 0 and 0 members to 1.
    const WorkspaceChannel built(kChannelID, "x", WorkspaceChannel::Kind::channel, {}, {}, -5, 0,
                                 false);
    EXPECT_EQ(built.unreadCount, 0);
    EXPECT_EQ(built.memberCount, 1);

    // Decoding bypasses those limits and keeps the stored numbers, so code that reads a decoded
    // channel can meet a negative count. isUnread() is false for -5: it asks for more than zero,
    // not for anything but zero.
    const auto decoded =
        parseJson(channelWith(R"("unreadCount":-5,"memberCount":0)")).get<WorkspaceChannel>();
    EXPECT_EQ(decoded.unreadCount, -5);
    EXPECT_EQ(decoded.memberCount, 0);
    EXPECT_FALSE(decoded.isUnread());
}

TEST(WorkspaceChannel, MalformedDocumentsFailNamingTheFirstBadKey) {
    // Each row holds a name, a document and the key the error must point to. Required keys fail
    // alike when missing or null. With both name and kind null, name is reported, since it comes
    // first in declaration order. A fault inside the identity puts the outer key in front, as in
    // "identity: verifiedAt", whereas an identity that is no object at all gives plain "identity".
    const MalformedCase cases[] = {
        {"not an object", "[1]", "channel"},
        {"missing isSeeded", channelWithout("isSeeded"), "isSeeded"},
        {"null name", channelWith(R"("name":null)"), "name"},
        {"id not a UUID", channelWith(R"("id":"general")"), "id"},
        {"kind in another case", channelWith(R"("kind":"Channel")"), "kind"},
        {"unknown kind", channelWith(R"("kind":"thread")"), "kind"},
        {"date as text", channelWith(R"("createdAt":"2024-01-01T00:00:00Z")"), "createdAt"},
        {"count as text", channelWith(R"("unreadCount":"3")"), "unreadCount"},
        {"count with fraction", channelWith(R"("memberCount":2.5)"), "memberCount"},
        {"isSeeded as number", channelWith(R"("isSeeded":0)"), "isSeeded"},
        {"several missing: first in order", channelWith(R"("name":null,"kind":null)"), "name"},
        {"optional of wrong type", channelWith(R"("isBoard":"yes")"), "isBoard"},
        {"bad parent UUID", channelWith(R"("parentID":"nope")"), "parentID"},
        {"identity not an object", channelWith(R"("identity":"x")"), "identity"},
        {"bad identity member", channelWith(R"("identity":{"directMemberID":7})"),
         "identity: directMemberID"},
        {"bad identity date", channelWith(R"("identity":{"verifiedAt":"now"})"),
         "identity: verifiedAt"},
    };
    for (const auto& c : cases)
        expectDecodingFails<WorkspaceChannel>(c);
}

TEST(WorkspaceChannelIdentity, EmptyRecordRoundTripsAsEmptyObjectAndAnySourceLoads) {
    const auto empty = parseJson("{}").get<WorkspaceChannel::IdentityRecord>();
    EXPECT_EQ(empty, WorkspaceChannel::IdentityRecord{});
    EXPECT_EQ(Json(empty).dump(), "{}");

    // The source is kept as raw text, so an unknown one loads and survives. Whether it is known is
    // decided later, by the freshness policy.
    const auto odd = parseJson(R"({"sourceRawValue":"madeUp","systemKindRawValue":"whatever"})")
                         .get<WorkspaceChannel::IdentityRecord>();
    EXPECT_EQ(odd.sourceRawValue, "madeUp");
}

TEST(WorkspaceChannelIdentity, FreshnessNeedsAConfirmationAndAKnownSource) {
    const auto verified = timestampFromMillis(5);
    struct Case {
        std::optional<Timestamp> verifiedAt;
        std::optional<std::string> source;
        ChannelIdentityFreshnessPolicy::Classification expected;
    };
    // A channel counts as current when it has both a confirmation time and a source spelled
    // exactly as expected; "ServerProjection" with a capital S is unknown. The time here is 5 ms
    // after the epoch and still gives current, so age alone doesn't spoil it in these cases.
    const Case cases[] = {
        {std::nullopt, "serverProjection", ChannelIdentityFreshnessPolicy::Classification::unknown},
        {verified, std::nullopt, ChannelIdentityFreshnessPolicy::Classification::unknown},
        {verified, "madeUp", ChannelIdentityFreshnessPolicy::Classification::unknown},
        {verified, "ServerProjection", ChannelIdentityFreshnessPolicy::Classification::unknown},
        {verified, "serverProjection", ChannelIdentityFreshnessPolicy::Classification::current},
        {verified, "templateClone", ChannelIdentityFreshnessPolicy::Classification::current},
    };
    for (const auto& c : cases) {
        // A new record for each row, so no field carries over from the row before.
        WorkspaceChannel::IdentityRecord record;
        record.verifiedAt = c.verifiedAt;
        record.sourceRawValue = c.source;
        EXPECT_EQ(ChannelIdentityFreshnessPolicy::app().classify(record), c.expected)
            << c.source.value_or("(none)");
    }
}

TEST(WorkspaceChannel, FixedIdentifiers) {
    EXPECT_EQ(WorkspaceChannel::productDeliveryPodID().uuidString(),
              "9D0CB667-C4B8-4B2C-BCA0-38E4D178DB2C");
    // Two places name this channel; if one id changed without the other, this fails.
    EXPECT_EQ(GoldenSceneContract::selectedChannelID(), WorkspaceChannel::productDeliveryPodID());
}

TEST(WorkspaceChannel, EqualRecordsHashEquallyAndDifferentOnesSeparate) {
    auto a = fullChannel();
    auto b = fullChannel();
    EXPECT_EQ(std::hash<WorkspaceChannel>{}(a), std::hash<WorkspaceChannel>{}(b));
    // Changes one field deep inside the optional identity. The set then holds two entries, because
    // a and the third channel are equal while b is not, so equality has to reach into the nested
    // record.
    b.identity->revision = "43";
    std::unordered_set<WorkspaceChannel> set{a, b, fullChannel()};
    EXPECT_EQ(set.size(), 2u);
}

TEST(WorkspaceSpace, DefaultSpaceAndJson) {
    const auto t = timestampFromMillis(1700000000000);
    // The time is passed in rather than read from a clock, which makes two default spaces equal
    // for the same t and unequal one millisecond apart.
    const auto space = WorkspaceSpace::makeDefault(t);
    EXPECT_EQ(space.id, WorkspaceSpace::defaultID());
    EXPECT_EQ(space.name, "My workspace");
    EXPECT_EQ(space.templateID, std::nullopt);
    EXPECT_EQ(space, WorkspaceSpace::makeDefault(t));
    EXPECT_NE(space, WorkspaceSpace::makeDefault(t + std::chrono::milliseconds(1)));

    // Compared as exact text, which fixes the key order and shows that an absent templateID is
    // left out instead of written as null.
    EXPECT_EQ(
        OrderedJson(space).dump(),
        R"({"id":"00000000-0000-4000-8000-00000000ABCD","name":"My workspace","createdAt":1700000000000})");
    WorkspaceSpace templated{kOtherID, "Sales", "sales-pipeline", t};
    EXPECT_EQ(roundTripped(templated), templated);

    expectDecodingFails<WorkspaceSpace>(
        {"missing createdAt", R"({"id":"00000000-0000-4000-8000-00000000ABCD","name":"x"})",
         "createdAt"});
    expectDecodingFails<WorkspaceSpace>(
        {"templateID as number",
         R"({"id":"00000000-0000-4000-8000-00000000ABCD","name":"x","templateID":3,"createdAt":0})",
         "templateID"});
}

// Takes OrderedJson because a plain Json object sorts its keys, which would hide the order being
// tested.
std::vector<std::string> keysOf(const OrderedJson& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Both documents that store channels and spaces write each record's keys in its declaration
// order, optional keys where they fall.
TEST(WorkspaceChannel, StoredDocumentsWriteTheKeysInDeclarationOrder) {
    const std::vector<std::string> channelKeys{
        "id",          "name",        "kind",     "createdAt", "lastActivityAt",
        "unreadCount", "memberCount", "isSeeded", "isPublic",  "isBoard",
        "parentID",    "spaceID",     "identity"};
    const std::vector<std::string> identityKeys{"emojiGlyph",     "emojiAccessibilityLabel",
                                                "directMemberID", "systemKindRawValue",
                                                "sourceRawValue", "verifiedAt",
                                                "revision"};
    const std::vector<std::string> spaceKeys{"id", "name", "templateID", "createdAt"};
    const WorkspaceSpace space{kOtherID, "Sales", "sales-pipeline", timestampFromMillis(9)};

    // The same channel and space go through both encoders, the persisted state and the synced
    // state, so the two formats can't drift apart in key order unnoticed.
    PersistedWorkspaceState persisted;
    persisted.customChannels = {fullChannel()};
    persisted.workspaceSpaces = std::vector{space};
    const auto stored = OrderedJson::parse(encodePersistedWorkspaceState(persisted));

    RemoteUserState synced;
    // A synced field pairs its value with a time, so the encoded records sit one level deeper,
    // under "value".
    synced.customChannels = RemoteUserState::Entry<SharedVector<WorkspaceChannel>>{
        SharedVector<WorkspaceChannel>(std::vector{fullChannel()}), timestampFromMillis(1)};
    synced.workspaceSpaces = RemoteUserState::Entry<std::vector<WorkspaceSpace>>{
        std::vector{space}, timestampFromMillis(1)};
    const auto pushed = OrderedJson::parse(encodeRemoteUserState(synced));

    // Each pair brings one document's first channel and its list of spaces, so the three checks
    // below serve both formats.
    for (const auto& [channel, spaces] :
         {std::pair{stored["customChannels"][0], stored["workspaceSpaces"]},
          std::pair{pushed["customChannels"]["value"][0], pushed["workspaceSpaces"]["value"]}}) {
        EXPECT_EQ(keysOf(channel), channelKeys);
        EXPECT_EQ(keysOf(channel["identity"]), identityKeys);
        EXPECT_EQ(keysOf(spaces[0]), spaceKeys);
    }
}

TEST(WorkspaceTabAndSidebarFilter, CasesTitlesAndStrictNames) {
    std::vector<std::string> tabTitles;
    // The list's order matters as well as its titles, since the result is compared as a sequence.
    for (auto tab : kAllWorkspaceTabs)
        tabTitles.push_back(title(tab));
    EXPECT_EQ(tabTitles, (std::vector<std::string>{"Channel", "Files", "Calendar", "Signals"}));
    EXPECT_EQ(Json("files").get<WorkspaceTab>(), WorkspaceTab::files);
    // "Files" is the title shown, "files" the stored name; decoding takes the stored name in its
    // exact case.
    EXPECT_THROW((void)Json("Files").get<WorkspaceTab>(), DecodingError);
    EXPECT_EQ(Json(WorkspaceTab::signals), "signals");

    std::vector<std::string> filterTitles;
    for (auto filter : kAllSidebarFilters)
        filterTitles.push_back(title(filter));
    EXPECT_EQ(filterTitles, (std::vector<std::string>{"All", "Recent", "Unread", "Archived"}));
    for (auto filter : kAllSidebarFilters)
        EXPECT_EQ(showsArchivedChannels(filter), filter == SidebarFilter::archived);
    EXPECT_THROW((void)Json("ALL").get<SidebarFilter>(), DecodingError);
    EXPECT_EQ(Json("archived").get<SidebarFilter>(), SidebarFilter::archived);

    // This order differs from kAllSidebarFilters, with unread ahead of recent, and it leaves
    // archived out.
    EXPECT_EQ(NewMessageSidebarReference::filters,
              (std::array{SidebarFilter::all, SidebarFilter::unread, SidebarFilter::recent}));
    EXPECT_EQ(NewMessageSidebarReference::inboxUnreadCount, 22);
    EXPECT_EQ(NewMessageSidebarReference::memberCount, 2);
}

}  // namespace
}  // namespace velnor
