// Text operations on the paths people type and read through: counting characters in the composer,
// filtering the sidebar, redacting credentials from long texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/platform/text/text.h"

namespace {

// One repeat is 41 bytes but 30 user-visible characters: the accented letter takes two bytes, and
// the two people joined by a zero-width joiner take 11 bytes and three code points for one
// character.
std::string message(std::size_t repeats) {
    std::string text;
    for (std::size_t i = 0; i < repeats; ++i)
        text += "Caf\xC3\xA9 plans for the week \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 ok. ";
    return text;
}

void BM_GraphemeCount(benchmark::State& state) {
    const std::string text = message(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::text::graphemeCount(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// One repeat gives 41 bytes, a short line; a hundred give 4,100.
BENCHMARK(BM_GraphemeCount)->Arg(1)->Arg(100);

void BM_GraphemeCountAscii(benchmark::State& state) {
    const std::string text(4096, 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::text::graphemeCount(text));
}
BENCHMARK(BM_GraphemeCountAscii);

void BM_LocalizedContainsOverChannels(benchmark::State& state) {
    std::vector<std::string> names;
    // The query differs from each name's ending in case and in the umlaut, so a plain byte search
    // would find nothing; a match needs both folded. The word stands last, behind the number.
    for (int i = 0; i < 200; ++i)
        names.push_back("Design review " + std::to_string(i) + " Z\xC3\xBCrich");
    for (auto _ : state) {
        int hits = 0;
        for (const auto& name : names)
            hits += velnor::text::localizedContains(name, "zurich");
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_LocalizedContainsOverChannels);

void BM_RegexReplaceAll(benchmark::State& state) {
    // Static, so the pattern is compiled once and its cost stays out of the timed loop.
    static const auto bearer =
        velnor::text::Regex::compileOrDie(R"((?i)bearer\s+[A-Za-z0-9._\-]+)");
    // The single match sits between two stretches of 2,050 bytes without one; the token ends at
    // the space after 123.
    const std::string text = message(50) + " Authorization: Bearer abc.def-123 " + message(50);
    for (auto _ : state)
        benchmark::DoNotOptimize(bearer.replaceAll(text, "[redacted]"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RegexReplaceAll);

void BM_Nfc(benchmark::State& state) {
    // The accented letter is already precomposed, so this times text that normalisation leaves
    // unchanged.
    const std::string text = message(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(velnor::text::nfc(text));
}
BENCHMARK(BM_Nfc);

}  // namespace
