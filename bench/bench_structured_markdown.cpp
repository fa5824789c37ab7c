// Parsing an agent's structured answer into blocks and bold runs: it runs on every render of a
// structured message, so its rate bounds how long a long answer takes to draw (goal: at least
// 50 MB/s).
#include <benchmark/benchmark.h>

#include <string>

#include "core/models/structured_markdown.h"

namespace {

std::string answer(bool unicode) {
    std::string text;
    while (text.size() < (1u << 20)) {
        text += "# Launch plan for the **spring** release\n";
        text += "## Risks and owners\n";
        text += "- The budget review slips by a week unless **finance** signs off on Monday\n";
        text += "1. Draft the announcement and share it with the team for comments\n";
        text += "A plain paragraph that explains the reasoning behind the plan in a few words.\n";
        if (unicode)
            text +=
                "- Caf\xC3\xA9 \xE2\x80\x94 Z\xC3\xBCrich \xF0\x9F\x91\x8B **d\xC3\xA9j\xC3\xA0** "
                "vu\n";
        text += "\n";
    }
    return text;
}

void parseAll(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        const auto blocks = velnor::structured_markdown::parse(text);
        std::size_t runs = 0;
        for (const auto& block : blocks)
            runs += velnor::structured_markdown::inlineRuns(block.text).size();
        benchmark::DoNotOptimize(runs);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_StructuredMarkdownAscii(benchmark::State& state) {
    parseAll(state, answer(false));
}
BENCHMARK(BM_StructuredMarkdownAscii);

void BM_StructuredMarkdownUnicode(benchmark::State& state) {
    parseAll(state, answer(true));
}
BENCHMARK(BM_StructuredMarkdownUnicode);

}  // namespace
