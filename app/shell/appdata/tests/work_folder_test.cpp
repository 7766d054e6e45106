// The working folder: which configured folders are kept and which fall
// back to the default, the write probe and its message, an unreportable
// temporary folder, the value written back, and the leftover clean-up.
#include "shell/work_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "appdata_fixture.h"
#include "platform/ini.h"
#include "shell/app_settings.h"
#include "shell/instance_slot.h"
#include "testsupport/temp_env.h"

namespace {

namespace fs = std::filesystem;

// Drives ChooseWorkFolder, TestWriteFolder, ImageTempPathToStore and CreateImageFolder against the
// fixture's mount table, where only "/" and its plain sub-folders count as fixed drives. Each case
// checks the returned folder, that it exists, that no write probe is left in it, and which system
// errors the scripted presenter recorded. A separate TMPDIR that is too long makes the default
// folder unreportable. FilesStarting lists the names in one folder that begin with a prefix.
class WorkFolderTest : public appdata_test::StartupFixture {
 protected:
  // Files of a folder whose names begin with prefix.
  static std::vector<std::string> FilesStarting(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
      std::string name = e.path().filename().string();
      // rfind with start position 0 only matches at the front, so this is a starts-with test.
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }
};

TEST_F(WorkFolderTest, DefaultIsTheTemporaryFolderPlusVexoTmp) {
  EXPECT_EQ(shell::DefaultWorkFolder(), fs::path(std::getenv("TMPDIR")).string() + "/VEXO_TMP/");
}

TEST_F(WorkFolderTest, KeepsFoldersOnFixedDrivesOnly) {
  const std::string def = shell::DefaultWorkFolder();
  struct Case {
    std::string configured;
    std::string expected;
    int messages;  // system errors shown
  } cases[] = {
      {"", def, 0},
      {Folder("fixed") + "work/", Folder("fixed") + "work/", 0},
      {Folder("fixed") + "noslash", Folder("fixed") + "noslash/", 0},
      {Folder("ram") + "work/", def, 0},            // RAM disk
      {Folder("share") + "work/", def, 0},          // network share
      {Folder("cd") + "work/", def, 0},             // CD-ROM
      {"relative/work/", def, 0},                   // no drive of its own
      {Folder("fixed") + "no/such/parent/", def, 1},  // fixed, but cannot be created
  };
  for (const Case& c : cases) {
    presenter_.Clear();
    EXPECT_EQ(shell::ChooseWorkFolder(c.configured), c.expected) << c.configured;
    // The default folder is also created by CreateFolder, so this holds for the fallback rows too.
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.configured;
    // Checks that the probe file was unlinked whether or not it could be opened.
    EXPECT_TRUE(FilesStarting(c.expected, "TMP").empty()) << "probe left behind in " << c.expected;
    ASSERT_EQ(presenter_.Calls().size(), std::size_t(c.messages)) << c.configured;
    if (c.messages) {
      EXPECT_EQ(presenter_.Calls()[0].kind, msg::ScriptedPresenter::Kind::kSystemError);
      // Only the missing-parent row shows a message: CreateFolder makes one level, so the probe
      // there fails with ENOENT; the fallback default then probes without error.
      EXPECT_EQ(presenter_.Calls()[0].error, ENOENT);
    }
  }
  // OnFixedDrive rejects the tmpfs folder before CreateFolder, so it never appears.
  EXPECT_FALSE(fs::exists(Folder("ram") + "work"));
}

TEST_F(WorkFolderTest, FolderOnARamDiskIsWrittenBackEmpty) {
  const std::string ini = shell::AppDataIniPath();
  // A RAM-disk folder falls back to the default without a message, because drive type alone
  // decides.
  testsupport::WriteFile(ini, "[File]\nImageTempPath=" + Folder("ram") + "\n");
  shell::AppSettings settings = shell::ReadAppSettings(ini);
  const std::string work = shell::ChooseWorkFolder(settings.imageTempPath);
  EXPECT_EQ(work, shell::DefaultWorkFolder());
  ASSERT_TRUE(shell::WriteAppSettings(ini, settings, work));
  // The default "?" tells a missing key from the empty value ImageTempPathToStore gives for the
  // default folder.
  EXPECT_EQ(platform::ini::ReadString(ini, "File", "ImageTempPath", "?"), "");
  EXPECT_TRUE(presenter_.Calls().empty());
}

TEST_F(WorkFolderTest, WriteProbeReportsTheSystemError) {
  EXPECT_TRUE(shell::TestWriteFolder(Folder("fixed")));
  EXPECT_TRUE(FilesStarting(Folder("fixed"), "TMP").empty());
  EXPECT_TRUE(presenter_.Calls().empty());

  EXPECT_FALSE(shell::TestWriteFolder(Folder("absent")));
  ASSERT_EQ(presenter_.Codes(), std::vector<uint32_t>{0x03});
  // The errno from the failed probe in a folder that does not exist is passed to the message.
  EXPECT_EQ(presenter_.Calls()[0].error, ENOENT);
}

TEST_F(WorkFolderTest, UnreportableTemporaryFolderLeavesTheFolderAsItWas) {
  std::string deep = base_;
  while (deep.size() <= shell::kTempFolderBufferSize) deep += std::string(60, 't') + "/";
  // Grows the path in 61-character steps until it exceeds kTempFolderBufferSize, so TempFolder
  // cannot report it.
  fs::create_directories(deep);
  testsupport::ScopedEnv tmp("TMPDIR", deep);
  ASSERT_EQ(shell::DefaultWorkFolder(), "");

  // Nothing configured: the initial folder, neither created nor probed.
  EXPECT_EQ(shell::ChooseWorkFolder(""), "/tmp/");
  // useDefault shows ENAMETOOLONG once and leaves the initial folder in place.
  ASSERT_EQ(presenter_.Calls().size(), 1u);
  EXPECT_EQ(presenter_.Calls()[0].kind, msg::ScriptedPresenter::Kind::kSystemError);
  EXPECT_EQ(presenter_.Calls()[0].error, ENAMETOOLONG);

  // A folder that would be replaced stays, and is still created and probed.
  presenter_.Clear();
  const std::string ram = Folder("ram") + "kept/";
  // The tmpfs folder fails OnFixedDrive, but useDefault cannot replace it, so it is kept, created
  // and probed; the one message is ENAMETOOLONG.
  EXPECT_EQ(shell::ChooseWorkFolder(ram), ram);
  EXPECT_TRUE(fs::is_directory(ram));
  EXPECT_EQ(presenter_.Calls().size(), 1u);
  // Without a default folder there is no value to store at all.
  EXPECT_FALSE(shell::ImageTempPathToStore(ram).has_value());
}

TEST_F(WorkFolderTest, StoredValueComparesIgnoringCase) {
  const std::string def = shell::DefaultWorkFolder();
  std::string other = def;
  for (char& c : other) c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  EXPECT_EQ(shell::ImageTempPathToStore(def), "");
  // The upper-cased copy still matches because the comparison folds ASCII case.
  EXPECT_EQ(shell::ImageTempPathToStore(other), "");
  EXPECT_EQ(shell::ImageTempPathToStore(Folder("fixed")), Folder("fixed"));
  // A sub-folder of the default differs in length, so it is stored as given.
  EXPECT_EQ(shell::ImageTempPathToStore(def + "sub/"), def + "sub/");
}

TEST_F(WorkFolderTest, CreatesTheImageFolderBesideTheProgram) {
  EXPECT_TRUE(shell::CreateImageFolder());
  EXPECT_TRUE(fs::is_directory(program_ + "Image"));
  EXPECT_TRUE(shell::CreateImageFolder());  // an existing folder is no error
  testsupport::ScopedEnv program("VISTEL_PROGRAM_DIR", Folder("absent") + "program/");
  // The parent of the image folder is missing, so mkdir fails with something other than EEXIST.
  EXPECT_FALSE(shell::CreateImageFolder());
}

}  // namespace
