// The three dialogs driven offscreen through the exports, as the scanner
// stack calls them: what they show, what each control does, and the
// caller's records byte for byte after Close, Esc, OK and Cancel.
// Screenshots go to $VISTEL_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QelScnCommUI.h"
#include "testsupport/temp_env.h"

namespace {

// Runs fn on the first visible top-level widget of that object name, from
// the event loop of whatever modal dialog runs by then; gives up after two
// seconds so that a missing dialog fails instead of hanging.
void WhenShown(const QString& name, std::function<void(QWidget*)> fn) {
  // The export blocks in its dialog's modal loop, so the check is armed before the call and polls
  // every 5 ms from inside that loop; 400 tries make the two seconds. The timer has no parent and
  // is released with deleteLater once it fires or gives up.
  auto* timer = new QTimer;
  // A plain captured int would be a const copy inside the lambda; the shared_ptr lets every tick
  // raise the one count.
  auto tries = std::make_shared<int>(0);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, name, fn, tries] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) {
        timer->stop();
        timer->deleteLater();
        fn(w);
        return;
      }
    if (++*tries > 400) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no " << name.toStdString() << " appeared";
      // Rejecting every visible dialog lets the blocked export and any nested exec return, so the
      // test reaches its expectations instead of hanging.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    }
  });
  timer->start();
}

// Controls are found by their "ctrlId" property, not by object name; the first match wins and null
// comes back when none carries the id.
template <typename T>
T* ById(const QWidget* parent, int id) {
  for (T* child : parent->findChildren<T*>())
    if (child->property("ctrlId").toInt() == id) return child;
  return nullptr;
}

// The ASSERT ends only this helper, not the calling test. A click that opens a modal dialog
// returns only after that dialog has closed, which is why the tests arm WhenShown for the next
// dialog before clicking.
void Click(QWidget* dlg, int id) {
  auto* b = ById<QPushButton>(dlg, id);
  ASSERT_NE(b, nullptr) << "button " << id;
  b->click();
}

void Escape(QWidget* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); }

// Answers the next message box with a button and records which message it was.
void AnswerMessage(int button, std::vector<int>* seen) {
  // The message id is read before the click, while the box is still open.
  WhenShown("CommUIMessage", [button, seen](QWidget* box) {
    seen->push_back(box->property("messageId").toInt());
    Click(box, button);
  });
}

// Does nothing unless the variable is set and non-empty; processEvents lets pending layout and
// painting finish before the grab.
void Screenshot(QWidget* w, const std::string& name) {
  const char* folder = std::getenv("VISTEL_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  QApplication::processEvents();
  w->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Types over the text of an edit field with the keyboard, as a user does:
// the first key replaces the selected text.
void Type(QLineEdit* edit, const QString& text) {
  // processEvents lets the focus change settle before selectAll, so the first typed key replaces
  // the whole text.
  edit->setFocus();
  QApplication::processEvents();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

void Leave(QWidget* dlg, QLineEdit* edit) {
  // Moving the focus elsewhere is what makes a field tidy its text.
  for (QWidget* w : dlg->findChildren<QPushButton*>())
    if (w->isVisible() && w->isEnabled() && w != edit) {
      // The first visible, enabled push button takes the focus; processEvents then delivers the
      // focus-out to the edit.
      w->setFocus();
      break;
    }
  QApplication::processEvents();
}

// Gammas are hundredths, so 150 shows as 1.50; the name must fit its field with the terminator,
// since strcpy does not check. rgbLink and inUse default to 0.
CSTM_GAMMA_INFO Gamma(const char* name, int32_t r, int32_t g, int32_t b, uint8_t black, uint8_t white,
                      int32_t link = 0, int32_t inUse = 0) {
  CSTM_GAMMA_INFO e;
  std::memset(&e, 0xEE, sizeof e);  // bytes after the name and padding: whatever the caller had
  std::strcpy(e.name, name);
  e.rgbLink = link;
  e.inUse = inUse;
  e.redGamma = r;
  e.greenGamma = g;
  e.blueGamma = b;
  e.blackClip = black;
  e.whiteClip = white;
  return e;
}

// 0xCD fills the unused entries and padding, so the byte comparisons catch any write past count;
// the list has room for 50 entries. color defaults to 1, the three-channel layout, while 0 gives
// the single-row one.
CSTM_GAMMA_LIST GammaList(std::vector<CSTM_GAMMA_INFO> entries, uint8_t color = 1) {
  CSTM_GAMMA_LIST list;
  std::memset(&list, 0xCD, sizeof list);
  list.count = int32_t(entries.size());
  list.color = color;
  for (std::size_t i = 0; i < entries.size(); ++i) list.entries[i] = entries[i];
  return list;
}

// memcmp includes padding, which is why the builders fill every byte first.
bool SameBytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

}  // namespace

// ---------------------------------------------------------------- gamma

TEST(CustomGamma, LanguageOfTheDialog) {
  // LANGIDs resolve as in the core rules: German variants to the German caption, 0x0816 to the
  // Portuguese one, and 0x0C04, 0x0412 and 0xFFFF to English. Escape must leave the list and the
  // selection as they were.
  struct Case {
    int32_t langId;
    const char* caption;
  } cases[] = {
      {0x0407, "Benutzerdefiniertes Gamma"}, {0x0807, "Benutzerdefiniertes Gamma"},
      {0x0C04, "Custom Gamma"},             {0x0804, "自定义伽玛"},
      {0x0404, "自訂 Gamma"},               {0x0816, "Gama personalizada"},
      {0x0412, "Custom Gamma"},             {0x0411, "カスタムガンマ"},
      {0x0419, "Пользовательская гамма"},   {0x0C0A, "Gamma personalizada"},
      {0x080C, "Gamma personnalisé"},       {0x0410, "Gamma personalizzata"},
      {0xFFFF, "Custom Gamma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.langId);
    // before is a byte copy taken ahead of the call and compared after it.
    CSTM_GAMMA_LIST list = GammaList({Gamma("Soft", 150, 150, 150, 0, 255)}), before = list;
    int32_t selection = 0;
    QString caption;
    WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
      caption = dlg->windowTitle();
      Escape(dlg);
    });
    EXPECT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, c.langId), COMMUI_OK);
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    EXPECT_TRUE(SameBytes(&list, &before, sizeof list));
    EXPECT_EQ(selection, 0);
  }
  // LANGID 0: the user's language.
  testsupport::ScopedEnv user("LC_ALL", "ja_JP.UTF-8");
  CSTM_GAMMA_LIST list = GammaList({});
  int32_t selection = -1;
  QString caption;
  WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
    caption = dlg->windowTitle();
    Escape(dlg);
  });
  EXPECT_EQ(CommUICustomGamma(&list, nullptr, &selection), COMMUI_OK);
  EXPECT_EQ(caption, QString::fromUtf8("カスタムガンマ"));
}

