#pragma once
// The model page's condition settings: the model offset (0.0 = none), the
// upper limit of the dead-time search and the permitted mean error, each
// with one decimal, its default and its range. OK checks the three fields
// again, stores them through the store's setters and marks the project
// modified.

#include <QDialog>

class QLabel;
class QPushButton;

namespace varnex::ui {

class CNumberEdit;

class CCreateModelConditionSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCreateModelConditionSettingDlg(QWidget* parent = nullptr);

    CNumberEdit* Offset() const { return m_Offset; }        // 1282
    CNumberEdit* LagHigh() const { return m_LagHigh; }      // 1283
    CNumberEdit* ErrLimit() const { return m_ErrLimit; }    // 1284
    QLabel* OffsetLabel() const { return m_OffsetLabel; }
    QLabel* ErrLimitLabel() const { return m_ErrLimitLabel; }
    QPushButton* OkButton() const { return m_Ok; }
    QPushButton* CancelButton() const { return m_Cancel; }

    void accept() override;

private:
    CNumberEdit* m_Offset = nullptr;
    CNumberEdit* m_LagHigh = nullptr;
    CNumberEdit* m_ErrLimit = nullptr;
    QLabel* m_OffsetLabel = nullptr;
    QLabel* m_ErrLimitLabel = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
};

}  // namespace varnex::ui
