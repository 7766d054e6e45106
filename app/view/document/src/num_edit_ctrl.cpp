/*
 * A line edit limited to numbers of a bounded shape. The constructor installs a regular-expression
 * validator, and Accepts runs it on any text without changing the box.
 */
#include "view/num_edit_ctrl.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace view {

namespace {
QString Pattern(int integerDigits, int decimals, bool negative) {
  // Arguments 3, 2 and true give -?\d{0,3}(\.\d{0,2})?, which matches "-12.5" but not "1234";
  // every part is optional, so the empty text matches.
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
  // Intermediate input also counts as accepted.
  return validator()->validate(t, pos) != QValidator::Invalid;
}

}  // namespace view
