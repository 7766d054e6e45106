// Naming a scan's output: the number fields' corrections, the example, the
// enable rule, the output path, the checks in their order, the file type
// dialog, and the dialog itself driven to OK.
#include "scan/scan_naming.h"
#include "scan/scan_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

#include "message/scripted_presenter.h"
#include "testsupport/temp_env.h"

namespace {

namespace fs = std::filesystem;
using namespace scan;

// Each row gives what is typed, then the expected corrections. The initial number falls back to
// "0" when empty and is capped at 9999999, so "12345678" becomes "9999999". The digit count falls
// back to "7" when empty and is held within 1…7, so "9" becomes "7" and "0" becomes "1".
TEST(ScanNamingRules, NumberFieldsCorrectWhatIsTyped) {
  struct Case {
    const char* typed;
    const char* initial;
    const char* digits;
  } cases[] = {{"", "0", "7"}, {"9", "9", "7"}, {"0", "0", "1"}, {"3", "3", "3"}, {"12345678", "9999999", "7"}};
  for (const Case& c : cases) {
    EXPECT_EQ(CorrectInitialNumber(c.typed), c.initial) << c.typed;
    EXPECT_EQ(CorrectDigits(c.typed), c.digits) << c.typed;
  }
}

TEST(ScanNamingRules, NumbersAreCheckedAgainstTheDigitCount) {
  // 0x4F is the refusal code: the initial number is empty, has more digits than allowed, or the
  // digit count is outside 1…7 ("8"). No code (0) means it passes.
  EXPECT_EQ(CheckNumbers(true, "1000", "3"), 0x4Fu);  // 999 is the largest of three digits
  EXPECT_EQ(CheckNumbers(true, "999", "3"), 0u);
  EXPECT_EQ(CheckNumbers(true, "", "3"), 0x4Fu);
  EXPECT_EQ(CheckNumbers(true, "5", "8"), 0x4Fu);
  EXPECT_EQ(CheckNumbers(false, "", ""), 0u) << "multi-page mode does not number";
}

// The example shows one asterisk per digit before the extension; by image type also masks the
// extension as "***". When not numbering, the label is empty.
TEST(ScanNamingRules, ExampleAndEnableRule) {
  EXPECT_EQ(ExampleLabel(true, 3, "tif", kTypeTiff), "File name***.tif");
  EXPECT_EQ(ExampleLabel(true, 2, "*", kTypeByImage), "File name**.***");
  EXPECT_EQ(ExampleLabel(false, 3, "tif", kTypeTiff), "");
  struct Case {
    int code;
    bool single;
    bool forceSingle, multiEnabled, numbers, config;
  } cases[] = {{kTypeJpeg, false, true, false, true, false}, {kTypeBmp, false, true, false, true, false},
               {kTypeByImage, false, true, false, true, true},  {kTypeTiff, false, false, true, false, false},
               {kTypeTiff, true, false, true, true, false},     {kTypePdf, true, false, true, true, false}};
  // JPEG and BMP force single page and disable Multi Page, and so does by image type, which alone
  // enables the per-type configuration. Numbering is enabled only in single-page mode for TIFF and
  // PDF.
  for (const Case& c : cases) {
    const EnableState e = NamingEnableRule(c.code, c.single);
    EXPECT_EQ(e.forceSingle, c.forceSingle) << c.code;
    EXPECT_EQ(e.multiEnabled, c.multiEnabled) << c.code;
    EXPECT_EQ(e.numbersEnabled, c.numbers) << c.code;
    EXPECT_EQ(e.configEnabled, c.config) << c.code;
  }
}

TEST(ScanNamingRules, OutputPaths) {
  struct Case {
    const char* typed;
    const char* ext;
    int code;
    bool single;
    int digits, initial;
    const char* path;
    const char* nameField;
  } cases[] = {
      {"/d/doc.tif", "tif", kTypeTiff, true, 3, 1, "/d/doc001.tif", ""},
      {"/d/doc.tif", "tif", kTypeTiff, true, 3, 999, "/d/doc999.tif", ""},
      {"/d/doc", "pdf", kTypePdf, false, 3, 1, "/d/doc.pdf", "doc.pdf"},
      {"/d/doc.PDF", "pdf", kTypePdf, false, 3, 1, "/d/doc.PDF", ""},
      {"/d/doc.tif", "pdf", kTypePdf, false, 3, 1, "/d/doc.tif.pdf", "doc.tif.pdf"},
      {"/d/scan", "*", kTypeByImage, true, 4, 7, "/d/scan0007.*", ""},
      {"/d/*", "jpg", kTypeJpeg, true, 2, 3, "/d/page03.jpg", ""},
  };
  // Single page inserts the zero-padded number before the extension: digits 4 and initial 7 give
  // "0007". A bare "*" name is replaced by the last argument, "page". Multi page appends the
  // extension unless it is already there in any case, as with ".PDF". Any other extension is kept
  // and ".pdf" follows it. nameField is empty unless the name had to change.
  for (const Case& c : cases) {
    const OutputPath out = BuildOutputPath(c.typed, c.ext, c.code, c.single, c.digits, c.initial, "page");
    EXPECT_EQ(out.path, c.path) << c.typed;
    EXPECT_EQ(out.nameField, c.nameField) << c.typed;
  }
}

TEST(ScanNamingRules, CommandLineTargets) {
  struct Case {
    const char* file;
    const char* type;
    const char* path;
    int code;
    bool valid;
  } cases[] = {
      {"", "", "/prog/Image/ScanData.tif", kTypeTiff, true},
      {"", "PDF", "/prog/Image/ScanData.pdf", kTypePdf, true},
      {"/d/scan", "jpg", "/d/scan.tif", kTypeTiff, true},  // only tif and pdf: anything else is tif
      {"/d/scan.TIF", "tif", "/d/scan.TIF", kTypeTiff, true},
      {"/d/scan.tif", "pdf", "/d/scan.tif.pdf", kTypePdf, true},
      {"/d/scan.jpg", "tif", "/d/scan.jpg.tif", kTypeTiff, true},
      {"/d/sc?an", "tif", "/d/sc?an.tif", kTypeTiff, false},  // a character a file name cannot hold
      {"relative.tif", "tif", "relative.tif", kTypeTiff, false},
  };
  // An empty file name means "Image/ScanData." under the program folder passed in. The type is
  // matched in any case, and anything but pdf becomes tif. An extension already present in any
  // case is kept. The path is still built when it is refused, as with "?" or a relative name.
  for (const Case& c : cases) {
    const CommandLineTarget t = CommandLineScanTarget(c.file, c.type, "/prog/");
    EXPECT_EQ(t.path, c.path) << c.file;
    EXPECT_EQ(t.typeCode, c.code) << c.file;
    EXPECT_EQ(t.valid, c.valid) << c.file;
  }
}

TEST(ScanLog, TextLinesInTheirOrder) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  // The date is unpadded, with tm_year offset by 1900 and tm_mon by 1. STAT is lower-case hex, and
  // FILEn lines count from 0, one per name.
  EXPECT_EQ(ScanLogText(t, 0x1A, 3, {"/d/a.tif", "/d/a-C.tif"}),
            "VEXO_ScanLog.txt\nDATE=2026.1.5 7:3:9\nSTAT=0x1a\nPAGENUM=3\nFILENUM=2\nFILE0=/d/a.tif\nFILE1=/d/a-C.tif\n");
  // No page: no file lines.
  EXPECT_EQ(ScanLogText(t, 0, 0, {}), "VEXO_ScanLog.txt\nDATE=2026.1.5 7:3:9\nSTAT=0x0\nPAGENUM=0\nFILENUM=0\n");
}

