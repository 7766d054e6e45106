// Automatic orientation against the fault-injecting engine
// (fake_engine/fake_ocrmng.so): loading with all thirteen functions, the
// session per locale, the mapping of the engine's codes into the step's
// result, idrError and detectedAngle, the engine error log, the
// orientation image handed over, ImgFltIdrGetLcId and ImgFltIdrTerminate.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "fake_engine/fake_ocrmng.h"
#include "fixtures.h"
#include "platform/paths.h"
#include "testsupport/temp_env.h"
#include "tuning/orientation.h"

namespace imgflt {
namespace {

namespace fs = std::filesystem;
using test::MakeImage;
using test::NothingRecord;
using test::TestImage;

// The fake engine, loaded by the library through its path; the test holds
// its own reference, so the log survives the library's unloading.
class FakeEngine {
 public:
  // Ends any open engine session first, so the library loads the engine again from this path on
  // its next orientation step. It then resolves the fake's four control entries from the test's
  // own handle. If dlopen fails, every pointer stays null and Ready() is false.
  explicit FakeEngine(const char* path = IMGFLT_FAKE_ENGINE) {
    ImgFltIdrTerminate();
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) {
      configure_ = reinterpret_cast<decltype(configure_)>(dlsym(handle_, "FakeIdrConfigure"));
      getLog_ = reinterpret_cast<decltype(getLog_)>(dlsym(handle_, "FakeIdrGetLog"));
      resetLog_ = reinterpret_cast<decltype(resetLog_)>(dlsym(handle_, "FakeIdrResetLog"));
      lastImage_ = reinterpret_cast<decltype(lastImage_)>(dlsym(handle_, "FakeIdrLastImage"));
    }
    // The library name is set even when dlopen failed, so the step under test always tries this
    // path rather than whatever an earlier test left behind.
    orientation::SetEngineLibraryName(path);
    // A value-initialised script plus an empty log give each test the same starting point. Only a
    // FakeEngine that resolved everything may call through the pointers.
    if (Ready()) {
      Script(FakeIdrScript{});
      resetLog_();
    }
  }
  // The order matters. Terminating first lets the session-ending calls reach the fake while it is
  // still configured. The library name is reset next, and the test's handle is closed last so the
  // fake stays mapped until then.
  ~FakeEngine() {
    ImgFltIdrTerminate();
    orientation::SetEngineLibraryName({});
    if (configure_ != nullptr) configure_(nullptr);
    if (handle_ != nullptr) dlclose(handle_);
  }
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  // Script, Log, ResetLog and LastImage call through these pointers without checking them. A test
  // must see Ready() true before relying on them.
  bool Ready() const { return configure_ && getLog_ && resetLog_ && lastImage_; }
  void Script(const FakeIdrScript& s) { configure_(&s); }
  // The log is returned as a copy, a snapshot that later engine calls do not change. Tests
  // therefore call Log() again after every Execute they want to inspect.
  FakeIdrLog Log() const {
    FakeIdrLog log{};
    getLog_(&log);
    return log;
  }
  void ResetLog() { resetLog_(); }
  // Copies the bytes the fake reports for the last image it was handed. The result is an empty
  // vector when the fake returns null.
  std::vector<uint8_t> LastImage() const {
    size_t bytes = 0;
    const uint8_t* p = lastImage_(&bytes);
    return p != nullptr ? std::vector<uint8_t>(p, p + bytes) : std::vector<uint8_t>{};
  }

