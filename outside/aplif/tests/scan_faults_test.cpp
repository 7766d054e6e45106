// Scanners found through SANE (the test backend) in the interface's list
// and scanning through it, and faults in the middle of the work: a device
// that jams, a disk that fills. Each fault ends the scan with its message
// and keeps every page file written whole. The faults run in a child
// process of this test program, which gets a SANE configuration or a file
// size limit of its own.
#include <QCoreApplication>
#include <QProcess>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "ZoImgFileIO.h"
#include "platform/message_box.h"
#include "testsupport/temp_env.h"

#include "aplif_test_support.h"

using aplif_test::AplIF;
using aplif_test::g_data;
using aplif_test::g_events;
using aplif_test::g_files;
using aplif_test::RecordPage;

namespace {

constexpr const char* kTestDevice = aplif_test::kSaneTestName;

// libsane reads its configuration once per process: this process sees the
// test backend alone (Debian ships it disabled), in a folder of its own.
class SaneConfig : public testing::Environment {
 public:
  void SetUp() override {
    if (std::getenv("VISTEL_FAULT_CHILD")) return;  // the parent chose the child's configuration
    const std::string folder = testsupport::ProcessFolder() + "sane/";
    WriteConfig(folder, "number_of_devices 1\n");
    setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
  }
  static void WriteConfig(const std::string& folder, const std::string& testConf) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "dll.conf") << "test\n";
    std::ofstream(folder + "test.conf") << testConf;
  }
};
[[maybe_unused]] testing::Environment* const kSaneConfig = testing::AddGlobalTestEnvironment(new SaneConfig);

class ScanFaults : public AplIF {
 protected:
  // One grey scan setting at 50 dpi; the pages go to out/doc.tif.
  void Prepare(const std::string& scanner) {
    std::ofstream(scanIni) << "[ScanSet]\nCount=1\nCurrent=0\n[ScanSetting1]\nName=\"g\"\nImageType=2\n"
                           << "Resolution=50\nPaper=3\nDeskew=0\nCrop=0\n";
    ASSERT_EQ(Init(), APLIF_OK);
    g_data = data;
    ASSERT_GT(data->GetScannerID(scanner.c_str()), 0) << scanner;
    ASSERT_EQ(data->EntryEventFunc(&RecordPage, 0), APLIF_OK);
    out = dir.File("out/");
    std::filesystem::create_directories(out);
    const EACH_FILETYPE types{0, 0, 0, 0};
    ASSERT_EQ(data->SetScanFileInfoForApl(out.c_str(), "doc", "tif", 0, 0, 3, 1, 2, 0, 0, 0, 75, &types, 1),
              APLIF_OK);
    g_events.clear();
    g_files.clear();
  }

  // Runs one test of this program in a child process with the environment
  // given; its standard error, and whether it passed.
  struct Child {
    bool passed = false;
    std::string err;
  };
  Child RunChild(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
                 rlim_t fileSizeLimit = RLIM_INFINITY) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VISTEL_FAULT_CHILD"), QStringLiteral("1"));
    for (const auto& [k, v] : env) e.insert(QString::fromStdString(k), QString::fromStdString(v));
    p.setProcessEnvironment(e);
    p.setChildProcessModifier([fileSizeLimit] {
      // A full disk: writes past the limit fail with EFBIG instead of
      // ending the process.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=ScanFaults.%1").arg(QString::fromStdString(test)),
             QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!p.waitForFinished(120000)) p.kill();
    Child c;
    c.err = p.readAllStandardError().toStdString();
    c.passed = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
               p.readAllStandardOutput().contains("[  PASSED  ] 1 test");
    return c;
  }

  std::string out;
};

TEST_F(ScanFaults, ASaneScannerIsListedAndScansThroughTheFilters) {
  Prepare(kTestDevice);
  ASSERT_EQ(data->ScanExecForVEXO(1, 0, 1, 0, 1, nullptr, 0), 0);
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(zoimg::GetTotalPage(out + "doc.tif"), int32_t(g_events.size()));
  zoimg::PageImage page;
  ASSERT_EQ(zoimg::ReadPage(out + "doc.tif", 1, &page), zoimg::kOk);
  EXPECT_EQ(page.bitsPerPixel, 8);
  EXPECT_EQ(page.xDpi, 50);
}

