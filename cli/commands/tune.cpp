// varnex-cli tune: the whole tuning job without a window. Reads the
// controller's settings, runs the logging experiment, identifies the model,
// simulates the PID in use during logging (base run), auto-tunes on the
// model, simulates the proposed PID (current run), prints both runs' figures
// side by side, writes the proposed values to the controller with --write,
// saves the project as DIR/PREFIX.tcs and draws DIR/PREFIX_chart.svg.
// With --virtual the controller is the virtual one, in-process, with a
// simulated oven, reached through the same line as a real one. Ctrl-C ends the job safely at any point (see
// tuning/TuningJob.h).

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/Json.h"
#include "cli/Messages.h"
#include "cli/RunEnd.h"
#include "cli/VirtualOven.h"
#include "cli/Reports.h"
#include "comm/ComService.h"
#include "comm/line/ControllerLine.h"
#include "files/SettingFiles.h"
#include "files/project/ProjectPaths.h"
#include "logging/LoggingRules.h"
#include "platform/Clock.h"
#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"
#include "platform/StopSignals.h"
#include "tuning/TuningJob.h"

namespace varnex::cli {
namespace {

using namespace varnex::tuning;

constexpr const char* kName = "varnex-cli tune";
// Differs from 1 (failed) and 2 (bad usage), so a script can tell a job that was stopped on
// request.
constexpr int kExitStopped = 3;
// The virtual job's speed: the whole job takes about a minute of wall time.
constexpr double kVirtualScale = 100.0;
// The virtual job's experiment on the default oven.
constexpr double kVirtualSpAt = 150.0;
constexpr double kVirtualSpStart = 150.0;
constexpr double kVirtualSpRising = 200.0;

int Usage(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kName, text.c_str());
    return 2;
}

// Hours are not wrapped into days. 3725 s gives 3725 / 3600 = 1, 3725 / 60 % 60 = 2 and 3725 % 60
// = 5, printed as 01:02:05; 360000 s prints as 100:00:00.
std::string Clock(std::int64_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

const char* PhaseName(int phase) {
    switch (phase) {
        case LOGGING_PHASE_NONE: return "preparing";
        case LOGGING_PHASE_AT: return "AT";
        case LOGGING_PHASE_START: return "settling";
        case LOGGING_PHASE_RISING: return "step response";
        case LOGGING_PHASE_STOP: return "stopped";
        case LOGGING_PHASE_EXIT: return "ended";
        default: return "?";
    }
}

// The progress line on the terminal (stderr): which step runs and how far
// it is. On a terminal one line is rewritten in place; otherwise a line is
// printed per step, phase and quarter of the model run.
//
// A reader of standard output or error that has gone (a closed pipe) is
// reported once through the callback given to WatchReaders.
class CProgressLine : public ITuningObserver {
public:
    // The output mode is settled once, from standard error, and holds for the life of the object.
    CProgressLine() : m_Tty(::isatty(STDERR_FILENO) == 1) {}
    // Closes a line still being redrawn, so that whatever is printed next starts on a line of its
    // own.
    ~CProgressLine() override { EndLine(); }

    // To be called before the job runs: the callback is stored without a lock, and the observer
    // methods read it from then on.
    void WatchReaders(std::function<void(const std::string& cause)> onReaderLeft) {
        m_OnReaderLeft = std::move(onReaderLeft);
    }
    // The step that runs now (any thread).
    TuningStep Step() const { return m_Step.load(); }

    // The step is stored before the readers are checked, because the callback asks Step() to
    // choose its wording and would otherwise name the step before.
    void OnStep(TuningStep step) override {
        m_Step.store(step);
        EndLine();
        std::fprintf(stderr, "[%d/%d] %s\n", static_cast<int>(step), kTuningStepCount, StepName(step));
        CheckReaders();
    }
    void OnLoggingPhase(int phase) override {
        m_Phase = phase;
        // The time shown is that of the last sample, since only OnLoggingSample advances it; a
        // phase that starts before the first sample shows 00:00:00.
        if (!m_Tty) std::fprintf(stderr, "  logging phase: %s, %s elapsed\n", PhaseName(phase), Clock(m_Elapsed).c_str());
    }
    // Keeps the experiment's elapsed time, then reports it in one of two ways: a plain line per
    // ten minutes when standard error is not a terminal, or a line redrawn in place when it is.
    void OnLoggingSample(const LoggingSample& s) override {
        CheckReaders();
        // The first sample sets the zero point of the elapsed time; a negative value means that
        // none has come yet.
        if (m_FirstSample < 0) m_FirstSample = s.calendarSeconds;
        m_Elapsed = s.calendarSeconds - m_FirstSample;
        if (!m_Tty) {
            // A line every ten minutes of the experiment's time.
            if (m_Elapsed / 600 != m_LastTenMinutes) {
                // Integer division cuts the time into ten-minute blocks. 599 s gives 0, the
                // starting value, and prints nothing; 600 s gives 1 and prints the first line. A
                // gap across several blocks still gives a single line.
                m_LastTenMinutes = m_Elapsed / 600;
                std::fprintf(stderr, "  logging: %s, %s elapsed, PV %s SP %s MV %s%%\n", PhaseName(m_Phase),
                             Clock(m_Elapsed).c_str(), FormatFixed(s.pv, 1).c_str(), FormatFixed(s.sp, 1).c_str(),
                             FormatFixed(s.mv, 1).c_str());
            }
            return;
        }
        // Real time, not the experiment's: with a time scale of 100 the samples come far faster,
        // and a limit in experiment time would not hold back the redraws.
        const std::int64_t now = RealClock().NowMs();
        if (now - m_LastDraw < 100) return;   // at most ten redraws a second
        m_LastDraw = now;
        std::string detail;
        const LoggingProgress& p = s.progress;
        if (p.phase == LOGGING_PHASE_AT) {
            detail = s.atRunning ? "AT running" : "AT ended";
        } else if (p.phase == LOGGING_PHASE_START) {
            // Milliseconds are cut to whole seconds: 45500 of 120000 ms in the band shows as "in
            // band 45/120 s". Outside the band the limits are shown instead, since the wait has no
            // known length.
            detail = p.outOfBand ? "waiting for PV in " + FormatFixed(p.bandLow, 1) + ".." + FormatFixed(p.bandHigh, 1)
                                 : "in band " + std::to_string(p.elapsedMs / 1000) + "/" +
                                       std::to_string(p.targetMs / 1000) + " s";
        } else if (p.phase == LOGGING_PHASE_RISING) {
            const std::string span = std::to_string(p.elapsedMs / 1000) + "/" + std::to_string(p.targetMs / 1000) + " s";
            switch (p.risingSubPhase) {
                case RISINNG_PHASE_ADJUST: detail = "baseline " + span; break;
                case RISINNG_PHASE_REFER_THERMO: detail = "SP stepped"; break;
                case RISINNG_PHASE_TIME_NUMBER: detail = "waiting for the 63 % point"; break;
                case RISINNG_PHASE_WATCHING: detail = "watching " + span; break;
                default: break;
            }
        }
        Draw("  logging: " + std::string(PhaseName(m_Phase)) + ", " + Clock(m_Elapsed) +
             " elapsed  PV " + FormatFixed(s.pv, 1) + " SP " + FormatFixed(s.sp, 1) + " MV " + FormatFixed(s.mv, 1) +
             "%  " + detail);
    }
    void OnProgress(TuningStep, int percent) override {
        if (m_Tty) {
            // On a terminal the percentage is redrawn at each report; the branch below prints only
            // when the quarter changes. Reports of 0, 10, 24 and 26 percent give quarters 0, 0, 0
            // and 1, so 0 and 26 are printed.
            Draw("  model: " + std::to_string(percent) + " %");
        } else if (percent / 25 != m_Quarter) {
            m_Quarter = percent / 25;
            std::fprintf(stderr, "  model: %d %%\n", percent);
        }
    }
    void OnMessage(int id) override {
        EndLine();
        // The warnings about the controller's state come with an English line.
        const std::string warning = SafetyWarning(id);
        // An id without such a warning is printed with its number and its text from the string
        // table.
        if (!warning.empty()) {
            std::fprintf(stderr, "  %s\n", warning.c_str());
        } else {
            std::fprintf(stderr, "  message %d: %s\n", id, TableText(id, "    ").c_str());
        }
    }
    void EndLine() {
        // The newline is written only while a redrawn line is open, so extra calls add no blank
        // lines.
        if (m_Open) std::fputs("\n", stderr);
        m_Open = false;
    }

private:
    void CheckReaders() {
        // Does nothing until a callback is set, and nothing more once a departed reader has been
        // reported.
        if (m_ReaderLeft || !m_OnReaderLeft) return;
        // Standard output is written only at the end, so both are watched.
        if (!ReaderLeft(STDERR_FILENO) && !ReaderLeft(STDOUT_FILENO)) return;
        // Set before the callback is called, so that a check made during it or after it does not
        // report again.
        m_ReaderLeft = true;
        m_OnReaderLeft("the reader of the output left (a closed pipe)");
    }

    void Draw(const std::string& text) {
        // Returns to the start of the line and erases it, so a shorter text leaves nothing of a
        // longer one behind. The flush is there because no newline ends the text.
        std::fprintf(stderr, "\r\033[K%s", text.c_str());
        std::fflush(stderr);
        m_Open = true;
    }

    bool m_Tty;
    // Atomic because the job stores the step while a stop request, which may come from the signal
    // thread, reads it.
    std::atomic<TuningStep> m_Step{TuningStep::kNone};
    std::function<void(const std::string&)> m_OnReaderLeft;
    bool m_ReaderLeft = false;
    bool m_Open = false;
    int m_Phase = LOGGING_PHASE_NONE;
    // Starts below 0 so that a first report of 0 percent counts as a new quarter and is printed.
    int m_Quarter = -1;
    std::int64_t m_FirstSample = -1;
    std::int64_t m_Elapsed = 0;          // experiment time of the last sample, s
    std::int64_t m_LastTenMinutes = 0;
    std::int64_t m_LastDraw = 0;
};

// A relative name, so the folder belongs to the current directory. It is built from local time to
// the second; jobs started within the same second would get the same name.
std::string DefaultFolder() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "tune-%Y%m%d-%H%M%S", &tm);
    return buf;
}

