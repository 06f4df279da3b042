// varnex-cli log: runs a whole logging experiment on the controller, as the
// logging page's START does: optionally the controller's AT at SP_AT, then
// settling at SP_Start, the step to SP_Rising and the watched response. The
// AT phase goes to <prefix>_Log_AT.csv and the rising phase to
// <prefix>_Log_data.csv in the given folder. Prints one line per phase
// change and one per sample; Ctrl-C (SIGINT, also SIGTERM, SIGHUP, SIGQUIT)
// and a closed standard output stop the run the way the page's STOP does:
// controller to STOP, AT off, write enable as found, files complete.
// The end tells which of those the controller acknowledged.


#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/Messages.h"
#include "cli/RunEnd.h"
#include "comm/ComService.h"
#include "files/FileCSV.h"
#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "comm/line/ControllerLine.h"
#include "files/project/ProjectPaths.h"
#include "logging/LoggingRules.h"
#include "logging/LoggingSession.h"
#include "platform/Clock.h"
#include "platform/StopSignals.h"
#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"
#include "store/ValueTable.h"
#include "tuning/SettingsStep.h"

namespace varnex::cli {
namespace {

// Runs one logging experiment from checked options and turns its outcome into text and an exit
// status. RunLog reads the controller's settings, fills the settings store, which is how the set
// points and the folder reach the session, and then blocks in CLoggingSession::Run while CPrinter
// prints the notifications. Stop requests come from the signal handler object and from CPrinter
// when its reader is gone; both go through one lambda guarded by a mutex. Set points can be
// checked only once the input type is known, and earlier logs are removed only after those checks.
// Failures found after the run raise the status to 1.
constexpr const char* kName = "varnex-cli log";
// Exit status of a run stopped by the user (or a signal) before its end.
constexpr int kExitStopped = 3;

int Usage(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kName, text.c_str());
    return 2;
}

// For failures of the environment or the controller, status 1, as opposed to the 2 of Usage for
// wrong options.
int Fail(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kName, text.c_str());
    return 1;
}

// The names are at most eight characters long, which the %-8s column of the sample lines counts
// on. An unknown phase gives "?", so the result can go straight to printf.
const char* PhaseName(int phase) {
    switch (phase) {
        case LOGGING_PHASE_NONE: return "prepared";
        case LOGGING_PHASE_AT: return "AT";
        case LOGGING_PHASE_START: return "settling";
        case LOGGING_PHASE_RISING: return "rising";
        case LOGGING_PHASE_STOP: return "stopped";
        case LOGGING_PHASE_EXIT: return "end";
        default: return "?";
    }
}

std::string Number(double v, int decimals) { return FormatFixed(v, decimals); }

// Prints the run's notifications (called on the main thread by the session).
// A standard output whose reader has gone (a closed pipe) is reported once
// through `onReaderLeft`.
class CPrinter : public ILoggingObserver {
public:
    // decimals applies to PV and SP only; the callback may be empty, which Flush tests before
    // calling it.
    CPrinter(int decimals, std::function<void()> onReaderLeft)
        : m_Decimals(decimals), m_OnReaderLeft(std::move(onReaderLeft)) {}

    // RunLog asks this after the run to decide whether its closing lines go to standard output or
    // standard error.
    bool OutputLost() const { return m_OutputLost; }

