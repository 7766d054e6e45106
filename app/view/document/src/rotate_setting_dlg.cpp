/*
 * Asks for a rotation angle in a number box of up to three integer digits and two decimals,
 * negative allowed, starting at 0. accept() closes the dialog only once the text parses and lies
 * within plus or minus kLimit, storing it in angle_.
 */
#include "view/rotate_setting_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_buttons.h"
#include "res/resource_module.h"

namespace view {

namespace {
QString Text(uint32_t control) {
  return QString::fromStdString(res::DialogText(CRotateSettingDlg::kDialogId, control));
}
}  // namespace

CRotateSettingDlg::CRotateSettingDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("RotateSetting"));
  setProperty("dialogId", kDialogId);
  setWindowTitle(Text(0));
  auto* label = new QLabel(Text(0x10000 + kEditId), this);
  edit_ = new CNumEditCtrl(3, 2, true, this);
  edit_->setProperty("ctrlId", kEditId);
  edit_->setText(QStringLiteral("0"));
  edit_->selectAll();
  label->setBuddy(edit_);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(edit_, 1);
  QDialogButtonBox* buttons = AddOkCancel(this, kDialogId);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

void CRotateSettingDlg::accept() {
  bool ok = false;
  const double a = edit_->text().toDouble(&ok);
  if (!ok || a < -kLimit || a > kLimit) {
    // Out of range or not a number: the box keeps the focus for a new value.
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  angle_ = a;
  QDialog::accept();
}

}  // namespace view
