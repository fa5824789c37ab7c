// Which sign-in pages from the connector proxy the browser may be asked to open.

#include "core/services/connectors/connector_authorization_url.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(ConnectorAuthorizationURL, OnlyHttpsPagesWithAHostAndNoUserInfoAreOpened) {
    const struct {
        const char* url;
        const char* opened;  // nullptr: refused
    } rows[] = {
        {"https://accounts.example.com/o/oauth2?state=abc", "https://accounts.example.com/o/oauth2?state=abc"},
        {"HTTPS://Example.com/a", "https://Example.com/a"},
        {"http://accounts.example.com/", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"vscode://open?x=1", nullptr},
        {"https:///no-host", nullptr},
        {"https://user:secret@example.com/", nullptr},
        {"https://user@example.com/", nullptr},
        {"https://exa mple.com/", nullptr},
        {"", nullptr},
        {"not a url", nullptr},
    };
    for (const auto& row : rows) {
        const auto opened = ConnectorAuthorizationURL::openable(row.url);
        if (row.opened) {
            ASSERT_TRUE(opened.has_value()) << row.url;
            EXPECT_EQ(*opened, row.opened);
        } else {
            EXPECT_FALSE(opened.has_value()) << row.url;
        }
    }
}

TEST(ConnectorAuthorizationURL, TheCallbackStateComesFromTheQuery) {
    EXPECT_EQ(ConnectorAuthorizationURL::callbackState("https://a.example/x?client=1&state=s%201"),
              "s 1");
    EXPECT_FALSE(ConnectorAuthorizationURL::callbackState("https://a.example/x?state=").has_value());
    EXPECT_FALSE(ConnectorAuthorizationURL::callbackState("https://a.example/x").has_value());
}

}  // namespace
}  // namespace velnor
