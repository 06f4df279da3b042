#pragma once
// The simulation page: tries PID values on the identified model. Every
// change of P, I, D, alpha, an SP, a condition or the graph's time span runs
// the closed-loop simulation on a worker thread behind the progress window,
// then shows the trend (PV above, MV below) and the figures of the current
// run beside those of the recorded run (a snapshot the user takes) and the
// base run (the PID in use when the log was taken). AT proposes P, I and D
// from a simulated auto-tuning; "write settings" sends the current values to
// the controller.
//
// The page is a thin view on the window-free simulation step
// (tuning/SimulationStep.h): the step decides what a run, a record, an AT,
// a dialog or a write does to the store and the files; the page keeps the
// controls in step with it. Its own arithmetic (slider scales, linked D,
// range digits, layout) is in SimPageRules.h and SimPageLayout.h.
//
// One run at a time: the step refuses a second start while one runs, and
// every handler that starts work is ignored while a progress window is up
// (its nested event loop still delivers timers and queued signals). A
// slider runs the simulation once per release; a value change while the
// slider is not held (keyboard, page step, wheel) counts as a release.

#include <QPointer>

#include <array>
#include <memory>

#include "tuning/SimulationStep.h"
#include "ui/pages/SimPageRules.h"
#include "ui/shell/PageHost.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace varnex {
class CControllerLine;
}

namespace varnex::ui {
class CMessageArea;
class CNumberEdit;
class CTrendView;
}  // namespace varnex::ui

namespace varnex::pages {

class CPIDSimulationDlg : public ui::CPage {
    Q_OBJECT
public:
    // `line`: the program's line to the controller (writing the settings);
    // it outlives the page.
    CPIDSimulationDlg(ui::CPageHost& host, CControllerLine& line, QWidget* parent);
    ~CPIDSimulationDlg() override;

    // ITabDlg
    bool SaveFiles(const std::string& workFolder, const std::string& prefix) override;
    void Activate(int mode) override;
    void Deactivate(int mode) override;
    void RetranslateUi() override;

    // The controls, for tests and screenshots.
    enum Column { kCurrent = 0, kRecorded = 1, kBase = 2 };
    enum ResultRow { kSettling = 0, kMVTotal, kOvershoot, kSP0, kSP1, kChgSPTime };
    QLineEdit* ResultEdit(int row, int column) const { return m_Results[row][column]; }
    QLineEdit* PidEdit(SimSlider slider, int column) const {
        return m_Pid[static_cast<int>(slider)][column];
    }
    ui::CNumberEdit* CurrentEdit(int row) const;   // kSP0, kSP1, kChgSPTime
    ui::CNumberEdit* CurrentPidEdit(SimSlider slider) const;
    ui::CNumberEdit* RangeEdit(SimSlider slider) const;   // P, I, D
    QSlider* Slider(SimSlider slider) const { return m_Sliders[static_cast<int>(slider)]; }
    QCheckBox* DCheck() const { return m_DCheck; }
    QCheckBox* AlphaCheck() const { return m_AlphaCheck; }
    QCheckBox* RecordedCheck() const { return m_RecordedCheck; }
    QCheckBox* BaseCheck() const { return m_BaseCheck; }
    QPushButton* RecordButton() const { return m_Record; }
    QPushButton* AtButton() const { return m_At; }
    QPushButton* WriteButton() const { return m_Write; }
    QPushButton* GraphButton() const { return m_Graph; }
    QPushButton* ConditionButton() const { return m_Condition; }
    QToolButton* ZoomButton() const { return m_Zoom; }
    ui::CMessageArea* Messages() const { return m_Messages; }
    ui::CTrendView* PvView() const { return m_PvView; }
    ui::CTrendView* MvView() const { return m_MvView; }
    const tuning::CSimulationStep& Step() const { return m_Step; }

    // Handlers of the buttons (also reached by clicks).
    void OnGraphSettings();
    void OnConditionSettings();
    void OnRecord();
    void OnAt();
    void OnWriteSettings();
    // A zoom window dragged out on the PV chart (time and PV window).
    void OnZoomWindow(double timeMin, double timeMax, double pvMin, double pvMax);

    // Runs the simulation of the current values behind the progress window;
    // false when refused (another run or progress window is in progress).
    // The run's files follow once the page has been quiet for
    // kRunFilesDelayMs (a series of slider steps writes them once), and at
    // the latest when the page is left.
    bool RequestRun();
    static constexpr int kRunFilesDelayMs = 300;
    // Writes the files of the last run now, if they are still pending.
    void SavePendingRunFiles();

signals:
    // A run has ended and its figures and charts are shown; `ok` when it ran
    // to its end.
    void runFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void PlaceControls();
    void SetTexts();
    void StartDeferred();
    void FitSliderRanges();
    void ShowColumns(const tuning::ColumnsView& view);
    void ShowColumn(int column, const tuning::RunColumn& texts);
    void ShowSliders(const tuning::SliderState& sliders);
    void ApplyMessages(const tuning::MessageChange& change);
    void SetWriteEnabled(bool enabled);
    void RedrawCharts();
    void SetZoomMode(bool on);

    // Value changes of the current column.
    void ShowCurrentValues();
    bool EditCurrent(tuning::CurrentField field, double value);
    void OnPidAccepted(SimSlider slider, double value);
    void OnRangeAccepted(SimSlider slider, int digits);
    void OnSliderValue(SimSlider slider, int position);
    void OnSliderReleased(SimSlider slider);
    void OnAlphaAccepted(double value);
    void OnResultAccepted(int row, double value);
    void OnDCheck(bool ticked);
    void OnAlphaCheck(bool ticked);

    tuning::CSimulationStep m_Step;
    CControllerLine& m_Line;
    int m_Mode = -1;
    bool m_Activated = false;
    bool m_Ready = false;
    bool m_Zooming = false;
    std::array<bool, 4> m_SliderMoved{};   // the value changed while the slider was held
    QTimer* m_RunFilesTimer = nullptr;

    QPushButton* m_Graph = nullptr;
    QPushButton* m_Condition = nullptr;
    QPushButton* m_Write = nullptr;
    QPushButton* m_Record = nullptr;
    QPushButton* m_At = nullptr;
    QToolButton* m_Zoom = nullptr;
    ui::CMessageArea* m_Messages = nullptr;
    ui::CTrendView* m_PvView = nullptr;
    ui::CTrendView* m_MvView = nullptr;
    QLabel* m_ColumnHeads[2] = {};   // current, base (the record button heads the middle)
    QLabel* m_WaveformLabel = nullptr;
    QCheckBox* m_RecordedCheck = nullptr;
    QCheckBox* m_BaseCheck = nullptr;
    QLabel* m_RowLabels[6] = {};
    QLineEdit* m_Results[6][3] = {};
    QLabel* m_SliderNames[4] = {};
    QLabel* m_LeftEnds[4] = {};
    QLabel* m_RightEnds[4] = {};
    QSlider* m_Sliders[4] = {};
    ui::CNumberEdit* m_Ranges[3] = {};
    QLineEdit* m_Pid[4][3] = {};
    QCheckBox* m_DCheck = nullptr;
    QCheckBox* m_AlphaCheck = nullptr;
};

}  // namespace varnex::pages
