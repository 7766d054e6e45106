// CRotateSettingDlg: the "Rotate Setting" dialog (166): an angle in degrees
// with up to two decimals, −360 … 360, typed in a CNumEditCtrl.
#pragma once

#include <QDialog>

#include "view/num_edit_ctrl.h"

namespace view {

class CRotateSettingDlg : public QDialog {
 public:
  static constexpr int kDialogId = 166;
  static constexpr int kEditId = 1094;
  static constexpr double kLimit = 360.0;

  explicit CRotateSettingDlg(QWidget* parent = nullptr);
  // The typed angle in degrees; valid after OK.
  double Angle() const noexcept { return angle_; }
  CNumEditCtrl* Edit() const noexcept { return edit_; }
  void accept() override;

 private:
  CNumEditCtrl* edit_ = nullptr;
  double angle_ = 0;
};

}  // namespace view