TEST(CustomGamma, OpensOnTheSelectionAndLinkedRedMovesAll) {
  // Dark is linked (rgbLink 1) and in use (2); its red 80 is what the linked channels show, as
  // 0.80 at position (0.80 − 0.20) / 0.02 = 30.
  CSTM_GAMMA_LIST list = GammaList({Gamma("Flat", 100, 100, 100, 0, 255), Gamma("Dark", 80, 90, 70, 10, 240, 1, 2)});
  CSTM_GAMMA_LIST before = list;
  int32_t selection = 1;
  struct {
    QString texts[3];
    int positions[3];
    bool greenEnabled = true;
    QString black, white, name;
    QString afterDrag[3];
    int greenPos = 0, bluePos = 0;
    QString namePreselected;
  } seen;
  WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
    for (int c = 0; c < 3; ++c) {
      seen.texts[c] = ById<QLineEdit>(dlg, 1290 + c)->text();
      seen.positions[c] = ById<QSlider>(dlg, 1295 + c)->value();
    }
    // With the link on, the green slider is disabled and follows red.
    seen.greenEnabled = ById<QSlider>(dlg, 1296)->isEnabled();
    seen.black = ById<QLabel>(dlg, 1302)->text();
    seen.white = ById<QLabel>(dlg, 1303)->text();
    seen.name = ById<QComboBox>(dlg, 2011)->currentText();
    Screenshot(dlg, "commui_gamma_eng");
    // Position 50 is 2.00, and the link copies it to green and blue, both their text and their
    // sliders.
    ById<QSlider>(dlg, 1295)->setValue(50);  // what dragging to 2.00 reports
    for (int c = 0; c < 3; ++c) seen.afterDrag[c] = ById<QLineEdit>(dlg, 1290 + c)->text();
    seen.greenPos = ById<QSlider>(dlg, 1296)->value();
    seen.bluePos = ById<QSlider>(dlg, 1297)->value();
    // Close with a change: the name dialog offers the current setting, and
    // OK with that name overwrites it without a question.
    WhenShown("CCommUIGammaEntryDlg", [&](QWidget* entry) {
      seen.namePreselected = ById<QComboBox>(entry, 2011)->currentText();
      Click(entry, 1);
    });
    // Button 1 is Close; with a change pending it first opens the name dialog, whose OK on the
    // current name writes that entry back.
    Click(dlg, 1);
  });
  ASSERT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, 1033), COMMUI_OK);
  // The link shows red in all three channels.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(seen.texts[c], "0.80");
  EXPECT_EQ(seen.positions[0], 30);
  EXPECT_FALSE(seen.greenEnabled);
  EXPECT_EQ(seen.black, "10");
  EXPECT_EQ(seen.white, "240");
  EXPECT_EQ(seen.name, "Dark");
  for (int c = 0; c < 3; ++c) EXPECT_EQ(seen.afterDrag[c], "2.00");
  EXPECT_EQ(seen.greenPos, 50);
  EXPECT_EQ(seen.bluePos, 50);
  EXPECT_EQ(seen.namePreselected, "Dark");

  EXPECT_EQ(selection, 1);
  ASSERT_EQ(list.count, 2);
  // Only entry 1 changes: its three gammas become 200 while the link, the in-use value and the
  // clips stay; entry 0 and the 48 entries past count keep their bytes.
  EXPECT_TRUE(SameBytes(&list.entries[0], &before.entries[0], sizeof(CSTM_GAMMA_INFO)));
  const CSTM_GAMMA_INFO& e = list.entries[1];
  EXPECT_STREQ(e.name, "Dark");
  EXPECT_EQ(e.redGamma, 200);
  EXPECT_EQ(e.greenGamma, 200);
  EXPECT_EQ(e.blueGamma, 200);
  EXPECT_EQ(e.rgbLink, 1);
  EXPECT_EQ(e.inUse, 2);  // kept when overwritten
  EXPECT_EQ(e.blackClip, 10);
  EXPECT_EQ(e.whiteClip, 240);
  EXPECT_TRUE(SameBytes(&list.entries[2], &before.entries[2], sizeof(CSTM_GAMMA_INFO) * 48));
  EXPECT_EQ(list.color, 1);
}

// A selection the list does not reach (the checks allow up to 49 whatever
// the count) opens on the defaults and comes back as no selection.
// A name without its terminator is read to the end of its field and
// handed back untouched.
TEST(CustomGamma, SelectionBeyondTheListAndUnterminatedNames) {
  CSTM_GAMMA_INFO unterminated = Gamma("", 300, 300, 300, 0, 255);
  std::memset(unterminated.name, 'Q', sizeof unterminated.name);
  CSTM_GAMMA_LIST list = GammaList({Gamma("Only", 300, 300, 300, 0, 255), unterminated}), before = list;
  // 7 is within the range the checks accept but beyond count 2.
  int32_t selection = 7;
  QString shown, red, second;
  WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
    shown = ById<QComboBox>(dlg, 2011)->currentText();
    second = ById<QComboBox>(dlg, 2011)->itemText(1);
    red = ById<QLineEdit>(dlg, 1290)->text();
    Click(dlg, 1);
  });
  ASSERT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, 1033), COMMUI_OK);
  EXPECT_EQ(shown, "");
  // The combo item of the unterminated name holds all 36 bytes of the field.
  EXPECT_EQ(second, QString(36, u'Q'));
  EXPECT_EQ(red, "1.00");
  EXPECT_EQ(selection, -1);
  EXPECT_TRUE(SameBytes(&list, &before, sizeof list));
}

