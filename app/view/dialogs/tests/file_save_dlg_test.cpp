// The save dialog: the filter string, the page-range rules and check, the
// name checks in their order with their messages, and the dialog driven
// with names typed into it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <string>
#include <vector>

#include "ZoImgFileIO.h"
#include "dialogs_test_support.h"
#include "message/scripted_presenter.h"
#include "model/vexo_file_info.h"
#include "testsupport/temp_env.h"
#include "view/file_save_dlg.h"

namespace view {
namespace {

using dlgtest::FindById;
using dlgtest::Touch;
using dlgtest::WhenModal;
using Codes = std::vector<uint32_t>;
using Dlg = CBelvFileDialog;

// Each entry is a display name followed by its pattern, both ending in '|'. The order TIFF, BMP,
// JPEG, PDF fixes the filter indexes 0 to 3 that the dialog tests select.
constexpr char kSaveFilter[] = "TIFF(*.tif)|*.tif|BITMAP(*.bmp)|*.bmp|JPEG(*.jpg)|*.jpg|PDF(*.pdf)|*.pdf|";
// One value per entry of kSaveFilter, handed to EnablePageRange together with the filter.
constexpr std::array<int, 4> kTypes = {0, 1, 2, 3};

TEST(SaveDialogRules, FilterStringSplitsIntoNamesPatternsAndExtensions) {
  // The extension is the pattern's text after "*.", so "*.tif" gives "tif".
  const std::vector<SaveFilterEntry> e = ParseSaveFilter(kSaveFilter);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].name, "TIFF(*.tif)");
  EXPECT_EQ(e[0].pattern, "*.tif");
  EXPECT_EQ(e[0].extension, "tif");
  EXPECT_EQ(e[3].extension, "pdf");
  // A pattern of "*.*" yields an empty extension, so nothing is appended to the typed name.
  EXPECT_EQ(ParseSaveFilter("All(*.*)|*.*|")[0].extension, "") << "any extension: the typed name stays";
  // A name with no pattern after it ("dangling|") makes no entry, so only the TIFF pair counts.
  EXPECT_EQ(ParseSaveFilter("TIFF|*.TIF|dangling|").size(), 1u);
  EXPECT_TRUE(ParseSaveFilter("").empty());
}

// The From and To texts matter only while kRangePages is checked. kRangeAll yields first to last
// (1..10), and kRangeCurrent yields the current page twice (4..4), even with the reversed
// "3".."2".
TEST(SaveDialogRules, PageRangeIsCheckedOnlyForPages) {
  struct Case {
    int checked;
    const char *from, *to;
    bool valid;
    int choice, resultFrom, resultTo;
  } cases[] = {
      {kRangePages, "2", "3", true, kRangePages, 2, 3},
      {kRangePages, "3", "2", false, 0, 0, 0},   // from after to
      {kRangePages, "1", "10", true, kRangePages, 1, 10},
      {kRangePages, "1", "11", false, 0, 0, 0},  // beyond the last page
      {kRangePages, "0", "3", false, 0, 0, 0},
      {kRangePages, "", "3", false, 0, 0, 0},
      {kRangePages, "2", "", false, 0, 0, 0},
      {kRangePages, "2x", "3", false, 0, 0, 0},
      {kRangePages, "99999999999", "3", false, 0, 0, 0},
      {kRangeAll, "", "", true, kRangeAll, 1, 10},
      {kRangeCurrent, "3", "2", true, kRangeCurrent, 4, 4},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh presenter, so Codes() holds only that case's messages.
    msg::ScriptedPresenter presenter;
    msg::ScopedMessagePresenter scope(presenter);
    // The arguments are the checked choice, the From and To texts, the first page 1, the last page
    // 10 and the current page 4. For example, "1".."11" fails because 11 > 10, "99999999999" does
    // not fit an int, and "2x" has trailing characters. Every refusal reports code 0x4f exactly
    // once.
    const PageRangeResult r = ValidatePageRange({c.checked, c.from, c.to, 1, 10, 4});
    EXPECT_EQ(r.valid, c.valid) << c.from << ".." << c.to;
    EXPECT_EQ(presenter.Codes(), c.valid ? Codes{} : Codes{0x4f}) << c.from << ".." << c.to;
    if (c.valid) {
      EXPECT_EQ(r.choice, c.choice);
      EXPECT_EQ(r.from, c.resultFrom);
      EXPECT_EQ(r.to, c.resultTo);
    }
  }
}

