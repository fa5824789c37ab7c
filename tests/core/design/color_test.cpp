/*
 * Pins how colours are parsed from hex and written back, comparing parsed channels exactly.
 */
#include "core/design/color.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(Color, ReadsSixOrEightHexDigitsAndRefusesAnythingElse) {
    EXPECT_EQ(Color::fromHex("#ff0080"), Color::rgb(1, 0, 128 / 255.0));
    // The optional fourth pair is the opacity: hex 40 is 64, hence 64 / 255.
    EXPECT_EQ(Color::fromHex("FF008040"), Color::rgb(1, 0, 128 / 255.0, 64 / 255.0));
    for (const char* bad : {"", "#", "#fff", "#ff008", "#ff00800", "#gg0000", "ff 000", "##ff0000"})
        EXPECT_FALSE(Color::fromHex(bad)) << bad;
}

TEST(Color, WritesRoundedClampedRgbHex) {
    EXPECT_EQ(Color::rgb(0.48, 0.63, 0.86).rgbHex(), "#7aa1db");
    // Channels clamp to 0..1, 0.5 * 255 = 127.5 rounds up to hex 80, and the opacity is not
    // written.
    EXPECT_EQ(Color::rgb(-1, 2, 0.5, 0.1).rgbHex(), "#00ff80");
    EXPECT_EQ(Color::fromHex("#12abEF")->rgbHex(), "#12abef");
}

}  // namespace
}  // namespace velnor
