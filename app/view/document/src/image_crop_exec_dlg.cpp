/*
 * Shows a non-modal tool window that guides a crop: a message, plus an OK button that crops the
 * active page. The document reports progress through the cropDialogState callback installed here.
 * Only state 3 enables OK and changes the text. End can be reached from the exit button, close,
 * Escape or destruction. It ends the crop on the document, emits finishedCrop, hides the window
 * and schedules its deletion.
 */
#include "view/image_crop_exec_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "message/message_presenter.h"
#include "res/resource_module.h"
#include "view/belv_doc.h"

namespace view {

namespace {
QString Text(uint32_t control) {
  return QString::fromStdString(res::DialogText(CImageCropExecDlg::kDialogId, control));
}
QString MessageText(uint32_t code) {
  return QString::fromStdString(msg::ComposeMessage(code, {}, msg::DetailPlacement::kAfterMessage, false).text);
}
}  // namespace

CImageCropExecDlg::CImageCropExecDlg(CBelvAppDoc& doc, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      doc_(doc) {
  setObjectName(QStringLiteral("Crop"));
  setProperty("dialogId", kDialogId);
  setWindowTitle(Text(0));
  setModal(false);
  text_ = new QLabel(this);
  text_->setProperty("ctrlId", kTextId);
  text_->setWordWrap(true);
  text_->setMinimumWidth(260);
  ok_ = new QPushButton(Text(1), this);
  ok_->setProperty("ctrlId", 1);
  auto* exit = new QPushButton(Text(2), this);
  exit->setProperty("ctrlId", 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(exit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &CImageCropExecDlg::OnOk);
  connect(exit, &QPushButton::clicked, this, &CImageCropExecDlg::End);
  // The callback captures this; the destructor clears it so the document cannot call into a
  // deleted dialog.
  doc_.cropDialogState = [this](int state) { SetState(state); };
  SetState(1);
}

CImageCropExecDlg::~CImageCropExecDlg() {
  doc_.cropDialogState = nullptr;
  End();
}

void CImageCropExecDlg::SetState(int state) {
  // Any value other than 3 is taken as 1.
  state_ = state == 3 ? 3 : 1;
  text_->setText(MessageText(state_ == 3 ? kMsgOkCrops : kMsgDragArea));
  ok_->setEnabled(state_ == 3);
}

void CImageCropExecDlg::OnOk() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  doc_.CropActivePage();
  QApplication::restoreOverrideCursor();
  // After a crop the dialog returns to waiting for a new area.
  SetState(1);
}

void CImageCropExecDlg::End() {
  // End has several callers, and the deletion it schedules calls it again from the destructor. The
  // flag keeps EndCrop and the signal to a single time.
  if (ended_) return;
  ended_ = true;
  doc_.EndCrop();
  emit finishedCrop();
  hide();
  deleteLater();
}

void CImageCropExecDlg::closeEvent(QCloseEvent* event) {
  event->accept();
  End();
}

// Overridden so that Escape ends the crop instead of only hiding the window.
void CImageCropExecDlg::reject() { End(); }

}  // namespace view