// presenter is declared before scoped, so it exists before the scoped presenter takes it and
// outlives its release.
class NamingTargetTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped{presenter};
};

// Each case expects the first message code the check shows. The working folder (0x25) is checked
// before the name length (0x43), then read-only (0x3C), then the overwrite question (0x3E), whose
// queued answer decides acceptance.
TEST_F(NamingTargetTest, ChecksInTheirOrder) {
  const std::string work = dir.File("work/");
  fs::create_directories(work);
  const std::string existing = dir.File("old.tif");
  std::ofstream(existing) << "x";
  const std::string readOnly = dir.File("ro.tif");
  std::ofstream(readOnly) << "x";
  ::chmod(readOnly.c_str(), 0444);
  struct Case {
    std::string path;
    bool multi, warn;
    std::vector<int> answers;
    bool accepted;
    uint32_t code;
  } cases[] = {
      {work + "other.tif", true, true, {}, false, 0x25},  // inside the working folder, whatever the name
      {dir.File(std::string(300, 'n') + ".tif"), true, true, {}, false, 0x43},
      {readOnly, true, true, {}, false, 0x3C},
      {existing, true, true, {msg::kResultCancel}, false, 0x3E},
      {existing, true, true, {msg::kResultOk}, true, 0x3E},
      {existing, false, true, {}, true, 0},  // single page: numbered files are not asked about
      {dir.File("new.tif"), true, true, {}, true, 0},
      {dir.File("missing/new.tif"), true, true, {}, false, 0},  // cannot be created: the system's text
  };
  for (const Case& c : cases) {
    // Clear drops the codes recorded by the previous case, so codes.front() belongs to this one.
    presenter.Clear();
    for (int a : c.answers) presenter.QueueResult(a);
    // substr keeps the failure text short for the 300-character case.
    EXPECT_EQ(CheckScanTarget(c.path, work, nullptr, c.multi, c.warn), c.accepted) << c.path.substr(0, 60);
    const std::vector<uint32_t> codes = presenter.Codes();
    if (c.code != 0) {
      ASSERT_FALSE(codes.empty()) << c.path.substr(0, 60);
      EXPECT_EQ(codes.front(), c.code) << c.path.substr(0, 60);
    } else if (c.accepted) {
      EXPECT_TRUE(codes.empty()) << c.path.substr(0, 60);
    } else {
      // A refusal with no expected code still shows a message, whose code is not checked.
      EXPECT_FALSE(presenter.Calls().empty());
    }
  }
  EXPECT_FALSE(fs::exists(dir.File("new.tif"))) << "the probe leaves nothing behind";
  ::chmod(readOnly.c_str(), 0644);
}