std::string ControllerJson(emu::CVirtualController& c) {
    const emu::ControllerSnapshot s = c.Snapshot();
    JsonWriter json;
    json.BeginObject()
        .Field("running", s.running)
        .Field("at_running", s.atRunning)
        .Field("write_enabled", s.writeEnabled)
        .Field("pv", s.pv)
        .Field("process_time", s.timeS);
    for (const auto& [name, variable, scale] :
         {std::tuple{"p", &q7r::kP, 10.0}, std::tuple{"i", &q7r::kI, 1.0}, std::tuple{"d", &q7r::kD, 1.0}}) {
        const std::optional<std::int32_t> raw = c.Variable(*variable);
        // The key is written before the value is known to exist, so p, i and d are present in the
        // object, with null for one that cannot be read.
        json.Key(name);
        if (raw) {
            json.Number(*raw / scale);
        } else {
            json.Null();
        }
    }
    json.EndObject();
    return json.Text();
}

// Prints a block for each part of the job that produced results, so a job stopped halfway still
// shows what it has. Model and units come from the global store, so it must be called after Run
// and before anything else changes that store.
void PrintOutcome(const TuningOutcome& out) {
    const CSettingData& s = *GetSettingData();
    const CProjectData& pd = *GetProjectData();
    if (out.modelRan && out.model && pd.GetDelta_t() > 0.0) {
        std::string codes;
        // Empty entries are skipped and the rest joined by blanks; with no code left the line
        // shows "-".
        for (const std::string& c : pd.GetE())
            if (!c.empty()) codes += (codes.empty() ? "" : " ") + c;
        std::printf("model: gain %s, time constant %s s, dead time %s s, mean error %s (limit %s), codes %s\n",
                    FormatFixed(pd.GetG(), 1).c_str(), FormatFixed(pd.GetF(), 0).c_str(),
                    FormatFixed(pd.GetD(), 0).c_str(), FormatFixed(pd.GetErr_Average(), 1).c_str(),
                    FormatFixed(pd.GetErr_Average_Limit(), 1).c_str(), codes.empty() ? "-" : codes.c_str());
    }
    if (out.base.ran) {
        std::printf("figures:\n%s", FiguresTable(out, s.GetTemp_Unit(), s.GetID_TIME_UNIT(),
                                                 pd.NowRun().GetConditions().ElectricPower)
                                        .c_str());
    }
    if (out.atRan && out.at.Ok) {
        const int d = s.GetID_TIME_UNIT() == 1 ? 1 : 0;
        std::printf("proposed PID: P %s  I %s  D %s", FormatFixed(out.at.P, 1).c_str(), FormatFixed(out.at.I, d).c_str(),
                    FormatFixed(out.at.D, d).c_str());
        // Three outcomes are kept apart: written, asked for but refused with a reason, and not
        // asked for.
        if (out.written) {
            std::printf(" (written to the controller)\n");
        } else if (out.writeAsked) {
            std::printf(" (not written: %s)\n", out.writeRefusal.c_str());
        } else {
            std::printf(" (not written; --write writes them to the controller)\n");
        }
    }
    if (out.logged) {
        std::printf("logged: %ld AT samples, %ld step-response samples\n", out.logging.atRecords,
                    out.logging.dataRecords);
    }
}

