/*
 * Checks which links open a workspace and which are ignored. Two forms are understood: a
 * custom-scheme link with the workspace ID as its query item, and an https link with the ID as the
 * last part of the path. Accepted links must give the same route whatever the letter case of the
 * ID, and a link that does not fit gives no route instead of an error. Links built from an ID are
 * also turned into text and routed back.
 */
#include <gtest/gtest.h>

#include "core/tenancy/workspace_deep_link_router.h"

namespace velnor {
namespace {

// The same ID in both letter cases, so either spelling must lead to the one route returned by
// expected().
constexpr const char* kLower = "6f2a1c3e-8b4d-4e5f-9a0b-1c2d3e4f5a6b";
constexpr const char* kUpper = "6F2A1C3E-8B4D-4E5F-9A0B-1C2D3E4F5A6B";

// The two links of a workspace, as the router reads them.
Url customLink(const TenantID<WorkspaceScope>& workspaceID) {
    Url url;
    url.scheme = std::string(WorkspaceDeepLinkRouter::customScheme);
    url.host = "workspace";
    url.path = "/open";
    url.queryItems = std::vector<Url::QueryItem>{{"id", workspaceID.description()}};
    return url;
}

Url universalLink(const TenantID<WorkspaceScope>& workspaceID) {
    Url url;
    url.scheme = "https";
    url.host = std::string(WorkspaceDeepLinkRouter::universalHost);
    url.path = "/w/" + workspaceID.description();
    return url;
}

WorkspaceRoute expected() {
    return WorkspaceRoute::openWorkspace(*TenantID<WorkspaceScope>::parse(kLower));
}

// Scheme and host ignore letter case. In the custom form a fragment, user info and a port make no
// difference; in the https form a trailing slash, doubled slashes and an empty query are
// tolerated.
TEST(WorkspaceDeepLinkRouter, AcceptsBothFormsInEitherCase) {
    const std::string host(WorkspaceDeepLinkRouter::universalHost);
    // Named, not `std::string("...") + kLower`: GCC 12 at -O2 misreports that as an over-read.
    const std::string lower(kLower);
    const std::string upper(kUpper);
    for (const std::string& link : std::vector<std::string>{
             "velnor://workspace/open?id=" + lower,
             "velnor://workspace/open?id=" + upper,
             "VELNOR://WORKSPACE/open?id=" + lower,
             "velnor://workspace/open?id=" + lower + "#anything",
             "velnor://someone@workspace:77/open?id=" + lower,
             "https://" + host + "/w/" + kLower,
             "https://" + host + "/w/" + kUpper,
             "HTTPS://LINKS.VELNOR.APP/w/" + std::string(kLower),
             "https://" + host + "/w/" + kLower + "/",
             "https://" + host + "//w//" + kLower,
             "https://" + host + "/w/" + kLower + "?",
         }) {
        EXPECT_EQ(WorkspaceDeepLinkRouter::route(link), expected()) << link;
    }
}

// Path and parameter names are case-sensitive, and the ID must be the only query item, so even a
// harmless extra such as "ref=mail" is refused. The custom form takes no trailing slash, unlike
// the https one. The host is compared whole, so a longer host that merely begins with the right
// one does not match, and plain http is refused.
TEST(WorkspaceDeepLinkRouter, RejectsEverythingElse) {
    const std::string host(WorkspaceDeepLinkRouter::universalHost);
    // A full ID has 36 characters; substr(1) leaves 35, which no longer parses.
    const std::string id(kLower);
    for (const std::string& link : std::vector<std::string>{
             "velnor://workspace/Open?id=" + id,
             "velnor://workspace/open/?id=" + id,
             "velnor://workspace/open?id=" + id + "&ref=mail",
             "velnor://workspace/open?ref=mail&id=" + id,
             "velnor://workspace/open?id",
             "velnor://workspace/open?id=",
             "velnor://workspace/open",
             "velnor://workspace/open?ID=" + id,
             "velnor://workspace/open?id=" + id.substr(1),
             "velnor://workspace/open?id=%20" + id,
             "velnor://workspaces/open?id=" + id,
             "velnor:workspace/open?id=" + id,
             "velnor:///open?id=" + id,
             "velnor://invite/continue?code=abc",
             "https://" + host + "/w/" + id + "/extra",
             "https://" + host + "/W/" + id,
             "https://" + host + "/w/" + id + "?ref=x",
             "https://" + host + "/" + id,
             "https://evil.example/w/" + id,
             "https://" + host + ".evil.example/w/" + id,
             "http://" + host + "/w/" + id,
             "ftp://" + host + "/w/" + id,
             "https:///w/" + id,
             "not a url",
             "",
         }) {
        EXPECT_EQ(WorkspaceDeepLinkRouter::route(link), std::nullopt) << link;
    }
}

TEST(WorkspaceDeepLinkRouter, BuiltLinksRouteBack) {
    // A random ID keeps the round trip from depending on the fixed one above.
    const auto id = TenantID<WorkspaceScope>(Uuid::random());
    for (const auto& url :
         {customLink(id), universalLink(id)}) {
        const auto text = url.string();
        // Building the text can yield nothing, so this is asserted before the dereference.
        ASSERT_TRUE(text);
        EXPECT_EQ(WorkspaceDeepLinkRouter::route(*text), WorkspaceRoute::openWorkspace(id))
            << *text;
    }
    // Fixes the exact spelling, which a round trip alone would not notice changing.
    EXPECT_EQ(*customLink(id).string(),
              "velnor://workspace/open?id=" + id.description());
}

}  // namespace
}  // namespace velnor
