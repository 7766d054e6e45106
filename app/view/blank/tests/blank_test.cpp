// Delete Blank Pages on real files: the threshold box's rules, the list's
// Delete button, and the command removing a file of blank pages and the
// blank page of another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ZoImgFileIO.h"
#include "message/scripted_presenter.h"
#include "model/vexo_file_info.h"
#include "testsupport/temp_env.h"
#include "view/belv_app_view.h"
#include "view/belv_doc.h"
#include "view/blank_page_skip.h"

namespace {

namespace fs = std::filesystem;
using view::CBlankPageListDlg;
using view::CBlankPageSkipSettingDlg;

// ParseTyped reads a threshold typed in units and returns hundredths: "6" is capped at 500
// ("5.00"), "0" is raised to the floor of 1, "0.015" rounds 1.5 up to 2, "1.234" rounds down to
// 123, and text that is not a number or is negative also gives 1.
TEST(BlankThreshold, TypedValuesAreClampedAndRounded) {
  struct Case {
    const char* typed;
    int value;
  } cases[] = {{"6", 500}, {"5.00", 500}, {"0", 1}, {"0.2", 20}, {"0.015", 2}, {"1.234", 123}, {"abc", 1}, {"-3", 1}};
  for (const Case& c : cases) EXPECT_EQ(CBlankPageSkipSettingDlg::ParseTyped(c.typed), c.value) << c.typed;
}

// Built with 20, the box shows "0.2". Typing "6" and finishing the edit writes the clamped "5.00"
// back. Moving the bar to 37 shows "0.37", and one page step from 37 lands on 87.
TEST(BlankThreshold, TheBoxAndTheBarFollowEachOther) {
  CBlankPageSkipSettingDlg dialog(20);
  EXPECT_EQ(dialog.Edit()->text(), "0.2");
  dialog.Edit()->setText("6");
  emit dialog.Edit()->editingFinished();
  EXPECT_EQ(dialog.Edit()->text(), "5.00");
  EXPECT_EQ(dialog.Value(), 500);
  dialog.Scroll()->setValue(37);
  EXPECT_EQ(dialog.Edit()->text(), "0.37");
  dialog.Scroll()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(dialog.Value(), 87);
}

// Pictures of the two dialogs for a look, when VISTEL_SCREENSHOT_DIR is set.
TEST(BlankDialogs, Screenshots) {
  // Without the variable, or with it set to an empty string, the test is skipped rather than
  // failed.
  const char* shots = std::getenv("VISTEL_SCREENSHOT_DIR");
  if (!shots || !*shots) GTEST_SKIP() << "VISTEL_SCREENSHOT_DIR not set";
  fs::create_directories(shots);
  CBlankPageSkipSettingDlg setting(20);
  setting.show();
  QApplication::processEvents();
  EXPECT_TRUE(setting.grab().save(QStringLiteral("%1/blank_page_setting.png").arg(shots)));
  // Two records carrying only page numbers, enough to fill the list; the empty callback means
  // choosing a row reports nothing.
  view::DELETE_FILEINF a, b;
  a.page = 3;
  b.page = 7;
  CBlankPageListDlg list({&a, &b}, {});
  list.show();
  QApplication::processEvents();
  EXPECT_TRUE(list.grab().save(QStringLiteral("%1/blank_page_list.png").arg(shots)));
}

// An empty list leaves Delete disabled. Rows start checked, so Delete stays enabled until the last
// row is unchecked. Making row 1 current hands its page, 5, to the callback.
TEST(BlankList, DeleteIsEnabledOnlyWhileARowIsChecked) {
  CBlankPageListDlg empty({}, {});
  EXPECT_FALSE(empty.DeleteButton()->isEnabled());
  view::DELETE_FILEINF a, b;
  a.page = 2;
  b.page = 5;
  int shown = 0;
  CBlankPageListDlg dialog({&a, &b}, [&](int page) { shown = page; });
  ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
  EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
  dialog.List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
  dialog.List()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
  dialog.List()->setCurrentItem(dialog.List()->topLevelItem(1));
  EXPECT_EQ(shown, 5);
}

// Pages 300 × 300: blank, or with lines of "text".
zoimg::PageImage Page(bool blank) {
  // A 1-bit page at 100 dpi whose palette maps index 0 to white and 1 to black, so the zero-filled
  // pixels make a blank page.
  zoimg::PageImage img;
  img.width = img.height = 300;
  img.bitsPerPixel = 1;
  img.xDpi = img.yDpi = 100;
  img.palette = {0xFFFFFF, 0};
  img.pixels.assign(size_t(img.Stride()) * 300, 0);
  // For a page with text, 19 black lines are drawn, at y = 40, 52, … 256, each spanning x =
  // 40..259. Within a byte the leftmost pixel is the most significant bit, hence 0x80 >> (x % 8).
  if (!blank)
    for (int y = 40; y < 260; y += 12)
      for (int x = 40; x < 260; ++x) img.pixels[size_t(y) * img.Stride() + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
  return img;
}

// A pane host with eight views and no active pane (-1); laying out the panes does nothing.
class OnePane : public QWidget, public view::PaneHost {
 public:
  OnePane() {
    for (int i = 0; i < 8; ++i) views_[i] = new view::CBelvAppView(i, this);
    resize(400, 400);
  }
  // Indexes outside 0..7 give nullptr.
  view::CBelvAppView* Pane(int index) const override { return index >= 0 && index < 8 ? views_[index] : nullptr; }
  void ArrangePanes(int) override {}
  int ActivePane() const override { return active_; }
  void SetActivePane(int pane) override { active_ = pane; }

 private:
  std::array<view::CBelvAppView*, 8> views_{};
  int active_ = -1;
};

TEST(BlankCommand, DeletesAFileOfBlankPagesAndTheBlankPageOfAnother) {
  testsupport::TempDir dir;
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  const std::string a = dir.File("a.tif"), b = dir.File("b.tif");
  // Each write adds a page to the file, so a.tif ends with two blank pages and b.tif with text,
  // blank, text (checked later when b.tif is left with 2 pages).
  for (bool blank : {true, true}) ASSERT_EQ(zoimg::WritePage(a, zoimg::TIFF_G4_FAX, Page(blank), 75), zoimg::kOk);
  for (bool blank : {false, true, false}) ASSERT_EQ(zoimg::WritePage(b, zoimg::TIFF_G4_FAX, Page(blank), 75), zoimg::kOk);
  CVEXOFileInfo model;
  model.SetWorkFolder(dir.File("work/"));
  struct QuietUi : SaveUi {
    int AskSaveModified(const std::string&, const std::string&, const std::string&) override { return kYes; }
    std::string AskAnotherName(const std::string&, const std::string&) override { return {}; }
    void ProgressBegin(const std::string&, int) override {}
    void ProgressStep() override {}
    void ProgressEnd() override {}
  } ui;
  CVEXOFileSaver saver(ui, SaveSettings{});
  model.SetSaver(&saver);
  CBelvAppDoc doc(model);
  OnePane panes;
  doc.SetHost(&panes);
  panes.show();
  // Both files are opened into one document of 5 pages. Pages are numbered 1 to 5 across the two
  // files, so a.tif holds pages 1–2 and b.tif pages 3–5.
  ASSERT_EQ(doc.OpenChosenFiles({a, b}, false), 1);
  ASSERT_EQ(doc.Total(), 5);
  view::CBlankPageSkip skip;
  int asked = 0;
  // The threshold the dialog would show must be the 20 passed to Run; returning true goes on
  // without changing it.
  skip.askThreshold = [&](int* threshold) {
    ++asked;
    EXPECT_EQ(*threshold, 20);
    return true;
  };
  std::vector<int> listed;
  // Records the listed pages and returns true, so every listed page is deleted; the expected pages
  // are 1, 2 (all of a.tif) and 4 (b.tif's blank page).
  skip.reviewList = [&](std::vector<view::DELETE_FILEINF*>& records) {
    for (const auto* r : records) listed.push_back(r->page);
    return true;
  };
  int threshold = 20;
  ASSERT_EQ(skip.Run(doc, &threshold, nullptr), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(listed, (std::vector<int>{1, 2, 4}));
  EXPECT_FALSE(fs::exists(a)) << "a file of blank pages is deleted";
  EXPECT_EQ(zoimg::GetTotalPage(b), 2);
  EXPECT_EQ(doc.Total(), 2);
  // The first code is streamed only when the check fails, which is the case where Codes() holds at
  // least one code.
  EXPECT_TRUE(presenter.Codes().empty()) << std::hex << presenter.Codes()[0];

  // Nothing blank left: an empty list, nothing deleted.
  skip.reviewList = [&](std::vector<view::DELETE_FILEINF*>& records) {
    // After the first run no blank page remains, so the list is empty. Returning false declines,
    // and Run reports 0 with b.tif untouched.
    EXPECT_TRUE(records.empty());
    return false;
  };
  EXPECT_EQ(skip.Run(doc, &threshold, nullptr), 0);
  EXPECT_EQ(zoimg::GetTotalPage(b), 2);
  // saver is declared after model and so is destroyed before it; the model lets go of it before
  // anything else can reach it.
  model.SetSaver(nullptr);
  model.Clear();
}

}  // namespace