 private:
  void* handle_ = nullptr;
  void (*configure_)(const FakeIdrScript*) = nullptr;
  void (*getLog_)(FakeIdrLog*) = nullptr;
  void (*resetLog_)() = nullptr;
  const uint8_t* (*lastImage_)(size_t*) = nullptr;
};

// Every other field of the script is zero. orientation is the code the fake reports and rotateCode
// lands in rotateImageAuto. Answer(2, 256), for example, is expected to give detectedAngle 18000
// with idrError 256.
FakeIdrScript Answer(uint32_t orientation, int32_t rotateCode = 0) {
  FakeIdrScript s{};
  s.orientation = orientation;
  s.rotateImageAuto = rotateCode;
  return s;
}

// Locale 1033 is the default. Tests pass 1041 or 1042 to make the library end the open session and
// start a new one for that locale.
HUX_IMG_FILTER_PARAM OrientationRecord(uint32_t lcid = 1033) {
  HUX_IMG_FILTER_PARAM prm = NothingRecord(9);
  prm.autoOrientation = IMG_FLT_ON;
  prm.orientationLcid = lcid;
  return prm;
}

// A white page with a dark block of 14 x 10 pixels at (50, 30).
TestImage MarkedPage(uint8_t bits = 8, uint32_t w = 120, uint32_t h = 80, uint32_t dpi = 200) {
  // The whole buffer is whitened, since this image is made with false as its fourth argument. Only
  // 8- and 24-bit pages get the block, so other depths stay all white.
  TestImage t = MakeImage(w, h, bits, false, dpi);
  std::fill(t.buffer.begin(), t.buffer.end(), uint8_t{255});
  // Rows 30 to 39 and columns 50 to 63 give 10 x 14 = 140 dark pixels. This is the count the
  // orientation-image test expects in the 1-bit DIB.
  for (uint32_t y = 30; y < 40; ++y)
    for (uint32_t x = 50; x < 64; ++x) {
      if (bits == 8) t.Row(y)[x] = 0;
      else if (bits == 24) std::memset(t.Row(y) + 3 * x, 0, 3);
    }
  return t;
}

// prm is in and out. The step writes idrError and detectedAngle back into it, and t.inf receives
// the turned page's size and buffer.
int32_t Execute(TestImage& t, HUX_IMG_FILTER_PARAM& prm) { return HUX_ImgFlt_Execute(&t.inf, &prm); }

// Only a buffer the step allocated (IMG_FLT_MEMAREA_NEW) is freed. Setting the kind back to ORGN
// lets the same TestImage go through Execute again without a double free.
void Release(TestImage& t) {
  if (t.inf.outBuffKind == IMG_FLT_MEMAREA_NEW && t.inf.hOutBuff != nullptr) GlobalFree(t.inf.hOutBuff);
  t.inf.hOutBuff = nullptr;
  t.inf.outBuffKind = IMG_FLT_MEMAREA_ORGN;
}

// The tests expect the engine error log as idrError.csv in the platform's temp folder.
std::string ErrorLogPath() { return platform::JoinPath(platform::TempFolder(), "idrError.csv"); }
std::string ErrorLog() { return testsupport::ReadFile(ErrorLogPath()); }
// remove_all is used because one test leaves a directory at this path. The error_code overload
// keeps a missing log from throwing.
void ClearErrorLog() {
  std::error_code ec;
  fs::remove_all(ErrorLogPath(), ec);
}

// ---- Engine codes ----

TEST(OrientationCodes, ListedCodesMapAsThePartSays) {
  // Every listed code maps to 0. first is reset on each pass, so it shows the code was recorded
  // even though the result is 0.
  ClearErrorLog();
  for (int32_t code : {0, 3, 4, 256, 257, 514, 515, 516, 517, 518, 525, 768, 769}) {
    int32_t first = 0;
    EXPECT_EQ(orientation::MapEngineCode(code, &first), 0) << code;
    EXPECT_EQ(first, code);
  }
  // These five codes are the load failures and map to IMG_FLT_ERR_IDR_LOAD.
  for (int32_t code : {512, 513, 522, 65539, 65542}) {
    int32_t first = 0;
    EXPECT_EQ(orientation::MapEngineCode(code, &first), IMG_FLT_ERR_IDR_LOAD) << code;
    EXPECT_EQ(first, code);
  }
  int32_t first = 0;
  EXPECT_EQ(orientation::MapEngineCode(1, &first), IMG_FLT_ERR_IDR_PAGE);
  EXPECT_EQ(first, 1);
  // Only the first non-zero code is kept.
  EXPECT_EQ(orientation::MapEngineCode(256, &first), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(ErrorLog(), "") << "listed codes are not logged";
}

// -3 still yields IMG_FLT_ERR_IDR_UNLISTED, while first keeps 77 from the earlier call. Both codes
// are appended to the log in call order.
TEST(OrientationCodes, UnlistedCodesAreLoggedAndFailWith29) {
  ClearErrorLog();
  int32_t first = 0;
  EXPECT_EQ(orientation::MapEngineCode(77, &first), IMG_FLT_ERR_IDR_UNLISTED);
  EXPECT_EQ(orientation::MapEngineCode(-3, &first), IMG_FLT_ERR_IDR_UNLISTED);
  EXPECT_EQ(first, 77);
  const std::string log = ErrorLog();
  // Each line is the code, a time stamp and a trailing space before the newline. regex_match needs
  // the whole log to be exactly these two lines, so ClearErrorLog above must run first.
  EXPECT_TRUE(std::regex_match(log, std::regex("Error of IDR = 77, \\d\\d-\\d\\d-\\d{4}_\\d\\d_\\d\\d_\\d\\d \n"
                                               "Error of IDR = -3, \\d\\d-\\d\\d-\\d{4}_\\d\\d_\\d\\d_\\d\\d \n")))
      << log;
}

TEST(OrientationCodes, AnUnwritableLogLetsTheCallGoOn) {
  ClearErrorLog();
  // A directory at the log's path makes opening the log fail. For 12345, which is unlisted, the
  // test then expects 0 rather than IMG_FLT_ERR_IDR_UNLISTED, with first still set.
  fs::create_directory(ErrorLogPath());  // cannot be opened as a file
  int32_t first = 0;
  EXPECT_EQ(orientation::MapEngineCode(12345, &first), 0);
  EXPECT_EQ(first, 12345);
  // The directory is removed so later tests can write the log again.
  ClearErrorLog();
}

// Angles are in hundredths of a degree. Code 1 gives 27000 and code 3 gives 9000.
TEST(OrientationCodes, OrientationCodesBecomeAngles) {
  EXPECT_EQ(orientation::AngleForCode(0), 0);
  EXPECT_EQ(orientation::AngleForCode(1), 27000);
  EXPECT_EQ(orientation::AngleForCode(2), 18000);
  EXPECT_EQ(orientation::AngleForCode(3), 9000);
  // Any code above 3, up to the full 32-bit range, gives 0xFFFF.
  for (uint32_t garbage : {4u, 7u, 0xFFFFu, 0xFFFFFFFFu}) EXPECT_EQ(orientation::AngleForCode(garbage), 0xFFFF);
}

// ---- Through the pipeline ----

TEST(Orientation, TheEnginesAnswerTurnsThePage) {
  FakeEngine fake;
  ASSERT_TRUE(fake.Ready());
  // Codes 1 and 3 are quarter turns, so the 120 x 80 page comes back 80 pixels wide. Code 0 leaves
  // the original buffer in place; every turn gives a new buffer, which Release frees before the
  // next pass.
  for (uint32_t code : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(code);
    fake.Script(Answer(code));
    TestImage t = MarkedPage();
    HUX_IMG_FILTER_PARAM prm = OrientationRecord();
    ASSERT_EQ(Execute(t, prm), 0);
    EXPECT_EQ(prm.detectedAngle, orientation::AngleForCode(code));
    EXPECT_EQ(prm.idrError, 0);
    const bool quarter = code == 1 || code == 3;
    EXPECT_EQ(t.inf.dwWidth, quarter ? 80u : 120u);
    EXPECT_EQ(t.inf.outBuffKind, code == 0 ? IMG_FLT_MEMAREA_ORGN : IMG_FLT_MEMAREA_NEW);
    Release(t);
  }
}

// 256 is a listed code. The step succeeds and still uses the orientation, and idrError reports
// 256.
TEST(Orientation, Code256StillYieldsAnOrientation) {
  FakeEngine fake;
  FakeIdrScript s = Answer(2, 256);
  fake.Script(s);
  TestImage t = MarkedPage();
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  EXPECT_EQ(prm.detectedAngle, 18000);
  EXPECT_EQ(prm.idrError, 256);
  Release(t);
  // The same for the image hand-over.
  s = Answer(3);
  // Here 256 comes from SetOriginalImage instead of RotateImageAuto. Orientation 3 must still give
  // 9000.
  s.setOriginalImage = 256;
  fake.Script(s);
  t = MarkedPage();
  prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  EXPECT_EQ(prm.detectedAngle, 9000);
  EXPECT_EQ(prm.idrError, 256);
  Release(t);
}

// RotateImageAuto returning 1 fails the page. detectedAngle is 0 and the page buffer is untouched.
TEST(Orientation, Code1FailsThePageWith28) {
  FakeEngine fake;
  fake.Script(Answer(2, 1));
  TestImage t = MarkedPage();
  const std::vector<uint8_t> before = t.buffer;
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_IDR_PAGE);
  EXPECT_EQ(prm.idrError, 1);
  EXPECT_EQ(prm.detectedAngle, 0);
  EXPECT_EQ(t.buffer, before);
  // 1 from the image hand-over: the orientation is not asked for.
  FakeIdrScript s = Answer(2);
  // t is reused untouched from the first half. The log is reset so the call count covers only this
  // page.
  s.setOriginalImage = 1;
  fake.Script(s);
  fake.ResetLog();
  prm = OrientationRecord();
  EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_IDR_PAGE);
  EXPECT_EQ(fake.Log().calls[kFakeRotateImageAuto], 0u);
}

