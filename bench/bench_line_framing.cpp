// Line framing of a streamed reply: 16 KiB chunks, as the stream reader feeds them, of SSE-like
// lines. The goal is at least 500 MB/s in every framing.
#include <benchmark/benchmark.h>

#include <string>

#include "core/platform/http/line_framer.h"

namespace {

using velnor::LineFramer;
using velnor::LineFraming;

std::string sampleStream(std::string_view terminator) {
    std::string text;
    for (int i = 0; text.size() < 8 * 1024 * 1024; ++i) {
        text += "event: content_block_delta";
        text += terminator;
        text +=
            "data: "
            "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\","
            "\"text\":\"token number ";
        text += std::to_string(i);
        text += " of a long streamed answer\"}}";
        text += terminator;
        text += terminator;
    }
    return text;
}

void frameAll(benchmark::State& state, LineFraming framing, std::string_view terminator) {
    const std::string text = sampleStream(terminator);
    constexpr std::size_t kChunk = 16 * 1024;
    for (auto _ : state) {
        LineFramer framer(framing);
        std::size_t lines = 0;
        for (std::size_t offset = 0; offset < text.size(); offset += kChunk) {
            framer.feed(std::string_view(text).substr(offset, kChunk));
            while (auto line = framer.next()) {
                benchmark::DoNotOptimize(line->data());
                ++lines;
            }
        }
        framer.finish();
        while (framer.next())
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FrameLf(benchmark::State& state) {
    frameAll(state, LineFraming::lf, "\n");
}
void BM_FrameCrLf(benchmark::State& state) {
    frameAll(state, LineFraming::crlf, "\r\n");
}
void BM_FrameAnyOnCrLf(benchmark::State& state) {
    frameAll(state, LineFraming::any, "\r\n");
}
void BM_FrameAnyOnLf(benchmark::State& state) {
    frameAll(state, LineFraming::any, "\n");
}

BENCHMARK(BM_FrameLf);
BENCHMARK(BM_FrameCrLf);
BENCHMARK(BM_FrameAnyOnCrLf);
BENCHMARK(BM_FrameAnyOnLf);

}  // namespace
