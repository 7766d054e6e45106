// The file list bar on real working files: rows and labels, plain and in
// pairs; choosing rows by click and arrow keys; the paging keys; following
// the active view; the highlight rules; the bar's sizes and locking.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZoImgFileIO.h"
#include "message/scripted_presenter.h"
#include "model/vexo_file_info.h"
#include "testsupport/temp_env.h"
#include "view/file_list_bar.h"

namespace view {
namespace {

// A TIFF of pages small pages, written through the image file layer.
bool WriteTiff(const std::string& path, int pages) {
  // Writes a 16×8, 1-bit, 200 dpi image with a two-colour palette. WritePage is called on the same
  // path once for each requested page, and the first error returns false.
  zoimg::PageImage img;
  img.width = 16;
  img.height = 8;
  img.bitsPerPixel = 1;
  img.xDpi = img.yDpi = 200;
  img.palette = {0xFFFFFFu, 0x000000u};
  // The buffer holds one stride per row for all 8 rows. 0x0F bytes give each row a pattern of set
  // and clear pixels.
  img.pixels.assign(size_t(img.Stride()) * 8, 0x0F);
  for (int p = 0; p < pages; ++p)
    if (zoimg::WritePage(path, zoimg::TIFF_G4_FAX, img, 90) != zoimg::kOk) return false;
  return true;
}

// Answers pair display. Tests hand it to the model with SetLayoutOwner before OpenFilePairs.
struct PairLayout : ViewLayoutOwner {
  int SeparationLayout() const noexcept override { return 1; }
  bool PairDisplay() const noexcept override { return true; }
};

// A working file opened from files the test writes.
struct WorkingFile {
  // Member order matters here. dir is declared first, so it exists when model and this body use
  // it. scope refers to presenter, which is declared above it. model is destroyed before dir.
  WorkingFile() { model.SetWorkFolder(dir.File("work/")); }
  // A failed write counts as a test failure through EXPECT_TRUE, but the test carries on and the
  // full path is still returned.
  std::string Write(const std::string& name, int pages) {
    EXPECT_TRUE(WriteTiff(dir.File(name), pages)) << name;
    return dir.File(name);
  }
  testsupport::TempDir dir;
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scope{presenter};
  PairLayout pairs;
  CVEXOFileInfo model;
};

// A plain mirror of FileListRow with a defaulted == and a printer, so EXPECT_EQ on row vectors
// prints any row that differs.
struct Row {
  int file, side;
  std::string path, label;
  bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{" << r.file << "," << r.side << "," << r.path << "," << r.label << "}";
}
std::vector<Row> Rows(const std::vector<FileListRow>& rows) {
  std::vector<Row> out;
  for (const FileListRow& r : rows) out.push_back({r.fileIndex, r.side, r.path, r.label});
  return out;
}

// The cases cover a range, a single page, page 1, reversed and negative numbers (empty), and a
// five-digit end.
TEST(FileListRows, PageLabels) {
  struct Case {
    int first, last;
    const char* label;
  } cases[] = {{4, 9, "4-9"}, {3, 3, "3"}, {1, 1, "1"}, {5, 4, ""}, {-1, -1, ""}, {10, 12000, "10-12000"}};
  for (const Case& c : cases) EXPECT_EQ(FileListPageLabel(c.first, c.last), c.label) << c.first << "-" << c.last;
}

// Files of 3, 6 and 1 pages get running numbers across the working file: 1-3, 4-9, 10.
TEST(FileListRows, OneRowPerFileWithThePagesItContributes) {
  WorkingFile w;
  const std::string x = w.Write("x.tif", 3), y = w.Write("y.tif", 6), z = w.Write("z.tif", 1);
  ASSERT_EQ(w.model.OpenFiles({x, y, z}, false), 1);
  EXPECT_EQ(Rows(FileListRows(w.model, false)),
            (std::vector<Row>{{0, 1, x, "1-3"}, {1, 1, y, "4-9"}, {2, 1, z, "10"}}));
}

// The "-C" files are written beside A and B; only A and B are opened. Each companion is listed
// first as side 1, with the main file as side 2. Both rows show the pair's range.
TEST(FileListRows, PairsListTheCompanionFirst) {
  WorkingFile w;
  const std::string a = w.Write("A.tif", 2), ac = w.Write("A-C.tif", 2);
  const std::string b = w.Write("B.tif", 1), bc = w.Write("B-C.tif", 1);
  w.model.SetLayoutOwner(&w.pairs);
  ASSERT_EQ(w.model.OpenFilePairs({a, b}, false, false), 1);
  EXPECT_EQ(Rows(FileListRows(w.model, true)),
            (std::vector<Row>{{0, 1, ac, "1-2"}, {0, 2, a, "1-2"}, {1, 1, bc, "3"}, {1, 2, b, "3"}}));
}

// ---- the list and the bar ---------------------------------------------------------

struct Shown {
  // The bar is docked in a shown, active window, so focus, painting and hit testing behave as they
  // do live.
  Shown() {
    frame.setCentralWidget(new QWidget);
    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    frame.resize(640, 360);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.activateWindow();
    QApplication::processEvents();
  }
  CFileListDlgBarListCtrl* List() { return bar->List(); }
  QRect RowRect(int row) { return List()->visualItemRect(List()->topLevelItem(row)); }
  // Clicks the centre of the row's rectangle in viewport coordinates, where the list's indexAt
  // looks.
  void Click(int row) { QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, RowRect(row).center()); }
  void Key(Qt::Key key) { QTest::keyClick(List(), key); }

