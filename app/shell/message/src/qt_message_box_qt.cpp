// The message box sink over the platform's Qt message box.
#include "shell/qt_message_box.h"

#include <QGuiApplication>
#include <QString>
#include <utility>

#include "platform/message_box.h"

namespace shell {

QtMessageBoxSink::QtMessageBoxSink(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}

int QtMessageBoxSink::Show(const std::string& text, const std::string& caption, uint32_t style, int32_t) {
  QWidget* parent = parent_ ? parent_() : nullptr;
  return platform::ShowMessageBox(parent, text, caption, style);
}

bool NobodyCanSeeWindows() noexcept {
  try {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
  } catch (...) {
    return false;
  }
}

std::unique_ptr<msg::MessageBoxSink> MakeMessageBoxSink(std::function<QWidget*()> parent) {
  if (NobodyCanSeeWindows()) return std::make_unique<msg::UnattendedMessageBoxSink>();
  return std::make_unique<QtMessageBoxSink>(std::move(parent));
}

}  // namespace shell
