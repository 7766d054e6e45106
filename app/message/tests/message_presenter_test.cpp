// Composing and presenting messages through the production presenter (over
// a recording sink), the current presenter of the process, and language
// modules that lack strings.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/syserror.h"
#include "res/message_strings.h"
#include "res/resource_module.h"
#include "message/message_presenter.h"
#include "message/message_table.h"

namespace msg {
namespace {

// A string literal must not turn into the add-code flag.
template <typename P>
concept TakesLiteralAsSecond = requires(P& p) { p.ShowMessage(1u, "detail"); };
template <typename P>
concept TakesFlagAsSecond = requires(P& p) { p.ShowMessage(1u, true); };
// The deleted const char* overload makes ShowMessage(1u, "detail") ill-formed instead of a call
// with addCode true; the using-declaration in TableMessagePresenter carries the deletion into the
// derived class.
static_assert(!TakesLiteralAsSecond<MessagePresenter> && !TakesLiteralAsSecond<TableMessagePresenter>);
// The bool convenience overload must stay reachable through both types.
static_assert(TakesFlagAsSecond<MessagePresenter> && TakesFlagAsSecond<TableMessagePresenter>);

// Overrides only Show, so the default ShowCoded forwards every box the presenter shows to here,
// where it is stored and answered with answer.
class RecordingSink : public MessageBoxSink {
 public:
  struct Box {
    std::string text, caption;
    uint32_t style;
    int32_t helpContext;
  };
  int Show(const std::string& text, const std::string& caption, uint32_t style, int32_t helpContext) override {
    boxes.push_back({text, caption, style, helpContext});
    return answer;
  }
  std::vector<Box> boxes;
  int answer = kResultOk;
};

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override { presenter.SetUnknownCodeHook([this] { ++hookCalls; }); }
  // Expects exactly one box; with none it returns an empty box, so the checks that follow fail
  // instead of reading past the vector.
  const RecordingSink::Box& OnlyBox() {
    EXPECT_EQ(sink.boxes.size(), 1u);
    static const RecordingSink::Box kNone{};
    return sink.boxes.empty() ? kNone : sink.boxes.back();
  }