// rotAngle is set to 0 explicitly, so any change to the buffer could only come from the detected
// angle.
TEST(Orientation, GarbageCodesAndOrientationSevenNeverTurnThePage) {
  FakeEngine fake;
  fake.Script(Answer(7));
  TestImage t = MarkedPage();
  const std::vector<uint8_t> before = t.buffer;
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  prm.rotAngle = 0;
  ASSERT_EQ(Execute(t, prm), 0);
  // Orientation 7 yields 0xFFFF, and the page keeps its original buffer.
  EXPECT_EQ(prm.detectedAngle, 0xFFFF);
  EXPECT_EQ(t.buffer, before);
  EXPECT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_ORGN);

  // An unlisted engine code: logged, 29.
  fake.Script(Answer(2, 424242));
  // The log is not cleared in this test, so the check searches for the line instead of matching
  // the whole file.
  prm = OrientationRecord();
  EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_IDR_UNLISTED);
  EXPECT_EQ(prm.idrError, 424242);
  EXPECT_NE(ErrorLog().find("Error of IDR = 424242, "), std::string::npos);
  EXPECT_EQ(t.buffer, before);

  // The load codes: 27.
  for (int32_t code : {512, 513, 522, 65539, 65542}) {
    // t was never turned above, so each load code is tried on the same unchanged page.
    fake.Script(Answer(2, code));
    prm = OrientationRecord();
    EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_IDR_LOAD) << code;
    EXPECT_EQ(prm.idrError, code);
  }
}

