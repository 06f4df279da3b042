#pragma once
// Communication -> Port settings: lists the serial ports (device path and
// description), proposes the port in use, else the first port of the USB
// cable, else the first port; OK stores the chosen port number in the
// store's ComPort. Nothing else changes: the next communication of a page
// uses that port.

#include <QDialog>

#include <vector>

#include "comm/ComService.h"

class QComboBox;
class QPushButton;

namespace varnex::ui {

class CPortSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // The machine's ports.
    explicit CPortSettingsDlg(QWidget* parent = nullptr);
    // Ports listed by `enumerator` (tests, screenshots).
    CPortSettingsDlg(varnex::CSerialPortEnumerator enumerator, QWidget* parent);

    QComboBox* PortList() const { return m_List; }
    QPushButton* OkButton() const { return m_Ok; }
    QPushButton* CancelButton() const { return m_Cancel; }
    // Port numbers in list order.
    const std::vector<int>& PortNumbers() const { return m_Numbers; }

    void accept() override;

private:
    void Build();
    void FillPorts();

    CComService m_Service;
    std::vector<int> m_Numbers;
    QComboBox* m_List = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
};

}  // namespace varnex::ui
