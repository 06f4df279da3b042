/*
 * Builds the main window and steers everything that happens in it. Menu commands pass through
 * RunCommand, which admits one at a time and then refreshes titles and enabled states from the
 * session and the gate. Tab clicks and page requests both end in SwitchPage, which deactivates the
 * old page, creates the new one if needed and activates it. The session, the page slots and the
 * gate have to change together, so New and Open drop the later pages before they switch.
 */
#include "ui/shell/VarnexDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/Store.h"
#include "tuning/PageGate.h"
#include "ui/shell/AppIcon.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/PageTabBar.h"
#include "ui/shell/PortSettingsDlg.h"
#include "ui/shell/ShellRules.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"
#include "ui/shell/VersionInfoDlg.h"

namespace varnex::ui {

namespace ids = shell::ids;

namespace {

// The window's decorations; the close button joins or leaves with the lock.
constexpr Qt::WindowFlags kFrameFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;

bool OpenWithDesktop(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

}  // namespace

// The gate is fetched by reference, not owned, so it is reset below before the first page is
// activated. Menus, tabs and the page stack must exist before SwitchPage runs, and the settings
// page is in place before a project from the command line is opened.
CVarnexDlg::CVarnexDlg(shell::IShellUi& ui, ShellOptions options, QWidget* parent)
    : QMainWindow(parent),
      m_Ui(ui),
      m_Options(std::move(options)),
      m_Session(ui),
      m_Gate(tuning::GetPageGate()) {
    DebugTrace("START");
    setObjectName(QStringLiteral("mainWindow"));
    setWindowFlags(kFrameFlags | Qt::WindowCloseButtonHint);
    // Filling in the defaults here lets the commands call both functions without a check; calling
    // an empty std::function would throw.
    if (!m_Options.openDocument) m_Options.openDocument = OpenWithDesktop;
    if (!m_Options.portEnumerator) m_Options.portEnumerator = [] { return varnex::CSerialPortEnumerator(); };

    setWindowIcon(AppIcon());
    resize(1024, 730);

    // The store's settings object, a clean work folder, no project yet.
    GetSettingData();
    m_Session.Start(std::string());

    BuildMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_Tabs = new CPageTabBar(m_Gate, central);
    for (int i = 0; i < project::kPageCount; ++i) m_Tabs->addTab(UiText(ids::TabText(i)));
    auto* pageFrame = new QFrame(central);
    pageFrame->setObjectName(QStringLiteral("pageArea"));
    pageFrame->setFrameShape(QFrame::StyledPanel);
    m_Stack = new QStackedLayout(pageFrame);
    m_Stack->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_Tabs);
    layout->addWidget(pageFrame, 1);
    setCentralWidget(central);
    // Connected after the tabs are added, because adding the first tab to an empty bar already
    // emits currentChanged.
    connect(m_Tabs, &QTabBar::currentChanged, this, &CVarnexDlg::OnTabChanged);

    m_Gate.Reset();
    SwitchPage(-1, project::kPageSettings, project::kActivateStart);
    m_PreviousTab = 0;

    if (!m_Options.commandLinePath.empty()) {
        const project::OpenResult result = m_Session.OpenProjectFile(m_Options.commandLinePath);
        if (result.opened) FinishOpen(result);
    }
    // Menus and actions were created without texts and get them here. The command state follows,
    // once it is settled whether a project is open.
    RetranslateUi();
    ApplyCommandState();
    DebugTrace("END");
}

// This body runs before m_Session is destroyed and before the base class deletes the child
// widgets, so both sides still exist while they are separated.
CVarnexDlg::~CVarnexDlg() {
    // The session must not reach pages that are going away.
    for (int i = 0; i < project::kPageCount; ++i) m_Session.SetPage(i, nullptr);
}

tuning::CPageGate& CVarnexDlg::Gate() { return m_Gate; }

// ---------------------------------------------------------------- menus

QAction* CVarnexDlg::AddCommand(QMenu* menu, int id, const QKeySequence& shortcut, void (CVarnexDlg::*slot)()) {
    auto* action = menu->addAction(QString());
    action->setObjectName(QStringLiteral("command%1").arg(id));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, slot);
    // The key is both the command id and the string id of the item's text, which is how
    // RetranslateUi can label every action from this map.
    m_Actions[id] = action;
    return action;
}

