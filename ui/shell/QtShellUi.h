#pragma once
// IShellUi with Qt's message boxes and file dialogs; every text, button
// included, from the string table.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "ui/shell/ShellUi.h"

class QMessageBox;
class QFileDialog;

namespace varnex::ui {

// The text a message box shows for a string-table text: line ends made
// plain, and lines "label<tabs>value" set as a two-column table (rich text).
QString MessageBoxText(const std::string& text);

// The message box ShowMessageBox runs (built apart so screenshots show the
// same box). The caller owns it.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const std::string& text, shell::MessageIcon icon,
                                            shell::MessageButtons buttons);
// The project file dialog: save (`save` true) or open, filter "*.tcs",
// starting in `folder`, with `proposedName` selected.
std::unique_ptr<QFileDialog> MakeProjectFileDialog(QWidget* parent, bool save, const std::string& folder,
                                                   const std::string& proposedName);

class CQtShellUi : public shell::IShellUi {
public:
    explicit CQtShellUi(QWidget* parent = nullptr) : m_Parent(parent) {}
    void SetParent(QWidget* parent) { m_Parent = parent; }

    int ShowMessageBox(const std::string& text, shell::MessageIcon icon, shell::MessageButtons buttons) override;
    int AskSaveAsPath(const std::string& proposedName, const std::string& folder, std::string& path) override;
    bool AskOpenPath(const std::string& folder, std::string& path) override;

private:
    QPointer<QWidget> m_Parent;
};

}  // namespace varnex::ui
