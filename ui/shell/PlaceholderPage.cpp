/*
 * Shows a title and a note in place of a page, and still writes that page's project files through
 * project::SavePageFiles. The texts come from RetranslateUi, run at construction and on each
 * Activate.
 */
#include "ui/shell/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

CPlaceholderPage::CPlaceholderPage(int index, CPageHost& host, QWidget* parent)
    : CPage(index, host, parent), m_Title(new QLabel(this)), m_Note(new QLabel(this)) {
    setObjectName(QStringLiteral("placeholderPage%1").arg(index));
    QFont big = m_Title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    m_Title->setFont(big);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_Title, 0, Qt::AlignHCenter);
    layout->addWidget(m_Note, 0, Qt::AlignHCenter);
    // With stretch 1 above and 2 below, the text sits a third of the way down the free space.
    layout->addStretch(2);
    RetranslateUi();
}

bool CPlaceholderPage::SaveFiles(const std::string& workFolder, const std::string& prefix) {
    return project::SavePageFiles(Index(), workFolder, prefix);
}

void CPlaceholderPage::RetranslateUi() {
    SetTextFromResource(m_Title, shell::ids::TabText(Index()));
    SetTextFromResource(m_Note, shell::ids::kPagePending);
}

}  // namespace varnex::ui
