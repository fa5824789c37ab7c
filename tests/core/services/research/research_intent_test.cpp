#include "core/services/research/research_intent.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using ResearchIntentURLPolicy::canonicalPublicPageURL;

TEST(ResearchIntentCanonicalizer, CollapsesWhiteSpaceAfterComposing) {
    EXPECT_EQ(ResearchIntentCanonicalizer::collapse(" \t a \r\n  b\v\fc  "), "a b c");
    // "e" and a combining acute accent compose to one scalar.
    EXPECT_EQ(ResearchIntentCanonicalizer::collapse("caf\x65\xCC\x81"), "caf\xC3\xA9");
    EXPECT_EQ(ResearchIntentCanonicalizer::collapse("   "), "");

    EXPECT_EQ(ResearchIntentCanonicalizer::canonicalQuery("  quarks  "), "quarks");
    EXPECT_EQ(ResearchIntentCanonicalizer::canonicalQuery("q"), std::nullopt);
    EXPECT_EQ(ResearchIntentCanonicalizer::canonicalQuery("a\xE2\x80\xAE"
                                                          "b"),
              std::nullopt);
    EXPECT_EQ(ResearchIntentCanonicalizer::canonicalQuestion("why"), std::nullopt);
    EXPECT_EQ(ResearchIntentCanonicalizer::canonicalQuestion("why  so"), "why so");
    EXPECT_EQ(ResearchIntentCanonicalizer::canonicalQuestion(std::string(1001, 'a')), std::nullopt);
}

TEST(ResearchIntentGrammar, OnlyAPhraseThatBeginsTheTurnMatches) {
    struct Case {
        std::string turn;
        std::optional<std::string> prefix;
        std::string capture;
    };
    const std::vector<Case> cases{
        {"SEARCH THE WEB FOR quarks", "search the web for", "quarks"},
        {"search the web for", std::nullopt, ""},
        {"search the web for ", std::nullopt, ""},
        {"search the web forquarks", std::nullopt, ""},
        {"Please search the web for quarks", std::nullopt, ""},
        {"/Deep-Research why is the sky blue", "/deep-research", "why is the sky blue"},
        // A Cyrillic "е" looks like "e" but is no ASCII letter.
        {"s\xD0\xB5"
         "arch online for x y",
         std::nullopt, ""},
        {"search online for  a\t b", "search online for", "a b"},
        {"fetch this public page https://a.example.com", "fetch this public page",
         "https://a.example.com"},
        {"what does the public web say about tides", "what does the public web say about", "tides"},
    };
    for (const auto& c : cases) {
        const auto match =
            ResearchIntentGrammar::match(ResearchIntentCanonicalizer::collapse(c.turn));
        if (!c.prefix) {
            EXPECT_EQ(match, std::nullopt) << c.turn;
            continue;
        }
        ASSERT_TRUE(match) << c.turn;
        EXPECT_EQ(match->form.prefix, *c.prefix);
        EXPECT_EQ(match->capture, c.capture);
    }
    EXPECT_EQ(ResearchIntentGrammar::match("/deep-research why")->form.capability,
              ResearchCapability::research);
    EXPECT_EQ(ResearchIntentGrammar::match("read this public page x")->form.capture,
              ResearchIntentCapture::url);
}

TEST(ResearchIntentURLPolicy, AdmitsOnlyCanonicalPublicHttpsPages) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"https://docs.python.org/3/library/", "https://docs.python.org/3/library/"},
        {"https://en.wikipedia.org", "https://en.wikipedia.org/"},
        {"https://news.ycombinator.com?id=1", "https://news.ycombinator.com/?id=1"},
        {"https://en.wikipedia.org/%7Euser", "https://en.wikipedia.org/%7Euser"},
        {"http://en.wikipedia.org/", std::nullopt},
        {"HTTPS://en.wikipedia.org/", std::nullopt},
        {"https://en.wikipedia.org:443/", std::nullopt},
        {"https://bob@en.wikipedia.org/", std::nullopt},
        {"https://en.wikipedia.org/#top", std::nullopt},
        {"https://En.wikipedia.org/", std::nullopt},
        {"https://build.test/", std::nullopt},
        {"https://printer.local/", std::nullopt},
        {"https://svc.internal/", std::nullopt},
        {"https://1.2.3.4/", std::nullopt},
        {"https://site.123/", std::nullopt},
        {"https://a.wikipedia.org./", std::nullopt},
        {"https://a..wikipedia.org/", std::nullopt},
        {"https://-a.wikipedia.org/", std::nullopt},
        {"https://a-.wikipedia.org/", std::nullopt},
        {"https://xn--bcher-kva.ch/", std::nullopt},
        {"https://example.com/", std::nullopt},
        {"https://www.example.org/", std::nullopt},
        {"https://metadata.google.internal/", std::nullopt},
        {"https://[::1]/", std::nullopt},
        {"https://en.wikipedia.org/a/%2e%2e/b", std::nullopt},
        {"https://en.wikipedia.org/a/%252e/b", std::nullopt},
        {"https://en.wikipedia.org/a/%zz", std::nullopt},
        {"https://en.wikipedia.org/a/%4", std::nullopt},
        {"https://en.wikipedia.org/a/../b", std::nullopt},
        {"https://en.wikipedia.org/a\\b", std::nullopt},
        {"https://en.wikipedia.org/?", std::nullopt},
        {"https://en.wikipedia.org/?Token=1", std::nullopt},
        {"https://en.wikipedia.org/?api_token=1", "https://en.wikipedia.org/?api_token=1"},
        {"https://en.wikipedia.org/?a=1&a=2", std::nullopt},
        {"https://en.wikipedia.org/?a=jane%40example.com", std::nullopt},
        {"https://en.wikipedia.org/?a=%ff", std::nullopt},
        {"https://en.wikipedia.org/?flag", "https://en.wikipedia.org/?flag"},
        {"https://en.wikipedia.org/ wiki", std::nullopt},
        {"https://b\xC3\xBC"
         "cher.ch/",
         std::nullopt},
        {"https://a", std::nullopt},  // nine scalars
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(canonicalPublicPageURL(text), expected) << text;

    std::string seventeen = "https://en.wikipedia.org/?";
    for (int i = 0; i < 17; ++i)
        seventeen += (i ? "&p" : "p") + std::to_string(i) + "=1";
    EXPECT_EQ(canonicalPublicPageURL(seventeen), std::nullopt);
    EXPECT_TRUE(canonicalPublicPageURL(seventeen.substr(0, seventeen.rfind('&'))));
}

TEST(ResearchIntentURLPolicy, DecodesPercentEscapesOnceAndStrictly) {
    using namespace ResearchIntentURLPolicy;
    EXPECT_EQ(singlePercentDecode("a%2Fb%2fc"), "a/b/c");
    EXPECT_EQ(singlePercentDecode("%25%32%65"), "%2e");
    EXPECT_EQ(singlePercentDecode("%"), std::nullopt);
    EXPECT_EQ(singlePercentDecode("%4"), std::nullopt);
    EXPECT_EQ(singlePercentDecode("%g0"), std::nullopt);
    EXPECT_EQ(singlePercentDecode("%C3"), std::nullopt);  // not UTF-8
    EXPECT_TRUE(singlePercentDecodeContainsEscape("x%2e"));
    EXPECT_FALSE(singlePercentDecodeContainsEscape("x%2"));
}

}  // namespace
}  // namespace velnor
