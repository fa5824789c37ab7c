#include "core/services/providers/common/secret_redaction.h"

#include <gtest/gtest.h>

#include "core/platform/concurrency/clock.h"
#include "core/services/providers/common/model_escalation_log.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {
namespace {

TEST(SecretRedaction, Table) {
    const std::string r =
        "\xC2\xAB"
        "redacted"
        "\xC2\xBB";
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"Authorization: Bearer abc.def-123 rejected", "Authorization: " + r + " rejected"},
        {"bearer xyz", r},
        {"key sk-proj-AbC_123-x.y invalid", "key " + r + " invalid"},
        {"key sk-ant-api03-ZZZ invalid", "key " + r + " invalid"},
        {"sk-abcdefghijklmnop0", r},
        {"sk-short123", "sk-short123"},
        {"secret whsec_MfKQ9r8GKYqrTwjUPD8ILPZIo2LaLaSw", "secret " + r},
        {"token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1In0.sig-nature_x expired",
         "token " + r + " expired"},
        {"{\"access_token\":\"eyJhbGciOiJFUzI1NiJ9.eyJyb2xlIjoidSJ9.AbC\"}",
         "{\"access_token\":\"" + r + "\"}"},
        {"nothing to hide here", "nothing to hide here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactingSecrets(c.input), c.expected) << c.input;
    EXPECT_EQ(redactedDescription(KimiServiceError::http(401, "bad Bearer sk-ant-xyz")),
              "Kimi API error 401: bad " + r);
}

TEST(SecretRedactionDeathTest, PatternThatFailsToCompileIsFatal) {
    EXPECT_DEATH(SecretRedactor({{"sk-(unclosed"}}), "sk-\\(unclosed");
}

class FixedClock final : public Clock {
  public:
    Timestamp now() const override { return timestampFromMillis(1000); }
    Instant monotonicNow() const override { return {}; }
};

TEST(ModelEscalationLog, BoundedRedactedAndTruncated) {
    FixedClock clock;
    ModelEscalationLog log(50, clock);
    EXPECT_TRUE(log.snapshot().isEmpty());
    for (int i = 0; i < 51; ++i)
        log.record("a" + std::to_string(i), "b", "r");
    auto snapshot = log.snapshot();
    EXPECT_EQ(snapshot.entries.size(), 50u);
    EXPECT_EQ(snapshot.entries.front().from, "a1");
    EXPECT_EQ(snapshot.droppedOlderEntries, 1);
    log.clear();
    EXPECT_TRUE(log.snapshot().isEmpty());

    log.record("a", "b", std::string(240, 'x'));
    log.record("a", "b", std::string(240, 'y') + "\xC3\xA9");
    log.record("a", "b", "Bearer secret-token failed");
    snapshot = log.snapshot();
    EXPECT_EQ(snapshot.entries[0].reason, std::string(240, 'x'));
    EXPECT_EQ(snapshot.entries[1].reason, std::string(240, 'y') + "\xE2\x80\xA6 (truncated)");
    EXPECT_EQ(snapshot.entries[2].reason,
              "\xC2\xAB"
              "redacted"
              "\xC2\xBB failed");
    EXPECT_EQ(snapshot.entries[2].at, timestampFromMillis(1000));

    ModelEscalationLog tiny(0, clock);
    tiny.record("a", "b", "1");
    tiny.record("a", "b", "2");
    EXPECT_EQ(tiny.snapshot().entries.size(), 1u);
}

}  // namespace
}  // namespace velnor
