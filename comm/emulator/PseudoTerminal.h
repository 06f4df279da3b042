#pragma once
// A pseudo-terminal pair for the virtual controller: the emulator works on
// the master side, the tool opens the slave device by its path.
//
// The slave side is put into raw mode at once (a new terminal echoes, which
// would send the tool's own bytes back) and is kept open here, so the device
// survives the tool closing and reopening it.

#include <string>

namespace varnex::emu {

class CPseudoTerminal {
public:
    CPseudoTerminal() = default;
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;
    ~CPseudoTerminal();

    // 0, or the errno of the step that failed (`step` names it).
    int Open(std::string* step = nullptr);
    void Close();
    bool IsOpen() const { return m_Master >= 0; }
    // Non-blocking master descriptor.
    int MasterFd() const { return m_Master; }
    // "/dev/pts/N".
    const std::string& SlavePath() const { return m_SlavePath; }

private:
    int m_Master = -1;
    int m_Slave = -1;
    std::string m_SlavePath;
};

}  // namespace varnex::emu
