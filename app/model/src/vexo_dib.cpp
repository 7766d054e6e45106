// CVexoDIB: error reporting of the image object.
#include "model/vexo_dib.h"

#include "model/debug_trace.h"
#include "message/message_presenter.h"

static_assert(sizeof(CVexoDIB) == sizeof(CDIB), "CVexoDIB adds no data");

// Errors above 40000 map to 0x60000000 plus the offset with the image trace, and errors from 30001
// to 40000 map to 0x40000000 plus the offset with the file trace. For example, 30005 becomes
// 0x40000005. Anything else is the no-memory or unknown message.
DibErrorMessage CVexoDIB::MapError(int e) noexcept {
  if (e > 40000) return {0x60000000u + uint32_t(e - 40000), kTraceImageError};
  if (e > 30000) return {0x40000000u + uint32_t(e - 30000), kTraceFileError};
  if (IsMemError(e)) return {kMsgNoMemory, kTraceMemError};
  return {kMsgUnknown, kTraceMemError};
}

// The code is returned as well as shown, so callers can branch on the same value the user saw.
uint32_t CVexoDIB::ShowError() noexcept {
  const DibErrorMessage m = MapError(GetErrorInformation());
  model::DebugTrace(m.trace);
  msg::Messages().ShowMessage(m.code, false);
  return m.code;
}

// On failure the object is cleared, so no half-loaded image is left, and 0 is returned.
int CVexoDIB::LoadForDisplay(const std::string& path, int page) noexcept {
  if (LoadDIBObject(path, page)) return 1;
  msg::Messages().ShowMessage(kMsgOpenFailed, false);
  ClearDIBObject();
  return 0;
}