void CVarnexDlg::BuildMenus() {
    m_FileMenu = menuBar()->addMenu(QString());
    AddCommand(m_FileMenu, ids::kCmdNew, QKeySequence(Qt::CTRL | Qt::Key_N), &CVarnexDlg::OnNew);
    AddCommand(m_FileMenu, ids::kCmdOpen, QKeySequence(Qt::CTRL | Qt::Key_O), &CVarnexDlg::OnOpen);
    m_FileMenu->addSeparator();
    AddCommand(m_FileMenu, ids::kCmdSave, QKeySequence(Qt::CTRL | Qt::Key_S), &CVarnexDlg::OnSave);
    AddCommand(m_FileMenu, ids::kCmdSaveAs, QKeySequence(), &CVarnexDlg::OnSaveAs);
    m_FileMenu->addSeparator();
    AddCommand(m_FileMenu, ids::kCmdExit, QKeySequence(Qt::ALT | Qt::Key_F4), &CVarnexDlg::OnExit);
    m_ComMenu = menuBar()->addMenu(QString());
    AddCommand(m_ComMenu, ids::kCmdPortSettings, QKeySequence(), &CVarnexDlg::OnPortSettings);
    m_HelpMenu = menuBar()->addMenu(QString());
    AddCommand(m_HelpMenu, ids::kCmdManual, QKeySequence(), &CVarnexDlg::OnManual);
    AddCommand(m_HelpMenu, ids::kCmdVersion, QKeySequence(), &CVarnexDlg::OnVersion);
    // A pending entry is checked before any menu command can run.
    for (QMenu* menu : {m_FileMenu, m_ComMenu, m_HelpMenu})
        connect(menu, &QMenu::aboutToShow, this, &CVarnexDlg::CommitPendingEdit);
}

QAction* CVarnexDlg::Action(int commandId) const {
    const auto it = m_Actions.find(commandId);
    return it == m_Actions.end() ? nullptr : it->second;
}

void CVarnexDlg::RetranslateUi() {
    m_FileMenu->setTitle(UiText(ids::kMenuFile));
    m_ComMenu->setTitle(UiText(ids::kMenuCommunication));
    m_HelpMenu->setTitle(UiText(ids::kMenuHelp));
    for (const auto& [id, action] : m_Actions) action->setText(UiText(id));
    for (int i = 0; i < project::kPageCount; ++i) m_Tabs->setTabText(i, UiText(ids::TabText(i)));
    setWindowTitle(TitleText());
    for (const QPointer<CPage>& page : m_Pages)
        if (page) page->RetranslateUi();
}

// ---------------------------------------------------------------- pages

CPage* CVarnexDlg::PageAt(int index) const {
    // Null stands for an index out of range, a page not created yet and a page already deleted,
    // since the slots are QPointers.
    return index >= 0 && index < project::kPageCount ? m_Pages[static_cast<size_t>(index)].data() : nullptr;
}

// The index is not checked here: SwitchPage tests it first, and the loop in FinishOpen stops at
// kPageCount.
CPage* CVarnexDlg::EnsurePage(int index) {
    QPointer<CPage>& slot = m_Pages[static_cast<size_t>(index)];
    if (slot) return slot;
    CPage* page = m_Options.pages.Make(index, *this, m_Stack->parentWidget());
    // Queued, so the page's own handler has returned before the switch deactivates that page.
    connect(page, &CPage::switchRequested, this, &CVarnexDlg::OnSwitchRequested, Qt::QueuedConnection);
    m_Stack->addWidget(page);
    slot = page;
    m_Session.SetPage(index, page);
    return page;
}

// Starts at the logging page, so the settings page survives. The session lets go of each page
// before the widget is touched.
void CVarnexDlg::DestroyWorkflowPages() {
    for (int i = project::kPageLogging; i < project::kPageCount; ++i) {
        QPointer<CPage>& slot = m_Pages[static_cast<size_t>(i)];
        m_Session.SetPage(i, nullptr);
        if (!slot) continue;
        m_Stack->removeWidget(slot);
        // Taking a widget out of the layout neither hides nor deletes it; it is still a child of
        // the page frame.
        slot->hide();
        // Later: a page may be on the call stack below a nested event loop.
        slot->deleteLater();
        // Cleared at once, so EnsurePage builds a fresh page even while the old one still waits
        // for its deletion.
        slot = nullptr;
    }
}

// The order matters: the old page is deactivated while it is still the current one, and the new
// page is activated last, when the stack, the stored tab index, the tab bar and m_Current already
// point to it. The gate is not asked here.
void CVarnexDlg::SwitchPage(int from, int to, int mode) {
    if (to < 0 || to >= project::kPageCount) {
        DebugTrace("[ERROR]Value=%d", to);
        return;
    }
    if (CPage* leaving = PageAt(from)) leaving->Deactivate(mode);
    CPage* target = EnsurePage(to);
    m_Stack->setCurrentWidget(target);
    if (!GetSettingData()->SetTab_Index(to)) DebugTrace("[ERROR]Value=%d", to);
    {
        // Without the blocker, a switch from 0 to 2 would emit currentChanged(2) while
        // m_PreviousTab is still 0, and OnTabChanged would start the same switch again.
        const QSignalBlocker block(m_Tabs);
        m_Tabs->setCurrentIndex(to);
    }
    m_Current = to;
    m_PreviousTab = to;
    target->Activate(mode);
    m_Tabs->update();
}

