/*
 * Asks for a page number with a labelled spin box and the shared OK/Cancel row, with every text
 * looked up by the dialog's id. The spin box takes any value up to kMaxTyped whatever the page
 * count. Page() clamps the value into 1..total when it is read, so a number past the last page
 * gives the last page.
 */
#include "view/go_to_page_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "dialog_buttons.h"
#include "res/resource_module.h"

namespace view {

namespace {
// A label without an id of its own is keyed by the control it labels.
constexpr int kLabelId = 0x10000 + CGoToPageDlg::kEditId;
QString Text(int control) { return QString::fromStdString(res::DialogText(CGoToPageDlg::kDialogId, uint32_t(control))); }
}  // namespace

CGoToPageDlg::CGoToPageDlg(int total, int current, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      total_(std::max(1, total)) {
  setObjectName(QStringLiteral("GoToPage"));
  setProperty("dialogId", kDialogId);
  setWindowTitle(Text(0));
  auto* label = new QLabel(Text(kLabelId), this);
  spin_ = new QSpinBox(this);
  // The edit box and its spin button are one control here.
  spin_->setProperty("ctrlId", kEditId);
  spin_->setProperty("spinId", kSpinId);
  spin_->setRange(1, kMaxTyped);
  // With 5 pages, a current page of 0 shows 1 and a current page of 9 shows 5.
  spin_->setValue(std::clamp(current, 1, total_));
  spin_->selectAll();
  label->setBuddy(spin_);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(spin_, 1);
  QDialogButtonBox* buttons = AddOkCancel(this, kDialogId);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

// A total of zero or less counts as 1. Typing 12 with 10 pages gives 10.
int CGoToPageDlg::Clamp(int typed, int total) noexcept { return std::clamp(typed, 1, std::max(1, total)); }

int CGoToPageDlg::Page() const { return Clamp(spin_->value(), total_); }

}  // namespace view
