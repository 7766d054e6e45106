// The fault-injecting recognition engine (see fake_ocrmng.h). Built twice:
// complete, and without IDRSetCharClass (FAKE_OCRMNG_INCOMPLETE) for the
// test of an engine that lacks one of its functions.
#include "fake_ocrmng.h"

#include <cstring>
#include <vector>

// The exports need default visibility so that they can be found by name when the library loads
// this engine at run time.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One process-wide record: scripted chooses between the test's script and answers derived from the
// image, log gathers what was asked, and image keeps a copy of the last DIB handed over.
struct Fake {
  bool scripted = false;
  FakeIdrScript script{};
  FakeIdrLog log{};
  std::vector<uint8_t> image;
};

// The function-local static is built on first use, so calls made before any configuration see a
// zeroed script and log.
Fake& State() {
  static Fake f;
  return f;
}

// Calls are always counted, but only the first 64 are kept in order; later ones raise the counters
// without growing orderCount.
void Called(FakeIdrFunction fn) {
  FakeIdrLog& log = State().log;
  ++log.calls[fn];
  if (log.orderCount < 64) log.order[log.orderCount++] = fn;
}

// DIB fields are little-endian, so the value is put together byte by byte whatever the host's byte
// order.
uint32_t Get32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// The default answer of IDRColor_RotateImageAuto: from the image bytes.
uint32_t ImageHash() {
  // Each image byte is folded in by xor and then a multiply; with no image the starting value
  // itself is the result.
  uint32_t h = 2166136261u;
  for (uint8_t b : State().image) h = (h ^ b) * 16777619u;
  return h;
}

}  // namespace

FAKE_EXPORT void FakeIdrConfigure(const FakeIdrScript* script) {
  // A null script clears the script to zeros and switches back to image-derived answers; the log
  // is left alone.
  State().scripted = script != nullptr;
  State().script = script != nullptr ? *script : FakeIdrScript{};
}

FAKE_EXPORT void FakeIdrGetLog(FakeIdrLog* log) {
  if (log != nullptr) *log = State().log;
}

FAKE_EXPORT void FakeIdrResetLog(void) {
  // The stored image is cleared with the log, so FakeIdrLastImage returns null until the next
  // IDRSetOriginalImage.
  State().log = FakeIdrLog{};
  State().image.clear();
}

FAKE_EXPORT const uint8_t* FakeIdrLastImage(size_t* bytes) {
  if (bytes != nullptr) *bytes = State().image.size();
  return State().image.empty() ? nullptr : State().image.data();
}

FAKE_EXPORT int32_t IDRSetOCRPath(const char* directory) {
  Called(kFakeSetOcrPath);
  // Copying at most size - 1 bytes leaves the last byte of ocrPath untouched; the log starts
  // zeroed, so the string stays terminated.
  std::strncpy(State().log.ocrPath, directory != nullptr ? directory : "", sizeof State().log.ocrPath - 1);
  return State().script.setOcrPath;
}

FAKE_EXPORT int32_t IDRGetProcMode(void* mode) {
  Called(kFakeGetProcMode);
  // A 64-byte record whose fourth DWORD is on, as an engine's default.
  uint32_t record[16] = {64, 100, 30, 1};
  if (mode != nullptr) std::memcpy(mode, record, sizeof record);
  return 0;
}

FAKE_EXPORT int32_t IDRSetProcMode(const void* mode) {
  Called(kFakeSetProcMode);
  // Only the first 16 bytes, the size of modeWritten, are kept from the caller's record.
  if (mode != nullptr) std::memcpy(State().log.modeWritten, mode, sizeof State().log.modeWritten);
  return 0;
}

FAKE_EXPORT int32_t IDRSetLocale(uint32_t lcid) {
  Called(kFakeSetLocale);
  State().log.locale = lcid;
  return State().script.setLocale;
}

FAKE_EXPORT int32_t IDRInitJCharRecog(uint32_t mode) {
  Called(kFakeInitCharRecog);
  State().log.initMode = mode;
  return State().script.initCharRecog;
}