// Saving in the name dialog changes only the dialog's own list, which gains a second entry; Escape
// on the main dialog then drops it, so the caller's list and selection come back as they were.
TEST(CustomGamma, EscapeWritesNothingEvenAfterSaving) {
  CSTM_GAMMA_LIST list = GammaList({Gamma("Flat", 100, 100, 100, 0, 255)}), before = list;
  int32_t selection = 0;
  WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
    WhenShown("CCommUIGammaEntryDlg", [&](QWidget* entry) {
      ById<QComboBox>(entry, 2011)->setEditText("Brand new");
      // Armed inside the name dialog's callback: armed any earlier, it would find the main dialog
      // already visible and act before the name dialog opened.
      WhenShown("CCommUIGammaDlg", [&](QWidget* again) {
        EXPECT_EQ(ById<QComboBox>(again, 2011)->count(), 2);
        Escape(again);
      });
      Click(entry, 1);
    });
    // Button 2007 opens the name dialog; this click returns only once that dialog has closed.
    Click(dlg, 2007);
  });
  ASSERT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, 1033), COMMUI_OK);
  EXPECT_TRUE(SameBytes(&list, &before, sizeof list));
  EXPECT_EQ(selection, 0);
}

// The name dialog's refusals, and what a save that passes does.
TEST(CustomGamma, SaveAsNameRules) {
  // Fifty entries fill the list, so a new name is refused with message 108 while an existing one
  // can still be overwritten.
  std::vector<CSTM_GAMMA_INFO> full;
  for (int i = 0; i < 50; ++i) full.push_back(Gamma(("G" + std::to_string(i)).c_str(), 100 + i, 100, 100, 0, 255));
  // Messages: 102 empty, 109 longer than 32 bytes, 103 reserved, 108 list full, and 101 asks
  // before overwriting, answered Yes (6) or No (7). Reserved names compare exactly; existing names
  // match without case after trimming, as " SOFT " against Soft and dup against the first of Dup
  // and DUP.
  struct Case {
    const char* what;
    std::vector<CSTM_GAMMA_INFO> entries;
    std::string typed;
    std::vector<int> answers;   // buttons pressed on the message boxes, in order
    std::vector<int> messages;  // messages expected
    bool saved;                 // the name dialog ended with OK
    int32_t count;              // caller's count after Close
    int32_t selection;
    std::string storedName;     // of the entry at the selection, when saved
  } cases[] = {
      {"empty after trimming", {}, " \t\xE3\x80\x80", {1}, {102}, false, 0, -1, ""},
      {"33 bytes", {}, std::string(33, 'x'), {1}, {109}, false, 0, -1, ""},
      {"reserved, exact", {}, "Default", {1}, {103}, false, 0, -1, ""},
      {"reserved names compare exactly", {}, "default", {}, {}, true, 1, 0, "default"},
      {"a 51st setting", full, "Another", {1}, {108}, false, 50, -1, ""},
      {"overwriting when 50 exist, answered Yes", full, "g7", {6}, {101}, true, 50, 7, "g7"},
      {"existing name answered No", {Gamma("Soft", 150, 150, 150, 0, 255)}, " SOFT ", {7}, {101}, false, 1, -1, ""},
      {"32 bytes with spaces around", {}, "  " + std::string(32, 'y') + "  ", {}, {}, true, 1, 0,
       std::string(32, 'y')},
      {"duplicate names in the caller's list: the first is overwritten",
       {Gamma("Dup", 100, 100, 100, 0, 255), Gamma("DUP", 100, 100, 100, 0, 255)}, "dup", {6}, {101}, true, 2, 0,
       "dup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSTM_GAMMA_LIST list = GammaList(c.entries);
    const CSTM_GAMMA_LIST before = list;
    int32_t selection = -1;
    // The reserved list passed to the export holds only Default.
    char reservedName[] = "Default";
    char* names[] = {reservedName};
    CSTM_NAME_LIST reserved{1, names};
    std::vector<int> messages;
    bool saved = false;
    WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
      WhenShown("CCommUIGammaEntryDlg", [&](QWidget* entry) {
        ById<QComboBox>(entry, 2011)->setEditText(QString::fromStdString(c.typed));
        // Each answer arms its own check before OK, because OK blocks while a message box is open.
        for (int answer : c.answers) AnswerMessage(answer, &messages);
        Click(entry, 1);
        // A refused name leaves the name dialog open, so its visibility after OK tells whether the
        // save went through; Cancel (2) then closes it.
        saved = !entry->isVisible();
        if (!saved) Click(entry, 2);
      });
      Click(dlg, 2007);
      Click(dlg, 1);  // nothing unsaved: Close writes back without asking
    });
    ASSERT_EQ(CommUICustomGammaWithLangID(&list, &reserved, &selection, 1033), COMMUI_OK);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(list.count, c.count);
    EXPECT_EQ(selection, c.selection);
    // A saved entry takes the dialog's values at the time, here the default 1.00 (stored 100)
    // since no entry was selected, with inUse 0 and the name field zero-filled past its
    // terminator.
    if (c.saved) {
      const CSTM_GAMMA_INFO& e = list.entries[selection];
      EXPECT_EQ(std::string(e.name), c.storedName);
      EXPECT_EQ(e.redGamma, 100);
      EXPECT_EQ(e.inUse, 0);
      for (std::size_t i = std::strlen(e.name); i < sizeof e.name; ++i) EXPECT_EQ(e.name[i], 0);
    } else {
      EXPECT_TRUE(SameBytes(&list, &before, sizeof list));
    }
  }
}

