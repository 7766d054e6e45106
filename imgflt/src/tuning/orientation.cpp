// The recognition engine: loading with its thirteen functions, the session
// of one locale, the mapping of its codes, the orientation step and the
// exports ImgFltIdrGetLcId and ImgFltIdrTerminate.
#include "tuning/orientation.h"

#include <cstring>
#include <memory>
#include <optional>

#include "geometry/geometry.h"
#include "platform/dynlib.h"
#include "tuning/tuning_ini.h"

namespace imgflt::orientation {
namespace {

// The engine's functions as it exports them (stdcall there; the platform's
// lookup drops the decoration).
using SetOcrPathFn = int32_t (*)(const char* directory);
using GetProcModeFn = int32_t (*)(void* mode);
using SetProcModeFn = int32_t (*)(const void* mode);
using SetLocaleFn = int32_t (*)(uint32_t lcid);
using InitCharRecogFn = int32_t (*)(uint32_t mode);
using InitPostProcFn = int32_t (*)();
using SetPostProcModeFn = int32_t (*)(uint32_t mode);
using TerminatePostProcFn = int32_t (*)();
using TerminateCharRecogFn = int32_t (*)();
using SetOriginalImageFn = int32_t (*)(const void* dib, uint32_t dpiX, uint32_t dpiY);
using RotateImageAutoFn = int32_t (*)(uint32_t* orientation, uint32_t* confidence, uint32_t flags, void* reserved);
using CheckLocaleFn = int32_t (*)(uint32_t lcid);
using SetCharClassFn = int32_t (*)(uint32_t charClass);

constexpr const char* kDefaultEngine = "ocrmng.dll";
constexpr uint32_t kRecognitionMode = 3;
// The mode record is read into a block larger than any engine's record;
// its fourth DWORD is cleared.
constexpr size_t kModeDwords = 64;
constexpr size_t kModeCleared = 3;

struct Engine {
  std::unique_ptr<platform::DynamicLibrary> library;
  SetOcrPathFn setOcrPath = nullptr;
  GetProcModeFn getProcMode = nullptr;
  SetProcModeFn setProcMode = nullptr;
  SetLocaleFn setLocale = nullptr;
  InitCharRecogFn initCharRecog = nullptr;
  InitPostProcFn initPostProc = nullptr;
  SetPostProcModeFn setPostProcMode = nullptr;
  TerminatePostProcFn terminatePostProc = nullptr;
  TerminateCharRecogFn terminateCharRecog = nullptr;
  SetOriginalImageFn setOriginalImage = nullptr;
  RotateImageAutoFn rotateImageAuto = nullptr;
  CheckLocaleFn checkLocale = nullptr;
  SetCharClassFn setCharClass = nullptr;
  std::optional<uint32_t> session;  // the locale of the open session

  Engine() = default;
  Engine(Engine&&) = default;
  Engine& operator=(Engine&&) = default;
  // When the process ends with a session open, the engine gets to close it
  // (and give back what it holds) before it is unloaded.
  ~Engine() {
    if (session && library && terminatePostProc && terminateCharRecog) {
      terminatePostProc();
      terminateCharRecog();
    }
  }
};

Engine& TheEngine() noexcept {
  static Engine engine;
  return engine;
}

std::string& EngineName() noexcept {
  static std::string name = kDefaultEngine;
  return name;
}

// "drive and directory" of the loaded file, without a trailing separator.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash);
}

// Loads the engine unless it is loaded. True when it is usable.
bool Load() noexcept {
  Engine& e = TheEngine();
  if (e.library) return true;
  try {
    auto lib = platform::DynamicLibrary::Load(EngineName());
    if (!lib) return false;
    Engine n;
    n.setOcrPath = lib->Function<SetOcrPathFn>("_IDRSetOCRPath@4");
    n.getProcMode = lib->Function<GetProcModeFn>("_IDRGetProcMode@4");
    n.setProcMode = lib->Function<SetProcModeFn>("_IDRSetProcMode@4");
    n.setLocale = lib->Function<SetLocaleFn>("_IDRSetLocale@4");
    n.initCharRecog = lib->Function<InitCharRecogFn>("_IDRInitJCharRecog@4");
    n.initPostProc = lib->Function<InitPostProcFn>("_IDRInitJPostProc@0");
    n.setPostProcMode = lib->Function<SetPostProcModeFn>("_IDRSetPostProcMode@4");
    n.terminatePostProc = lib->Function<TerminatePostProcFn>("_IDRTerminateJPostProc@0");
    n.terminateCharRecog = lib->Function<TerminateCharRecogFn>("_IDRTerminateJCharRecog@0");
    n.setOriginalImage = lib->Function<SetOriginalImageFn>("_IDRSetOriginalImage@12");
    n.rotateImageAuto = lib->Function<RotateImageAutoFn>("_IDRColor_RotateImageAuto@16");
    n.checkLocale = lib->Function<CheckLocaleFn>("_IDRCheckLocale@4");
    n.setCharClass = lib->Function<SetCharClassFn>("_IDRSetCharClass@4");  // must exist, never called
    if (!n.setOcrPath || !n.getProcMode || !n.setProcMode || !n.setLocale || !n.initCharRecog || !n.initPostProc ||
        !n.setPostProcMode || !n.terminatePostProc || !n.terminateCharRecog || !n.setOriginalImage ||
        !n.rotateImageAuto || !n.checkLocale || !n.setCharClass)
      return false;  // the library goes with `lib`
    const std::string directory = DirectoryOf(lib->Path());
    if (directory.size() > 2 && n.setOcrPath(directory.c_str()) != 0) return false;
    n.library = std::move(lib);
    e = std::move(n);
    return true;
  } catch (...) {
    return false;
  }
}

// Ends the open session (post-processing, then recognition). The locale is
// forgotten whatever the codes say; the first failing code's result is
// returned.
int32_t EndSession(int32_t* idrError) noexcept {
  Engine& e = TheEngine();
  if (!e.session) return 0;
  e.session.reset();
  int32_t rc = MapEngineCode(e.terminatePostProc(), idrError);
  const int32_t rc2 = MapEngineCode(e.terminateCharRecog(), idrError);
  return rc != 0 ? rc : rc2;
}

// A session for `locale`: kept when it is the open one, else the open one
// ends and a new one starts.
int32_t SessionFor(uint32_t locale, int32_t* idrError) noexcept {
  Engine& e = TheEngine();
  if (e.session && *e.session == locale) return 0;
  if (int32_t rc = EndSession(idrError); rc != 0) return rc;
  uint32_t mode[kModeDwords] = {};
  e.getProcMode(mode);
  mode[kModeCleared] = 0;
  e.setProcMode(mode);
  if (int32_t rc = MapEngineCode(e.setLocale(locale), idrError); rc != 0) return rc;
  if (int32_t rc = MapEngineCode(e.initCharRecog(kRecognitionMode), idrError); rc != 0) return rc;
  if (int32_t rc = MapEngineCode(e.initPostProc(), idrError); rc != 0) return rc;
  e.setPostProcMode(0);
  e.session = locale;
  return 0;
}

}  // namespace