FAKE_EXPORT int32_t IDRInitJPostProc(void) {
  Called(kFakeInitPostProc);
  return State().script.initPostProc;
}

FAKE_EXPORT int32_t IDRSetPostProcMode(uint32_t mode) {
  Called(kFakeSetPostProcMode);
  State().log.postProcMode = mode;
  return 0;
}

FAKE_EXPORT int32_t IDRTerminateJPostProc(void) {
  Called(kFakeTerminatePostProc);
  return State().script.terminatePostProc;
}

FAKE_EXPORT int32_t IDRTerminateJCharRecog(void) {
  Called(kFakeTerminateCharRecog);
  return State().script.terminateCharRecog;
}

FAKE_EXPORT int32_t IDRSetOriginalImage(const void* dib, uint32_t dpiX, uint32_t dpiY) {
  Called(kFakeSetOriginalImage);
  State().log.dpiX = dpiX;
  State().log.dpiY = dpiY;
  State().image.clear();
  if (dib != nullptr) {
    const auto* p = static_cast<const uint8_t*>(dib);
    // Width is read at offset 4, height at 8 and the bit count as a 16-bit value at 14.
    const uint32_t width = Get32(p + 4), bits = p[14] | p[15] << 8;
    const auto height = static_cast<int32_t>(Get32(p + 8));
    // A colour count of 0 at offset 32 means a full palette for 8 bits or fewer and none above; an
    // 8-bit DIB with 0 there gives 256 entries.
    const uint32_t colours = Get32(p + 32) != 0 ? Get32(p + 32) : (bits <= 8 ? 1u << bits : 0u);
    // Rows are rounded up to 4 bytes: 30 pixels at 8 bits give (240 + 31) / 32 * 4 = 32.
    const size_t stride = (size_t{bits} * width + 31) / 32 * 4;
    // A negative height stands for rows stored top-down; widening to 64 bits before negating keeps
    // the most negative 32-bit value from overflowing.
    const size_t rows = static_cast<size_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    // Header size plus palette plus rows: a 30 x 10 8-bit DIB with a 40-byte header gives 40 +
    // 1024 + 320 = 1384 bytes.
    const size_t bytes = Get32(p) + 4 * size_t{colours} + stride * rows;
    State().image.assign(p, p + bytes);
  }
  return State().script.setOriginalImage;
}

FAKE_EXPORT int32_t IDRColor_RotateImageAuto(uint32_t* orientation, uint32_t* confidence, uint32_t, void*) {
  Called(kFakeRotateImageAuto);
  uint32_t code = State().script.orientation;
  int32_t rc = State().script.rotateImageAuto;
  // Without a script, the low three bits of the image hash pick the orientation, and the rest of
  // the hash picks one of the 11 return codes.
  if (!State().scripted) {
    static const int32_t kCodes[] = {0, 0, 0, 3, 4, 256, 1, 512, 65542, 77777, -5};
    const uint32_t h = ImageHash();
    code = h % 8;
    rc = kCodes[(h / 8) % (sizeof kCodes / sizeof kCodes[0])];
  }
  if (orientation != nullptr) *orientation = code;
  // Confidence is a constant 1500 whatever the script says.
  if (confidence != nullptr) *confidence = 1500;
  return rc;
}

FAKE_EXPORT int32_t IDRCheckLocale(uint32_t lcid) {
  Called(kFakeCheckLocale);
  const Fake& f = State();
  // Without a script, only two fixed locale ids are reported as supported.
  if (!f.scripted) return lcid == 1033 || lcid == 1041 ? 1 : 0;
  // At most the 12 entries of the array are searched, even when supportedCount is larger.
  for (uint32_t i = 0; i < f.script.supportedCount && i < 12; ++i)
    if (f.script.supported[i] == lcid) return 1;
  return 0;
}

#ifndef FAKE_OCRMNG_INCOMPLETE
// This function is missing from the build that defines FAKE_OCRMNG_INCOMPLETE, so the library sees
// an engine without it.
FAKE_EXPORT int32_t IDRSetCharClass(uint32_t) {
  Called(kFakeSetCharClass);
  return 0;
}
#endif
