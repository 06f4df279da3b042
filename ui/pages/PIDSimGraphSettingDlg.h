#pragma once
// The simulation page's graph settings: the PV, MV and time axes of its
// trend. The time maximum is also the span of every simulation run. Each
// field is checked when it loses the focus and again on OK (a minimum below
// its maximum, both within the axis's bounds); a refused entry returns to the
// last accepted text. The dialog stores nothing itself: after OK the page
// takes Entered() into the store (CSimulationStep::ApplyGraphDialog) and runs
// a new simulation when the time maximum's text changed.

#include <QDialog>

class QPushButton;

namespace varnex::ui {
class CNumberEdit;
}

namespace varnex::pages {

class CPIDSimGraphSettingDlg : public QDialog {
    Q_OBJECT
public:
    // Shows the store's SimGraph values.
    explicit CPIDSimGraphSettingDlg(QWidget* parent = nullptr);

    struct Values {
        float pvMin = 0.0f, pvMax = 0.0f;
        float mvMin = 0.0f, mvMax = 100.0f;
        float timeMin = 0.0f, timeMax = 0.0f;
    };
    // The values the fields hold (after OK: the accepted ones).
    Values Entered() const;
    // The time maximum as the dialog showed it at its opening.
    float TimeMaxAtOpening() const { return m_TimeMaxAtOpening; }

    ui::CNumberEdit* PVMinEdit() const { return m_PVMin; }
    ui::CNumberEdit* PVMaxEdit() const { return m_PVMax; }
    ui::CNumberEdit* MVMinEdit() const { return m_MVMin; }
    ui::CNumberEdit* MVMaxEdit() const { return m_MVMax; }
    ui::CNumberEdit* TimeMinEdit() const { return m_TimeMin; }
    ui::CNumberEdit* TimeMaxEdit() const { return m_TimeMax; }
    QPushButton* OkButton() const { return m_Ok; }

    void accept() override;

private:
    ui::CNumberEdit* m_PVMin = nullptr;
    ui::CNumberEdit* m_PVMax = nullptr;
    ui::CNumberEdit* m_MVMin = nullptr;
    ui::CNumberEdit* m_MVMax = nullptr;
    ui::CNumberEdit* m_TimeMin = nullptr;
    ui::CNumberEdit* m_TimeMax = nullptr;
    QPushButton* m_Ok = nullptr;
    float m_TimeMaxAtOpening = 0.0f;
};

}  // namespace varnex::pages
