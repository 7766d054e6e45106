// CFileNameDispSta: a static that paints its text on the button face,
// replacing the middle of a text too long for it with an ellipsis, so that
// both ends of a long path stay readable.
//
// GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

namespace view {

class CFileNameDispSta : public QWidget {
 public:
  explicit CFileNameDispSta(QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const noexcept { return text_; }
  // What is painted at the current width.
  QString ShownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace view