  RecordingSink sink;
  TableMessagePresenter presenter{sink};
  int hookCalls = 0;
};

struct TextCase {
  const char* name;
  uint32_t code;
  const char* detail;
  bool detailFirst;
  bool addCode;
  const char* text;
  uint32_t style;
};

// Styles traced from the table: 0x30 is warning with OK, 0x31 adds OK/Cancel, 0x134 is Yes/No with
// the second button default, 0x35 is Retry/Cancel. Category-six codes past its own rows get the
// 0x60000000 row's text but show the code asked for.
const TextCase kTextCases[] = {
    {"NoDetail", 0x41, "", false, false,
     "Cannot execute, please install the application to local hard drive.", 0x30},
    {"DetailAndCode", 0x57, "/opt/vistel/Manual.pdf", false, true,
     "Failed to open the file. Please install Adobe Reader.\n\n/opt/vistel/Manual.pdf\n\n(Code:00000057)", 0x30},
    {"DetailFirst", 0x3E, "/home/op/Image/a.tif", true, false,
     "/home/op/Image/a.tif\nThe file already exists.\nOverwrite?", 0x31},
    {"DetailFirstAndCode", 0x30, "/mnt/ro/b.tif", true, true,
     "/mnt/ro/b.tif\nThe file is read only.\nDo you save another name?\n\n(Code:00000030)", 0x134},
    {"EmptyDetailFirst", 0x3E, "", true, false, "The file already exists.\nOverwrite?", 0x31},
    {"CodeInLowerCaseHex", 0x4D, "", false, true, "Failed to allocate memory.\n\n(Code:0000004d)", 0x30},
    {"CategorySixOwnRow", 0x6000000A, "", false, false, "Failed to allocate memory.", 0x30},
    {"CategorySixDefault", 0x60000011, "", false, false, "System Error!\n(Unknown error)", 0x30},
    {"CategorySixDefaultShowsAskedCode", 0x6000FFFF, "", false, true,
     "System Error!\n(Unknown error)\n\n(Code:6000ffff)", 0x30},
    {"CategoryOne", 0x10001032, "", false, false, "Failed to write file.", 0x30},
    {"CategoryFour", 0x4000001F, "", false, false, "System Error!\n(Tiff tag error)", 0x30},
    {"CategoryFourLast", 0x40000101, "", false, false, "System Error!\n(Unknown error)", 0x30},
    {"RetryCancel", 0x47, "", false, false, "Error occurred on accessing image file.", 0x35},
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class MessageTextTest : public PresenterTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(MessageTextTest, ShowsTheComposedTextWithTheEntryStyle) {
  const TextCase& c = GetParam();
  // 6 is kResultYes; a known code passes the sink's answer through, even for a box that has no Yes
  // button.
  sink.answer = 6;
  const int result = c.detailFirst ? presenter.ShowMessageDetailFirst(c.code, c.detail, c.addCode)
                                   : presenter.ShowMessage(c.code, c.detail, c.addCode);
  EXPECT_EQ(result, 6);
  const auto& box = OnlyBox();
  EXPECT_EQ(box.text, c.text);
  EXPECT_EQ(box.style, c.style);
  // Every row BuildCategory makes has help context -1.
  EXPECT_EQ(box.helpContext, -1);
  EXPECT_EQ(box.caption, res::StringText(res::kIdsAppTitle));
  EXPECT_FALSE(box.caption.empty());
  EXPECT_EQ(hookCalls, 0);
}

// Names each instance by its case name, so a failure reports which text differs.
INSTANTIATE_TEST_SUITE_P(Texts, MessageTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresenterTest, ReturnsTheButtonPressed) {
  for (int answer : {kResultOk, kResultCancel}) {
    sink.answer = answer;
    // The answer passes through for both buttons of the OK/Cancel box of 0x3E.
    EXPECT_EQ(presenter.ShowMessageDetailFirst(0x3E, "/tmp/a.tif", false), answer);
  }
  sink.answer = kResultOk;
  // The two-argument convenience form shows the message with no detail.
  EXPECT_EQ(presenter.ShowMessage(0x41, false), kResultOk);
  EXPECT_EQ(sink.boxes.back().text, "Cannot execute, please install the application to local hard drive.");
}

TEST_F(PresenterTest, UnknownCodeShowsTheTableErrorWithBothCodes) {
  // Covers the empty categories 2, 3 and 5, the absent categories 8 and 15, the gaps 0x2A and
  // 0x40000021, 0x86 past category 0's last row, 0x70000000 below category 7's rows, and code 0,
  // which the terminating row never matches.
  const uint32_t kUnknown[] = {0x20000001, 0x30000000, 0x50000005, 0x70000000, 0x80000001,
                               0xF0000000, 0x0000002A, 0x00000086, 0x00000000, 0x40000021};
  for (uint32_t code : kUnknown) {
    sink.boxes.clear();
    hookCalls = 0;
    sink.answer = kResultOk;
    // The detail and the add-code flag are ignored; the asked code is always shown.
    EXPECT_EQ(presenter.ShowMessage(code, "ignored detail", true), kResultUnknownCode) << std::hex << code;
    const auto& box = OnlyBox();
    EXPECT_EQ(box.text, "System Error!(Message Table)\n(Code:0000001c)\n" + CodeText(code));
    EXPECT_EQ(box.style, 0u);
    EXPECT_EQ(hookCalls, 1);
  }
  // Detail-first placement makes no difference for an unknown code.
  EXPECT_EQ(presenter.ShowMessageDetailFirst(0x70000000, "", false), kResultUnknownCode);
  EXPECT_EQ(sink.boxes.back().text, "System Error!(Message Table)\n(Code:0000001c)\n(Code:70000000)");
}

TEST_F(PresenterTest, UnknownCodeWithoutHookStillAnswersMinusOne) {
  // An empty hook is skipped and a throwing one is caught; either way the box is shown and -1
  // returned.
  presenter.SetUnknownCodeHook({});
  EXPECT_EQ(presenter.ShowMessage(0x80000000, false), kResultUnknownCode);
  presenter.SetUnknownCodeHook([] { throw 1; });
  EXPECT_EQ(presenter.ShowMessage(0x80000000, false), kResultUnknownCode);
  EXPECT_EQ(sink.boxes.size(), 2u);
}

TEST_F(PresenterTest, ShowSystemErrorGivesTheSystemTextAsDetailOfCodeThree) {
  sink.answer = kResultOk;
  EXPECT_EQ(presenter.ShowSystemError(ENOENT), kResultOk);
  const std::string systemText = platform::SystemErrorText(ENOENT);
  // Guards against an empty system text, which would reduce the expected detail to bare
  // separators.
  ASSERT_FALSE(systemText.empty());
  const auto& box = OnlyBox();
  // Message of code 0x03, blank line, system text, then the code, since ShowSystemError always
  // adds it.
  EXPECT_EQ(box.text, "System Error!\n(Unknown error)\n\n" + systemText + "\n\n(Code:00000003)");
  EXPECT_EQ(box.style, 0x30u);
}

TEST_F(PresenterTest, SystemErrorBoxIsPlainWarningWithTitleOrDefault) {
  const struct {
    const char* title;
    const char* caption;
  } kCases[] = {{"Vistel", "Vistel"}, {"", "Windows Sytem Error"}};
  for (const auto& c : kCases) {
    sink.boxes.clear();
    sink.answer = kResultOk;
    EXPECT_EQ(presenter.SystemErrorBox(EACCES, c.title), kResultOk);
    const auto& box = OnlyBox();
    EXPECT_EQ(box.text, platform::SystemErrorText(EACCES));
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.style, 0x30u);
  }
  // The one-argument overload uses the default title.
  EXPECT_EQ(presenter.SystemErrorBox(EACCES), kResultOk);
  EXPECT_EQ(sink.boxes.back().caption, "Windows Sytem Error");
}

TEST_F(PresenterTest, SinkThatThrowsCountsAsDeclined) {
  class ThrowingSink : public MessageBoxSink {
    int Show(const std::string&, const std::string&, uint32_t, int32_t) override { throw 1; }
  } throwing;
  TableMessagePresenter p(throwing);
  // A throwing sink is answered as declined from each entry's style: 0x30 gives OK, 0x31 Cancel,
  // 0x34 No.
  EXPECT_EQ(p.ShowMessage(0x41, false), kResultOk);
  EXPECT_EQ(p.ShowMessage(0x3E, false), kResultCancel);
  EXPECT_EQ(p.ShowMessage(0x24, false), kResultNo);
}

TEST(CurrentPresenter, InstalledPresenterReceivesMessagesAndScopeRestores) {
  RecordingSink outer, inner;
  TableMessagePresenter outerPresenter(outer), innerPresenter(inner);
  SetMessagePresenter(&outerPresenter);
  {
    ScopedMessagePresenter scope(innerPresenter);
    // Messages() reaches the innermost installed presenter; once the scope ends, the outer one
    // gets the next message.
    Messages().ShowMessage(0x41, false);
  }
  Messages().ShowMessage(0x4D, false);
  // Cleared so the global does not keep pointing at outerPresenter after this test returns.
  SetMessagePresenter(nullptr);
  ASSERT_EQ(inner.boxes.size(), 1u);
  EXPECT_EQ(inner.boxes[0].text, "Cannot execute, please install the application to local hard drive.");
  ASSERT_EQ(outer.boxes.size(), 1u);
  EXPECT_EQ(outer.boxes[0].text, "Failed to allocate memory.");
}

TEST(CurrentPresenter, FallbackWritesToStandardErrorAndDeclines) {
  SetMessagePresenter(nullptr);
  // Answers traced through DeclineResult: 0x29 (OK/Cancel, second default) gives Cancel, 0x30
  // (Yes/No) No, 0x47 (Retry/Cancel) Cancel; the unknown 0x90000000 is shown as a plain OK box but
  // still answers -1.
  const struct {
    uint32_t code;
    int result;
  } kCases[] = {{0x41, kResultOk}, {0x3E, kResultCancel}, {0x29, kResultCancel}, {0x24, kResultNo},
                {0x30, kResultNo}, {0x47, kResultCancel}, {0x90000000, kResultUnknownCode}};
  for (const auto& c : kCases) {
    testing::internal::CaptureStderr();
    const int result = Messages().ShowMessage(c.code, false);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result) << std::hex << c.code;
    // The fall-back writes the caption and then the composed text, so the composed text must
    // appear in what was written.
    EXPECT_NE(written.find(ComposeMessage(c.code, "", DetailPlacement::kAfterMessage, false).text), std::string::npos)
        << written;
  }
}

