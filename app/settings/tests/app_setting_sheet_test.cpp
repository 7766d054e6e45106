// The application setting sheet: every page through AppData.ini and back,
// the refused numbers with their messages, the width rules of the Customize
// page, the working folder list with its write test, the compression lists
// and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "message/scripted_presenter.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "settings/app_setting_sheet.h"
#include "testsupport/qt_dialogs.h"
#include "testsupport/temp_env.h"
#include "view/num_edit_ctrl.h"

namespace settings {
namespace {
using testsupport::FindById;
using testsupport::Screenshot;


namespace fs = std::filesystem;

// Runs act on the sheet once it is up; a sheet left open is cancelled.
void WhenSheet(std::function<void(CAppSettingPropertySheet*)> act) {
  // A zero-delay timer fires once exec has started its event loop, when the sheet is the active
  // modal widget. Rejecting a sheet left open lets exec return even if act fails partway.
  QTimer::singleShot(0, [act] {
    auto* sheet = dynamic_cast<CAppSettingPropertySheet*>(QApplication::activeModalWidget());
    if (!sheet) {
      ADD_FAILURE() << "no setting sheet";
      return;
    }
    act(sheet);
    if (sheet->isVisible()) sheet->reject();
  });
}

// Index of the page with this dialog id, or -1 when no page has it.
int PageOf(CMySheet* sheet, uint32_t dialogId) {
  for (int i = 0; i < sheet->PageCount(); ++i)
    if (sheet->Page(i)->DialogId() == dialogId) return i;
  return -1;
}

// Types text into a field as a user would: select all, type, leave it.
void Type(QLineEdit* edit, const QString& text) {
  // Selecting all first makes insert replace the old text. editingFinished is emitted by hand
  // because the focus never leaves the field here.
  edit->setFocus();
  edit->selectAll();
  edit->insert(text);
  emit edit->editingFinished();
}

class SheetTest : public ::testing::Test {
 protected:
  SheetTest()
      : mounts_(dir_.File("mountinfo")), mountEnv_("VISTEL_MOUNTINFO", mounts_), ini_(dir_.File("AppData.ini")) {
    for (const char* d : {"c", "d", "ram", "share", "blocked"}) fs::create_directory(dir_.File(d));
    // A file where the working folder would go: it can never be made.
    testsupport::WriteFile(dir_.File("blocked/VEXO_TMP"), "x");
    // Device numbers no machine has, so sysfs calls the ext4 ones fixed.
    testsupport::WriteFile(mounts_, "1 0 4000:1 / " + dir_.File("c") + " rw - ext4 /dev/x1 rw\n" +
                                        "2 0 4000:2 / " + dir_.File("ram") + " rw - tmpfs tmpfs rw\n" +
                                        "3 0 4000:3 / " + dir_.File("d") + " rw - ext4 /dev/x3 rw\n" +
                                        "4 0 0:43 / " + dir_.File("share") + " rw - nfs4 server:/export rw\n" +
                                        "5 0 4000:5 / " + dir_.File("blocked") + " rw - ext4 /dev/x5 rw\n");
    // Widths are shown in millimetres, and the working folder is on the c mount, which is the
    // second list entry.
    settings_ = shell::DefaultAppSettings(0x0409);
    settings_.unit = 0;
    work_ = dir_.File("c/VEXO_TMP/");
  }

