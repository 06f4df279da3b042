#pragma once
// Marks a handler as running for as long as it runs: the flag is set when
// the guard is made and cleared when the handler ends, whichever way, so a
// handler reached again from a nested event loop can refuse itself.

namespace varnex::ui {

class CBusy {
public:
    explicit CBusy(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~CBusy() { m_Flag = false; }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    bool& m_Flag;
};

}  // namespace varnex::ui
