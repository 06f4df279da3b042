#pragma once
// The progress query a page offers to the progress window: one call, no
// arguments, the percentage done 0..100; exactly 100 means finished. The
// query may read a progress value that a worker raises (model run,
// simulation), or do the whole work itself and then return 100 (reading and
// writing controller settings). Called on the progress worker's thread.

namespace varnex::tuning {

class IProgress {
public:
    virtual ~IProgress() = default;
    virtual int GetProgress() = 0;
};

inline constexpr int kProgressDone = 100;

}  // namespace varnex::tuning
