#include <gtest/gtest.h>

#include "core/platform/http/url.h"

namespace velnor {
namespace {

using Items = std::vector<Url::QueryItem>;

TEST(Url, SplitsEveryComponent) {
    const auto url =
        Url::parse("HTTPS://ada:s%3Acret@Example.COM:8443/a/b%20c?x=1&flag&empty=&x=2#top%2F1");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->user, "ada");
    EXPECT_EQ(url->password, "s:cret");
    EXPECT_EQ(url->host, "Example.COM");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/a/b c");
    EXPECT_EQ(url->queryItems,
              (Items{{"x", "1"}, {"flag", std::nullopt}, {"empty", ""}, {"x", "2"}}));
    EXPECT_EQ(url->fragment, "top/1");
}

TEST(Url, AbsentAndEmptyComponentsDiffer) {
    struct Case {
        const char* text;
        std::optional<std::string> host;
        std::string path;
        std::optional<Items> query;
        std::optional<std::string> fragment;
    };
    const Case cases[] = {
        {"velnor:open", std::nullopt, "open", std::nullopt, std::nullopt},
        {"velnor:///open", "", "/open", std::nullopt, std::nullopt},
        {"velnor://workspace", "workspace", "", std::nullopt, std::nullopt},
        {"velnor://workspace?", "workspace", "", Items{}, std::nullopt},
        {"velnor://workspace/?a=b=c#", "workspace", "/", Items{{"a", "b=c"}}, ""},
        {"velnor://w/x?a&&b", "w", "/x",
         Items{{"a", std::nullopt}, {"", std::nullopt}, {"b", std::nullopt}}, std::nullopt},
        {"mailto:ada@example.com", std::nullopt, "ada@example.com", std::nullopt, std::nullopt},
        {"http://[::1]:80/", "[::1]", "/", std::nullopt, std::nullopt},
        {"https://h:/p", "h", "/p", std::nullopt, std::nullopt},
        {"https://h/a+b?q=a+b", "h", "/a+b", Items{{"q", "a+b"}}, std::nullopt},
        {"https://h/%C3%A9", "h", "/\xC3\xA9", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->path, c.path);
        EXPECT_EQ(url->queryItems, c.query);
        EXPECT_EQ(url->fragment, c.fragment);
    }
}

TEST(Url, RejectsWhatIsNoUrl) {
    for (const char* bad : {
             "",
             "no scheme here",
             "/relative/path",
             "1http://host/",
             "ht tp://host/",
             "https://host/a b",
             "https://host/\xC3\xA9",
             "https://host/%zz",
             "https://host/%4",
             "https://host/%FF",  // decodes to invalid UTF-8
             "https://host/?q=%C3",
             "https://host:99999/",
             "https://host:8a/",
             "https://a@b@host/",
             "https://ho st/",
             "https://host/<script>",
             "https://host/a#b#c",
             "https://[::1/",
             "https://[::1]x/",
             "https://host/\x01",
             "https://host/a\\b",
         }) {
        EXPECT_FALSE(Url::parse(bad)) << bad;
    }
}

TEST(Url, BuildsWithEachComponentEncodedForItsPlace) {
    Url url;
    url.scheme = "https";
    url.user = "a@b";
    url.password = "p:w";
    url.host = "example.com";
    url.port = 8080;
    url.path = "/files/r\xC3\xA9sum\xC3\xA9 2024.pdf";
    url.queryItems = Items{{"q", "a&b=c+d #1"}, {"flag", std::nullopt}, {"path", "/x?y"}};
    url.fragment = "sec tion";
    const auto text = url.string();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "https://a%40b:p:w@example.com:8080/files/r%C3%A9sum%C3%A9%202024.pdf"
              "?q=a%26b%3Dc%2Bd%20%231&flag&path=/x?y#sec%20tion");
    EXPECT_EQ(Url::parse(*text), url);
}

TEST(Url, RefusesToBuildComponentsThatFormNoUrl) {
    Url base;
    base.scheme = "https";
    base.host = "h";
    base.path = "/p";
    ASSERT_TRUE(base.string());

    auto relativePathWithHost = base;
    relativePathWithHost.path = "p";
    auto badScheme = base;
    badScheme.scheme = "1x";
    auto portWithoutHost = base;
    portWithoutHost.host.reset();
    portWithoutHost.port = 1;
    auto authorityLookingPath = base;
    authorityLookingPath.host.reset();
    authorityLookingPath.path = "//evil.example/x";
    auto passwordWithoutUser = base;
    passwordWithoutUser.password = "x";
    auto badLiteral = base;
    badLiteral.host = "[::1]/x";
    for (const auto& url : {relativePathWithHost, badScheme, portWithoutHost, authorityLookingPath,
                            passwordWithoutUser, badLiteral})
        EXPECT_FALSE(url.string()) << url.path;
}

TEST(Url, PercentEncodingAndDecoding) {
    EXPECT_EQ(percentEncode("a b/c?d&e=f+g#h%", UrlComponent::queryItem),
              "a%20b/c?d%26e%3Df%2Bg%23h%25");
    EXPECT_EQ(percentEncode("a b/c?d", UrlComponent::path), "a%20b/c%3Fd");
    EXPECT_EQ(percentEncode("\xE2\x82\xAC", UrlComponent::fragment), "%E2%82%AC");
    EXPECT_EQ(percentDecode("%E2%82%ac%2f"), "\xE2\x82\xAC/");
    EXPECT_EQ(percentDecode("100%"), std::nullopt);
    EXPECT_EQ(percentDecode("%C0%AF"), std::nullopt);  // overlong form of "/"
}

TEST(Url, EndpointsAndWhereCredentialsMayTravel) {
    struct Case {
        const char* url;
        bool endpoint;
        bool credentialSafe;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"https://api.example.com/v1", true, true},
             {"HTTPS://API.example.com", true, true},
             {"http://api.example.com", true, false},
             {"http://localhost:8080/v1", true, true},
             {"http://LOCALHOST", true, true},
             {"http://127.0.0.1:9/x", true, true},
             {"http://127.1.2.3", true, true},
             {"http://[::1]:8080", true, true},
             {"http://127.0.0.1.example.com", true, false},
             {"http://127.0.0.256", true, false},
             {"https://user:pass@api.example.com", false, false},
             {"https://user@api.example.com", false, false},
             {"https:///no-host", false, false},
             {"mailto:someone@example.com", false, false},
             {"api.example.com", false, false},
             {"", false, false},
         }) {
        EXPECT_EQ(isValidEndpointUrl(c.url), c.endpoint) << c.url;
        EXPECT_EQ(isCredentialSafeUrl(c.url), c.credentialSafe) << c.url;
    }
}

TEST(Url, AppendingPathComponentKeepsOneSlashAndTheTail) {
    EXPECT_EQ(appendingPathComponent("https://h", "v1/messages"), "https://h/v1/messages");
    EXPECT_EQ(appendingPathComponent("https://h/api//", "/models"), "https://h/api/models");
    EXPECT_EQ(appendingPathComponent("https://h/api?key=1#top", "models"),
              "https://h/api/models?key=1#top");
}

}  // namespace
}  // namespace velnor