// 27000 + 9000 = 36000, a full turn. The step hands back the original buffer unchanged with no new
// allocation.
TEST(Orientation, DetectedAngleAddsToRotAngle) {
  FakeEngine fake;
  fake.Script(Answer(3));  // 9000
  TestImage t = MarkedPage();
  const std::vector<uint8_t> before = t.buffer;
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  prm.rotAngle = 27000;
  ASSERT_EQ(Execute(t, prm), 0);
  EXPECT_EQ(prm.detectedAngle, 9000);
  EXPECT_EQ(t.buffer, before) << "27000 + 9000 is a full turn";
  EXPECT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_ORGN);
}

TEST(Orientation, SessionIsKeptForTheSameLocaleAndRestartedForAnother) {
  FakeEngine fake;
  fake.Script(Answer(0));
  // Three pages in locale 1033 share one session. Only SetOriginalImage and RotateImageAuto run
  // once per page.
  for (int page = 0; page < 3; ++page) {
    TestImage t = MarkedPage();
    HUX_IMG_FILTER_PARAM prm = OrientationRecord(1033);
    ASSERT_EQ(Execute(t, prm), 0);
  }
  FakeIdrLog log = fake.Log();
  EXPECT_EQ(log.calls[kFakeSetOcrPath], 1u);
  EXPECT_EQ(log.calls[kFakeSetLocale], 1u);
  EXPECT_EQ(log.calls[kFakeInitCharRecog], 1u);
  EXPECT_EQ(log.calls[kFakeInitPostProc], 1u);
  EXPECT_EQ(log.calls[kFakeTerminatePostProc], 0u);
  EXPECT_EQ(log.calls[kFakeSetOriginalImage], 3u);
  EXPECT_EQ(log.calls[kFakeRotateImageAuto], 3u);
  // SetCharClass is among the functions the engine must export, yet it is never called.
  EXPECT_EQ(log.calls[kFakeSetCharClass], 0u) << "looked up, never called";
  EXPECT_EQ(log.locale, 1033u);
  EXPECT_EQ(log.initMode, 3u);
  EXPECT_EQ(log.postProcMode, 0u);
  EXPECT_EQ(log.modeWritten[0], 64u) << "the record read back";
  EXPECT_EQ(log.modeWritten[3], 0u) << "its fourth DWORD cleared";
  // These are the nine calls that open a session and process its first page. Only the first nine
  // entries of log.order are compared, since later pages append more.
  const std::vector<uint32_t> opening = {kFakeSetOcrPath,     kFakeGetProcMode,  kFakeSetProcMode,
                                         kFakeSetLocale,      kFakeInitCharRecog, kFakeInitPostProc,
                                         kFakeSetPostProcMode, kFakeSetOriginalImage, kFakeRotateImageAuto};
  // The log keeps calls in order in log.order, and orderCount gives how many were recorded.
  EXPECT_EQ(std::vector<uint32_t>(log.order, log.order + opening.size()), opening);
  uint32_t locale = 0;
  // SessionLocale returns true while a session is open and writes its locale.
  EXPECT_TRUE(orientation::SessionLocale(&locale));
  EXPECT_EQ(locale, 1033u);

  // Another locale: the session ends (post-processing first) and starts again.
  fake.ResetLog();
  // After ResetLog the log holds only this page's calls, so orderCount is compared exactly. Any
  // extra call, such as a new SetOcrPath, would fail the match.
  TestImage t = MarkedPage();
  HUX_IMG_FILTER_PARAM prm = OrientationRecord(1041);
  ASSERT_EQ(Execute(t, prm), 0);
  log = fake.Log();
  const std::vector<uint32_t> restart = {kFakeTerminatePostProc, kFakeTerminateCharRecog, kFakeGetProcMode,
                                         kFakeSetProcMode,       kFakeSetLocale,          kFakeInitCharRecog,
                                         kFakeInitPostProc,      kFakeSetPostProcMode,    kFakeSetOriginalImage,
                                         kFakeRotateImageAuto};
  EXPECT_EQ(std::vector<uint32_t>(log.order, log.order + log.orderCount), restart);
  EXPECT_EQ(log.locale, 1041u);
  // A locale change restarts only the session. The engine library is not loaded again.
  EXPECT_EQ(log.calls[kFakeSetOcrPath], 0u) << "the engine stays loaded";
  EXPECT_TRUE(orientation::SessionLocale(&locale));
  EXPECT_EQ(locale, 1041u);
}

