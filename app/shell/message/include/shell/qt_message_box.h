// The production message box sink: the platform's Qt message box, parented
// to the window the getter names when the box opens; and the choice between
// it and the unattended sink.
#pragma once

#include <functional>
#include <memory>

#include "message/message_presenter.h"

class QWidget;

namespace shell {

class QtMessageBoxSink : public msg::MessageBoxSink {
 public:
  // parent may be empty or answer null: the box then has no parent window.
  explicit QtMessageBoxSink(std::function<QWidget*()> parent = {});

  // The help context is not used: there is no help viewer to open.
  int Show(const std::string& text, const std::string& caption, uint32_t style, int32_t helpContext) override;
  // While platform::Unattended(), as the unattended sink.
  int ShowCoded(uint32_t code, const std::string& text, const std::string& caption, uint32_t style,
                int32_t helpContext) override;

 private:
  std::function<QWidget*()> parent_;
  msg::UnattendedMessageBoxSink unattended_;
};

// The program's sink: the platform's boxes, or, when
// platform::NobodyCanSeeWindows(),
// the unattended sink that writes each message to standard error and
// answers it itself.
std::unique_ptr<msg::MessageBoxSink> MakeMessageBoxSink(std::function<QWidget*()> parent);

}  // namespace shell
