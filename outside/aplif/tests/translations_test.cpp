// The interface's dialogs in German and Japanese: every text a user meets
// (captions, labels, buttons, list entries, the setting names written for a
// new user) differs from the English one, names and numbers aside, and
// none is cut off.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "aplif_test_support.h"

using aplif_test::AplIF;
using aplif_test::Screenshot;
using aplif_test::WhenShown;

namespace {

// Names of things and units: the same in every language.
const std::set<QString> kNames = {"OK",     "A3",    "A4",   "A5", "B5 (JIS)", "mm", "Virtual Sheet Feeder",
                                  "Letter", "Legal", aplif_test::kSaneTestName};

// A paper name with its size ("A4 (210 × 297 mm)") is a name too.
bool IsNameOrNumber(const QString& s) {
  // The size > 0 check requires text before " (". For "A4 (210 × 297 mm)" the left part "A4" is in
  // kNames and the text ends in "mm)", so it counts as a name.
  const qsizetype size = s.lastIndexOf(QStringLiteral(" ("));
  if (kNames.count(s) || (size > 0 && kNames.count(s.left(size)) && s.endsWith(QStringLiteral("mm)")))) return true;
  // With "dpi" removed, "300 dpi" has no letters left and counts as a number. An empty string also
  // passes, so empty texts are never compared.
  QString rest = s;
  rest.remove(QStringLiteral("dpi"));
  for (QChar c : rest)
    if (c.isLetter()) return false;
  return true;
}

// The window title comes first, then child texts in findChildren order. Only labels are filtered
// by visibility. The comparison pairs texts by index, so every locale must build the same widgets
// in the same order.
QStringList Texts(QWidget* w) {
  QStringList out{w->windowTitle()};
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (auto* b = qobject_cast<QAbstractButton*>(c)) out << b->text();
    if (auto* l = qobject_cast<QLabel*>(c); l && l->isVisible()) out << l->text();
    if (auto* g = qobject_cast<QGroupBox*>(c)) out << g->title();
    if (auto* box = qobject_cast<QComboBox*>(c))
      for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    if (auto* list = qobject_cast<QListWidget*>(c))
      for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  }
  return out;
}

std::vector<std::string> CutOff(QWidget* w) {
  std::vector<std::string> cut;
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!c->isVisible()) continue;
    auto* l = qobject_cast<QLabel*>(c);
    auto* b = qobject_cast<QAbstractButton*>(c);
    // Only visible, non-empty buttons and non-wrapping labels are checked; a word-wrapping label
    // can grow taller instead of being cut.
    if (!(l && !l->wordWrap() && !l->text().isEmpty()) && !(b && !b->text().isEmpty())) continue;
    // A widget narrower than its size hint cannot show its whole text.
    if (c->width() < c->sizeHint().width()) cut.push_back((l ? l->text() : b->text()).toStdString());
  }
  return cut;
}

struct Operation {
  const char* name;
  int dialogId;
  std::function<int32_t(CAplIFData*)> run;
};

class Translations : public AplIF {
 protected:
  // The texts of every dialog for a user of locale, on settings files
  // written fresh for that user; screenshots named with tag.
  std::vector<QStringList> Dialogs(const char* locale, const char* tag) {
    testsupport::ScopedEnv lang("LC_ALL", std::string(locale));
    scanIni = dir.File(std::string(tag) + "ScanSet.ini");
    jobIni = dir.File(std::string(tag) + "JobSet.ini");
    // The locale and the settings paths are set before the object is shut down and initialised
    // again, so that Init runs with them.
    data->ExitInstance();
    EXPECT_EQ(Init(), APLIF_OK);
    const Operation operations[] = {
        {"ScanSetting", APL_DLG_SCAN_SETTING, [](CAplIFData* d) { return d->ScanSettingForAPL(); }},
        {"ScanSettingList", APL_DLG_SCAN_SETTING_LIST, [](CAplIFData* d) { return d->ScanSettingListDlg(); }},
        {"JobSetting", APL_DLG_JOB_SETTING, [](CAplIFData* d) { return d->JobScanSetting(); }},
        {"JobSettingList", APL_DLG_JOB_SETTING_LIST, [](CAplIFData* d) { return d->JobScanSettingListDlg(); }},
        {"ScanSelect", APL_DLG_SCAN_SELECT, [](CAplIFData* d) { return d->ScanSelectDlg(); }},
        {"UserReadCond", APL_DLG_USER_READ_COND, [](CAplIFData* d) { return d->DispUserReadCond(2, nullptr); }},
    };
    std::vector<QStringList> all;
    for (const Operation& op : operations) {
      QStringList texts;
      // The handler for this dialog id is registered before op.run opens the dialog. If the dialog
      // never shows, texts stays empty and the count check in the test catches it.
      WhenShown(
          [&](QWidget* w) {
            texts = Texts(w);
            for (const std::string& cut : CutOff(w)) ADD_FAILURE() << "does not fit: " << cut << " in " << op.name;
            Screenshot(w, QStringLiteral("aplif_%1_%2").arg(op.name).arg(tag));
            // The dialog is closed from inside the handler, so no user input is needed.
            aplif_test::ForceClose(w);
          },
          op.dialogId);
      op.run(data);
      // Texts are pushed in operation order, so index d names the same dialog in every language.
      all.push_back(texts);
    }
    return all;
  }
};

TEST_F(Translations, EveryDialogSpeaksTheUsersLanguage) {
  // The "C" locale gives the English reference texts.
  const std::vector<QStringList> english = Dialogs("C", "en");
  struct Language {
    const char* locale;
    const char* tag;
    std::set<QString> sameWords;  // written as English does
  };
  // German keeps "Name:" as English writes it; Japanese has no exception.
  for (const Language& lang : {Language{"de_DE.UTF-8", "de", {"Name:"}}, Language{"ja_JP.UTF-8", "ja", {}}}) {
    const char* tag = lang.tag;
    const char* locale = lang.locale;
    SCOPED_TRACE(tag);
    const std::vector<QStringList> translated = Dialogs(locale, tag);
    ASSERT_EQ(translated.size(), english.size());
    for (size_t d = 0; d < english.size(); ++d) {
      // Equal counts are required so that text i in one language is the same widget's text in the
      // other.
      ASSERT_EQ(translated[d].size(), english[d].size()) << "dialog " << d;
      for (qsizetype i = 0; i < english[d].size(); ++i) {
        const QString& e = english[d][i];
        if (IsNameOrNumber(e) || lang.sameWords.count(e)) continue;
        EXPECT_NE(translated[d][i], e) << "still English in dialog " << d << ": " << e.toStdString();
      }
    }
  }
}

}  // namespace
