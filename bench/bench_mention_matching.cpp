// Matching the "@" query of the composer over a workspace of 1,000 members: it runs on every
// keystroke of the query (goal: under 1 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/models/composer_triggers.h"

namespace {

std::vector<velnor::WorkspaceMember> roster() {
    static const char* first[] = {
        "Ada", "Bo", "Chiara", "Dmitri", "Elif", "Farah", "G\xC3\xBCnther", "Hana", "Ines", "Jun"};
    static const char* roles[] = {"Design lead", "Delivery planning", "Quality assurance",
                                  "Research", "Customer success"};
    std::vector<velnor::WorkspaceMember> members;
    for (int i = 0; i < 1000; ++i) {
        velnor::WorkspaceMember member;
        member.id = velnor::Uuid::random();
        member.name = std::string(first[i % 10]) + " " + std::to_string(i);
        member.role = roles[i % 5];
        member.isAgent = i % 7 == 0;
        members.push_back(std::move(member));
    }
    return members;
}

void BM_MentionCandidatesOver1000Members(benchmark::State& state) {
    const auto members = roster();
    const std::vector<std::string> keystrokes = {"d", "de", "des", "desi", "g\xC3\xBC", "qa"};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& query = keystrokes[i++ % keystrokes.size()];
        benchmark::DoNotOptimize(velnor::composer_triggers::mentionCandidates(members, query, 6));
    }
}
BENCHMARK(BM_MentionCandidatesOver1000Members)->Unit(benchmark::kMicrosecond);

}  // namespace
