/*
 * Registers two screenshots of the progress window, each produced on request by a callback that
 * builds the dialog from a spec, puts a fixed percentage on it and grabs the result as an image.
 */
#include "ui/controls/ProgressShots.h"

#include <QProgressBar>

#include "ui/controls/ProgressDlg.h"
#include "ui/controls/ProgressRun.h"
#include "ui/shell/UiText.h"
#include "ui/shell/VarnexDlg.h"

namespace varnex::ui {

namespace {

QImage ProgressShot(CVarnexDlg& window, const ProgressWindowSpec& spec, int percent) {
    CProgressDlg dialog(UiText(spec.titleId), UiText(spec.messageId), spec.textStyle, spec.showBar, &window,
                        spec.allowAbort);
    dialog.SetPercent(percent);
    // No progress thread runs here, so the bar is set directly before the grab.
    dialog.Bar()->setValue(percent);
    return GrabWidget(dialog);
}

}  // namespace

void AddProgressShots(CShotRegistry& registry) {
    registry.Add("progress_read_settings",
                 [](ShotContext& c) { return ProgressShot(c.window, kProgressReadSettings, 0); });
    registry.Add("progress_model_run", [](ShotContext& c) { return ProgressShot(c.window, kProgressModelRun, 40); });
}

}  // namespace varnex::ui
