#pragma once
// Why a model identification gave no usable model, for the caller to show.
// The steps of the identification record the first cause they meet in the
// work area (CModelWork::Failure); the diagnostic trace keeps its own,
// more detailed texts.

enum class ModelFailure {
    kNone = 0,            // a usable model (warnings aside)
    kCancelled,           // the run flag was cleared
    kTooFewRows,          // the log (or the model range) holds too few samples
    kTimesNotAdvancing,   // the log's times do not advance: no time grid
    kGridTooLarge,        // a time grid would need more rows than a series table holds
    kNoStep,              // neither a set-point change nor an MV rise from 0
    kStepAtStart,         // the step comes at the first sample: no baseline before it
    kNoRise,              // the PV does not rise through the response after the step
    kRangeOutsideLog,     // the model range does not lie within the logged data
    kSamplingPeriod,      // the model sampling period is outside its range
    kNoFit,               // no candidate model could be fitted (singular regression)
    kOffsetOutOfRange,    // the model's offset lies outside -300..1000
    kUnstableModel,       // a1 + ... + a_na >= 1: the model is stored and judged, but cannot be used
    kOutOfMemory,         // a work buffer could not be allocated
    kInternal,            // a step was called with values it cannot work with
};

// A stable English sentence per reason, without a final full stop ("" for kNone).
const char* ModelFailureText(ModelFailure reason);

// A stable short key per reason ("none", "cancelled", "too_few_rows", ...).
const char* ModelFailureKey(ModelFailure reason);