  testsupport::TempDir dir_;
  std::string mounts_;
  testsupport::ScopedEnv mountEnv_;
  std::string ini_;
  msg::ScriptedPresenter presenter_;
  msg::ScopedMessagePresenter scope_{presenter_};
  shell::AppSettings settings_;
  std::string work_;
};

// Every page: the value typed, what AppData.ini holds after OK, and what
// the sheet shows when it opens again on the settings read back.
TEST_F(SheetTest, EveryPageRoundTripsThroughTheSettingsFile) {
  enum class Act { kType, kCheck, kPick };
  struct Case {
    uint32_t page, ctrl;
    Act act;
    QString value;  // typed text, "0"/"1" for a box, the entry's text for a list
    const char* section;
    const char* key;
    std::string stored;
    QString shown;  // after reopening
  };
  const QString cFolder = QString::fromStdString(dir_.File("d/VEXO_TMP"));
  // Pages and controls are named by resource id. The width typed as 3.456 mm is shown as 3.5 and
  // stored as "3.50", and 431.8 is the millimetre limit itself. The folder case picks the d entry,
  // whose path is stored with a trailing slash.
  const Case cases[] = {
      {116, 1001, Act::kType, "20", "Option", "ZoomStep", "20", "20"},
      {116, 1002, Act::kCheck, "0", "Option", "DispGrayScale", "0", "0"},
      {114, 1003, Act::kPick, "G3", "Option", "CompTiff1BitBW", "1", "G3"},
      {114, 1005, Act::kPick, "JPEG", "Option", "CompTiff8BitGR", "3", "JPEG"},
      {114, 1008, Act::kPick, "None", "Option", "CompTiff24BitCLR", "0", "None"},
      {114, 1006, Act::kType, "100", "Option", "CompJpeg-Q", "100", "100"},
      {204, 1013, Act::kType, "50", "Option", "CompDiskSpace", "50", "50"},
      {106, 1208, Act::kPick, cFolder, "File", "ImageTempPath", dir_.File("d/VEXO_TMP/"), cFolder},
      {1562, 1563, Act::kType, "3.456", "Customize-Image", "BorderRemoval-Left", "3.50", "3.5"},
      {1562, 1571, Act::kType, "431.8", "Customize-Image", "RemoveShadow-Bottom", "431.80", "431.8"},
      {1553, 1214, Act::kCheck, "0", "Option", "SupportContinueforJobScan", "0", "0"},
  };
  // The act is queued before RunAppSettingSheet because exec blocks until the sheet closes.
  WhenSheet([&](CAppSettingPropertySheet* sheet) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.ctrl);
      sheet->SetActivePage(PageOf(sheet, c.page));
      QWidget* w = FindById(sheet->ActivePage(), c.ctrl);
      ASSERT_NE(w, nullptr);
      switch (c.act) {
        case Act::kType: Type(qobject_cast<QLineEdit*>(w), c.value); break;
        case Act::kCheck: qobject_cast<QCheckBox*>(w)->setChecked(c.value == "1"); break;
        case Act::kPick: {
          auto* list = qobject_cast<QComboBox*>(w);
          ASSERT_GE(list->findText(c.value), 0) << c.value.toStdString();
          list->setCurrentIndex(list->findText(c.value));
          break;
        }
      }
    }
    sheet->accept();
  });
  const AppSettingChanges changes = RunAppSettingSheet(nullptr, settings_, work_, ini_);
  EXPECT_TRUE(changes.accepted);
  EXPECT_TRUE(changes.written);
  // Every page changed something, so every flag is set.
  EXPECT_TRUE(changes.zoomStep && changes.grayScale && changes.compression && changes.diskFree &&
              changes.workFolder && changes.customize && changes.continueJob);
  EXPECT_EQ(work_, dir_.File("d/VEXO_TMP/"));
  EXPECT_TRUE(fs::is_directory(work_));
  // No message may appear on this path.
  EXPECT_TRUE(presenter_.Codes().empty());
  for (const Case& c : cases)
    EXPECT_EQ(platform::ini::ReadString(ini_, c.section, c.key, "?", 300), c.stored) << c.key;

  // Reopened on what the file holds.
  const shell::AppSettings reread = shell::ReadAppSettings(ini_, shell::DefaultAppSettings(0x0409), 0x0409);
  // A second sheet is built but not run, so what each control shows can be read after the file is
  // read back.
  std::string folder = work_;
  CAppSettingPropertySheet sheet(BlockFromSettings(reread, folder), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ctrl);
    QWidget* page = sheet.Page(PageOf(&sheet, c.page));
    QWidget* w = FindById(page, c.ctrl);
    ASSERT_NE(w, nullptr);
    QString shown;
    if (auto* e = qobject_cast<QLineEdit*>(w)) shown = e->text();
    if (auto* b = qobject_cast<QCheckBox*>(w)) shown = b->isChecked() ? "1" : "0";
    if (auto* l = qobject_cast<QComboBox*>(w)) shown = l->currentText();
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(SheetTest, NumbersOutOfRangeOrNotNumbersKeepTheSheetOnTheirPage) {
  // Zoom takes 5 to 20, quality 1 to 100 and disk space 1 to 50. Code 0 means the value is
  // accepted, and " 5" passes because blanks are trimmed.
  struct Case {
    uint32_t page, ctrl;
    QString typed;
    uint32_t code;  // 0: accepted
    std::string detail;
  } cases[] = {
      {116, 1001, "25", 0x70000002, "5 - 20"}, {116, 1001, "4", 0x70000002, "5 - 20"},
      {116, 1001, "1x", 0x70000001, ""},       {116, 1001, "", 0x70000001, ""},
      {114, 1006, "0", 0x70000002, "1 - 100"}, {114, 1006, "101", 0x70000002, "1 - 100"},
      {204, 1013, "51", 0x70000002, "1 - 50"}, {204, 1013, "abc", 0x70000001, ""},
      {116, 1001, "20", 0, ""},                {116, 1001, " 5", 0, ""},
      {204, 1013, "1", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    presenter_.Clear();
    CAppSettingPropertySheet sheet(BlockFromSettings(settings_, work_), {});
    sheet.show();
    const int page = PageOf(&sheet, c.page);
    sheet.SetActivePage(page);
    auto* edit = FindById<QLineEdit>(sheet.ActivePage(), c.ctrl);
    ASSERT_NE(edit, nullptr);
    Type(edit, c.typed);
    // Leaving the page, then OK.
    sheet.SetActivePage(page == 0 ? 1 : 0);
    // A refused value keeps its page current, while an accepted one lets the switch happen.
    EXPECT_EQ(sheet.Tabs()->currentIndex(), c.code ? page : (page == 0 ? 1 : 0));
    sheet.accept();
    if (c.code == 0) {
      EXPECT_EQ(sheet.result(), QDialog::Accepted);
      EXPECT_TRUE(presenter_.Codes().empty());
      continue;
    }
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.Tabs()->currentIndex(), page);
    ASSERT_EQ(presenter_.Calls().size(), 2u);  // once on leaving, once on OK
    EXPECT_EQ(presenter_.Calls()[1].code, c.code);
    EXPECT_EQ(presenter_.Calls()[1].detail, c.detail);
    sheet.reject();
  }
}

