// Research paths: the privacy filter and intent grammar on a whole chat turn (worst shapes
// included, at growing sizes to show the time stays linear; goal under 1 ms at 4,000 bytes), the
// operation answer at its 1 MiB cap (goal 100 MB/s), the canonical input, digest and key of a
// create request (goal under 50 µs), and a reservation among 10,000 live job records.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/services/research/research_client.h"
#include "core/services/research/research_job_store.h"
#include "core/services/research/research_permit.h"

namespace {

using namespace velnor;

// Repeats piece while a whole copy still fits, then pads with 'a', so the result is exactly bytes
// long: filled("1.2.3.", 10) is "1.2.3.aaaa". piece must not be empty, or the loop would never
// end.
std::string filled(std::string_view piece, std::size_t bytes) {
    std::string out;
    while (out.size() + piece.size() <= bytes)
        out += piece;
    out.resize(bytes, 'a');
    return out;
}

// The turn's shape: 0 prose, 1 long digit runs, 2 many "@", 3 many dots, 4 overlapping token
// prefixes, 5 dotted quads.
std::string turn(int shape, std::size_t bytes) {
    static const std::array<std::string_view, 6> pieces{
        "why do the tides of the northern sea rise higher in spring ",
        "0123456789",
        "a@",
        "a.",
        "sk-",
        "1.2.3.",
    };
    // The prefix is 19 bytes, so the whole turn is exactly bytes long. bytes must be at least 19,
    // as the subtraction is unsigned. Shape 3 at 1,000 bytes is the prefix, 490 times "a." and one
    // 'a'.
    return "search the web for " + filled(pieces[static_cast<std::size_t>(shape)], bytes - 19);
}

void BM_ResearchTurnPrivacyAndGrammar(benchmark::State& state) {
    const std::string text =
        turn(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        const auto match =
            ResearchIntentGrammar::match(ResearchIntentCanonicalizer::collapse(text));
        benchmark::DoNotOptimize(match);
        benchmark::DoNotOptimize(ResearchPrivacyDetector::classifyIntrinsic(
            text, ResearchPrivacyDetector::Form::freeText));
    }
    // Gives a rate that can be compared across sizes: about equal from 1,000 to 8,000 bytes means
    // linear time, while a rate that halves as the size doubles means quadratic time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ResearchTurnPrivacyAndGrammar)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1000, 2000, 4000, 8000}})
    ->Unit(benchmark::kMicrosecond);

// A whole permit for the longest question a turn may carry (1,000 characters).
void BM_ResearchPermitOfATurn(benchmark::State& state) {
    // The question after the command is 1,000 ASCII bytes, hence 1,000 characters: 20 copies of
    // the 49-byte phrase and 20 'a'.
    const std::string text =
        "/deep-research " + filled("why do the tides of the northern sea rise higher ", 1000);
    const std::set<ResearchCapability> all{ResearchCapability::research};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ResearchDirectIntent::permit(text, "3f2504e0-4f89-11d3-9a0c-0305e82c3301", Timestamp{},
                                         all, ResearchWorkspaceIdentifiers({"acme"})));
    // Checked once, after the timed loop and with the same arguments: a rejected turn could return
    // early and pass for a fast permit.
    if (!std::holds_alternative<ResearchDirectIntentPermit>(
            ResearchDirectIntent::permit(text, "3f2504e0-4f89-11d3-9a0c-0305e82c3301", Timestamp{},
                                         all, ResearchWorkspaceIdentifiers({"acme"}))))
        state.SkipWithError("the turn was rejected");
}
BENCHMARK(BM_ResearchPermitOfATurn)->Unit(benchmark::kMicrosecond);

void BM_ResearchOperationParseAtCap(benchmark::State& state) {
    const std::string head =
        R"({"version":1,"operationId":"research_v2_0123456789abcdef_)" + std::string(64, 'a') +
        R"(","capability":"search.research","surface":"direct_jwt","status":"succeeded",)"
        R"("createdAt":"2024-03-05T07:08:09.123Z","updatedAt":"2024-03-05T07:08:09.123Z",)"
        R"("resultPageCount":0,"result":{"kind":"deep_research","deliveryText":")";
    const std::string tail = "\"}}";
    // The filler takes what head and tail leave, so the body is exactly operationResponseBytes
    // long. It holds no quote or backslash, so it needs no escaping inside the JSON string that
    // tail closes.
    const std::string body =
        head +
        filled("Tides follow the moon. ",
               ResearchClient::operationResponseBytes - head.size() - tail.size()) +
        tail;
    for (auto _ : state) {
        const auto snapshot = ResearchClient::parseOperation(body);
        if (!snapshot)
            state.SkipWithError("the body did not parse");
        benchmark::DoNotOptimize(snapshot);
    }
    // At the goal of 100 MB/s, one body of 1,048,576 bytes takes about 10.5 ms.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ResearchOperationParseAtCap)->Unit(benchmark::kMicrosecond);

void BM_ResearchCreateRequestCanonicalDigestAndKey(benchmark::State& state) {
    const TenantID<WorkspaceScope> workspace(Uuid::random());
    const Uuid thread = Uuid::random(), message = Uuid::random();
    const std::string question(static_cast<std::size_t>(state.range(0)), 'q');
    for (auto _ : state) {
        // Building the request and encoding its body are timed together. The ids, question and
        // time are the same in each iteration.
        auto request = ResearchClient::makeDeepResearchRequest(question, workspace, thread, message,
                                                               1'700'000'000);
        benchmark::DoNotOptimize(ResearchClient::deepResearchCreateBody(*request));
    }
}
BENCHMARK(BM_ResearchCreateRequestCanonicalDigestAndKey)
    ->Arg(40)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void BM_ResearchJobStoreReserveAmong10000(benchmark::State& state) {
    InMemoryKeychainStore keychain;
    ResearchJobMemoryRecordStore persister;
    ManualClock clock;
    // The keychain, record store and clock are declared before the store, so they outlive it.
    ResearchJobStore store({keychain, "bench", persister, clock});
    const Uuid user = Uuid::random(), workspace = Uuid::random(), thread = Uuid::random();
    const std::int64_t now = millisSinceEpoch(clock.now()) / 1000;
    for (int i = 0; i < 10000; ++i)
        (void)store.reserveRun(user, workspace, thread, Uuid::random(), now);
    // A copy of the records after the 10,000 reservations. The "new event" run puts it back before
    // each timed call, with the timer paused; otherwise each iteration would add a record and the
    // run would measure an ever larger store.
    const std::vector<ResearchJobRecord> live = persister.loadResearchJobRecords();
    const bool fresh = state.range(0) == 1;
    // In the "repeated event" run the first iteration brings this id in and the later ones send it
    // again.
    const Uuid repeated = Uuid::random();
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            (void)persister.saveResearchJobRecords(live);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(
            store.reserveRun(user, workspace, thread, fresh ? Uuid::random() : repeated, now));
    }
    state.SetLabel(fresh ? "new event" : "repeated event");
}
BENCHMARK(BM_ResearchJobStoreReserveAmong10000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
