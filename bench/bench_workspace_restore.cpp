// Restoring a large workspace at launch: the saved record (written by the project's own encoder)
// holds 10,000 messages in the open channel, against the same workspace with none.
//
// The record is the one an internal-QA launch saves of that workspace.
//
// BM_RestoreLargeWorkspace: the store alone, its record sealed into the encrypted cache on disk.
// Each restore runs in a child process of its own, the two kinds interleaved, so neither inherits
// the other's heap; the counters are medians:
//   restoreMs, emptyRestoreMs   the store's construction with its restore (what a launch waits
//                               for; the store's writer finishes the load on its own thread)
//   addedMs                     the one less the other
//   afterBytesPerMessage        resident memory once restored, over the empty workspace's,
//                               with the freed pages given back as the application gives them
//   peakBytesPerMessage         the highest resident memory during the restore, likewise
//   liveBytesPerMessage         the allocations still held once restored, likewise
// Goal: afterBytesPerMessage within 1,500 (the store and the conversation view together).
//
// BM_FirstFrameDamagedWorkspace/<MB>: as that, on a settings file whose saved workspace is 2, 20
// or 200 MB of damage, against the empty one (see below).
//
// BM_FirstFrameLargeWorkspace: the application's launch, as an internal-QA build without a
// backend starts (velnor_first_frame_probe workspace), from process start to the first frame of
// the restored workspace, its record in the settings file; the two kinds interleaved, medians:
//   firstFrameMs, emptyFirstFrameMs   process start to the first frame
//   firstFrameRatio                   the one over the other; goal: within 1.3
//   peakMiB, emptyPeakMiB             the launch's peak resident memory up to that frame
// Without a display (run it under xvfb-run), the probe draws on Qt's offscreen platform;
// VELNOR_FIRST_FRAME_PROBE names another build's probe.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "channel_messages_fixture.h"
#include "core/models/persisted_workspace_state.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/secure_random.h"
#include "core/platform/memory/freed_heap.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/services/auth/auth_configuration.h"
#include "core/stores/workspace/workspace_store.h"
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"
#include "core/tenancy/cache/tenant_cache_crypto.h"
#ifdef VELNOR_FIRST_FRAME_PROBE
#include "workspace/app/launch_mode.h"
#endif

extern char** environ;