CodeClass Classify(int32_t code) noexcept {
  switch (code) {
    case 0: case 3: case 4: case 256: case 257: case 514: case 515: case 516: case 517: case 518: case 525:
    case 768: case 769:
      return CodeClass::Accepted;
    case 1:
      return CodeClass::PageFailed;
    case 512: case 513: case 522: case 65539: case 65542:
      return CodeClass::Unusable;
    default:
      return CodeClass::Unlisted;
  }
}

int32_t MapEngineCode(int32_t code, int32_t* idrError) noexcept {
  if (code != 0 && idrError != nullptr && *idrError == 0) *idrError = code;
  switch (Classify(code)) {
    case CodeClass::Accepted: return 0;
    case CodeClass::PageFailed: return IMG_FLT_ERR_IDR_PAGE;
    case CodeClass::Unusable: return IMG_FLT_ERR_IDR_LOAD;
    case CodeClass::Unlisted: break;
  }
  return tuning::AppendEngineErrorLog(code) ? IMG_FLT_ERR_IDR_UNLISTED : 0;
}

uint16_t AngleForCode(uint32_t code) noexcept {
  switch (code) {
    case 0: return 0;
    case 1: return 27000;
    case 2: return 18000;
    case 3: return 9000;
    default: return kNoAngle;
  }
}

int32_t OrientationStep(HUX_IMG_INF& img, HUX_IMG_FILTER_PARAM& prm) noexcept {
  prm.detectedAngle = 0;
  prm.idrError = 0;
  if (!Load()) return IMG_FLT_ERR_IDR_LOAD;
  Engine& e = TheEngine();
  if (int32_t rc = SessionFor(prm.orientationLcid, &prm.idrError); rc != 0) return rc;
  if (img.bitsPixel == 1) return IMG_FLT_ERR_UNSUPPORTED;  // orientation needs grey or colour

  std::vector<uint8_t> dib;
  {
    geometry::CurrentImage cur;
    if (cur.Open(img) != 0) return IMG_FLT_ERR_UNSUPPORTED;
    if (PrepareImage(cur.View(), &dib) != 0) return IMG_FLT_ERR_UNSUPPORTED;
  }
  if (int32_t rc = MapEngineCode(e.setOriginalImage(dib.data(), img.imgDpiX, img.imgDpiY), &prm.idrError); rc != 0)
    return rc;
  uint32_t code = UINT32_MAX, confidence = 0;
  const int32_t rc = MapEngineCode(e.rotateImageAuto(&code, &confidence, 0, nullptr), &prm.idrError);
  dib = {};  // the orientation image is freed
  if (rc != 0) return rc;
  prm.detectedAngle = AngleForCode(code);
  return 0;
}

int32_t SupportedLocales(uint32_t* slots) noexcept {
  if (slots == nullptr) return 0;
  std::memset(slots, 0, kLcIdSlots * sizeof *slots);
  if (!Load()) return 0;
  Engine& e = TheEngine();
  int32_t n = 0;
  for (uint32_t lcid : kLocales)
    if (e.checkLocale(lcid) == 1) slots[n++] = lcid;
  return n;
}

void Terminate() noexcept {
  Engine& e = TheEngine();
  if (!e.library) return;
  int32_t ignored = 0;
  (void)EndSession(&ignored);
  e = Engine{};
}

void SetEngineLibraryName(std::string_view name) noexcept {
  try {
    EngineName() = name.empty() ? std::string(kDefaultEngine) : std::string(name);
  } catch (...) {
  }
}

bool EngineLoaded() noexcept { return static_cast<bool>(TheEngine().library); }

bool SessionLocale(uint32_t* locale) noexcept {
  const Engine& e = TheEngine();
  if (locale != nullptr) *locale = e.session.value_or(0);
  return e.session.has_value();
}

}  // namespace imgflt::orientation

using namespace imgflt;

HUX_IMGFLT_EXPORT int32_t ImgFltIdrGetLcId(uint32_t* lcids) { return orientation::SupportedLocales(lcids); }

HUX_IMGFLT_EXPORT int32_t ImgFltIdrTerminate(void) {
  orientation::Terminate();
  return 0;
}
