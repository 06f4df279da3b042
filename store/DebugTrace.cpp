/*
 * Writes trace lines to one process-wide file, chosen by whichever comes first: the environment on
 * first use or an explicit DebugTraceOpen. Every entry point holds the sink's mutex throughout, so
 * lines from different threads do not mix and the file cannot be closed halfway through one.
 */
#include "store/DebugTrace.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

namespace {

struct TraceSink {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool initialised = false;
};

// A function-local static is built on the first call, so tracing also works during static
// initialisation elsewhere.
TraceSink& Sink() {
    static TraceSink sink;
    return sink;
}

// Opens the file named by VARNEX_TRACE on first use; caller holds the mutex.
void InitLocked(TraceSink& sink) {
    if (sink.initialised) return;
    // Set before the open, so an unset variable or a failed open is not tried again on every call.
    sink.initialised = true;
    const char* path = std::getenv("VARNEX_TRACE");
    if (path != nullptr && *path != '\0') sink.file = std::fopen(path, "a");
}

}  // namespace

bool DebugTraceEnabled() {
    TraceSink& sink = Sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    InitLocked(sink);
    return sink.file != nullptr;
}

void DebugTraceOpen(const std::string& path) {
    TraceSink& sink = Sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    // Keeps a later InitLocked from reopening the environment's file, even after an empty path
    // closed the trace.
    sink.initialised = true;
    if (sink.file != nullptr) std::fclose(sink.file);
    sink.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void DebugTrace(const char* format, ...) {
    TraceSink& sink = Sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    InitLocked(sink);
    if (sink.file == nullptr) return;

    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // Shortened to at most five digits; two threads can share a number.
    const auto tid = std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000;

    std::fprintf(sink.file, "%s.%03d [%05zu] ", stamp, static_cast<int>(millis), static_cast<size_t>(tid));
    va_list args;
    va_start(args, format);
    std::vfprintf(sink.file, format, args);
    va_end(args);
    std::fputc('\n', sink.file);
    // Flushed per line, so the last lines survive a crash of the process.
    std::fflush(sink.file);
}
