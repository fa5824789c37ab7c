/*
 * Exercises logging from the call to the sink: arguments are formatted, the level filter applies,
 * and the sink receives a finished record. Secrets are masked during formatting, so the sink sees
 * the mask. The rendering of a record as one line is tested on a hand-built record, without a
 * sink.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/foundation/log.h"
#include "core/foundation/secret.h"
#include "tests/support/log_capture.h"

namespace velnor {
namespace {

TEST(Log, FormatsIntoTheInstalledSinkAndFiltersByLevel) {
    testing::LogCapture capture;
    log::info("auth", "refreshed in {} ms for {}", 42, "workspace");
    // The filter applies at the time of the call: the info entry logged before this line is kept,
    // the info and debug calls after it are dropped.
    log::setMinimumLevel(log::Level::warning);
    log::info("auth", "dropped");
    log::debug("auth", "dropped too");
    log::error("cache", "could not open {}", "state.enc");

    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, log::Level::info);
    EXPECT_EQ(entries[0].category, "auth");
    EXPECT_EQ(entries[0].message, "refreshed in 42 ms for workspace");
    EXPECT_EQ(entries[1].level, log::Level::error);
    EXPECT_EQ(entries[1].message, "could not open state.enc");
}

TEST(Log, SecretsFormatAsRedactedEverywhere) {
    testing::LogCapture capture;
    const SecretString token("eyJhbGciOiJIUzI1NiJ9.secret-part");
    log::warning("auth", "token {} rejected", token);
    EXPECT_EQ(capture.text(), "token <redacted> rejected");
    // The mask is padded like ordinary text: its 10 characters in a width of 12 get two leading
    // spaces, so the secret's length does not show.
    EXPECT_EQ(fmt::format("{:>12}", token), "  <redacted>");
    std::ostringstream stream;
    stream << token;
    EXPECT_EQ(stream.str(), "<redacted>");
    EXPECT_EQ(token.reveal(), "eyJhbGciOiJIUzI1NiJ9.secret-part");
}

TEST(Log, AThrowingSinkNeverFailsTheCaller) {
    testing::LogCapture restore;
    log::setSink([](const log::Record&) { throw std::runtime_error("sink broke"); });
    EXPECT_NO_THROW(log::error("cache", "still fine"));
}

TEST(Log, StderrLineEscapesControlCharactersSoOutsideTextCannotForgeLines) {
    // The message holds a newline followed by text shaped like a log line. Escaped, it stays on
    // one line; the control byte 0x01 comes out in hexadecimal.
    const log::Record record{log::Level::warning, "http",
                             "server said: ok\nvelnor[auth] error: forged\r\t\x01"};
    EXPECT_EQ(log::formatLine(record),
              "velnor[http] warning: server said: ok\\nvelnor[auth] error: forged\\r\\t\\x01");
}

}  // namespace
}  // namespace velnor
