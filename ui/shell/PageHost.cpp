/*
 * Keeps one maker per page index and builds pages on request, with a placeholder page where no
 * maker is set.
 */
#include "ui/shell/PageHost.h"

#include "ui/shell/PlaceholderPage.h"

namespace varnex::ui {

CPage::CPage(int index, CPageHost& host, QWidget* parent) : QWidget(parent), m_Index(index), m_Host(host) {}

void CPageFactory::Set(int index, PageMaker maker) {
    // An index out of range is ignored; setting an index again replaces its maker.
    if (index >= 0 && index < project::kPageCount) m_Makers[static_cast<size_t>(index)] = std::move(maker);
}

bool CPageFactory::Has(int index) const {
    return index >= 0 && index < project::kPageCount && m_Makers[static_cast<size_t>(index)] != nullptr;
}

CPage* CPageFactory::Make(int index, CPageHost& host, QWidget* parent) const {
    if (index < 0 || index >= project::kPageCount) return nullptr;
    if (Has(index)) return m_Makers[static_cast<size_t>(index)](host, parent);
    return new CPlaceholderPage(index, host, parent);
}

}  // namespace varnex::ui
