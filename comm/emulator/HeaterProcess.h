#pragma once
// The heated process behind the virtual controller: first order plus dead
// time around an ambient temperature.
//
//   T dy/dt = ambient + K u(t - L) / 100 - y
//
// y is the process temperature in degC, u the heater power in % (0..100),
// K the temperature rise above ambient at 100 % power (the same meaning as
// the model gain G the tool identifies), T the time constant and L the dead
// time in seconds.

#include <cstddef>
#include <string>
#include <vector>

namespace varnex::emu {

struct ProcessParams {
    // A bench oven: 300 degC above ambient at full power, half an hour of
    // time constant and thirty seconds of dead time. The factory PID (P 8.0,
    // I 233 s, D 40 s) holds it without oscillating; the auto-tuning at
    // 150 degC takes about 20 minutes and gives about P 6.2, I 88 s, D 15 s.
    // A logging run with AT at 150, settling at 150 and a step to 200 takes
    // about 70 minutes of process time.
    double gain = 300.0;           // K, degC at 100 %
    double timeConstant = 1800.0;  // T, s
    double deadTime = 30.0;        // L, s
    double ambient = 25.0;        // degC
};

// False (and a reason) for values no process can have: T <= 0, L < 0, L
// above one hour, or a value that is not finite.
bool ValidateProcess(const ProcessParams& p, std::string& error);

// "K,T,L,AMBIENT" as on the command line; false with a reason otherwise.
bool ParseProcessText(const std::string& text, ProcessParams& p, std::string& error);

class CHeaterProcess {
public:
    // `stepS` is the integration step; the process starts at ambient, with
    // the heater off for the whole dead time.
    CHeaterProcess(const ProcessParams& params, double stepS);

    const ProcessParams& Params() const { return m_Params; }
    double StepS() const { return m_StepS; }
    // Process temperature, degC.
    double Temperature() const { return m_Y; }
    // Sets the temperature and the heater history to the steady state of
    // power `mv` (e.g. an oven left warm). The temperature itself is given.
    void Place(double temperature, double mv);
    // Advances one step with heater power `mv` (% clamped to 0..100).
    void Step(double mv);

private:
    ProcessParams m_Params;
    double m_StepS;
    double m_Decay;                  // exp(-step / T)
    double m_Y;
    std::vector<double> m_Delay;     // power of the last L seconds, ring buffer
    std::size_t m_DelayPos = 0;
};

}  // namespace varnex::emu
