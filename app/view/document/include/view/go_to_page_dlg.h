// CGoToPageDlg: the "Go To Page" dialog (210): a page number between 1 and
// the number of pages, starting at the active view's page.
#pragma once

#include <QDialog>

class QSpinBox;

namespace view {

class CGoToPageDlg : public QDialog {
 public:
  static constexpr int kDialogId = 210;
  static constexpr int kEditId = 1013, kSpinId = 1162;
  // What the edit box accepts; a number above the total means the last page.
  static constexpr int kMaxTyped = 9999999;

  CGoToPageDlg(int total, int current, QWidget* parent = nullptr);
  // The page chosen, within 1 … total.
  int Page() const;
  // The rule alone: a typed value taken into 1 … total.
  static int Clamp(int typed, int total) noexcept;

 private:
  QSpinBox* spin_ = nullptr;
  int total_ = 1;
};

}  // namespace view
