// varnex-cli as a user starts it: one whole process per run, from exec to
// exit, with its peak resident memory (the kernel's figure for the child,
// as /usr/bin/time -v reports it).
//   CliVersion:        `varnex-cli --version`, which needs no project data
//   CliIdentify60000:  `varnex-cli identify LOG` on a 60000-row logged step response
//
// Goals: identify under 100 ms and 30 MB; --version pays for nothing it
// does not use.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/SeriesFiles.h"
#include "store/Store.h"
#include "tests/identification/SyntheticLog.h"

extern char** environ;

namespace {

// A folder with "<dir>/Bench_Log_data.csv": 60000 one-second samples of a
// slow first-order process with dead time and noise.
struct LogFolder {
    std::string dir;
    std::string log;
    LogFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "varnex-process-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        dir = tmpl;
        FopdtLog synthetic;
        synthetic.rows = 60000;
        synthetic.timeConstant = 10000.0;
        synthetic.deadTime = 60.5;
        synthetic.stepTime = 1000.0;
        synthetic.noise = 0.05;
        synthetic.seed = 7;
        synthetic.startHour = 1;
        synthetic.Fill(GetProjectData()->LogData());
        if (!CLog_Data().SaveData(dir, "Bench")) std::abort();
        log = MakeProjectFilePath(dir, "Bench", CLog_Data::kFileName);
        DeleteProjectData();
        DeleteSettingData();
    }
    ~LogFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Runs the program to its end with its output thrown away; false unless it
// exits with 0. `maxRssKb` takes the child's peak resident memory, `cpuSeconds`
// adds its user and system time.
bool RunOnce(const std::vector<std::string>& args, long& maxRssKb, double& cpuSeconds) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    maxRssKb = std::max(maxRssKb, usage.ru_maxrss);
    cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The time is the wall time of the whole process; the CPU time of the
// child (user and system) is the counter cpu_ms, which another load on the
// machine disturbs less.
void RunProcess(benchmark::State& state, const std::vector<std::string>& args) {
    long maxRssKb = 0;
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        if (!RunOnce(args, maxRssKb, cpuSeconds)) {
            state.SkipWithError("the program failed");
            return;
        }
    }
    state.counters["max_rss_MB"] = static_cast<double>(maxRssKb) / 1024.0;
    const auto runs = std::max<benchmark::IterationCount>(state.iterations(), 1);
    state.counters["cpu_ms"] = cpuSeconds * 1e3 / static_cast<double>(runs);
}

void CliVersion(benchmark::State& state) { RunProcess(state, {VARNEX_CLI, "--version"}); }
BENCHMARK(CliVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void CliIdentify60000(benchmark::State& state) {
    static LogFolder folder;
    RunProcess(state, {VARNEX_CLI, "identify", folder.log});
}
BENCHMARK(CliIdentify60000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
