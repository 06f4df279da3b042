#pragma once
// Common set-up of the identification tests: fresh store objects, a work
// area, helpers to fill Data1 and to capture the trace.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "identification/ModelWork.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

class IdentTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteProjectData();
        DeleteSettingData();
        work = std::make_unique<CModelWork>();
    }
    void TearDown() override {
        DebugTraceOpen("");
        DeleteProjectData();
        DeleteSettingData();
    }

    CProjectData& P() { return *GetProjectData(); }
    CModelWork& W() { return *work; }

    // Data1 on a grid of `dt` from 0 s; pv, mv and sp are functions of the time.
    void FillData1(long rows, double dt, const std::function<double(double)>& pv,
                   const std::function<double(double)>& mv, const std::function<double(double)>& sp) {
        CSeriesTable& d1 = P().Data1();
        d1.Clear();
        for (long i = 0; i < rows; ++i) {
            const double t = static_cast<double>(i) * dt;
            d1.SetRow(i, SeriesRow{t, pv(t), mv(t), sp(t)});
        }
        d1.SetCount(rows);
        W().Scope().DeltaT = static_cast<float>(dt);
        W().Scope().TotalTime = static_cast<float>(static_cast<double>(rows - 1) * dt);
    }

    // Starts capturing the trace into a file; Trace() returns what was written.
    void CaptureTrace() {
        tracePath = testing::TempDir() + "/ident_trace_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::remove(tracePath.c_str());
        DebugTraceOpen(tracePath);
    }
    std::string Trace() {
        DebugTraceOpen("");
        std::ifstream in(tracePath);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<CModelWork> work;
    std::string tracePath;
};
