// The fault-injecting recognition engine of the filter library's tests and
// fuzz build (fake_ocrmng.so, ocrmng.so in the fuzz folder): the thirteen
// functions automatic orientation looks up, answering what a test scripts
// and logging what they were asked, plus the control functions below.
// Without a script every function answers 0 and the orientation and the
// code of IDRColor_RotateImageAuto come from the image's bytes (codes the
// library accepts, fails and has never heard of, orientation codes 0 ... 7),
// which is what the fuzz target runs on.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum FakeIdrFunction {
  kFakeSetOcrPath,
  kFakeGetProcMode,
  kFakeSetProcMode,
  kFakeSetLocale,
  kFakeInitCharRecog,
  kFakeInitPostProc,
  kFakeSetPostProcMode,
  kFakeTerminatePostProc,
  kFakeTerminateCharRecog,
  kFakeSetOriginalImage,
  kFakeRotateImageAuto,
  kFakeCheckLocale,
  kFakeSetCharClass,
  kFakeFunctions
};

struct FakeIdrScript {
  int32_t setOcrPath;
  int32_t setLocale;
  int32_t initCharRecog;
  int32_t initPostProc;
  int32_t terminatePostProc;
  int32_t terminateCharRecog;
  int32_t setOriginalImage;
  int32_t rotateImageAuto;
  uint32_t orientation;        // written by IDRColor_RotateImageAuto
  uint32_t supported[12];      // IDRCheckLocale answers 1 for these
  uint32_t supportedCount;
};

struct FakeIdrLog {
  uint32_t calls[kFakeFunctions];
  uint32_t order[64];          // the functions in the order of their calls (first 64)
  uint32_t orderCount;
  uint32_t locale;             // last IDRSetLocale argument
  uint32_t initMode;           // last IDRInitJCharRecog argument
  uint32_t postProcMode;       // last IDRSetPostProcMode argument
  uint32_t modeWritten[4];     // first four DWORDs of the last IDRSetProcMode record
  char ocrPath[512];           // last IDRSetOCRPath argument
  uint32_t dpiX, dpiY;         // last IDRSetOriginalImage resolution
};

#ifdef __cplusplus
extern "C" {
#endif
// A script for the following calls (null: back to the default answers);
// the log is kept.
__attribute__((visibility("default"))) void FakeIdrConfigure(const struct FakeIdrScript* script);
__attribute__((visibility("default"))) void FakeIdrGetLog(struct FakeIdrLog* log);
__attribute__((visibility("default"))) void FakeIdrResetLog(void);
// A copy of the last DIB handed over (header, palette, rows); null before.
__attribute__((visibility("default"))) const uint8_t* FakeIdrLastImage(size_t* bytes);
#ifdef __cplusplus
}
#endif
