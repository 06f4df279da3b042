/*
 * Asks the user questions through Qt dialogs and turns the outcome into the project's answer
 * codes. The Make functions build a box or file dialog without running it; the CQtShellUi methods
 * run it modally and read the result. Message texts pass through MessageBoxText on the way, which
 * may turn them into rich text.
 */
#include "ui/shell/QtShellUi.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

using shell::MessageButtons;
using shell::MessageIcon;

QString MessageBoxText(const std::string& text) {
    // Texts carry Windows line ends ("\r\n"); a label wants '\n'.
    const QString plain = QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Without a tab there is nothing to align, so the text stays plain and no HTML is built.
    if (!plain.contains(QLatin1Char('\t'))) return plain;
    // Lines "label<tabs>value" line up in two columns (a label's fixed tab
    // stops do not, in a proportional font); the other lines stay as lines.
    QString html;
    // True while a table is open, so neighbouring lines with tabs share one table and their
    // columns line up.
    bool inTable = false;
    const QStringList lines = plain.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            if (inTable) html += QStringLiteral("</table>");
            inTable = false;
            html += line.toHtmlEscaped();
            // A break is needed only between two lines without tabs, as a table starts on a line
            // of its own. "Done", "A<tab>1", "B<tab>2" gives "Done" and one table of two rows,
            // with no break.
            if (i + 1 < lines.size() && lines[i + 1].indexOf(QLatin1Char('\t')) < 0) html += QStringLiteral("<br>");
            continue;
        }
        if (!inTable) html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
        inTable = true;
        // A run of tabs counts as one separator: in "Port<tab><tab>COM3" tab is 4 and value ends
        // at 6, so the cells are "Port" and "COM3". Tabs at the end of a line give an empty second
        // cell.
        int value = tab;
        while (value < line.size() && line[value] == QLatin1Char('\t')) ++value;
        // Both cells are escaped, so characters such as < and & in the text show as themselves and
        // do not act as markup.
        html += QStringLiteral("<tr><td>") + line.left(tab).toHtmlEscaped() + QStringLiteral("</td><td>&nbsp;&nbsp;") +
                line.mid(value).toHtmlEscaped() + QStringLiteral("</td></tr>");
    }
    // Closes the table when the last line belongs to it; the loop closes one only on meeting a
    // line without a tab.
    if (inTable) html += QStringLiteral("</table>");
    return html;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const std::string& text, MessageIcon icon,
                                            MessageButtons buttons) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setWindowTitle(UiText(shell::ids::kAppName));
    box->setText(MessageBoxText(text));
    switch (icon) {
    case MessageIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box->setIcon(QMessageBox::Question); break;
    case MessageIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box->setIcon(QMessageBox::Critical); break;
    }
    // Only the caption is replaced. The button keeps its standard identity, by which
    // ShowMessageBox recognises the answer in any language.
    auto add = [&](QMessageBox::StandardButton button, int textId) {
        box->addButton(button)->setText(UiText(textId));
    };
    // In each case the buttons are added before setDefaultButton, which can only pick a button the
    // box already has.
    switch (buttons) {
    case MessageButtons::Ok:
        add(QMessageBox::Ok, shell::ids::kButtonOk);
        box->setDefaultButton(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        add(QMessageBox::Ok, shell::ids::kButtonOk);
        add(QMessageBox::Cancel, shell::ids::kButtonCancel);
        box->setDefaultButton(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        add(QMessageBox::Yes, shell::ids::kButtonYes);
        add(QMessageBox::No, shell::ids::kButtonNo);
        box->setDefaultButton(QMessageBox::Yes);
        break;
    case MessageButtons::YesNoCancel:
        add(QMessageBox::Yes, shell::ids::kButtonYes);
        add(QMessageBox::No, shell::ids::kButtonNo);
        add(QMessageBox::Cancel, shell::ids::kButtonCancel);
        box->setDefaultButton(QMessageBox::Yes);
        break;
    }
    return box;
}

std::unique_ptr<QFileDialog> MakeProjectFileDialog(QWidget* parent, bool save, const std::string& folder,
                                                   const std::string& proposedName) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setObjectName(save ? QStringLiteral("saveProjectDialog") : QStringLiteral("openProjectDialog"));
    // Qt's own dialog on every desktop, so every label can come from the
    // string table.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setWindowTitle(UiText(save ? shell::ids::kSaveDialogTitle : shell::ids::kOpenDialogTitle));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening accepts existing files only.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The replace question is the program's own (3006).
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setNameFilter(QStringLiteral("PJ Files (*.tcs)"));
    // The folder is set before the file is selected, so a bare proposed name such as "PJ1.tcs"
    // belongs to that folder.
    dialog->setDirectory(QString::fromStdString(folder));
    if (!proposedName.empty()) dialog->selectFile(QString::fromStdString(proposedName));
    dialog->setLabelText(QFileDialog::LookIn, UiText(shell::ids::kDialogLookIn));
    dialog->setLabelText(QFileDialog::FileName, UiText(shell::ids::kDialogFileName));
    dialog->setLabelText(QFileDialog::FileType, UiText(shell::ids::kDialogFileType));
    dialog->setLabelText(QFileDialog::Accept, UiText(save ? shell::ids::kDialogSave : shell::ids::kDialogOpen));
    dialog->setLabelText(QFileDialog::Reject, UiText(shell::ids::kButtonCancel));
    return dialog;
}

int CQtShellUi::ShowMessageBox(const std::string& text, MessageIcon icon, MessageButtons buttons) {
    // m_Parent is a QPointer: once the parent widget is destroyed it reads as null, and the box
    // opens without a parent instead of using a dangling pointer.
    auto box = MakeMessageBox(m_Parent, text, icon, buttons);
    box->exec();
    // Cancel has no case here. It leaves the switch like a box closed without a button and ends at
    // the last return, since both button sets with Cancel get that far.
    switch (box->standardButton(box->clickedButton())) {
    case QMessageBox::Ok: return project::kAnswerOk;
    case QMessageBox::Yes: return project::kAnswerYes;
    case QMessageBox::No: return project::kAnswerNo;
    default: break;
    }
    // Closed without a button: Cancel where there is one, else the only answer.
    if (buttons == MessageButtons::Ok) return project::kAnswerOk;
    if (buttons == MessageButtons::YesNo) return project::kAnswerNo;
    return project::kAnswerCancel;
}

// The path is written only when a file was accepted; on Cancel the caller's string stays as it
// was.
int CQtShellUi::AskSaveAsPath(const std::string& proposedName, const std::string& folder, std::string& path) {
    auto dialog = MakeProjectFileDialog(m_Parent, true, folder, proposedName);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return project::kAnswerCancel;
    path = dialog->selectedFiles().first().toStdString();
    return project::kAnswerOk;
}

bool CQtShellUi::AskOpenPath(const std::string& folder, std::string& path) {
    // The empty name makes MakeProjectFileDialog skip selectFile, so no file is proposed.
    auto dialog = MakeProjectFileDialog(m_Parent, false, folder, std::string());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    path = dialog->selectedFiles().first().toStdString();
    return true;
}

}  // namespace varnex::ui
