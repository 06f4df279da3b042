/*
 * Runs a modal progress window whose run ends once, through End(), with either the work-done or
 * the abort result. exec() first waits in a nested event loop with the window hidden and user
 * input blocked, and goes on to the visible modal dialog only if nothing ended the run in that
 * time. The percentage arrives through an atomic and is polled by a timer, while the work-done
 * request is queued, so widgets and the end state are touched on the UI thread.
 */
#include "ui/controls/ProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "ui/controls/ProgressLayout.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

namespace {

constexpr int kAbortTextId = 20100;   // "中止"
constexpr int kBarRefreshMs = 100;

// Discards user input to every window while installed: what a modal window
// does to the windows it blocks, for the time the progress window is still
// hidden. Timers and queued calls pass.
class CUserInputBlocker : public QObject {
public:
    CUserInputBlocker() { qApp->installEventFilter(this); }
    ~CUserInputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        case QEvent::Close:
            // A close that comes from the window system is discarded, while one made by the
            // program's own close() call passes.
            return event->spontaneous();   // the close box of a window
        default:
            return false;
        }
    }
};

Qt::Alignment TextAlignment(int textStyle) {
    switch (textStyle & 3) {
    case kTextCentre: return Qt::AlignHCenter | Qt::AlignTop;
    case kTextRight: return Qt::AlignRight | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

QRect ToRect(const PixelRect& r) { return QRect(r.x, r.y, r.width, r.height); }

}  // namespace

// Counted up and down in exec() without a lock, so it relies on exec() running on the UI thread.
int CProgressDlg::s_Running = 0;

CProgressDlg::CProgressDlg(const QString& title, const QString& message, int textStyle, bool showBar,
                           QWidget* parent, bool allowAbort)
    : QDialog(parent), m_ShowBar(showBar), m_AllowAbort(allowAbort) {
    setObjectName(QStringLiteral("progressDlg"));
    setModal(true);
    // Without abort the window offers no close box.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (allowAbort) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    setWindowFlags(flags);
    setWindowTitle(title);

    m_Text = new QLabel(message, this);
    m_Text->setObjectName(QStringLiteral("progressText"));
    m_Text->setAlignment(TextAlignment(textStyle));
    m_Bar = new QProgressBar(this);
    m_Bar->setObjectName(QStringLiteral("progressBar"));
    m_Bar->setRange(0, 100);
    m_Bar->setValue(0);
    m_Bar->setTextVisible(false);
    m_Abort = new QPushButton(UiText(kAbortTextId), this);
    m_Abort->setObjectName(QStringLiteral("abortButton"));
    // An auto-default button would take Enter as a click when it has the focus, and so abort the
    // run.
    m_Abort->setAutoDefault(false);
    m_Abort->setDefault(false);
    connect(m_Abort, &QPushButton::clicked, this, &CProgressDlg::OnAbort);

    // Dialog units from the font, as the dialog manager measures them.
    const QFontMetrics metrics(font());
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The sample has 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds it. An advance of 390 gives 15, then 16 / 2 = 8.
    const int baseX = (metrics.horizontalAdvance(sample) / 26 + 1) / 2;
    const ProgressLayout layout = MakeProgressLayout(baseX, metrics.height(), allowAbort);
    setFixedSize(layout.clientWidth, layout.clientHeight);
    m_Text->setGeometry(ToRect(layout.text));
    m_Bar->setGeometry(ToRect(layout.bar));
    m_Abort->setGeometry(ToRect(layout.button));
    m_Bar->setVisible(showBar);
    m_Abort->setVisible(allowAbort);
}

CProgressDlg::~CProgressDlg() = default;

int CProgressDlg::exec() {
    if (m_Ended) return m_EndResult;
    ++s_Running;
    // Lowers the count on both ways out below, the early return after the delay and the normal
    // one.
    struct RunningGuard {
        ~RunningGuard() { --s_Running; }
    } guard;
    if (m_ShowDelayMs > 0) {
        // Lives only in this block: it filters the whole application, so it has to be gone before
        // the dialog is shown or the abort button would get no clicks.
        CUserInputBlocker blocker;
        QEventLoop loop;
        QTimer delay;
        delay.setSingleShot(true);
        connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
        delay.start(m_ShowDelayMs);
        m_HiddenLoop = &loop;
        loop.exec();
        // End() chooses its path by this pointer. Once cleared, a later end goes through done()
        // instead of a loop that no longer exists.
        m_HiddenLoop = nullptr;
        if (m_Ended) return m_EndResult;
    }
    // Centre over the owner (or the screen), then run modally.
    if (QWidget* owner = parentWidget()) {
        move(owner->window()->frameGeometry().center() - rect().center());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // The return value is not needed, because End() has stored the result before it calls done().
    QDialog::exec();
    return m_EndResult;
}

void CProgressDlg::PostWorkDone() {
    // Queued even when called on the UI thread, so End() never runs inside the caller. Qt drops
    // the call if the window is destroyed first.
    QMetaObject::invokeMethod(this, &CProgressDlg::OnWorkDone, Qt::QueuedConnection);
}

void CProgressDlg::OnWorkDone() { End(kProgressOk); }

void CProgressDlg::OnAbort() {
    if (m_AllowAbort) End(kProgressCancel);
}

// The first call fixes the result and later ones return at once. During the delay the dialog's own
// modal loop has not started, so the hidden loop is quit instead and exec() returns the stored
// result.
void CProgressDlg::End(int result) {
    if (m_Ended) return;
    m_Ended = true;
    m_EndResult = result;
    UpdateBar();
    if (m_HiddenLoop != nullptr) {
        m_HiddenLoop->quit();
    } else {
        done(result);
    }
}

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();   // never ends the window: the work would still be running
        return;
    case Qt::Key_Escape:
        event->accept();
        OnAbort();         // only where abort is allowed
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    // Where abort is allowed this ends the run and the close is accepted. Otherwise m_Ended stays
    // false and the window stays open.
    if (!m_Ended) OnAbort();
    if (m_Ended) {
        event->accept();
    } else {
        event->ignore();
    }
}

// QDialog's own version would hide the dialog whether or not abort is allowed, so the request goes
// through the same check as the button.
void CProgressDlg::reject() { OnAbort(); }

void CProgressDlg::showEvent(QShowEvent* event) {
    m_WasShown = true;
    UpdateBar();
    // The id is kept after the first start, so showing the window again does not add a second
    // timer.
    if (m_ShowBar && m_BarTimer == 0) m_BarTimer = startTimer(kBarRefreshMs);
    QDialog::showEvent(event);
}

void CProgressDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_BarTimer) {
        UpdateBar();
        return;
    }
    QDialog::timerEvent(event);
}

void CProgressDlg::UpdateBar() {
    // QProgressBar ignores values outside its range, so without the clamp a 130 would leave the
    // bar where it was instead of filling it.
    if (m_ShowBar) m_Bar->setValue(std::clamp(m_Percent.load(), 0, 100));
}

}  // namespace varnex::ui