// The tab bar has already moved when this signal arrives, so a refusal means moving it back.
// m_PreviousTab holds the page still on show. Clicks are also refused while a command runs, for
// example with its dialog open.
void CVarnexDlg::OnTabChanged(int index) {
    const int previous = m_PreviousTab;
    if (index == previous) return;
    if (!m_Busy && m_Gate.MayEnter(index)) {
        Guarded([&] { SwitchPage(previous, index, project::kActivateTabClicked); });
        return;
    }
    // Refused: the tab of the page on show stays selected.
    const QSignalBlocker block(m_Tabs);
    m_Tabs->setCurrentIndex(previous);
}

void CVarnexDlg::OnSwitchRequested(int from, int to) {
    if (from == to) return;
    Guarded([&] { SwitchPage(from, to, project::kActivatePageRequest); });
}

// ---------------------------------------------------------------- lock

void CVarnexDlg::SetPageLock(bool locked) {
    // The gate comes first, because ApplyCommandState reads the lock from it.
    m_Gate.SetLock(locked);
    ApplyCommandState();
    m_Tabs->update();
}

bool CVarnexDlg::SavePrompt() {
    const bool go = m_Session.SavePrompt();
    // Refreshed whatever the answer was, so the title and the Save commands match the session's
    // state after the prompt.
    ApplyCommandState();
    return go;
}

// Project state 0 without a lock leaves New and Open enabled but Save and Save As disabled; with
// the lock, every action is disabled.
void CVarnexDlg::ApplyCommandState() {
    const shell::CommandState state = shell::ComputeCommandState(m_Session.GetState(), m_Gate.Locked());
    menuBar()->setEnabled(state.menuBar);
    // The menu bar's state does not reach the shortcuts: the commands
    // follow it themselves.
    for (const auto& [id, action] : m_Actions) {
        const bool saveCommand = id == ids::kCmdSave || id == ids::kCmdSaveAs;
        action->setEnabled(state.menuBar && (!saveCommand || state.saveCommands));
    }
    SetCloseBoxEnabled(state.closeBox);
    setWindowTitle(TitleText());
    menuBar()->update();
}

QString CVarnexDlg::TitleText() const {
    const std::string title = m_Session.WindowTitle();
    if (!m_Options.demo) return QString::fromStdString(title);
    return QString::fromStdString(shell::WithArgument(varnex::LoadString(ids::kDemoTitle), title));
}

bool CVarnexDlg::CloseBoxEnabled() const { return windowFlags().testFlag(Qt::WindowCloseButtonHint); }

void CVarnexDlg::SetCloseBoxEnabled(bool enabled) {
    // This runs after every command, and setting the flags hides a shown window, so an unchanged
    // state must stop here.
    if (CloseBoxEnabled() == enabled) return;
    // Changing the flags of a shown window re-creates it hidden.
    const bool visible = isVisible();
    const QRect frame = geometry();
    setWindowFlags(kFrameFlags | (enabled ? Qt::WindowCloseButtonHint : Qt::WindowFlags()));
    // A window not yet shown, as during the constructor, stays hidden; a visible one gets its old
    // geometry back before it reappears.
    if (visible) {
        setGeometry(frame);
        show();
    }
}

// ---------------------------------------------------------------- commands

void CVarnexDlg::CommitPendingEdit() {
    // Does nothing unless the window's focus child is a number field.
    if (auto* edit = qobject_cast<CNumberEdit*>(focusWidget())) edit->Validate();
}

// Keeps a std::exception from escaping a slot into Qt's event loop. Nothing is rolled back: steps
// finished before the throw stay done, and the caller is not told.
void CVarnexDlg::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception&) {
        DebugTrace("[ERROR]Exception occurs.");
    }
}

void CVarnexDlg::RunCommand(const char* name, const std::function<void()>& command) {
    if (m_Busy) {
        DebugTrace("[ERROR]%s: another command is running", name);
        return;
    }
    m_Busy = true;
    Guarded(command);
    // Reached after a std::exception too, since Guarded swallows it; otherwise all later commands
    // would be refused.
    m_Busy = false;
    ApplyCommandState();
}

