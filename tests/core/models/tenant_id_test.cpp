/*
 * Checks the typed identifiers and the helpers built on them. Static assertions stop the build if
 * a workspace id could be mixed with a user id; the tests then cover parsing, JSON, equality and
 * hashing, ids derived from text, date parsing, and a context put together from those ids.
 * Expected results are literals where the value must stay the same from run to run, and random ids
 * where it only matters that two differ.
 */
#include <gtest/gtest.h>

#include <concepts>
#include <unordered_set>

#include "core/models/tenant_id.h"
#include "core/tenancy/iso8601_parsing.h"
#include "core/tenancy/tenant_context.h"
#include "core/tenancy/tenant_identity_hashing.h"

namespace velnor {
namespace {

// The same UUID in both cases: either one parses, and the lower-case one is what description() and
// JSON give back.
constexpr const char* kUpper = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
constexpr const char* kLower = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";

// Identifiers of different scopes are different types: neither comparable nor convertible.
static_assert(!std::equality_comparable_with<TenantID<WorkspaceScope>, TenantID<UserScope>>);
static_assert(!std::convertible_to<TenantID<WorkspaceScope>, TenantID<UserScope>>);
static_assert(!std::assignable_from<TenantID<UserScope>&, TenantID<WorkspaceScope>>);
// A bare Uuid doesn't turn into a tenant id by itself; the scope has to be named, as in
// TenantID<WorkspaceScope>(Uuid::random()).
static_assert(!std::convertible_to<Uuid, TenantID<UserScope>>);
// Equality and hashing only: no order, so nothing can come to depend on one.
template <typename T>
concept LessComparable = requires(const T& a) { a < a; };
static_assert(!LessComparable<TenantID<WorkspaceScope>>);

TEST(TenantID, ParsesEitherCaseAndEncodesLowerCase) {
    const auto id = TenantID<WorkspaceScope>::parse(kUpper);
    // ASSERT ends the test here on failure; going on would dereference an empty optional.
    ASSERT_TRUE(id);
    EXPECT_EQ(id->description(), kLower);
    const Json encoded = *id;
    EXPECT_EQ(encoded, Json(kLower));
    EXPECT_EQ(encoded.get<TenantID<WorkspaceScope>>(), *id);
    EXPECT_EQ(TenantID<WorkspaceScope>::parse(kLower), id);
    // In turn: empty, no hyphens, braces around it, a G that isn't a hex digit, and a leading
    // space.
    for (const char* bad :
         {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", " E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_FALSE(TenantID<WorkspaceScope>::parse(bad)) << bad;
}

TEST(TenantID, RejectsNonUuidJsonWithTypedError) {
    for (const Json& bad :
         {Json(""), Json("workspace-1"), Json(42), Json::object(), Json(nullptr)}) {
        // Caught by hand so that detail() can be read. The wording is checked for strings alone;
        // for the number, object and null any DecodingError will do. An exception of another type
        // escapes the loop and fails the test.
        try {
            (void)bad.get<TenantID<UserScope>>();
            ADD_FAILURE() << bad.dump();
        } catch (const DecodingError& e) {
            if (bad.is_string()) {
                EXPECT_EQ(e.detail(), "Expected a UUID string for a tenant identifier.");
            }
        }
    }
}

TEST(TenantID, EqualityAndHashFollowTheUuid) {
    const auto raw = *Uuid::parse(kLower);
    const TenantID<WorkspaceScope> a(raw), b(raw);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<TenantID<WorkspaceScope>>{}(a), std::hash<TenantID<WorkspaceScope>>{}(b));
    // a and b hold the same UUID and collapse into one entry, so three values leave two.
    std::unordered_set<TenantID<WorkspaceScope>> set{a, b,
                                                     TenantID<WorkspaceScope>(Uuid::random())};
    EXPECT_EQ(set.size(), 2u);
}

TEST(TenantResourceID, SameResourceInAnotherWorkspaceDiffers) {
    const auto resource = Uuid::random();
    const TenantResourceID<ChannelScope> one{TenantID<WorkspaceScope>(Uuid::random()), resource};
    const TenantResourceID<ChannelScope> other{TenantID<WorkspaceScope>(Uuid::random()), resource};
    EXPECT_NE(one, other);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(one, (TenantResourceID<ChannelScope>{one.workspaceID, resource}));
    std::unordered_set<TenantResourceID<ChannelScope>> set{one, other, one};
    EXPECT_EQ(set.size(), 2u);
}

TEST(TenantIdentityHashing, DeterministicUuidMatchesKnownValues) {
    // Pinned outputs: if the algorithm changed, the same text would get another id and no longer
    // match one derived before.
    EXPECT_EQ(TenantIdentityHashing::deterministicUUID("").lowercaseString(),
              "cbf29ce4-8422-4325-8000-0100000001b3");
    EXPECT_EQ(TenantIdentityHashing::deterministicUUID("abc").lowercaseString(),
              "e71fa219-0541-474b-8074-5f0000c735cf");
    for (const char* text :
         {"", "a", "membership:x", "\xF0\x9F\x98\x80 emoji", "long text long text"}) {
        const auto bytes = TenantIdentityHashing::deterministicUUID(text).bytes();
        // The high four bits of byte 6 hold the UUID version, the top two bits of byte 8 its
        // variant. For the empty text above, 0x43 >> 4 is 4 and 0x80 >> 6 is 2.
        EXPECT_EQ(bytes[6] >> 4, 4) << text;
        EXPECT_EQ(bytes[8] >> 6, 2) << text;
    }
}

TEST(TenantIdentityHashing, MembershipUuidUsesUpperCaseTextAndOrder) {
    const auto user = *TenantID<UserScope>::parse(kLower);
    const auto workspace = *TenantID<WorkspaceScope>::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto derived = TenantIdentityHashing::derivedMembershipUUID(user, workspace);
    EXPECT_EQ(derived, TenantIdentityHashing::derivedMembershipUUID(user, workspace));
    EXPECT_EQ(derived, TenantIdentityHashing::deterministicUUID(
                           "membership:E621E1F8-C36C-495A-93FC-0C247A3E6E5F:"
                           "0F8FAD5B-D9CB-469F-A165-70867728950E"));
    // description() is lower case, so building the text from it gives another id; both ids have to
    // be in upper case before hashing.
    EXPECT_NE(derived, TenantIdentityHashing::deterministicUUID("membership:" + user.description() +
                                                                ":" + workspace.description()));
    // The types forbid passing the two ids in the wrong order, so the raw values are swapped and
    // wrapped again to show that position counts.
    const auto swapped = TenantIdentityHashing::derivedMembershipUUID(
        TenantID<UserScope>(workspace.rawValue), TenantID<WorkspaceScope>(user.rawValue));
    EXPECT_NE(derived, swapped);
}

TEST(ISO8601Parsing, ReadsWithAndWithoutFractionsAndWritesWholeSecondsUtc) {
    const auto whole = ISO8601Parsing::date("2025-03-01T09:30:00Z");
    ASSERT_TRUE(whole);
    const auto fractional = ISO8601Parsing::date("2025-03-01T09:30:00.250+02:00");
    ASSERT_TRUE(fractional);
    // 09:30:00.250 at +02:00 is 07:30:00.250 UTC: a quarter second more and two hours less than
    // the whole-second value. Writing it as text drops the .250.
    EXPECT_EQ(*fractional - *whole, std::chrono::milliseconds(250) - std::chrono::hours(2));
    EXPECT_FALSE(ISO8601Parsing::date("2025-03-01"));
    EXPECT_EQ(ISO8601Parsing::string(*fractional), "2025-03-01T07:30:00Z");

    // Only the internet date-time's own offset form, "+hh:mm".
    EXPECT_FALSE(ISO8601Parsing::date("2025-03-01T09:30:00+0200"));
    EXPECT_FALSE(ISO8601Parsing::date("2025-03-01T09:30:00.250-0530"));
    EXPECT_FALSE(ISO8601Parsing::date("2025-03-01T09:30:00+02"));
    // An offset behind UTC moves the time forward: 09:30 at -05:30 is 15:00 UTC, 330 minutes after
    // the first value.
    EXPECT_EQ(ISO8601Parsing::date("2025-03-01T09:30:00-05:30"),
              *whole + std::chrono::minutes(330));
}

TEST(TenantContext, BuildsFromAWorkspaceSummary) {
    const auto user = TenantID<UserScope>(Uuid::random());
    const auto membership = TenantID<MembershipScope>(Uuid::random());
    const WorkspaceSummary workspace{TenantID<WorkspaceScope>(Uuid::random()), "Acme", "acme",
                                     WorkspaceStatus::active, 3};
    // The two constructors take role and membership in opposite order. The results are equal
    // although the second one never sees the workspace's name or status, so those play no part in
    // comparing contexts.
    const TenantContext fromSummary(user, workspace, WorkspaceRole::admin, membership, 7, 2);
    const TenantContext memberwise(user, workspace.id, membership, WorkspaceRole::admin, 7, 2);
    EXPECT_EQ(fromSummary, memberwise);
    TenantContext later = memberwise;
    later.sessionGeneration = 3;
    EXPECT_NE(later, memberwise);
}

}  // namespace
}  // namespace velnor
