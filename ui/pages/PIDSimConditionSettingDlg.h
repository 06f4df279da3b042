#pragma once
// The simulation page's condition settings: MV limits, SP ramp, step
// disturbance, stable range, simple simulation and heater capacity of the
// current run, with the recorded run's and the base run's conditions beside
// them (read-only; the recorded column only when that run has rows). Each
// field is checked when it loses the focus and again on OK; a refused entry
// returns to its last accepted text. The stable range, once accepted, shows
// in all three columns (the runs are judged with one settling band); the
// heater capacity times its factor follows both fields.
//
// The dialog stores nothing itself: after OK the page hands Entered() and
// AtOpening() to CSimulationStep::ApplyConditionDialog, which stores them and
// tells which of the two "changed" cases applies.

#include <QDialog>
#include <QHash>
#include <QString>

#include "store/SimRun.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnex::ui {
class CNumberEdit;
}

namespace varnex::pages {

class CPIDSimConditionSettingDlg : public QDialog {
    Q_OBJECT
public:
    // Shows the conditions of the store's current, recorded and base runs.
    explicit CPIDSimConditionSettingDlg(QWidget* parent = nullptr);

    // The current run's conditions at opening, and as the fields hold them
    // (after OK: the accepted values).
    const SimConditions& AtOpening() const { return m_AtOpening; }
    SimConditions Entered() const;

    ui::CNumberEdit* MVUpperEdit() const { return m_MVUpper; }
    ui::CNumberEdit* MVLowerEdit() const { return m_MVLower; }
    QComboBox* TimeUnitCombo() const { return m_TimeUnit; }
    ui::CNumberEdit* RampUpEdit() const { return m_RampUp; }
    ui::CNumberEdit* RampDownEdit() const { return m_RampDown; }
    ui::CNumberEdit* StepValEdit() const { return m_StepVal; }
    ui::CNumberEdit* StepStartEdit() const { return m_StepStart; }
    ui::CNumberEdit* StepEndEdit() const { return m_StepEnd; }
    ui::CNumberEdit* StableRangeEdit() const { return m_StableRange; }
    QComboBox* EasySimCombo() const { return m_EasySim; }
    ui::CNumberEdit* ElectricPowerEdit() const { return m_Power; }
    ui::CNumberEdit* HeatFactorEdit() const { return m_Factor; }
    QLineEdit* CapacityTimesFactor() const { return m_Product; }
    QLabel* RampUpLabel() const { return m_RampUpLabel; }
    QLabel* RampDownLabel() const { return m_RampDownLabel; }
    // Read-only columns: 0 recorded, 1 base; rows in the order of the fields
    // (0 MV upper .. 12 capacity times factor).
    QLineEdit* ColumnEdit(int column, int row) const;
    QPushButton* OkButton() const { return m_Ok; }

    void accept() override;

private:
    void Build();
    void UpdateRampLabels();
    void UpdateProduct();
    void ShowStableRangeInColumns();

    SimConditions m_AtOpening;
    int m_SensorType = 0;
    int m_TempUnit = 0;
    bool m_RecordedShown = false;

    ui::CNumberEdit* m_MVUpper = nullptr;
    ui::CNumberEdit* m_MVLower = nullptr;
    QComboBox* m_TimeUnit = nullptr;
    ui::CNumberEdit* m_RampUp = nullptr;
    ui::CNumberEdit* m_RampDown = nullptr;
    ui::CNumberEdit* m_StepVal = nullptr;
    ui::CNumberEdit* m_StepStart = nullptr;
    ui::CNumberEdit* m_StepEnd = nullptr;
    ui::CNumberEdit* m_StableRange = nullptr;
    QComboBox* m_EasySim = nullptr;
    ui::CNumberEdit* m_Power = nullptr;
    ui::CNumberEdit* m_Factor = nullptr;
    QLineEdit* m_Product = nullptr;
    QLabel* m_RampUpLabel = nullptr;
    QLabel* m_RampDownLabel = nullptr;
    QLabel* m_StableLabel = nullptr;
    QLineEdit* m_Columns[2][13] = {};
    QHash<const ui::CNumberEdit*, QString> m_FirstTexts;   // the texts shown at opening
    QPushButton* m_Ok = nullptr;
};

}  // namespace varnex::pages
