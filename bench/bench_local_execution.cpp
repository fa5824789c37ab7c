// The local broker's hot paths: redacting a tool's output, rewriting a long task journal,
// preflighting a large tree and starting a trivial child.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/manual_clock.h"
#include "local_execution/execution/process_launcher.h"
#include "local_execution/persistence/task_journal.h"
#include "local_execution/security/output_redactor.h"
#include "local_execution/security/repository_policy.h"

namespace {

using namespace velnor;
namespace fs = std::filesystem;

fs::path freshFolder(const char* label) {
    std::string pattern = "/tmp/velnor-bench-" + std::string(label) + "-XXXXXX";
    return fs::path(::mkdtemp(pattern.data()));
}

// 1 MiB of CLI output: log lines with colour codes, paths, a key and a bearer token now and then.
std::string cliOutput() {
    std::string out;
    for (int i = 0; out.size() < (1 << 20); ++i) {
        out += "\x1b[32m[info]\x1b[0m step " + std::to_string(i) +
               " edited /home/ann/repo/src/file" + std::to_string(i % 50) + ".c (+3 -1)\r\n";
        if (i % 40 == 0)
            out +=
                "env OPENAI_API_KEY=sk-proj-abcdefghijklmnop12345 Authorization: Bearer "
                "eyJabc.def\n";
    }
    return out;
}

void BM_RedactOneMebibyte(benchmark::State& state) {
    const std::string raw = cliOutput();
    OutputRedactor redactor{{"hunter2-password"}, "/home/ann/repo", 4000};
    for (auto _ : state)
        benchmark::DoNotOptimize(redactor.redact(raw));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_RedactOneMebibyte)->Unit(benchmark::kMillisecond);

// The cost of one more event when the journal already holds n: the whole file is rewritten.
void BM_JournalEventAt(benchmark::State& state) {
    const auto folder = freshFolder("journal");
    ManualClock clock;
    TaskJournal journal(folder, clock);
    const auto n = state.range(0);
    // The first n - 1 events are written in one go; only the n-th append is measured.
    JournalRecord record = journal.open("task", "ws", 1, 1);
    for (std::int64_t i = 0; i < n - 1; ++i) {
        SafeEvent event{"e" + std::to_string(i),
                        "progress",
                        i,
                        "P100",
                        "edited [grant-root]/src/file.c (+3 -1)",
                        false,
                        std::string(64, 'a')};
        record.events.push_back(event);
        if (i % 100 != 99)
            record.outbox.push_back(event);
        else
            record.receipts.push_back(event.eventId);
    }
    std::ofstream(folder / "task.json", std::ios::trunc) << encodeJournalRecord(record);
    std::int64_t next = n;
    for (auto _ : state) {
        journal.enqueue("task",
                        SafeEvent{"x" + std::to_string(next++), "progress", next, "P100",
                                  "edited [grant-root]/src/file.c", false, std::string(64, 'a')});
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_JournalEventAt)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_PreflightHundredThousandFiles(benchmark::State& state) {
    const auto root = freshFolder("tree");
    for (int d = 0; d < 1000; ++d) {
        const auto folder = root / ("dir" + std::to_string(d));
        fs::create_directory(folder);
        for (int f = 0; f < 100; ++f)
            std::ofstream(folder / ("f" + std::to_string(f) + ".txt"));
    }
    RepositoryPolicy policy(
        root, [] { return std::string(); }, "/nonexistent-home");
    for (auto _ : state)
        benchmark::DoNotOptimize(policy.preflight({}));
    fs::remove_all(root);
}
BENCHMARK(BM_PreflightHundredThousandFiles)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SpawnToExit(benchmark::State& state) {
    LinuxProcessLauncher launcher(SystemClock::shared(), SystemSleeper::shared());
    ProcessInvocation invocation;
    invocation.executable = "/bin/true";
    invocation.currentDirectory = "/tmp";
    invocation.stdoutByteLimit = 1 << 16;
    invocation.stderrByteLimit = 1 << 16;
    invocation.timeoutNanoseconds = 10'000'000'000;
    for (auto _ : state) {
        ProcessControl control;
        const auto exit = launcher.run(invocation, control);
        if (exit.category != ProcessExitCategory::exitedZero)
            state.SkipWithError("the child did not exit cleanly");
    }
}
BENCHMARK(BM_SpawnToExit)->Unit(benchmark::kMicrosecond);

}  // namespace