// A one-page TIFF written through the image file layer.
bool WriteTiff(const std::string& path) {
  // A 16×8 one-bit page with a white-then-black palette, so the model can open it as a real image.
  zoimg::PageImage img;
  img.width = 16;
  img.height = 8;
  img.bitsPerPixel = 1;
  img.xDpi = img.yDpi = 200;
  img.palette = {0xFFFFFFu, 0x000000u};
  // Stride() bytes per row times the 8 rows fill the whole bitmap.
  img.pixels.assign(size_t(img.Stride()) * 8, 0x0F);
  return zoimg::WritePage(path, zoimg::TIFF_G4_FAX, img, 90) == zoimg::kOk;
}

// Each fixture sets up one check. The work folder refuses names inside it, "with.dot" shows that a
// dot in a folder is not an extension, open.tif is open in the model, old.pdf exists, and
// locked.pdf and inwork.pdf are read-only.
TEST(SaveDialogRules, NameChecksInTheirOrder) {
  testsupport::TempDir dir;
  const std::string work = dir.File("VEXO_TMP/");
  std::filesystem::create_directory(work);
  std::filesystem::create_directory(dir.File("with.dot"));
  ASSERT_TRUE(WriteTiff(dir.File("open.tif")));
  Touch(dir.File("old.pdf"), "keep");
  Touch(dir.File("locked.pdf"), "keep");
  // Mode 0444 makes the file read-only, which is what the locked case (code 0x3c) relies on.
  chmod(dir.File("locked.pdf").c_str(), 0444);
  Touch(work + "inwork.pdf");
  // inwork.pdf is read-only too, yet it is refused with 0x25, which shows that the work-folder
  // check runs before the read-only check.
  chmod((work + "inwork.pdf").c_str(), 0444);

  CVEXOFileInfo model;
  // The same folder is passed in each SaveNameInput; a name inside it is refused with 0x25.
  model.SetWorkFolder(work);
  {
    // Opening may report messages; this presenter absorbs them so they never reach a case's
    // Codes().
    msg::ScriptedPresenter quiet;
    msg::ScopedMessagePresenter scope(quiet);
    ASSERT_EQ(model.OpenFiles({dir.File("open.tif")}, false), 1);
  }

  // The name part is 260 minus the folder path's length, so with the folder and ".pdf" the final
  // path exceeds 260 characters and is refused with 0x43.
  const std::string longName = dir.File(std::string(260 - dir.Path().size(), 'n'));
  struct Case {
    std::string typed;
    const char* extension;
    std::vector<int> answers;
    bool accepted;
    std::string finalPath;
    Codes codes;
    // When false, a name matching an open file is not refused. "open.tif" then only meets the
    // overwrite question (0x3e). "OPEN.TIF" with the default true is refused with 0x28, so the
    // open-file match ignores case.
    bool refuseOpen = true;
  } cases[] = {
      {dir.File("scan"), "pdf", {}, true, dir.File("scan.pdf"), {}},
      {dir.File("scan.tif"), "pdf", {}, true, dir.File("scan.tif.pdf"), {}},
      {dir.File("scan.PDF"), "pdf", {}, true, dir.File("scan.PDF"), {}},
      {dir.File("with.dot/scan"), "pdf", {}, true, dir.File("with.dot/scan.pdf"), {}},
      {work + "new", "pdf", {}, false, work + "new.pdf", {0x25}},
      // Read-only as well, but the working folder is checked first.
      {work + "inwork", "pdf", {}, false, work + "inwork.pdf", {0x25}},
      {dir.File("OPEN.TIF"), "tif", {}, false, dir.File("OPEN.TIF"), {0x28}},
      {dir.File("open.tif"), "tif", {msg::kResultOk}, true, dir.File("open.tif"), {0x3e}, false},
      {longName, "pdf", {}, false, longName + ".pdf", {0x43}},
      {dir.File("locked"), "pdf", {}, false, dir.File("locked.pdf"), {0x3c}},
      {dir.File("old"), "pdf", {msg::kResultCancel}, false, dir.File("old.pdf"), {0x3e}},
      {dir.File("old"), "pdf", {msg::kResultOk}, true, dir.File("old.pdf"), {0x3e}},
      {dir.File("missing/scan"), "pdf", {}, false, dir.File("missing/scan.pdf"), {}},  // the system's error box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    msg::ScriptedPresenter presenter;
    msg::ScopedMessagePresenter scope(presenter);
    // Queued answers are returned in order to the questions the checks ask, for example Cancel to
    // the overwrite of old.pdf.
    for (int a : c.answers) presenter.QueueResult(a);
    // The fields are the typed name, the filter's extension, the work folder, whether open files
    // are refused, and the model. The filter's extension is appended unless the typed one matches
    // it ignoring case ("scan.PDF" stays, "scan.tif" becomes "scan.tif.pdf").
    SaveNameInput in{c.typed, c.extension, work, c.refuseOpen, &model};
    const SaveNameResult r = ConfirmSaveName(in);
    EXPECT_EQ(r.accepted, c.accepted);
    EXPECT_EQ(r.finalPath, c.finalPath);
    EXPECT_EQ(presenter.Codes(), c.codes);
    // The read-only and overwrite messages carry the final path as their detail text, so the user
    // sees which file is meant.
    if (!c.codes.empty() && (c.codes[0] == 0x3c || c.codes[0] == 0x3e)) {
      EXPECT_EQ(presenter.Calls()[0].kind, msg::ScriptedPresenter::Kind::kMessageDetailFirst);
      EXPECT_EQ(presenter.Calls()[0].detail, c.finalPath);
    }
    // A refusal without any code comes from the system's error box: "missing/scan" lies in a
    // folder that does not exist, which gives ENOENT.
    if (!c.accepted && c.codes.empty()) {
      ASSERT_EQ(presenter.Calls().size(), 1u);
      EXPECT_EQ(presenter.Calls()[0].kind, msg::ScriptedPresenter::Kind::kSystemErrorBox);
      EXPECT_EQ(presenter.Calls()[0].error, ENOENT);
    }
  }
  // Checking a name leaves nothing behind and changes nothing.
  EXPECT_FALSE(std::filesystem::exists(dir.File("scan.pdf")));
  EXPECT_EQ(testsupport::ReadFile(dir.File("old.pdf")), "keep");
  EXPECT_EQ(testsupport::ReadFile(dir.File("locked.pdf")), "keep");
}

