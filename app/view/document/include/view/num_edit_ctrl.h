// CNumEditCtrl: a number box that takes only what a number of the allowed
// shape can hold (the rotate dialog's angle, the setting sheet's widths).
#pragma once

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

}  // namespace view
