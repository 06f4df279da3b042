/*
 * Refuses a second concurrent run, then ties one window and one progress thread together for the
 * length of a call.
 */
#include "ui/controls/ProgressRun.h"

#include "store/DebugTrace.h"
#include "ui/controls/ProgressThread.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

int RunProgressWindow(const ProgressWindowSpec& spec, tuning::IProgress& progress, QWidget* parent,
                      const std::function<void()>& stopWorker, int showDelayMs) {
    if (CProgressDlg::AnyRunning()) {
        DebugTrace("[ERROR]A progress window is already running.");
        return kProgressBusy;
    }
    CProgressDlg window(UiText(spec.titleId), UiText(spec.messageId), spec.textStyle, spec.showBar, parent,
                        spec.allowAbort);
    window.SetShowDelay(showDelayMs);
    CProgressThread thread(window, progress);
    thread.Start();
    const int result = window.exec();
    if (result == kProgressCancel) {
        // The worker is told to stop before the thread that queries its progress.
        if (stopWorker) stopWorker();
        thread.Stop();
    }
    // Needed on both results: the thread was given the local window, which is destroyed on return.
    thread.Wait();
    return result;
}

}  // namespace varnex::ui