// A language module with only a few strings: the message strings it lacks
// are not borrowed from English.
constexpr VistelResString kPartialStrings[] = {
    {res::kIdsAppTitle, "Vexo Betrachter"},
    {*res::MessageStringId(0x57), "Die Datei kann nicht ge\xC3\xB6" "ffnet werden."},
};
// Holds only the table-error string, so an unknown code takes the module's text for it.
constexpr VistelResString kWithTableError[] = {
    {*res::MessageStringId(kMsgTableError), "Systemfehler (Meldungstabelle)"},
};
// A resource table holding only the given strings.
constexpr VistelResTable Table(const VistelResString* strings, uint32_t count) {
  return {VISTEL_RES_MAGIC, VISTEL_RES_ABI_VERSION, 0x0407, "Test", strings, count, nullptr, 0, nullptr, 0};
}
// The partial module lacks the strings of 0x1C and 0x3E, which the tests below rely on.
constexpr VistelResTable kPartialTable = Table(kPartialStrings, std::size(kPartialStrings));
constexpr VistelResTable kTableErrorTable = Table(kWithTableError, std::size(kWithTableError));

class LanguageModuleTest : public PresenterTest {
 protected:
  void Use(const VistelResTable& table) { res::SetCurrentResources(res::MakeTableModule(table)); }
  // Clears the module set by Use, so the next test does not read its strings.
  void TearDown() override { res::SetCurrentResources(nullptr); }
};

