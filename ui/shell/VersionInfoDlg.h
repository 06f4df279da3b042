#pragma once
// Help -> Version: the program's icon, name and version, and a notice.

#include <QDialog>

class QLabel;

namespace varnex::ui {

class CVersionInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVersionInfoDlg(QWidget* parent = nullptr);
    QLabel* NameLabel() const { return m_Name; }
    QLabel* NoticeLabel() const { return m_Notice; }

private:
    QLabel* m_Name;
    QLabel* m_Notice;
};

}  // namespace varnex::ui
