#pragma once
// The chart of a tuning job: PV, SP and MV of the base run (the PID in use
// during logging) and of the current run (the proposed PID) against time.

#include <string>

#include "store/SimRun.h"

namespace varnex::tuning {

// The SVG document; `current` may be null (only the base run is drawn).
// `tempUnit` 0 degC, 1 degF; `idTimeUnit` 1 shows I and D with one decimal.
std::string RunChartSvg(const std::string& prefix, const CSimRun& base, const CSimRun* current, int tempUnit,
                        int idTimeUnit);

}  // namespace varnex::tuning
