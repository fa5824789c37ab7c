/*
 * Pins the wording an agent run shows to people: failure summaries, rate-limit signals, redacted
 * diagnostics and worked-time labels. Errors travel as exception pointers, built by one helper
 * without a throw, and the functions under test tell them apart by type and content. Tables hold
 * the fixed sentences, while the length limit is tested at its exact bound with multi-byte text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/platform/text/text.h"
#include "core/services/providers/common/fallback_error.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/stores/workspace/agent_run_texts.h"

namespace velnor {
namespace {

// The exception is stored under its static type E, so an argument has to be passed as its concrete
// type; through a base class it would be sliced.
template <typename E>
std::exception_ptr error(E e) {
    return std::make_exception_ptr(std::move(e));
}

TEST(AgentRunTexts, SummariesAndRateLimitSignalsFollowTheErrorTable) {
    using Signal = std::optional<AgentRateLimitSignal>;
    // An empty signal means "rate limited, wait unknown". It differs from std::nullopt, which
    // means that the error is no rate limit at all.
    const Signal unspecified = AgentRateLimitSignal{};
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::optional<std::string> summary;
        Signal signal;
    };
    // Waits that are zero, infinite or absent all become the unspecified signal; the finite 2.5 s
    // is kept. HTTP 429 gives a signal too, but keeps the generic HTTP summary. Details such as
    // "busy" or "x" are dropped, whereas the reason for a withheld token passes through unchanged.
    // A chain names its length for three providers and uses the singular for one or none. An
    // unrelated error gets no summary.
    const std::vector<Case> cases{
        {"503", error(KimiServiceError::http(503, "busy")), "the model provider returned HTTP 503",
         std::nullopt},
        {"429", error(KimiServiceError::http(429, "slow down")),
         "the model provider returned HTTP 429", unspecified},
        {"rate limited, 2.5 s", error(KimiServiceError::rateLimited(2.5)),
         "the model provider is rate limiting this workspace", AgentRateLimitSignal{2.5}},
        {"rate limited, 0 s", error(KimiServiceError::rateLimited(0.0)),
         "the model provider is rate limiting this workspace", unspecified},
        {"rate limited, no wait", error(KimiServiceError::rateLimited(std::nullopt)),
         "the model provider is rate limiting this workspace", unspecified},
        {"rate limited, infinite",
         error(KimiServiceError::rateLimited(std::numeric_limits<double>::infinity())),
         "the model provider is rate limiting this workspace", unspecified},
        {"decode", error(KimiServiceError::decode("x")),
         "the model provider's response could not be read", std::nullopt},
        {"transport", error(KimiServiceError::transport("x")),
         "the connection to the model provider failed", std::nullopt},
        {"timeout", error(KimiServiceError::timeout()), "the model provider timed out",
         std::nullopt},
        {"cancelled", error(KimiServiceError::cancelled()), "the request was cancelled",
         std::nullopt},
        {"no response", error(KimiServiceError::noResponse()), "the model provider did not respond",
         std::nullopt},
        // A token held back says why, as the listener check words it.
        {"token withheld",
         error(KimiServiceError::tokenWithheld("nothing listens on 127.0.0.1:8000")),
         "nothing listens on 127.0.0.1:8000", std::nullopt},
        {"unusable", error(FallbackError::unusableCompletion("a", "b")),
         "the model returned an answer Velnor could not use", std::nullopt},
        {"chain of 3", error(FallbackError::chainExhausted({"a", "b", "c"}, "x")),
         "all 3 configured model providers failed", std::nullopt},
        {"chain of 1", error(FallbackError::chainExhausted({"a"}, "x")),
         "the configured model provider failed", std::nullopt},
        {"chain of none", error(FallbackError::chainExhausted({}, "x")),
         "the configured model provider failed", std::nullopt},
        {"unrelated", error(std::runtime_error("disk full")), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentRunTexts::failureSummary(c.error), c.summary);
        EXPECT_EQ(AgentRunTexts::rateLimitSignal(c.error), c.signal);
    }
}

TEST(AgentRunTexts, TheDiagnosticIsRedactedAndCutAfter240Characters) {
    const auto bearer = AgentRunTexts::redactedRunDiagnostic(
        error(std::runtime_error("401: Authorization: Bearer abc.def-ghi_jkl rejected")));
    EXPECT_EQ(bearer.find("abc.def"), std::string::npos);
    // The bytes are the UTF-8 form of the guillemets around "redacted". Finding the marker shows
    // that the token was replaced, not that the whole text was lost.
    EXPECT_NE(bearer.find("\xC2\xAB"
                          "redacted"
                          "\xC2\xBB"),
              std::string::npos);

    EXPECT_EQ(AgentRunTexts::redactedRunDiagnostic(error(std::runtime_error("disk full"))),
              "disk full");
    // At the bound: 240 characters stay whole, one more is cut back to 240.
    std::string exactly;
    // Two bytes per character tell a character limit from a byte limit: counting bytes would cut
    // this text after 120 characters.
    for (int i = 0; i < 240; ++i)
        exactly += "\xC3\xA9";  // 240 characters, 480 bytes
    EXPECT_EQ(AgentRunTexts::redactedRunDiagnostic(error(std::runtime_error(exactly))), exactly);
    // The 241st character triggers the cut. The ellipsis and the "(truncated)" note come on top of
    // the 240 kept characters.
    const auto cut = AgentRunTexts::redactedRunDiagnostic(error(std::runtime_error(exactly + "x")));
    EXPECT_EQ(cut, exactly + "\xE2\x80\xA6 (truncated)");
    // One character of a million marks is cut as 240 characters would be, each mark counted.
    std::string marks = "a";
    // The bytes are U+0301, a combining accent that joins the letter before it. A limit that
    // counted visible characters would see one here and let about 2 MB through.
    for (int i = 0; i < 1'000'000; ++i)
        marks += "\xCC\x81";
    const auto cutMarks = AgentRunTexts::cleaned(marks);
    // The kept part is 1 + 2 * 239 = 479 bytes: the letter and 239 marks, which makes 240 code
    // points. Comparing inside EXPECT_TRUE keeps a failure from printing a huge string; the size
    // is reported instead.
    EXPECT_TRUE(cutMarks == marks.substr(0, 1 + 2 * 239) + "\xE2\x80\xA6 (truncated)")
        << "kept " << cutMarks.size() << " bytes";
    std::string marksAtBound = marks.substr(0, 1 + 2 * 239);  // 240 code points stay whole
    EXPECT_EQ(AgentRunTexts::cleaned(marksAtBound), marksAtBound);
}

TEST(AgentRunTexts, WorkedDurationLabels) {
    // Units are rounded down and smaller ones dropped: 119 s is 1 min, and 7199 s is 1 hour
    // without its 59 minutes. Seconds and hours have a singular form, "min" does not change. Zero
    // and negative durations get no label.
    const std::vector<std::pair<std::int64_t, std::optional<std::string>>> cases{
        {-5, std::nullopt},          {0, std::nullopt},
        {1, "Worked for 1 second"},  {59, "Worked for 59 seconds"},
        {60, "Worked for 1 min"},    {119, "Worked for 1 min"},
        {3599, "Worked for 59 min"}, {3600, "Worked for 1 hour"},
        {7199, "Worked for 1 hour"}, {7200, "Worked for 2 hours"},
    };
    for (const auto& [seconds, label] : cases)
        EXPECT_EQ(AgentRunTexts::workedDurationLabel(seconds), label) << seconds;
}

}  // namespace
}  // namespace velnor