// Settles the options first, then sets up the stop handling, opens the line, runs the job and
// reports. Usage errors return before the line is opened or the job's folder is handed on. After
// the run the results go to standard output and the remarks to standard error, and the exit status
// is worked out last.
int RunTune(const std::vector<std::string>& argv) {
    Args args(argv,
              {{"--port", 1},
               {"--dir", 1},
               {"--prefix", 1},
               {"--sp-at", 1},
               {"--sp-start", 1},
               {"--sp-rising", 1},
               {"--time-scale", 1},
               {"--process", 1},
               {"--trace", 1}},
              {"--virtual", "--no-at", "--write", "--json"});
    // The numbers are read before Ok() is asked, so one check can report a malformed number
    // together with the other argument errors.
    std::optional<double> spAt = args.GetDouble("--sp-at");
    std::optional<double> spStart = args.GetDouble("--sp-start");
    std::optional<double> spRising = args.GetDouble("--sp-rising");
    const std::optional<double> scale = args.GetDouble("--time-scale");
    if (!args.Ok()) return Usage(args.Error());
    if (!args.Positionals().empty()) return Usage("unexpected argument " + args.Positionals().front());
    const bool virtualController = args.Has("--virtual");
    const std::optional<std::string> port = args.Get("--port");
    // The two sides are equal when both options were given (true, true) or neither was (false,
    // false); both cases are refused.
    if (virtualController == port.has_value()) return Usage("give either --port PATH or --virtual");
    const bool withAt = !args.Has("--no-at");
    // The AT set point gets a default only when the AT runs. Filled in regardless, it would make
    // --no-at fail the check below that forbids --sp-at without the AT.
    if (virtualController) {
        // The default oven's experiment; the user may change any of it.
        if (!spAt && withAt) spAt = kVirtualSpAt;
        if (!spStart) spStart = kVirtualSpStart;
        if (!spRising) spRising = kVirtualSpRising;
    }
    // Comes after the virtual defaults are filled in, so only a job on a real port can fail here.
    if (!spStart || !spRising) return Usage("--sp-start and --sp-rising are required with --port");
    if (withAt && !spAt) return Usage("--sp-at is required unless --no-at is given");
    if (!withAt && spAt) return Usage("--sp-at goes with the AT; drop it or --no-at");
    if (*spRising == 0.0) return Usage("--sp-rising must not be 0");
    const double factor = scale.value_or(virtualController ? kVirtualScale : 1.0);
    // Written as a negated range so that a value that is not a number, for which both comparisons
    // are false, is refused as well.
    if (!(factor > 0.0 && factor <= 10000.0)) return Usage("--time-scale must lie above 0 and at most 10000");
    emu::ProcessParams process;
    if (auto text = args.Get("--process")) {
        if (!virtualController) return Usage("--process goes with --virtual");
        std::string error;
        if (!emu::ParseProcessText(*text, process, error)) return Usage("--process: " + error);
    }
    if (virtualController) {
        // The experiment must be able to end on the simulated oven.
        std::vector<std::pair<std::string, double>> setPoints = {{"--sp-start", *spStart},
                                                                 {"--sp-rising", *spRising}};
        // The AT set point is checked only if the AT will use it, and goes first to follow the
        // order of the experiment.
        if (withAt) setPoints.insert(setPoints.begin(), {"--sp-at", *spAt});
        std::string why;
        // By the rule given in kDetails, the default oven with a gain of 300 and an ambient of 25
        // holds 25 + 15 to 25 + 285, that is 40 to 310 degC, so the default set points 150 and 200
        // lie well inside.
        if (!CheckVirtualOven({process.gain, process.timeConstant, process.deadTime, process.ambient}, setPoints,
                              why))
            return Usage("the virtual oven: " + why);
    }
    const std::string prefix = args.Get("--prefix").value_or("PJ1");
    std::string why;
    if (!project::IsUsableProjectPrefix(prefix, &why)) return Usage("--prefix " + why);
    const std::string dir = args.Get("--dir").value_or(DefaultFolder());
    if (dir.empty()) return Usage("--dir must not be empty");
    if (auto trace = args.Get("--trace")) DebugTraceOpen(*trace);

    // The model and AT constants of the application configuration, when the
    // program has one beside it (else the built-in defaults), and its language.
    if (!CElse().LoadAppConfig()) {
        // Neither a missing configuration nor an unusable language ends the job. The language is
        // tried only once the configuration has been loaded, since it is chosen there.
        std::fprintf(stderr, "%s: no Else.csv beside the program: built-in constants in use\n", kName);
    } else if (std::string error; !UseConfiguredLanguage(&error)) {
        std::fprintf(stderr, "%s: %s: built-in texts in use\n", kName, error.c_str());
    }

    // Ctrl-C (also SIGTERM, SIGHUP, SIGQUIT) is taken by one thread from here on:
    // blocked before the first other thread (the virtual controller's)
    // exists, so that no thread can take the signal with its default action.
    // A reader of the output that leaves stops the job the same way. What a
    // stop does depends on the step: an exchange with the controller is
    // finished first, a logging run stops the safe way.
    std::mutex stopLock;
    // Guarded by stopLock, and not null only from just before Run until just after it.
    CTuningJob* running = nullptr;
    // Remembers a stop that comes before the job exists; it is passed on when the job is published
    // below.
    bool stopEarly = false;
    // Affects only the wording: a repeated request is reported with "again" and still passed on.
    bool stopAsked = false;
    CProgressLine progress;
    // The common path for signals and departed readers. It holds stopLock throughout, so the job
    // cannot be withdrawn between the test of the pointer and the call to RequestStop.
    const auto requestStop = [&](const std::string& cause) {
        std::lock_guard<std::mutex> lock(stopLock);
        const TuningStep step = progress.Step();
        const char* what = step == TuningStep::kSettings
                               ? "the settings read under way is finished first, then the job stops"
                           : step == TuningStep::kLogging
                               ? "stopping the logging run safely (STOP, AT cancel, write enable as found)"
                           : step == TuningStep::kWrite
                               ? "the write to the controller under way is finished first (it is never cut short)"
                           : step == TuningStep::kSave ? "the project is being saved; the job ends after it"
                                                       : "stopping the job at the next step";
        std::fprintf(stderr, "\n%s: %s%s: %s\n", kName, cause.c_str(), stopAsked ? " again" : "", what);
        stopAsked = true;
        if (running != nullptr) {
            running->RequestStop();
        } else {
            stopEarly = true;
        }
    };
    // Declared after the lock, the flags and the progress line that its callback uses, and so
    // destroyed before them.
    CStopSignals signals([&](int signal) { requestStop("signal " + std::to_string(signal)); });
    progress.WatchReaders(requestStop);

    LineOptions lineOptions;
    lineOptions.kind = virtualController ? LineOptions::Kind::kVirtualController : LineOptions::Kind::kSerialPort;
    lineOptions.devicePath = port.value_or("");
    lineOptions.timeScale = factor;
    lineOptions.process = process;
    std::string lineError;
    const std::unique_ptr<CControllerLine> line = CControllerLine::Open(lineOptions, &lineError);
    // Without a line there is no controller to talk to, so the command ends before a job is
    // created.
    if (!line) {
        std::fprintf(stderr, "%s: %s\n", kName, lineError.c_str());
        return 1;
    }
    if (virtualController) {
        std::fprintf(stderr, "%s (oven: %s degC at 100 %%, T %s s, L %s s; %s x real time)\n",
                     line->Description().c_str(), FormatFixed(process.gain, 0).c_str(),
                     FormatFixed(process.timeConstant, 0).c_str(), FormatFixed(process.deadTime, 0).c_str(),
                     FormatFixed(factor, 0).c_str());
    }

    TuningOptions options;
    options.dir = dir;
    options.prefix = prefix;
    options.withAt = withAt;
    // The 0.0 is only a filler for a job without the AT; withAt tells the job which case it has.
    options.spAt = spAt.value_or(0.0);
    options.spStart = *spStart;
    options.spRising = *spRising;
    options.write = args.Has("--write");
    CTuningJob job(options, *line, &progress);
    std::fprintf(stderr, "tuning job into %s (Ctrl-C stops it safely)\n", dir.c_str());
    {
        // The pointer is published and the early stop looked up under one lock. A request made
        // before this is found in stopEarly, and one made after it reaches the job directly, so
        // none is lost in between.
        std::lock_guard<std::mutex> lock(stopLock);
        running = &job;
        if (stopEarly) job.RequestStop();
    }
    // Must run without stopLock: the progress line can call requestStop from inside the job, and a
    // lock held here would then block for good.
    const TuningOutcome out = job.Run();
    {
        std::lock_guard<std::mutex> lock(stopLock);
        // The job is declared after the signal handling and is therefore destroyed first. A signal
        // that comes after this point must find null and not a pointer to a job that is gone.
        running = nullptr;
    }
    progress.EndLine();

    // Stays empty when the line has no virtual controller behind it.
    std::string controllerJson;
    if (emu::CVirtualController* controller = line->Virtual()) {
        controllerJson = ControllerJson(*controller);
        const emu::ControllerSnapshot snap = controller->Snapshot();
        std::fprintf(stderr, "virtual controller left %s, AT %s, write enable %s\n",
                     snap.running ? "RUNNING" : "stopped", snap.atRunning ? "RUNNING" : "not running",
                     snap.writeEnabled ? "on" : "off");
    }

    if (args.Has("--json")) {
        std::printf("%s\n", TuningJson(out, line->IsVirtual() ? "virtual_controller" : "", controllerJson).c_str());
    } else {
        if (!out.controllerModel.empty()) std::printf("controller: %s\n", out.controllerModel.c_str());
        PrintOutcome(out);
        if (!out.projectPath.empty()) std::printf("project: %s\n", out.projectPath.c_str());
        if (!out.chartPath.empty()) std::printf("chart:   %s\n", out.chartPath.c_str());
    }
    // Forces the buffered text out now, so that a closed pipe or a full disk is noticed while the
    // exit status can still reflect it.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        std::fprintf(stderr, "%s: the results could not be written to standard output%s\n", kName,
                     out.projectPath.empty() ? "" : ("; the project is saved as " + out.projectPath).c_str());
    const bool outputLost = std::ferror(stdout) != 0;

    // What the logging run's stop did to the controller: a safety command
    // that failed or is not confirmed makes the job a failure.
    bool unsafe = false;
    // A run that did not start has no stop to report on. For the others the line is printed
    // whether or not the stop succeeded, on standard error so that JSON output stays intact.
    if (out.logged && out.logging.end != LoggingRunResult::kNotStarted) {
        const SafeStopState safe = SafeStopFromReport(out.logging.safeStop, out.logging.messages, true);
        unsafe = SafeStopFailed(safe);
        std::fprintf(stderr, "%s%s\n", unsafe ? "varnex-cli tune: " : "", SafeStopLine(safe).c_str());
    }
    // Failure is the starting value, so an end that the switch does not handle counts as failed.
    int status = 1;
    switch (out.end) {
        case TuningOutcome::kCompleted:
            // A job can complete although a stop was requested. It keeps status 0, and the message
            // tells what became of the write, which is what the user needs to know about the
            // controller.
            if (job.StopRequested()) {
                // The stop came while the last steps ran; they are never cut short.
                std::fprintf(stderr, "%s: the stop came during the job's last steps, which were finished: %s\n",
                             kName,
                             out.written       ? "the proposed PID was written to the controller"
                             : out.writeAsked ? ("the proposed PID was not written: " + out.writeRefusal).c_str()
                                              : "nothing was written to the controller");
            }
            status = 0;
            break;
        case TuningOutcome::kStopped:
            std::fprintf(stderr, "%s: stopped during %s\n", kName, StepName(out.lastStep));
            status = kExitStopped;
            break;
        case TuningOutcome::kFailed:
            std::fprintf(stderr, "%s: %s: %s\n", kName, StepName(out.lastStep), out.error.c_str());
            status = 1;
            break;
    }
    // An unconfirmed stop outranks the rest and turns both 0 and 3 into 1. Lost output changes
    // only a 0, so a stopped job whose reader has left still ends with 3.
    if (unsafe || (outputLost && status == 0)) status = 1;
    return status;
}