TEST_F(LanguageModuleTest, UsesTheModulesStringsAndCaption) {
  Use(kPartialTable);
  // Both the message and the caption come from the module.
  presenter.ShowMessage(0x57, "/opt/a.pdf", true);
  const auto& box = OnlyBox();
  EXPECT_EQ(box.text, "Die Datei kann nicht ge\xC3\xB6" "ffnet werden.\n\n/opt/a.pdf\n\n(Code:00000057)");
  EXPECT_EQ(box.caption, "Vexo Betrachter");
}

TEST_F(LanguageModuleTest, MissingStringGivesTheReadErrorWithTheCode) {
  Use(kPartialTable);
  sink.answer = kResultCancel;
  // The sink's Cancel still passes through: the code is known, only its string is missing.
  EXPECT_EQ(presenter.ShowMessageDetailFirst(0x3E, "/tmp/a.tif", true), kResultCancel);
  const auto& box = OnlyBox();
  // The detail is dropped and the code appended after the read-error text, although the call asked
  // for the detail first.
  EXPECT_EQ(box.text, "Message File Read Error\n(Code:ffffffff)\n\n(Code:0000003e)");
  EXPECT_EQ(box.style, 0x31u);  // still the entry's buttons
  EXPECT_EQ(hookCalls, 0);
}

TEST_F(LanguageModuleTest, UnknownCodeUsesTheModulesTableErrorOrTheBuiltInText) {
  const struct {
    const VistelResTable* table;
    const char* first;
  } kCases[] = {{&kPartialTable, "System Error (Message TBL)"}, {&kTableErrorTable, "Systemfehler (Meldungstabelle)"}};
  for (const auto& c : kCases) {
    Use(*c.table);
    sink.boxes.clear();
    EXPECT_EQ(presenter.ShowMessage(0x50000001, false), kResultUnknownCode);
    EXPECT_EQ(OnlyBox().text, std::string(c.first) + "\n(Code:0000001c)\n(Code:50000001)");
  }
}

}  // namespace
}  // namespace msg
