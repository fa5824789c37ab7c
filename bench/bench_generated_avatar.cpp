#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/agents/agent_org_catalog.h"
#include "core/design/adaptive_color.h"
#include "core/design/agent_identity_tint.h"
#include "core/design/generated_avatar.h"

namespace {

// Avatars are chosen on every body evaluation, nothing is cached per seed: one pass over the
// seed's bytes and one catalogue lookup should stay far below a frame.
void BM_AvatarForRosterAgent(benchmark::State& state) {
    const auto name = velnor::AgentOrgCatalog::allMembers()[200].name;
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::ZaviAvatarView(name, 40));
}
BENCHMARK(BM_AvatarForRosterAgent);

void BM_AvatarForHashedSeed(benchmark::State& state) {
    velnor::AgentOrgCatalog::roster();  // read once outside the loop
    const std::string seed = "Someone outside the roster";
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::ZaviAvatarView(seed, 40));
}
BENCHMARK(BM_AvatarForHashedSeed);

void BM_PixelSpriteCells(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::PixelSpriteAvatarView::cells("Captain Tangent"));
}
BENCHMARK(BM_PixelSpriteCells);

void BM_AgentIdentityTintOfMember(benchmark::State& state) {
    const auto member =
        velnor::AgentOrgCatalog::members(velnor::EnvironmentPolicy::productionLike())[200];
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::AgentIdentityTint::color(member));
}
BENCHMARK(BM_AgentIdentityTintOfMember);

// The avatar gallery: every family in every palette (6 x 40 = 240), each with the sprite of its
// seed, as the design-QA grid draws them.
void BM_GalleryOf240Avatars(benchmark::State& state) {
    std::vector<std::string> seeds;
    for (std::size_t i = 0; i < 240; ++i)
        seeds.push_back("Gallery agent " + std::to_string(i));
    for (auto _ : state) {
        std::size_t i = 0;
        for (const auto family : velnor::ZaviAvatarView::allFamilies)
            for (const auto& named : velnor::ZaviAvatarView::namedPalettes) {
                benchmark::DoNotOptimize(velnor::ZaviAvatarView(family, named.palette, 40));
                benchmark::DoNotOptimize(velnor::ZaviAvatarView(seeds[i], 40));
                benchmark::DoNotOptimize(velnor::PixelSpriteAvatarView::cells(seeds[i]));
                ++i;
            }
    }
}
BENCHMARK(BM_GalleryOf240Avatars);

// Views resolve colours on every redraw: a cached pair is a lookup under a lock.
void BM_ResolveCachedColour(benchmark::State& state) {
    velnor::AdaptiveColorResolver resolver;
    resolver.install([](const velnor::AdaptiveColor& c) { return c.dark; });
    const velnor::AdaptiveColor pair{velnor::Color::white(), velnor::Color::black()};
    for (auto _ : state)
        benchmark::DoNotOptimize(resolver.resolve(pair));
}
BENCHMARK(BM_ResolveCachedColour);

}  // namespace
