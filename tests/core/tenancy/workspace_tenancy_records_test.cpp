/*
 * Checks how the workspace records are read from and written to JSON. Small builders produce valid
 * documents, and the tests alter one value at a time to see whether decoding succeeds, falls back
 * or fails with a path to the bad field. IDs, versions, roles and statuses are strict and fail the
 * whole document, while the bootstrap's feature flags and the text of its server time are lenient
 * and are dropped when unreadable. The rest covers the choice of active memberships and the limits
 * on a workspace name.
 */
#include <gtest/gtest.h>

#include "core/tenancy/active_workspace_context.h"
#include "core/tenancy/create_workspace_input.h"
#include "core/tenancy/workspace_bootstrap.h"
#include "core/tenancy/workspace_membership.h"
#include "core/tenancy/workspace_summary.h"

namespace velnor {
namespace {

constexpr const char* kRequestID = "req_0123456789abcdef0123456789abcdef";

// A braced list of pairs that each start with a string becomes a JSON object, so these nested
// braces produce objects and not arrays.
Json summaryJson(const char* status = "active", Json version = 2) {
    return {{"id", "6f2a1c3e-8b4d-4e5f-9a0b-1c2d3e4f5a6b"},
            {"name", "Acme"},
            {"slug", "acme"},
            {"status", status},
            {"version", version}};
}

// The user ID is in upper case while the others are in lower case; the round trip below expects it
// back in lower case, which shows that IDs are normalised when written.
Json membershipJson(const char* status = "active", const char* workspaceStatus = "active") {
    return {{"workspace", summaryJson(workspaceStatus)},
            {"membership_id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
            {"user_id", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
            {"role", "admin"},
            {"membership_status", status},
            {"membership_version", 4}};
}

// Here the workspace stands beside the membership instead of inside it, so the nested copy is
// removed from the grant. The active workspace ID repeats the ID used in summaryJson().
Json contextJson() {
    Json grant = membershipJson();
    grant.erase("workspace");
    return {{"request_id", kRequestID},
            {"workspace", summaryJson()},
            {"membership", grant},
            {"active_workspace_id", "6f2a1c3e-8b4d-4e5f-9a0b-1c2d3e4f5a6b"},
            {"replayed", false}};
}

// Decoding `json` as T fails with a DecodingError whose detail ends with `message` and starts
// with `path` (the coding path of the failure).
template <typename T>
void expectDecodingError(const Json& json, const std::string& path, const std::string& message) {
    // Only DecodingError is caught. Any other exception type escapes and fails the test, so
    // callers also learn that library errors are not leaking through.
    try {
        (void)json.get<T>();
        ADD_FAILURE() << "decoded: " << json.dump();
    } catch (const DecodingError& e) {
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a prefix test. Checking the start and the end separately leaves the text between path
        // and message free to change.
        EXPECT_EQ(e.detail().rfind(path, 0), 0u) << e.detail();
        EXPECT_TRUE(e.detail().ends_with(message)) << e.detail();
    }
}

// The enumerations have a value named unknown that can be looked up by name, yet a document
// containing "unknown" is refused. Names are case-sensitive in both directions of use, so "Admin"
// matches nothing.
TEST(WorkspaceEnumerations, RawValuesKnowUnknownButTheWireNeverAcceptsIt) {
    EXPECT_EQ(enumFromName<WorkspaceRole>("unknown"), WorkspaceRole::unknown);
    EXPECT_EQ(enumFromName<WorkspaceRole>("Admin"), std::nullopt);
    EXPECT_EQ(enumFromName<WorkspaceMembershipStatus>("left"), WorkspaceMembershipStatus::left);
    expectDecodingError<WorkspaceRole>(Json("unknown"), "", "Unknown workspace role.");
    expectDecodingError<WorkspaceRole>(Json("Admin"), "", "Unknown workspace role.");
    expectDecodingError<WorkspaceStatus>(Json("unknown"), "", "Unknown workspace status.");
    expectDecodingError<WorkspaceMembershipStatus>(Json("gone"), "", "Unknown membership status.");
    // A number where text is expected must raise the same error type as a bad name, so callers
    // need to handle only one.
    EXPECT_THROW((void)Json(1).get<WorkspaceRole>(), DecodingError);
    EXPECT_EQ(Json("guest").get<WorkspaceRole>(), WorkspaceRole::guest);
    EXPECT_TRUE(isActive(WorkspaceStatus::active));
    EXPECT_FALSE(isActive(WorkspaceStatus::deleting));
    EXPECT_TRUE(authorizes(WorkspaceMembershipStatus::active));
    EXPECT_FALSE(authorizes(WorkspaceMembershipStatus::invited));
}

TEST(WorkspaceTenancyRecords, RoundTripInWireKeyOrder) {
    const auto context = contextJson().get<ActiveWorkspaceContext>();
    EXPECT_EQ(context.requestID, kRequestID);
    EXPECT_EQ(context.workspace.version, 2);
    EXPECT_EQ(context.membership.role, WorkspaceRole::admin);
    EXPECT_EQ(context.replayed, false);
    EXPECT_EQ(context.alreadyMember, std::nullopt);

    // OrderedJson keeps keys in the order they were written, whereas Json sorts them. Comparing
    // the exact text therefore needs the ordered type. The unset alreadyMember leaves no key
    // behind, while replayed is written even though it is false.
    const OrderedJson ordered = context;
    EXPECT_EQ(
        ordered.dump(),
        R"({"request_id":"req_0123456789abcdef0123456789abcdef","workspace":{"id":"6f2a1c3e-8b4d-4e5f-9a0b-1c2d3e4f5a6b","name":"Acme","slug":"acme","status":"active","version":2},)"
        R"("membership":{"membership_id":"0f8fad5b-d9cb-469f-a165-70867728950e","user_id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","role":"admin","membership_status":"active","membership_version":4},)"
        R"("active_workspace_id":"6f2a1c3e-8b4d-4e5f-9a0b-1c2d3e4f5a6b","replayed":false})");
    EXPECT_EQ(Json::parse(ordered.dump()).get<ActiveWorkspaceContext>(), context);

    // Puts the context's workspace and its grant back together. The result must equal the record
    // decoded from the nested form, so both routes to a membership agree.
    const auto entry = context.membershipEntry();
    EXPECT_EQ(entry, membershipJson().get<WorkspaceMembership>());
    EXPECT_EQ(Json(entry).get<WorkspaceMembership>(), entry);

    // An unset avatar is left out of the document rather than written as null, and reading it back
    // gives an equal profile.
    const WorkspaceProfile profile{entry.userID, "Ada", std::nullopt};
    const Json profileJson = profile;
    EXPECT_FALSE(profileJson.contains("avatar_url"));
    EXPECT_EQ(profileJson.get<WorkspaceProfile>(), profile);
}

// Each row spoils one value in a valid document, so the reported path must be that value's own.
// Levels are joined with ": ", as in "membership: role".
TEST(WorkspaceTenancyRecords, StrictFieldsFailTheRecordWithTheirPathAndMessage) {
    struct Case {
        const char* name;
        Json json;
        const char* path;
        const char* message;
    };
    // The document is taken by value, so each row changes its own copy. The pointer names the
    // place to overwrite, for example "/workspace/version".
    auto with = [](Json j, const Json::json_pointer& at, Json value) {
        j[at] = std::move(value);
        return j;
    };
    using P = Json::json_pointer;
    // Values are neither converted nor wrapped. The string "2" is not read as a number, and
    // 18446744073709551615, which is above the signed 64-bit maximum of 9223372036854775807, is
    // reported as out of range. For the last row only the path matters.
    const Case cases[] = {
        {"workspace version 0", with(contextJson(), P("/workspace/version"), 0),
         "workspace: version", "workspace version must be at least 1."},
        {"membership version 0", with(contextJson(), P("/membership/membership_version"), 0),
         "membership: membership_version", "membership_version must be at least 1."},
        {"unknown role", with(contextJson(), P("/membership/role"), "unknown"), "membership: role",
         "Unknown workspace role."},
        {"capitalised role", with(contextJson(), P("/membership/role"), "Owner"),
         "membership: role", "Unknown workspace role."},
        {"unknown status", with(contextJson(), P("/workspace/status"), "unknown"),
         "workspace: status", "Unknown workspace status."},
        {"membership status", with(contextJson(), P("/membership/membership_status"), "banned"),
         "membership: membership_status", "Unknown membership status."},
        {"bad id", with(contextJson(), P("/membership/user_id"), "not-a-uuid"),
         "membership: user_id", "Expected a UUID string for a tenant identifier."},
        {"upper-case request id",
         with(contextJson(), P("/request_id"), "req_0123456789ABCDEF0123456789ABCDEF"),
         "request_id", "request_id does not match the v1 wire contract."},
        {"missing request id",
         [] {
             // Overwriting a value cannot remove its key, so the missing field needs its own small
             // function.
             auto j = contextJson();
             j.erase("request_id");
             return j;
         }(),
         "request_id", "missing"},
        {"string version", with(contextJson(), P("/workspace/version"), "2"), "workspace: version",
         "expected an integer"},
        {"version beyond 64 bits",
         with(contextJson(), P("/workspace/version"), 18446744073709551615u), "workspace: version",
         "integer out of range"},
        {"replayed not a flag", with(contextJson(), P("/replayed"), "yes"), "replayed", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectDecodingError<ActiveWorkspaceContext>(c.json, c.path, c.message);
    }
}

// Every field may be absent, but the document itself must be an object; an array is refused. On
// writing, the empty features object appears and the unset server time does not.
TEST(WorkspaceBootstrap, EmptyObjectTakesEveryDefault) {
    const auto bootstrap = Json::object().get<WorkspaceBootstrap>();
    EXPECT_EQ(bootstrap, WorkspaceBootstrap{});
    EXPECT_EQ(bootstrap.version, 1);
    EXPECT_EQ(bootstrap.pendingInvitationCount, 0);
    EXPECT_TRUE(bootstrap.memberships.empty());
    EXPECT_FALSE(bootstrap.features.workspaceTenancyV1());
    EXPECT_EQ(OrderedJson(bootstrap).dump(),
              R"({"version":1,"memberships":[],"pending_invitation_count":0,"features":{}})");
    EXPECT_THROW((void)Json::array().get<WorkspaceBootstrap>(), DecodingError);
}

TEST(WorkspaceBootstrap, LenientAdditionsAreDroppedNotFatal) {
    // Two readable flaws sit in one document: a server time that is text but not a date, and a
    // flag holding "on" instead of a boolean. Both are dropped while the membership is still read.
    Json j = {{"version", 3},
              {"server_time", "yesterday"},
              {"memberships", Json::array({membershipJson()})},
              {"pending_invitation_count", 2},
              {"features", {{"workspace_tenancy_v1", true}, {"beta", "on"}}}};
    auto bootstrap = j.get<WorkspaceBootstrap>();
    EXPECT_EQ(bootstrap.serverTime, std::nullopt);
    // One unreadable flag drops the whole set rather than keeping half of it.
    EXPECT_TRUE(bootstrap.features.values.empty());
    // The flag was true in the document, but it went with the rest of the set, so it reads as off.
    EXPECT_FALSE(bootstrap.features.workspaceTenancyV1());
    EXPECT_EQ(bootstrap.memberships.size(), 1u);

    j["features"] = {{"workspace_tenancy_v1", true}};
    j["server_time"] = "2025-03-01T09:30:00.250Z";
    bootstrap = j.get<WorkspaceBootstrap>();
    EXPECT_TRUE(bootstrap.features.workspaceTenancyV1());
    // A flag that was never sent reads as false instead of failing.
    EXPECT_FALSE(bootstrap.features["absent"]);
    ASSERT_TRUE(bootstrap.serverTime);
    // Reading keeps the fraction: .250 seconds gives a remainder of 250 milliseconds.
    EXPECT_EQ(millisSinceEpoch(*bootstrap.serverTime) % 1000, 250);
    const Json again = bootstrap;
    // Writing goes down to whole seconds, so the 250 milliseconds are lost. That is why the next
    // check compares only the memberships and not the whole bootstrap.
    EXPECT_EQ(again["server_time"], "2025-03-01T09:30:00Z");
    EXPECT_EQ(again.get<WorkspaceBootstrap>().memberships, bootstrap.memberships);

    // Features of the wrong type altogether are treated like an unreadable flag: the set is empty
    // and the document survives.
    j["features"] = "everything";
    EXPECT_TRUE(j.get<WorkspaceBootstrap>().features.values.empty());
    j["server_time"] = 12;  // not text at all: the document fails
    EXPECT_THROW((void)j.get<WorkspaceBootstrap>(), DecodingError);
}

// Memberships are not skipped one by one; a single bad entry rejects the document, even next to a
// good one. The index in the path counts from zero, so memberships[1] is the second entry.
TEST(WorkspaceBootstrap, ABadMembershipFailsTheWholeDocument) {
    Json bad = membershipJson();
    bad["membership_version"] = 0;
    const Json j = {{"memberships", Json::array({membershipJson(), bad})}};
    expectDecodingError<WorkspaceBootstrap>(j, "memberships[1]: membership_version",
                                            "membership_version must be at least 1.");
    Json badWorkspace = membershipJson();
    // The fault now lies one level deeper, and the path must name each step from the list down to
    // the field.
    badWorkspace["workspace"]["version"] = 0;
    expectDecodingError<WorkspaceBootstrap>(Json{{"memberships", Json::array({badWorkspace})}},
                                            "memberships[0]: workspace: version",
                                            "workspace version must be at least 1.");
}

TEST(WorkspaceBootstrap, ActiveMembershipsNeedAnActiveMemberOfAnActiveWorkspace) {
    auto second = membershipJson();
    // The builder gives all entries the same workspace ID, so this one needs its own to be told
    // apart in the result.
    second["workspace"]["id"] = "11111111-2222-4333-8444-555555555555";
    // Three entries, each testing one condition: an active member of a suspended workspace, an
    // invited member of an active one, and an active member of an active one. Only the last meets
    // both requirements.
    const Json j = {{"memberships", Json::array({membershipJson("active", "suspended"),
                                                 membershipJson("invited", "active"), second})}};
    const auto bootstrap = j.get<WorkspaceBootstrap>();
    const auto active = bootstrap.activeMemberships();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].workspace.id.description(), "11111111-2222-4333-8444-555555555555");
    // No selected workspace means no membership; the lookup does not fall back to the first active
    // one.
    EXPECT_EQ(bootstrap.activeMembership(std::nullopt), std::nullopt);
    EXPECT_EQ(bootstrap.activeMembership(active[0].workspace.id), active[0]);
    // The suspended workspace's membership exists but is not active.
    EXPECT_EQ(bootstrap.activeMembership(bootstrap.memberships[0].workspace.id), std::nullopt);
}

TEST(CreateWorkspaceInput, EncodesNameAsGivenAndAppearanceOnlyWhenSet) {
    // The spaces must survive encoding, because trimming is a separate step done by trimmedName().
    CreateWorkspaceInput input{"  Acme  ", std::nullopt};
    EXPECT_EQ(Json(input).dump(), R"({"name":"  Acme  "})");
    input.appearance = WorkspaceAppearance{"#ff8800", std::nullopt};
    // Only the colour is set, so the appearance object holds a single key. The ordered type is
    // used to see the name first, since sorted keys would put the appearance before it.
    EXPECT_EQ(OrderedJson(input).dump(), R"({"name":"  Acme  ","appearance":{"color":"#ff8800"}})");
    EXPECT_EQ(Json(input).get<CreateWorkspaceInput>(), input);
    EXPECT_THROW((void)Json({{"appearance", nullptr}}).get<CreateWorkspaceInput>(), DecodingError);
}

// The length is taken after trimming and counts characters as a reader sees them. A name of only
// white space has none left and is invalid, and line breaks around 80 letters do not count.
TEST(CreateWorkspaceInput, NameLimitsCountUserPerceivedCharacters) {
    struct Case {
        std::string name;
        bool valid;
    };
    // One visible character made of 18 bytes. Eighty of them take 1440 bytes and are still valid,
    // while adding a single "x" makes 81 characters and fails; a count of bytes would reject both.
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    std::string eightyFamilies;
    for (int i = 0; i < 80; ++i)
        eightyFamilies += family;
    const Case cases[] = {
        {"   ", false},
        {"\n\t \r\n", false},
        {"A", true},
        {" \n" + std::string(80, 'x') + "\n ", true},
        {std::string(81, 'x'), false},
        {family, true},
        {eightyFamilies, true},
        {eightyFamilies + "x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((CreateWorkspaceInput{c.name, std::nullopt}.isNameValid()), c.valid) << c.name;
    }
    // The no-break space at the front is trimmed along with ordinary white space, while the space
    // inside "Acme Co" stays.
    EXPECT_EQ((CreateWorkspaceInput{" \u00A0Acme Co\n", std::nullopt}.trimmedName()), "Acme Co");
}

}  // namespace
}  // namespace velnor
