#pragma once
// The settings page: the controller settings the rest of the tool works
// with (input type, temperature unit, PID, α, MV limits, SP ramp), filled
// by reading a connected controller, typed and written to it, or only typed
// (when a stored log will be used). "Settings complete" saves Set.csv and
// opens the logging page.
//
// Every accepted entry goes to the store at once and marks the project
// modified. Reading and writing run behind the progress window: the
// settings step (tuning/SettingsStep.h) is its progress query and talks to
// the controller on the progress thread; this page commits the pending
// entry to the store before, and fills its controls and shows the message
// after, on the UI thread. The page never touches a widget from another
// thread.

#include <array>
#include <string>

#include "tuning/SettingsStep.h"
#include "ui/pages/SettingsRules.h"
#include "ui/shell/PageHost.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace varnex {
class CControllerLine;
}

namespace varnex::ui {

class CNumberEdit;

class CSettingsDlg : public CPage {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 8;

    // `line` is the program's line to the controller; it outlives the page.
    CSettingsDlg(CPageHost& host, CControllerLine& line, QWidget* parent = nullptr);

    // ITabDlg
    bool SaveFiles(const std::string& workFolder, const std::string& prefix) override;
    void Activate(int mode) override;
    void Deactivate(int) override {}
    // After New and after Open (queued by the main window).
    void OnNewProject() override;
    void OnProjectOpened() override;
    void RetranslateUi() override;

    // Every control from the store (emits nothing, marks nothing modified).
    void RefreshControls();

    QComboBox* InputTypeCombo() const { return m_InputType; }
    QComboBox* TempUnitCombo() const { return m_TempUnit; }
    QComboBox* TimeUnitCombo() const { return m_TimeUnit; }
    QComboBox* RampUnitCombo() const { return m_RampUnit; }
    CNumberEdit* Edit(SettingsField field) const { return m_Edits[Slot(field)]; }
    QLabel* RangeLabel(SettingsField field) const { return m_Ranges[Slot(field)]; }
    QLabel* PUnitLabel() const { return m_PUnit; }
    QLabel* RiseUnitLabel() const { return m_RiseUnit; }
    QLabel* FallUnitLabel() const { return m_FallUnit; }
    QLineEdit* ModelField() const { return m_Model; }
    QPushButton* ReadButton() const { return m_Read; }
    QPushButton* WriteButton() const { return m_Write; }
    QPushButton* CompleteButton() const { return m_Complete; }

public slots:
    void OnRead();
    void OnWrite();
    void OnComplete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static int Slot(SettingsField field) { return static_cast<int>(field); }
    void BuildControls();
    void FillComboTexts();
    void ApplyFieldFormats();
    void RefreshUnitTexts();
    // Reads or writes behind the progress window, after the question.
    void RunControllerAction(bool read);
    // The focused number field is checked (and stored) before an action.
    void CommitPendingEdit();
    void OnFieldAccepted(SettingsField field, double value);
    void OnInputTypeChanged(int index);
    void OnTempUnitChanged(int index);
    void OnTimeUnitChanged(int index);
    void OnRampUnitChanged(int index);

    CControllerLine& m_Line;
    tuning::CSettingsStep m_Step;
    bool m_Busy = false;

    QComboBox* m_InputType = nullptr;
    QComboBox* m_TempUnit = nullptr;
    QComboBox* m_TimeUnit = nullptr;
    QComboBox* m_RampUnit = nullptr;
    std::array<CNumberEdit*, kFieldCount> m_Edits{};
    std::array<QLabel*, kFieldCount> m_Ranges{};
    std::array<QLabel*, kFieldCount> m_FieldLabels{};
    QLabel* m_PUnit = nullptr;
    QLabel* m_IUnit = nullptr;
    QLabel* m_DUnit = nullptr;
    QLabel* m_MvHighUnit = nullptr;
    QLabel* m_MvLowUnit = nullptr;
    QLabel* m_RiseUnit = nullptr;
    QLabel* m_FallUnit = nullptr;
    QLabel* m_InputTypeLabel = nullptr;
    QLabel* m_TempUnitLabel = nullptr;
    QLabel* m_TimeUnitLabel = nullptr;
    QLabel* m_RampUnitLabel = nullptr;
    QLabel* m_PidLabel = nullptr;
    QLabel* m_StLabel = nullptr;
    QLabel* m_EventLabel = nullptr;
    QLabel* m_ModelLabel = nullptr;
    QLineEdit* m_Pid = nullptr;
    QLineEdit* m_St = nullptr;
    QLineEdit* m_Event = nullptr;
    QLineEdit* m_Model = nullptr;
    QLabel* m_Explanation = nullptr;
    QGroupBox* m_ControlGroup = nullptr;
    QGroupBox* m_FixedGroup = nullptr;
    QGroupBox* m_ControllerGroup = nullptr;
    QPushButton* m_Read = nullptr;
    QPushButton* m_Write = nullptr;
    QPushButton* m_Complete = nullptr;
};

}  // namespace varnex::ui