// Without a work folder or model every case is accepted. The typed extension is kept when it
// matches the filter's ignoring case ("TIF"); otherwise the filter's is added, even for "a.jpeg"
// against "jpg".
TEST(SaveDialogRules, ExtensionKeptForTheCaller) {
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scope(presenter);
  testsupport::TempDir dir;
  struct Case {
    const char* typed;
    const char* filterExtension;
    const char* extension;
    bool added;
  } cases[] = {{"a.TIF", "tif", "TIF", false}, {"a", "tif", "tif", true}, {"a.jpeg", "jpg", "jpg", true}};
  for (const Case& c : cases) {
    const SaveNameResult r = ConfirmSaveName({dir.File(c.typed), c.filterExtension, "", true, nullptr});
    EXPECT_TRUE(r.accepted) << c.typed;
    EXPECT_EQ(r.extension, c.extension) << c.typed;
    EXPECT_EQ(r.extensionAdded, c.added) << c.typed;
  }
}

// ---- the dialog ---------------------------------------------------------------

struct RangeState {
  // In order: the All radio enabled, the Pages radio enabled, both From and To edits enabled, and
  // the Current radio checked.
  bool allOn, pagesOn, editsOn, currentChecked;
  // The defaulted comparison lets EXPECT_EQ compare whole states; the operator<< below prints them
  // on failure.
  bool operator==(const RangeState&) const = default;
};
std::ostream& operator<<(std::ostream& os, const RangeState& s) {
  return os << "all " << s.allOn << " pages " << s.pagesOn << " edits " << s.editsOn << " current "
            << s.currentChecked;
}
RangeState State(QWidget* d) {
  return {FindById<QRadioButton>(d, Dlg::kIdcAll)->isEnabled(), FindById<QRadioButton>(d, Dlg::kIdcPages)->isEnabled(),
          FindById<QLineEdit>(d, Dlg::kIdcFrom)->isEnabled() && FindById<QLineEdit>(d, Dlg::kIdcTo)->isEnabled(),
          FindById<QRadioButton>(d, Dlg::kIdcCurrent)->isChecked()};
}

