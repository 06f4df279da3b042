#pragma once
// The model work area: everything one model identification needs besides the
// project data store. The model page owns one and reuses it for every run;
// it is allocated once (about 3 MB) and never grows.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "identification/ModelFailure.h"
#include "store/Series.h"
#include "store/Store.h"

// Extent and figures of the step response, set by the series preparation.
struct ModelScope {
    float TotalTime = 0.0f;    // time span of Data1, s (last minus first time)
    double Lmax = 0.0;         // upper bound of the dead-time search, s
    float DeltaT = 0.0f;       // grid period of Data1, s
    int32_t StartIndex = 0;    // Data1 index of the first sample of the model range
    int32_t EndIndex = 0;      // Data1 index of the last sample of the model range
    int32_t Count = 0;         // samples in the model range
    double DeltaTMax = 0.0;    // largest model sampling period worth trying, s
    double RiseTime = 0.0;     // rise time of PV, s
    double StepHeight = 0.0;   // size of the set-point step (or SP - PV at an MV step)
};

// One dead-time candidate of a search: its model, free-run error and dead time.
struct CandidateRecord {
    std::array<double, 5> a{};
    std::array<double, 5> b{};
    double c = 0.0;
    double AveErrVal = 0.0;
    double UpdateL = 0.0;
};

// The candidates of one search direction (at most 100 per call).
//
// A candidate's free-run model output is only ever needed for the candidate
// that the dead-time search finally takes from this table, so instead of one
// 60000-sample output per record (100 x 480 kB per table) the table keeps the
// output of the candidate the search would take: the last one with the
// smallest error (upward search: ties go to the later candidate) or the first
// one (downward search: only a strictly smaller error counts).
class CCandidateTable {
public:
    static constexpr int kCapacity = 100;
    enum class TieRule { KeepLater, KeepEarlier };

    explicit CCandidateTable(TieRule rule);
    CCandidateTable(const CCandidateTable&) = delete;
    CCandidateTable& operator=(const CCandidateTable&) = delete;

    // Empties the table: every record zero, no kept output.
    void Clear();
    int Count() const { return m_Count; }
    bool Full() const { return m_Count >= kCapacity; }
    const CandidateRecord& operator[](int index) const { return m_Records[static_cast<size_t>(index)]; }

    // The record the next fit fills (zeroed) and the output buffer it writes
    // into; nullptr when the table is full.
    CandidateRecord* Next();
    double* NextOutput() { return m_Scratch.get(); }
    // Adds the record returned by Next(). `rowsWritten` of the `rows` output
    // samples were written by the fit; the rest count as 0.
    void Commit(long rowsWritten, long rows);

    // Model output of the candidate at `index`, or nullptr when that is not
    // the kept candidate (see above).
    const double* Output(int index) const;
    int KeptIndex() const { return m_KeptIndex; }

private:
    TieRule m_Rule;
    std::array<CandidateRecord, kCapacity> m_Records{};
    int m_Count = 0;
    int m_KeptIndex = -1;
    std::unique_ptr<double[]> m_Kept;
    std::unique_ptr<double[]> m_Scratch;
};

class CModelWork {
public:
    CModelWork();
    CModelWork(const CModelWork&) = delete;
    CModelWork& operator=(const CModelWork&) = delete;

    ModelScope& Scope() { return *m_Scope; }
    const ModelScope& Scope() const { return *m_Scope; }

    // Result and warning codes of the run, five slots.
    std::array<std::string, 5>& ResultCode() { return m_ResultCode; }
    const std::array<std::string, 5>& ResultCode() const { return m_ResultCode; }
    void SetSoftError() { m_ResultCode[0] = "EMSoft"; }

    // Why the run gave no usable model (kNone while it may still give one).
    // The first reason recorded since ClearFailure stands: a step that fails
    // because a step it called failed keeps the called step's reason.
    ModelFailure Failure() const { return m_Failure; }
    void SetFailure(ModelFailure reason) {
        if (m_Failure == ModelFailure::kNone) m_Failure = reason;
    }
    void ClearFailure() { m_Failure = ModelFailure::kNone; }
    // "EMSoft" with its reason.
    void SetSoftError(ModelFailure reason) {
        SetSoftError();
        SetFailure(reason);
    }

    // Resampled series of the current pass (60000 rows).
    SeriesRow* Series() { return m_Series.get(); }
    const SeriesRow* Series() const { return m_Series.get(); }
    int32_t SeriesCount() const { return m_SeriesCount; }
    void SetSeriesCount(int32_t count) { m_SeriesCount = count; }
    void ClearSeries();

    CCandidateTable& BackCandidates() { return m_BackCandidates; }
    CCandidateTable& FrontCandidates() { return m_FrontCandidates; }

    // Model step response (60000 samples).
    double* StepResponse() { return m_StepResponse.get(); }
    const double* StepResponse() const { return m_StepResponse.get(); }

    // Free-run buffer of the fits that want the error only (60000 samples).
    double* FreeRunScratch() { return m_FreeRun.get(); }

private:
    std::unique_ptr<ModelScope> m_Scope;
    std::array<std::string, 5> m_ResultCode;
    ModelFailure m_Failure = ModelFailure::kNone;
    std::unique_ptr<SeriesRow[]> m_Series;
    int32_t m_SeriesCount = 0;
    CCandidateTable m_BackCandidates{CCandidateTable::TieRule::KeepLater};
    CCandidateTable m_FrontCandidates{CCandidateTable::TieRule::KeepEarlier};
    std::unique_ptr<double[]> m_StepResponse;
    std::unique_ptr<double[]> m_FreeRun;
};