TEST(Orientation, AFailedSessionStartIsRetriedOnTheNextPage) {
  FakeEngine fake;
  FakeIdrScript s = Answer(0);
  // 513 from InitCharRecog is a load code. The step returns IMG_FLT_ERR_IDR_LOAD and no session is
  // left open.
  s.initCharRecog = 513;
  fake.Script(s);
  TestImage t = MarkedPage();
  HUX_IMG_FILTER_PARAM prm = OrientationRecord(1042);
  EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_IDR_LOAD);
  EXPECT_EQ(prm.idrError, 513);
  // SessionLocale accepts a null pointer when only the open state is wanted.
  EXPECT_FALSE(orientation::SessionLocale(nullptr));
  // The log was not reset, so InitCharRecog's count of 2 includes the failed attempt.
  s.initCharRecog = 0;
  fake.Script(s);
  prm = OrientationRecord(1042);
  EXPECT_EQ(Execute(t, prm), 0);
  EXPECT_EQ(fake.Log().calls[kFakeInitCharRecog], 2u);
  // A session end that fails: 28, and the next page opens a new one.
  s.terminatePostProc = 1;
  // Going from 1042 to 1033 ends the session first. TerminatePostProc returning 1 fails that page
  // with IMG_FLT_ERR_IDR_PAGE.
  fake.Script(s);
  prm = OrientationRecord(1033);
  EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_IDR_PAGE);
  EXPECT_EQ(prm.idrError, 1);
  s.terminatePostProc = 0;
  fake.Script(s);
  prm = OrientationRecord(1033);
  EXPECT_EQ(Execute(t, prm), 0);
}

// The session opens and the engine stays loaded before the depth is refused. No image reaches the
// engine, and the page is left unchanged.
TEST(Orientation, OneBitPagesAreRefusedWith12AfterTheSessionOpens) {
  FakeEngine fake;
  fake.Script(Answer(2));
  TestImage t = MakeImage(64, 64, 1, false, 300);
  const std::vector<uint8_t> before = t.buffer;
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_UNSUPPORTED);
  EXPECT_EQ(t.buffer, before);
  EXPECT_TRUE(orientation::EngineLoaded());
  EXPECT_TRUE(orientation::SessionLocale(nullptr));
  EXPECT_EQ(fake.Log().calls[kFakeSetOriginalImage], 0u);
}

TEST(Orientation, BlankAndTenByTenPagesGoThrough) {
  FakeEngine fake;
  fake.Script(Answer(1));
  for (uint32_t side : {10u, 200u}) {
    TestImage t = MakeImage(side, side, 24, true, 200);
    // The fill starts at t.prefix, so only pixels are whitened and the bytes before them are kept.
    std::fill(t.buffer.begin() + t.prefix, t.buffer.end(), uint8_t{255});
    HUX_IMG_FILTER_PARAM prm = OrientationRecord();
    ASSERT_EQ(Execute(t, prm), 0) << side;
    EXPECT_EQ(prm.detectedAngle, 27000);
    Release(t);
  }
  // Fewer rows than the dynamic threshold needs: the image cannot be prepared.
  TestImage flat = MakeImage(40, 5, 8, false, 200);
  // A 40 x 5 page has too few rows for the dynamic threshold, so the step returns
  // IMG_FLT_ERR_UNSUPPORTED.
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  EXPECT_EQ(Execute(flat, prm), IMG_FLT_ERR_UNSUPPORTED);
}

// ---- Loading ----

