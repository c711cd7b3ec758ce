// Benchmark of the backdrop (not a test). In one run it measures the real time
//   - of the logo animation's 7.66 virtual seconds, CMD_LOGO_STEP after
//     CMD_LOGO_STEP through setup's own main window until CMD_LICENSE is
//     posted, on 1024x768 and 1600x1200 screens, palette device and true
//     colour, with the steps taken and the frames drawn (the erases at the phase
//     changes and the frames of the moving words); and
//   - of the whole demo run (demo/run-demo: mksetup, then setup on the demo
//     desktop with every picture it writes), against its goal of 3 s.
// It prints the ratios side by side: the larger screen against the smaller
// one (with the ratio of their pixels beside it), palette against true colour.
//
//   backdrop_bench [--no-demo]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "archive/setup_context.h"
#include "backdrop/backdrop.h"
#include "bench/bench_support.h"
#include "driver/commands.h"
#include "driver/main_window.h"
#include "w32test.h"

namespace {

const double DemoGoalSeconds = 3.0;

struct AnimationRun {
    double seconds = 0;
    DWORD virtualMs = 0;
    int steps = 0;
    int erases = 0;  // phase changes, each redrawing the background and the logo at rest
    int moves = 0;   // frames of a moving word drawn between them
};

// The animation from CMD_START's first step to CMD_LICENSE, as the message
// loop runs it.
AnimationRun RunAnimation(int width, int height, bool palette)
{
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + (palette ? ", palette" : "");
    char sandbox[] = "/tmp/backdrop_bench.XXXXXX";
    if (!mkdtemp(sandbox)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    w32test::LoadDesktop("[desktop]\nscreen = " + screen + "\ndrive C = c\n", sandbox);
    ResetSetupContext();
    ctx.instance = (HINSTANCE)(ULONG_PTR)0x00400000;  // the program's image, whose resources hold the tiles
    ctx.screenWidth = width;
    ctx.screenHeight = height;
    RegisterSetupClass(ctx.instance);
    CreateMainWindow();
    SetUpLogo();
    ShowWindow(ctx.mainWindow, SW_SHOW);
    UpdateWindow(ctx.mainWindow);

    AnimationRun run;
    auto start = std::chrono::steady_clock::now();
    ctx.logoAnimation.startTick = GetTickCount();
    PostSetupCommand(CMD_LOGO_STEP);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        if (message.message == WM_COMMAND && message.wParam == CMD_LICENSE)
            break;
        LogoAnimation before = ctx.logoAnimation;
        DispatchMessageA(&message);
        if (message.message != WM_COMMAND || message.wParam != CMD_LOGO_STEP)
            continue;
        run.steps++;
        const LogoAnimation &after = ctx.logoAnimation;
        if (after.phase != before.phase)
            run.erases++;
        else if (after.movingLeft != before.movingLeft || after.revealBottom != before.revealBottom)
            run.moves++;
    }
    run.seconds = Seconds(start);
    run.virtualMs = GetTickCount() - ctx.logoAnimation.startTick;
    ReleaseBackdrop();
    w32test::ResetDesktop();
    std::filesystem::remove_all(sandbox);
    return run;
}

void Report(const char *name, const AnimationRun &run)
{
    std::printf("  %-22s %7.3f s real for %5lu ms virtual: %5d steps, %2d erases, %3d moving frames\n", name,
                run.seconds, (unsigned long)run.virtualMs, run.steps, run.erases, run.moves);
}

// The processor time that finished child processes have used so far.
double ChildCpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The whole demo run, its output thrown away, and the processor time it used
// (which the machine's load does not stretch); negative when it failed.
double RunDemo(double *cpuSeconds)
{
    double cpuBefore = ChildCpuSeconds();
    std::fflush(stdout);  // or the child would write the buffered lines again
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stdout);
        execl(BENCH_DEMO_SCRIPT, BENCH_DEMO_SCRIPT, BENCH_BUILD_DIR, (char *)NULL);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    double seconds = Seconds(start);
    *cpuSeconds = ChildCpuSeconds() - cpuBefore;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    bool demo = !(argc > 1 && std::strcmp(argv[1], "--no-demo") == 0);
    std::printf("logo animation, CMD_LOGO_STEP to CMD_LICENSE:\n");
    RunAnimation(640, 480, true);  // once first, so that the faces are loaded and the caches warm
    AnimationRun small = RunAnimation(1024, 768, true);
    Report("1024x768 palette", small);
    AnimationRun large = RunAnimation(1600, 1200, true);
    Report("1600x1200 palette", large);
    AnimationRun smallTrue = RunAnimation(1024, 768, false);
    Report("1024x768 true colour", smallTrue);
    AnimationRun largeTrue = RunAnimation(1600, 1200, false);
    Report("1600x1200 true colour", largeTrue);
    double pixels = (1600.0 * 1200.0) / (1024.0 * 768.0);
    std::printf("  1600x1200 / 1024x768 real time: %.2f palette, %.2f true colour (pixels: %.2f)\n",
                large.seconds / small.seconds, largeTrue.seconds / smallTrue.seconds, pixels);
    std::printf("  palette / true colour real time: %.2f at 1024x768, %.2f at 1600x1200\n",
                small.seconds / smallTrue.seconds, large.seconds / largeTrue.seconds);
    std::printf("  virtual / real time at 1600x1200 palette: %.0f\n", large.virtualMs / 1000.0 / large.seconds);
    if (!demo)
        return 0;
    double cpuSeconds = 0;
    double seconds = RunDemo(&cpuSeconds);
    if (seconds < 0) {
        std::printf("whole demo run: failed (run ./run demo to see why)\n");
        return 1;
    }
    std::printf("whole demo run with its pictures: %.3f s real (%.2f of the %.0f s goal), %.3f s of processor time\n",
                seconds, seconds / DemoGoalSeconds, DemoGoalSeconds, cpuSeconds);
    return 0;
}
