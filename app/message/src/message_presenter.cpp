// Composing message texts, the current presenter of the process and the
// production presenter over a message box sink.
#include "message/message_presenter.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "platform/syserror.h"
#include "res/resource_module.h"
#include "message/message_table.h"

namespace msg {
namespace {

// Shown in place of a message whose string the current resource module lacks; ComposeMessage
// appends the asked code after a blank line, and drops the detail.
constexpr std::string_view kReadErrorText = "Message File Read Error\n(Code:ffffffff)";
// Used when even the table-error code 0x1C has no string in the current module.
constexpr std::string_view kTableErrorFallback = "System Error (Message TBL)";
constexpr uint32_t kPlainOkStyle = 0;        // no icon, OK
constexpr int32_t kNoHelpContext = 0;
// These results come only from the Abort/Retry/Ignore box; the header declares the other results.
constexpr int kResultAbort = 3, kResultIgnore = 5;

// The answer of a user who declines the box (see Messages()).
int DeclineResult(uint32_t style) noexcept {
  // The low four bits of the style pick the button set. Example: 0x134 (warning, Yes/No, second
  // button default) has type 4 and gives kResultNo; 0x30 has type 0, a plain OK box, and gives
  // kResultOk.
  switch (style & 0xF) {
    case 0x1:  // OK/Cancel
    case 0x3:  // Yes/No/Cancel
    case 0x5:  // Retry/Cancel
      return kResultCancel;
    case 0x2: return kResultAbort;
    case 0x4: return kResultNo;
    default: return kResultOk;
  }
}

// The fall-back before a presenter is installed: texts go to stderr.
class StderrSink final : public MessageBoxSink {
 public:
  // Writes "[caption] text" and answers at once, so code running before a presenter is installed
  // never blocks and never agrees to a question.
  int Show(const std::string& text, const std::string& caption, uint32_t style, int32_t) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return DeclineResult(style);
  }
};

// Built on first use; the sink is declared first, so it is constructed before, and destroyed
// after, the presenter that holds a reference to it.
MessagePresenter& FallbackPresenter() noexcept {
  static StderrSink sink;
  static TableMessagePresenter presenter(sink);
  return presenter;
}

// Null means no presenter is installed, and Messages() then uses the fall-back.
std::atomic<MessagePresenter*> g_current{nullptr};

}  // namespace

int UnattendedAnswer(uint32_t code, uint32_t style) noexcept {
  // The buttons of each box type, in their order on the box.
  static constexpr int kButtons[6][3] = {{kResultOk, 0, 0},         {kResultOk, kResultCancel, 0},
                                         {kResultAbort, kResultRetry, kResultIgnore},
                                         {kResultYes, kResultNo, kResultCancel},
                                         {kResultYes, kResultNo, 0}, {kResultRetry, kResultCancel, 0}};
  const uint32_t type = style & 0xF;
  if (type > 5) return kResultOk;
  const int* buttons = kButtons[type];
  // Bits 8 to 11 of the style give the default button's index, so 0x100 selects the second.
  // Example: 0x131 (OK/Cancel, second default) gives Cancel; code 0x3E with 0x31 defaults to OK,
  // but the code risks data, so the answer becomes Cancel.
  const uint32_t wanted = (style & 0xF00) >> 8;
  // A default past the last button is the first, as on the box.
  int answer = wanted < 3 && buttons[wanted] != 0 ? buttons[wanted] : buttons[0];
  // Example: 0x35 (Retry/Cancel) defaults to Retry and becomes Cancel; an Abort/Retry/Ignore box
  // defaults to Abort, which stands.
  if (answer == kResultRetry || DefaultRisksData(code))
    answer = DeclineResult(style);
  return answer;
}

UnattendedMessageBoxSink::UnattendedMessageBoxSink(std::FILE* out) noexcept : out_(out) {}

int UnattendedMessageBoxSink::Show(const std::string& text, const std::string& caption, uint32_t style,
                                   int32_t helpContext) {
  // A plain box carries no code, so it is logged as code 0, which DefaultRisksData never matches.
  return ShowCoded(0, text, caption, style, helpContext);
}

int UnattendedMessageBoxSink::ShowCoded(uint32_t code, const std::string& text, const std::string& caption,
                                        uint32_t style, int32_t) {
  const int answer = UnattendedAnswer(code, style);
  const char* name = answer == kResultOk       ? "OK"
                     : answer == kResultCancel ? "Cancel"
                     : answer == kResultAbort  ? "Abort"
                     : answer == kResultIgnore ? "Ignore"
                     : answer == kResultYes    ? "Yes"
                     : answer == kResultNo     ? "No"
                                               : "Retry";
  std::FILE* out = out_ != nullptr ? out_ : stderr;
  // One block per box: a head line with what a log reader looks for, then
  // the text as the box would show it.
  std::fprintf(out, "[%s] message %s, answered %s:\n%s\n", caption.c_str(), CodeText(code).c_str(), name,
               text.c_str());
  // Flushed per box, so each block reaches the stream as soon as its box is answered.
  std::fflush(out);
  return answer;
}