// Zoom runs from 5 to 20: two steps up from 19 stop at 20, and one step down from 5 stays at 5.
TEST_F(SheetTest, SpinButtonsStepWithinTheirLimits) {
  CAppSettingPropertySheet sheet(BlockFromSettings(settings_, work_), {});
  QWidget* page = sheet.Page(PageOf(&sheet, CPropPageDisplay::kDialogId));
  auto* edit = FindById<QLineEdit>(page, CPropPageDisplay::kIdcZoom);
  QWidget* spin = FindById(page, CPropPageDisplay::kIdcZoomSpin);
  ASSERT_NE(spin, nullptr);
  QToolButton *up = nullptr, *down = nullptr;
  // The step property tells the up button from the down one.
  for (QToolButton* b : spin->findChildren<QToolButton*>()) (b->property("step").toInt() > 0 ? up : down) = b;
  edit->setText("19");
  up->click();
  up->click();
  EXPECT_EQ(edit->text(), "20");
  edit->setText("5");
  down->click();
  EXPECT_EQ(edit->text(), "5");
}

TEST(CustomizeRules, WidthsAreLimitedAndRoundedInTheirUnit) {
  struct Case {
    double typed;
    int unit;
    double shown;
  } cases[] = {{20, 1, 17.00},  {3.456, 0, 3.5}, {3.444, 1, 3.44}, {500, 0, 431.8},
               {-1, 0, 0},      {0.05, 0, 0.1},  {17.004, 1, 17.0}, {1.005001, 1, 1.01}};
  // Traces: 1.005001 inches scales to 100.5001 and rounds to 1.01. 17.004 inches is clamped to 17
  // before rounding. 0.05 mm rounds up to 0.1.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundWidth(c.typed, c.unit), c.shown) << c.typed << " " << c.unit;
  EXPECT_DOUBLE_EQ(WidthForUnit(431.8, 1), 17.0);
  EXPECT_DOUBLE_EQ(WidthForUnit(25.4, 1), 1.0);
  EXPECT_DOUBLE_EQ(WidthForUnit(3.46, 0), 3.5);
}

