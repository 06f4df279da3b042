#pragma once
// Auto-tuning simulation: a relay (on/off) experiment on the identified
// model until a limit cycle has formed, the cycle's dead time L and reaction
// rate R, and the PID values derived from them, rounded and limited to the
// controller's setting resolution. The controller itself is not touched.

#include <memory>

#include "simulation/PlantModel.h"
#include "store/Series.h"

class CProjectData;

// AT record, in this order.
struct ATRecord {
    double Spat = 0.0;   // AT set point
    double L = 0.0;      // dead time from the limit cycle, s
    double R = 0.0;      // reaction rate
    double P = 0.0;
    double I = 0.0;
    double D = 0.0;
};

// The inputs of one AT simulation, read from the store at its start.
struct ATInputs {
    PlantModel Model;        // heater factor 1 and no disturbance: the relay sees the bare model
    double DeltaT = 0.0;     // model Delta_t, s
    double DeadTime = 0.0;   // model D, s
    double LHys = 0.8;
    double MVon = 100.0;
    double MVoff = 0.0;
    double W1 = 0.8;
};

// AT context: the record and the limit-cycle series (SP column stays 0).
class CATContext {
public:
    CATContext();
    CATContext(const CATContext&) = delete;
    CATContext& operator=(const CATContext&) = delete;

    ATRecord& Record() { return m_Record; }
    const ATRecord& Record() const { return m_Record; }
    SeriesRow* Rows() { return m_Rows.get(); }
    const SeriesRow* Rows() const { return m_Rows.get(); }
    long GetCount() const { return m_Count; }
    void SetCount(long count) { m_Count = count; }

private:
    ATRecord m_Record;
    std::unique_ptr<SeriesRow[]> m_Rows;
    long m_Count = 0;
};

struct ATResult {
    bool Ok = false;
    double P = 0.0;
    double I = 0.0;
    double D = 0.0;
};

ATInputs ATInputsFromStore(const CProjectData& store);

// The whole procedure for ID_TIME_UNIT 0 (I, D in 1 s) or 1 (0.1 s). SP1 of
// the current run is the target (at most 3200). P, I, D are 0 unless it
// succeeds. Polls the store's AT run flag at every sample.
ATResult ATSimulation(CProjectData& store, CATContext& ctx, int idTimeUnit);
ATResult ATSimulation(CATContext& ctx, int idTimeUnit);   // process-wide store

// The relay experiment: rows until the fourth switch (count = that row + 1).
bool ATLmtCycleCreate(CATContext& ctx, const ATInputs& in, const CProjectData& store);
// One model step on the AT series: PV of row i with the dead-time shift m.
bool ATARMAModel(const CATContext& ctx, const PlantModel& model, long i, long m, double& pv);
// Limit-cycle analysis: fills L and R of the record.
bool ATLmtCycleAnalyze(CATContext& ctx, const ATInputs& in, const CProjectData& store);
// Rounds and limits P, I, D from L and R into the record.
bool ATPIDParam(CATContext& ctx, double w1, int idTimeUnit);
