#pragma once
// Diagnostic trace. Silent unless the environment variable VARNEX_TRACE names
// a file; then every line is appended there with a timestamp and thread id.
// Tracing never changes what the program does.

#include <string>

#if defined(__GNUC__)
#define VARNEX_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define VARNEX_PRINTF(a, b)
#endif

void DebugTrace(const char* format, ...) VARNEX_PRINTF(1, 2);

// True when a trace sink is open (lets callers skip costly formatting).
bool DebugTraceEnabled();

// Redirects the trace to the given file ("" closes it). Used by tests and by
// the command-line tool's --trace option; normally the environment decides.
void DebugTraceOpen(const std::string& path);