// Typing into a gamma field: the checks while typing and the tidy-up when
// the field is left.
TEST(CustomGamma, TypingIntoAGammaField) {
  CSTM_GAMMA_LIST list = GammaList({Gamma("Soft", 150, 150, 150, 0, 255)}), before = list;
  int32_t selection = 0;
  struct {
    QString afterTenth, afterZero, afterOne;
    int sliderAfterOne = -1;
    QString afterLeave;
    bool askedOnClose = false;
  } seen;
  WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
    auto* red = ById<QLineEdit>(dlg, 1290);
    // The typed 0.1 is not kept: the field ends at the 1.50 it held before.
    Type(red, "0.1");
    seen.afterTenth = red->text();
    // A complete 1.00 is taken at once and moves the red slider to position 40.
    Type(red, "1.00");
    seen.afterOne = red->text();
    seen.sliderAfterOne = ById<QSlider>(dlg, 1295)->value();
    Type(red, "2.456");  // the fifth character makes the text unreadable: reset
    Type(red, "2.45");
    // On leaving, a value already at two decimals stays as typed.
    Leave(dlg, red);
    seen.afterLeave = red->text();
    // A lone 0 stays in the field while it keeps the focus.
    Type(red, "0");
    seen.afterZero = red->text();
    // Typing set the "modified" flag: Close offers the name dialog.
    WhenShown("CCommUIGammaEntryDlg", [&](QWidget* entry) {
      seen.askedOnClose = true;
      Click(entry, 2);
    });
    // Close finds the change left by typing and opens the name dialog; Cancel there drops the
    // change.
    Click(dlg, 1);
  });
  ASSERT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, 1033), COMMUI_OK);
  EXPECT_EQ(seen.afterTenth, "1.50");
  EXPECT_EQ(seen.afterOne, "1.00");
  EXPECT_EQ(seen.sliderAfterOne, 40);
  EXPECT_EQ(seen.afterLeave, "2.45");
  EXPECT_EQ(seen.afterZero, "0");
  EXPECT_TRUE(seen.askedOnClose);
  // The name dialog was cancelled: the unsaved change is dropped.
  EXPECT_TRUE(SameBytes(&list, &before, sizeof list));
  EXPECT_EQ(selection, 0);
}

// A German locale set through the library: numbers with a comma, and only
// the comma gets through the key filter.
TEST(CustomGamma, GermanLocaleOfTheLibrary) {
  // localedef compiles a de_DE.UTF-8 locale into a temporary folder, and LOCPATH makes the C
  // library look up locales there.
  testsupport::TempDir locales;
  const std::string make = "localedef -i de_DE -f UTF-8 '" + locales.Path() + "de_DE.UTF-8' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  testsupport::ScopedEnv path("LOCPATH", locales.Path());
  // The process's locale is saved to show, at the end, that CommUISetLocale changed only the
  // library's own.
  const std::string processLocale = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(CommUISetLocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  CSTM_GAMMA_LIST list = GammaList({Gamma("Soft", 150, 150, 150, 0, 255)});
  int32_t selection = 0;
  QString shown, afterDot, afterComma, afterLeave;
  WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
    auto* red = ById<QLineEdit>(dlg, 1290);
    shown = red->text();
    // The key filter passes only the locale's decimal comma, so the dot is dropped and 3 remains.
    Type(red, "3.");
    afterDot = red->text();
    Type(red, "1,2");
    afterComma = red->text();
    // Leaving the field rewrites 1,2 with two decimals in the German form.
    Leave(dlg, red);
    afterLeave = red->text();
    Screenshot(dlg, "commui_gamma_deu_locale");
    Escape(dlg);
  });
  EXPECT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, 7), COMMUI_OK);
  // Resetting the library's locale to C comes before the checks, so a failing expectation does not
  // leave the comma in place for the later tests.
  EXPECT_STREQ(CommUISetLocale(LC_ALL, "C"), "C");
  EXPECT_EQ(shown, "1,50");
  EXPECT_EQ(afterDot, "3");
  EXPECT_EQ(afterComma, "1,2");
  EXPECT_EQ(afterLeave, "1,20");
  // The process's own locale is not the library's.
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), processLocale);
}

TEST(CustomGamma, ClipLevelsStayInOrder) {
  CSTM_GAMMA_LIST list = GammaList({});
  int32_t selection = -1;
  QString black, white;
  int blackPos = -1, whitePos = -1;
  WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
    // White is lowered to 100 first; black asked for 150 then stops at 100, and white asked for 20
    // stops at 100 too, so black never passes white.
    ById<QSlider>(dlg, 1301)->setValue(100);
    ById<QSlider>(dlg, 1300)->setValue(150);
    blackPos = ById<QSlider>(dlg, 1300)->value();
    black = ById<QLabel>(dlg, 1302)->text();
    ById<QSlider>(dlg, 1301)->setValue(20);
    whitePos = ById<QSlider>(dlg, 1301)->value();
    white = ById<QLabel>(dlg, 1303)->text();
    WhenShown("CCommUIGammaEntryDlg", [&](QWidget* entry) {
      ById<QComboBox>(entry, 2011)->setEditText("Hard");
      Click(entry, 1);
    });
    Click(dlg, 1);
  });
  // A save into an empty list appends at index 0 and selects it; a new entry starts unlinked.
  ASSERT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, 1033), COMMUI_OK);
  EXPECT_EQ(blackPos, 100);
  EXPECT_EQ(black, "100");
  EXPECT_EQ(whitePos, 100);
  EXPECT_EQ(white, "100");
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(selection, 0);
  EXPECT_EQ(list.entries[0].blackClip, 100);
  EXPECT_EQ(list.entries[0].whiteClip, 100);
  EXPECT_EQ(list.entries[0].rgbLink, 0);
}

// A stored setting whose black clip lies above its white one opens as the
// threshold it computes, and stays as stored unless saved.
TEST(CustomGamma, StoredClipsOutOfOrder) {
  CSTM_GAMMA_LIST list = GammaList({Gamma("Odd", 100, 100, 100, 200, 100)}), before = list;
  int32_t selection = 0;
  QString black, white;
  WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
    black = ById<QLabel>(dlg, 1302)->text();
    white = ById<QLabel>(dlg, 1303)->text();
    // Close without a change writes nothing back, so the stored 200 and 100 survive although the
    // dialog showed 100 for both.
    Click(dlg, 1);
  });
  ASSERT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, 1033), COMMUI_OK);
  EXPECT_EQ(black, "100");
  EXPECT_EQ(white, "100");
  EXPECT_TRUE(SameBytes(&list, &before, sizeof list));
}

