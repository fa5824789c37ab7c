/*
 * Sends signed and damaged webhook posts through the handler and checks the status, the signed
 * answer and what reaches the router behind it. The fixture shares one clock between verifier and
 * handler and links one sender, so a valid post runs all the way to a reply. The later tests take
 * two steps of that path on their own: decoding the body's timestamp, and resolving a sender from
 * environment and stored links.
 */
#include <gtest/gtest.h>

#include "core/platform/json/iso8601.h"
#include "core/services/messaging/inbound_webhook_handler.h"
#include "tests/core/services/messaging/inbound_router_test_support.h"

namespace velnor {
namespace {

using testing_support::RouterFixture;

// Builds an environment with just the sender links, written as address=name pairs separated by
// semicolons.
std::map<std::string, std::string> linked(std::string links) {
    return {{"VELNOR_INBOUND_SENDER_LINKS", std::move(links)}};
}

struct HandlerFixture : RouterFixture {
    // The base class is constructed first, so its clock already exists when this initialiser runs.
    std::shared_ptr<WebhookSignatureVerifier> verifier =
        std::make_shared<WebhookSignatureVerifier>(SecretBytes(asBytes("bridge-secret")), clock);
    // Filled in the constructor's body, which is why handler() may dereference it without a check.
    std::optional<InboundWebhookHandler> built;

    HandlerFixture() : RouterFixture(linked("5551234567=Alice")) {
        built.emplace(router, verifier, clock);
    }
    InboundWebhookHandler& handler() { return *built; }
    // The signature covers the stamp and the body but neither method nor target, so a test can
    // change those two and keep it valid. It must be computed before the body is moved into the
    // request.
    InboundWebhookRequest signedPost(std::string body, std::string target = "/inbound/imessage") {
        const std::string stamp = "1700000000";  // the fixture clock's now
        auto signature = WebhookSignatureVerifier::sign(asBytes("bridge-secret"), stamp, body);
        return {"POST", std::move(target), stamp, std::move(signature), std::move(body)};
    }
};

const std::string kBody = R"({"from":"+15551234567","text":"hi","chatId":"chat-1"})";

TEST(InboundWebhookHandler, OnlySignedRequestsOnItsRouteReachTheRouter) {
    HandlerFixture f;
    const auto request = f.signedPost(kBody);
    const auto answer = f.handler().handle(request);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json, (std::map<std::string, std::string>{{"outcome", "replied"}}));
    // The proof only the secret's holder can give, over the request's signature and the answer.
    EXPECT_EQ(answer.answerSignature,
              WebhookSignatureVerifier::signAnswer(asBytes("bridge-secret"), *request.signature,
                                                   200, R"({"outcome":"replied"})"));
    // Stamp and body are the same as before, so this equals the request already accepted and is
    // refused as a repeat.
    auto replay = f.signedPost(kBody);
    EXPECT_EQ(f.handler().handle(replay).status, 401);

    auto unsignedPost = f.signedPost(kBody);
    unsignedPost.signature.reset();
    auto forged = f.signedPost(kBody);
    forged.body = R"({"from":"+15559990000","text":"hi","chatId":"chat-1"})";
    // This signature has been used too, yet 404 is expected rather than 401: method and route are
    // decided before the signature. The target must match exactly, so a trailing slash or a query
    // also gives 404.
    auto get = f.signedPost(kBody);
    get.method = "GET";
    // 401 stands for a missing or wrong signature, 404 for another method or route, and 400 for a
    // correctly signed body that cannot be accepted.
    const struct {
        InboundWebhookRequest request;
        int status;
    } refused[] = {
        {unsignedPost, 401},
        {forged, 401},
        {get, 404},
        {f.signedPost(kBody, "/inbound/imessage/"), 404},
        {f.signedPost(kBody, "/inbound/imessage?x=1"), 404},
        {f.signedPost("[]"), 400},
        {f.signedPost(R"({"from":"","text":"hi","chatId":"c"})"), 400},
        {f.signedPost(R"({"from":5,"text":"hi","chatId":"c"})"), 400},
        {f.signedPost("not json"), 400},
        // Control characters in either address, escaped in JSON or raw UTF-8 (C1 next line).
        {f.signedPost(R"({"from":"+15551234567\u0000","text":"hi","chatId":"chat-1"})"), 400},
        {f.signedPost(R"({"from":"+15551234567","text":"hi","chatId":"chat-1\nx"})"), 400},
        {f.signedPost(R"({"from":"+15551234567","text":"hi","chatId":"chat-1\u007f"})"), 400},
        {f.signedPost("{\"from\":\"+15551234567\xc2\x85\",\"text\":\"hi\",\"chatId\":\"c\"}"), 400},
    };
    for (const auto& r : refused) {
        const auto refusal = f.handler().handle(r.request);
        EXPECT_EQ(refusal.status, r.status) << r.request.target << r.request.body;
        // Proven only over a genuine signature: a forged one would have the app sign it.
        const bool genuine = r.status == 400;
        EXPECT_EQ(refusal.answerSignature.has_value(), genuine) << r.request.body;
        if (genuine) {
            EXPECT_EQ(refusal.answerSignature,
                      WebhookSignatureVerifier::signAnswer(
                          asBytes("bridge-secret"), *r.request.signature, 400, refusal.body()));
        }
    }
    // Still one text and one outcome, both from the first request: no refusal got as far as the
    // runner or left an outcome.
    EXPECT_EQ(f.runner->texts.size(), 1u);
    EXPECT_EQ(f.outcomes().size(), 1u);

