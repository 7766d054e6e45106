// Helpers of the start-up tests: the shared dialog helpers.
#pragma once

#include "testsupport/qt_dialogs.h"

namespace startup_test {

using testsupport::FindById;
using testsupport::FindWindow;
using testsupport::Press;
using testsupport::Screenshot;
using testsupport::WhenModal;

}  // namespace startup_test
