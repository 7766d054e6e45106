// CRotateSettingDlg: the "Rotate Setting" dialog (166): an angle in degrees
// with up to two decimals, −360 … 360. CNumEditCtrl is its number box: it
// takes only what a number of the allowed shape can hold.
#pragma once

#include <QDialog>
#include <QLineEdit>

namespace view {

class CNumEditCtrl : public QLineEdit {
 public:
  // integerDigits before the point, decimals after it, a leading minus when
  // negative is true.
  CNumEditCtrl(int integerDigits, int decimals, bool negative, QWidget* parent = nullptr);
  // Whether text has the allowed shape (an empty or partial number counts:
  // typing passes through it).
  bool Accepts(const QString& text) const;

 private:
  int integerDigits_, decimals_;
  bool negative_;
};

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
