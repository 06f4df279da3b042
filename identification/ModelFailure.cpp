/*
 * Maps a failure reason to a sentence for display and to a short key, through two switches that
 * must both be extended when a reason is added. Neither has a default label, so a compiler that
 * warns about unhandled enumerators can point out a forgotten one. The results are string
 * literals: they stay valid for the whole run and must not be freed.
 */
#include "identification/ModelFailure.h"

const char* ModelFailureText(ModelFailure reason) {
    switch (reason) {
        // The text is empty for a usable model, while the key for the same value is the word
        // "none".
        case ModelFailure::kNone: return "";
        case ModelFailure::kCancelled: return "the identification was cancelled";
        case ModelFailure::kTooFewRows: return "too few rows: the log or the model range holds too few samples";
        case ModelFailure::kTimesNotAdvancing:
            return "the log's times do not advance, so no time grid can be made";
        // The row limit is written out in the text and does not follow kSeriesCapacity if that
        // changes.
        case ModelFailure::kGridTooLarge: return "the time grid would exceed the 60000-row table";
        case ModelFailure::kNoStep:
            return "no step found: the set point never changes and the MV never rises from 0";
        case ModelFailure::kStepAtStart: return "the step comes at the first sample, with no baseline before it";
        case ModelFailure::kNoRise: return "the PV does not rise through the response after the step";
        case ModelFailure::kRangeOutsideLog: return "the model range does not lie within the logged data";
        case ModelFailure::kSamplingPeriod: return "the model sampling period lies outside its range";
        case ModelFailure::kNoFit: return "no model could be fitted to the data (singular regression)";
        // These bounds are plain text too and must be kept equal to the ones the check uses.
        case ModelFailure::kOffsetOutOfRange: return "the model's offset lies outside -300..1000";
        case ModelFailure::kUnstableModel: return "the identified model is unstable";
        case ModelFailure::kOutOfMemory: return "not enough memory for the identification";
        case ModelFailure::kInternal: return "an identification step was given values it cannot work with";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "unknown reason";
}

// The keys are separate from the sentences, so rewording a text leaves them unchanged.
const char* ModelFailureKey(ModelFailure reason) {
    switch (reason) {
        case ModelFailure::kNone: return "none";
        case ModelFailure::kCancelled: return "cancelled";
        case ModelFailure::kTooFewRows: return "too_few_rows";
        case ModelFailure::kTimesNotAdvancing: return "times_not_advancing";
        case ModelFailure::kGridTooLarge: return "grid_too_large";
        case ModelFailure::kNoStep: return "no_step";
        case ModelFailure::kStepAtStart: return "step_at_start";
        case ModelFailure::kNoRise: return "no_rise";
        case ModelFailure::kRangeOutsideLog: return "range_outside_log";
        case ModelFailure::kSamplingPeriod: return "sampling_period";
        case ModelFailure::kNoFit: return "no_fit";
        case ModelFailure::kOffsetOutOfRange: return "offset_out_of_range";
        case ModelFailure::kUnstableModel: return "unstable_model";
        case ModelFailure::kOutOfMemory: return "out_of_memory";
        case ModelFailure::kInternal: return "internal";
    }
    // Differs from "internal", so an unlisted value can be told from a real internal failure.
    return "unknown";
}
