// Messages nobody can answer: the answer each question of the table gets,
// the rule on styles alone, and what the unattended sink writes through the
// production presenter.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "message/message_presenter.h"
#include "message/message_table.h"
#include "platform/syserror.h"

namespace msg {
namespace {

// Every row of the table: OK boxes are answered OK; the questions by their
// default button, but never Retry, and never the default that writes over
// or removes files.
TEST(UnattendedAnswer, EveryTableRowGetsItsSafeDefault) {
  struct Expected {
    uint32_t code;
    int answer;
  } questions[] = {
      {0x24, kResultYes},     // "Save another name?": Yes is the default and loses nothing
      {0x29, kResultCancel},  // low disk space, continue?: Cancel is the default
      {0x30, kResultNo},      // read-only file, save another name?: No is the default
      {0x3E, kResultCancel},  // overwrite?: OK would overwrite
      {0x47, kResultCancel},  // retry accessing the file: a retry would ask again for ever
      {0x65, kResultCancel},  // delete the checked pages?: OK would delete
      {0x66, kResultCancel},  // save all changes into the files?: OK would write them
  };
  int rows = 0;
  for (uint32_t category = 0; category < kMessageCategoryCount; ++category) {
    for (const MessageEntry& row : MessageCategory(category)) {
      if (row.code == 0) break;
      ++rows;
      int expected = kResultOk;
      for (const Expected& q : questions)
        if (q.code == row.code) expected = q.answer;
      EXPECT_EQ(UnattendedAnswer(row.code, row.style), expected) << std::hex << row.code;
    }
  }
  EXPECT_GT(rows, 100);
}

TEST(UnattendedAnswer, StylesAloneGiveTheDefaultButtonButNeverRetry) {
  struct Case {
    uint32_t style;
    int answer;
  } cases[] = {
      {0x000, kResultOk},     {0x001, kResultOk},     {0x101, kResultCancel}, {0x003, kResultYes},
      {0x103, kResultNo},     {0x203, kResultCancel}, {0x004, kResultYes},    {0x104, kResultNo},
      {0x005, kResultCancel}, {0x105, kResultCancel}, {0x002, 3 /* Abort */}, {0x102, 3 /* Abort */},
      {0x202, 5 /* Ignore */},
      {0x204, kResultYes},  // a default past the last button is the first, as on the box
      {0x009, kResultOk},   // a type the boxes do not know
  };
  for (const Case& c : cases) EXPECT_EQ(UnattendedAnswer(0, c.style | 0x30), c.answer) << std::hex << c.style;
}

std::string ReadBack(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

TEST(UnattendedSink, WritesTheWholeMessageWithCodeAndAnswerAndNeverWaits) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  UnattendedMessageBoxSink sink(out);
  TableMessagePresenter presenter(sink);

  EXPECT_EQ(presenter.ShowMessageDetailFirst(0x3E, "/data/scan.tif", true), kResultCancel);
  EXPECT_EQ(presenter.ShowMessage(0x41, false), kResultOk);
  EXPECT_EQ(presenter.SystemErrorBox(ENOSPC), kResultOk);
  const std::string text = ReadBack(out);
  std::fclose(out);

  EXPECT_NE(text.find("[Vexo Viewer] message (Code:0000003e), answered Cancel:\n"
                      "/data/scan.tif\nThe file already exists.\nOverwrite?\n\n(Code:0000003e)\n"),
            std::string::npos)
      << text;
  const ComposedMessage wrongDrive = ComposeMessage(0x41, {}, DetailPlacement::kAfterMessage, false);
  EXPECT_NE(text.find("[Vexo Viewer] message (Code:00000041), answered OK:\n" + wrongDrive.text + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("answered OK:\n" + platform::SystemErrorText(ENOSPC)), std::string::npos) << text;
}

}  // namespace
}  // namespace msg
