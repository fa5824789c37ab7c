// Process start to the first frame of the internal-QA fixture workspace (what `make run` shows),
// and the process's peak memory, against the start-up benches' one yardstick measured in the same
// run: a bare Qt Quick Controls window (bench/bare_quick_window.cpp: an application window with a
// label, Qt's own libraries and nothing of Velnor's). Goals: within 1.2 times its time
// (time_ratio) and 1.3 times its peak memory (memory_ratio). bench/startup/first_frame.sh
// measures the same two against the same window with the same goals.
//
// The workspace is started by the start-up probe (bench/startup/first_frame_probe.cpp), which
// starts as the application does (data checks, fonts, composition root, main window) in the
// internal-QA flavour without a backend, on an empty settings folder, whatever flavour this build
// folder was configured with: an optimized build here is a production build (NDEBUG), whose
// application would show the configuration-blocked screen and never stop at its first frame.
//
// Both programs draw on the same platform: the display when there is one (run under xvfb-run),
// else Qt's offscreen platform. Each draws with the renderer it picks on this machine: on one
// without graphics hardware the workspace picks Qt Quick's software renderer, the window Qt's
// default (OpenGL emulated on the CPU), as any Qt Quick application that does not choose would.
// BM_StartupToFirstFrameOpenGl makes the workspace use OpenGL too, which is what it draws with on
// a machine with graphics hardware. VELNOR_YARDSTICK_RENDERER=software gives the window Qt
// Quick's software renderer as well, to see what the renderer alone accounts for.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double secondsToFirstFrame = 0;
    double peakMegabytes = 0;  // up to the first frame, as the program reports it
    bool ok = false;
};

// Starts `program` with `arguments`, reads its standard output and error until `marker`, waits
// for it to end and reads the peak resident size it reported at its first frame
// ("peak_rss_kib=", as first_frame.sh reads it too); `output` receives what it wrote.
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
    int status = 0;
    waitpid(pid, &status, 0);
    const auto peak = output.find("peak_rss_kib=");
    if (peak == std::string::npos)
        run.ok = false;
    else
        run.peakMegabytes = std::atof(output.c_str() + peak + 13) / 1024.0;
    if (written)
        *written = std::move(output);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void startupToFirstFrame(benchmark::State& state, std::vector<std::string> applicationEnvironment) {
    std::vector<std::string> yardstickEnvironment;
    if (const char* renderer = std::getenv("VELNOR_YARDSTICK_RENDERER");
        renderer && std::string_view(renderer) == "software")
        yardstickEnvironment.emplace_back("QT_QUICK_BACKEND=software");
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
    std::vector<double> appSeconds, controlsSeconds, appMegabytes, controlsMegabytes;
    for (auto _ : state) {
        // Each launch on an empty settings folder: the fixture workspace as a first launch shows
        // it, not as the previous launch saved it. The cache folder under the home stays, as a
        // user's does: the first launch leaves the first frame's warm-up list for the others.
        std::filesystem::remove_all(settings);
        std::filesystem::create_directories(settings);
        const Run controls =
            measure(VELNOR_BARE_QUICK_WINDOW, {}, yardstickEnvironment, "first frame");
        std::string written;
        const Run app = measure(VELNOR_FIRST_FRAME_PROBE, {"workspace", settings.string()},
                                isolated, "first_frame_ns=", &written);
        if (!controls.ok || !app.ok) {
            state.SkipWithError("a program did not report its first frame");
            break;
        }
        if (written.find("screen=workspace") == std::string::npos) {
            state.SkipWithError("the probe did not open the fixture workspace");
            break;
        }
        state.SetIterationTime(app.secondsToFirstFrame);
        appSeconds.push_back(app.secondsToFirstFrame);
        controlsSeconds.push_back(controls.secondsToFirstFrame);
        appMegabytes.push_back(app.peakMegabytes);
        controlsMegabytes.push_back(controls.peakMegabytes);
    }
    std::filesystem::remove_all(home);
    if (appSeconds.empty())
        return;
    // Medians: on a shared machine one slow start of either program would move a mean, and the
    // ratio with it.
    const double app = median(appSeconds), controls = median(controlsSeconds);
    const double appMB = median(appMegabytes), controlsMB = median(controlsMegabytes);
    state.counters["app_ms"] = 1000 * app;
    state.counters["controls_ms"] = 1000 * controls;
    state.counters["time_ratio"] = app / controls;
    state.counters["app_MB"] = appMB;
    state.counters["controls_MB"] = controlsMB;
    state.counters["memory_ratio"] = appMB / controlsMB;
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
