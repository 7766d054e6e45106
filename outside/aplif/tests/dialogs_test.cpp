// The setting dialogs, each driven from a zero-delay timer: controls found
// by their ids, OK pressed, then the INI files and the messages posted to
// the owner window checked.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <utility>
#include <vector>

#include "aplif_test_support.h"

using aplif_test::AplIF;
using aplif_test::Control;
using aplif_test::OwnerWindow;
using aplif_test::Screenshot;
using aplif_test::WhenShown;
using testsupport::ReadFile;

namespace {

using Posted = std::vector<std::pair<uint32_t, uintptr_t>>;

// Received() first runs the pending Qt events, so messages queued by the dialog are delivered
// before they are read. Each one becomes a (message, wParam) pair in arrival order, so a whole
// sequence can be compared with one Posted literal.
Posted PostedTo(OwnerWindow& owner) {
  Posted out;
  for (const aplif_test::Message& m : owner.Received()) out.emplace_back(m.message, m.wParam);
  return out;
}

// A failed ASSERT_NE inside a void helper returns only from this helper; the calling lambda goes
// on, and WhenShown then closes a dialog left open.
void Click(QWidget* dialog, int id) {
  auto* button = Control<QPushButton>(dialog, id);
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

// Gives an empty string both when the error label is missing and when it is hidden. So isEmpty()
// counts either as no error, and contains() fails on either.
QString ErrorLine(QWidget* dialog) {
  QLabel* error = Control<QLabel>(dialog, APL_IDC_ERROR);
  return error && error->isVisible() ? error->text() : QString();
}

// The match is exact and case-sensitive, and exactly one row must match. A missing row or a
// duplicate name fails here, before any button acts on a wrong selection.
void SelectRow(QWidget* dialog, const QString& name) {
  auto* list = Control<QListWidget>(dialog, APL_IDC_LIST);
  ASSERT_NE(list, nullptr);
  const auto found = list->findItems(name, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name.toStdString();
  list->setCurrentItem(found.first());
}

// Rows come in list order, top to bottom; the result is empty when the dialog has no list.
QStringList Rows(QWidget* dialog) {
  QStringList rows;
  auto* list = Control<QListWidget>(dialog, APL_IDC_LIST);
  for (int r = 0; list && r < list->count(); ++r) rows << list->item(r)->text();
  return rows;
}

}  // namespace

// Every test starts from a successful Init. ownerWindow is set only after it, so the dialogs get
// owner.widget as parent and post their messages to the recording window.
class Dialogs : public AplIF {
 protected:
  void SetUp() override {
    AplIF::SetUp();
    ASSERT_EQ(Init(), APLIF_OK);
    data->ownerWindow = owner.id;
  }
  OwnerWindow owner;
};

// WhenShown only schedules its work, so it must run before the modal call below. The lambda then
// runs inside the dialog's own event loop while ScanSettingForAPL is blocked.
TEST_F(Dialogs, ScanSettingForAplEditsTheCurrentSetting) {
  WhenShown(
      [&](QWidget* w) {
        EXPECT_EQ(w->parentWidget(), &owner.widget);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Scan Setting"));
        auto* name = Control<QLineEdit>(w, APL_IDC_NAME);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Letter"));
        // The padded name checks trimming: it is saved as "Letter 300".
        name->setText(QStringLiteral("  Letter 300  "));
        Control<QComboBox>(w, APL_IDC_IMAGE_TYPE)->setCurrentIndex(APL_IMAGE_GRAY256);
        Control<QSpinBox>(w, APL_IDC_RESOLUTION)->setValue(300);
        Control<QComboBox>(w, APL_IDC_UNIT)->setCurrentIndex(APL_UNIT_INCH);
        auto* paper = Control<QComboBox>(w, APL_IDC_PAPER);
        paper->setCurrentIndex(APL_PAPER_A4);
        EXPECT_EQ(paper->currentText(), QString::fromUtf8("A4 (8.27 \u00d7 11.69 inches)"));
        Control<QCheckBox>(w, APL_IDC_DUPLEX)->setChecked(true);
        // While the dialog is open, choosing another current setting is refused with busy rather
        // than changing what is being edited.
        EXPECT_EQ(data->SetCurScanSettingNo(1), APLIF_ERR_BUSY);
        Screenshot(w, QStringLiteral("ScanSettingForAPL"));
        Click(w, APL_IDC_OK);
      },
      APL_DLG_SCAN_SETTING);
  // OK gives 1. The grey type is saved as "2" and A4 as "3", and GetBitPixel(0) then reports 8
  // bits.
  EXPECT_EQ(data->ScanSettingForAPL(), 1);
  EXPECT_EQ(Ini(scanIni, "ScanSetting1", "Name"), "Letter 300");
  EXPECT_EQ(Ini(scanIni, "ScanSetting1", "ImageType"), "2");
  EXPECT_EQ(Ini(scanIni, "ScanSetting1", "Resolution"), "300");
  EXPECT_EQ(Ini(scanIni, "ScanSetting1", "Paper"), "3");
  EXPECT_EQ(Ini(scanIni, "ScanSetting1", "Duplex"), "1");
  // The unit is one value for the whole file, kept in the ScanSet section rather than under the
  // setting.
  EXPECT_EQ(Ini(scanIni, "ScanSet", "Unit"), "1");
  EXPECT_EQ(Ini(scanIni, "UserReadCond", "Function1"), "Letter 300");  // the reference follows
  // Exactly one change message is posted, with wParam 0.
  EXPECT_EQ(PostedTo(owner), (Posted{{APLIF_MSG_SCAN_SETTINGS_CHANGED, 0}}));
  EXPECT_EQ(data->GetBitPixel(0), 8);
  EXPECT_EQ(data->GetToolkitUnit(), APL_UNIT_INCH);
}

// The new name differs only in case from the existing "A4 300 dpi colour", so the check ignores
// case.
TEST_F(Dialogs, ScanSettingForAplRefusesADuplicateNameAndCancelChangesNothing) {
  const std::string before = ReadFile(scanIni);
  WhenShown(
      [&](QWidget* w) {
        Control<QLineEdit>(w, APL_IDC_NAME)->setText(QStringLiteral("a4 300 DPI COLOUR"));
        Control<QComboBox>(w, APL_IDC_IMAGE_TYPE)->setCurrentIndex(APL_IMAGE_COLOR);
        Click(w, APL_IDC_OK);
        // A refused OK keeps the dialog open and shows the reason in the error line.
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(ErrorLine(w).contains(QStringLiteral("already exists"))) << ErrorLine(w).toStdString();
        Screenshot(w, QStringLiteral("ScanSettingForAPL-refused"));
        Click(w, APL_IDC_CANCEL);
      },
      APL_DLG_SCAN_SETTING);
  // Cancel gives 0 and leaves the file byte for byte as it was. Setting 0 stays black and white,
  // and nothing is posted.
  EXPECT_EQ(data->ScanSettingForAPL(), 0);
  EXPECT_EQ(ReadFile(scanIni), before);
  EXPECT_EQ(data->GetImageType(0), APL_IMAGE_BW);
  EXPECT_TRUE(PostedTo(owner).empty());
}

// The list starts with four settings. In the end the copy is appended, the rename keeps its row,
// and the deleted row's successors move up one place.
TEST_F(Dialogs, ScanSettingListAddsRenamesDeletesAndChooses) {
  WhenShown(
      [&](QWidget* w) {
        EXPECT_EQ(Rows(w).size(), 4);
        auto* name = Control<QLineEdit>(w, APL_IDC_LIST_NAME);
        SelectRow(w, QStringLiteral("A4 300 dpi colour"));
        name->setText(QStringLiteral("Receipts"));
        Click(w, APL_IDC_ADD);  // a copy of the selected setting
        SelectRow(w, QStringLiteral("A4 300 dpi colour"));
        name->setText(QStringLiteral("A4 colour"));
        Click(w, APL_IDC_RENAME);
        SelectRow(w, QStringLiteral("B&W 200 dpi duplex"));  // the Invoices job's own setting
        Click(w, APL_IDC_DELETE);
        // RECEIPTS clashes with Receipts only when case is ignored, so this rename must be
        // refused.
        SelectRow(w, QStringLiteral("Letter"));
        name->setText(QStringLiteral("RECEIPTS"));
        Click(w, APL_IDC_RENAME);
        EXPECT_TRUE(ErrorLine(w).contains(QStringLiteral("already exists")));
        SelectRow(w, QStringLiteral("Receipts"));
        EXPECT_EQ(Rows(w), (QStringList{"Letter", "A4 colour", "B&W + colour 300 dpi", "Receipts"}));
        Screenshot(w, QStringLiteral("ScanSettingListDlg"));
        Click(w, APL_IDC_OK);
      },
      APL_DLG_SCAN_SETTING_LIST);
  EXPECT_EQ(data->ScanSettingListDlg(), 1);
  EXPECT_EQ(ScanNames(), (std::vector<std::string>{"Letter", "A4 colour", "B&W + colour 300 dpi", "Receipts"}));
  // Receipts, the last row selected, becomes current at zero-based index 3. Because it was copied
  // from the colour setting, GetImageType(0) reports colour.
  EXPECT_EQ(data->GetCurScanSettingNo(), 3);
  EXPECT_EQ(data->GetImageType(0), APL_IMAGE_COLOR);
  EXPECT_EQ(Ini(scanIni, "ScanSet", "Count"), "4");
  EXPECT_EQ(Ini(scanIni, "ScanSet", "Current"), "3");
  EXPECT_EQ(Ini(scanIni, "ScanSetting4", "Name"), "Receipts");
  // Sections are renumbered with no gap, so a fifth section no longer exists.
  EXPECT_EQ(Ini(scanIni, "ScanSetting5", "Name"), "<missing>");
  // The function references follow the rename. Function3's entry is gone, and the Invoices job,
  // whose setting was deleted, is left with an empty ReadCond.
  EXPECT_EQ(Ini(scanIni, "UserReadCond", "Function2"), "A4 colour");
  EXPECT_EQ(Ini(scanIni, "UserReadCond", "Function3"), "<missing>");
  EXPECT_EQ(Ini(jobIni, "JobSetting2", "ReadCond"), "");
  // wParam 3 is the new current setting; the deletion also changed a job setting, so the file
  // naming message follows.
  EXPECT_EQ(PostedTo(owner),
            (Posted{{APLIF_MSG_SCAN_SETTINGS_CHANGED, 3}, {APLIF_MSG_FILE_NAMING_CHANGED, 0}}));
  // A restart reads the same list back from the files.
  ASSERT_EQ(Restart(), APLIF_OK);
  EXPECT_EQ(ScanNames(), (std::vector<std::string>{"Letter", "A4 colour", "B&W + colour 300 dpi", "Receipts"}));
}

TEST_F(Dialogs, JobScanSettingEditsTheCurrentFileNamingSetting) {
  WhenShown(
      [&](QWidget* w) {
        EXPECT_EQ(Control<QLineEdit>(w, APL_IDC_NAME)->text(), QStringLiteral("Single pages"));
        Control<QLineEdit>(w, APL_IDC_NAME)->setText(QStringLiteral("Daily mail"));
        Control<QSpinBox>(w, APL_IDC_DIGITS)->setValue(6);
        auto* pages = Control<QSpinBox>(w, APL_IDC_PAGES_PER_FILE);
        // Zero pages per file is shown as splitting at control sheets rather than as a number.
        pages->setValue(0);
        EXPECT_EQ(pages->text(), QStringLiteral("At control sheets"));
        auto* own = Control<QComboBox>(w, APL_IDC_OWN_SETTING);
        // The own-setting choice is enabled only while its check box is checked.
        EXPECT_FALSE(own->isEnabled());
        Control<QCheckBox>(w, APL_IDC_USE_OWN_SETTING)->setChecked(true);
        EXPECT_TRUE(own->isEnabled());
        own->setCurrentIndex(1);
        auto* prefix = Control<QLineEdit>(w, APL_IDC_FILE_PREFIX);
        // A prefix holding a slash is refused, and the dialog stays open with an error.
        prefix->setText(QStringLiteral("a/b"));
        Click(w, APL_IDC_OK);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(ErrorLine(w).isEmpty());
        prefix->setText(QStringLiteral("MAIL"));
        Screenshot(w, QStringLiteral("JobScanSetting"));
        Click(w, APL_IDC_OK);
      },
      APL_DLG_JOB_SETTING);
  // Index 1 of the own-setting list is "A4 300 dpi colour". The job stores it by name, and
  // GetUseSpecifiedReadCond returns 1 with that name.
  EXPECT_EQ(data->JobScanSetting(), 1);
  EXPECT_EQ(Ini(jobIni, "JobSetting1", "Name"), "Daily mail");
  EXPECT_EQ(Ini(jobIni, "JobSetting1", "FilePrefix"), "MAIL");
  EXPECT_EQ(Ini(jobIni, "JobSetting1", "Digits"), "6");
  EXPECT_EQ(Ini(jobIni, "JobSetting1", "PagesPerFile"), "0");
  EXPECT_EQ(Ini(jobIni, "JobSetting1", "ReadCond"), "A4 300 dpi colour");
  char name[APLIF_NAME_SIZE];
  EXPECT_EQ(data->GetUseSpecifiedReadCond(name, sizeof name), 1);
  EXPECT_STREQ(name, "A4 300 dpi colour");
  EXPECT_EQ(data->GetImageType(1), APL_IMAGE_COLOR);
  EXPECT_EQ(PostedTo(owner), (Posted{{APLIF_MSG_FILE_NAMING_CHANGED, 0}}));
}

// Deleting down to one row works, but a second delete is refused, and a case-only duplicate such
// as "invoices" is not added.
TEST_F(Dialogs, JobScanSettingListKeepsAtLeastOneSettingAndUniqueNames) {
  WhenShown(
      [&](QWidget* w) {
        auto* name = Control<QLineEdit>(w, APL_IDC_LIST_NAME);
        SelectRow(w, QStringLiteral("Single pages"));
        Click(w, APL_IDC_DELETE);
        EXPECT_EQ(Rows(w), QStringList{"Invoices"});
        Click(w, APL_IDC_DELETE);
        EXPECT_EQ(Rows(w), QStringList{"Invoices"});
        EXPECT_TRUE(ErrorLine(w).contains(QStringLiteral("last setting")));
        name->setText(QStringLiteral("invoices"));
        Click(w, APL_IDC_ADD);
        EXPECT_EQ(Rows(w).size(), 1);
        name->setText(QStringLiteral("Letters"));
        // The added setting is a copy of the selected Invoices job, so it gets the prefix INV and
        // its read condition. A successful add clears the earlier error.
        Click(w, APL_IDC_ADD);
        EXPECT_EQ(Rows(w), (QStringList{"Invoices", "Letters"}));
        EXPECT_TRUE(ErrorLine(w).isEmpty());
        Screenshot(w, QStringLiteral("JobScanSettingListDlg"));
        Click(w, APL_IDC_OK);
      },
      APL_DLG_JOB_SETTING_LIST);
  EXPECT_EQ(data->JobScanSettingListDlg(), 1);
  EXPECT_EQ(JobNames(), (std::vector<std::string>{"Invoices", "Letters"}));
  // Letters, the new last row, becomes current (index 1), and the message carries that index.
  EXPECT_EQ(data->GetCurFileNamingSettingNo(), 1);
  EXPECT_EQ(Ini(jobIni, "JobSetting2", "FilePrefix"), "INV");  // copied from Invoices
  EXPECT_EQ(Ini(jobIni, "JobSetting2", "ReadCond"), "B&W 200 dpi duplex");
  EXPECT_EQ(Ini(jobIni, "JobSet", "Current"), "1");
  EXPECT_EQ(PostedTo(owner), (Posted{{APLIF_MSG_FILE_NAMING_CHANGED, 1}}));
}

TEST_F(Dialogs, ScanSelectChoosesAmongTheKnownScanners) {
  WhenShown(
      [&](QWidget* w) {
        // The built-in feeder, then what SANE finds.
        EXPECT_EQ(Rows(w), (QStringList{aplif_test::kVirtualName, aplif_test::kSaneTestName}));
        auto* list = Control<QListWidget>(w, APL_IDC_LIST);
        EXPECT_EQ(list->currentRow(), 0);
        // No help path has been set in this test, so the dialog has no Help button.
        EXPECT_EQ(Control<QPushButton>(w, APL_IDC_HELP), nullptr);  // no manual given
        Screenshot(w, QStringLiteral("ScanSelectDlg"));
        Click(w, APL_IDC_OK);
      },
      APL_DLG_SCAN_SELECT);
  // OK keeps the first row and selects the virtual feeder. A cancelled second run gives 0, and
  // neither run posts a message.
  EXPECT_EQ(data->ScanSelectDlg(), 1);
  EXPECT_EQ(data->curScannerId, APL_SCANNER_ID_VIRTUAL_FEEDER);
  WhenShown([&](QWidget* w) { Click(w, APL_IDC_CANCEL); }, APL_DLG_SCAN_SELECT);
  EXPECT_EQ(data->ScanSelectDlg(), 0);
  EXPECT_TRUE(PostedTo(owner).empty());
}

TEST_F(Dialogs, DispUserReadCondMapsAFunctionToAScanSetting) {
  int32_t setting = 99;
  // Function numbers start at 1, so 0 and one past APLIF_USER_READ_CONDS are both refused, and the
  // failed call sets the output to -1.
  EXPECT_EQ(data->DispUserReadCond(0, &setting), APLIF_ERR_BAD_ARGUMENT);
  EXPECT_EQ(setting, -1);
  EXPECT_EQ(data->DispUserReadCond(APLIF_USER_READ_CONDS + 1, &setting), APLIF_ERR_BAD_ARGUMENT);

  // With a help path set, the Help button is present in this dialog.
  ASSERT_EQ(data->SetHelpPath(dir.File("manual.pdf").c_str()), APLIF_OK);
  WhenShown(
      [&](QWidget* w) {
        EXPECT_EQ(Control<QLabel>(w, APL_IDC_FUNCTION_LABEL)->text(), QStringLiteral("Function #4"));
        EXPECT_NE(Control<QPushButton>(w, APL_IDC_HELP), nullptr);
        auto* cond = Control<QComboBox>(w, APL_IDC_READ_COND);
        EXPECT_EQ(cond->count(), 5);  // none and the four settings
        EXPECT_EQ(cond->currentIndex(), 0);
        // Index 0 of the combo is "none", so index 2 is the second setting, at zero-based number
        // 1, which is "A4 300 dpi colour".
        cond->setCurrentIndex(2);
        Control<QComboBox>(w, APL_IDC_UNIT)->setCurrentIndex(APL_UNIT_INCH);
        Screenshot(w, QStringLiteral("DispUserReadCond"));
        Click(w, APL_IDC_OK);
      },
      APL_DLG_USER_READ_COND);
  EXPECT_EQ(data->DispUserReadCond(4, &setting), 1);
  EXPECT_EQ(setting, 1);
  EXPECT_EQ(Ini(scanIni, "UserReadCond", "Function4"), "A4 300 dpi colour");
  EXPECT_EQ(data->GetToolkitUnit(), APL_UNIT_INCH);
  EXPECT_TRUE(PostedTo(owner).empty());
  // The chosen unit survives a restart; this dialog posts nothing.
  ASSERT_EQ(Restart(), APLIF_OK);
  EXPECT_EQ(data->GetToolkitUnit(), APL_UNIT_INCH);
}

// The common dialogs from the scan setting dialog: what they save lands in
// ScanSet.ini at once and comes back the next time.
TEST_F(Dialogs, ScanSettingReachesTheCommonDialogsAndKeepsTheirLists) {
  // Each sub-dialog is modal, so its handler is scheduled before the click that opens it and is
  // found by object name with dialog id 0.
  bool orientationEnabled = true;
  WhenShown(
      [&](QWidget* w) {
        orientationEnabled = Control<QPushButton>(w, APL_IDC_ORIENTATION)->isEnabled();
        WhenShown(
            [&](QWidget* size) {
              Control<QLineEdit>(size, 2000)->setText(QStringLiteral("Postcard"));
              Control<QLineEdit>(size, 2001)->setText(QStringLiteral("100"));
              Control<QLineEdit>(size, 2002)->setText(QStringLiteral("148"));
              Click(size, 2007);
              Click(size, 2);
            },
            0, "CCommUISizeDlg");
        Click(w, APL_IDC_CUSTOM_SIZE);
        WhenShown(
            [&](QWidget* gamma) {
              Control<QSlider>(gamma, 1295)->setValue(50);
              WhenShown(
                  [&](QWidget* name) {
                    Control<QComboBox>(name, 2011)->setEditText(QStringLiteral("Bright"));
                    Click(name, 1);
                  },
                  0, "CCommUIGammaEntryDlg");
              Click(gamma, 1);
            },
            0, "CCommUIGammaDlg");
        Click(w, APL_IDC_CUSTOM_GAMMA);
        Click(w, APL_IDC_CANCEL);  // the lists do not wait for OK
      },
      APL_DLG_SCAN_SETTING);
  // The main dialog was cancelled, yet the size and gamma entries are already in the file. The
  // width entered as 100 is stored as 1000, and the length 148 as 1480.
  EXPECT_EQ(data->ScanSettingForAPL(), 0);
  EXPECT_EQ(Ini(scanIni, "CustomSize", "Count"), "1");
  EXPECT_EQ(Ini(scanIni, "CustomSize", "Name1"), "Postcard");
  EXPECT_EQ(Ini(scanIni, "CustomSize", "Width1"), "1000");
  EXPECT_EQ(Ini(scanIni, "CustomSize", "Length1"), "1480");
  EXPECT_EQ(Ini(scanIni, "CustomGammaMono", "Count"), "1");  // the first setting scans black and white
  EXPECT_EQ(Ini(scanIni, "CustomGammaMono", "Name1"), "Bright");
  EXPECT_EQ(Ini(scanIni, "CustomGammaMono", "Red1"), "200");
  EXPECT_EQ(Ini(scanIni, "CustomGammaMono", "Selected"), "0");
  // Without a recognition engine to ask, there is no language to offer.
  auto filters = platform::DynamicLibrary::Load("Hux_ImgFlt.so");
  // The orientation check applies only when the filter library does not export ImgFltIdrGetLcId;
  // otherwise the button may be in either state.
  const bool engineAsked = filters && filters->Symbol("ImgFltIdrGetLcId");
  if (!engineAsked) {
    EXPECT_FALSE(orientationEnabled);
  }

  QStringList sizes;
  QString gammaShown;
  // A second session only reads back: the size list shows the saved Postcard entry and the gamma
  // dialog offers Bright. Both dialogs close without saving.
  WhenShown(
      [&](QWidget* w) {
        WhenShown(
            [&](QWidget* size) {
              auto* list = Control<QTreeWidget>(size, 1001);
              for (int r = 0; list && r < list->topLevelItemCount(); ++r) sizes << list->topLevelItem(r)->text(0);
              Click(size, 2);
            },
            0, "CCommUISizeDlg");
        Click(w, APL_IDC_CUSTOM_SIZE);
        WhenShown(
            [&](QWidget* gamma) {
              gammaShown = Control<QComboBox>(gamma, 2011)->currentText();
              QTest::keyClick(gamma, Qt::Key_Escape);
            },
            0, "CCommUIGammaDlg");
        Click(w, APL_IDC_CUSTOM_GAMMA);
        Click(w, APL_IDC_CANCEL);
      },
      APL_DLG_SCAN_SETTING);
  EXPECT_EQ(data->ScanSettingForAPL(), 0);
  EXPECT_EQ(sizes, QStringList({"Postcard"}));
  EXPECT_EQ(gammaShown, "Bright");
}
