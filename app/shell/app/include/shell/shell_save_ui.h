// What saving asks of the user, in the main window: the three-button
// question for each modified file, the save dialog for another name, and
// the status-bar progress. With no screen to show a box on (the offscreen
// platform), the question is answered No: nothing is overwritten that
// nobody agreed to.
#pragma once

#include <memory>

#include "model/file_saver.h"

class QMainWindow;

namespace view {
class CProgressBar;
}

namespace shell {

class ShellSaveUi : public SaveUi {
 public:
  explicit ShellSaveUi(QMainWindow* frame);
  ~ShellSaveUi() override;

  int AskSaveModified(const std::string& path1, const std::string& path2, const std::string& question) override;
  std::string AskAnotherName(const std::string& target, const std::string& extension) override;
  void ProgressBegin(const std::string& title, int steps) override;
  void ProgressStep() override;
  void ProgressEnd() override;

 private:
  QMainWindow* frame_;
  std::unique_ptr<view::CProgressBar> progress_;
};

}  // namespace shell
