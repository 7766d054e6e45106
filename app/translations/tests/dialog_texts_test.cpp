// Every dialog of the program in German and Japanese: each text a user
// meets differs from the English one (names and numbers aside), and each
// label and button is wide enough for its text. Screenshots of the print
// dialog, the setting sheet's pages and the control sheet dialog in each
// language when VISTEL_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QTabWidget>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BelvAplIF.h"
#include "model/vexo_file_info.h"
#include "res/resource_module.h"
#include "settings/app_setting_sheet.h"
#include "settings/user_patch_dlg.h"
#include "shell/about_dlg.h"
#include "shell/opening_logo_dlg.h"
#include "shell/toolkit_translations.h"
#include "shell/ui_message_dlg_box.h"
#include "view/belv_doc.h"
#include "view/file_open_dlg.h"
#include "view/file_save_dlg.h"
#include "view/go_to_page_dlg.h"
#include "view/image_crop_exec_dlg.h"
#include "view/image_print.h"
#include "view/img_info_dlg.h"
#include "view/rotate_setting_dlg.h"

namespace {

// One language under test: the library file loaded from the application directory, its tag, and
// the English-looking words it may keep unchanged.
struct Language {
  const char* library;
  const char* tag;  // screenshot suffix
  std::set<QString> sameWords;  // words this language writes as English does
};

// Names of things, not words: the same in every language.
const std::set<QString> kNames = {"Vexo Viewer", "OK", "TIFF", "JPEG", "G3", "G4", "mm", "MB",
                                  "Copyright (C) 2026 Norvik Imaging"};

// The freshly built window, owned here so that it is destroyed when the Dialog is reset or goes
// out of scope.
struct Dialog {
  std::unique_ptr<QWidget> window;
  // The toolkit's own dialogs: only the controls we made (they carry a
  // "ctrlId") are ours to translate.
  bool ownControlsOnly = false;
};

// make must build a new window on each call, because each case builds its dialog once in English
// and once translated.
struct Case {
  const char* name;
  std::function<Dialog()> make;
  std::vector<int> pages;  // tab pages to look at one by one; empty: the window as it is
  bool screenshot = false;
};

// The test pairs texts by their position in the list, not by key; widget records which control a
// text came from.
struct Text {
  QString key, text;
  const QWidget* widget;
};

// The program marks the controls it creates with a ctrlId property; widgets the toolkit builds
// have none.
bool Ours(const QWidget* w) { return w->property("ctrlId").isValid(); }

// The texts of window in construction order, each with a key that finds
// the same text in another language's build of the same window.
std::vector<Text> Texts(QWidget* window, bool ownControlsOnly) {
  std::vector<Text> out;
  if (!ownControlsOnly) out.push_back({"title", window->windowTitle(), window});
  int n = 0;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // n counts every child, skipped ones included, so a control gets the same class-plus-counter
    // key in both builds as long as both create the same children in the same order.
    const QString key = QString::fromLatin1(w->metaObject()->className()) + QString::number(n++);
    if (ownControlsOnly && !Ours(w)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) out.push_back({key, b->text(), w});
    if (auto* l = qobject_cast<QLabel*>(w)) out.push_back({key, l->text(), w});
    if (auto* g = qobject_cast<QGroupBox*>(w)) out.push_back({key, g->title(), w});
    // Tabs and combo boxes give one entry per item, keyed by the widget's key plus the item index,
    // e.g. QComboBox7/2 for the third item.
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) out.push_back({key + "/" + QString::number(i), t->tabText(i), w});
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) out.push_back({key + "/" + QString::number(i), c->itemText(i), w});
  }
  return out;
}

// Paths and file type filters ("TIFF(*.TIF)") name things too.
bool IsName(const QString& s) { return kNames.count(s) || s.startsWith(QLatin1Char('/')) || s.contains(QStringLiteral("(*.")); }

// Texts without a single letter, such as "3" or "-", cannot show a missing translation, so the
// test skips them.
bool HasLetters(const QString& s) {
  for (QChar c : s)
    if (c.isLetter()) return true;
  return false;
}

void Screenshot(QWidget* widget, const QString& name) {
  const char* folder = std::getenv("VISTEL_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  QDir().mkpath(QString::fromLocal8Bit(folder));
  widget->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Labels and buttons shown narrower than their text needs.
std::vector<std::string> CutOff(QWidget* window, bool ownControlsOnly) {
  std::vector<std::string> cut;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || (ownControlsOnly && !Ours(w))) continue;
    auto* l = qobject_cast<QLabel*>(w);
    auto* b = qobject_cast<QAbstractButton*>(w);
    // Only non-empty labels that do not wrap and non-empty buttons are measured; every other
    // widget is skipped.
    if (!(l && !l->wordWrap() && !l->text().isEmpty()) && !(b && !b->text().isEmpty())) continue;
    // A widget counts as cut off when it is narrower than its preferred width or lower than its
    // minimum height; e.g. a button 80 pixels wide whose text needs 95 is reported.
    if (w->width() < w->sizeHint().width() || w->height() < w->minimumSizeHint().height())
      cut.push_back((l ? l->text() : b->text()).toStdString());
  }
  if (window->width() < window->minimumSizeHint().width()) cut.push_back("the window itself");
  return cut;
}

class DialogTexts : public ::testing::TestWithParam<Language> {
 protected:
  // After each test, no language resources stay loaded and the toolkit translation is set for
  // 0x0409, the same state each case starts its English build from.
  void TearDown() override {
    res::SetCurrentResources(nullptr);
    shell::InstallToolkitTranslations(0x0409);
  }
};

