/*
 * Answers request frames on the master side of a pseudo-terminal from one thread, spoiling the
 * answers as the fault plan asks. Run collects bytes, cuts them into frames and passes each to
 * Handle, which asks the controller for the answer and then drops, corrupts, delays, prefixes or
 * splits it on the way out. Other threads change the plan and read the counters under m_Mutex,
 * which is released before controller calls, pauses and writes. Start prepares the shared state
 * before the thread exists, and Stop joins the thread before the descriptor is closed.
 */
#include "comm/emulator/Emulator.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace varnex::emu {

namespace {

// Real time for fault schedules and write timeouts, apart from the process clock; changes of the
// wall clock do not move it.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Real time between two looks at the line while idle; the process catches
// up with its clock at each look.
constexpr int kIdlePollMs = 20;
// A request never gets this long; a buffer without a whole frame beyond it
// holds noise and is cut back to its last STX.
constexpr size_t kMaxPending = 4096;
// Time the line gets to take one answer.
constexpr int kWriteTimeoutMs = 1000;

}  // namespace

CEmulator::CEmulator(IClock& clock, const ProcessParams& process) : m_Clock(clock), m_Controller(clock, process) {}

CEmulator::~CEmulator() { Stop(); }

int CEmulator::Start(std::string* step) {
    if (IsRunning()) return 0;
    if (const int rc = m_Pty.Open(step)) return rc;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_SlavePath = m_Pty.SlavePath();
        // A plan set before Start stays in force, with its times counted from here. m_Stats is not
        // cleared, so its counters run on across a Stop and Start.
        m_PlanStartMs = SteadyMs();
        m_AnswerCount = 0;
    }
    // An earlier Stop leaves both the flag and the event set; without this reset the new thread
    // would leave Run at once.
    m_Stop.store(false);
    m_Wake.Reset();
    m_Thread = std::thread([this] { Run(); });
    return 0;
}

void CEmulator::Stop() {
    if (m_Thread.joinable()) {
        // The flag goes first: a pause ended by the event reads it next and must find it set.
        m_Stop.store(true);
        m_Wake.Set();
        // The thread uses the master descriptor until it ends, so the join precedes Close. It is
        // done without m_Mutex, which the thread may still need. The observer runs on that thread
        // and must not call Stop, since a thread cannot join itself.
        m_Thread.join();
    }
    m_Pty.Close();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_SlavePath.clear();
}

std::string CEmulator::SlavePath() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_SlavePath;
}

void CEmulator::SetFaults(const FaultPlan& plan) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Plan = plan;
        m_AnswerCount = 0;
        m_PlanStartMs = SteadyMs();
        m_Restarted = false;
        m_Swapped = false;
    }
    CVirtualController& c = m_Controller;
    if (plan.badModel) c.SetModel(kUnsupportedModel);
    if (plan.onOff) c.SetVariable(q7r::kPIDOnOff, 0);
    if (plan.heatCool) c.SetVariable(q7r::kStandardHeatCool, 1);
    if (plan.directAction) c.SetVariable(q7r::kDirectReverse, 1);
    if (plan.stOn) c.SetVariable(q7r::kST, 1);
    if (plan.eventAssigned) {
        // Only the lowest option bit is added; the others stay as they were, so 4 becomes 5.
        c.SetOption(c.Option() | 1);
        c.SetVariable(q7r::kEV1, 1);
    }
    if (plan.analogInput) c.SetVariable(q7r::kSensorType, 25);
}

FaultPlan CEmulator::Faults() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Plan;
}

void CEmulator::GoSilentFor(std::int64_t realMs) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Zero or less ends only a silence started here; one from the plan goes on.
    m_SilentUntilMs = realMs > 0 ? SteadyMs() + realMs : 0;
}

EmulatorStats CEmulator::Stats() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stats;
}

void CEmulator::SetObserver(std::function<void(const ExchangeEvent&)> observer) {
    m_Observer = std::move(observer);
}

bool CEmulator::SilentNow() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::int64_t now = SteadyMs();
    if (now < m_SilentUntilMs) return true;
    if (m_Plan.silentFromMs < 0) return false;
    const std::int64_t since = now - m_PlanStartMs;
    // The window includes its start but not its end: from 60000 for 10000, the line is silent at
    // 69999 ms and answers at 70000. A negative length never ends.
    return since >= m_Plan.silentFromMs && (m_Plan.silentForMs < 0 || since < m_Plan.silentFromMs + m_Plan.silentForMs);
}

