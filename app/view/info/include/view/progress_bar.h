// CProgressBar: a progress bar that long writes show in the main window's
// status bar, beside their message in the first pane.
//
// Layout: the bar starts a margin after the end of the message and takes
// 40 % of what is left of the first pane (never less than nothing), inset
// by a tenth of the pane's height at top and bottom. The first pane is the
// status bar's widget named "statusPane0" when it has one, widened to the
// next pane on its right (the bar needs the room the message leaves);
// otherwise the whole status bar, with the message shown as its temporary
// message.
//
// GUI thread only.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QRect>
#include <QString>

class QMainWindow;

namespace view {

// The bar's rectangle inside pane for a message textWidth pixels wide.
QRect ProgressBarRect(const QRect& pane, int textWidth, int margin) noexcept;

class CProgressBar : public QObject {
  Q_OBJECT

 public:
  static constexpr uint32_t kIdsIdle = 57345;  // "Ready"
  static constexpr int kPane = 0;
  static constexpr int kSharePercent = 40;

  CProgressBar() = default;
  ~CProgressBar() override;
  CProgressBar(const CProgressBar&) = delete;
  CProgressBar& operator=(const CProgressBar&) = delete;

  // Shows the bar (range 0…steps, step 1) in frame's status bar with the
  // message in the first pane. False, and nothing shown, when frame is null
  // or has no status bar.
  bool Create(QMainWindow* frame, const QString& message, int steps);
  // Makes the bar visible and advances it by one.
  void Step();
  // Puts the idle text back into the first pane and removes the bar.
  void Destroy();

  QProgressBar* Bar() const noexcept { return bar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  QRect PaneRect() const;
  void ShowInPane(const QString& text);

  QPointer<QStatusBar> statusBar_;
  QPointer<QLabel> pane_;
  QPointer<QProgressBar> bar_;
  QString message_;
};

}  // namespace view
