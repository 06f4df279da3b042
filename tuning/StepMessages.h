#pragma once
// The string-table messages the tuning steps ask a page to show, by ID. A
// step never shows anything itself: its result names the messages, the page
// (or the tuning job) shows them.

namespace varnex::tuning {

inline constexpr int kMsgSaveFailed = 3005;           // a file could not be saved (error icon)
inline constexpr int kMsgComError = 13000;            // communication error
inline constexpr int kMsgUnusableSettings = 13005;    // the controller is set up in a way the tool refuses
inline constexpr int kMsgUnsupportedModel = 13006;    // the controller's model is not supported
inline constexpr int kMsgModelDiffers = 18001;        // the controller's model differs from the project's
inline constexpr int kMsgModelWarning = 23000;        // the model's mean error is above the limit
inline constexpr int kMsgModelError = 23001;          // the model cannot be used: take the data again
inline constexpr int kMsgSimulationStopped = 27000;   // the simulation was stopped
inline constexpr int kMsgAtFailed = 27001;            // AT stopped or failed: the PID is not updated
inline constexpr int kMsgHeaterChanged = 27002;       // the heater capacity is being changed

// The message a page shows for a failed communication result: 13006 for
// -11 and -13, 18001 for -12, 13000 for any other failure; 0 for success.
constexpr int MessageForComResult(int code) {
    if (code == 0) return 0;
    if (code == -11 || code == -13) return kMsgUnsupportedModel;
    if (code == -12) return kMsgModelDiffers;
    return kMsgComError;
}

}  // namespace varnex::tuning
