// Message boxes: buttons, default button and results of every style, the
// icons, plain-text display, and what Escape and closing do.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace platform;

// Presses some button of a box the test failed to end, so it cannot hang.
void Unstick(QMessageBox* box, const char* why) {
  // Records the failure first, then clicks the box's first button so that its exec() returns and
  // the test goes on instead of hanging.
  ADD_FAILURE() << why;
  if (!box->buttons().isEmpty()) box->buttons().front()->click();
}

// Calls act with the message box once it shows, from inside its own loop.
void WhenBoxShows(std::function<void(QMessageBox*)> act, int triesLeft = 500) {
  // The first look is posted at once and later ones 10 ms apart, so with 500 tries a box has about
  // five seconds to appear. The timer must be armed before ShowMessageBox, whose exec() blocks,
  // and it then fires inside the box's own event loop.
  QTimer::singleShot(triesLeft == 500 ? 0 : 10, qApp, [act, triesLeft] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The object name set by ShowMessageBox tells its box apart from any other modal widget.
    if (box && box->objectName() == "vistelMessageBox" && box->isVisible()) {
      act(box);
      // A watchdog with the box as its context: if act left the box open, a button is forced two
      // seconds later, and the check is dropped if the box is gone by then.
      QTimer::singleShot(2000, box, [box] {
        if (box->isVisible()) Unstick(box, "the box is still open");
      });
      return;
    }
    // Not shown yet: try again with one try fewer.
    if (triesLeft > 0) return WhenBoxShows(act, triesLeft - 1);
    // Out of tries: a button is pressed on any visible message box, so that a box which never
    // became the active modal widget still closes.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) Unstick(b, "no active message box");
  });
}

// Finds a button by the result ShowMessageBox stored on it; a button without the property reads as
// 0, which no result uses.
QPushButton* ButtonById(QMessageBox* box, int id) {
  for (QPushButton* b : box->findChildren<QPushButton*>())
    if (b->property("ctrlId").toInt() == id) return b;
  return nullptr;
}

// What a shown box offered: the results of its buttons, sorted so that the comparison ignores
// button order, and the default button's result, which stays 0 when no button is default.
struct Shown {
  std::vector<int> ids;  // sorted
  int defaultId = 0;
};

Shown ReadBox(QMessageBox* box) {
  Shown s;
  for (QPushButton* b : box->findChildren<QPushButton*>()) {
    bool ok = false;
    int id = b->property("ctrlId").toInt(&ok);
    // Buttons without the result property are skipped.
    if (!ok) continue;
    s.ids.push_back(id);
    if (b->isDefault()) {
      EXPECT_EQ(s.defaultId, 0) << "two default buttons";
      s.defaultId = id;
    }
  }
  std::sort(s.ids.begin(), s.ids.end());
  return s;
}

// Every button of every style is pressed once, each time in a fresh box, and that button must come
// back as the result.
TEST(MessageBox, EachStyleShowsItsButtonsAndReturnsThePressedOne) {
  struct Case {
    uint32_t style;
    std::vector<int> buttons;
    int defaultId;
  } const cases[] = {
      {kMbOk, {kIdOk}, kIdOk},
      {kMbOkCancel | kMbDefButton2, {kIdOk, kIdCancel}, kIdCancel},
      {kMbAbortRetryIgnore | kMbDefButton3, {kIdAbort, kIdRetry, kIdIgnore}, kIdIgnore},
      {kMbYesNoCancel | kMbDefButton2, {kIdYes, kIdNo, kIdCancel}, kIdNo},
      {kMbYesNo, {kIdYes, kIdNo}, kIdYes},
      {kMbRetryCancel | kMbDefButton3, {kIdRetry, kIdCancel}, kIdRetry},  // no third button: the first
      {0x6, {kIdOk}, kIdOk},                                               // a type we do not know
  };
  for (const auto& c : cases) {
    for (int press : c.buttons) {
      SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style << " press " << std::dec << press);
      Shown shown;
      WhenBoxShows([&](QMessageBox* box) {
        shown = ReadBox(box);
        QPushButton* b = ButtonById(box, press);
        ASSERT_NE(b, nullptr);
        b->click();
      });
      // The lambda armed above runs inside this call, so shown is filled by the time it returns.
      EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", c.style), press);
      std::vector<int> expected = c.buttons;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(shown.ids, expected);
      EXPECT_EQ(shown.defaultId, c.defaultId);
    }
  }
}