// Button 2008 is Delete. An entry in use gets message 100 and stays; otherwise message 106 asks,
// OK (1) removes and Cancel (2) keeps. Deleting the second of two selects the one left, deleting
// the only entry leaves no selection and disables Delete, and with no selection nothing is asked.
TEST(CustomGamma, Deleting) {
  struct Case {
    const char* what;
    std::vector<CSTM_GAMMA_INFO> entries;
    int32_t selection;
    std::vector<int> answers, messages;
    int32_t count, selectionAfter;
    bool deleteEnabled;
  } cases[] = {
      {"in use", {Gamma("Used", 100, 100, 100, 0, 255, 0, 1)}, 0, {1}, {100}, 1, 0, true},
      {"the only one, OK", {Gamma("Only", 100, 100, 100, 0, 255)}, 0, {1}, {106}, 0, -1, false},
      {"cancelled", {Gamma("Only", 100, 100, 100, 0, 255)}, 0, {2}, {106}, 1, 0, true},
      {"the second of two", {Gamma("A", 100, 100, 100, 0, 255), Gamma("B", 120, 100, 100, 0, 255)}, 1, {1}, {106}, 1,
       0, true},
      {"no selection", {Gamma("A", 100, 100, 100, 0, 255)}, -1, {}, {}, 1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSTM_GAMMA_LIST list = GammaList(c.entries);
    int32_t selection = c.selection;
    std::vector<int> messages;
    bool enabled = false;
    QString question;
    WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
      for (int a : c.answers) AnswerMessage(a, &messages);
      // The answers are armed before the click, which blocks while a box is open.
      Click(dlg, 2008);
      enabled = ById<QPushButton>(dlg, 2008)->isEnabled();
      // Close writes the shortened list and the new selection back to the caller.
      Click(dlg, 1);
    });
    ASSERT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, 1033), COMMUI_OK);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(list.count, c.count);
    EXPECT_EQ(selection, c.selectionAfter);
    EXPECT_EQ(enabled, c.deleteEnabled);
    if (c.count == 1 && c.entries.size() == 2) {
      EXPECT_STREQ(list.entries[0].name, "A");
    }
  }
}

TEST(CustomGamma, MonochromeListShowsOneRow) {
  // color 0 gives the single-channel layout: only the red row shows, labelled B&lack:, and the
  // link box is hidden.
  CSTM_GAMMA_LIST list = GammaList({Gamma("Grey", 120, 0, 0, 0, 255)}, 0);
  int32_t selection = 0;
  QString label;
  bool greenShown = true, linkShown = true;
  WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
    label = ById<QLabel>(dlg, 1284)->text();
    greenShown = ById<QSlider>(dlg, 1296)->isVisible() || ById<QLineEdit>(dlg, 1292)->isVisible();
    linkShown = ById<QCheckBox>(dlg, 1293)->isVisible();
    Screenshot(dlg, "commui_gamma_mono_eng");
    // Position 30 is 0.80, stored as 80.
    ById<QSlider>(dlg, 1295)->setValue(30);
    WhenShown("CCommUIGammaEntryDlg", [&](QWidget* entry) {
      ById<QComboBox>(entry, 2011)->setEditText("Grey 2");
      Click(entry, 1);
    });
    Click(dlg, 1);
  });
  ASSERT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, 1033), COMMUI_OK);
  EXPECT_EQ(label, "B&lack:");
  EXPECT_FALSE(greenShown);
  EXPECT_FALSE(linkShown);
  ASSERT_EQ(list.count, 2);
  // The new Grey 2 is appended after Grey and selected, and color stays 0.
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(list.entries[1].redGamma, 80);
  EXPECT_EQ(list.color, 0);
}

// ---------------------------------------------------------------- size

namespace {

CSTM_SIZE_INFO Size(const char* name, int32_t w, int32_t l, int32_t inUse = 0) {
  CSTM_SIZE_INFO e;
  std::memset(&e, 0, sizeof e);
  std::strcpy(e.name, name);
  e.width = w;
  e.length = l;
  e.inUse = inUse;
  return e;
}

CSTM_SIZE_LIST SizeList(std::vector<CSTM_SIZE_INFO> entries) {
  CSTM_SIZE_LIST list;
  std::memset(&list, 0xCD, sizeof list);
  list.count = int32_t(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) list.entries[i] = entries[i];
  return list;
}

// The limits are 550 for the smallest width, 700 for the smallest length and 25400 for the largest
// of each, shown as 55.0, 70.0 and 2540.0 mm; the size shown first defaults to A4, 2100 by 2970.
int32_t RunSize(CSTM_SIZE_LIST& list, int32_t& unit, int32_t& added, std::function<void(QWidget*)> drive,
                const CSTM_NAME_LIST* reserved = nullptr, int32_t lang = 1033,
                CSTM_SIZE_INFO current = Size("A4", 2100, 2970)) {
  WhenShown("CCommUISizeDlg", std::move(drive));
  return CommUICustomSizeWithLangID(&list, current, 550, 700, 25400, 25400, reserved, &unit, &added, lang);
}

// Ids that are neither an edit nor a label are skipped, so the list can come out shorter than the
// ids asked for.
QStringList Texts(QWidget* dlg, std::initializer_list<int> ids) {
  QStringList t;
  for (int id : ids) {
    if (auto* e = ById<QLineEdit>(dlg, id)) t << e->text();
    else if (auto* l = ById<QLabel>(dlg, id)) t << l->text();
  }
  return t;
}

}  // namespace

