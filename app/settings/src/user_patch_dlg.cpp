// The user control sheet dialog.
#include "settings/user_patch_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "BelvAplIF.h"
#include "res/resource_module.h"

namespace settings {

namespace {
// Texts of the dialog resource kDialogId, looked up by control id.
QString Text(uint32_t control) {
  return QString::fromStdString(res::DialogText(CUserPatchDlg::kDialogId, control));
}
}  // namespace

bool CUserPatchDlg::OffersAllFunctions(int32_t scannerId) noexcept {
  // Scanner ids 18 to 24 and 27 to 32 offer all nine functions; any other id offers only the first
  // three.
  return (scannerId >= 18 && scannerId <= 24) || (scannerId >= 27 && scannerId <= 32);
}

CUserPatchDlg::CUserPatchDlg(CAplIFData* aplif, int32_t* toolkitUnit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      aplif_(aplif), toolkitUnit_(toolkitUnit) {
  setObjectName(QStringLiteral("UserPatchDlg"));
  setProperty("dialogId", kDialogId);
  setWindowTitle(Text(0));
  auto* group = new QGroupBox(Text(kIdcGroup), this);
  group->setProperty("ctrlId", kIdcGroup);
  auto* grid = new QGridLayout(group);
  // Without an interface, all is false, so only functions 1 to 3 are shown, and all of them are
  // disabled.
  const bool all = aplif_ && OffersAllFunctions(aplif_->curScannerId);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    auto* b = new QPushButton(Text(kIdcFunctions[i]), group);
    b->setProperty("ctrlId", kIdcFunctions[i]);
    b->setAutoDefault(false);
    const int function = int(i) + 1;
    connect(b, &QPushButton::clicked, this, [this, function] { Edit(function); });
    // Scanners without the full sheet offer functions 1 to 3; the group
    // then ends below the third, and the dialog with it.
    const bool offered = i < 3 || all;
    b->setVisible(offered);
    b->setEnabled(offered && aplif_ != nullptr);
    // Three rows: function n goes to row (n-1) mod 3 of column (n-1)/3, so functions 1 to 3 fill
    // the first column.
    grid->addWidget(b, int(i % 3), int(i / 3));
    buttons_[i] = b;
  }
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(Text(kIdcClose), QDialogButtonBox::AcceptRole);
  close->setProperty("ctrlId", kIdcClose);
  close->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  // A fixed size lets the hidden buttons shrink the dialog instead of leaving empty space.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CUserPatchDlg::Edit(int function) {
  if (!aplif_) return;
  int32_t setting = -1;
  // The interface runs its own editor for the function. Afterwards its unit is read, and only
  // millimetres or inches are copied to the program's unit.
  aplif_->DispUserReadCond(function, &setting);
  const int32_t unit = aplif_->GetToolkitUnit();
  if (toolkitUnit_ && (unit == APL_UNIT_MM || unit == APL_UNIT_INCH)) *toolkitUnit_ = unit;
}

void RunUserPatchDlg(QWidget* parent, CAplIFData* aplif, int32_t* toolkitUnit) {
  CUserPatchDlg dialog(aplif, toolkitUnit, parent);
  dialog.exec();
}

}  // namespace settings
