#pragma once
// Fresh store plus helpers that put a model and a current run into it.

#include <initializer_list>

#include "tests/store/StoreFixture.h"

class SimulationTest : public FreshStore {
protected:
    // y(k) = a1 y(k-1) + a2 y(k-2) + ... + b1 u(k-1-L) + ... + c, first PV pv0.
    void SetModel(std::initializer_list<double> a, std::initializer_list<double> b, double c, double dt,
                  double deadTime, double pv0) {
        ModelCoefficients m;
        size_t i = 0;
        for (double v : a) m.A[i++] = v;
        i = 0;
        for (double v : b) m.B[i++] = v;
        m.C = c;
        P().SetModelCoefficients(m);
        ASSERT_TRUE(P().SetInput_Num(static_cast<int>(a.size())));
        ASSERT_TRUE(P().SetOutput_Num(static_cast<int>(b.size())));
        ASSERT_TRUE(P().SetDelta_t(dt));
        ASSERT_TRUE(P().SetD(deadTime));
        ASSERT_TRUE(P().Data2().SetRow(0, {0.0, pv0, 0.0, pv0}));
        ASSERT_TRUE(P().Data2().SetCount(1));
    }

    // A process that ignores the MV: PV stays at pv0.
    void SetConstantProcess(double dt, double deadTime, double pv0) {
        SetModel({1.0, 0.0}, {0.0, 0.0}, 0.0, dt, deadTime, pv0);
    }

    // PV(k) = gain * MV(k-1-shift): a pure delay of the fed MV.
    void SetDelayProcess(double dt, double deadTime, double gain = 1.0) {
        SetModel({0.0, 0.0}, {gain, 0.0}, 0.0, dt, deadTime, 0.0);
    }

    void SetRun(double sp0, double sp1, double chgSPTime, double p, double i, double d, double alpha) {
        SimResult r = P().NowRun().GetResult();
        r.SP0 = sp0;
        r.SP1 = sp1;
        r.ChgSPTime = chgSPTime;
        r.SimP = p;
        r.SimI = i;
        r.SimD = d;
        r.Alpha = alpha;
        ASSERT_TRUE(P().NowRun().SetResult(r));
    }

    const SeriesRow& Row(long k) { return P().NowRun().Rows()[k]; }
    long Count() { return P().NowRun().GetCount(); }
};