    // Flushed at once, because standard output is usually block-buffered when it is a pipe.
    // Without that a reader would see the phase late, and a closed pipe would go unnoticed for as
    // long.
    void OnLoggingPhase(int phase) override {
        std::printf("phase %d %s\n", phase, PhaseName(phase));
        Flush();
    }
    // Only reports; it asks for no stop, so ending the run after a failed write is left to the
    // session.
    void OnLoggingError(int code) override {
        std::fprintf(stderr, "%s: a set-point write failed: result %d (%s); ending the run\n", kName, code,
                     ComResultText(code).c_str());
    }
    // Messages for which SafetyWarning has a text are shown in those words. The others get their
    // number and the table text, indented by four blanks.
    void OnLoggingMessage(int id) override {
        const std::string warning = SafetyWarning(id);
        std::fprintf(stderr, "%s: %s\n", kName,
                     warning.empty() ? ("message " + std::to_string(id) + ": " + TableText(id, "    ")).c_str()
                                     : warning.c_str());
    }
    void OnLoggingWriteEvent(const LogWriteEvent& e) override {
        const char* log = e.atLog ? "AT log" : "data log";
        // Each kind uses its own fields of the event: the error for a failed or lost write, the
        // second path only for samples saved elsewhere. There is no default branch, so a newly
        // added kind would print nothing until it gets a case.
        switch (e.kind) {
            case LogWriteEvent::kFailed:
                std::fprintf(stderr,
                             "%s: cannot write the %s %s: %s; its samples are kept in memory and written when the "
                             "file can be written again\n",
                             kName, log, e.path.c_str(), e.error.c_str());
                break;
            case LogWriteEvent::kRecovered:
                std::fprintf(stderr, "%s: the %s %s can be written again; %ld held sample(s) written in order\n",
                             kName, log, e.path.c_str(), e.records);
                break;
            case LogWriteEvent::kSaved:
                std::fprintf(stderr, "%s: %ld sample(s) that could not be written to the %s %s were saved in %s\n",
                             kName, e.records, log, e.path.c_str(), e.savedPath.c_str());
                break;
            case LogWriteEvent::kLost:
                std::fprintf(stderr,
                             "%s: %ld sample(s) of the %s %s could not be saved anywhere (%s); they are only in the "
                             "sample lines printed above\n",
                             kName, e.records, log, e.path.c_str(), e.error.c_str());
                break;
        }
    }
    void OnLoggingSample(const LoggingSample& s) override {
        // Cuts the log time to its first eight characters; substr accepts a shorter text as well.
        const std::string time = logging::FormatLogTime(s.localTime).substr(0, 8);
        // A sample that was not read afresh is still printed, marked as a repeat, so a gap in the
        // communication doesn't look like a steady value. MV has one decimal whatever the input
        // type.
        std::printf("%s %-8s PV %s SP %s MV %s%%%s  %s\n", time.c_str(), PhaseName(s.phase),
                    Number(s.pv, m_Decimals).c_str(), Number(s.sp, m_Decimals).c_str(), Number(s.mv, 1).c_str(),
                    s.fresh ? "" : " (read failed: last values repeated)", Progress(s).c_str());
        Flush();
    }

private:
    // Integer division drops the fraction: 61999 ms shows as 61, so a counter reaches its target
    // only when the full second has passed.
    std::string Seconds(std::int64_t ms) const { return std::to_string(ms / 1000); }

    // Goes by the phase inside the progress record, whereas the name at the start of the line
    // comes from the sample's own phase. Phases without a measure of progress give an empty text.
    std::string Progress(const LoggingSample& s) const {
        const LoggingProgress& p = s.progress;
        switch (p.phase) {
            case LOGGING_PHASE_AT:
                return s.atRunning ? "[AT running]" : "[AT ended]";
            case LOGGING_PHASE_START:
                // Outside the band there is no time worth counting, so the limits are shown
                // instead. Inside it, an elapsed time of 61500 ms with a target of 300000 ms reads
                // "[settling: in band 61/300 s]".
                if (p.outOfBand)
                    return "[settling: waiting for PV in " + Number(p.bandLow, 1) + ".." + Number(p.bandHigh, 1) +
                           "]";
                return "[settling: in band " + Seconds(p.elapsedMs) + "/" + Seconds(p.targetMs) + " s]";
            case LOGGING_PHASE_RISING:
                switch (p.risingSubPhase) {
                    case RISINNG_PHASE_ADJUST:
                        return "[baseline " + Seconds(p.elapsedMs) + "/" + Seconds(p.targetMs) + " s]";
                    case RISINNG_PHASE_REFER_THERMO:
                        return "[SP stepped]";
                    // A first-order response has covered 1 - 1/e, about 63 %, of its step after
                    // one time constant. The time shown has no target beside it, since this wait
                    // ends on a value.
                    case RISINNG_PHASE_TIME_NUMBER:
                        return "[waiting for the 63 % point " + Number(p.referThermo, 1) + ", " +
                               Seconds(p.elapsedMs) + " s]";
                    case RISINNG_PHASE_WATCHING:
                        return "[watching " + Seconds(p.elapsedMs) + "/" + Seconds(p.targetMs) + " s]";
                    default:
                        return "";
                }
            default:
                return "";
        }
    }