namespace {

using namespace velnor;

constexpr int kMessages = 10'000;
const Timestamp kWhen = timestampFromMillis(1'700'000'000'000);

const EnvironmentPolicy& qaPolicy() {
    static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
        AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
    return policy;
}

// Runs `work` in a child process of its own and returns the bytes it gave: whatever `work` left
// on the heap goes with the child.
template <typename Work>
Bytes inChild(Work work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::optional<Bytes> result = work();
        if (!result)
            _exit(2);
        for (std::size_t at = 0; at < result->size();) {
            const ssize_t n = write(pipeEnds[1], result->data() + at, result->size() - at);
            if (n <= 0)
                _exit(3);
            at += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    Bytes given;
    std::uint8_t buffer[65536];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        given.insert(given.end(), buffer, buffer + n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return given;
}

// The record an internal-QA launch saves of a workspace with `messages` messages in its one
// custom channel, which is open: the one the next launch restores. Made in a child process, so
// that this one and those it forks inherit nothing of the store that saved it.
Bytes savedRecord(int messages) {
    return inChild([messages]() -> std::optional<Bytes> {
        PersistedWorkspaceState s;
        s.driveDisplayPath = "Google Drive";
        const Uuid channel = Uuid::random();
        s.customChannels.emplace_back(channel, "Launch", WorkspaceChannel::Kind::channel, kWhen,
                                      kWhen, 0, 5, false);
        s.selectedChannelID = channel;
        s.userMessages = bench::makeMessages(static_cast<std::size_t>(messages), channel);
        const auto repository = std::make_shared<InMemoryWorkspaceStateRepository>(
            toBytes(encodePersistedWorkspaceState(s)));
        ManualMainExecutor executor;
        FixedWorkspaceDateProvider dates(kWhen);
        auto store = WorkspaceStore::create({.stateRepository = repository,
                                             .executor = executor,
                                             .dateProvider = dates,
                                             .environmentPolicy = qaPolicy(),
                                             .initialSurface = WorkspaceSurface::workspace,
                                             .toastDuration = WorkspaceStore::kToastDuration,
                                             .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
        if (!store->state().didRestorePersistedState || !store->persist().succeeded())
            return std::nullopt;
        store->flushPersistence();
        executor.runUntilIdle();
        return repository->loadState();
    });
}

std::filesystem::path scratchFolder(const char* kind) {
    return std::filesystem::temp_directory_path() /
           ("velnor-bench-" + std::string(kind) + "-" + Uuid::random().compactHex(false));
}

// That record sealed into the encrypted cache on disk.
struct SavedWorkspace {
    std::filesystem::path root;
    SymmetricKey master = SymmetricKey::random();
    TenantID<WorkspaceScope> workspace{Uuid::random()};
    std::string pseudonym = std::string(64, 'a');

    explicit SavedWorkspace(int messages) : root(scratchFolder("restore")) {
        // Sealed and written directly: saving through the repository would decode the record
        // here, and the children would inherit what that decode leaves behind.
        const Bytes record = savedRecord(messages);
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
    const Bytes given = inChild([&]() -> std::optional<Bytes> {
        configureStartupHeap();  // as the application's process sets its heap up
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from here
        const long before = statusKib("VmRSS");
        const double allocatedBefore = allocatedKib();
        ManualMainExecutor executor;
        FixedWorkspaceDateProvider dates(kWhen);
        const auto start = std::chrono::steady_clock::now();
        auto store = WorkspaceStore::create({.stateRepository = saved.repository(),
                                             .executor = executor,
                                             .dateProvider = dates,
                                             .environmentPolicy = qaPolicy(),
                                             .initialSurface = WorkspaceSurface::workspace,
                                             .toastDuration = WorkspaceStore::kToastDuration,
                                             .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!store->state().didRestorePersistedState)
            return std::nullopt;
        // The memory is what the application holds once restored: the launch and the mount post
        // the give-back of the pages the restore freed as soon as the store is made, and the main
        // loop's next turn runs it; then the check the load left to the writer's thread (the
        // spare copy, opened and freed) ends, and the loop runs what it posted.
        executor.post([] { returnFreedHeapPages(); });
        executor.runUntilIdle();
        store->flushPersistence();
        executor.runUntilIdle();
        const Sample s{std::chrono::duration<double, std::milli>(elapsed).count(),
                       static_cast<double>(statusKib("VmRSS") - before),
                       static_cast<double>(statusKib("VmHWM") - before),
                       allocatedKib() - allocatedBefore};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&s);
        return Bytes(bytes, bytes + sizeof s);
    });
    Sample s;
    if (given.size() != sizeof s)
        std::abort();
    std::memcpy(&s, given.data(), sizeof s);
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

#ifdef VELNOR_FIRST_FRAME_PROBE
// The record in the settings file of an internal-QA launch, as that launch saves it.
struct SavedSettings {
    std::filesystem::path folder = scratchFolder("first-frame");
    int messages;

    explicit SavedSettings(int count) : messages(count) {
        std::filesystem::create_directories(folder / "run");
        std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
        JsonFileUserDefaults(folder, launch_mode::defaultsSuite(AuthBuildFlavor::internalQA))
            .setData(VelnorWorkspacePersistence::launchStateKey, savedRecord(count));
    }
    ~SavedSettings() { std::filesystem::remove_all(folder); }
};

struct Launch {
    double firstFrameMs = 0;
    double peakMiB = 0;
};

long long field(const std::string& output, const std::string& name) {
    const auto at = output.find(name + "=");
    return at == std::string::npos ? -1 : std::atoll(output.c_str() + at + name.size() + 1);
}

// Starts the probe on the settings in `folder` and reads when its first frame was drawn; none when
// it did not show the workspace, or not with `messages` messages in the open channel.
std::optional<Launch> launchOn(const std::filesystem::path& folder, std::optional<int> messages) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing of this machine's session: no settings, caches or desktop bus of its user.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    if (!std::getenv("DISPLAY"))
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    const auto home = folder.string();
    for (const auto& isolated :
         {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data",
          "XDG_RUNTIME_DIR=" + home + "/run",
          "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home + "/no-bus"})
        environment.push_back(isolated);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // Another build's probe may be named, to compare the two.
    const char* probe = std::getenv("VELNOR_FIRST_FRAME_PROBE");
    std::vector<std::string> arguments{probe ? probe : VELNOR_FIRST_FRAME_PROBE, "workspace", home};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::system_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const long long frameNs = field(output, "first_frame_ns");
    if (frameNs < 0 || output.find("screen=workspace") == std::string::npos ||
        (messages && field(output, "messages") != *messages)) {
        std::fprintf(stderr, "the probe did not show the saved workspace: %s\n", output.c_str());
        return std::nullopt;
    }
    const auto startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    return Launch{static_cast<double>(frameNs - startNs) / 1e6,
                  static_cast<double>(field(output, "peak_rss_kib")) / 1024};
}

std::optional<Launch> launchOn(const SavedSettings& saved) {
    return launchOn(saved.folder, saved.messages);
}

// Launches on what `launchSubject` launches and on an empty saved workspace, interleaved, after
// `prepare` each time, and reports the medians of both.
template <typename Prepare, typename LaunchSubject>
void compareWithEmptyLaunch(benchmark::State& state, Prepare prepare, LaunchSubject launchSubject) {
    const SavedSettings empty(0);
    prepare();
    // Once each first, so that neither kind is the one that fills the file cache.
    if (!launchOn(empty) || !launchSubject()) {
        state.SkipWithError("the probe did not show the workspace");
        return;
    }
    std::vector<double> emptyMs, subjectMs, emptyMiB, subjectMiB;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto e = launchOn(empty);
        const auto s = launchSubject();
        if (!e || !s) {
            state.SkipWithError("the probe did not show the workspace");
            return;
        }
        emptyMs.push_back(e->firstFrameMs);
        subjectMs.push_back(s->firstFrameMs);
        emptyMiB.push_back(e->peakMiB);
        subjectMiB.push_back(s->peakMiB);
    }
    state.counters["firstFrameMs"] = median(subjectMs);
    state.counters["emptyFirstFrameMs"] = median(emptyMs);
    state.counters["firstFrameRatio"] = median(subjectMs) / median(emptyMs);
    state.counters["peakMiB"] = median(subjectMiB);
    state.counters["emptyPeakMiB"] = median(emptyMiB);
}

void BM_FirstFrameLargeWorkspace(benchmark::State& state) {
    const SavedSettings large(kMessages);
    compareWithEmptyLaunch(
        state, [] {}, [&] { return launchOn(large); });
}
BENCHMARK(BM_FirstFrameLargeWorkspace)->Iterations(11)->Unit(benchmark::kMillisecond);

// A settings file whose workspace value is `megabytes` of damage (the Base64 text of random bytes),
// written anew before each launch: a launch keeps the damaged value aside and the next one would
// find none.
struct DamagedSettings {
    std::filesystem::path folder = scratchFolder("damaged");
    std::string contents;

    explicit DamagedSettings(std::size_t megabytes) {
        std::filesystem::create_directories(folder / "run");
        std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
        Bytes damage(megabytes * 3 / 4 << 20);
        fillSecureRandom(damage);
        contents = Json{{VelnorWorkspacePersistence::launchStateKey, base64Encode(damage)}}.dump();
    }
    ~DamagedSettings() { std::filesystem::remove_all(folder); }

    void reset() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                std::filesystem::remove(entry.path());
        std::ofstream(folder / (launch_mode::defaultsSuite(AuthBuildFlavor::internalQA) + ".json"),
                      std::ios::binary)
            << contents;
    }
};

// BM_FirstFrameDamagedWorkspace: the same comparison on the damaged settings file (the fixture
// workspace is shown, blocked from saving over the damaged record); the counters as above, the
// ratio's goal within 1.3 too.
void BM_FirstFrameDamagedWorkspace(benchmark::State& state) {
    const DamagedSettings damaged(static_cast<std::size_t>(state.range(0)));
    compareWithEmptyLaunch(
        state, [&] { damaged.reset(); }, [&] { return launchOn(damaged.folder, std::nullopt); });
}
BENCHMARK(BM_FirstFrameDamagedWorkspace)
    ->RangeMultiplier(10)
    ->Range(2, 200)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
