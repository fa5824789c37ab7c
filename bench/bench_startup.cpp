// Process start to the first frame of the reference scene, and the process's peak memory, for the
// application and for a bare Qt Quick window measured in the same run. The ratios are the
// counters to read: the application should stay within 1.5 times the bare window's time and 1.3
// times its memory.
//
// Both programs draw on the same platform: the display when there is one (run under xvfb-run),
// else Qt's offscreen platform. Each draws with the renderer it picks on this machine: on one
// without graphics hardware the application picks Qt Quick's software renderer, the bare window
// Qt's default (OpenGL emulated on the CPU). The second case makes the application use OpenGL
// too, which is what it draws with on a machine with graphics hardware. The application stops at
// its first frame only in development and test builds, so measure an optimized development build:
// `-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2` (optimized, without NDEBUG, which
// would make it production).

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double secondsToFirstFrame = 0;
    double peakMegabytes = 0;
    bool ok = false;
};

// Starts `program` with `arguments`, reads its standard error until "first frame", waits for it
// to end and reads its peak resident size.
Run measure(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& extraEnvironment) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    if (!std::getenv("DISPLAY"))
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    for (const auto& extra : extraEnvironment)
        environment.push_back(extra);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argvStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    Run run;
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }
    std::string output;
    char buffer[4096];
    // A program that never shows a frame (a build that ignores the stop watch, say) is stopped.
    const auto deadline = start + std::chrono::seconds(60);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{pipeFds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(count));
        if (!run.ok && output.find("first frame") != std::string::npos) {
            run.secondsToFirstFrame =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.ok = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void startupToFirstFrame(benchmark::State& state, std::vector<std::string> applicationEnvironment) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("velnor-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "run");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    std::vector<std::string> isolated{
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_RUNTIME_DIR=" + (home / "run").string(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "no-bus").string(),
        "VELNOR_FLAVOR=internalQA",
        "VELNOR_EXIT_AFTER_FIRST_FRAME=1"};
    isolated.insert(isolated.end(), applicationEnvironment.begin(), applicationEnvironment.end());
    std::vector<double> appSeconds, bareSeconds, appMegabytes, bareMegabytes;
    for (auto _ : state) {
        const Run bare = measure(VELNOR_BARE_QUICK_WINDOW, {}, {});
        const Run app = measure(VELNOR_APPLICATION, {"--golden-scene"}, isolated);
        if (!bare.ok || !app.ok) {
            state.SkipWithError("a program did not report its first frame");
            break;
        }
        state.SetIterationTime(app.secondsToFirstFrame);
        appSeconds.push_back(app.secondsToFirstFrame);
        bareSeconds.push_back(bare.secondsToFirstFrame);
        appMegabytes.push_back(app.peakMegabytes);
        bareMegabytes.push_back(bare.peakMegabytes);
    }
    std::filesystem::remove_all(home);
    if (appSeconds.empty())
        return;
    // Medians: on a shared machine one slow start of either program would move a mean, and the
    // ratio with it.
    const double app = median(appSeconds), bare = median(bareSeconds);
    const double appMB = median(appMegabytes), bareMB = median(bareMegabytes);
    state.counters["app_ms"] = 1000 * app;
    state.counters["bare_ms"] = 1000 * bare;
    state.counters["time_ratio"] = app / bare;
    state.counters["app_MB"] = appMB;
    state.counters["bare_MB"] = bareMB;
    state.counters["memory_ratio"] = appMB / bareMB;
}
void BM_StartupToFirstFrame(benchmark::State& state) {
    startupToFirstFrame(state, {});
}
void BM_StartupToFirstFrameOpenGl(benchmark::State& state) {
    startupToFirstFrame(state, {"QSG_RHI_BACKEND=opengl"});
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstFrameOpenGl)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace
