// The progress window and its thread: the result of a run, the end-once
// rule, abort, Escape and Enter, the delay before the window appears, and
// one progress run at a time.

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>

#include "tests/ui/UiFixture.h"
#include "ui/controls/ProgressDlg.h"
#include "ui/controls/ProgressRun.h"
#include "ui/controls/ProgressThread.h"

using namespace varnex::ui;

namespace {

// A page's progress query: `percent` until `finish` is set, then 100.
class CFakeProgress : public varnex::tuning::IProgress {
public:
    explicit CFakeProgress(int percentBefore = 0) : percent(percentBefore) {}
    int GetProgress() override {
        ++calls;
        return finish.load() ? varnex::tuning::kProgressDone : percent.load();
    }
    std::atomic<int> percent;
    std::atomic<bool> finish{false};
    std::atomic<int> calls{0};
};

// Calls `step` every 10 ms inside the modal loop until it returns true.
void Poll(QObject* context, std::function<bool()> step) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, step] {
        if (step()) timer->deleteLater();
    });
    timer->start(10);
}

// The progress window as the model run shows it (bar and abort), or as the
// settings read shows it (neither).
CProgressDlg* MakeWindow(bool allowAbort) {
    return allowAbort ? new CProgressDlg(QStringLiteral("Halvane Simulator"), QStringLiteral("計算中"), kTextLeft,
                                         true, nullptr, true)
                      : new CProgressDlg(QStringLiteral("Halvane Simulator"), QStringLiteral("設定値を読み出し中です。"),
                                         kTextCentre, false, nullptr, false);
}

}  // namespace

class ProgressDlgTest : public QObject {
    Q_OBJECT

private slots:
    void queryDoneAtFirstCallEndsOk_data() {
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("shown");
        QTest::newRow("usual delay: never on screen") << kProgressShowDelayMs << false;
        QTest::newRow("no delay: shown, then ended") << 0 << true;
    }
    // Guards against a run whose work is already done (the settings read)
    // waiting for the user, ending with another result, querying again, or
    // flashing the window although the work ended within the delay.
    void queryDoneAtFirstCallEndsOk() {
        QFETCH(int, delay);
        QFETCH(bool, shown);
        CFakeProgress progress;
        progress.finish = true;
        std::unique_ptr<CProgressDlg> window(MakeWindow(false));
        window->SetShowDelay(delay);
        CProgressThread thread(*window, progress);
        thread.Start();
        QCOMPARE(window->exec(), kProgressOk);
        thread.Wait();
        QCOMPARE(progress.calls.load(), 1);
        QCOMPARE(window->WasShown(), shown);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->Percent(), 100);
    }

    // Guards against a window that never appears for long work, or whose bar
    // does not follow the query.
    void slowWorkShowsTheWindowAfterTheDelayWithItsBar() {
        CFakeProgress progress(40);
        std::unique_ptr<CProgressDlg> window(MakeWindow(true));
        CProgressThread thread(*window, progress);
        bool barSeen = false;
        Poll(window.get(), [&] {
            if (!window->isVisible() || window->Bar()->value() != 40) return false;
            barSeen = true;
            progress.finish = true;
            return true;
        });
        thread.Start();
        QCOMPARE(window->exec(), kProgressOk);
        thread.Wait();
        QVERIFY(barSeen);
        QVERIFY(window->WasShown());
        QVERIFY(progress.calls.load() >= 2);
    }

    void endsOnceWhicheverComesFirst_data() {
        QTest::addColumn<bool>("abortFirst");
        QTest::addColumn<int>("result");
        QTest::newRow("abort while done is queued") << true << kProgressCancel;
        QTest::newRow("done before abort") << false << kProgressOk;
    }
    // Guards against a window ended twice, or a late "done" turning an
    // aborted run into a finished one (and the reverse).
    void endsOnceWhicheverComesFirst() {
        QFETCH(bool, abortFirst);
        QFETCH(int, result);
        std::unique_ptr<CProgressDlg> window(MakeWindow(true));
        window->SetShowDelay(0);
        int finished = 0;
        connect(window.get(), &QDialog::finished, this, [&finished] { ++finished; });
        Poll(window.get(), [&] {
            if (!window->isVisible()) return false;
            if (abortFirst) {
                window->PostWorkDone();   // queued: arrives after the click
                window->AbortButton()->click();
            } else {
                window->OnWorkDone();
                window->AbortButton()->click();
            }
            return true;
        });
        QCOMPARE(window->exec(), result);
        QCoreApplication::processEvents();
        window->OnWorkDone();
        window->OnAbort();
        QCOMPARE(window->EndResult(), result);
        QCOMPARE(finished, 1);
        QCOMPARE(window->exec(), result);   // an ended window does not run again
    }

    void escapeAndCloseOnlyWhereAbortIsAllowed_data() {
        QTest::addColumn<bool>("allowAbort");
        QTest::newRow("model run: abort allowed") << true;
        QTest::newRow("settings read: no abort") << false;
    }
    // Guards against Escape or the close box ending a window that may not be
    // aborted (the controller would be left half written), against Escape
    // not aborting where abort is allowed, and against Enter ending a window
    // while its work still runs.
    void escapeAndCloseOnlyWhereAbortIsAllowed() {
        QFETCH(bool, allowAbort);
        CFakeProgress progress;
        std::unique_ptr<CProgressDlg> window(MakeWindow(allowAbort));
        window->SetShowDelay(0);
        QCOMPARE(window->AbortButton()->isVisibleTo(window.get()), allowAbort);
        CProgressThread thread(*window, progress);
        bool stillOpen = false;
        Poll(window.get(), [&] {
            if (!window->isVisible()) return false;
            QTest::keyClick(window.get(), Qt::Key_Return);
            QTest::keyClick(window.get(), Qt::Key_Enter);
            if (window->Ended()) return true;
            if (allowAbort) {
                QTest::keyClick(window.get(), Qt::Key_Escape);
                return true;
            }
            QTest::keyClick(window.get(), Qt::Key_Escape);
            window->close();
            stillOpen = window->isVisible() && !window->Ended();
            progress.finish = true;
            return true;
        });
        thread.Start();
        const int result = window->exec();
        if (result == kProgressCancel) thread.Stop();
        thread.Wait();
        if (allowAbort) {
            QCOMPARE(result, kProgressCancel);
        } else {
            QVERIFY(stillOpen);
            QCOMPARE(result, kProgressOk);
        }
    }

    // Guards against a window without abort whose line is not centred, or
    // whose bar shows although the caller hid it.
    void settingsWindowCentresItsLineAboveTheMiddle() {
        std::unique_ptr<CProgressDlg> window(MakeWindow(false));
        QVERIFY(window->MessageLabel()->alignment() & Qt::AlignHCenter);
        QVERIFY(!window->Bar()->isVisibleTo(window.get()));
        QCOMPARE(window->MessageLabel()->geometry().bottom() + 1, window->height() / 2);
        QCOMPARE(window->MessageLabel()->text(), QStringLiteral("設定値を読み出し中です。"));
    }

    // Guards against a click reaching the page while the window is still
    // hidden: the run must be as modal as with the window on screen.
    void inputDuringTheDelayIsDiscarded() {
        QPushButton page(QStringLiteral("read"));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        int clicks = 0;
        connect(&page, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        CFakeProgress progress;
        std::unique_ptr<CProgressDlg> window(MakeWindow(false));
        window->SetShowDelay(60000);   // the whole test runs within the delay
        CProgressThread thread(*window, progress);
        QTimer::singleShot(0, &page, [&] {
            QTest::mouseClick(&page, Qt::LeftButton);
            QTest::keyClick(&page, Qt::Key_Space);
            progress.finish = true;
        });
        thread.Start();
        QCOMPARE(window->exec(), kProgressOk);
        thread.Wait();
        QVERIFY(!window->WasShown());
        QCOMPARE(clicks, 0);
        QTest::mouseClick(&page, Qt::LeftButton);   // after the run the page works again
        QCOMPARE(clicks, 1);
    }

    // Guards against an abort that leaves the worker running (its run flag
    // not cleared) or the progress thread polling on, and against a second
    // run started from the nested loop while one is running.
    void abortStopsWorkerAndThreadAndASecondRunIsRefused() {
        CFakeProgress progress(10);
        CFakeProgress second;
        second.finish = true;
        int stops = 0;
        int nested = -1;
        Poll(this, [&] {
            auto* window = qobject_cast<CProgressDlg*>(QApplication::activeModalWidget());
            if (window == nullptr) return false;
            nested = RunProgressWindow(kProgressSimulationRun, second, nullptr);
            window->AbortButton()->click();
            return true;
        });
        const int result = RunProgressWindow(kProgressModelRun, progress, nullptr, [&stops] { ++stops; }, 0);
        QCOMPARE(result, kProgressCancel);
        QCOMPARE(stops, 1);
        QCOMPARE(nested, kProgressBusy);
        QCOMPARE(second.calls.load(), 0);
        const int callsAtEnd = progress.calls.load();
        QTest::qWait(250);
        QCOMPARE(progress.calls.load(), callsAtEnd);   // the thread has ended
        QVERIFY(!CProgressDlg::AnyRunning());
    }
};

QTEST_MAIN(ProgressDlgTest)
#include "ProgressDlgTest.moc"
