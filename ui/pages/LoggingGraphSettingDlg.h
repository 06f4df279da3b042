#pragma once
// The logging page's graph settings: the PV axis limits (-999..9999, the
// minimum below the maximum), the time tick interval (1..7200 s) and the
// logging interval (1..100 s), all whole numbers. Each field is checked when
// it is left and again on OK; OK with a refused field puts the focus there
// and keeps the dialog open. The values are read after OK; the dialog
// itself changes nothing.

#include <QDialog>

class QPushButton;

namespace varnex::ui {

class CNumberEdit;

struct GraphSettings {
    float heightMin = 0.0f;
    float heightMax = 1300.0f;
    int timeInterval = 1;
    int logInterval = 1;
};

class CLoggingGraphSettingDlg : public QDialog {
    Q_OBJECT
public:
    CLoggingGraphSettingDlg(const GraphSettings& values, QWidget* parent);

    // The values after OK.
    GraphSettings Values() const;

    CNumberEdit* MinEdit() const { return m_Min; }
    CNumberEdit* MaxEdit() const { return m_Max; }
    CNumberEdit* TickEdit() const { return m_Tick; }
    CNumberEdit* LogEdit() const { return m_Log; }
    QPushButton* OkButton() const { return m_Ok; }
    QPushButton* CancelButton() const { return m_Cancel; }

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Whether the field's current text would be refused.
    bool Refused(const CNumberEdit* edit) const;

    CNumberEdit* m_Min = nullptr;
    CNumberEdit* m_Max = nullptr;
    CNumberEdit* m_Tick = nullptr;
    CNumberEdit* m_Log = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
};

}  // namespace varnex::ui
