/*
 * Turns the stored rectangle into where the main window opens. A rectangle that IsMaximized
 * reports opens maximized. One whose left or top edge lies beyond the screen moves to 0 on that
 * axis and keeps its size. DefaultRestoredRect and EnlargeToMinimum size a restored or too-small
 * window, taking widths and heights in 64 bits.
 */
#include "shell/frame_placement.h"

#include <algorithm>
#include <cstdint>

namespace shell {

Placement PlaceFrame(const WindowRect& stored, int32_t screenWidth, int32_t screenHeight) noexcept {
  Placement p;
  if (stored.IsMaximized()) {
    p.maximized = true;
    return p;
  }
  p.rect = stored;
  // 64-bit: stored values are read from a file and may be anything.
  if (stored.left > screenWidth) {
    p.rect.left = 0;
    p.rect.right = int32_t(int64_t(stored.right) - stored.left);
  }
  if (stored.top > screenHeight) {
    p.rect.top = 0;
    p.rect.bottom = int32_t(int64_t(stored.bottom) - stored.top);
  }
  return p;
}

WindowRect DefaultRestoredRect(int32_t screenWidth, int32_t screenHeight) noexcept {
  // The size is rounded down to a quarter before taking three of them: 1920 × 1080 gives 1440 ×
  // 810 at 240, 135.
  const int32_t w = std::max<int32_t>(1, screenWidth / 4 * 3), h = std::max<int32_t>(1, screenHeight / 4 * 3);
  const int32_t left = (screenWidth - w) / 2, top = (screenHeight - h) / 2;
  return {left, top, left + w, top + h};
}

WindowRect EnlargeToMinimum(const WindowRect& rect, int32_t minWidth, int32_t minHeight, int32_t screenWidth,
                            int32_t screenHeight) noexcept {
  WindowRect r = rect;
  minWidth = std::min(minWidth, screenWidth);
  minHeight = std::min(minHeight, screenHeight);
  const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
  if (w < minWidth) {
    // The window moves left only when growing would cross the screen's right edge: left 1800 with
    // width 640 becomes 1280.
    if (int64_t(r.left) + minWidth > screenWidth) r.left = std::max<int32_t>(0, screenWidth - minWidth);
    r.right = r.left + minWidth;
  }
  if (h < minHeight) {
    if (int64_t(r.top) + minHeight > screenHeight) r.top = std::max<int32_t>(0, screenHeight - minHeight);
    r.bottom = r.top + minHeight;
  }
  return r;
}

}  // namespace shell
