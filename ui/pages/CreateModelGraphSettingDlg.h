#pragma once
// The model page's graph settings: the fixed PV and time ranges of its
// charts. Whole numbers; PV -999..9999, time 0..60000, each minimum below
// its maximum (checked when a field is left and again on OK). OK stores the
// four values in the store's model graph group and marks the project
// modified.

#include <QDialog>

class QPushButton;

namespace varnex::ui {

class CNumberEdit;

class CCreateModelGraphSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCreateModelGraphSettingDlg(QWidget* parent = nullptr);

    CNumberEdit* PvMin() const { return m_PvMin; }        // 1132
    CNumberEdit* PvMax() const { return m_PvMax; }        // 1133
    CNumberEdit* TimeMin() const { return m_TimeMin; }    // 1139
    CNumberEdit* TimeMax() const { return m_TimeMax; }    // 1141
    QPushButton* OkButton() const { return m_Ok; }
    QPushButton* CancelButton() const { return m_Cancel; }

    void accept() override;

private:
    CNumberEdit* m_PvMin = nullptr;
    CNumberEdit* m_PvMax = nullptr;
    CNumberEdit* m_TimeMin = nullptr;
    CNumberEdit* m_TimeMax = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
};

}  // namespace varnex::ui