// Runs when a request arrives, not on a timer: with a restart due at 5000 ms and the next request
// at 5300, the power cycle happens at 5300. The flags let each event happen once per plan, and the
// controller is called after the lock is released.
void CEmulator::ApplyTimedStates() {
    bool restart = false;
    bool swap = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const std::int64_t since = SteadyMs() - m_PlanStartMs;
        if (!m_Restarted && m_Plan.restartAtMs >= 0 && since >= m_Plan.restartAtMs) restart = m_Restarted = true;
        if (!m_Swapped && m_Plan.swapAtMs >= 0 && since >= m_Plan.swapAtMs) swap = m_Swapped = true;
    }
    if (restart) m_Controller.PowerCycle();
    if (swap) m_Controller.SetModel(kOtherModel);
}

// True means carry on, false that Stop was called; this holds even for a pause of 0 ms, which does
// not wait.
bool CEmulator::Pause(int ms) {
    if (ms <= 0) return !m_Stop.load();
    RealClock().WaitMs(m_Wake, ms);
    return !m_Stop.load();
}

bool CEmulator::WriteAll(const std::string& bytes) {
    // One deadline covers the whole string, however many partial writes it takes.
    const std::int64_t deadline = SteadyMs() + kWriteTimeoutMs;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(m_Pty.MasterFd(), bytes.data() + done, bytes.size() - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const std::int64_t left = deadline - SteadyMs();
        if (left <= 0 || m_Stop.load()) return false;
        // The wait is cut into slices of at most 50 ms because poll does not react to m_Stop.
        pollfd p{m_Pty.MasterFd(), POLLOUT, 0};
        (void)::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 50)));
    }
    return true;
}

