#pragma once
// How a page plugs into the main window (CVarnexDlg).
//
// A page is a QWidget that implements project::ITabDlg through the base
// class CPage below. The window never knows the page's class: it asks a
// CPageFactory for page index 0..3 (settings, logging, model creation,
// simulation) the first time that tab is shown, or when an opened project
// needs the page; an index without a maker gets a plain placeholder page
// that saves the page's files from the store. New and Open destroy pages
// 1..3 (with deleteLater); the settings page lives as long as the window.
//
// Registering a page (one line in ui/app/DesktopPages.cpp):
//
//   factory.Set(project::kPageLogging, [](CPageHost& host, QWidget* parent) {
//       return new CLoggingDlg(host, parent);   // CLoggingDlg : public CPage
//   });
//
// What the page gets from the window, through CPageHost:
//   - Gate(): the process-wide page gate (tuning::CPageGate, also reachable
//     as tuning::GetPageGate()). A page whose step is complete raises it
//     (Gate().RaiseHighestPage(n)) and then asks for the switch.
//   - The switch request: emit switchRequested(from, to), or call
//     RequestSwitch(to). The window receives it queued (after the page's
//     handler has returned), selects tab `to` and shows it with activation
//     mode 2. A request with from == to does nothing.
//   - SetPageLock(bool): takes or releases the gate's page lock. While it is
//     held the window refuses tab clicks, greys the other tabs, disables the
//     menu bar (and so every command) and the close box, and ignores Exit and
//     the window's close. The logging page holds it for a whole run. Always
//     go through SetPageLock, not the gate, so the window follows the lock.
//   - SavePrompt(): the project's save prompt ("save the changes?", the save
//     dialog for a project never saved); false when the user cancelled. The
//     logging page's START asks it before it overwrites a log.
//   - Ui(): the message boxes (ShowMessageBox with icon and buttons) and file
//     dialogs, injectable for tests (shell::IShellUi). A page shows every
//     message through it, with a text from the string table.
//   - Window(): the parent for the page's own modal dialogs.
// What the window calls on the page:
//   - ITabDlg::Activate(mode) / Deactivate(mode) when the page is shown or
//     left (modes: project::ActivationMode), SaveFiles(folder, prefix) on
//     every save of the project (write the page's CSV files, no messages).
//   - OnNewProject() / OnProjectOpened(): the settings page only, queued,
//     after New and after a project was opened.
//   - RetranslateUi(): after the language changed; set every text again.
//
// Shared helpers for the page's controls: UiText / SetTextFromResource
// (ui/shell/UiText.h, texts by string id), CNumberEdit (number fields
// checked on leaving them, on Enter and when a menu opens; NumberEdit.h),
// CMessageArea (message list with a line limit; MessageArea.h).
//
// Screenshots: a page adds its windows to the screenshot run in
// ui/app/DesktopPages.cpp with registry.Add("name", maker) (Screenshots.h);
// the main window on each reachable page is taken already.

#include <QWidget>

#include <array>
#include <functional>

#include "files/project/TabDlg.h"
#include "ui/shell/ShellUi.h"

namespace varnex::tuning {
class CPageGate;
}

namespace varnex::ui {

// What the window offers its pages.
class CPageHost {
public:
    virtual ~CPageHost() = default;
    virtual tuning::CPageGate& Gate() = 0;
    virtual void SetPageLock(bool locked) = 0;
    virtual bool SavePrompt() = 0;
    virtual shell::IShellUi& Ui() = 0;
    virtual QWidget* Window() = 0;
};

// Base class of every page.
class CPage : public QWidget, public project::ITabDlg {
    Q_OBJECT
public:
    CPage(int index, CPageHost& host, QWidget* parent);
    int Index() const { return m_Index; }

    virtual void OnNewProject() {}
    virtual void OnProjectOpened() {}
    virtual void RetranslateUi() {}

signals:
    void switchRequested(int from, int to);

protected:
    CPageHost& Host() const { return m_Host; }
    // Asks for the switch from this page to `to`.
    void RequestSwitch(int to) { emit switchRequested(m_Index, to); }

private:
    int m_Index;
    CPageHost& m_Host;
};

using PageMaker = std::function<CPage*(CPageHost& host, QWidget* parent)>;

// The page makers by index; an index without one gets a placeholder.
class CPageFactory {
public:
    void Set(int index, PageMaker maker);
    bool Has(int index) const;
    CPage* Make(int index, CPageHost& host, QWidget* parent) const;

private:
    std::array<PageMaker, project::kPageCount> m_Makers;
};

}  // namespace varnex::ui
