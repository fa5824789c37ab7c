#include <benchmark/benchmark.h>

#include "core/agents/agent_org_catalog.h"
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
    const auto member = velnor::AgentOrgCatalog::members()[200];
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::AgentIdentityTint::color(member));
}
BENCHMARK(BM_AgentIdentityTintOfMember);

}  // namespace
