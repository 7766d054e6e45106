#include "view/rotate_setting_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "dialog_buttons.h"
#include "res/resource_module.h"

namespace view {

namespace {
QString Text(uint32_t control) {
  return QString::fromStdString(res::DialogText(CRotateSettingDlg::kDialogId, control));
}
QString Pattern(int integerDigits, int decimals, bool negative) {
  return QStringLiteral("%1\\d{0,%2}(\\.\\d{0,%3})?").arg(negative ? "-?" : "").arg(integerDigits).arg(decimals);
}
}  // namespace

CNumEditCtrl::CNumEditCtrl(int integerDigits, int decimals, bool negative, QWidget* parent)
    : QLineEdit(parent), integerDigits_(integerDigits), decimals_(decimals), negative_(negative) {
  setValidator(new QRegularExpressionValidator(
      QRegularExpression(Pattern(integerDigits, decimals, negative)), this));
}

bool CNumEditCtrl::Accepts(const QString& text) const {
  QString t = text;
  int pos = 0;
  return validator()->validate(t, pos) != QValidator::Invalid;
}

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
