#pragma once
// The main window: the four pages of the workflow under a row of tabs, the
// menu with the project commands, the page gate's rules for entering a
// page, and the identity of the open project (CProjectSession). Pages plug
// in through PageHost.h.

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <string>

#include "comm/SerialPortEnumerator.h"
#include "files/project/ProjectSession.h"
#include "ui/shell/PageHost.h"

class QMenu;
class QAction;
class QStackedLayout;

namespace varnex::ui {

class CPageTabBar;

struct ShellOptions {
    // The project to open at start ("" for none).
    std::string commandLinePath;
    // Folder of Manual.pdf (the program's folder; "" when unknown).
    std::string programFolder;
    // The pages; an index without a maker shows a placeholder.
    CPageFactory pages;
    // Opens a document with the desktop's viewer; default QDesktopServices.
    std::function<bool(const QString& path)> openDocument;
    // The ports the port dialog lists; default the machine's.
    std::function<varnex::CSerialPortEnumerator()> portEnumerator;
    // The demo (the virtual controller in place of a serial port): the
    // window's title says so, whatever project is open.
    bool demo = false;
};

class CVarnexDlg : public QMainWindow, public CPageHost {
    Q_OBJECT
public:
    // Runs the window's start: work folder, tabs, the settings page, and the
    // command line's project (3004 through `ui` when it cannot be opened).
    CVarnexDlg(shell::IShellUi& ui, ShellOptions options, QWidget* parent = nullptr);
    ~CVarnexDlg() override;

    // CPageHost
    tuning::CPageGate& Gate() override;
    void SetPageLock(bool locked) override;
    bool SavePrompt() override;
    shell::IShellUi& Ui() override { return m_Ui; }
    QWidget* Window() override { return this; }

    // Shows page `to` (created on first use), leaving `from` (-1: none).
    void SwitchPage(int from, int to, int mode);
    int CurrentPage() const { return m_Current; }
    CPage* PageAt(int index) const;
    CPageTabBar* TabBar() const { return m_Tabs; }
    QAction* Action(int commandId) const;
    QMenu* FileMenu() const { return m_FileMenu; }
    QMenu* CommunicationMenu() const { return m_ComMenu; }
    QMenu* HelpMenu() const { return m_HelpMenu; }
    project::CProjectSession& Session() { return m_Session; }
    // Every text of the window and its pages again, in the current language.
    void RetranslateUi();
    // Whether the close box is offered (off while the page lock holds).
    bool CloseBoxEnabled() const;

public slots:
    void OnNew();
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    void OnExit();
    void OnPortSettings();
    void OnManual();
    void OnVersion();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnTabChanged(int index);
    void OnSwitchRequested(int from, int to);

private:
    void BuildMenus();
    QAction* AddCommand(QMenu* menu, int id, const QKeySequence& shortcut, void (CVarnexDlg::*slot)());
    CPage* EnsurePage(int index);
    void DestroyWorkflowPages();
    void FinishOpen(const project::OpenResult& result);
    void ApplyCommandState();
    void SetCloseBoxEnabled(bool enabled);
    // The project's title line, marked in the demo.
    QString TitleText() const;
    // The focused number field is checked before a command or menu runs.
    void CommitPendingEdit();
    // Runs `work`, tracing an exception that escapes it.
    void Guarded(const std::function<void()>& work);
    // Runs a command once at a time (a command reached again from a nested
    // event loop is refused), through Guarded.
    void RunCommand(const char* name, const std::function<void()>& command);

    shell::IShellUi& m_Ui;
    ShellOptions m_Options;
    project::CProjectSession m_Session;
    tuning::CPageGate& m_Gate;
    CPageTabBar* m_Tabs = nullptr;
    QStackedLayout* m_Stack = nullptr;
    std::array<QPointer<CPage>, project::kPageCount> m_Pages{};
    int m_Current = -1;
    int m_PreviousTab = 0;
    bool m_Busy = false;
    bool m_Closed = false;
    QMenu* m_FileMenu = nullptr;
    QMenu* m_ComMenu = nullptr;
    QMenu* m_HelpMenu = nullptr;
    std::map<int, QAction*> m_Actions;
};

}  // namespace varnex::ui