    // Once the reader is lost this returns at once, so the callback fires a single time. Only
    // EPIPE counts; another output error, such as a full disk, does not stop the run. EPIPE can be
    // seen here only if SIGPIPE is ignored or handled, as its default action ends the process.
    void Flush() {
        if (m_OutputLost) return;
        if (std::fflush(stdout) == 0 || errno != EPIPE) return;
        // Set before the callback, so that a notification arriving while the stop is being
        // requested cannot start a second one.
        m_OutputLost = true;
        if (m_OnReaderLeft) m_OnReaderLeft();
    }

    int m_Decimals;
    std::function<void()> m_OnReaderLeft;
    bool m_OutputLost = false;
};

// Works in stages that must keep their order: options, stop handling, folder, controller settings,
// set-point checks, store, removal of old logs, run, report. Up to the run each refusal returns
// directly; afterwards the status is collected, so that all remaining facts still get printed.
int RunLog(const std::vector<std::string>& argv) {
    Args args(argv,
              {{"--port", 1},
               {"--dir", 1},
               {"--prefix", 1},
               {"--sp-at", 1},
               {"--sp-start", 1},
               {"--sp-rising", 1},
               {"--interval", 1},
               {"--time-scale", 1},
               {"--trace", 1}},
              {"--no-at", "--no-stop", "--overwrite"});
    // The numbers are converted first because a malformed one is recorded in args only at that
    // moment; the single test of args.Ok() below then covers them all.
    const std::optional<double> spAt = args.GetDouble("--sp-at");
    const std::optional<double> spStart = args.GetDouble("--sp-start");
    const std::optional<double> spRising = args.GetDouble("--sp-rising");
    const std::optional<long long> interval = args.GetInt("--interval");
    const std::optional<double> scale = args.GetDouble("--time-scale");
    if (!args.Ok()) return Usage(args.Error());
    if (!args.Positionals().empty()) return Usage("unexpected argument " + args.Positionals().front());
    const bool withAt = !args.Has("--no-at");
    const std::optional<std::string> dir = args.Get("--dir");
    const std::optional<std::string> prefix = args.Get("--prefix");
    if (!dir || dir->empty()) return Usage("--dir FOLDER is required");
    if (!prefix) return Usage("--prefix NAME is required");
    std::string why;
    if (!project::IsUsableProjectPrefix(*prefix, &why)) return Usage("--prefix " + why);
    if (!spStart || !spRising) return Usage("--sp-start and --sp-rising are required");
    if (withAt && !spAt) return Usage("--sp-at is required unless --no-at is given");
    if (interval && (*interval < 1 || *interval > 100)) return Usage("--interval must be 1..100 seconds");
    // Written as a negated range so that NaN is refused too: each comparison with NaN is false,
    // and the reversed form "<= 0 or > 10000" would let it through.
    if (scale && !(*scale > 0.0 && *scale <= 10000.0)) return Usage("--time-scale must lie above 0 and at most 10000");
    if (*spRising == 0.0) return Usage("--sp-rising must not be 0");
    // Opened only after the checks above, so most usage errors leave no trace file behind.
    if (auto trace = args.Get("--trace")) DebugTraceOpen(*trace);
    // The application configuration's language for the table texts.
    if (CElse().LoadAppConfig()) UseConfiguredLanguage();

    // Ctrl-C, SIGTERM, SIGHUP and SIGQUIT are taken by one thread from here
    // on (before any other thread exists): before the run they end the
    // command without a change to the controller, during the run they stop
    // it the safe way, and a second one changes nothing of that.
    std::mutex stopLock;
    // Points to the session only around its Run call and is null before and after. Read and
    // written under stopLock, because a signal may arrive on another thread at any time.
    CLoggingSession* running = nullptr;
    bool stopAsked = false;
    // Called from the signal side and, when the output closes, from inside a notification on the
    // main thread. RequestStop runs with the lock held, so RunLog cannot clear the pointer or
    // destroy the session meanwhile. The mutex is not recursive: RequestStop must not lead back
    // into this lambda on the same thread.
    const auto requestStop = [&](const std::string& cause) {
        std::lock_guard<std::mutex> lock(stopLock);
        if (stopAsked) {
            std::fprintf(stderr, "%s: %s again: the safe stop is under way; let it end\n", kName, cause.c_str());
        } else {
            std::fprintf(stderr, "%s: %s: stopping the run safely (STOP, AT cancel, write enable as found)\n",
                         kName, cause.c_str());
        }
        stopAsked = true;
        // Without a session the request is only remembered in stopAsked; stoppedEarly and the
        // start of the run look at it later.
        if (running != nullptr) running->RequestStop();
    };
    const auto stoppedEarly = [&] {
        std::lock_guard<std::mutex> lock(stopLock);
        return stopAsked;
    };
    // Declared after the mutex, the flag and the lambda that its handler refers to, and so
    // destroyed before them. Moving it further up would leave the handler with references to
    // objects already gone.
    CStopSignals signals([&](int signal) { requestStop("signal " + std::to_string(signal)); });

    std::error_code ec;
    // Its error code is not examined, since an existing folder is no failure; whether there is a
    // folder afterwards is what decides.
    std::filesystem::create_directories(*dir, ec);
    if (!std::filesystem::is_directory(*dir, ec)) return Fail("cannot create the folder " + *dir);
    // An earlier run's logs of the same prefix are kept unless the user says
    // otherwise: refused before the controller is touched.
    const std::vector<std::string> logPaths = {MakeProjectFilePath(*dir, *prefix, CLog_AT::kFileName),
                                               MakeProjectFilePath(*dir, *prefix, CLog_AT::kDataFileName)};
    std::vector<std::string> earlier;
    // symlink_status looks at the link itself, so a link whose target is missing also counts as an
    // earlier log and is not silently written through.
    for (const std::string& path : logPaths)
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) earlier.push_back(path);
    const bool overwrite = args.Has("--overwrite");
    if (!earlier.empty() && !overwrite) {
        std::string list;
        for (const std::string& path : earlier) list += (list.empty() ? "" : ", ") + path;
        return Fail("the folder already holds logs of the prefix " + *prefix + " (" + list +
                    "): choose another --prefix or --dir, or give --overwrite to replace them");
    }

    const double factor = scale.value_or(1.0);
    LineOptions lineOptions;
    // An empty path stands for "no --port given" and leaves the choice of the port to the line.
    lineOptions.devicePath = args.Get("--port").value_or("");
    lineOptions.timeScale = factor;
    std::string lineError;
    // The line supplies the session with its clock and its service factory, so it has to outlive
    // the session; being declared earlier in the function, it does.
    const std::unique_ptr<CControllerLine> line = CControllerLine::Open(lineOptions, &lineError);
    if (!line) return Usage(lineError);

    // The controller is identified afresh and its input type, unit and time
    // unit are read, as the settings page does before logging.
    CSettingData* s = GetSettingData();
    s->SetTC_Type("");
    // These calls return 0 for success, so the body of the if runs only for an error, with the
    // code still in scope for the message.
    if (const int rc = line->SelectPort())
        return Fail("no serial port to use: result " + std::to_string(rc) + " (" + ComResultText(rc) + ")");
    SettingsRecord settings;
    {
        // The block ends the life of this service before the session makes its own from the line's
        // factory.
        std::unique_ptr<CComService> service = line->MakeService();
        if (const int rc = service->LoadSettings(settings))
            return Fail("reading the controller's settings failed: result " + std::to_string(rc) + " (" +
                        ComResultText(rc) + ")");
    }
    // Honours a stop that was requested while the folder, the port or the settings were being
    // dealt with. One that comes later is caught when the session is made known to requestStop.
    if (stoppedEarly()) {
        std::printf("stopped before the run: nothing was changed on the controller\n");
        return kExitStopped;
    }
    // A refusal here is a failure and not bad usage, because the three values come from the
    // controller and not from the command line.
    if (!s->SetSensor_Type(settings.Sensor_Type) || !s->SetTemp_Unit(settings.Temp_Unit) ||
        !s->SetID_TIME_UNIT(settings.ID_TIME_UNIT))
        return Fail("the controller's input type, unit or time unit is not one this tool handles (input type " +
                    std::to_string(settings.Sensor_Type) + ")");
    const bool decimal = IsDecimalType(settings.Sensor_Type);
    // Tested on its own so that an input type without limits gets a clear message, instead of
    // being blamed on one of the set points below.
    if (!GetSetPointLimits(settings.Sensor_Type, settings.Temp_Unit))
        return Fail("input type " + std::to_string(settings.Sensor_Type) + " has no set-point range");
    const char* unit = settings.Temp_Unit == 1 ? "degF" : "degC";
    // With --no-at a given --sp-at is dropped here, so it is neither checked nor able to refuse
    // the run.
    const std::vector<std::pair<const char*, std::optional<double>>> setPoints = {
        {"--sp-at", withAt ? spAt : std::nullopt}, {"--sp-start", spStart}, {"--sp-rising", spRising}};
    for (const auto& [name, value] : setPoints) {
        if (!value) continue;
        // This check can't move up to the other options: what is allowed depends on the input type
        // and unit just read. A refusal gives status 2, as the number is the user's.
        const std::string refusal = tuning::SetPointRefusal(name, *value, settings.Sensor_Type, settings.Temp_Unit);
        if (!refusal.empty()) return Usage(refusal);
    }

    // The session is constructed with a clock, a factory and an observer only, so folder, prefix,
    // interval and set points have to be in the store before it runs.
    s->SetWorkFolder(*dir);
    s->SetProjectPrefix(*prefix);
    if (!s->SetLogInterval(static_cast<int>(interval.value_or(1)))) return Usage("--interval out of range");
    s->SetATDataFlg(withAt);
    // Without AT a plain 0 is stored, and the flag set just above tells that it is not a set point
    // to use.
    s->SetSP_AT(withAt ? *spAt : 0.0);
    s->SetSP_Start(*spStart);
    s->SetSP_Rising(*spRising);
    // Read back after the run as well, to judge whether a completed run should have sent a STOP.
    s->SetStopControl(!args.Has("--no-stop"));

    const int decimals = decimal ? 1 : 0;
    std::printf("controller %s, input type %d (%s), I/D time unit %s\n", s->GetTC_Type().c_str(),
                settings.Sensor_Type, unit, settings.ID_TIME_UNIT ? "0.1 s" : "1 s");
    std::printf("experiment: %sSP_Start %s, SP_Rising %s %s, every %d s%s; controller %s at the end%s\n",
                withAt ? ("AT at " + Number(*spAt, decimals) + ", ").c_str() : "", Number(*spStart, decimals).c_str(),
                Number(*spRising, decimals).c_str(), unit, s->GetLogInterval(),
                factor != 1.0 ? (", " + Number(factor, 2) + " x faster than real time").c_str() : "",
                s->GetStopControl() ? "stopped" : "left running", "; Ctrl-C stops the run");
    std::fflush(stdout);

    // --overwrite: both earlier logs go, so that the folder never holds the
    // AT log of one run beside the data log of another.
    for (const std::string& path : earlier) {
        // remove returns false without an error when the file has vanished in the meantime, and
        // that is accepted. The list can hold entries here only with --overwrite, since the run
        // was refused earlier otherwise.
        if (!std::filesystem::remove(path, ec) && ec)
            return Fail("cannot remove the earlier log " + path + ": " + ec.message());
        std::printf("earlier log removed: %s\n", path.c_str());
    }

    CPrinter printer(decimals, [&] { requestStop("standard output was closed (its reader left)"); });
    // The session keeps the printer's address for its notifications, so the printer is declared
    // first and outlives it.
    CLoggingSession session(line->Clock(), line->ServiceFactory(), &printer);
    {
        // Publishing the pointer and looking at stopAsked under one lock closes the gap: a signal
        // is either seen here or finds the pointer set and stops the session itself.
        std::lock_guard<std::mutex> lock(stopLock);
        running = &session;
        // A stop asked for just now ends the run as soon as it has started.
        if (stopAsked) session.RequestStop();
    }
    const LoggingRunResult r = session.Run();
    {
        // Waits for a requestStop in progress and then withdraws the pointer, so a signal during
        // the final report no longer reaches the session.
        std::lock_guard<std::mutex> lock(stopLock);
        running = nullptr;
    }
    // With the reader of standard output gone, what follows goes to standard error.
    std::FILE* out = printer.OutputLost() ? stderr : stdout;

    // Set by the way the run ended and from then on only raised to 1: a stopped run with status 3
    // becomes 1 if the stop, a record or a file failed.
    int status = 0;
    switch (r.end) {
        case LoggingRunResult::kNotStarted: {
            // Chooses the table text by result code: -11 and -13 give 13006, -12 gives 18001, any
            // other code 13000. Line breaks in the text are turned into blanks to keep it on one
            // line.
            const int msg = (r.code == -11 || r.code == -13) ? 13006 : r.code == -12 ? 18001 : 13000;
            std::string text = LoadString(msg);
            std::replace(text.begin(), text.end(), '\n', ' ');
            std::fprintf(stderr, "%s: %s failed: result %d (%s)\n  %s\n", kName,
                         r.preFailed ? "preparing the run" : "starting the run", r.code, ComResultText(r.code).c_str(),
                         text.c_str());
            status = 1;
            break;
        }
        case LoggingRunResult::kCompleted:
            std::fprintf(out, "run completed\n");
            break;
        case LoggingRunResult::kStopped:
            std::fprintf(out, "run stopped in phase %d (%s)\n", r.lastPhase, PhaseName(r.lastPhase));
            status = kExitStopped;
            break;
        case LoggingRunResult::kError:
            std::fprintf(stderr, "%s: run ended by an error: result %d (%s)\n", kName, r.errorCode,
                         ComResultText(r.errorCode).c_str());
            status = 1;
            break;
    }
    // What the stop did to the controller, as far as it is known; a safety
    // command that failed or is not confirmed makes the run a failure.
    if (r.end != LoggingRunResult::kNotStarted || !r.messages.empty()) {
        // Only a run that completed under --no-stop is expected to have sent no STOP. A run that
        // was stopped or ended by an error counts as having sent one, whatever the option said.
        const bool stopSent = r.end != LoggingRunResult::kCompleted || s->GetStopControl();
        const SafeStopState safe = SafeStopFromReport(r.safeStop, r.messages, stopSent);
        // Comes after the switch on purpose, so that an unconfirmed stop overrides the statuses 0
        // and 3 set there.
        if (SafeStopFailed(safe)) {
            std::fprintf(stderr, "%s: %s\n", kName, SafeStopLine(safe).c_str());
            status = 1;
        } else {
            std::fprintf(out, "%s\n", SafeStopLine(safe).c_str());
        }
    }
    // A record that could not be written when it was taken makes the run a failure even if it was
    // written late or saved elsewhere; the text per log tells what became of it.
    if (r.writeFailures > 0 || r.fileOpenFailed) {
        std::fprintf(stderr, "%s: %ld record(s) could not be written to the log files\n", kName, r.writeFailures);
        for (const LogWriteFacts* facts : {&r.atLog, &r.dataLog}) {
            const std::string text = UnwrittenRecordsText(*facts);
            if (!text.empty()) std::fprintf(stderr, "  %s\n", text.c_str());
        }
        status = 1;
    }
    // Takes status by reference because a failed close has to change it. The line on late, saved
    // and lost records appears only when a write failed.
    const auto printLog = [&status, out](const char* name, const std::string& path, long records, const LogWriteFacts& f) {
        std::fprintf(out, "%s: %s (%ld records)\n", name, path.c_str(), records);
        if (f.failedWrites > 0)
            std::fprintf(out, "  %ld record(s) failed to write when taken (%s): %ld written late, %ld saved in %s, %ld lost\n",
                        f.failedWrites, f.firstError.c_str(), f.recovered, f.saved,
                        f.savedPath.empty() ? "-" : f.savedPath.c_str(), f.lost);
        // Buffered data can fail as late as the close, so this is reported even when each single
        // write had succeeded.
        if (!f.closeError.empty()) {
            std::fprintf(stderr, "%s: closing %s failed: %s\n", kName, path.c_str(), f.closeError.c_str());
            status = 1;
        }
    };
    // An empty path means there is no such log to report, as for the AT log of a run without AT.
    if (!r.atLogPath.empty()) printLog("AT log", r.atLogPath, r.atRecords, r.atLog);
    if (!r.dataLogPath.empty()) printLog("data log", r.dataLogPath, r.dataRecords, r.dataLog);
    std::fflush(out);
    return status;
}

