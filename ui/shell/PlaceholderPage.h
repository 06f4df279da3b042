#pragma once
// The page shown for a tab whose page is not built yet: its name and a
// short note. It saves the page's project files from the store, so a
// project keeps all its data whichever pages exist.

#include "ui/shell/PageHost.h"

class QLabel;

namespace varnex::ui {

class CPlaceholderPage : public CPage {
    Q_OBJECT
public:
    CPlaceholderPage(int index, CPageHost& host, QWidget* parent);

    bool SaveFiles(const std::string& workFolder, const std::string& prefix) override;
    void Activate(int) override { RetranslateUi(); }
    void Deactivate(int) override {}
    void RetranslateUi() override;

private:
    QLabel* m_Title;
    QLabel* m_Note;
};

}  // namespace varnex::ui