TEST(MessageBox, IconTextAndCaption) {
  struct Case {
    uint32_t iconBits;
    QMessageBox::Icon icon;
  } const cases[] = {
      {0, QMessageBox::NoIcon},
      {kMbIconStop, QMessageBox::Critical},
      {kMbIconQuestion, QMessageBox::Question},
      {kMbIconWarning, QMessageBox::Warning},
      {kMbIconInformation, QMessageBox::Information},
  };
  // Markup, an ampersand, a newline and non-ASCII characters come through unchanged only with
  // UTF-8 decoding and plain-text display.
  const std::string text = "Cannot open /home/<b>scans</b>/a&b.tif\nsecond line — ü";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iconBits);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString shownText, shownTitle, labelText;
    // Starts at RichText so that a box without the named label fails the plain-text check.
    Qt::TextFormat labelFormat = Qt::RichText;
    WhenBoxShows([&](QMessageBox* box) {
      icon = box->icon();
      shownText = box->text();
      shownTitle = box->windowTitle();
      if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
        labelText = label->text();
        labelFormat = label->textFormat();
      }
      ButtonById(box, kIdOk)->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, text, "Vistel – Fehler", kMbOk | c.iconBits), kIdOk);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(shownText, QString::fromStdString(text));
    EXPECT_EQ(labelText, QString::fromStdString(text));
    EXPECT_EQ(labelFormat, Qt::PlainText);
    EXPECT_EQ(shownTitle, QString::fromUtf8("Vistel – Fehler"));
  }
}

TEST(MessageBox, EscapeAndClosingGiveCancelOrOkOnly) {
  enum class Way { Escape, Close };
  struct Case {
    uint32_t style;
    Way way;
    int expected;
  } const cases[] = {
      {kMbOk, Way::Escape, kIdOk},
      {kMbOk, Way::Close, kIdOk},
      {kMbOkCancel, Way::Escape, kIdCancel},
      {kMbOkCancel | kMbDefButton1, Way::Close, kIdCancel},
      {kMbYesNoCancel, Way::Escape, kIdCancel},
      {kMbRetryCancel, Way::Close, kIdCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << (c.way == Way::Escape ? " escape" : " close"));
    WhenBoxShows([&](QMessageBox* box) {
      // Escape goes to the focused widget, as a real key press would.
      if (c.way == Way::Escape)
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
      else
        box->close();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", c.style), c.expected);
  }
}

// Two Escapes and a close are tried before the expected button is pressed, and the box must still
// be open after each of them.
TEST(MessageBox, YesNoAndAbortRetryIgnoreCannotBeDismissed) {
  struct Case {
    uint32_t style;
    int press;
  } const cases[] = {
      {kMbYesNo, kIdYes},
      {kMbYesNo | kMbDefButton2, kIdYes},
      {kMbAbortRetryIgnore, kIdRetry},
      {kMbAbortRetryIgnore | kMbDefButton3, kIdIgnore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // These start values fail the checks if the lambda never runs.
    bool openAfterEscape = false, openAfterClose = false, closeHint = true;
    WhenBoxShows([&](QMessageBox* box) {
      closeHint = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
      QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
      QTest::keyClick(box, Qt::Key_Escape);
      // Zero-delay timers let the Escapes, and then the close, be handled before visibility is
      // read.
      QTimer::singleShot(0, box, [&, box] {
        openAfterEscape = box->isVisible();
        box->close();
        QTimer::singleShot(0, box, [&, box] {
          openAfterClose = box->isVisible();
          ButtonById(box, c.press)->click();
        });
      });
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", c.style), c.press);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterClose);
    EXPECT_FALSE(closeHint);
  }
}


// An unattended run opens no box: the default button answers, except Retry,
// which would only ask again; the text goes to standard error.
TEST(MessageBoxUnattended, AnswersWithTheDefaultButtonAndWritesTheText) {
  // Expected answers follow UnattendedAnswer: RetryCancel defaults to Retry and answers Cancel,
  // AbortRetryIgnore with the second default (Retry) answers Abort, and YesNoCancel with the third
  // default answers Cancel.
  struct Case {
    uint32_t style;
    int answer;
  } const cases[] = {
      {kMbOk, kIdOk},
      {kMbYesNo | kMbDefButton2, kIdNo},
      {kMbYesNo, kIdYes},
      {kMbOkCancel | kMbDefButton2, kIdCancel},
      {kMbRetryCancel, kIdCancel},
      {kMbAbortRetryIgnore | kMbDefButton2, kIdAbort},
      {kMbYesNoCancel | kMbDefButton3, kIdCancel},
  };
  SetUnattended(true);
  for (const Case& c : cases) {
    // Standard error is captured for each call, so each case checks its own caption and text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox(nullptr, "Paper jam.\nOpen the cover.", "Scanner", c.style), c.answer) << c.style;
    const std::string err = testing::internal::GetCapturedStderr();
    // The caption appears in brackets, as ShowMessageBox prints it.
    EXPECT_NE(err.find("[Scanner]"), std::string::npos) << err;
    EXPECT_NE(err.find("Paper jam.\nOpen the cover."), std::string::npos) << err;
  }
  // The flag is process-wide, so it is cleared before the attended part and for any test that
  // follows.
  SetUnattended(false);
  EXPECT_FALSE(Unattended());
  // Attended again: the box opens.
  bool shown = false;
  WhenBoxShows([&](QMessageBox* box) {
    shown = true;
    ButtonById(box, kIdOk)->click();
  });
  EXPECT_EQ(ShowMessageBox(nullptr, "t", "c", kMbOk), kIdOk);
  EXPECT_TRUE(shown);
}

}  // namespace