void CVarnexDlg::OnNew() {
    if (m_Gate.Locked()) return;
    // A shortcut opens no menu, so the check tied to aboutToShow does not cover Ctrl+N; the same
    // holds for Open and Save.
    CommitPendingEdit();
    RunCommand("New", [this] {
        // A false result leaves the pages, the gate and the settings flags untouched.
        if (!m_Session.NewProject()) return;
        DestroyWorkflowPages();
        if (QPointer<CPage> settings = PageAt(project::kPageSettings))
            QMetaObject::invokeMethod(settings, [settings] { if (settings) settings->OnNewProject(); },
                                      Qt::QueuedConnection);
        // With -1 as the origin no page is deactivated, not even a settings page already on show.
        SwitchPage(-1, project::kPageSettings, project::kActivateStart);
        m_Gate.SetHighestPage(0);
        // Placed after the switch, so a modified mark set along the way does not stick to the new
        // project.
        GetSettingData()->SetModified(false);
        GetSettingData()->SetLogConditionReset(true);
    });
}

// Shared by OnOpen and the constructor; call it only when the result says opened. The settings
// page is notified through the event loop, and the QPointer covers its deletion before then.
void CVarnexDlg::FinishOpen(const project::OpenResult& result) {
    DestroyWorkflowPages();
    if (QPointer<CPage> settings = PageAt(project::kPageSettings))
        QMetaObject::invokeMethod(settings, [settings] { if (settings) settings->OnProjectOpened(); },
                                  Qt::QueuedConnection);
    SwitchPage(-1, result.tab, project::kActivateOpened);
    // A highestPage of 2 creates pages 0, 1 and 2 and registers them with the session, though only
    // result.tab is activated.
    for (int i = 0; i <= result.highestPage && i < project::kPageCount; ++i) EnsurePage(i);
    m_Gate.SetHighestPage(result.highestPage);
}

void CVarnexDlg::OnOpen() {
    if (m_Gate.Locked()) return;
    CommitPendingEdit();
    RunCommand("Open", [this] {
        const project::OpenResult result = m_Session.OpenProject();
        if (result.opened) FinishOpen(result);
    });
}

void CVarnexDlg::OnSave() {
    if (m_Gate.Locked()) return;
    CommitPendingEdit();
    RunCommand("Save", [this] { m_Session.Save(); });
}

void CVarnexDlg::OnSaveAs() {
    if (m_Gate.Locked()) return;
    CommitPendingEdit();
    RunCommand("SaveAs", [this] { m_Session.SaveAs(); });
}

void CVarnexDlg::OnExit() {
    if (m_Gate.Locked()) return;
    // Not wrapped in RunCommand: closeEvent ignores the event while m_Busy is set, so the window
    // could never close this way.
    close();
}

void CVarnexDlg::closeEvent(QCloseEvent* event) {
    // A further close event after an accepted one must not run the session's Close again.
    if (m_Closed) {
        event->accept();
        return;
    }
    if (m_Gate.Locked() || m_Busy) {
        event->ignore();
        return;
    }
    CommitPendingEdit();
    // Stays false if the command throws, so the window remains open.
    bool mayClose = false;
    RunCommand("Close", [&] { mayClose = m_Session.Close(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_Closed = true;
    event->accept();
}

void CVarnexDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape never close or trigger anything in the window.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The dialog's exec runs a nested event loop with m_Busy set, so tab clicks, other commands and
// closing are refused until it returns. The ports are enumerated anew at each opening.
void CVarnexDlg::OnPortSettings() {
    RunCommand("PortSettings", [this] {
        CPortSettingsDlg dialog(m_Options.portEnumerator(), this);
        dialog.exec();
    });
}

void CVarnexDlg::OnVersion() {
    RunCommand("Version", [this] {
        CVersionInfoDlg dialog(this);
        dialog.exec();
    });
}

void CVarnexDlg::OnManual() {
    RunCommand("Manual", [this] {
        const std::string path = shell::ManualPath(m_Options.programFolder);
        // An unknown program folder is only traced; the user sees a message only when a path
        // exists to name in it.
        if (path.empty()) {
            DebugTrace("[ERROR]実行モジュールのフルパスの取得に失敗した");
            return;
        }
        const QString file = QString::fromStdString(path);
        // A missing file is reported here: the desktop's opener would only
        // fail later, in a process of its own.
        if (QFileInfo::exists(file) && m_Options.openDocument(file)) return;
        DebugTrace("[ERROR]マニュアルの表示に失敗した");
        m_Ui.ShowError(ids::kManualFailed, shell::WithArgument(varnex::LoadString(ids::kManualFailed), path));
    });
}

}  // namespace varnex::ui
