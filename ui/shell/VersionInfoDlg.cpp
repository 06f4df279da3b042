/*
 * Lays out a small information box with an icon, two texts from the string table and an OK button.
 * The constructor does all the work; the caller only has to run the dialog, and OK ends it through
 * accept.
 */
#include "ui/shell/VersionInfoDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/shell/AppIcon.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

CVersionInfoDlg::CVersionInfoDlg(QWidget* parent)
    : QDialog(parent), m_Name(new QLabel(this)), m_Notice(new QLabel(this)) {
    setObjectName(QStringLiteral("versionInfo"));
    // The dialog is no button, label or line edit, so this sets its window title.
    SetTextFromResource(this, shell::ids::kVersionDialogTitle);
    SetTextFromResource(m_Name, shell::ids::kVersionText);
    SetTextFromResource(m_Notice, shell::ids::kVersionNotice);
    m_Name->setObjectName(QStringLiteral("versionText"));
    m_Notice->setObjectName(QStringLiteral("versionNotice"));
    m_Notice->setWordWrap(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* ok = new QPushButton(UiText(shell::ids::kButtonOk), this);
    // Lets Enter press OK.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CVersionInfoDlg::accept);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setHorizontalSpacing(30);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(m_Name, 0, 1);
    layout->addWidget(m_Notice, 1, 1);
    // The empty row 2 takes all spare height, which keeps the button at the bottom edge.
    layout->setRowStretch(2, 1);
    layout->addWidget(ok, 3, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    setMinimumSize(430, 208);
}

}  // namespace varnex::ui
