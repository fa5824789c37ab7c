#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/http/http_transport.h"
#include "tests/support/fake_http_transport.h"

namespace velnor {
namespace {

TEST(HttpHeaders, LooksUpNamesWithoutRegardToCaseAndKeepsOrder) {
    HttpHeaders headers{{"Set-Cookie", "a=1"}, {"content-type", "text/plain"}};
    headers.add("SET-COOKIE", "b=2");
    EXPECT_EQ(headers.value("Content-Type"), "text/plain");
    EXPECT_EQ(headers.values("set-cookie"), (std::vector<std::string>{"a=1", "b=2"}));
    headers.set("Set-Cookie", "c=3");
    EXPECT_EQ(headers.values("Set-Cookie"), (std::vector<std::string>{"c=3"}));
    EXPECT_EQ(headers.fields().front().first, "content-type");
    headers.remove("CONTENT-TYPE");
    EXPECT_FALSE(headers.contains("content-type"));
    EXPECT_FALSE(HttpError(HttpErrorKind::timedOut).userMessage().empty());
    EXPECT_EQ(HttpError(HttpErrorKind::timedOut).code(), "timedOut");
}

TEST(HttpStream, MixesLinesAndBytesWithoutLosingAnything) {
    FakeHttpTransport transport;
    transport.enqueue(FakeHttpReply::chunked(200, {"first\nsec", "ond\r\nraw bytes", "\nlast"}));
    auto stream = transport.open({.url = "http://fake/"}, {});
    EXPECT_EQ(stream->readLine(), "first");
    char buffer[4];
    // The framer had already buffered "sec"; raw reading picks up exactly there.
    EXPECT_EQ(stream->readSome(buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "sec");
    EXPECT_EQ(stream->readLine(LineFraming::crlf), "ond");
    EXPECT_EQ(stream->readLine(LineFraming::lf), "raw bytes");
    EXPECT_EQ(stream->readAll(), "last");
    EXPECT_EQ(stream->readLine(), std::nullopt);
    EXPECT_EQ(stream->readSome(buffer), 0u);
}

TEST(HttpStream, ReportsACutAfterTheLinesThatArrived) {
    FakeHttpTransport transport([](const HttpRequest&) {
        return FakeHttpReply::chunked(200, {"data: 1\n", "data: 2"}).cutAtEnd();
    });
    auto stream = transport.open({.url = "http://fake/"}, {});
    EXPECT_EQ(stream->readLine(), "data: 1");
    // A partial last line is not delivered as if the stream had ended normally.
    EXPECT_THROW(stream->readLine(), HttpError);

    auto another = transport.open({.url = "http://fake/"}, {});
    another->setMaxLineLength(4);
    EXPECT_THROW(another->readLine(), LineTooLongError);
}

TEST(HttpTransport, SendCollectsTheWholeAnswer) {
    FakeHttpTransport transport;
    transport.enqueue(FakeHttpReply::failing(HttpErrorKind::cannotConnect));
    transport.enqueue(
        FakeHttpReply::json(429, {{"error", "slow down"}}).withHeader("Retry-After", "2"));
    EXPECT_THROW(transport.send({.url = "http://fake/a"}, {}), HttpError);
    const HttpResponse response = transport.send({.url = "http://fake/b"}, {});
    EXPECT_EQ(response.status, 429);
    EXPECT_EQ(response.headers.value("retry-after"), "2");
    EXPECT_EQ(response.body, R"({"error":"slow down"})");
    EXPECT_EQ(transport.requests().at(1).url, "http://fake/b");
    HttpRequest capped{.url = "http://fake/c", .maxResponseBytes = 3};
    transport.enqueue(FakeHttpReply::text(200, "four"));
    EXPECT_THROW(transport.send(capped, {}), HttpError);
}

}  // namespace
}  // namespace velnor
