#include "shell/shell_save_ui.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <filesystem>

#include "shell/ui_message_dlg_box.h"
#include "platform/message_box.h"
#include "view/file_save_dlg.h"
#include "view/progress_bar.h"

namespace shell {

ShellSaveUi::ShellSaveUi(QMainWindow* frame) : frame_(frame) {}
ShellSaveUi::~ShellSaveUi() = default;

int ShellSaveUi::AskSaveModified(const std::string& path1, const std::string& path2, const std::string& question) {
  // Nobody to ask (no screen, or another program started an unattended
  // scan): the answer that changes no file, written where it can be read.
  if (platform::NobodyCanSeeWindows() || platform::Unattended()) {
    std::fprintf(stderr, "%s\n%s\n%s\n(answered: No)\n", path1.c_str(), path2.c_str(), question.c_str());
    return kNo;
  }
  CUIMessageDlgBox box(frame_);
  box.SetTexts(path1, path2, question);
  box.exec();
  switch (box.Result()) {
    case CUIMessageDlgBox::kYes: return kYes;
    case CUIMessageDlgBox::kYesAll: return kYesAll;
    case CUIMessageDlgBox::kNo: return kNo;
    default: return 0;
  }
}

std::string ShellSaveUi::AskAnotherName(const std::string& target, const std::string& extension) {
  if (platform::NobodyCanSeeWindows() || platform::Unattended()) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  // The target's folder, or the root of its file system when it is gone.
  fs::path start = fs::path(target);
  if (!fs::exists(start.parent_path(), ec)) start = start.root_path() / start.filename();
  const std::string filter = extension.empty() ? std::string("*|*||") : "*." + extension + "|*." + extension + "||";
  view::CBelvFileDialog dialog(extension, start.string(), filter, frame_);
  dialog.SetRefuseOpenFiles(false);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.FinalPath();
}

void ShellSaveUi::ProgressBegin(const std::string& title, int steps) {
  progress_ = std::make_unique<view::CProgressBar>();
  if (!progress_->Create(frame_, QString::fromStdString(title), steps)) progress_.reset();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShellSaveUi::ProgressStep() {
  if (!progress_) return;
  progress_->Step();
  // The bar moves while the pages are written.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShellSaveUi::ProgressEnd() {
  if (progress_) progress_->Destroy();
  progress_.reset();
}

}  // namespace shell