TEST_F(SheetTest, InchesAreKeptInMillimetresAndShownAgainInEachUnit) {
  AppSettingBlock block = BlockFromSettings(settings_, work_);
  block.unit = 1;
  block.widths.fill(3.0);
  // The interface's unit is inches: millimetres shown are not taken as kept.
  CAppSettingPropertySheet sheet(block, {false, 1});
  QWidget* page = sheet.Page(PageOf(&sheet, CPropPageCstmImage::kDialogId));
  auto* left = FindById<QLineEdit>(page, 1563);
  auto* right = FindById<QLineEdit>(page, 1564);
  auto* unit = FindById<QComboBox>(page, CPropPageCstmImage::kIdcUnit);
  // 3 mm is 0.118… inches, shown with two decimals as 0.12.
  EXPECT_EQ(right->text(), "0.12");
  EXPECT_EQ(left->maxLength(), 6);
  EXPECT_FALSE(dynamic_cast<view::CNumEditCtrl*>(left)->Accepts("1a"));
  // 20 inches is over the limit, so it is shown as 17.00 and kept as 431.8 mm, which the switch to
  // millimetres then shows unchanged.
  Type(left, "20");
  EXPECT_EQ(left->text(), "17.00");
  unit->setCurrentIndex(0);
  EXPECT_EQ(left->text(), "431.8");
  EXPECT_EQ(right->text(), "3.0");
  // The block takes the shown unit and the widths kept in millimetres.
  sheet.accept();
  ASSERT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(sheet.Block().unit, 0);
  EXPECT_DOUBLE_EQ(sheet.Block().widths[0], 431.8);
  EXPECT_DOUBLE_EQ(sheet.Block().widths[1], 3.0);

  // Millimetres, the interface's own unit: the kept values become what is shown.
  block.unit = 1;
  block.widths.fill(3.04);
  CAppSettingPropertySheet mm(block, {false, 0});
  FindById<QComboBox>(mm.Page(PageOf(&mm, CPropPageCstmImage::kDialogId)), CPropPageCstmImage::kIdcUnit)
      ->setCurrentIndex(0);
  mm.accept();
  // The unit change rounds 3.04 to 3.0 because the interface's unit is millimetres.
  EXPECT_DOUBLE_EQ(mm.Block().widths[7], 3.0);
}

TEST_F(SheetTest, WorkFolderListsTheDefaultAndTheFixedDrives) {
  CAppSettingPropertySheet sheet(BlockFromSettings(settings_, work_), {});
  auto* page = dynamic_cast<CPropPageTempFolder*>(sheet.Page(PageOf(&sheet, CPropPageTempFolder::kDialogId)));
  ASSERT_NE(page, nullptr);
  const std::string temp = platform::TempFolder();
  // The ext4 mounts c, d and blocked follow the default in mount order; the tmpfs and nfs mounts
  // are not listed.
  EXPECT_EQ(page->Folders(), (std::vector<std::string>{temp + "VEXO_TMP/", dir_.File("c/VEXO_TMP/"),
                                                       dir_.File("d/VEXO_TMP/"), dir_.File("blocked/VEXO_TMP/")}));
  QComboBox* list = page->List();
  EXPECT_EQ(list->itemText(0), QString::fromStdString("Default (" + temp + "VEXO_TMP)"));
  // The loaded working folder on c is entry 1.
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_EQ(list->toolTip(), list->currentText());
  EXPECT_TRUE(list->isEnabled());

  // A folder that cannot be made: the system's error, the previous entry again.
  list->setCurrentIndex(3);
  // Entry 3 fails because a file holds its name. One message code is presented, and the list
  // returns to entry 1.
  EXPECT_EQ(presenter_.Codes(), std::vector<uint32_t>{0x03});
  EXPECT_EQ(list->currentIndex(), 1);
  // One that can be made and written.
  list->setCurrentIndex(2);
  EXPECT_EQ(list->currentIndex(), 2);
  EXPECT_EQ(list->toolTip(), list->currentText());
  sheet.reject();

  // When the document has pages, the list is locked.
  CAppSettingPropertySheet loaded(BlockFromSettings(settings_, work_), {true, 0});
  auto* locked = dynamic_cast<CPropPageTempFolder*>(loaded.Page(PageOf(&loaded, CPropPageTempFolder::kDialogId)));
  EXPECT_FALSE(locked->List()->isEnabled());
}

