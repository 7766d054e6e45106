// The open dialog: the listing rules (patterns, the working folder, the
// "-C" companions), the preselected type, the collected list and the
// buttons' enable rules, driven through the dialog itself on folders the
// test makes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs_test_support.h"
#include "testsupport/temp_env.h"
#include "view/file_open_dlg.h"

namespace view {
namespace {

using dlgtest::FindById;
using dlgtest::Press;
using dlgtest::Touch;
using dlgtest::WaitFor;
using dlgtest::WhenModal;
using Names = std::vector<std::string>;
using Dlg = CBelvFileOpenDlg;

// A pattern must match the whole name, ignoring case. "*" matches any text including an empty
// name, "?" matches exactly one character, and "*.*" also matches names without a dot such as
// "README".
TEST(OpenDialogRules, PatternsMatchIgnoringCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"scan.TIF", "*.TIF", true},    {"scan.tif", "*.TIF", true},    {"scan.tiff", "*.TIF", false},
      {"scan.TIF.bak", "*.TIF", false}, {"tif", "*.TIF", false},       {"README", "*.*", true},
      {"a.b.c", "*.*", true},         {"A-C.TIF", "*-C.*", true},     {"a-c.jpg", "*-C.*", true},
      {"A-CX.TIF", "*-C.*", false},   {"page7.bmp", "page?.BMP", true}, {"page17.bmp", "page?.BMP", false},
      {"x", "*", true},               {"", "*", true},                {"ab", "a*b*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

// A folder is inside when it equals the work folder or lies below it at a '/' boundary, ignoring
// case and a trailing slash; "/tmp/VEXO_TMP2" shares only the text prefix. An empty work folder
// contains nothing, and "/" contains everything.
TEST(OpenDialogRules, WorkingFolderAndBelowOnly) {
  struct Case {
    const char* folder;
    const char* work;
    bool inside;
  } cases[] = {
      {"/tmp/VEXO_TMP", "/tmp/VEXO_TMP/", true},
      {"/tmp/VEXO_TMP/", "/tmp/VEXO_TMP/", true},
      {"/tmp/vexo_tmp/sub/deeper", "/tmp/VEXO_TMP/", true},
      {"/tmp/VEXO_TMP2", "/tmp/VEXO_TMP/", false},  // a sibling sharing the prefix
      {"/tmp", "/tmp/VEXO_TMP/", false},
      {"/home/user", "/tmp/VEXO_TMP/", false},
      {"/home/user", "", false},
      {"/anything", "/", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInWorkFolder(c.folder, c.work), c.inside) << c.folder << " in " << c.work;
}

// A folder of image names (the contents do not matter to the listing).
struct Folder {
  // Each name becomes a file holding "x" in a fresh temporary folder.
  explicit Folder(const Names& names) {
    for (const std::string& n : names) Touch(dir.File(n));
  }
  // Drops the last character of dir.Path(), its trailing slash; the tests pass both spellings to
  // ListFolderFiles.
  std::string Path() const { return dir.Path().substr(0, dir.Path().size() - 1); }
  testsupport::TempDir dir;
};

TEST(OpenDialogRules, ListsPlainFilesOfTheTypeSorted) {
  Folder f({"b.tif", "A.TIF", "C.Tif", "notes.txt", "D.TIFF", "a-c.tif"});
  std::filesystem::create_directory(f.dir.File("DIR.TIF"));
  EXPECT_EQ(ListFolderFiles(f.Path(), "*.TIF", "", false), (Names{"a-c.tif", "A.TIF", "b.tif", "C.Tif"}));
  EXPECT_EQ(ListFolderFiles(f.dir.Path(), "*.*", "", false),
            (Names{"a-c.tif", "A.TIF", "b.tif", "C.Tif", "D.TIFF", "notes.txt"}));
  // An empty folder path lists nothing.
  EXPECT_EQ(ListFolderFiles("", "*.*", "", false), Names{});
}

// In pair mode a file is listed only when a companion "<name>-C.<any extension>" exists, and a
// companion only when it matches the pattern itself. So A-C.JPG gets A.TIF listed but is not shown
// under *.TIF, and AB-C.TIF is shown while A.TIF, which has no companion, is not.
TEST(OpenDialogRules, PairModeListsCompanionsAndTheFilesThatHaveOne) {
  struct Case {
    const char* what;
    Names files;
    const char* pattern;
    Names listed;
  } cases[] = {
      {"the main file and its companion", {"A.TIF", "A-C.TIF", "B.TIF"}, "*.TIF", {"A-C.TIF", "A.TIF"}},
      {"companion found ignoring case", {"scan.tif", "SCAN-c.TIF", "other.tif"}, "*.TIF", {"SCAN-c.TIF", "scan.tif"}},
      {"companion of another type counts", {"A.TIF", "A-C.JPG"}, "*.TIF", {"A.TIF"}},
      {"longer extensions", {"page.tiff", "page-C.tiff"}, "*.*", {"page-C.tiff", "page.tiff"}},
      // A companion of a longer name is no companion of a shorter one.
      {"no match on a shared beginning", {"A.TIF", "AB-C.TIF"}, "*.TIF", {"AB-C.TIF"}},
      {"no companions at all", {"A.TIF", "B.TIF"}, "*.TIF", {}},
  };
  for (const Case& c : cases) {
    Folder f(c.files);
    EXPECT_EQ(ListFolderFiles(f.Path(), c.pattern, "", true), c.listed) << c.what;
  }
}

// Files in the working folder, and in any folder below it, are hidden; the same subfolder lists
// its file when no work folder is given. Missing paths, paths naming a file, and unreadable
// folders all give empty lists.
TEST(OpenDialogRules, NothingFromTheWorkingFolderOrAFolderThatCannotBeRead) {
  Folder work({"00000001.tmp", "A.TIF"});
  std::filesystem::create_directory(work.dir.File("sub"));
  Touch(work.dir.File("sub/B.TIF"));
  EXPECT_EQ(ListFolderFiles(work.Path(), "*.*", work.dir.Path(), false), Names{});
  EXPECT_EQ(ListFolderFiles(work.dir.File("sub"), "*.*", work.dir.Path(), false), Names{});
  EXPECT_EQ(ListFolderFiles(work.dir.File("sub"), "*.*", "", false), Names{"B.TIF"});

  EXPECT_EQ(ListFolderFiles(work.dir.File("missing"), "*.*", "", false), Names{});
  EXPECT_EQ(ListFolderFiles(work.dir.File("A.TIF"), "*.*", "", false), Names{}) << "a file is no folder";
  // Root ignores permission bits, so the unreadable case runs only for other users. The mode is
  // restored so the temporary folder can be removed.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(work.dir.File("sub").c_str(), 0), 0);
    EXPECT_EQ(ListFolderFiles(work.dir.File("sub"), "*.*", "", false), Names{});
    chmod(work.dir.File("sub").c_str(), 0755);
  }
}

// An 80-character name keeps its first 63 characters, and every byte after "*.TIF" and its
// terminator stays zero.
TEST(OpenDialogRules, FilterRecordsAreZeroFilledAndCut) {
  const FILE_FILTER_REC r = MakeFilterRecord(std::string(80, 'n'), "*.TIF", 3);
  EXPECT_EQ(std::string(r.name), std::string(63, 'n'));
  EXPECT_EQ(std::string(r.pattern), "*.TIF");
  for (size_t i = 6; i < sizeof r.pattern; ++i) EXPECT_EQ(r.pattern[i], 0) << i;
  EXPECT_EQ(r.typeIndex, 3);
}

// ---- the dialog ---------------------------------------------------------------

TEST(OpenDialog, PreselectsTheRecordOfTheLastType) {
  // A type with a record is preselected. -1 picks All, and a type with no record, such as 7, falls
  // back to the first entry. Before Init the list holds the single "ALL(*.*)" entry; Init with no
  // records keeps it and reports type -1.
  struct Case {
    int type;
    const char* shown;
  } cases[] = {{3, "PDF(*.PDF)"}, {-1, "All(*.*)"}, {0, "TIFF(*.TIF)"}, {2, "JPEG(*.JPG)"}, {7, "TIFF(*.TIF)"}};
  for (const Case& c : cases) {
    Dlg dialog;
    dialog.Init(StandardOpenFilters(), c.type, "/", "");
    auto* types = FindById<QComboBox>(&dialog, Dlg::kIdcFileType);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->count(), 5);
    EXPECT_EQ(types->currentText().toStdString(), c.shown) << c.type;
  }
  Dlg bare;
  auto* types = FindById<QComboBox>(&bare, Dlg::kIdcFileType);
  ASSERT_EQ(types->count(), 1);
  EXPECT_EQ(types->currentText().toStdString(), "ALL(*.*)");
  bare.Init({}, 0, "/", "");
  EXPECT_EQ(types->count(), 1);
  EXPECT_EQ(bare.TypeIndex(), -1);
}

// Comparable and printable, so EXPECT_EQ can check all five buttons at once and show each state on
// failure.
struct Buttons {
  bool select, selectAll, remove, removeAll, ok;
  bool operator==(const Buttons&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Buttons& b) {
  return os << "select " << b.select << " selectAll " << b.selectAll << " remove " << b.remove << " removeAll "
            << b.removeAll << " ok " << b.ok;
}
// Reads the five buttons by id. Each must exist, since the result of FindById is used unchecked.
Buttons Enabled(QWidget* d) {
  auto on = [d](uint32_t id) { return FindById<QPushButton>(d, id)->isEnabled(); };
  return {on(Dlg::kIdcSelect), on(Dlg::kIdcSelectAll), on(Dlg::kIdcRemove), on(Dlg::kIdcRemoveAll), on(Dlg::kIdcOk)};
}

std::vector<std::string> Items(QListWidget* list) {
  std::vector<std::string> items;
  for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
  return items;
}

// Walks one session. The start folder, given with its last component upper-cased, still resolves
// to the folder on disk, and x.pdf is hidden by the TIFF type. A file chosen twice is collected
// once, in first-chosen order, and the working folder lists nothing. Remove drops the selected
// entry, and after OK the dialog reports the collected paths, the last folder, type -1 for the
// fifth entry and pair mode 0.
TEST(OpenDialog, CollectsEachFileOnceAcrossFoldersAndAnswersAfterOk) {
  Folder one({"A.TIF", "A-C.TIF", "B.TIF", "x.pdf"});
  Folder two({"C.TIF"});
  Folder work({"W.TIF"});
  bool checked = false;
  Dlg dialog;
  // The folder is spelt in another case than on disk: the tree finds it.
  std::string spelt = one.Path();
  for (size_t i = spelt.rfind('/') + 1; i < spelt.size(); ++i) spelt[i] = char(std::toupper(spelt[i]));
  dialog.Init(StandardOpenFilters(), 0, spelt, work.dir.Path());

  WhenModal("CBelvFileOpenDlg", [&](QDialog* d) {
    auto* files = FindById<QListWidget>(d, Dlg::kIdcFiles);
    auto* collected = FindById<QListWidget>(d, Dlg::kIdcSelected);
    auto* folder = FindById<QLabel>(d, Dlg::kIdcFolder);
    ASSERT_TRUE(files && collected && folder);
    // The tree fills asynchronously, so results are polled rather than read at once.
    ASSERT_TRUE(WaitFor([&] { return files->count() > 0; })) << "the tree opens along the folder";
    EXPECT_EQ(dialog.Folder(), one.Path());
    EXPECT_EQ(folder->toolTip().toStdString(), one.Path());
    EXPECT_EQ(Items(files), (Names{"A-C.TIF", "A.TIF", "B.TIF"}));
    auto* tree = FindById<QTreeView>(d, Dlg::kIdcTree);
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->currentIndex().data(Qt::DecorationRole).value<QIcon>().isNull()) << "folders carry icons";
    EXPECT_EQ(Enabled(d), (Buttons{false, true, false, false, false}));
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(WaitFor([&] { return model->filePath(tree->currentIndex()).toStdString() == one.Path(); }))
        << "the tree selects the folder: " << model->filePath(tree->currentIndex()).toStdString();
    // A predicate that never holds turns WaitFor into a 300 ms pause.
    WaitFor([] { return false; }, 300);  // for the picture: folders still arrive in the background
    dlgtest::Screenshot(d, QStringLiteral("file_open_dialog"));

    // item(1) is A.TIF in the listing above; collecting it first puts it first in the collected
    // list.
    files->item(1)->setSelected(true);
    EXPECT_EQ(Enabled(d), (Buttons{true, true, false, false, false}));
    Press(d, Dlg::kIdcSelect);
    EXPECT_TRUE(files->selectedItems().isEmpty());
    EXPECT_EQ(Enabled(d), (Buttons{false, true, false, true, true}));
    Press(d, Dlg::kIdcSelectAll);
    // Choosing A.TIF again after Select All adds no second entry.
    files->item(1)->setSelected(true);
    Press(d, Dlg::kIdcSelect);
    EXPECT_EQ(Items(collected), (Names{one.dir.File("A.TIF"), one.dir.File("A-C.TIF"), one.dir.File("B.TIF")}));

    // Another folder: its files join the list; the working folder shows none.
    dialog.OpenTreeAlong(two.Path());
    ASSERT_TRUE(WaitFor([&] { return files->count() == 1; }));
    Press(d, Dlg::kIdcSelectAll);
    dialog.OpenTreeAlong(work.Path());
    ASSERT_TRUE(WaitFor([&] { return dialog.Folder() == work.Path(); }));
    EXPECT_EQ(files->count(), 0);
    // With no files listed, Select and Select All are off, while the collected list keeps Remove
    // All and OK on.
    EXPECT_EQ(Enabled(d), (Buttons{false, false, false, true, true}));

    // item(2) is B.TIF.
    collected->item(2)->setSelected(true);
    EXPECT_TRUE(Enabled(d).remove);
    Press(d, Dlg::kIdcRemove);
    EXPECT_EQ(Items(collected), (Names{one.dir.File("A.TIF"), one.dir.File("A-C.TIF"), two.dir.File("C.TIF")}));
    EXPECT_FALSE(Enabled(d).remove);

    auto* types = FindById<QComboBox>(d, Dlg::kIdcFileType);
    types->setCurrentIndex(4);
    // Set just before OK, so the test can tell the modal callback ran to its end.
    checked = true;
    Press(d, Dlg::kIdcOk);
  });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  ASSERT_TRUE(checked);
  EXPECT_EQ(dialog.Paths(), (Names{one.dir.File("A.TIF"), one.dir.File("A-C.TIF"), two.dir.File("C.TIF")}));
  EXPECT_EQ(dialog.Folder(), work.Path());
  EXPECT_EQ(dialog.TypeIndex(), -1);
  EXPECT_EQ(dialog.PairMode(), 0);
}

// Turning on the multi-stream box empties the collected list and relists in pair mode. Only the
// chosen main file is collected, and the dialog then reports pair mode 1 with the TIFF type kept.
TEST(OpenDialog, MultiStreamListsPairsAndEmptiesTheCollectedList) {
  Folder f({"A.TIF", "A-C.TIF", "B.TIF"});
  Dlg dialog;
  dialog.Init(StandardOpenFilters(), 0, f.Path(), "");
  WhenModal("CBelvFileOpenDlg", [&](QDialog* d) {
    auto* files = FindById<QListWidget>(d, Dlg::kIdcFiles);
    auto* collected = FindById<QListWidget>(d, Dlg::kIdcSelected);
    ASSERT_TRUE(WaitFor([&] { return files->count() == 3; }));
    Press(d, Dlg::kIdcSelectAll);
    EXPECT_EQ(collected->count(), 3);
    FindById<QCheckBox>(d, Dlg::kIdcMultiStream)->click();
    EXPECT_EQ(collected->count(), 0);
    EXPECT_EQ(Items(files), (Names{"A-C.TIF", "A.TIF"}));
    EXPECT_FALSE(Enabled(d).ok) << "OK waits for a collected file";
    files->item(1)->setSelected(true);
    Press(d, Dlg::kIdcSelect);
    Press(d, Dlg::kIdcOk);
  });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.Paths(), Names{f.dir.File("A.TIF")});
  EXPECT_EQ(dialog.PairMode(), 1);
  EXPECT_EQ(dialog.TypeIndex(), 0);
}

// A name whose bytes are not valid UTF-8 comes back byte for byte, so the returned path still
// reaches the file.
TEST(OpenDialog, ANameThatIsNotUtf8ReachesItsFile) {
  const std::string latin1 = "caf\xe9.tif";  // "café" written by a Latin-1 system
  Folder f({latin1});
  Dlg dialog;
  dialog.Init(StandardOpenFilters(), 0, f.Path(), "");
  WhenModal("CBelvFileOpenDlg", [&](QDialog* d) {
    auto* files = FindById<QListWidget>(d, Dlg::kIdcFiles);
    ASSERT_TRUE(WaitFor([&] { return files->count() == 1; }));
    Press(d, Dlg::kIdcSelectAll);
    Press(d, Dlg::kIdcOk);
  });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  ASSERT_EQ(dialog.Paths(), Names{f.dir.File(latin1)});
  EXPECT_TRUE(std::filesystem::exists(dialog.Paths()[0]));
}

// A start folder that does not exist leads to its nearest existing ancestor, here the temporary
// folder itself. An unreadable folder lists nothing unless the test runs as root, which reads it
// anyway. Cancel rejects the dialog and leaves Paths empty.
TEST(OpenDialog, AFolderThatIsGoneOrUnreadableListsNothingAndCancelReturns) {
  testsupport::TempDir base;
  std::filesystem::create_directory(base.File("closed"));
  Touch(base.File("closed/A.TIF"));
  const bool canLock = geteuid() != 0;
  if (canLock) chmod(base.File("closed").c_str(), 0);
  Dlg dialog;
  // The missing folder's deepest existing ancestor becomes current.
  dialog.Init(StandardOpenFilters(), 0, base.File("gone/deeper"), "");
  WhenModal("CBelvFileOpenDlg", [&](QDialog* d) {
    auto* files = FindById<QListWidget>(d, Dlg::kIdcFiles);
    // Folder() is compared without the trailing slash that base.File("") carries.
    ASSERT_TRUE(WaitFor([&] { return dialog.Folder() == base.File("").substr(0, base.Path().size() - 1); }));
    EXPECT_EQ(files->count(), 0);
    dialog.OpenTreeAlong(base.File("closed"));
    ASSERT_TRUE(WaitFor([&] { return dialog.Folder() == base.File("closed"); }));
    EXPECT_EQ(files->count(), canLock ? 0 : 1);
    Press(d, Dlg::kIdcCancel);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_TRUE(dialog.Paths().empty());
  // The mode is restored so the temporary folder can be cleaned up.
  chmod(base.File("closed").c_str(), 0755);
}

}  // namespace
}  // namespace view
