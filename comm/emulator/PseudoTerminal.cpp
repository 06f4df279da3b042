/*
 * Opens a pseudo-terminal pair step by step and gives up the whole pair when one step fails. The
 * master is created and unlocked before the slave is opened by name; both are then made raw, and
 * last the master is made non-blocking.
 */
#include "comm/emulator/PseudoTerminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace varnex::emu {

CPseudoTerminal::~CPseudoTerminal() { Close(); }

int CPseudoTerminal::Open(std::string* step) {
    Close();
    auto fail = [&](const char* what) {
        // Saved before Close, which may change errno; EIO stands in for 0 because 0 would read as
        // success.
        const int e = errno != 0 ? errno : EIO;
        if (step != nullptr) *step = what;
        Close();
        return e;
    };
    m_Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_Master < 0) return fail("posix_openpt");
    if (::grantpt(m_Master) != 0) return fail("grantpt");
    if (::unlockpt(m_Master) != 0) return fail("unlockpt");
    char name[128] = {};
    if (::ptsname_r(m_Master, name, sizeof name) != 0) return fail("ptsname_r");
    m_SlavePath = name;
    m_Slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_Slave < 0) return fail("open slave");
    // Raw on both sides before anyone else opens the slave: no echo, no
    // character translation.
    for (int fd : {m_Slave, m_Master}) {
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0) return fail("tcgetattr");
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        if (::tcsetattr(fd, TCSANOW, &tio) != 0) return fail("tcsetattr");
    }
    const int flags = ::fcntl(m_Master, F_GETFL);
    if (flags < 0 || ::fcntl(m_Master, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
    return 0;
}

void CPseudoTerminal::Close() {
    if (m_Slave >= 0) ::close(m_Slave);
    if (m_Master >= 0) ::close(m_Master);
    // With both at -1 a second Close closes nothing, as when the destructor follows a failed Open.
    m_Slave = -1;
    m_Master = -1;
    m_SlavePath.clear();
}

}  // namespace varnex::emu
