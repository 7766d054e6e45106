// CFileNameDispSta: a path shortened in the middle, on the button face.
#include "view/file_name_disp_sta.h"

#include <QPainter>

namespace view {
namespace {
// Space between the frame and the text, in pixels.
constexpr int kTextMargin = 2;
}  // namespace

CFileNameDispSta::CFileNameDispSta(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void CFileNameDispSta::setText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

QString CFileNameDispSta::ShownText() const {
  return fontMetrics().elidedText(text_, Qt::ElideMiddle, std::max(0, width() - 2 * kTextMargin));
}

QSize CFileNameDispSta::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text_) + 2 * kTextMargin, fontMetrics().height() + 2 * kTextMargin};
}

QSize CFileNameDispSta::minimumSizeHint() const { return {2 * kTextMargin, fontMetrics().height() + 2 * kTextMargin}; }

void CFileNameDispSta::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
  painter.fillRect(rect(), palette().brush(group, QPalette::Button));
  painter.setPen(palette().color(group, QPalette::ButtonText));
  // Plain text: an '&' is a character here, not an access key.
  painter.drawText(rect().adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   ShownText());
}

}  // namespace view
