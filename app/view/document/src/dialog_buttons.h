// Private header of the document module: the OK / Cancel row its small
// dialogs share, texts from the dialog's resources (controls 1 and 2).
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <cstdint>

#include "res/resource_module.h"

namespace view {

inline QDialogButtonBox* AddOkCancel(QDialog* dialog, uint32_t dialogId) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok =
      buttons->addButton(QString::fromStdString(res::DialogText(dialogId, 1)), QDialogButtonBox::AcceptRole);
  ok->setProperty("ctrlId", 1);
  ok->setDefault(true);
  QPushButton* cancel =
      buttons->addButton(QString::fromStdString(res::DialogText(dialogId, 2)), QDialogButtonBox::RejectRole);
  cancel->setProperty("ctrlId", 2);
  // accept() is virtual: a dialog that checks its values first still does.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace view
