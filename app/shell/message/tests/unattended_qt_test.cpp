// With no display (the offscreen platform every test runs on) the
// program's sink answers each message itself on standard error: no box
// opens, so no run waits for a button nobody can press.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>

#include "message/message_presenter.h"
#include "platform/message_box.h"
#include "shell/qt_message_box.h"
#include "testsupport/temp_env.h"

namespace shell {
namespace {

// Standard error of this process into a file for the scope.
class CapturedStderr {
 public:
  explicit CapturedStderr(const std::string& path) : path_(path) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    std::FILE* f = std::fopen(path.c_str(), "w");
    dup2(fileno(f), STDERR_FILENO);
    std::fclose(f);
  }
  ~CapturedStderr() { Restore(); }
  std::string Text() {
    Restore();
    return testsupport::ReadFile(path_);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

TEST(UnattendedPlatform, OffscreenMessagesGoToStandardErrorAnsweredWithoutABox) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  ASSERT_TRUE(platform::NobodyCanSeeWindows());
  QWidget mainWindow;
  std::unique_ptr<msg::MessageBoxSink> sink = MakeMessageBoxSink([&mainWindow] { return &mainWindow; });
  msg::TableMessagePresenter presenter(*sink);

  // Should a box open after all, it is closed so that the test fails, not hangs.
  bool boxOpened = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&boxOpened] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      boxOpened = true;
      modal->close();
    }
  });
  guard.start(50);

  testsupport::TempDir dir;
  CapturedStderr captured(dir.File("stderr.txt"));
  EXPECT_EQ(presenter.ShowMessage(0x29, true), msg::kResultCancel);
  EXPECT_EQ(presenter.ShowMessageDetailFirst(0x65, "", false), msg::kResultCancel);
  EXPECT_EQ(presenter.ShowMessage(0x41, false), msg::kResultOk);
  const std::string text = captured.Text();
  guard.stop();

  EXPECT_FALSE(boxOpened);
  const msg::ComposedMessage lowSpace = msg::ComposeMessage(0x29, {}, msg::DetailPlacement::kAfterMessage, true);
  EXPECT_NE(text.find("(Code:00000029), answered Cancel:\n" + lowSpace.text + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("(Code:00000065), answered Cancel:\nDelete all checked pages?\n"), std::string::npos) << text;
  EXPECT_NE(text.find("(Code:00000041), answered OK:\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace shell