// Repeats facts that the code above enforces, such as the interval of 1..100, the refusal of 0 for
// --sp-rising and the exit statuses; a change there needs one here.
const char* const kDetails =
    "Options:\n"
    "  --port PATH        the controller's serial device (default: the cable's port)\n"
    "  --dir DIR          folder of the log files (created if missing)\n"
    "  --prefix P         project prefix: the files are P_Log_AT.csv and P_Log_data.csv\n"
    "  --sp-at X          AT set point (not with --no-at)\n"
    "  --sp-start X       set point to settle at before the step\n"
    "  --sp-rising X      set point of the step (not 0)\n"
    "  --no-at            no auto-tuning first: start with settling at SP_Start\n"
    "  --overwrite        replace the logs of an earlier run with the same prefix in\n"
    "                     DIR (without it such a run is refused); both are removed\n"
    "                     when the run begins\n"
    "  --no-stop          leave the controller running after a normal end (a stop by\n"
    "                     Ctrl-C or an error always switches it to STOP)\n"
    "  --interval S       sampling period, 1..100 s (default 1)\n"
    "  --time-scale N     run the experiment N times faster than real time, for a\n"
    "                     virtual controller of the same speed (varnex-cli emulate --speed N);\n"
    "                     the line's time-outs and the controller's pauses stay real\n"
    "  --trace FILE       write the diagnostic trace to FILE\n\n"
    "Set points are in the controller's unit, whole numbers or tenths by its input type.\n"
    "Ctrl-C (also SIGTERM, SIGHUP, SIGQUIT) or a reader of the output that goes away\n"
    "stops the run: STOP, AT cancel, write enable as found; the end tells which the\n"
    "controller acknowledged.\n"
    "Exit status: 0 completed, 3 stopped, 1 failed (also when a safety command of the\n"
    "stop failed or is not confirmed, or a folder holds earlier logs), 2 bad usage.\n";

// The command name is spelled out because kName in this source is the message prefix and already
// contains the program's name.
const CommandRegistration kRegistration({
    "log",
    "log [--port PATH] --dir DIR --prefix P [--sp-at X] --sp-start X --sp-rising X [--no-at] [--no-stop] "
    "[--overwrite] "
    "[--interval S] [--time-scale N] [--trace FILE]",
    "Run a logging experiment on the controller and write the AT and data logs.",
    RunLog,
    kDetails,
});

}  // namespace
}  // namespace varnex::cli
