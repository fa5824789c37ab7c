// The send log at 100,000 entries in its JSON file: one recorded outcome (a read, re-encode and
// atomic rewrite of the whole file), and the rails' cap check and spacing check (each a full read
// and decode). Beside them the in-memory log, for the cost of the counting alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/foundation/log.h"
#include "core/platform/concurrency/manual_clock.h"
#include "core/services/messaging/imessage_send_rails.h"

namespace {

using namespace velnor;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kEntries = 100'000;

std::vector<IMessageSendLogEntry> entries(const Clock& clock) {
    std::vector<IMessageSendLogEntry> out;
    out.reserve(kEntries);
    const char* outcomes[] = {"sent", "replied", "sent-via-sms", "http-503", "unreachable"};
    for (int i = 0; i < kEntries; ++i)
        out.push_back({IMessageSendRails::recipientHash("+1415555" + std::to_string(i % 5000)),
                       clock.now() - std::chrono::seconds(kEntries - i), outcomes[i % 5]});
    return out;
}

struct FileLogFixture {
    fs::path folder;
    ManualClock clock;
    std::shared_ptr<JSONFileIMessageSendLog> log;

    FileLogFixture() {
        log::setSink([](const log::Record&) {});
        std::string pattern = (fs::temp_directory_path() / "velnor-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = fs::path(pattern);
        log = std::make_shared<JSONFileIMessageSendLog>(folder / "Velnor/imessage-send-log.json");
        MessagingJsonFile::at(log->fileURL())
            ->save(encodeJsonList(entries(clock), writeSendLogEntryJson));
    }
    ~FileLogFixture() { fs::remove_all(folder); }
};

void BM_FileSendLogRecord(benchmark::State& state) {
    FileLogFixture f;
    for (auto _ : state)
        f.log->record({IMessageSendRails::recipientHash("+14155550100"), f.clock.now(), "sent"});
    state.counters["entries"] = static_cast<double>(f.log->loadEntries().size());
}
BENCHMARK(BM_FileSendLogRecord)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FileSendLogCapAndSpacingCheck(benchmark::State& state) {
    FileLogFixture f;
    IMessageSendRails rails(kEntries, 2s, f.log, f.clock, f.clock);
    f.clock.advance(1h);  // the latest "sent" lies well behind: no pause
    for (auto _ : state) {
        rails.checkSendCap();
        rails.waitForSpacing({});
    }
}
BENCHMARK(BM_FileSendLogCapAndSpacingCheck)->Unit(benchmark::kMillisecond);

void BM_InMemorySendLogCapCheck(benchmark::State& state) {
    ManualClock clock;
    auto log = std::make_shared<InMemoryIMessageSendLog>(entries(clock));
    IMessageSendRails rails(kEntries, 2s, log, clock, clock);
    for (auto _ : state)
        rails.checkSendCap();
}
BENCHMARK(BM_InMemorySendLogCapCheck)->Unit(benchmark::kMillisecond);

}  // namespace