// Run by the test below in a child whose device jams at the first sheet.
TEST_F(ScanFaults, DISABLED_ChildJammedDevice) {
  if (!std::getenv("VISTEL_FAULT_CHILD")) GTEST_SKIP();
  platform::SetUnattended(true);
  Prepare(kTestDevice);
  int32_t status = 0;
  EXPECT_EQ(data->ScanExecForVEXO(1, 0, 1, 0, 1, nullptr, 0, &status), APLIF_ERR_DEVICE);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(ScanFaults, AJammedDeviceStopsTheScanWithItsMessage) {
  const std::string folder = dir.File("jam-sane/");
  SaneConfig::WriteConfig(folder, "number_of_devices 1\nread-status-code \"SANE_STATUS_JAMMED\"\n");
  const Child c = RunChild("DISABLED_ChildJammedDevice", {{"SANE_CONFIG_DIR", folder}});
  EXPECT_TRUE(c.passed) << c.err;
  EXPECT_NE(c.err.find("The scanner stopped: paper jam"), std::string::npos) << c.err;
}

// Run by the test below in a child that may write files of 1.6 MB at most.
TEST_F(ScanFaults, DISABLED_ChildFullDisk) {
  if (!std::getenv("VISTEL_FAULT_CHILD")) GTEST_SKIP();
  platform::SetUnattended(true);
  Prepare("Virtual Sheet Feeder");
  int32_t status = 0;
  EXPECT_EQ(data->ScanExecForVEXO(1, 0, 1, 0, 1, nullptr, 0, &status), APLIF_ERR_FILE);
  // The pages announced are in the file, whole; the one that did not fit is not.
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(zoimg::GetTotalPage(out + "doc.tif"), int32_t(g_events.size()));
  for (int32_t p = 1; p <= int32_t(g_events.size()); ++p) {
    zoimg::PageImage page;
    EXPECT_EQ(zoimg::ReadPage(out + "doc.tif", p, &page), zoimg::kOk) << p;
  }
}

TEST_F(ScanFaults, AFullDiskStopsTheScanKeepingThePagesWrittenWhole) {
  // A grey A4 sheet at 50 dpi holds 240 kB uncompressed: the feeder's
  // generated sheets fill 1.6 MB within seven pages.
  const std::string feeder = dir.File("empty/");
  std::filesystem::create_directories(feeder);
  const Child c = RunChild("DISABLED_ChildFullDisk",
                           {{"VISTEL_FEEDER_DIR", feeder}, {"VISTEL_FEEDER_SHEETS", "20"}}, 1600 * 1024);
  EXPECT_TRUE(c.passed) << c.err;
  EXPECT_NE(c.err.find("could not be written to"), std::string::npos) << c.err;
}

// Run by the test below in a child whose recognition engine finds no
// orientation data.
TEST_F(ScanFaults, DISABLED_ChildEngineWithoutData) {
  if (!std::getenv("VISTEL_FAULT_CHILD")) GTEST_SKIP();
  platform::SetUnattended(true);
  std::ofstream(scanIni) << "[ScanSet]\nCount=1\nCurrent=0\n[ScanSetting1]\nName=\"o\"\nImageType=2\n"
                         << "Resolution=100\nPaper=3\nAutoOrientation=1\n";
  ASSERT_EQ(Init(), APLIF_OK);
  g_data = data;
  ASSERT_EQ(data->EntryEventFunc(&RecordPage, 0), APLIF_OK);
  out = dir.File("out/");
  std::filesystem::create_directories(out);
  const EACH_FILETYPE types{0, 0, 0, 0};
  ASSERT_EQ(data->SetScanFileInfoForApl(out.c_str(), "doc", "tif", 0, 0, 3, 1, 2, 0, 0, 0, 75, &types, 1), APLIF_OK);
  int32_t status = 0;
  EXPECT_EQ(data->ScanExecForVEXO(1, 0, 1, 0, 1, nullptr, 0, &status), APLIF_ERR_FILTER);
  EXPECT_TRUE(status == IMG_FLT_ERR_IDR_LOAD || status == IMG_FLT_ERR_IDR_PAGE) << status;
  EXPECT_TRUE(g_events.empty());
}

// A step the filter library cannot carry out stops the scan with a message
// that names the page, the code and what it means.
TEST_F(ScanFaults, AStepTheLibraryCannotDoStopsTheScanWithAClearMessage) {
  const std::string empty = dir.File("no-data/");
  std::filesystem::create_directories(empty);
  const std::string feeder = dir.File("feeder/");
  std::filesystem::create_directories(feeder);
  const Child c = RunChild("DISABLED_ChildEngineWithoutData",
                           {{"TESSDATA_PREFIX", empty}, {"VISTEL_FEEDER_DIR", feeder}, {"VISTEL_FEEDER_SHEETS", "2"}});
  EXPECT_TRUE(c.passed) << c.err;
  EXPECT_NE(c.err.find("Page 1 could not be processed (filter error 2"), std::string::npos) << c.err;
  EXPECT_NE(c.err.find("recognition engine"), std::string::npos) << c.err;
}

}  // namespace