void CEmulator::Run() {
    std::string pending;
    char chunk[512];
    while (!m_Stop.load()) {
        pollfd p{m_Pty.MasterFd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, kIdlePollMs);
        // Done on every pass, with or without traffic, so the process keeps moving while the line
        // is idle and is up to date before a request is answered.
        m_Controller.AdvanceToNow();
        if (ready > 0 && (p.revents & POLLIN) != 0) {
            for (;;) {
                const ssize_t n = ::read(m_Pty.MasterFd(), chunk, sizeof chunk);
                if (n > 0) {
                    pending.append(chunk, static_cast<size_t>(n));
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                break;   // EAGAIN: all read; EIO: nobody on the slave side
            }
        } else if (ready > 0) {
            // Only hang-up or error flags: wait a little rather than spin.
            Pause(kIdlePollMs);
        }
        // One read may bring several frames or part of one: whole frames are handled in order, and
        // an incomplete one waits in pending for more bytes.
        for (;;) {
            frame::RequestFrame request;
            const frame::RequestParse parsed = frame::TakeRequestFrame(pending, request);
            if (parsed == frame::RequestParse::kIncomplete) break;
            Handle(parsed, request);
            if (m_Stop.load()) return;
        }
        if (pending.size() > kMaxPending) {
            // With 5000 bytes and the last STX at 4990, the final 10 bytes stay. If the only STX
            // is at 0, everything goes, since keeping it would not shorten the buffer.
            const size_t stx = pending.rfind(frame::kStx);
            pending.erase(0, stx == std::string::npos || stx == 0 ? pending.size() : stx);
        }
    }
}

void CEmulator::Handle(frame::RequestParse parsed, const frame::RequestFrame& request) {
    ExchangeEvent event;
    event.request = parsed == frame::RequestParse::kOk       ? request.commandText
                    : parsed == frame::RequestParse::kBadBcc ? "<bad BCC>"
                                                             : "<malformed>";
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Stats.requests;
    }
    // Comes before the silence check, so a power cycle or swap also happens while the line is
    // silent.
    ApplyTimedStates();
    if (SilentNow()) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Stats.silenced;
        event.fault = "silent";
    }
    std::string answer;
    // A silenced request never reaches the controller, so it cannot change anything there.
    if (event.fault.empty()) {
        answer = m_Controller.AnswerFrame(parsed, request);
        if (answer.empty()) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The controller ignored the frame; every parse result other than kBadBcc is counted
            // under otherNode.
            ++(parsed == frame::RequestParse::kBadBcc ? m_Stats.badBcc : m_Stats.otherNode);
        }
    }
    if (answer.empty()) {
        if (m_Observer) m_Observer(event);
        return;
    }

    FaultPlan plan;
    std::uint64_t n = 0;
    std::string noise;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The rest of the exchange works on this copy, so it can pause and write without the lock,
        // and a new plan waits for the next request.
        plan = m_Plan;
        // Silenced and ignored requests do not advance the count. With a drop count of 5, answers
        // 5, 10 and 15 are lost; a count of 0 turns a fault off.
        n = ++m_AnswerCount;
        auto every = [n](int k) { return k > 0 && n % static_cast<std::uint64_t>(k) == 0; };
        // Dropping excludes the other faults: with drop 5 and corrupt 7, answer 35 is dropped, not
        // corrupted. The controller has already processed the request by now.
        if (every(plan.dropEvery)) {
            ++m_Stats.dropped;
            event.fault = "drop";
        } else {
            if (every(plan.corruptEvery)) {
                // Another BCC, still a 7-bit byte.
                answer.back() = static_cast<char>(static_cast<unsigned char>(answer.back()) ^ 0x01);
                ++m_Stats.corrupted;
                event.fault = "corrupt";
            }
            if (plan.delayMs > 0 && every(plan.delayEvery)) ++m_Stats.delayed;
            if (every(plan.garbageEvery)) {
                for (int i = 0; i < plan.garbageBytes; ++i) {
                    // The generator starts from a fixed seed, so the noise sequence is repeatable.
                    // The bytes run from 0x21 to 0x7E and thus never include STX or ETX.
                    m_NoiseSeed = m_NoiseSeed * 1103515245u + 12345u;
                    noise.push_back(static_cast<char>(0x21 + (m_NoiseSeed >> 16) % 94));   // printable
                }
                ++m_Stats.garbage;
            }
            if (plan.splitPieces > 1 || plan.splitAtEtx) ++m_Stats.split;
        }
    }
    event.answer = frame::FrameBody(answer);
    if (event.fault == "drop") {
        event.answer.clear();
        if (m_Observer) m_Observer(event);
        return;
    }
    auto every = [n](int k) { return k > 0 && n % static_cast<std::uint64_t>(k) == 0; };
    if (plan.delayMs > 0 && every(plan.delayEvery)) {
        event.fault += event.fault.empty() ? "delay" : "+delay";
        // When Stop cuts the pause short the exchange ends here, with no answer or write failure
        // counted and no observer call.
        if (!Pause(plan.delayMs)) return;
    }
    if (!noise.empty()) {
        event.fault += event.fault.empty() ? "garbage" : "+garbage";
        WriteAll(noise);
    }

    // The pieces to write.
    std::vector<std::string> pieces;
    if (plan.splitAtEtx) {
        pieces = {answer.substr(0, answer.size() - 1), answer.substr(answer.size() - 1)};
    } else if (plan.splitPieces > 1) {
        // No more pieces than bytes, so none is empty. Ten bytes in three pieces end at 3, 6 and
        // 10, giving lengths 3, 3 and 4.
        const size_t count = std::min(static_cast<size_t>(plan.splitPieces), answer.size());
        size_t begin = 0;
        for (size_t i = 0; i < count; ++i) {
            const size_t end = answer.size() * (i + 1) / count;
            pieces.push_back(answer.substr(begin, end - begin));
            begin = end;
        }
    } else {
        pieces = {answer};
    }
    if (pieces.size() > 1) event.fault += event.fault.empty() ? "split" : "+split";
    bool ok = true;
    // Writes every piece but the last, which follows separately after the counter is raised; an
    // unsplit answer skips this loop.
    for (size_t i = 0; i + 1 < pieces.size() && ok; ++i) {
        if (i > 0 && !Pause(plan.splitGapMs)) return;
        ok = WriteAll(pieces[i]);
    }
    if (ok && pieces.size() > 1 && !Pause(plan.splitGapMs)) return;
    // The answer is counted before its last byte goes out: a client that
    // has its answer already sees it in the statistics.
    if (ok) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Stats.answers;
    }
    if (ok && !WriteAll(pieces.back())) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        --m_Stats.answers;
        ok = false;
    }
    if (!ok) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Stats.writeFailures;
    }
    if (m_Observer) m_Observer(event);
}

}  // namespace varnex::emu
