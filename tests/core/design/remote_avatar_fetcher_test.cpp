/*
 * Checks which avatar addresses are fetched, what request goes out and how each failure is
 * classified. A fake transport shows what the fetcher asks for, and curl against a local fixture
 * server shows what happens on a real connection. Failures come back as exceptions, which one
 * helper turns into a kind to compare.
 */
#include "core/design/remote_avatar_fetcher.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

// Any other exception type passes through. When nothing is thrown, ADD_FAILURE has already failed
// the test, so the returned network kind only satisfies the signature, even where a caller expects
// network.
RemoteAvatarErrorKind failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const RemoteAvatarError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no RemoteAvatarError";
    return RemoteAvatarErrorKind::network;
}

TEST(RemoteAvatarFetcher, NeverRequestsAnAddressThatIsNotHttps) {
    FakeHttpTransport http;
    RemoteAvatarFetcher fetcher(http);
    for (const std::optional<std::string>& address :
         {std::optional<std::string>{}, std::optional<std::string>{""},
          std::optional<std::string>{"portrait:ada"}, std::optional<std::string>{"http://a.b/c"},
          std::optional<std::string>{"file:///etc/passwd"},
          std::optional<std::string>{"ftp://a.b/c.png"}})
        EXPECT_EQ(failureOf([&] { fetcher.fetch(address, {}); }),
                  RemoteAvatarErrorKind::notLoadable)
            << address.value_or("<none>");
    // The count stays at zero because the address is refused before the transport is used.
    EXPECT_EQ(http.requestCount(), 0u);
}

TEST(RemoteAvatarFetcher, AsksOnceWithItsCapsAndNoRedirects) {
    FakeHttpTransport http([](const HttpRequest&) { return FakeHttpReply::text(200, "PNG"); });
    RemoteAvatarFetcher fetcher(http, {.maxBytes = 1234, .timeout = std::chrono::seconds(3)});
    EXPECT_EQ(fetcher.fetch("https://cdn.example.com/a.png", {}), "PNG");
    // ASSERT stops the test here, since front() on an empty list is undefined.
    ASSERT_EQ(http.requestCount(), 1u);
    const auto request = http.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_FALSE(request.followRedirects);
    EXPECT_EQ(request.maxResponseBytes, 1234u);
    EXPECT_EQ(request.timeout, std::chrono::seconds(3));
}

TEST(RemoteAvatarFetcher, OverTheWireRefusesRedirectsErrorsAndOversizedPictures) {
    FixtureHttpServer server;
    server.on("GET", "/ok.png", FixtureResponse::text(200, "picture", "image/png"));
    server.on("GET", "/moved.png", FixtureResponse::redirect(302, server.url("/ok.png")));
    server.on("GET", "/missing.png", FixtureResponse::text(404, "no"));
    server.on("GET", "/huge.png", FixtureResponse::text(200, std::string(4096, 'x'), "image/png"));
    CurlHttpTransport http;
    RemoteAvatarFetcher fetcher(http, {.maxBytes = 1024, .timeout = std::chrono::seconds(5)});

    // Calling download directly keeps fetch's address check out of this test.
    EXPECT_EQ(fetcher.download(server.url("/ok.png"), {}), "picture");
    EXPECT_EQ(failureOf([&] { fetcher.download(server.url("/moved.png"), {}); }),
              RemoteAvatarErrorKind::status);
    EXPECT_EQ(failureOf([&] { fetcher.download(server.url("/missing.png"), {}); }),
              RemoteAvatarErrorKind::status);
    EXPECT_EQ(failureOf([&] { fetcher.download(server.url("/huge.png"), {}); }),
              RemoteAvatarErrorKind::tooLarge);
    // One request per download makes four; following the 302 to /ok.png would make five.
    EXPECT_EQ(server.requestCount(), 4u) << "the redirect was not followed";
}

TEST(RemoteAvatarFetcher, AnHttpsAddressGoesToTheNetworkAndAnUntrustedPeerFails) {
    FixtureHttpServer server(FixtureHttpServer::Scheme::httpsUntrusted);
    server.on("GET", "/a.png", FixtureResponse::text(200, "picture", "image/png"));
    CurlHttpTransport http;
    RemoteAvatarFetcher fetcher(http);
    // The path has a good reply, so the failure comes from the connection. An address refused up
    // front would give notLoadable instead.
    EXPECT_EQ(failureOf([&] { fetcher.fetch(server.url("/a.png"), {}); }),
              RemoteAvatarErrorKind::network);
}

}  // namespace
}  // namespace velnor