    // Line breaks in the text itself are a message, not an address.
    EXPECT_EQ(
        f.handler()
            .handle(f.signedPost(R"({"from":"+15551234567","text":"a\nb","chatId":"chat-2"})"))
            .status,
        200);
}

TEST(InboundWebhookHandler, DecodesTheTimestampWhenItIsAnInternetDate) {
    // A fallback far from the dates below, so a parsed time cannot be confused with it.
    const Timestamp now = timestampFromMillis(1'000);
    const auto at = [&](const std::string& stamp) {
        // The stamp is pasted in as raw JSON, so callers supply the quotes themselves or leave
        // them out to send a number.
        return InboundWebhookHandler::decode(
                   R"({"from":"a","text":" ","chatId":"c","timestamp":)" + stamp + "}", now)
            ->timestamp;
    };
    EXPECT_EQ(at(R"("2026-01-05T09:30:00.250Z")"), *iso8601::parse("2026-01-05T09:30:00.250Z"));
    // 10:30 at an offset of +01:00 is 09:30 in UTC.
    EXPECT_EQ(at(R"("2026-01-05T10:30:00+01:00")"), *iso8601::parse("2026-01-05T09:30:00Z"));
    // A number is not read as a time; the message is still decoded and gets the current time
    // instead of being rejected.
    EXPECT_EQ(at("1767605400"), now);
    EXPECT_EQ(at(R"("yesterday")"), now);
    // An offset without its colon is no internet date-time.
    EXPECT_EQ(at(R"("2026-01-05T10:30:00+0100")"), now);
}

TEST(InboundSenderDirectory, EnvironmentLinksAndStoredLinksDecideTogether) {
    // Of the four entries only the first has both an address and a name; the empty one, "=Ops" and
    // "x=" are skipped.
    const auto links =
        InboundSenderDirectory::parseLinks(" +1 (555) 123-4567 = Front Desk ;;=Ops;x=");
    ASSERT_EQ(links.size(), 1u);
    // The key is the normalised address, while the identity keeps the address as it was written,
    // with the spaces around it trimmed.
    EXPECT_EQ(links.at("5551234567"),
              (InboundSenderIdentity{"+1 (555) 123-4567", "Front Desk", false}));

    RouterFixture f(linked("5551234567=Front Desk"));
    // Has the same address as the environment link, so the checks below show which of the two
    // wins.
    SenderLink pending;
    pending.address = "5551234567";
    pending.memberUserID = "member-9";
    pending.displayName = "Alice";
    f.links->saveLinks({pending});
    EXPECT_EQ(f.directory->resolve("+1 555 123 4567"), std::nullopt);  // pending decides
    EXPECT_TRUE(f.directory->hasAnyLinks());
    pending.status = SenderLink::Status::verified;
    f.links->saveLinks({pending});
    // Once verified, the stored link supplies the member and the name, and the environment's
    // "Front Desk" stays hidden.
    EXPECT_EQ(f.directory->resolve("5551234567"),
              (InboundSenderIdentity{"member-9", "Alice", true}));
    // The address is normalised here as well, so another spelling marks the same link.
    f.directory->markGreetingSent("(555) 123-4567");
    EXPECT_FALSE(f.directory->resolve("5551234567")->greetingPending);
    // An address known from both sources is listed once, under its stored name.
    EXPECT_EQ(f.directory->allLinks(),
              (std::vector<std::pair<std::string, std::string>>{{"5551234567", "Alice"}}));
}

}  // namespace
}  // namespace velnor