// doc, aplif and printer are captured by reference, so they must outlive every Dialog these cases
// build.
std::vector<Case> Cases(CBelvAppDoc& doc, CAplIFData& aplif, QPrinter& printer) {
  return {
      {"three-button question", [] { return Dialog{std::make_unique<shell::CUIMessageDlgBox>()}; }, {}},
      {"opening logo", [] { return Dialog{std::make_unique<shell::COpeningLogoDlg>()}; }, {}},
      {"about", [] { return Dialog{std::make_unique<shell::CAboutDlg>(nullptr, std::vector<RELATION_LIB_INFO>{}, 0x0409)}; }, {}},
      {"open", [] { return Dialog{std::make_unique<view::CBelvFileOpenDlg>()}; }, {}},
      {"save page as",
       [] {
         auto d = std::make_unique<view::CBelvFileDialog>("tif", "", "TIFF|*.tif|");
         d->EnablePageRange(1, 5, 3, {0, 0, 0, 0}, false);
         return Dialog{std::move(d), true};
       },
       {}},
      {"rotate", [] { return Dialog{std::make_unique<view::CRotateSettingDlg>()}; }, {}},
      {"go to page", [] { return Dialog{std::make_unique<view::CGoToPageDlg>(5, 3)}; }, {}},
      {"about image", [] { return Dialog{std::make_unique<view::CBelvImgInfoDlg>(view::ImgInfoValues{})}; }, {}},
      {"crop", [&doc] { return Dialog{std::make_unique<view::CImageCropExecDlg>(doc, nullptr)}; }, {}},
      {"print", [&printer] { return Dialog{std::make_unique<view::CImagePrintDlg>(&printer, 5, 3), true}; }, {}, true},
      {"app_setting",
       [] {
         // Default setting blocks are enough, since the test checks only texts and sizes; pages {0
         // … 5} makes each of the six pages active in turn.
         return Dialog{std::make_unique<settings::CAppSettingPropertySheet>(settings::AppSettingBlock{},
                                                                            settings::AppSettingContext{})};
       },
       {0, 1, 2, 3, 4, 5},
       true},
      {"user_patch", [&aplif] { return Dialog{std::make_unique<settings::CUserPatchDlg>(&aplif, nullptr)}; }, {}, true},
  };
}

// For each case, builds the dialog in English, then with the language library and the toolkit
// translation installed, compares the texts position by position, then shows the window and checks
// each page for cut-off text.
TEST_P(DialogTexts, EveryTextTranslatedAndFitting) {
  const Language& lang = GetParam();
  CVEXOFileInfo model;
  CBelvAppDoc doc(model);
  auto aplif = std::make_unique<CAplIFData>();
  aplif->curScannerId = APL_SCANNER_ID_VIRTUAL_FEEDER;
  QPrinter printer;
  const std::string library = QCoreApplication::applicationDirPath().toStdString() + "/" + lang.library;

  for (const Case& c : Cases(doc, *aplif, printer)) {
    SCOPED_TRACE(c.name);
    // The English state is restored before every English build, because the previous case left the
    // translated library active.
    res::SetCurrentResources(nullptr);
    shell::InstallToolkitTranslations(0x0409);
    Dialog english = c.make();
    const std::vector<Text> englishTexts = Texts(english.window.get(), english.ownControlsOnly);
    english.window.reset();

    std::unique_ptr<res::ResourceModule> module = res::LoadLanguageLibrary(library);
    // ASSERT ends the whole test on a missing library, since every later case would fail in the
    // same way.
    ASSERT_NE(module, nullptr) << library;
    const uint16_t langId = module->LangId();
    res::SetCurrentResources(std::move(module));
    ASSERT_TRUE(shell::InstallToolkitTranslations(langId));
    Dialog translated = c.make();
    QWidget* window = translated.window.get();
    const std::vector<Text> texts = Texts(window, translated.ownControlsOnly);
    // Texts are paired by index, so both builds must produce the same number of texts in the same
    // order.
    ASSERT_EQ(texts.size(), englishTexts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      const QString& e = englishTexts[i].text;
      // Skipped: texts without letters, names and paths, and words this language writes as English
      // does, e.g. "Version" in German.
      if (!HasLetters(e) || IsName(e) || lang.sameWords.count(e)) continue;
      EXPECT_NE(texts[i].text, e) << "still English: " << e.toStdString();
    }

    // The window is shown and events are processed first, so that isVisible and the laid-out sizes
    // read by CutOff reflect the real layout.
    window->show();
    QApplication::processEvents();
    // -1 stands for the window as it is, so a case without pages is still checked once.
    const std::vector<int> pages = c.pages.empty() ? std::vector<int>{-1} : c.pages;
    for (int page : pages) {
      QString shot = QStringLiteral("%1_%2").arg(c.name).arg(lang.tag);
      if (page >= 0) {
        // Only property sheets list pages; a case that gives pages for any other window fails
        // here.
        auto* sheet = dynamic_cast<settings::CMySheet*>(window);
        ASSERT_NE(sheet, nullptr);
        sheet->SetActivePage(page);
        QApplication::processEvents();
        shot = QStringLiteral("%1_%2_%3").arg(c.name).arg(sheet->Page(page)->DialogId()).arg(lang.tag);
      }
      for (const std::string& cut : CutOff(window, translated.ownControlsOnly))
        ADD_FAILURE() << "does not fit: " << cut << " (" << shot.toStdString() << ")";
      if (c.screenshot) Screenshot(window, shot);
    }
    window->hide();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTexts,
                         ::testing::Values(Language{"Res_DEU.so", "de", {"Version"}},
                                           Language{"Res_JPN.so", "ja", {}}),
                         [](const auto& info) { return std::string(info.param.tag); });

}  // namespace
