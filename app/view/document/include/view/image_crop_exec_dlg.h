// CImageCropExecDlg: the modeless "Crop" dialog (175). While it is open the
// views' crop rectangle tool is on: state 1 asks for a rectangle to be
// dragged, state 3 says OK crops it. OK crops the active page (both sides
// of a pair) into new edit files; Exit or closing ends the crop mode.
#pragma once

#include <QDialog>

class CBelvAppDoc;
class QLabel;
class QPushButton;

namespace view {

class CImageCropExecDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 175;
  static constexpr int kTextId = 1137;
  static constexpr uint32_t kMsgDragArea = 0x0C, kMsgOkCrops = 0x0D;

  CImageCropExecDlg(CBelvAppDoc& doc, QWidget* parent);
  ~CImageCropExecDlg() override;

  // 1 waiting for a rectangle, 3 a rectangle ready.
  void SetState(int state);
  int State() const noexcept { return state_; }
  QPushButton* OkButton() const noexcept { return ok_; }

 signals:
  // The dialog ended (Exit, closed or destroyed): the crop mode is over.
  void finishedCrop();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void OnOk();
  void End();

  CBelvAppDoc& doc_;
  QLabel* text_ = nullptr;
  QPushButton* ok_ = nullptr;
  int state_ = 1;
  bool ended_ = false;
};

}  // namespace view