TEST(Orientation, AMissingEngineGives27) {
  // The fake only restores the state at the end of the test. The library name then points to a
  // path that cannot load.
  FakeEngine fake;  // for the clean-up only
  orientation::SetEngineLibraryName("/nonexistent-folder/ocrmng.so");
  TestImage t = MarkedPage();
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  // Both fields start non-zero so the test can show the step clears them even when loading fails.
  prm.idrError = 5;
  prm.detectedAngle = 1234;
  EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_IDR_LOAD);
  EXPECT_EQ(prm.idrError, 0);
  EXPECT_EQ(prm.detectedAngle, 0);
  EXPECT_FALSE(orientation::EngineLoaded());
}

TEST(Orientation, AnEngineWithoutOneOfItsFunctionsIsNotUsed) {
  // The control entries resolve, so Ready() is true, but the library refuses this engine before
  // calling any of its functions.
  FakeEngine fake(IMGFLT_INCOMPLETE_ENGINE);
  ASSERT_TRUE(fake.Ready());
  TestImage t = MarkedPage();
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_IDR_LOAD);
  EXPECT_FALSE(orientation::EngineLoaded());
  EXPECT_EQ(fake.Log().orderCount, 0u) << "nothing is called";
  // ImgFltIdrGetLcId also finds no usable engine and returns 0.
  uint32_t lcids[20];
  EXPECT_EQ(ImgFltIdrGetLcId(lcids), 0);
}

TEST(Orientation, TheEngineLearnsItsFolderAndAFailureUnloadsIt) {
  FakeEngine fake;
  TestImage t = MarkedPage();
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  // SetOcrPath receives the folder that holds the engine library.
  EXPECT_EQ(std::string(fake.Log().ocrPath), fs::path(IMGFLT_FAKE_ENGINE).parent_path().string());
  ImgFltIdrTerminate();
  EXPECT_FALSE(orientation::EngineLoaded());

  FakeIdrScript s = Answer(0);
  // A failing SetOcrPath both fails the page with IMG_FLT_ERR_IDR_LOAD and leaves the engine
  // unloaded.
  s.setOcrPath = 1;
  fake.Script(s);
  prm = OrientationRecord();
  EXPECT_EQ(Execute(t, prm), IMG_FLT_ERR_IDR_LOAD);
  EXPECT_FALSE(orientation::EngineLoaded());
}

TEST(Orientation, TerminateEndsTheSessionAndUnloads) {
  FakeEngine fake;
  TestImage t = MarkedPage();
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  fake.ResetLog();
  EXPECT_EQ(ImgFltIdrTerminate(), 0);
  const FakeIdrLog log = fake.Log();
  // Terminating makes exactly two calls, post-processing first, then character recognition.
  ASSERT_EQ(log.orderCount, 2u);
  EXPECT_EQ(log.order[0], kFakeTerminatePostProc);
  EXPECT_EQ(log.order[1], kFakeTerminateCharRecog);
  EXPECT_FALSE(orientation::EngineLoaded());
  EXPECT_FALSE(orientation::SessionLocale(nullptr));
  EXPECT_EQ(ImgFltIdrTerminate(), 0) << "twice is harmless";
  // The next page loads the engine again and opens a new session.
  fake.ResetLog();
  // After termination the next page loads the engine again and opens a session; the log is reset
  // first so the counts cover only that page.
  prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  EXPECT_EQ(fake.Log().calls[kFakeSetOcrPath], 1u);
  EXPECT_EQ(fake.Log().calls[kFakeInitCharRecog], 1u);
}

TEST(Orientation, GetLcIdListsTheSupportedLocalesInTableOrder) {
  FakeEngine fake;
  FakeIdrScript s{};
  // 9999 is not among the locales the library lists, so only four of these five come back. They
  // arrive in the library's own order, 1041, 1033, 1049, 1028, not in script order.
  const uint32_t supported[] = {1028, 9999, 1033, 1041, 1049};
  std::memcpy(s.supported, supported, sizeof supported);
  s.supportedCount = 5;
  fake.Script(s);
  uint32_t lcids[20];
  // The 0xCD fill shows that entries past the count are written as zeros rather than left alone.
  std::memset(lcids, 0xCD, sizeof lcids);
  ASSERT_EQ(ImgFltIdrGetLcId(lcids), 4);
  EXPECT_EQ(lcids[0], 1041u);
  EXPECT_EQ(lcids[1], 1033u);
  EXPECT_EQ(lcids[2], 1049u);
  EXPECT_EQ(lcids[3], 1028u);
  for (int i = 4; i < 20; ++i) EXPECT_EQ(lcids[i], 0u);
  // CheckLocale is called 11 times for these five scripted locales.
  EXPECT_EQ(fake.Log().calls[kFakeCheckLocale], 11u);
  EXPECT_FALSE(orientation::SessionLocale(nullptr)) << "asking opens no session";
  // A null array gives 0.
  EXPECT_EQ(ImgFltIdrGetLcId(nullptr), 0);
}

