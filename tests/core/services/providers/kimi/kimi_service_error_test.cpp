/*
 * Checks, for one error from each listed factory, the code string and the fixed sentence meant for
 * the user.
 */
#include <gtest/gtest.h>

#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {
namespace {

// The http, decode and tokenWithheld rows carry detail text that must not show up in
// userMessage(); the exact comparison would catch "server said <secret>" leaking into it.
TEST(KimiServiceError, CarriesItsCodeAndANeutralSentence) {
    struct Case {
        KimiServiceError error;
        const char* code;
        const char* userMessage;
    };
    // Naming the list type lets the rows be plain braces, and the list lives as long as the loop.
    for (const Case& c : std::initializer_list<Case>{
             {KimiServiceError::http(500, "server said <secret>"), "http",
              "The model service could not answer."},
             {KimiServiceError::rateLimited(2.0), "rateLimited",
              "The model service is busy. Try again shortly."},
             {KimiServiceError::decode("bad json"), "decode",
              "The model service could not answer."},
             {KimiServiceError::timeout(), "timeout", "The model service did not answer in time."},
             {KimiServiceError::cancelled(), "cancelled", "The request was cancelled."},
             {KimiServiceError::noResponse(), "noResponse", "The model service could not answer."},
             {KimiServiceError::tokenWithheld("nothing listens"), "tokenWithheld",
              "The model server's token was not sent."},
         }) {
        EXPECT_EQ(c.error.code(), c.code);
        // The code is printed on failure to tell which row broke.
        EXPECT_EQ(c.error.userMessage(), c.userMessage) << c.code;
    }
}

}  // namespace
}  // namespace velnor
