/*
 * Checks which rows a workspace switcher may list for a given mounted ID, current workspace and
 * set of alternatives. The tests reduce a projection to a list of words, so a table of inputs can
 * be compared with the expected rows in one step. A current workspace that does not match the
 * mounted ID, or has no positive version, makes the whole projection unavailable, while a bad
 * alternative costs only its own rows. The last test builds the projection from a navigation
 * context instead of from separate arguments.
 */
#include <gtest/gtest.h>

#include "workspace/support/secure_workspace_directory_projection.h"

namespace velnor {
namespace {

using Projection = SecureWorkspaceDirectoryProjection;
using Item = Projection::WorkspaceItem;
using Kind = Projection::Row::Kind;

// The digit must be hexadecimal, since it fills the first group: 'b' gives
// bbbbbbbb-1111-4111-8111-111111111111. The parse result is dereferenced unchecked.
TenantID<WorkspaceScope> id(char digit) {
    return TenantID<WorkspaceScope>(
        *Uuid::parse(std::string(8, digit) + "-1111-4111-8111-111111111111"));
}
// The default version 1 is the lowest the cases below accept, so a case that says nothing about
// versions tests something else.
Item item(char digit, std::string name, std::int64_t version = 1) {
    return {id(digit), std::move(name), version};
}

// The rows as "name:kind" words, or "unavailable".
std::vector<std::string> words(const Projection& p) {
    if (!p.isMounted())
        return {"unavailable"};
    std::vector<std::string> out;
    // A workspace with an empty name yields an empty word, so it still counts as a row in the
    // comparison.
    for (const auto& row : p.rows())
        out.push_back(row.workspace.name + (row.kind == Kind::current ? ":current" : ""));
    return out;
}

// Rows are matched by ID, not by name: "Impostor" goes because it has the current ID, while a
// second "Acme" with another ID stays. Duplicates have to be counted before versions are filtered.
// With b at version 1, c at 1 and b at 0, dropping version 0 first would leave a single b and list
// it, but the expected rows hold just Acme and C.
TEST(SecureWorkspaceDirectoryProjection, FailsClosedAndListsOnlyTrustworthyWorkspaces) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::optional<TenantID<WorkspaceScope>> currentID;
        Item current;
        std::vector<Item> switchable;
        V expected;
    };
    const Case cases[] = {
        {"no mounted ID", std::nullopt, item('a', "Acme"), {item('b', "B")}, {"unavailable"}},
        {"ID of another workspace", id('b'), item('a', "Acme"), {}, {"unavailable"}},
        {"current version 0", id('a'), item('a', "Acme", 0), {}, {"unavailable"}},
        {"current version negative", id('a'), item('a', "Acme", -3), {}, {"unavailable"}},
        {"alone", id('a'), item('a', "Acme"), {}, {"Acme:current"}},
        {"order kept, names ignored", id('a'), item('a', "Acme"),
         {item('d', "Zed"), item('b', "Acme"), item('c', "")},
         {"Acme:current", "Zed", "Acme", ""}},
        {"a copy of the current workspace goes", id('a'), item('a', "Acme", 4),
         {item('a', "Impostor", 4), item('b', "B")},
         {"Acme:current", "B"}},
        {"version 0 goes, version 1 stays", id('a'), item('a', "Acme"),
         {item('b', "B", 0), item('c', "C", 1)},
         {"Acme:current", "C"}},
        {"a duplicated ID goes entirely", id('a'), item('a', "Acme"),
         {item('b', "B"), item('c', "C"), item('b', "B2")},
         {"Acme:current", "C"}},
        {"even when one copy would not qualify", id('a'), item('a', "Acme"),
         {item('b', "B"), item('c', "C"), item('b', "B2", 0)},
         {"Acme:current", "C"}},
    };
    for (const auto& c : cases) {
        const Projection p(c.currentID, c.current, c.switchable, Projection::Availability::online);
        EXPECT_EQ(words(p), c.expected) << c.what;
    }
}

// Availability takes part in comparing projections but not in the rows: the same input online and
// offline gives equal rows and unequal projections.
TEST(SecureWorkspaceDirectoryProjection, CarriesAvailabilityAndTheCurrentRowsOwnValues) {
    const std::vector<Item> others{item('b', "Beta", 7)};
    const Projection online(id('a'), item('a', "Acme", 3), others,
                            Projection::Availability::online);
    const Projection offline(id('a'), item('a', "Acme", 3), others,
                             Projection::Availability::offlineCached);
    EXPECT_EQ(offline.availability(), Projection::Availability::offlineCached);
    EXPECT_EQ(offline.rows(), online.rows());
    EXPECT_NE(offline, online);
    EXPECT_EQ(online.rows()[0].workspace, item('a', "Acme", 3));
    // Version 7 differs from the current row's 3, so a row that took its version from the wrong
    // item would show.
    EXPECT_EQ(online.rows()[1].workspace.membershipVersion, 7);

    EXPECT_EQ(online.rows()[0].accessibilityLabel(), "Workspace, Acme");
    EXPECT_EQ(online.rows()[0].currentAccessibilityValue(), "Current workspace");
    EXPECT_EQ(online.rows()[1].accessibilityLabel(), "Workspace, Beta");
    EXPECT_EQ(online.rows()[1].currentAccessibilityValue(), std::nullopt);
}

// Without a context there is nothing to mount, and the projection is unavailable rather than an
// empty list.
TEST(SecureWorkspaceDirectoryProjection, FollowsTheContextItIsGiven) {
    EXPECT_FALSE(Projection::of(std::nullopt).isMounted());
    WorkspaceTenantNavigationContext context;
    context.tenant = {id('a'), 2};
    context.currentWorkspace = item('a', "Acme");
    context.switchableWorkspaces = {item('b', "Beta")};
    context.availability = WorkspaceTenantNavigationContext::Availability::offlineCached;
    const auto p = Projection::of(context);
    EXPECT_EQ(words(p), (std::vector<std::string>{"Acme:current", "Beta"}));
    EXPECT_EQ(p.availability(), Projection::Availability::offlineCached);
    // A context whose fence names another workspace than its current one lists nothing.
    context.tenant.workspaceID = id('b');
    EXPECT_FALSE(Projection::of(context).isMounted());
}

}  // namespace
}  // namespace velnor