std::string CodeText(uint32_t code) noexcept {
  char buffer[24];
  // Eight lower-case hex digits with leading zeros: 0x4D gives "(Code:0000004d)", fifteen
  // characters, well within the buffer.
  std::snprintf(buffer, sizeof buffer, "(Code:%08x)", static_cast<unsigned>(code));
  return buffer;
}

ComposedMessage ComposeMessage(uint32_t code, std::string_view detail, DetailPlacement placement,
                               bool addCode) noexcept {
  ComposedMessage out;
  const MessageEntry* entry = FindMessageEntry(code);
  // An unknown code ignores detail and addCode: the text is the table-error message, or the
  // built-in fall-back, followed by code 0x1C and the asked code on their own lines.
  if (entry == nullptr) {
    const MessageEntry* tableError = FindMessageEntry(kMsgTableError);
    std::optional<std::string> text = tableError ? res::LoadString(tableError->stringId) : std::nullopt;
    out.text = text ? *text : std::string(kTableErrorFallback);
    out.text += "\n" + CodeText(kMsgTableError) + "\n" + CodeText(code);
    out.style = kPlainOkStyle;
    out.helpContext = kNoHelpContext;
    out.known = false;
    return out;
  }

  out.style = entry->style;
  out.helpContext = entry->helpContext;
  out.known = true;
  std::optional<std::string> message = res::LoadString(entry->stringId);
  // A known code whose string is missing keeps its entry's style and help context, so the buttons
  // are unchanged; the code is appended even when addCode is false.
  if (!message) {
    out.text = std::string(kReadErrorText) + "\n\n" + CodeText(code);
    return out;
  }
  // An empty detail adds nothing, not even the separator, in either placement.
  if (detail.empty()) {
    out.text = std::move(*message);
  } else if (placement == DetailPlacement::kAfterMessage) {
    out.text = std::move(*message);
    out.text += "\n\n";
    out.text += detail;
  } else {
    out.text = std::string(detail);
    out.text += "\n";
    out.text += *message;
  }
  // The code comes after everything else, also when the detail was put first.
  if (addCode) out.text += "\n\n" + CodeText(code);
  return out;
}

void SetMessagePresenter(MessagePresenter* presenter) noexcept { g_current.store(presenter); }

MessagePresenter& Messages() noexcept {
  MessagePresenter* current = g_current.load();
  return current != nullptr ? *current : FallbackPresenter();
}

// exchange returns the presenter in place before, so nested scopes unwind in reverse order; the
// destructor restores it even over a SetMessagePresenter call made inside the scope.
ScopedMessagePresenter::ScopedMessagePresenter(MessagePresenter& presenter) noexcept
    : previous_(g_current.exchange(&presenter)) {}

ScopedMessagePresenter::~ScopedMessagePresenter() { g_current.store(previous_); }

TableMessagePresenter::TableMessagePresenter(MessageBoxSink& sink) noexcept : sink_(sink) {}

void TableMessagePresenter::SetUnknownCodeHook(std::function<void()> hook) { unknownCodeHook_ = std::move(hook); }

int TableMessagePresenter::ShowMessage(uint32_t code, std::string_view detail, bool addCode) noexcept {
  return Present(code, detail, DetailPlacement::kAfterMessage, addCode);
}

int TableMessagePresenter::ShowMessageDetailFirst(uint32_t code, std::string_view detail, bool addCode) noexcept {
  return Present(code, detail, DetailPlacement::kBeforeMessage, addCode);
}

int TableMessagePresenter::ShowSystemError(int error) noexcept {
  // Goes through the virtual ShowMessage, so an override of it also sees system errors, as code
  // 0x03 with the code always appended.
  return ShowMessage(kMsgSystemError, platform::SystemErrorText(error), true);
}

int TableMessagePresenter::SystemErrorBox(int error, std::string_view title) noexcept {
  const std::string caption(title.empty() ? kSystemErrorBoxTitle : title);
  // Bypasses the table: the sink gets code 0, nothing is composed and the unknown-code hook is
  // never called.
  return ShowBox(0, platform::SystemErrorText(error), caption, kSystemErrorBoxStyle, kNoHelpContext);
}

int TableMessagePresenter::Present(uint32_t code, std::string_view detail, DetailPlacement placement,
                                   bool addCode) noexcept {
  const ComposedMessage message = ComposeMessage(code, detail, placement, addCode);
  // Every message, known or not, is captioned with the application title of the current resource
  // module.
  const int result =
      ShowBox(code, message.text, res::StringText(res::kIdsAppTitle), message.style, message.helpContext);
  // For an unknown code the box is shown first; its button is then discarded and
  // kResultUnknownCode returned whatever was pressed.
  if (message.known) return result;
  if (unknownCodeHook_) {
    try {
      unknownCodeHook_();
    } catch (...) {
      // The box has been shown; a failing hook must not take the caller down.
    }
  }
  return kResultUnknownCode;
}

int TableMessagePresenter::ShowBox(uint32_t code, const std::string& text, const std::string& caption,
                                   uint32_t style, int32_t helpContext) noexcept {
  try {
    // A sink that throws counts as a declined box: Cancel, No or Abort by the style, as the
    // fall-back would answer.
    return sink_.ShowCoded(code, text, caption, style, helpContext);
  } catch (...) {
    return DeclineResult(style);
  }
}

}  // namespace msg