// Before EnablePageRange the dialog has template 0 and no range group. Afterwards it shows the
// wide template, "Save Page As", and From prefilled with the current page 4.
TEST(SaveDialog, PageRangeFollowsTheFileType) {
  testsupport::TempDir dir;
  Dlg dialog("tif", dir.File("scan"), kSaveFilter);
  EXPECT_EQ(dialog.TemplateId(), 0u);
  EXPECT_EQ(FindById<QGroupBox>(&dialog, Dlg::kIdcGroup), nullptr);
  // The arguments are first page 1, last page 9 and current page 4; the last argument false keeps
  // the wide template.
  dialog.EnablePageRange(1, 9, 4, kTypes, false);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Save Page As");
  EXPECT_EQ(dialog.TemplateId(), Dlg::kTemplateWide);
  ASSERT_NE(FindById<QGroupBox>(&dialog, Dlg::kIdcGroup), nullptr);
  EXPECT_EQ(FindById<QLabel>(&dialog, Dlg::kIdcFromLabel)->text().toStdString(), "&From:");
  EXPECT_EQ(FindById<QLineEdit>(&dialog, Dlg::kIdcFrom)->text().toStdString(), "4");
  EXPECT_EQ(dialog.RangeChoice(), kRangeCurrent);
  EXPECT_EQ(dialog.From(), 4);

  // With Current chosen the edits stay disabled; choosing Pages below enables them and clears
  // Current.
  EXPECT_EQ(State(&dialog), (RangeState{true, true, false, true})) << "TIFF, current page";
  FindById<QRadioButton>(&dialog, Dlg::kIdcPages)->setChecked(true);
  EXPECT_EQ(State(&dialog), (RangeState{true, true, true, false})) << "TIFF, pages";
  struct Case {
    int filter;
    RangeState state;
  } cases[] = {
      {2, {false, false, false, true}},  // JPEG forces the current page
      {3, {true, true, false, true}},    // PDF: the choice stays the current page
      {1, {false, false, false, true}},  // BMP
  };
  for (const Case& c : cases) {
    dialog.SelectFilterIndex(c.filter);
    EXPECT_EQ(dialog.ChosenFilterIndex(), c.filter);
    EXPECT_EQ(State(&dialog), c.state) << "filter " << c.filter;
  }
  // The To label is disabled along with the edits once BMP forced the current page.
  EXPECT_FALSE(FindById<QLabel>(&dialog, Dlg::kIdcToLabel)->isEnabled());
}

TEST(SaveDialog, FactoryTestHidesThePlacesAndTakesTheNarrowTemplate) {
  Dlg dialog("tif", "scan", kSaveFilter);
  auto* places = dialog.findChild<QWidget*>(QStringLiteral("sidebar"));
  ASSERT_NE(places, nullptr);
  EXPECT_TRUE(places->isVisibleTo(&dialog));
  // The last argument true switches to the narrow template and hides the "sidebar" places panel.
  dialog.EnablePageRange(1, 3, 1, kTypes, true);
  EXPECT_EQ(dialog.TemplateId(), Dlg::kTemplateNarrow);
  EXPECT_FALSE(places->isVisibleTo(&dialog));
}

// The ASSERTs end only this helper, so a missing or disabled Save button fails the test without
// clicking.
void Save(QDialog* d) {
  auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  ASSERT_NE(box, nullptr);
  QPushButton* save = box->button(QDialogButtonBox::Save);
  ASSERT_NE(save, nullptr);
  ASSERT_TRUE(save->isEnabled());
  save->click();
}

