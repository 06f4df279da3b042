#pragma once
// Synthetic step responses for the identification tests and benchmarks: a
// first-order-plus-dead-time process driven by one MV step, logged at a
// fixed interval with optional deterministic noise.

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "store/Series.h"

struct FopdtLog {
    double gain = 200.0;          // PV change for 100 % MV
    double timeConstant = 300.0;  // s
    double deadTime = 30.0;       // s
    double ambient = 25.0;        // PV at 0 % MV
    double mvBefore = 0.0;        // %
    double mvAfter = 50.0;        // %
    double stepTime = 100.0;      // s after the first record
    double spBefore = 25.0;
    double spAfter = 125.0;
    long rows = 2000;
    double interval = 1.0;        // s
    double noise = 0.0;           // standard deviation of PV noise
    unsigned seed = 1;
    int startHour = 10;

    double PvAt(double t) const {
        const double base = ambient + gain / 100.0 * mvBefore;
        const double since = t - stepTime - deadTime;
        if (since <= 0.0) return base;
        return base + gain / 100.0 * (mvAfter - mvBefore) * (1.0 - std::exp(-since / timeConstant));
    }

    // Fills the store's log series; time texts "hh:mm:ss.ff" from startHour.
    void Fill(CLogSeries& log) const {
        std::mt19937 rng(seed);
        std::normal_distribution<double> dist(0.0, noise > 0.0 ? noise : 1.0);
        log.Clear();
        for (long i = 0; i < rows; ++i) {
            const double t = static_cast<double>(i) * interval;
            const double abs = startHour * 3600.0 + t;
            const long whole = static_cast<long>(abs);
            const int hundredths = static_cast<int>(std::lround((abs - static_cast<double>(whole)) * 100.0));
            char text[32];
            std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%02d", whole / 3600, (whole % 3600) / 60,
                          whole % 60, hundredths);
            double pv = PvAt(t);
            if (noise > 0.0) pv += dist(rng);
            const bool after = t >= stepTime;
            log.SetRecord(i, text, pv, after ? mvAfter : mvBefore, after ? spAfter : spBefore);
        }
        log.SetCount(rows);
    }
};
