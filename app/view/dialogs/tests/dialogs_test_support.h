// Helpers of the file dialog tests: the shared dialog helpers and small files.
#pragma once

#include <fstream>
#include <string>

#include "testsupport/qt_dialogs.h"

namespace dlgtest {

using testsupport::FindById;
using testsupport::FindWindow;
using testsupport::Press;
using testsupport::Screenshot;
using testsupport::WaitFor;
using testsupport::WhenModal;

inline void Touch(const std::string& path, const std::string& content = "x") {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace dlgtest
