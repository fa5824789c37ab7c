/*
 * Parses a link once, picks the rule set by its scheme, and checks host, path and query before the
 * workspace id is parsed. The web form carries the id in the path and the custom form carries it
 * in the query. Each failed check gives an empty result, so callers learn that a link was refused
 * but not why.
 */
#include "core/tenancy/workspace_deep_link_router.h"

#include <string>
#include <vector>

#include "core/platform/text/ascii.h"

namespace velnor::WorkspaceDeepLinkRouter {
namespace {

// Splits at slashes and drops empty pieces, so "/w/ID", "/w/ID/" and "//w//ID" all give "w" and
// "ID". The pieces are views into `path` and must not outlive its text.
std::vector<std::string_view> nonEmptyPathPieces(std::string_view path) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // After a trailing slash `start` equals the size; that last round finds no slash, adds nothing
    // and ends the loop.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start)
            pieces.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return pieces;
}

std::optional<WorkspaceRoute> routeUniversal(const Url& url) {
    if (!url.host || !text::equalsIgnoringAsciiCase(*url.host, universalHost))
        return std::nullopt;
    const auto pieces = nonEmptyPathPieces(url.path);
    // Exactly two pieces, so "/w" and "/w/ID/settings" are refused. The "w" is compared
    // case-sensitively, unlike the host.
    if (pieces.size() != 2 || pieces[0] != "w")
        return std::nullopt;
    // An empty query list passes; a single item is enough to refuse the link.
    if (url.queryItems && !url.queryItems->empty())
        return std::nullopt;
    auto id = TenantID<WorkspaceScope>::parse(pieces[1]);
    if (!id)
        return std::nullopt;
    return WorkspaceRoute::openWorkspace(*id);
}

std::optional<WorkspaceRoute> routeCustom(const Url& url) {
    if (!url.host || !text::equalsIgnoringAsciiCase(*url.host, "workspace"))
        return std::nullopt;
    if (url.path != "/open" && url.path != "open")
        return std::nullopt;
    // Requiring exactly one item refuses a repeated id as well as extra parameters, so there is no
    // choice between two ids to make.
    if (!url.queryItems || url.queryItems->size() != 1)
        return std::nullopt;
    const auto& item = url.queryItems->front();
    if (item.name != "id" || !item.value)
        return std::nullopt;
    auto id = TenantID<WorkspaceScope>::parse(*item.value);
    if (!id)
        return std::nullopt;
    return WorkspaceRoute::openWorkspace(*id);
}

std::optional<WorkspaceRoute> routeParsed(const Url& url) {
    if (text::equalsIgnoringAsciiCase(url.scheme, "https"))
        return routeUniversal(url);
    if (text::equalsIgnoringAsciiCase(url.scheme, customScheme))
        return routeCustom(url);
    return std::nullopt;
}

}  // namespace

std::optional<WorkspaceRoute> route(std::string_view text) {
    const auto url = Url::parse(text);
    if (!url)
        return std::nullopt;
    return routeParsed(*url);
}

}  // namespace velnor::WorkspaceDeepLinkRouter
