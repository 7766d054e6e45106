// The message box sink over the platform's Qt message box.
#include "shell/qt_message_box.h"

#include <utility>

#include "platform/message_box.h"

namespace shell {

QtMessageBoxSink::QtMessageBoxSink(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}

int QtMessageBoxSink::Show(const std::string& text, const std::string& caption, uint32_t style, int32_t) {
  QWidget* parent = parent_ ? parent_() : nullptr;
  return platform::ShowMessageBox(parent, text, caption, style);
}

int QtMessageBoxSink::ShowCoded(uint32_t code, const std::string& text, const std::string& caption, uint32_t style,
                                int32_t helpContext) {
  // An unattended run answers by the code (the safe answer to a question
  // that risks data) and writes the message to standard error.
  if (platform::Unattended()) return unattended_.ShowCoded(code, text, caption, style, helpContext);
  return Show(text, caption, style, helpContext);
}

std::unique_ptr<msg::MessageBoxSink> MakeMessageBoxSink(std::function<QWidget*()> parent) {
  if (platform::NobodyCanSeeWindows()) return std::make_unique<msg::UnattendedMessageBoxSink>();
  return std::make_unique<QtMessageBoxSink>(std::move(parent));
}

}  // namespace shell
