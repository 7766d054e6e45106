// Private to the file dialogs: texts by resource id, controls carrying
// their id, dialog units, ASCII case folding and a label that shortens a
// path in the middle.
#pragma once

#include <QLabel>
#include <QResizeEvent>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

#include "res/resource_module.h"

namespace view::dlg {

// Statics that only label another control have no id of their own; their
// texts are keyed by the labelled control's id in this range.
constexpr uint32_t LabelKey(uint32_t controlId) noexcept { return 0x10000u | controlId; }

inline QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString DialogText(uint32_t dialogId, uint32_t controlId) {
  return FromUtf8(res::DialogText(dialogId, controlId));
}

template <typename Widget>
Widget* WithId(Widget* widget, uint32_t id) {
  widget->setProperty("ctrlId", id);
  return widget;
}

// Dialog units: 4 per average character width, 8 per font height.
inline int DluX(const QWidget* w, int dlu) { return dlu * w->fontMetrics().averageCharWidth() / 4; }
inline int DluY(const QWidget* w, int dlu) { return dlu * w->fontMetrics().height() / 8; }

inline char FoldAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// A static that shows its whole text when it fits and replaces the middle
// with an ellipsis when it does not; the tooltip holds the whole text.
class MiddleElidedLabel : public QLabel {
 public:
  explicit MiddleElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  void SetFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    Elide();
  }
  const QString& FullText() const noexcept { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Elide();
  }

 private:
  void Elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(0, contentsRect().width()))); }
  QString full_;
};

}  // namespace view::dlg