TEST(CustomSize, LimitsUnitsAndAddingASize) {
  CSTM_SIZE_LIST list = SizeList({Size("Letter", 2159, 2794)});
  const CSTM_SIZE_LIST before = list;
  int32_t unit = 0, added = 0x55;
  QStringList mm, inches, rowMm, rowInch;
  QString widthAfter30, widthAfter3;
  int rows = 0;
  ASSERT_EQ(RunSize(list, unit, added, [&](QWidget* dlg) {
              mm = Texts(dlg, {2000, 2001, 2002, 2003, 2004, 2005, 2006});
              auto* sizes = ById<QTreeWidget>(dlg, 1001);
              rowMm << sizes->topLevelItem(0)->text(0) << sizes->topLevelItem(0)->text(1);
              Screenshot(dlg, "commui_size_eng");
              auto* width = ById<QLineEdit>(dlg, 2001);
              // 30 mm is below the 55.0 minimum and is raised to it when the field is left.
              Type(width, "30");
              Leave(dlg, width);
              widthAfter30 = width->text();
              // Index 1 of the unit box switches to inches: every field and row is converted with
              // two decimals, 55.0 mm to 2.17 and 297.0 mm to 11.69.
              ById<QComboBox>(dlg, 1003)->setCurrentIndex(1);
              inches = Texts(dlg, {2001, 2002, 2003, 2004, 2005, 2006});
              rowInch << sizes->topLevelItem(0)->text(1);
              // 3 inches is 76.2 mm, stored as 762 tenths.
              Type(width, "3");
              Leave(dlg, width);
              widthAfter3 = width->text();
              // The spaces around the name are trimmed before the save, and 2007 appends the size
              // as a new row.
              Type(ById<QLineEdit>(dlg, 2000), " Card ");
              Click(dlg, 2007);
              rows = sizes->topLevelItemCount();
              // Button 2 closes; the chosen unit and added, 1 after the append, are written back
              // with the list.
              Click(dlg, 2);
            }),
            COMMUI_OK);
  EXPECT_EQ(mm, QStringList({"A4", "210.0", "297.0", "55.0", "70.0", "2540.0", "2540.0"}));
  EXPECT_EQ(rowMm, QStringList({"Letter", "215.9 x 279.4"}));
  EXPECT_EQ(widthAfter30, "55.0");
  EXPECT_EQ(inches, QStringList({"2.17", "11.69", "2.17", "2.76", "100.00", "100.00"}));
  EXPECT_EQ(rowInch, QStringList({"8.50 x 11.00"}));
  EXPECT_EQ(widthAfter3, "3.00");
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(unit, 1);
  EXPECT_EQ(added, 1);
  ASSERT_EQ(list.count, 2);
  EXPECT_TRUE(SameBytes(&list.entries[0], &before.entries[0], sizeof(CSTM_SIZE_INFO)));
  // The saved record keeps the length 2970 of the size shown and zero bytes after its name.
  CSTM_SIZE_INFO expected = Size("Card", 762, 2970);
  EXPECT_TRUE(SameBytes(&list.entries[1], &expected, sizeof expected));
  EXPECT_TRUE(SameBytes(&list.entries[2], &before.entries[2], sizeof(CSTM_SIZE_INFO) * 48));
}

// The size shown first is not held to the limits; a save is.
TEST(CustomSize, ACurrentSizeBeyondTheLimits) {
  CSTM_SIZE_LIST list = SizeList({});
  int32_t unit = 0, added = 0;
  CSTM_SIZE_INFO huge = Size("Banner", 30000, 300);
  std::memset(huge.name + 6, 'Z', sizeof huge.name - 6);  // and no terminator
  QStringList shown;
  ASSERT_EQ(RunSize(list, unit, added,
                    [&](QWidget* dlg) {
                      // The size shown is not clamped: 30000 appears as 3000.0 and 300 as 30.0,
                      // and the name is read to the end of its 36-byte field.
                      shown = Texts(dlg, {2000, 2001, 2002});
                      ById<QLineEdit>(dlg, 2000)->setText("Banner");
                      Click(dlg, 2007);
                      Click(dlg, 2);
                    },
                    nullptr, 1033, huge),
            COMMUI_OK);
  EXPECT_EQ(shown, QStringList({"Banner" + QString(30, u'Z'), "3000.0", "30.0"}));
  ASSERT_EQ(list.count, 1);
  // The save clamps the width to 25400 and the length to 700, and stores the name set just before
  // it.
  CSTM_SIZE_INFO expected = Size("Banner", 25400, 700);
  EXPECT_TRUE(SameBytes(&list.entries[0], &expected, sizeof expected));
  EXPECT_EQ(added, 1);
}

