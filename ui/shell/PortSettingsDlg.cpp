/*
 * Lets the user pick a serial port and stores its number in the settings. The constructors build
 * the controls and then fill the list from the port service. The combo box holds display texts and
 * m_Numbers the port numbers, row for row; accept() relies on this to turn the chosen row into a
 * number.
 */
#include "ui/shell/PortSettingsDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/DebugTrace.h"
#include "store/Store.h"
#include "ui/shell/DialogButtons.h"
#include "ui/shell/ShellRules.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

CPortSettingsDlg::CPortSettingsDlg(QWidget* parent) : QDialog(parent) {
    Build();
    FillPorts();
}

CPortSettingsDlg::CPortSettingsDlg(varnex::CSerialPortEnumerator enumerator, QWidget* parent) : QDialog(parent) {
    // Must come before FillPorts(), which asks the service for its ports.
    m_Service.Enumrator = std::move(enumerator);
    Build();
    FillPorts();
}

void CPortSettingsDlg::Build() {
    setObjectName(QStringLiteral("portSettings"));
    SetTextFromResource(this, shell::ids::kPortDialogTitle);
    m_List = new QComboBox(this);
    m_List->setObjectName(QStringLiteral("portList"));
    m_List->setMinimumWidth(300);
    m_List->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const DialogButtons buttons = MakeOkCancelButtons(*this, EnterKey::PressesOk);
    m_Ok = buttons.ok;
    m_Cancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 36, 12, 12);
    layout->addWidget(m_List);
    layout->addStretch(1);
    layout->addLayout(buttons.row);
    setMinimumSize(376, 190);
}

// Needs m_List and m_Ok from Build(). An error or a count of zero leaves the list empty and OK
// disabled.
void CPortSettingsDlg::FillPorts() {
    int count = 0;
    const int rc = m_Service.GetPortItemCount(count);
    if (rc != 0) {
        m_Ok->setEnabled(false);
        DebugTrace("[ERROR] GetPortItemCount() Return=%d", rc);
        return;
    }
    if (count == 0) {
        m_Ok->setEnabled(false);
        DebugTrace("Valid port was not exist.");
        return;
    }
    std::vector<shell::PortChoiceItem> items;
    for (int index = 0; index < count; ++index) {
        shell::PortChoiceItem item;
        // A port whose details cannot be read is skipped, so rows can be fewer than count: with 3
        // ports and the second failing, rows 0 and 1 hold the first and third.
        if (m_Service.GetPortItemInfo(index, item.number, item.name, item.description) != 0) continue;
        items.push_back(item);
    }
    for (const shell::PortChoiceItem& item : items) {
        m_List->addItem(QString::fromStdString(shell::PortItemText(item)));
        m_Numbers.push_back(item.number);
    }
    const int chosen = shell::ChoosePortIndex(items, GetSettingData()->GetComPort());
    m_List->setCurrentIndex(chosen);
    m_Ok->setEnabled(!items.empty());
}

void CPortSettingsDlg::accept() {
    const int index = m_List->currentIndex();
    // The index is -1 when the list is empty; nothing is stored then.
    if (index >= 0 && static_cast<size_t>(index) < m_Numbers.size()) {
        const int number = m_Numbers[static_cast<size_t>(index)];
        if (shell::IsStorablePortNumber(number)) {
            GetSettingData()->SetComPort(number);
            DebugTrace("Value=%d", number);
        } else {
            DebugTrace("[ERROR]Value=%d", number);
        }
    }
    QDialog::accept();
}

}  // namespace varnex::ui
