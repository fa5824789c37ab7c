/*
 * Checks how a pair of light and dark colours becomes one colour, how the resolver caches its
 * answers, how stored text becomes an appearance mode, and how contrast is measured. The resolver
 * tests install a function that counts its calls: a call means a cache miss, and no call means the
 * answer came from the cache. Installing empties the cache, so it has to come before the reads
 * being counted.
 */
#include "core/design/adaptive_color.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velnor {
namespace {

// White for light and black for dark are as far apart as possible, so a wrong choice of variant
// cannot pass.
constexpr AdaptiveColor kPair{Color::rgb(1, 1, 1), Color::rgb(0, 0, 0)};

TEST(AdaptiveColor, PicksTheVariantForASchemeAndScalesBothOpacities) {
    EXPECT_EQ(kPair.value(ColorScheme::light), Color::white());
    EXPECT_EQ(kPair.value(ColorScheme::dark), Color::black());
    EXPECT_EQ(AdaptiveColor::fixed(Color::white()).value(ColorScheme::dark), Color::white());
    const auto faded = kPair.opacity(0.3);
    EXPECT_EQ(faded.light, Color::rgb(1, 1, 1, 0.3));
    EXPECT_EQ(faded.dark, Color::rgb(0, 0, 0, 0.3));
}

TEST(AdaptiveColorResolver, DrawsLightUntilInstalledThenResolvesAfresh) {
    AdaptiveColorResolver resolver;
    EXPECT_FALSE(resolver.isInstalled());
    // With nothing installed the light variant is returned, and even this answer is cached.
    EXPECT_EQ(resolver.resolve(kPair), Color::white());
    EXPECT_EQ(resolver.cacheSize(), 1u);

    int calls = 0;
    // The lambda holds calls by reference, so the resolver must not be used once calls has gone
    // out of scope.
    resolver.install([&](const AdaptiveColor& c) {
        ++calls;
        return c.dark;
    });
    EXPECT_TRUE(resolver.isInstalled());
    // The cached white has to be dropped, or the next read of the same pair would still return it
    // instead of asking the new function.
    EXPECT_EQ(resolver.cacheSize(), 0u);
    EXPECT_EQ(resolver.resolve(kPair), Color::black());
    EXPECT_EQ(resolver.resolve(kPair), Color::black());
    EXPECT_EQ(calls, 1) << "the second read is a cache hit";
}

TEST(AdaptiveColorResolver, CacheStaysBoundedUnderAnimatedOpacities) {
    AdaptiveColorResolver resolver(64);
    int calls = 0;
    resolver.install([&](const AdaptiveColor& c) {
        ++calls;
        return c.light;
    });
    // An animation builds a new pair on every frame.
    for (int frame = 0; frame < 10'000; ++frame)
        resolver.resolve(kPair.opacity(frame / 10'000.0));
    // 10,000 different pairs leave the cache exactly full. Emptying it at each overflow would
    // leave 16 entries instead of 64.
    EXPECT_EQ(resolver.cacheSize(), 64u);

    // The most recently used entries survive: a hot pair read between frames keeps hitting.
    calls = 0;
    // A first miss: the pair is not among the faded ones left in the cache, so this read accounts
    // for the 1 in the total below.
    resolver.resolve(kPair);
    for (int frame = 0; frame < 1'000; ++frame) {
        resolver.resolve(kPair.opacity(0.5 + frame / 10'000.0));
        resolver.resolve(kPair);
    }
    // The 1,000 faded pairs each miss once, their earlier entries having been evicted long before.
    // Evicting the oldest insertion instead of the least recently used entry would add calls for
    // kPair.
    EXPECT_EQ(calls, 1 + 1'000);
    EXPECT_LE(resolver.cacheSize(), 64u);
}

// 0.0 and -0.0 compare equal but differ in their bits, so a key hashed from the raw bits would
// make two entries.
TEST(AdaptiveColorResolver, SignedZeroesAreOneEntry) {
    AdaptiveColorResolver resolver;
    resolver.resolve(AdaptiveColor::fixed(Color::rgb(0.0, 0, 0)));
    resolver.resolve(AdaptiveColor::fixed(Color::rgb(-0.0, 0, 0)));
    EXPECT_EQ(resolver.cacheSize(), 1u);
}

TEST(AdaptiveColorResolver, IsSafeFromManyThreads) {
    AdaptiveColorResolver resolver(32);
    resolver.install([](const AdaptiveColor& c) { return c.dark; });
    // Declared after the resolver, so the threads are joined before it is destroyed even if the
    // test leaves early.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&resolver, t] {
            // The four threads share 103 different opacities, from 0/200 to 102/200, against a
            // limit of 32, so evictions happen while other threads read. Red stays 0 because the
            // dark variant is black.
            for (int i = 0; i < 2'000; ++i)
                EXPECT_EQ(resolver.resolve(kPair.opacity((i % 100 + t) / 200.0)).red, 0);
        });
    // Destroying a jthread joins it, so the size is read after all the work has ended.
    threads.clear();
    EXPECT_LE(resolver.cacheSize(), 32u);
}

TEST(AppearanceMode, RawValuesAreExactAndAnyOtherStoredTextFollowsTheSystem) {
    using namespace appearance_mode;
    EXPECT_EQ(fromRawValue("dark"), AppearanceMode::dark);
    EXPECT_EQ(fromRawValue("Light"), std::nullopt);
    EXPECT_EQ(fromRawValue(""), std::nullopt);
    // The strict lookup gives nullopt for text it does not know, while this one falls back to
    // system. Case and spaces count, so "Dark" and " light" fall back too.
    for (const auto* stored : {"Dark", "night", "", " light", "system"})
        EXPECT_EQ(fromStored(std::string_view(stored)), AppearanceMode::system) << stored;
    EXPECT_EQ(fromStored(std::nullopt), AppearanceMode::system);
    EXPECT_EQ(fromStored(std::string_view("light")), AppearanceMode::light);
    EXPECT_EQ(fromStored(std::string_view("dark")), AppearanceMode::dark);
}

TEST(AppearanceMode, TableAndEffectiveScheme) {
    using namespace appearance_mode;
    struct Row {
        AppearanceMode mode;
        const char* raw;
        const char* label;
        const char* symbol;
        std::optional<ColorScheme> preferred;
    };
    // Only system has no preferred scheme, which leaves the choice to the surroundings.
    const Row rows[] = {
        {AppearanceMode::system, "system", "System", "macwindow", std::nullopt},
        {AppearanceMode::light, "light", "Light", "sun.max", ColorScheme::light},
        {AppearanceMode::dark, "dark", "Dark", "moon.stars", ColorScheme::dark},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rawValue(row.mode), row.raw);
        EXPECT_EQ(label(row.mode), row.label);
        EXPECT_EQ(symbolName(row.mode), row.symbol);
        EXPECT_EQ(preferredColorScheme(row.mode), row.preferred);
    }
    // The second argument is the system's scheme. It decides for system alone; the next two lines
    // pass the opposite scheme to show that it is ignored.
    EXPECT_EQ(effectiveScheme(AppearanceMode::system, ColorScheme::dark), ColorScheme::dark);
    EXPECT_EQ(effectiveScheme(AppearanceMode::light, ColorScheme::dark), ColorScheme::light);
    EXPECT_EQ(effectiveScheme(AppearanceMode::dark, ColorScheme::light), ColorScheme::dark);
}

TEST(Color, ContrastRatioFollowsWcagAndCompositesTranslucentText) {
    // The ratio is (1 + 0.05) / (0 + 0.05) = 21 for black on white, and 1.05 / 1.05 = 1 for equal
    // colours.
    EXPECT_NEAR(Color::contrastRatio(Color::black(), Color::white()), 21.0, 1e-9);
    EXPECT_NEAR(Color::contrastRatio(Color::white(), Color::white()), 1.0, 1e-9);
    // Fully transparent text is the background itself.
    EXPECT_NEAR(Color::contrastRatio(Color::black().withOpacity(0), Color::white()), 1.0, 1e-9);
    // This grey lies just above the 4.5 that WCAG asks of normal text at level AA.
    EXPECT_NEAR(Color::contrastRatio(*Color::fromHex("#767676"), Color::white()), 4.54, 0.01);
}

}  // namespace
}  // namespace velnor
