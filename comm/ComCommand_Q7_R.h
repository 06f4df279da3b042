#pragma once
// The command set of the Q7_R controller family.
//
// Every exchange uses 2 retries and a 1000 ms time-out, except the logging
// sample read (no retry) and the "0500" operation (5000 ms). Write enable is
// switched on ("0001") before a change only when the status word shows it
// off, and switched off again ("0000") at the end of the command, so the
// controller is left as it was found. A failed exchange ends a command at
// once with result 1; steps already done on the controller are not undone.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/ComCommand.h"
#include "comm/Q7RCommandText.h"
#include "comm/SerialPort.h"
#include "platform/Clock.h"

class CComCommand_Q7_R : public IComCommand {
public:
    // Pause after every "0600" operation.
    static constexpr int kResetPauseMs = 4000;
    // Time-out of the "0500" operation.
    static constexpr int kSaveTimeoutMs = 5000;

    // A real serial port and the real clock.
    CComCommand_Q7_R();
    // `port` closed; `clock` times the exchanges and pauses and must outlive
    // the object.
    CComCommand_Q7_R(std::unique_ptr<varnex::ISerialPort> port, varnex::IClock& clock);
    ~CComCommand_Q7_R() override;
    CComCommand_Q7_R(const CComCommand_Q7_R&) = delete;
    CComCommand_Q7_R& operator=(const CComCommand_Q7_R&) = delete;

    int OnlineCommand(bool& wasWriteEnabled) override;
    int OfflineCommand(bool wasWriteEnabled) override;
    int AtExecuteOnlineOperationCommand() override;
    int AtCancelOnlineOperationCommand() override;
    int RunOnlineOperationCommand() override;
    int StopOnlineOperationCommand() override;
    int LoadLoggingStartCommand(float& p, float& i, float& d) override;
    int LoadLoggingDatasCommand(bool& atRunning, float& pv, float& sp, float& mv, bool reconnect) override;
    int LoadLoggingSampleCommand(LoggingReadout& readout, bool reconnect) override;
    int UpdateLoggingSPCommand(double sp) override;
    int LoadSettingsCommand(SettingsRecord& record) override;
    int SaveSettingsCommand() override;
    int AtExecuteOperationCommand() override;
    int AtCancelOperationCommand() override;
    int RunOperationCommand() override;
    int StopOperationCommand() override;
    int SaveSimSettingsCommand() override;
    bool IsSupportedModel(const std::string& model) override;
    void SetExpectedModel(const std::string& model) override { m_ExpectedModel = model; }
    bool OnlineRunSent() const override { return m_OnlineRunSent; }
    SafeStopReport LeaveSafeCommand(const SafeStopPlan& plan) override;
    LinkState Link() const override { return m_Link; }

    using ValueList = std::vector<std::pair<varnex::q7r::Variable, std::int32_t>>;
    // The values a settings write sends, from the store: the first list and,
    // for the controller settings only, the fixed second list. False when a
    // value cannot be carried in 32 bits.
    static bool BuildSettingsLists(ValueList& first, ValueList& second);
    static bool BuildSimSettingsLists(ValueList& first);

private:
    // Result of a step: 0 go on, otherwise the command's result.
    int Exchange(const std::string& text, std::string& answer, int retries = 2, int timeoutMs = 1000);
    int Operation(const char* codeAndInfo, int timeoutMs = 1000);
    int ReadOne(const varnex::q7r::Variable& v, std::int32_t& value);
    int ReadMany(const std::vector<varnex::q7r::Variable>& vars, std::vector<std::int32_t>& values,
                 int retries = 2);
    int WriteOne(const varnex::q7r::Variable& v, std::int32_t value);
    int ReadStatus(std::int32_t& status) { return ReadOne(varnex::q7r::kStatus, status); }
    int Connect();
    // Closes and reopens the port; with an expected model, asks the model
    // number first and closes the port again when another one answers
    // (-12) or none does (1).
    int ReopenChecked();
    void Pause(int ms) { m_Clock.SleepMs(ms); }

    // Connect - operate - disconnect, for slots 12-15.
    int OperationCommand(const char* codeAndInfo);
    // The shared sequence of the two settings writes.
    int SaveSequence(const ValueList& first, const ValueList& second);
    int SaveSequenceSteps(const ValueList& first, const ValueList& second, bool& turnedOn);
    int OperationSteps(const char* codeAndInfo, bool& turnedOn);
    // After a failed sequence that switched write enable on, switches it off
    // again (best effort), so a failure never leaves the controller writable.
    int RestoreWriteEnable(int rc, bool turnedOn);

    // Safe stop steps: 0 acknowledged; otherwise the step failed, and
    // `silent` tells that no refusal was heard (the port is then in doubt).
    int SafeStopStep(const char* operation, bool& silent);
    int SafeAtCancelStep(SafetyResult& result, bool& silent);

    std::unique_ptr<varnex::ISerialPort> m_Port;
    varnex::IClock& m_Clock;
    std::string m_ExpectedModel;
    bool m_OnlineRunSent = false;
    LinkState m_Link;
};