  QMainWindow frame;
  // The frame is declared before this member, so it exists when it becomes the bar's parent, and
  // it deletes the bar.
  CResizableDlgBar* bar = new CResizableDlgBar(&frame);
};

using Chosen = std::vector<std::pair<int, int>>;
// Drains the spy into (fileIndex, side) pairs and clears it, so each check sees only new
// emissions.
Chosen Taken(QSignalSpy& spy) {
  Chosen out;
  for (const QList<QVariant>& args : spy) out.emplace_back(args[0].toInt(), args[1].toInt());
  spy.clear();
  return out;
}

TEST(FileListBar, ChoosingRowsByClickAndArrowsInPairs) {
  WorkingFile w;
  const std::string a = w.Write("A.tif", 2), b = w.Write("B.tif", 1);
  w.Write("A-C.tif", 2);
  w.Write("B-C.tif", 1);
  w.model.SetLayoutOwner(&w.pairs);
  ASSERT_EQ(w.model.OpenFilePairs({a, b}, false, false), 1);

  Shown s;
  EXPECT_EQ(s.bar->windowTitle().toStdString(), "File List");
  EXPECT_EQ(s.List()->headerItem()->text(0).toStdString(), "File name");
  EXPECT_EQ(s.List()->headerItem()->text(1).toStdString(), "Page");
  EXPECT_EQ(s.bar->SideState(), -1) << "empty";
  s.bar->Fill(w.model, true);
  ASSERT_EQ(s.List()->topLevelItemCount(), 4);
  QSignalSpy chosen(s.bar, &CResizableDlgBar::fileChosen);

  // The rows are A-C, A, B-C and B. Row 1 is file 0, side 2.
  s.Click(1);  // A, the main file
  EXPECT_EQ(Taken(chosen), (Chosen{{0, 2}}));
  EXPECT_EQ(s.bar->SideState(), 2);
  EXPECT_TRUE(s.List()->hasFocus());
  s.Click(1);
  EXPECT_EQ(Taken(chosen), Chosen{}) << "the selected row again";

  // Row 1 goes down to row 2 (1,1) and then row 3 (1,2). The third Down clamps at row 3 and emits
  // nothing.
  s.Key(Qt::Key_Down);
  s.Key(Qt::Key_Down);
  s.Key(Qt::Key_Down);  // already the last row
  EXPECT_EQ(Taken(chosen), (Chosen{{1, 1}, {1, 2}}));
  s.Key(Qt::Key_Up);
  EXPECT_EQ(Taken(chosen), (Chosen{{1, 1}}));
  EXPECT_EQ(s.bar->SideState(), 1);
  s.Key(Qt::Key_A);  // typing searches nothing
  EXPECT_EQ(s.List()->SelectedRow(), 2);

  // Locking disables the list, so the click is dropped. SuppressMouse drops it while the list is
  // still enabled.
  s.bar->Enable(false);
  EXPECT_TRUE(s.bar->Locked());
  s.Click(0);
  EXPECT_EQ(Taken(chosen), Chosen{}) << "locked";
  s.bar->Enable(true);
  EXPECT_FALSE(s.bar->Locked());
  s.List()->SuppressMouse(true);
  s.Click(0);
  EXPECT_EQ(Taken(chosen), Chosen{});
  s.List()->SuppressMouse(false);
  s.Click(0);
  EXPECT_EQ(Taken(chosen), (Chosen{{0, 1}}));

  // Plain display answers no side.
  s.bar->Fill(w.model, false);
  // Plain display has one row per pair.
  EXPECT_EQ(s.List()->topLevelItemCount(), 2);
  EXPECT_EQ(s.bar->SideState(), 0);
}

TEST(FileListBar, PagingKeysOnlyWhileThereAreRows) {
  WorkingFile w;
  ASSERT_EQ(w.model.OpenFiles({w.Write("a.tif", 3)}, false), 1);
  Shown s;
  QSignalSpy prev(s.bar, &CResizableDlgBar::prevPage), next(s.bar, &CResizableDlgBar::nextPage),
      first(s.bar, &CResizableDlgBar::firstPage), last(s.bar, &CResizableDlgBar::lastPage),
      toView(s.bar, &CResizableDlgBar::focusToView);
  bool busyDuringHome = false;
  // The slot runs during the emit, while busy_ is still true.
  QObject::connect(s.bar, &CResizableDlgBar::firstPage, [&] { busyDuringHome = s.List()->Busy(); });

  // Before Fill there are no rows, so all four keys are swallowed.
  for (Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) s.Key(key);
  EXPECT_EQ(prev.count() + next.count() + first.count() + last.count(), 0) << "no rows";

  s.bar->Fill(w.model, false);
  for (Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) s.Key(key);
  EXPECT_EQ(prev.count(), 1);
  EXPECT_EQ(next.count(), 2);
  EXPECT_EQ(first.count(), 1);
  EXPECT_EQ(last.count(), 1);
  EXPECT_TRUE(busyDuringHome);
  EXPECT_FALSE(s.List()->Busy());
  s.Key(Qt::Key_Tab);
  EXPECT_EQ(toView.count(), 1);

  // After Clear the list has no rows again, so PageDown leaves nextPage at its count of 2.
  s.bar->Clear();
  s.Key(Qt::Key_PageDown);
  EXPECT_EQ(next.count(), 2);
  EXPECT_EQ(s.bar->SideState(), -1);
}

TEST(FileListBar, FollowsTheActiveViewWithoutAskingToShow) {
  WorkingFile w;
  const std::string a = w.Write("A.tif", 1), b = w.Write("B.tif", 1);
  w.Write("A-C.tif", 1);
  w.Write("B-C.tif", 1);
  w.model.SetLayoutOwner(&w.pairs);
  ASSERT_EQ(w.model.OpenFilePairs({a, b}, false, false), 1);
  ASSERT_EQ(w.model.FillViewSlots(2), 1);  // the second pair in views 0 (side 1) and 1 (side 2)
  ASSERT_EQ(w.model.Slot(1).fileIndex, 1);

  Shown s;
  s.bar->Fill(w.model, true);
  QSignalSpy chosen(s.bar, &CResizableDlgBar::fileChosen);
  // View 1 holds file 1, side 2, which is row 3. SelectForView selects it without emitting
  // fileChosen.
  s.bar->SelectForView(w.model, 1, true);
  EXPECT_EQ(s.List()->SelectedRow(), 3);
  EXPECT_EQ(s.bar->SideState(), 2);
  s.bar->SelectForView(w.model, 0, true);
  EXPECT_EQ(s.List()->SelectedRow(), 2);
  EXPECT_EQ(s.bar->SideState(), 1);
  s.bar->SelectForView(w.model, 5, true);  // an empty view changes nothing
  EXPECT_EQ(s.List()->SelectedRow(), 2);
  EXPECT_EQ(chosen.count(), 0);
}

// The colour of a cell of row, sampled where no text is drawn.
QColor CellColour(CFileListDlgBarListCtrl* list, int row) {
  // Samples the grabbed viewport 4 pixels left of the page column's right edge, at the row's
  // vertical centre. This is inside the 2-pixel text margin and the grid line, and clear of the
  // short, left-aligned label.
  const QImage image = list->viewport()->grab().toImage();
  const QRect r = list->visualItemRect(list->topLevelItem(row));
  const int labelRight = list->header()->sectionPosition(1) + list->header()->sectionSize(1);
  return image.pixelColor(labelRight - 4, r.center().y());
}

// The style's focus frame may tint the row a little.
bool Near(const QColor& a, const QColor& b) {
  // Each channel may differ by up to 8.
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

TEST(FileListBar, SelectedRowIsHighlightedWithFocusAndButtonFacedWithout) {
  WorkingFile w;
  // The 120-character name makes the path column elide.
  const std::string longName = std::string(120, 'n') + ".tif";
  ASSERT_EQ(w.model.OpenFiles({w.Write("a.tif", 1), w.Write(longName, 2)}, false), 1);
  Shown s;
  s.bar->Fill(w.model, false);
  s.Click(1);
  ASSERT_TRUE(s.List()->hasFocus());
  const QPalette& p = s.List()->palette();
  EXPECT_TRUE(Near(CellColour(s.List(), 1), p.color(QPalette::Highlight))) << CellColour(s.List(), 1).name().toStdString();
  // An unselected row must show exactly the Base colour.
  EXPECT_EQ(CellColour(s.List(), 0), p.color(QPalette::Base));
  // A screenshot is saved only when VISTEL_SCREENSHOT_DIR is set to a non-empty folder.
  const char* folder = std::getenv("VISTEL_SCREENSHOT_DIR");
  if (folder && *folder) {
    QDir().mkpath(QString::fromLocal8Bit(folder));
    s.frame.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/file_list_bar.png"));
  }
  s.frame.centralWidget()->setFocusPolicy(Qt::StrongFocus);
  // Giving focus to the central widget takes it from the list, so the selected row should switch
  // to the button face.
  s.frame.centralWidget()->setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(s.List()->hasFocus());
  EXPECT_TRUE(Near(CellColour(s.List(), 1), p.color(QPalette::Button))) << CellColour(s.List(), 1).name().toStdString();
  // This checks that the style's Button and Base colours differ, since otherwise the previous
  // check would prove nothing.
  EXPECT_FALSE(Near(p.color(QPalette::Button), p.color(QPalette::Base))) << "the style tells them apart";
}

TEST(FileListBar, KeepsItsFloatingSizeAcrossDocking) {
  Shown s;
  s.bar->setFloating(true);
  QApplication::processEvents();
  s.bar->resize(333, 222);
  QApplication::processEvents();
  EXPECT_EQ(s.bar->FloatingSize(), QSize(333, 222));
  const QSize docked = s.bar->DockedSize();
  s.bar->setFloating(false);
  // The second pass lets the zero-timer restore queued by the dock change run.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(s.bar->FloatingSize(), QSize(333, 222));
  // Docking must not record the floating size as the docked width.
  EXPECT_EQ(s.bar->DockedSize().width(), docked.width());
  s.bar->setFloating(true);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(s.bar->size(), QSize(333, 222));
}

}  // namespace
}  // namespace view