// Repeats by hand values set in the code above: the scale of 100, the set points 150, 150 and 200,
// the prefix PJ1 and the exit statuses. A change there has to be made here too.
const char* const kDetails =
    "Options:\n"
    "  --port PATH        the controller's serial device, or\n"
    "  --virtual          the virtual controller in-process, with a simulated oven\n"
    "                     (300 degC at 100 % MV, T 1800 s, L 30 s, ambient 25 degC)\n"
    "  --dir DIR          the job's folder (created; default ./tune-DATE-TIME); it must\n"
    "                     not yet hold files of the prefix\n"
    "  --prefix P         project name: DIR/P.tcs, DIR/P_<file>.csv, DIR/P_chart.svg (default PJ1)\n"
    "  --sp-at X          AT set point (not with --no-at)\n"
    "  --sp-start X       set point to settle at before the step\n"
    "  --sp-rising X      set point of the step (not 0)\n"
    "                     required with --port; with --virtual 150, 150 and 200\n"
    "  --no-at            no auto-tuning first: the logged PID is the controller's own\n"
    "  --write            write the proposed PID to the controller (only when its\n"
    "                     simulation settles)\n"
    "  --time-scale N     N times faster than real time: the virtual controller's speed\n"
    "                     (default 100: about a minute for the whole job), or that of\n"
    "                     an external emulator (varnex-cli emulate --speed N); the\n"
    "                     line's time-outs and the controller's pauses stay real on a port\n"
    "  --process K,T,L,A  the virtual oven: gain degC at 100 % (above 0), time constant\n"
    "                     s (1..36000), dead time s (0..3600), ambient degC; the set\n"
    "                     points must lie within what it can hold (ambient + 5..95 %\n"
    "                     of the gain, at least 2 degC from either end)\n"
    "  --json             print one JSON object (progress stays on stderr)\n"
    "  --trace FILE       write the diagnostic trace to FILE\n\n"
    "Set points are in the controller's unit, whole numbers or tenths by its input type.\n"
    "Ctrl-C (also SIGTERM, SIGHUP, SIGQUIT) or a reader of the output that leaves stops\n"
    "the job at any point: a logging run is stopped with STOP, AT cancel and write enable\n"
    "as found; a settings read or a write under way is finished first; what was logged is\n"
    "kept and saved as the project. The end tells which safety commands the controller\n"
    "acknowledged.\n"
    "Exit status: 0 completed, 3 stopped, 1 failed (also when the controller could not be\n"
    "confirmed safe), 2 bad usage.\n";

// Unlike the other commands here, this one passes a fifth value, the long option text.
const CommandRegistration kRegistration({
    "tune",
    "tune --port PATH|--virtual [--dir DIR] [--prefix P] [--sp-at X --sp-start X --sp-rising X] [--no-at] "
    "[--time-scale N] [--write] [--json] [--process K,T,L,A] [--trace FILE]",
    "The whole tuning job: settings, logging, model, simulations, auto-tuning, project and chart.",
    RunTune,
    kDetails,
});

}  // namespace
}  // namespace varnex::cli