TEST(EachFileType, ListsOfferTheTypesOfEachImageKind) {
  // The initial types are black-and-white, 16 gray, 256 gray and color, in that order. JPEG is not
  // among the 16-level entries, so that list falls back to its first entry, TIFF.
  CEachFileTypeDlg dialog({kTypePdf, kTypeJpeg /* not offered for 16 levels */, kTypeJpeg, kTypeBmp});
  EXPECT_EQ(dialog.List(CEachFileTypeDlg::kIdcBw)->count(), 3);
  EXPECT_EQ(dialog.List(CEachFileTypeDlg::kIdcGray16)->count(), 2);
  EXPECT_EQ(dialog.List(CEachFileTypeDlg::kIdcGray256)->count(), 4);
  EXPECT_EQ(dialog.List(CEachFileTypeDlg::kIdcGray16)->currentText(), "TIFF") << "no match: the first entry";
  // The assertions below show that entry 3 of the color list is JPEG, overriding the BMP passed
  // in.
  dialog.List(CEachFileTypeDlg::kIdcColor)->setCurrentIndex(3);
  const EachFileTypes t = dialog.Types();
  EXPECT_EQ(t.bw, kTypePdf);
  EXPECT_EQ(t.gray16, kTypeTiff);
  EXPECT_EQ(t.gray256, kTypeJpeg);
  EXPECT_EQ(t.color, kTypeJpeg);
}

TEST_F(NamingTargetTest, TheDialogNamesANumberedOutputAndKeepsItsOptions) {
  // The filter is in the name|pattern pairs form, ending in "||". Its entries count from 0: TIFF
  // is 0 and JPEG is 3, the indices SelectEntry takes.
  const std::string filter = "TIFF(*.tif)|*.tif|PDF(*.pdf)|*.pdf|BITMAP(*.bmp)|*.bmp|JPEG(*.jpg)|*.jpg|"
                             "By image type(*.*)|*.*||";
  CVEXOSimpleScanExecFileDlg dialog(filter, dir.File("doc.tif"));
  // The options hold page mode 1 and three digits, which Options() reports back after OK.
  dialog.SetOptions({1, 1, 1, 3}, {});
  dialog.SetWorkingFile(dir.File("work/"), nullptr);
  // JPEG forces single page and disables Multi Page; back to TIFF keeps it.
  dialog.SelectEntry(3);
  auto* multi = static_cast<QRadioButton*>(dialog.Control(CVEXOSimpleScanExecFileDlg::kIdcMulti));
  auto* single = static_cast<QRadioButton*>(dialog.Control(CVEXOSimpleScanExecFileDlg::kIdcSingle));
  EXPECT_FALSE(multi->isEnabled());
  EXPECT_TRUE(single->isChecked());
  // Returning to TIFF enables Multi Page again but does not change the forced single-page choice.
  dialog.SelectEntry(0);
  EXPECT_TRUE(multi->isEnabled());
  EXPECT_TRUE(single->isChecked());
  EXPECT_EQ(static_cast<QLabel*>(dialog.Control(CVEXOSimpleScanExecFileDlg::kIdcExample))->text(), "File name***.tif");
  // Screenshots are taken only when the variable is set and not empty. processEvents lets the
  // shown dialogs paint before grab.
  if (const char* shots = std::getenv("VISTEL_SCREENSHOT_DIR"); shots && *shots) {
    fs::create_directories(shots);
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(QStringLiteral("%1/scan_naming_dialog.png").arg(shots));
    CEachFileTypeDlg types({});
    types.show();
    QApplication::processEvents();
    types.grab().save(QStringLiteral("%1/file_type_settings.png").arg(shots));
  }
  // Accepting "doc.tif" in single-page mode with three digits gives doc001.tif, as in the first
  // OutputPaths case.
  dialog.selectFile(QString::fromStdString(dir.File("doc.tif")));
  dialog.accept();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_EQ(dialog.OutputPathName(), dir.File("doc001.tif"));
  EXPECT_TRUE(dialog.SinglePage());
  EXPECT_EQ(dialog.FileTypeCode(), kTypeTiff);
  EXPECT_EQ(dialog.Options().filePageMode, 1);
  EXPECT_EQ(dialog.Options().digit, 3);
}

}  // namespace
