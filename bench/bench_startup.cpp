// Process start to the first frame of the internal-QA fixture workspace (what `make run` shows),
// and the process's peak memory, against two bare windows measured in the same run: a Qt Quick
// Controls window (an application window with a label) and a plain Qt Quick window (a text).
// The ratios are the counters to read: the workspace should stay within 1.2 times the Controls
// window's time (time_ratio_controls) and 1.3 times the plain window's memory (memory_ratio).
// time_ratio, against the plain window, also counts what importing the Controls costs, which the
// application pays as any Controls application does.
//
// The workspace is started by the start-up probe (bench/startup/first_frame_probe.cpp), which
// starts as the application does (data checks, fonts, composition root, main window) in the
// internal-QA flavour without a backend, on an empty settings folder, whatever flavour this build
// folder was configured with: an optimized build here is a production build (NDEBUG), whose
// application would show the configuration-blocked screen and never stop at its first frame.
//
// Both programs draw on the same platform: the display when there is one (run under xvfb-run),
// else Qt's offscreen platform. Each draws with the renderer it picks on this machine: on one
// without graphics hardware the workspace picks Qt Quick's software renderer, the bare window
// Qt's default (OpenGL emulated on the CPU). The second case makes the workspace use OpenGL too,
// which is what it draws with on a machine with graphics hardware.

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

// Starts `program` with `arguments`, reads its standard output and error until `marker`, waits
// for it to end and reads its peak resident size; `output` receives what it wrote.
Run measure(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& extraEnvironment, const std::string& marker,
            std::string* written = nullptr) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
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
        if (!run.ok && output.find(marker) != std::string::npos) {
            run.secondsToFirstFrame =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.ok = true;
        }
    }
    close(pipeFds[0]);
    if (written)
        *written = std::move(output);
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
        "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_DATA_HOME=" + (home / "data").string(), "XDG_RUNTIME_DIR=" + (home / "run").string(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "no-bus").string()};
    isolated.insert(isolated.end(), applicationEnvironment.begin(), applicationEnvironment.end());
    const auto settings = home / "settings";
    std::vector<double> appSeconds, bareSeconds, controlsSeconds, appMegabytes, bareMegabytes;
    for (auto _ : state) {
        // Each launch on an empty settings folder: the fixture workspace as a first launch shows
        // it, not as the previous launch saved it. The cache folder under the home stays, as a
        // user's does: the first launch leaves the first frame's warm-up list for the others.
        std::filesystem::remove_all(settings);
        std::filesystem::create_directories(settings);
        const Run bare = measure(VELNOR_BARE_QUICK_WINDOW, {}, {}, "first frame");
        const Run controls = measure(VELNOR_BARE_QUICK_WINDOW, {"controls"}, {}, "first frame");
        std::string written;
        const Run app = measure(VELNOR_FIRST_FRAME_PROBE, {"workspace", settings.string()},
                                isolated, "first_frame_ns=", &written);
        if (!bare.ok || !controls.ok || !app.ok) {
            state.SkipWithError("a program did not report its first frame");
            break;
        }
        if (written.find("screen=workspace") == std::string::npos) {
            state.SkipWithError("the probe did not open the fixture workspace");
            break;
        }
        state.SetIterationTime(app.secondsToFirstFrame);
        appSeconds.push_back(app.secondsToFirstFrame);
        bareSeconds.push_back(bare.secondsToFirstFrame);
        controlsSeconds.push_back(controls.secondsToFirstFrame);
        appMegabytes.push_back(app.peakMegabytes);
        bareMegabytes.push_back(bare.peakMegabytes);
    }
    std::filesystem::remove_all(home);
    if (appSeconds.empty())
        return;
    // Medians: on a shared machine one slow start of either program would move a mean, and the
    // ratio with it.
    const double app = median(appSeconds), bare = median(bareSeconds),
                 controls = median(controlsSeconds);
    const double appMB = median(appMegabytes), bareMB = median(bareMegabytes);
    state.counters["app_ms"] = 1000 * app;
    state.counters["bare_ms"] = 1000 * bare;
    state.counters["time_ratio"] = app / bare;
    state.counters["controls_ms"] = 1000 * controls;
    state.counters["time_ratio_controls"] = app / controls;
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
