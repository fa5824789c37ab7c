/*
 * Turns a member's optional picture address into the picture's raw bytes, with HTTP failures
 * thrown as a RemoteAvatarError. fetch() screens the address and passes the resulting URL to
 * download(), which sends the request under the configured limits and maps transport errors to a
 * RemoteAvatarErrorKind. That kind then selects both the code and the message of the error.
 * download() does not check the address itself, so a raw one has to enter through fetch().
 */
#include "core/design/remote_avatar_fetcher.h"

#include "core/design/identity_avatar.h"
#include "core/platform/http/http_transport.h"

namespace velnor {

namespace {

std::string messageFor(RemoteAvatarErrorKind kind) {
    switch (kind) {
        case RemoteAvatarErrorKind::notLoadable:
            return "This picture address can't be loaded.";
        case RemoteAvatarErrorKind::status:
            return "The picture server refused the request.";
        case RemoteAvatarErrorKind::tooLarge:
            return "The picture is too large.";
        case RemoteAvatarErrorKind::timedOut:
            return "The picture took too long to load.";
        case RemoteAvatarErrorKind::network:
            return "The picture couldn't be loaded.";
    }
    return "The picture couldn't be loaded.";
}

// The enum name is part of the code, so tooLarge gives "remote_avatar.tooLarge", and renaming an
// entry in enumNames changes the code callers see.
std::string codeFor(RemoteAvatarErrorKind kind) {
    for (const auto& [k, name] : enumNames(RemoteAvatarErrorKind{}))
        if (k == kind)
            return std::string("remote_avatar.") + name;
    return "remote_avatar.network";
}

}  // namespace

RemoteAvatarError::RemoteAvatarError(RemoteAvatarErrorKind kind)
    : Error(codeFor(kind), messageFor(kind)), kind_(kind) {}

std::string RemoteAvatarFetcher::fetch(const std::optional<std::string>& address,
                                       std::stop_token stop) const {
    const auto url = RemoteAvatarImage::loadableURL(address);
    if (!url)
        throw RemoteAvatarError(RemoteAvatarErrorKind::notLoadable);
    return download(*url, std::move(stop));
}

std::string RemoteAvatarFetcher::download(const std::string& url, std::stop_token stop) const {
    HttpRequest request{.method = "GET", .url = url};
    request.headers.set("Accept", "image/*");
    request.timeout = limits_.timeout;
    request.followRedirects = false;  // a redirect could lead anywhere, https or not
    request.maxResponseBytes = limits_.maxBytes;
    HttpResponse response;
    try {
        response = http_.send(request, stop);
    } catch (const HttpError& error) {
        // Only HttpError is translated; an exception of an unrelated type leaves as it was thrown.
        // Kinds without their own case count as network.
        switch (error.kind()) {
            case HttpErrorKind::tooLarge:
                throw RemoteAvatarError(RemoteAvatarErrorKind::tooLarge);
            case HttpErrorKind::timedOut:
                throw RemoteAvatarError(RemoteAvatarErrorKind::timedOut);
            case HttpErrorKind::invalidUrl:
                throw RemoteAvatarError(RemoteAvatarErrorKind::notLoadable);
            default:
                throw RemoteAvatarError(RemoteAvatarErrorKind::network);
        }
    }
    // With redirects off, a 3xx answer ends here as a status error.
    if (!response.isSuccess())
        throw RemoteAvatarError(RemoteAvatarErrorKind::status);
    // A member of a local is not moved implicitly on return; without std::move the whole body
    // would be copied.
    return std::move(response.body);
}

}  // namespace velnor