TEST(Orientation, GetLcIdWithoutTheEngineIsZeroAndClears) {
  FakeEngine fake;
  orientation::SetEngineLibraryName("/nonexistent-folder/ocrmng.so");
  uint32_t lcids[20];
  std::memset(lcids, 0xCD, sizeof lcids);
  EXPECT_EQ(ImgFltIdrGetLcId(lcids), 0);
  // Without the engine all 20 entries are still zeroed.
  for (uint32_t v : lcids) EXPECT_EQ(v, 0u);
}

// ---- The orientation image ----

struct Dib {
  std::vector<uint8_t> bytes;
  // Reads four bytes as a little-endian 32-bit value.
  uint32_t Get(size_t at) const {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
  }
  uint32_t Width() const { return Get(4); }
  int32_t Height() const { return static_cast<int32_t>(Get(8)); }
  // 1-bit rows are padded to whole 4-byte words. A width of 120 gives (120 + 31) / 32 * 4 = 16
  // bytes.
  uint32_t Stride() const { return (Width() + 31) / 32 * 4; }
  // Pixel of the page's row y (the DIB is bottom-up).
  bool Black(uint32_t x, uint32_t y) const {
    // Pixels start after 48 bytes, the 40-byte header and two 4-byte palette entries. Page row y
    // is stored at row Height - 1 - y.
    const size_t row = 48 + size_t{static_cast<uint32_t>(Height()) - 1 - y} * Stride();
    // The leftmost pixel is the high bit. A set bit is palette entry 1, which is black.
    return (bytes[row + x / 8] >> (7 - x % 8)) & 1;
  }
  size_t BlackCount() const {
    size_t n = 0;
    for (uint32_t y = 0; y < static_cast<uint32_t>(Height()); ++y)
      for (uint32_t x = 0; x < Width(); ++x) n += Black(x, y);
    return n;
  }
};

TEST(OrientationImage, IsABottomUpOneBitDibWithItsResolution) {
  FakeEngine fake;
  TestImage t = MarkedPage(24, 120, 80, 300);
  // The horizontal and vertical resolutions are set apart so the test can check each one in the
  // DIB and in the fake's log.
  t.inf.imgDpiY = 200;
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  const Dib d{fake.LastImage()};
  // 48 bytes of header and palette, plus 80 rows of 16 bytes.
  ASSERT_EQ(d.bytes.size(), 48u + 16u * 80u);
  EXPECT_EQ(d.Get(0), 40u);
  EXPECT_EQ(d.Width(), 120u);
  EXPECT_EQ(d.Height(), 80) << "positive: rows bottom-up";
  EXPECT_EQ(d.bytes[14], 1) << "1 bit";
  // 300 dpi / 0.0254 m per inch is about 11811 pixels per metre, and 200 dpi gives 7874.
  EXPECT_EQ(d.Get(24), 11811u) << "300 dpi in pixels per metre";
  EXPECT_EQ(d.Get(28), 7874u) << "200 dpi in pixels per metre";
  EXPECT_EQ(d.Get(40), 0x00FFFFFFu) << "entry 0 white";
  EXPECT_EQ(d.Get(44), 0u) << "entry 1 black";
  EXPECT_EQ(fake.Log().dpiX, 300u);
  EXPECT_EQ(fake.Log().dpiY, 200u);
  // The dark block of rows 30 ... 39 is black where the page has it.
  EXPECT_TRUE(d.Black(55, 32));
  EXPECT_TRUE(d.Black(62, 38));
  EXPECT_FALSE(d.Black(80, 60));
  // This counts only the 14 x 10 block, since the white page gives no other black.
  EXPECT_EQ(d.BlackCount(), 14u * 10u);
}

