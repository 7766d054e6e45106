// The user control sheet dialog over an interface of the test's own (the
// functions each scanner offers, the function number each button edits and
// the unit the interface reports afterwards), and once through the scanner
// interface itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BelvAplIF.h"
#include "platform/dynlib.h"
#include "settings/app_setting_sheet.h"
#include "settings/user_patch_dlg.h"
#include "testsupport/qt_dialogs.h"
#include "testsupport/temp_env.h"

namespace settings {
namespace {
using testsupport::Screenshot;


// What the interface was asked, and the unit it reports.
struct FakeInterface {
  std::vector<int32_t> functions;
  int32_t unit = APL_UNIT_INCH;
};
FakeInterface* g_fake = nullptr;

int32_t FakeDispUserReadCond(CAplIFData*, int32_t function, int32_t* setting) {
  g_fake->functions.push_back(function);
  if (setting) *setting = function + 100;
  return 0;
}
int32_t FakeGetToolkitUnit(CAplIFData*) { return g_fake->unit; }

class UserPatchTest : public ::testing::Test {
 protected:
  UserPatchTest() {
    g_fake = &fake_;
    ops_.size = sizeof(APLIF_OPS);
    ops_.DispUserReadCond = &FakeDispUserReadCond;
    ops_.GetToolkitUnit = &FakeGetToolkitUnit;
    aplif_->ops = &ops_;
  }
  ~UserPatchTest() override { g_fake = nullptr; }

  FakeInterface fake_;
  APLIF_OPS ops_{};
  std::unique_ptr<CAplIFData> aplif_ = std::make_unique<CAplIFData>();
};

QPushButton* Button(QWidget* root, uint32_t id) {
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->property("ctrlId").toUInt() == id) return b;
  return nullptr;
}

TEST_F(UserPatchTest, ScannersOfferAllNineFunctionsOrTheFirstThree) {
  struct Case {
    int32_t scannerId;
    bool all;
  } cases[] = {{18, true}, {24, true}, {25, false}, {26, false}, {27, true}, {32, true}, {33, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scannerId);
    aplif_->curScannerId = c.scannerId;
    CUserPatchDlg dialog(aplif_.get(), nullptr);
    dialog.show();
    for (size_t i = 0; i < CUserPatchDlg::kIdcFunctions.size(); ++i) {
      QPushButton* b = Button(&dialog, CUserPatchDlg::kIdcFunctions[i]);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->isVisible(), i < 3 || c.all) << i;
      EXPECT_EQ(b->isEnabled(), i < 3 || c.all) << i;
    }
    if (c.scannerId == 18) Screenshot(&dialog, QStringLiteral("user_patch_en"));
    if (c.scannerId == 25) Screenshot(&dialog, QStringLiteral("user_patch_3_en"));
    // The shortened dialog ends below the third function.
    if (!c.all) {
      QWidget* third = Button(&dialog, CUserPatchDlg::kIdcFunctions[2]);
      EXPECT_LT(dialog.height(), third->mapTo(&dialog, QPoint(0, third->height())).y() + 80);
    }
  }
}

TEST_F(UserPatchTest, EachButtonEditsItsFunctionAndTakesTheUnitReported) {
  aplif_->curScannerId = APL_SCANNER_ID_VIRTUAL_FEEDER;
  int32_t unit = APL_UNIT_MM;
  CUserPatchDlg dialog(aplif_.get(), &unit);
  for (uint32_t id : CUserPatchDlg::kIdcFunctions) Button(&dialog, id)->click();
  EXPECT_EQ(fake_.functions, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(unit, APL_UNIT_INCH);
  // A unit the interface cannot report (an error) leaves the program's.
  fake_.unit = APLIF_ERR_NOT_AVAILABLE;
  Button(&dialog, CUserPatchDlg::kIdcFunctions[1])->click();
  EXPECT_EQ(unit, APL_UNIT_INCH);
  fake_.unit = APL_UNIT_MM;
  Button(&dialog, CUserPatchDlg::kIdcFunctions[1])->click();
  EXPECT_EQ(unit, APL_UNIT_MM);
  dialog.show();
  Button(&dialog, CUserPatchDlg::kIdcClose)->click();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(UserPatchTest, WithoutAnInterfaceNothingCanBeEdited) {
  CUserPatchDlg dialog(nullptr, nullptr);
  for (uint32_t id : CUserPatchDlg::kIdcFunctions) EXPECT_FALSE(Button(&dialog, id)->isEnabled());
}

}  // namespace
}  // namespace settings

// Through the scanner interface itself: Function #2 opens its editor for
// function 2, and the unit chosen there is the one the setting sheet's
// Customize page then takes as the program's.
namespace settings {
namespace {

TEST(UserPatchWithTheInterface, FunctionTwoOpensItsEditorAndTheUnitReachesTheSheet) {
  std::unique_ptr<platform::DynamicLibrary> library = platform::DynamicLibrary::Load("BelvAplIF.so");
  ASSERT_NE(library, nullptr) << platform::DynamicLibrary::LastLoadError();
  auto get = library->Function<AplIFGetGlobalDataPtrFn>("AplIFGetGlobalDataPtr");
  ASSERT_NE(get, nullptr);
  CAplIFData* aplif = get();
  testsupport::TempDir dir;
  ASSERT_EQ(aplif->InitInstanceForVEXO("Vexo Viewer", 0, 1, 4, 0, dir.File("JobSet.ini").c_str(),
                                       dir.File("ScanSet.ini").c_str(), nullptr),
            APLIF_OK);
  ASSERT_GT(aplif->GetScannerID("Virtual Sheet Feeder"), 0);

  int32_t unit = APL_UNIT_MM;
  QString label;
  CUserPatchDlg dialog(aplif, &unit);
  QTimer::singleShot(0, [&label] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->property("ctrlId").toInt() != APL_DLG_USER_READ_COND) continue;
      for (QWidget* c : w->findChildren<QWidget*>()) {
        const int id = c->property("ctrlId").toInt();
        if (id == APL_IDC_FUNCTION_LABEL) label = qobject_cast<QLabel*>(c)->text();
        if (id == APL_IDC_UNIT) qobject_cast<QComboBox*>(c)->setCurrentIndex(APL_UNIT_INCH);
      }
      for (QWidget* c : w->findChildren<QWidget*>())
        if (c->property("ctrlId").toInt() == APL_IDC_OK) qobject_cast<QPushButton*>(c)->click();
      return;
    }
    ADD_FAILURE() << "the interface's editor did not open";
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  Button(&dialog, CUserPatchDlg::kIdcFunctions[1])->click();
  EXPECT_EQ(label, QStringLiteral("Function #2"));
  EXPECT_EQ(unit, APL_UNIT_INCH);
  aplif->ExitInstance();

  // Inches are the interface's unit now: switching the page to millimetres
  // shows rounded values without taking them as the kept ones.
  AppSettingBlock block;
  block.unit = APL_UNIT_INCH;
  block.widths.fill(3.04);
  CAppSettingPropertySheet sheet(block, {false, unit});
  QWidget* page = sheet.Page(4);
  ASSERT_EQ(sheet.Page(4)->DialogId(), CPropPageCstmImage::kDialogId);
  for (QComboBox* c : page->findChildren<QComboBox*>())
    if (c->property("ctrlId").toUInt() == CPropPageCstmImage::kIdcUnit) c->setCurrentIndex(0);
  sheet.accept();
  EXPECT_DOUBLE_EQ(sheet.Block().widths[0], 3.04);
}

}  // namespace
}  // namespace settings
