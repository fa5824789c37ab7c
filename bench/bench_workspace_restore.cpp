// Restoring a large workspace at launch: the saved record (written by the project's own encoder,
// sealed into the encrypted cache on disk) holds 10,000 messages in the open channel, against the
// same workspace with none. Each restore runs in a child process of its own, the two kinds
// interleaved, so neither inherits the other's heap; the counters are medians:
//   restoreMs, emptyRestoreMs   the store's construction with its restore
//   addedMs                     the one less the other
//   afterBytesPerMessage        resident memory once restored, over the empty workspace's
//   peakBytesPerMessage         the highest resident memory during the restore, likewise
//   liveBytesPerMessage         the allocations still held once restored, likewise
// Goals: afterBytesPerMessage within 1,500 (the store and the conversation view together); the
// first frame within 1.3 times the empty workspace's, some 80 ms in the QA build, which addedMs
// shares with the view's own work.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "channel_messages_fixture.h"
#include "core/models/persisted_workspace_state.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/auth/auth_configuration.h"
#include "core/stores/workspace/workspace_store.h"
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"
#include "core/tenancy/cache/tenant_cache_crypto.h"

namespace {

using namespace velnor;

constexpr int kMessages = 10'000;
const Timestamp kWhen = timestampFromMillis(1'700'000'000'000);

// A saved workspace with `messages` messages in its one custom channel, which is open.
struct SavedWorkspace {
    std::filesystem::path root;
    SymmetricKey master = SymmetricKey::random();
    TenantID<WorkspaceScope> workspace{Uuid::random()};
    std::string pseudonym = std::string(64, 'a');

    explicit SavedWorkspace(int messages)
        : root(std::filesystem::temp_directory_path() /
               ("velnor-bench-restore-" + Uuid::random().compactHex(false))) {
        PersistedWorkspaceState s;
        s.driveDisplayPath = "Google Drive";
        const Uuid channel = Uuid::random();
        s.customChannels.emplace_back(channel, "Launch", WorkspaceChannel::Kind::channel, kWhen,
                                      kWhen, 0, 5, false);
        s.selectedChannelID = channel;
        s.userMessages = bench::makeMessages(static_cast<std::size_t>(messages), channel);
        // Sealed and written directly: saving through the repository would decode the record
        // here, and the children would inherit what that decode leaves behind.
        const Bytes record = toBytes(encodePersistedWorkspaceState(s));
        const auto key = TenantCacheCrypto::workspaceKey(master, workspace);
        const auto repo = repository();
        FileTenantCacheByteStore files(root);
        files.write(
            TenantCacheCrypto::seal(record, key,
                                    asBytes(TenantCacheCrypto::aad(pseudonym, workspace, "state"))),
            repo->statePath());
        files.write(
            TenantCacheCrypto::seal(
                record, key, asBytes(TenantCacheCrypto::aad(pseudonym, workspace, "state-lkg"))),
            repo->lkgPath());
    }
    ~SavedWorkspace() { std::filesystem::remove_all(root); }

    std::shared_ptr<ScopedWorkspaceCacheRepository> repository() const {
        return std::make_shared<ScopedWorkspaceCacheRepository>(
            pseudonym, workspace, master, std::make_shared<FileTenantCacheByteStore>(root));
    }
};

long statusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

struct Sample {
    double ms = 0;
    double afterKib = 0;  // resident memory added by the restore
    double peakKib = 0;   // the highest resident memory during it, over the start
    double liveKib = 0;   // of which the allocations still held
};

double allocatedKib() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1024;
}

// Restores `saved` in a child process and reports what it cost.
Sample restoreInChild(const SavedWorkspace& saved) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from here
        const long before = statusKib("VmRSS");
        const double allocatedBefore = allocatedKib();
        ManualMainExecutor executor;
        FixedWorkspaceDateProvider dates(kWhen);
        static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
            AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
        const auto start = std::chrono::steady_clock::now();
        auto store = WorkspaceStore::create({.stateRepository = saved.repository(),
                                             .executor = executor,
                                             .dateProvider = dates,
                                             .environmentPolicy = policy});
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!store->state().didRestorePersistedState)
            _exit(2);
        const Sample s{std::chrono::duration<double, std::milli>(elapsed).count(),
                       static_cast<double>(statusKib("VmRSS") - before),
                       static_cast<double>(statusKib("VmHWM") - before),
                       allocatedKib() - allocatedBefore};
        if (write(pipeEnds[1], &s, sizeof s) != static_cast<ssize_t>(sizeof s))
            _exit(3);
        _exit(0);
    }
    close(pipeEnds[1]);
    Sample s;
    const bool complete = read(pipeEnds[0], &s, sizeof s) == static_cast<ssize_t>(sizeof s);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return s;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_RestoreLargeWorkspace(benchmark::State& state) {
    const SavedWorkspace empty(0), large(kMessages);
    std::vector<double> emptyMs, largeMs, after, peak, live;
    for (auto _ : state) {
        const Sample e = restoreInChild(empty);
        const Sample l = restoreInChild(large);
        emptyMs.push_back(e.ms);
        largeMs.push_back(l.ms);
        after.push_back((l.afterKib - e.afterKib) * 1024 / kMessages);
        peak.push_back((l.peakKib - e.peakKib) * 1024 / kMessages);
        live.push_back((l.liveKib - e.liveKib) * 1024 / kMessages);
    }
    state.counters["restoreMs"] = median(largeMs);
    state.counters["emptyRestoreMs"] = median(emptyMs);
    std::vector<double> added;
    for (std::size_t i = 0; i < largeMs.size(); ++i)
        added.push_back(largeMs[i] - emptyMs[i]);
    state.counters["addedMs"] = median(added);
    state.counters["afterBytesPerMessage"] = median(after);
    state.counters["peakBytesPerMessage"] = median(peak);
    state.counters["liveBytesPerMessage"] = median(live);
}
BENCHMARK(BM_RestoreLargeWorkspace)->Iterations(11)->Unit(benchmark::kMillisecond);

}  // namespace