TEST(CustomSize, SavingOverNamesAndFullLists) {
  std::vector<CSTM_SIZE_INFO> full;
  // S3 is in use (4), to show that an overwrite keeps that value.
  for (int i = 0; i < 50; ++i) full.push_back(Size(("S" + std::to_string(i)).c_str(), 1000 + i, 1000, i == 3 ? 4 : 0));
  // An overwrite never counts as an addition, so added comes back 0 in every case here; 108, 103,
  // 102 and 109 refuse the save as in the gamma dialog, and 101 asks before replacing an existing
  // name, matched without case.
  struct Case {
    const char* what;
    std::vector<CSTM_SIZE_INFO> entries;
    int row;  // clicked before saving, -1 for none
    std::string typed;
    std::vector<int> answers, messages;
    int32_t count, added;
    int changed;  // index of the entry the save wrote, -1 for none
    int32_t width;  // its width then
  } cases[] = {
      {"the selected row's own name still asks", {Size("Card", 900, 1300)}, 0, "", {6}, {101}, 1, 0, 0, 900},
      {"an existing name, No", {Size("Card", 900, 1300)}, -1, "CARD", {7}, {101}, 1, 0, -1, 0},
      {"a new name when 50 exist", full, -1, "New", {1}, {108}, 50, 0, -1, 0},
      {"overwriting one of 50 keeps its in-use value", full, -1, "s3", {6}, {101}, 50, 0, 3, 2100},
      {"reserved", {}, -1, "A4", {1}, {103}, 0, 0, -1, 0},
      {"empty", {}, -1, "  ", {1}, {102}, 0, 0, -1, 0},
      {"too long", {}, -1, std::string(33, 'L'), {1}, {109}, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSTM_SIZE_LIST list = SizeList(c.entries);
    const CSTM_SIZE_LIST before = list;
    int32_t unit = 0, added = 0x55;
    char a4[] = "A4";
    char* names[] = {a4};
    CSTM_NAME_LIST reserved{1, names};
    std::vector<int> messages;
    ASSERT_EQ(RunSize(list, unit, added,
                      [&](QWidget* dlg) {
                        auto* sizes = ById<QTreeWidget>(dlg, 1001);
                        // Selecting a row loads its name into the name field, so an empty typed
                        // string saves under that row's name.
                        if (c.row >= 0) sizes->setCurrentItem(sizes->topLevelItem(c.row));
                        if (!c.typed.empty()) ById<QLineEdit>(dlg, 2000)->setText(QString::fromStdString(c.typed));
                        for (int a : c.answers) AnswerMessage(a, &messages);
                        Click(dlg, 2007);
                        Click(dlg, 2);
                      },
                      &reserved),
              COMMUI_OK);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(list.count, c.count);
    EXPECT_EQ(added, c.added);
    // Every entry but the one written keeps its bytes; the written one keeps its inUse and takes
    // the width in the dialog, 2100 from A4 or 900 from the selected row.
    for (int i = 0; i < 50; ++i) {
      if (i == c.changed) {
        EXPECT_EQ(list.entries[i].width, c.width);
        EXPECT_EQ(list.entries[i].inUse, before.entries[i].inUse);
      } else {
        EXPECT_TRUE(SameBytes(&list.entries[i], &before.entries[i], sizeof(CSTM_SIZE_INFO))) << i;
      }
    }
  }
}

// Deleting the last of three selects the new last row and loads its name; deleting the only row
// leaves none selected, disables Delete and leaves the name field as it was. A size in use gets
// message 105, not the gamma dialog's 100.
TEST(CustomSize, DeletingRows) {
  struct Case {
    const char* what;
    std::vector<CSTM_SIZE_INFO> entries;
    int row;
    std::vector<int> answers, messages;
    int32_t count;
    int selectedAfter;
    bool deleteEnabled;
    QString nameAfter;
  } cases[] = {
      {"the last row selects the new last", {Size("A", 1000, 1000), Size("B", 1100, 1000), Size("C", 1200, 1000)}, 2,
       {1}, {106}, 2, 1, true, "B"},
      {"the only row leaves none and disables Delete", {Size("A", 1000, 1000)}, 0, {1}, {106}, 0, -1, false, "A"},
      {"in use", {Size("A", 1000, 1000, 1)}, 0, {1}, {105}, 1, 0, true, "A"},
      {"cancelled", {Size("A", 1000, 1000)}, 0, {2}, {106}, 1, 0, true, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSTM_SIZE_LIST list = SizeList(c.entries);
    int32_t unit = 0, added = 0x55;
    std::vector<int> messages;
    int selected = -2;
    bool enabled = false;
    QString name;
    ASSERT_EQ(RunSize(list, unit, added, [&](QWidget* dlg) {
                auto* sizes = ById<QTreeWidget>(dlg, 1001);
                sizes->setCurrentItem(sizes->topLevelItem(c.row));
                for (int a : c.answers) AnswerMessage(a, &messages);
                Click(dlg, 2008);
                QTreeWidgetItem* current = sizes->currentItem();
                // A current item counts only when it is also selected, since a QTreeWidget can
                // keep a current item with nothing selected.
                selected = current && current->isSelected() ? sizes->indexOfTopLevelItem(current) : -1;
                enabled = ById<QPushButton>(dlg, 2008)->isEnabled();
                name = ById<QLineEdit>(dlg, 2000)->text();
                Escape(dlg);  // Esc closes as Close does
              }),
              COMMUI_OK);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(list.count, c.count);
    EXPECT_EQ(selected, c.selectedAfter);
    EXPECT_EQ(enabled, c.deleteEnabled);
    EXPECT_EQ(name, c.nameAfter);
    // Closing writes added back as 0 even after a delete, over the 0x55 put there.
    EXPECT_EQ(added, 0);
  }
}

// Switching the unit and closing returns unit 1 and added 0 and leaves the list untouched.
TEST(CustomSize, ClosingWithoutSavingReturnsTheUnit) {
  CSTM_SIZE_LIST list = SizeList({Size("A", 1000, 1000)});
  const CSTM_SIZE_LIST before = list;
  int32_t unit = 0, added = 0x55;
  ASSERT_EQ(RunSize(list, unit, added, [&](QWidget* dlg) {
              ById<QComboBox>(dlg, 1003)->setCurrentIndex(1);
              Click(dlg, 2);
            }),
            COMMUI_OK);
  EXPECT_EQ(unit, 1);
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(SameBytes(&list, &before, sizeof list));
}

// ---------------------------------------------------------------- orientation

TEST(AutomaticRotation, ListingPreselectionAndAnswers) {
  // The drop-down lists the offered languages by name in the order given, skipping ids without a
  // row such as 1043. The preselection is the orientation default of language when it is offered:
  // Russian and Korean start from English, German from 1031. OK returns the chosen id, or 0 with
  // nothing preselected; Cancel returns that default whatever was chosen.
  struct Case {
    const char* what;
    std::vector<int32_t> offered;
    int32_t language;
    int choose;   // drop-down position chosen before OK, -1 to keep
    bool ok;      // OK or Cancel
    QStringList listed;
    int preselected;
    int32_t result;
  } cases[] = {
      {"Japanese preselected, OK", {1033, 1041, 2052}, 1041, -1, true,
       {"English", "Japanese", "Simplified Chinese"}, 1, 1041},
      {"Russian preselects English", {1049, 1033}, 1049, -1, true, {"Russian", "English"}, 1, 1033},
      {"Dutch is not listed and takes no place", {1043, 1041, 1031}, 0x0407, -1, true, {"Japanese", "German"}, 1,
       1031},
      {"choosing another", {1033, 1041, 2052}, 1041, 2, true, {"English", "Japanese", "Simplified Chinese"}, 1, 2052},
      {"Cancel gives the normalised language", {1042, 1033}, 1042, 0, false, {"Korean", "English"}, 1, 1033},
      {"not offered: nothing preselected, OK gives 0", {1041}, 1036, -1, true, {"Japanese"}, -1, 0},
      {"a Chinese language starts from English", {2052, 1028, 1033}, 0x0404, -1, true,
       {"Simplified Chinese", "Traditional Chinese", "English"}, 2, 1033},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t language = c.language;
    QStringList listed;
    int preselected = -2;
    WhenShown("CCommUIAutoRotateDlg", [&](QWidget* dlg) {
      auto* combo = ById<QComboBox>(dlg, 2019);
      for (int i = 0; i < combo->count(); ++i) listed << combo->itemText(i);
      preselected = combo->currentIndex();
      if (c.choose >= 0) combo->setCurrentIndex(c.choose);
      Click(dlg, c.ok ? 1 : 2);
    });
    // The last argument is the dialog's language, English here; the offered count comes from the
    // vector.
    ASSERT_EQ(CommUIAutomaticRotationWithLangID(1, &language, int32_t(c.offered.size()), c.offered.data(), 1033),
              COMMUI_OK);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(preselected, c.preselected);
    EXPECT_EQ(language, c.result);
  }
}

// ---------------------------------------------------------------- every language

namespace {

// Drops each mnemonic & not followed by another: B&lack: becomes Black: and && becomes &.
QString Plain(QString text) {
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return text;
}

// Texts that do not fit their control, measured with the control's font.
std::vector<std::string> Clipped(QWidget* dlg) {
  std::vector<std::string> clipped;
  auto check = [&](QWidget* w, const QString& text, int extra) {
    if (!w->isVisible() || text.isEmpty()) return;
    int need = 0;
    for (const QString& line : Plain(text).split(u'\n'))
      need = std::max(need, w->fontMetrics().horizontalAdvance(line));
    if (need + extra > w->width()) clipped.push_back(QStringLiteral("%1 (%2 > %3)").arg(text).arg(need + extra).arg(w->width()).toStdString());
  };
  for (QLabel* l : dlg->findChildren<QLabel*>()) check(l, l->text(), 0);
  for (QPushButton* b : dlg->findChildren<QPushButton*>()) check(b, b->text(), 8);
  for (QCheckBox* b : dlg->findChildren<QCheckBox*>()) check(b, b->text(), 20);
  for (QGroupBox* g : dlg->findChildren<QGroupBox*>()) check(g, g->title(), 12);
  // Every item of a combo box must fit, not only the current one.
  for (QComboBox* c : dlg->findChildren<QComboBox*>())
    for (int i = 0; i < c->count(); ++i) check(c, c->itemText(i), 24);
  return clipped;
}

}  // namespace

// Each dialog in each of the ten languages: nothing clipped. Screenshots of
// English, German, Japanese and Russian.
TEST(Dialogs, EveryLanguageFits) {
  // Each language drives the gamma dialog, its name dialog and a message box, the size dialog in
  // millimetres and in inches, and the rotation dialog with all eleven languages offered; only the
  // four tags below take screenshots.
  const struct {
    int32_t langId;
    const char* tag;
  } languages[] = {{1033, "eng"}, {7, "deu"},    {1041, "jpn"},  {1049, "rus"},  {10, "esp"},
                   {12, "fra"},   {16, "ita"},   {1046, "ptb"},  {2052, "chs"},  {1028, "cht"}};
  for (const auto& lang : languages) {
    SCOPED_TRACE(lang.tag);
    const std::string tag = lang.tag;
    const bool shoot = tag == "eng" || tag == "deu" || tag == "jpn" || tag == "rus";
    {
      CSTM_GAMMA_LIST list = GammaList({Gamma("Soft", 150, 120, 90, 20, 230)});
      int32_t selection = 0;
      WhenShown("CCommUIGammaDlg", [&](QWidget* dlg) {
        EXPECT_EQ(Clipped(dlg), std::vector<std::string>());
        if (shoot) Screenshot(dlg, "commui_gamma_" + tag);
        WhenShown("CCommUIGammaEntryDlg", [&](QWidget* entry) {
          EXPECT_EQ(Clipped(entry), std::vector<std::string>());
          if (shoot) Screenshot(entry, "commui_gamma_save_as_" + tag);
          WhenShown("CommUIMessage", [&](QWidget* box) {
            if (shoot) Screenshot(box, "commui_message_" + tag);
            Click(box, 1);
          });
          Click(entry, 1);  // empty name: message 102
          // The refused name keeps the name dialog open, so Cancel closes it.
          Click(entry, 2);
        });
        Click(dlg, 2007);
        // Escape on the main dialog leaves the caller's list as it was.
        Escape(dlg);
      });
      ASSERT_EQ(CommUICustomGammaWithLangID(&list, nullptr, &selection, lang.langId), COMMUI_OK);
    }
    {
      CSTM_SIZE_LIST list = SizeList({Size("Letter", 2159, 2794)});
      int32_t unit = 0, added = 0;
      ASSERT_EQ(RunSize(list, unit, added,
                        [&](QWidget* dlg) {
                          EXPECT_EQ(Clipped(dlg), std::vector<std::string>());
                          if (shoot) Screenshot(dlg, "commui_size_" + tag);
                          // Switching to inches rewrites every field and limit, so the fit is
                          // checked again.
                          ById<QComboBox>(dlg, 1003)->setCurrentIndex(1);
                          EXPECT_EQ(Clipped(dlg), std::vector<std::string>());
                          Escape(dlg);
                        },
                        nullptr, lang.langId),
                COMMUI_OK);
    }
    {
      int32_t language = 1041;
      const int32_t offered[] = {1041, 1033, 1031, 1040, 1036, 1034, 1049, 2052, 1028, 1042, 1046};
      WhenShown("CCommUIAutoRotateDlg", [&](QWidget* dlg) {
        EXPECT_EQ(Clipped(dlg), std::vector<std::string>());
        if (shoot) Screenshot(dlg, "commui_rotation_" + tag);
        // Cancel (2) ends the dialog.
        Click(dlg, 2);
      });
      ASSERT_EQ(CommUIAutomaticRotationWithLangID(1, &language, 11, offered, lang.langId), COMMUI_OK);
    }
  }
}
