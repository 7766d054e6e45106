// The real program with no display and a mount table of the test's own: a
// message raised at start-up is written to standard error and answered, so
// the program ends by itself; and a program folder that no mount entry
// covers (a chroot) starts as on a local disk.
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/mounts.h"
#include "platform/paths.h"
#include "platform/window_registry.h"
#include "testsupport/temp_env.h"

namespace {

class UnattendedProgram : public testing::Test {
 protected:
  void SetUp() override {
    program_ = std::filesystem::canonical(programDir_.Path()).string() + "/";
    // The program may lie here at all: the machine's own table says what the
    // folder is (tests on a RAM disk cannot start the program).
    const platform::DriveType real = platform::GetDriveType(program_);
    if (real != platform::kDriveFixed && real != platform::kDriveRemovable)
      GTEST_SKIP() << "the test folder is on drive type " << real;
  }

  // Starts Vistel offscreen with the mount table text.
  void Start(const std::string& mountTable) {
    testsupport::WriteFile(runtime_.File("mountinfo"), mountTable);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VISTEL_PROGRAM_DIR", QString::fromStdString(program_));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.Path()));
    env.insert("VISTEL_MOUNTINFO", QString::fromStdString(runtime_.File("mountinfo")));
    env.insert("LC_ALL", "C");
    process_.setProcessEnvironment(env);
    process_.start(QString::fromStdString(platform::ProgramFolder() + "Vistel"), {});
  }

  bool WindowRegistered(std::chrono::seconds limit) {
    testsupport::ScopedEnv xdg("XDG_RUNTIME_DIR", runtime_.Path());
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
      platform::WindowEntry e;
      if (platform::FindWindowByTitle("Vexo Viewer", &e)) return true;
      // Also what tells QProcess that the program has ended.
      if (process_.waitForFinished(20)) return false;
    }
    return false;
  }

  testsupport::TempDir programDir_, runtime_;
  std::string program_;
  QProcess process_;
};

// Before, the box of message 0x41 waited on the offscreen screen until the
// process was killed.
TEST_F(UnattendedProgram, MessageAtStartUpIsWrittenAndAnsweredAndTheProgramEnds) {
  Start("1 0 4000:1 / / rw - ext4 /dev/x1 rw\n"
        "2 1 4000:2 / " + program_ + " ro - iso9660 /dev/sr0 ro\n");
  ASSERT_TRUE(process_.waitForFinished(30000)) << "start-up waited for an answer";
  EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process_.exitCode(), 1);
  const std::string err = process_.readAllStandardError().toStdString();
  EXPECT_NE(err.find("[Vexo Viewer] message (Code:00000041), answered OK:\n"), std::string::npos) << err;
}

TEST_F(UnattendedProgram, FolderWithoutMountEntryOnALocalDiskIsAFixedDrive) {
  // A chroot's table: its own /proc, no entry for its root.
  Start("22 1 0:21 / /proc rw - proc proc rw\n");
  const bool started = WindowRegistered(std::chrono::seconds(30));
  const std::string err = process_.readAllStandardError().toStdString();
  ASSERT_TRUE(started) << err;
  EXPECT_EQ(err.find("(Code:00000041)"), std::string::npos) << err;
  process_.terminate();  // closes the window as a logout would
  ASSERT_TRUE(process_.waitForFinished(10000));
  EXPECT_EQ(process_.exitCode(), 0);
}

}  // namespace
