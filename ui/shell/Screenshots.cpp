/*
 * Renders the shell's windows, menus and dialogs to images and saves them as PNG files.
 * AddShellShots only registers makers; nothing is drawn until WriteShots runs them one after
 * another on the shared main window. Most makers build a dialog, pass it to GrabWidget and let it
 * go out of scope. Those that switch the page or take the lock undo it before they return, because
 * the next shot starts from the state they leave.
 */
#include "ui/shell/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>

#include "comm/SerialPortEnumerator.h"
#include "files/project/ProjectPaths.h"
#include "resources/StringTable.h"
#include "tuning/PageGate.h"
#include "ui/shell/PortSettingsDlg.h"
#include "ui/shell/QtShellUi.h"
#include "ui/shell/ShellRules.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/VarnexDlg.h"
#include "ui/shell/VersionInfoDlg.h"

namespace varnex::ui {

namespace ids = shell::ids;

// Layout is settled before the grab, or the picture could show controls at stale positions. The
// widget is still visible on return; hiding or destroying it is up to the caller.
QImage GrabWidget(QWidget& widget) {
    widget.show();
    widget.ensurePolished();
    if (widget.layout() != nullptr) widget.layout()->activate();
    QApplication::processEvents();
    // Handling the first round of events can post new ones, such as layout requests and repaints;
    // the second round handles those.
    QApplication::processEvents();
    return widget.grab().toImage();
}

namespace {

// Indexed by page number, so the order must match the page indexes 0 to 3.
constexpr const char* kPageShotNames[] = {"main_settings", "main_logging", "main_model", "main_simulation"};

// The window with one of its menus open below its title in the menu bar.
QImage WindowWithMenu(CVarnexDlg& window, QMenu* menu) {
    // The menu is never popped up. An open menu is a window of its own and would be missing from a
    // grab of the main window, so its picture is painted onto the window's.
    QImage image = GrabWidget(window);
    menu->ensurePolished();
    menu->adjustSize();
    const QImage popup = menu->grab().toImage();
    const QRect title = window.menuBar()->actionGeometry(menu->menuAction());
    // bottomLeft() is the last pixel row inside the title, so one more is the first row below it:
    // a title covering rows 0 to 19 puts the menu at row 20, before mapping to window coordinates.
    const QPoint at = window.menuBar()->mapTo(&window, title.bottomLeft() + QPoint(0, 1));
    QPainter painter(&image);
    painter.drawImage(at, popup);
    painter.setPen(QColor(120, 120, 120));
    // The outline is one pixel smaller each way because the pen draws one pixel beyond the given
    // size; otherwise it would miss the menu's right and bottom edges.
    painter.drawRect(QRect(at, popup.size()).adjusted(0, 0, -1, -1));
    return image;
}

QImage MessageShot(CVarnexDlg& window, const std::string& text, shell::MessageIcon icon,
                   shell::MessageButtons buttons) {
    // Takes the box from MakeMessageBox and not ShowMessageBox, whose exec() would wait for an
    // answer.
    auto box = MakeMessageBox(&window, text, icon, buttons);
    return GrabWidget(*box);
}

// A fixed port list, so the picture does not depend on the machine.
varnex::CSerialPortEnumerator SamplePorts() {
    // Static, so the registry outlives this call and the enumerator returned from it.
    static varnex::CPortRegistry registry;
    return varnex::CSerialPortEnumerator(
        [](std::vector<varnex::PortCandidate>& ports) {
            ports = {{"/dev/ttyS0", "16550A serial port"},
                     {"/dev/ttyUSB0", "USB-Serial Controller K31-UAXR5"},
                     {"/dev/ttyUSB1", "USB-Serial Controller"}};
            return true;
        },
        registry);
}

}  // namespace

void AddShellShots(CShotRegistry& registry) {
    for (int page = 0; page < 4; ++page) {
        // The page number is captured by value, because the maker runs after this loop has ended.
        registry.Add(kPageShotNames[page], [page](ShotContext& c) {
            // The null image makes WriteShots skip the page. With a highest page of 1, the shots
            // of pages 0 and 1 are taken and those of 2 and 3 are left out.
            if (page > c.window.Gate().HighestPage()) return QImage();   // not reachable
            const int before = c.window.CurrentPage();
            c.window.SwitchPage(before, page, project::kActivateTabClicked);
            QImage image = GrabWidget(c.window);
            c.window.SwitchPage(page, before, project::kActivateTabClicked);
            return image;
        });
    }
    registry.Add("main_locked", [](ShotContext& c) {
        // The lock must be released before returning, or the following shots would show a locked
        // window.
        c.window.SetPageLock(true);
        QImage image = GrabWidget(c.window);
        c.window.SetPageLock(false);
        return image;
    });
    registry.Add("menu_file", [](ShotContext& c) { return WindowWithMenu(c.window, c.window.FileMenu()); });
    registry.Add("menu_communication",
                 [](ShotContext& c) { return WindowWithMenu(c.window, c.window.CommunicationMenu()); });
    registry.Add("menu_help", [](ShotContext& c) { return WindowWithMenu(c.window, c.window.HelpMenu()); });
    registry.Add("port_settings", [](ShotContext& c) {
        CPortSettingsDlg dialog(SamplePorts(), &c.window);
        return GrabWidget(dialog);
    });
    registry.Add("version_info", [](ShotContext& c) {
        CVersionInfoDlg dialog(&c.window);
        return GrabWidget(dialog);
    });
    registry.Add("dialog_save_project", [](ShotContext& c) {
        auto dialog = MakeProjectFileDialog(&c.window, true, project::DefaultFolder(), "PJ1.tcs");
        return GrabWidget(*dialog);
    });
    registry.Add("dialog_open_project", [](ShotContext& c) {
        auto dialog = MakeProjectFileDialog(&c.window, false, project::DefaultFolder(), std::string());
        return GrabWidget(*dialog);
    });
    using shell::MessageButtons;
    using shell::MessageIcon;
    registry.Add("message_3000_save_changes", [](ShotContext& c) {
        // A project without a title appears under kNewProjectTitle, so the question always has a
        // name to insert.
        const std::string title = c.window.Session().ProjectTitle().empty() ? project::kNewProjectTitle
                                                                            : c.window.Session().ProjectTitle();
        return MessageShot(c.window, shell::WithArgument(LoadString(ids::kAskSaveChanges), title),
                           MessageIcon::Question, MessageButtons::YesNoCancel);
    });
    registry.Add("message_3003_second_instance", [](ShotContext& c) {
        return MessageShot(c.window, LoadString(ids::kSecondInstance), MessageIcon::Information, MessageButtons::Ok);
    });
    registry.Add("message_3004_open_failed", [](ShotContext& c) {
        return MessageShot(c.window, LoadString(ids::kOpenFailed), MessageIcon::Error, MessageButtons::Ok);
    });
    registry.Add("message_3005_save_failed", [](ShotContext& c) {
        return MessageShot(c.window, LoadString(ids::kSaveFailed), MessageIcon::Error, MessageButtons::Ok);
    });
    registry.Add("message_3006_replace", [](ShotContext& c) {
        return MessageShot(c.window, LoadString(ids::kAskReplace), MessageIcon::Question,
                           MessageButtons::YesNoCancel);
    });
    registry.Add("message_3017_manual_failed", [](ShotContext& c) {
        // A fixed path keeps the picture the same wherever the program is installed.
        return MessageShot(c.window, shell::WithArgument(LoadString(ids::kManualFailed), "/opt/varnex/bin/Manual.pdf"),
                           MessageIcon::Error, MessageButtons::Ok);
    });
}

// Stops at the first image that cannot be saved; files saved before it stay on disk and in
// `written`. The list is appended to, not cleared, so the caller should pass an empty one.
bool WriteShots(const CShotRegistry& registry, ShotContext& context, const QString& dir, QStringList& written,
                QString& error) {
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("cannot create the folder %1").arg(dir);
        return false;
    }
    for (const auto& [name, maker] : registry.Shots()) {
        const QImage image = maker(context);
        // A skipped shot is not an error: it produces no file and no entry in `written`.
        if (image.isNull()) continue;
        const QString file = QString::fromStdString(shell::ShotFileName(name));
        const QString path = QDir(dir).filePath(file);
        if (!image.save(path, "PNG")) {
            error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        written << file;
    }
    return true;
}

}  // namespace varnex::ui