TEST(OrientationImage, SpecksGoAndAThreeMillimetreFrameIsWhite) {
  FakeEngine fake;
  TestImage t = MakeImage(300, 200, 8, false, 300);
  std::fill(t.buffer.begin(), t.buffer.end(), uint8_t{255});
  // dot draws an n x n black square with its top-left corner at (x0, y0).
  auto dot = [&](uint32_t x0, uint32_t y0, uint32_t n) {
    for (uint32_t y = y0; y < y0 + n; ++y) std::memset(t.Row(y) + x0, 0, n);
  };
  dot(100, 100, 6);  // at 300 dpi specks up to 6 pixels go
  dot(150, 100, 7);  // this one stays
  dot(2, 2, 20);     // in the 3 mm (35 pixel) frame
  // The frame is 35 pixels, so on this 300-pixel-wide page the right frame starts at 300 - 35 =
  // 265. A square drawn from x = 280 lies wholly inside it.
  dot(280, 90, 15);  // the right edge's frame reaches x = 265
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  const Dib d{fake.LastImage()};
  EXPECT_FALSE(d.Black(102, 102));
  EXPECT_TRUE(d.Black(153, 103));
  // Only the 7 x 7 square survives, giving 49.
  EXPECT_EQ(d.BlackCount(), 49u) << "the frame took the rest";

  // At 200 dpi the speck limit is 4 pixels.
  t = MakeImage(300, 200, 8, false, 200);
  // The same layout at 200 dpi: the 4-pixel square is removed and the 5-pixel one stays, giving
  // 25.
  std::fill(t.buffer.begin(), t.buffer.end(), uint8_t{255});
  dot(100, 100, 4);
  dot(150, 100, 5);
  prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  EXPECT_EQ(Dib{fake.LastImage()}.BlackCount(), 25u);
}

TEST(OrientationImage, PagesOfSeventeenInchesAreCutTo420Millimetres) {
  EXPECT_EQ(orientation::HeightLimit(1699, 100), 1699u) << "16.99 inches stay";
  // 420 mm at 100 dpi is 420 / 25.4 * 100 = 1653.5, rounded to 1654. At 300 dpi it is 4960.6,
  // rounded to 4961.
  EXPECT_EQ(orientation::HeightLimit(1700, 100), 1654u) << "17 inches: 420 mm";
  EXPECT_EQ(orientation::HeightLimit(9000, 300), 4961u);
  // With dpi 0 no limit is applied.
  EXPECT_EQ(orientation::HeightLimit(5000, 0), 5000u);
  FakeEngine fake;
  TestImage t = MakeImage(64, 1800, 8, false, 100);
  std::fill(t.buffer.begin(), t.buffer.end(), uint8_t{255});
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  // Only the image handed to the engine is cut to 1654 rows.
  EXPECT_EQ(Dib{fake.LastImage()}.Height(), 1654);
  EXPECT_EQ(t.inf.dwHeight, 1800u) << "the page itself keeps its height";
}

TEST(OrientationImage, TheDynamicThresholdTuningIsReadForEveryPage) {
  FakeEngine fake;
  // A light grey square on white: black at the default white limit 210,
  // white once [AutoImageOrientation] dthN makes the limit 155.
  TestImage t = MakeImage(200, 120, 8, false, 200);
  // The 10 x 10 square of value 180 is 100 pixels.
  std::fill(t.buffer.begin(), t.buffer.end(), uint8_t{255});
  for (uint32_t y = 50; y < 60; ++y) std::memset(t.Row(y) + 90, 180, 10);
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  EXPECT_EQ(Dib{fake.LastImage()}.BlackCount(), 100u);
  // The tuning file sits in the platform's Windows folder. It is rewritten between pages with no
  // other reset, so the step must read it again on each page.
  const std::string ini = platform::JoinPath(platform::WindowsFolder(), "HuxImgFlt.ini");
  testsupport::WriteFile(ini, "[AutoImageOrientation]\ndthN=100\n");
  prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  EXPECT_EQ(Dib{fake.LastImage()}.BlackCount(), 0u);
  testsupport::WriteFile(ini, "[AutoImageOrientation]\ndthN=-1\n");  // negative: the default
  prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  EXPECT_EQ(Dib{fake.LastImage()}.BlackCount(), 100u);
  // The file is removed so later tests see the default limit.
  fs::remove(ini);
}

TEST(OrientationImage, FourBitAndDibPagesArePrepared) {
  FakeEngine fake;
  fake.Script(Answer(2));
  TestImage t = MakeImage(200, 120, 4, true, 200);
  std::fill(t.buffer.begin() + t.prefix, t.buffer.end(), uint8_t{0xFF});
  // At 4 bits each byte holds two pixels, which gives 10 pixels over each of 10 rows.
  for (uint32_t y = 50; y < 60; ++y) std::memset(t.Row(y) + 40, 0x00, 5);  // pixels 80 ... 89 black
  HUX_IMG_FILTER_PARAM prm = OrientationRecord();
  ASSERT_EQ(Execute(t, prm), 0);
  // The 100 black pixels show the 4-bit DIB page was converted before the hand-over.
  EXPECT_EQ(Dib{fake.LastImage()}.BlackCount(), 100u);
  EXPECT_EQ(prm.detectedAngle, 18000);
  Release(t);
}

}  // namespace
}  // namespace imgflt
