#pragma once
// The model-creation page (the third tab). It shows the logged step
// response, lets the user choose the model range and the model conditions,
// creates the model on a worker thread behind the progress window, shows
// how well the model reproduces the measurement (three comparison charts
// with the model range shaded, the judgement texts in the message area) and
// leads on to the simulation page.
//
// The page is a thin view on the model step (tuning/ModelStep.h): every
// decision about the store, the run, the judgement and the files is the
// step's; the page turns its results into controls, charts and messages.
//
// Keyboard: Enter on a button presses it; Enter in a range field checks it
// and moves on to the next control; Enter elsewhere moves on; Escape does
// nothing.

#include <QPointer>

#include <array>
#include <string>

#include "tuning/ModelStep.h"
#include "ui/shell/PageHost.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace varnex::ui {

class CMessageArea;
class CNumberEdit;
class CTrendView;
enum class ModelChartMode;

class CCreateModelDlg : public CPage {
    Q_OBJECT
public:
    CCreateModelDlg(CPageHost& host, QWidget* parent);
    ~CCreateModelDlg() override;

    // ITabDlg
    bool SaveFiles(const std::string& workFolder, const std::string& prefix) override;
    void Activate(int mode) override;
    void Deactivate(int) override {}
    void RetranslateUi() override;

    tuning::CModelStep& Step() { return m_Step; }
    // Whether a model run is under way (its progress window is open).
    bool Running() const { return m_Running; }

    // Controls, for tests and screenshots.
    QPushButton* SimulationButton() const { return m_GoToSimulation; }
    QPushButton* GraphButton() const { return m_Graph; }
    QPushButton* ConditionButton() const { return m_Condition; }
    QPushButton* CreateButton() const { return m_Create; }
    QPushButton* ResetButton() const { return m_Reset; }
    CNumberEdit* StartEdit() const { return m_Start; }
    CNumberEdit* EndEdit() const { return m_End; }
    QLineEdit* ErrAverageEdit() const { return m_ErrAverage; }
    QLineEdit* ErrLimitEdit() const { return m_ErrLimit; }
    QLabel* ErrAverageLabel() const { return m_ErrAverageLabel; }
    CMessageArea* Messages() const { return m_Messages; }
    CTrendView* Chart(int index) const { return m_Charts[static_cast<size_t>(index)]; }
    ModelChartMode ChartMode() const { return m_ChartMode; }
    // The control of a template id (ModelPageRules.h), or null.
    QWidget* Control(int id) const;

public slots:
    void OnCreateModel();
    void OnReset();
    void OnGoToSimulation();
    void OnGraphSettings();
    void OnConditionSettings();

private slots:
    // The log of a new run arrives (posted by the activation).
    void OnLoadLog();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void SetTexts();
    void PlaceControls();
    void ShowView(const tuning::ModelView& view);
    void ShowRunResult(const tuning::ModelRunResult& result);
    void RefreshCharts();
    void FocusFirst();
    int CreateEndLimit() const;

    tuning::CModelStep m_Step;
    bool m_Running = false;           // a model run is under way (re-entry guard)
    ModelChartMode m_ChartMode;

    QPushButton* m_GoToSimulation = nullptr;   // 1026
    QPushButton* m_Graph = nullptr;            // 1124
    QPushButton* m_Condition = nullptr;        // 1125
    QPushButton* m_Create = nullptr;           // 1025
    QPushButton* m_Reset = nullptr;            // 1024
    QLabel* m_RangeLabel = nullptr;            // 1019
    QLabel* m_StartLabel = nullptr;            // 1020
    QLabel* m_EndLabel = nullptr;              // 1021
    CNumberEdit* m_Start = nullptr;            // 1022
    CNumberEdit* m_End = nullptr;              // 1023
    QLabel* m_ErrAverageLabel = nullptr;       // 1027
    QLineEdit* m_ErrAverage = nullptr;         // 1028
    QLabel* m_ErrLimitLabel = nullptr;         // 1032
    QLineEdit* m_ErrLimit = nullptr;           // 1033
    CMessageArea* m_Messages = nullptr;        // 1018
    std::array<CTrendView*, 3> m_Charts{};     // 1029, 1030, 1031
};

}  // namespace varnex::ui