// 3..2 is refused with 0x4f and the dialog stays open; correcting the range to 2..3 and saving
// again accepts it.
TEST(SaveDialog, RefusedRangeKeepsItOpenThenSavesThePages) {
  testsupport::TempDir dir;
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scope(presenter);
  Dlg dialog("pdf", dir.File("scan"), kSaveFilter);
  dialog.EnablePageRange(1, 9, 4, kTypes, false);
  dialog.SelectFilterIndex(3);
  bool checked = false;
  // The lambda drives the dialog once exec() below shows it modally; `checked` proves that it ran
  // to its end.
  WhenModal("CBelvFileDialog", [&](QDialog* d) {
    FindById<QRadioButton>(d, Dlg::kIdcPages)->click();
    FindById<QLineEdit>(d, Dlg::kIdcFrom)->setText(QStringLiteral("3"));
    FindById<QLineEdit>(d, Dlg::kIdcTo)->setText(QStringLiteral("2"));
    dlgtest::Screenshot(d, QStringLiteral("file_save_dialog_page_range"));
    Save(d);
    EXPECT_TRUE(d->isVisible()) << "3 to 2 is refused";
    EXPECT_EQ(presenter.Codes(), Codes{0x4f});
    FindById<QLineEdit>(d, Dlg::kIdcFrom)->setText(QStringLiteral("2"));
    FindById<QLineEdit>(d, Dlg::kIdcTo)->setText(QStringLiteral("3"));
    checked = true;
    Save(d);
  });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  ASSERT_TRUE(checked);
  EXPECT_EQ(dialog.FinalPath(), dir.File("scan.pdf"));
  EXPECT_EQ(dialog.FinalExtension(), "pdf");
  EXPECT_EQ(dialog.RangeChoice(), kRangePages);
  EXPECT_EQ(dialog.From(), 2);
  EXPECT_EQ(dialog.To(), 3);
  // Accepting only chooses the target; the dialog creates no file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("scan.pdf")));
}

// scan.tif.pdf already exists. The first overwrite question gets Cancel, which keeps the dialog
// open; the second gets OK, which accepts.
TEST(SaveDialog, AddedExtensionShowsInTheNameBoxAndOverwriteNeedsConsent) {
  testsupport::TempDir dir;
  Touch(dir.File("scan.tif.pdf"), "old");
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scope(presenter);
  presenter.QueueResults({msg::kResultCancel, msg::kResultOk});
  Dlg dialog("pdf", dir.File("first"), kSaveFilter);
  dialog.SelectFilterIndex(3);
  WhenModal("CBelvFileDialog", [&](QDialog* d) {
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("scan.tif"));  // typed after choosing PDF
    Save(d);
    EXPECT_TRUE(d->isVisible()) << "the overwrite question was declined";
    // After the declined save, the name box already shows the appended ".pdf", so the next Save
    // checks the same name.
    EXPECT_EQ(name->text().toStdString(), "scan.tif.pdf");
    Save(d);
  });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(presenter.Codes(), (Codes{0x3e, 0x3e}));
  EXPECT_EQ(dialog.FinalPath(), dir.File("scan.tif.pdf"));
  // Without the page range: the current page, no pages.
  EXPECT_EQ(dialog.RangeChoice(), kRangeCurrent);
  // EnablePageRange was never called, so the range stays at the current page with From and To at
  // -1.
  EXPECT_EQ(dialog.From(), -1);
  EXPECT_EQ(dialog.To(), -1);
  EXPECT_EQ(testsupport::ReadFile(dir.File("scan.tif.pdf")), "old");
}

}  // namespace
}  // namespace view

namespace view {
namespace {

TEST(SaveDialog, WithoutTypesTheDefaultExtensionIsAdded) {
  testsupport::TempDir dir;
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scope(presenter);
  // With an empty filter string, the constructor's default extension "tif" is the one appended.
  CBelvFileDialog dialog("tif", dir.File("scan"), "");
  dlgtest::WhenModal("CBelvFileDialog", [](QDialog* d) { Save(d); });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.FinalPath(), dir.File("scan.tif"));
  EXPECT_TRUE(presenter.Calls().empty());
}

}  // namespace
}  // namespace view