TEST_F(SheetTest, CancelChangesNothingEvenAfterAFolderWasTested) {
  const shell::AppSettings before = settings_;
  // Changes are made and then cancelled, and on the way the folder on d is made and tested.
  WhenSheet([](CAppSettingPropertySheet* sheet) {
    sheet->SetActivePage(0);
    Type(FindById<QLineEdit>(sheet->ActivePage(), 1001), "7");
    sheet->SetActivePage(3);
    FindById<QComboBox>(sheet->ActivePage(), 1208)->setCurrentIndex(2);
    sheet->reject();
  });
  const AppSettingChanges changes = RunAppSettingSheet(nullptr, settings_, work_, ini_);
  EXPECT_FALSE(changes.accepted);
  // The settings and the working folder are unchanged, and no settings file was created.
  EXPECT_EQ(settings_, before);
  EXPECT_EQ(work_, dir_.File("c/VEXO_TMP/"));
  EXPECT_FALSE(fs::exists(ini_));
}

TEST_F(SheetTest, CompressionListsOfferTheirCodesAndKeepOneThatIsNotOffered) {
  // Code 2 selects G4 in the 1-bit list. Code 3 has no entry in the 4-bit list, so that list opens
  // unselected.
  settings_.compTiff1BitBW = 2;
  settings_.compTiff4BitGR = 3;  // not offered for 4 bits
  CAppSettingPropertySheet sheet(BlockFromSettings(settings_, work_), {});
  QWidget* page = sheet.Page(PageOf(&sheet, CPropPageCompression::kDialogId));
  auto* bw = FindById<QComboBox>(page, 1003);
  QStringList texts;
  for (int i = 0; i < bw->count(); ++i) texts << bw->itemText(i);
  EXPECT_EQ(texts, (QStringList{"G3", "G4", "None"}));
  EXPECT_EQ(bw->currentText(), "G4");
  EXPECT_EQ(FindById<QComboBox>(page, 1004)->currentIndex(), -1);
  // OK presents one message for the unselected list and keeps its code 3 in the block.
  sheet.accept();
  EXPECT_EQ(presenter_.Codes(), std::vector<uint32_t>{0x18});
  EXPECT_EQ(sheet.Block().tiffCodes, (std::array<int32_t, 4>{2, 3, 0, 3}));
}

TEST_F(SheetTest, PagesInTabOrderAndScreenshots) {
  CAppSettingPropertySheet sheet(BlockFromSettings(settings_, work_), {});
  // Checks the caption from the string resource and the pages in tab order by dialog id, then
  // takes a screenshot of each page.
  EXPECT_EQ(sheet.windowTitle(), "Application Settings");
  std::vector<uint32_t> ids;
  for (int i = 0; i < sheet.PageCount(); ++i) ids.push_back(sheet.Page(i)->DialogId());
  EXPECT_EQ(ids, (std::vector<uint32_t>{116, 114, 204, 106, 1562, 1553}));
  sheet.show();
  for (int i = 0; i < sheet.PageCount(); ++i) {
    sheet.SetActivePage(i);
    Screenshot(&sheet, QStringLiteral("app_setting_%1_en").arg(sheet.Page(i)->DialogId()));
  }
}

}  // namespace
}  // namespace settings
