// The recognition engine stand-in on Tesseract's orientation and script
// detection. State is module-wide (one engine per process, calls
// serialised by the caller): the OCR path, the mode record, the locale,
// the Tesseract session and the last image handed over.
#include "ocrmng/ocrmng.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---- Tesseract's C API, loaded at run time (see capi.h) ----

struct TessBaseAPI;
using CreateFn = TessBaseAPI* (*)();
using DeleteFn = void (*)(TessBaseAPI*);
using SetVariableFn = int (*)(TessBaseAPI*, const char*, const char*);
using Init2Fn = int (*)(TessBaseAPI*, const char*, const char*, int);
using SetPageSegModeFn = void (*)(TessBaseAPI*, int);
using SetImageFn = void (*)(TessBaseAPI*, const unsigned char*, int, int, int, int);
using SetSourceResolutionFn = void (*)(TessBaseAPI*, int);
using DetectOrientationScriptFn = int (*)(TessBaseAPI*, int*, float*, const char**, float*);
using ClearFn = void (*)(TessBaseAPI*);
using EndFn = void (*)(TessBaseAPI*);
using OmpSetNumThreadsFn = void (*)(int);

// Value of Tesseract's PSM_OSD_ONLY: the page is only examined for orientation and script, not
// read.
constexpr int kPsmOsdOnly = 0;         // TessPageSegMode PSM_OSD_ONLY
constexpr int kOemTesseractOnly = 0;   // TessOcrEngineMode OEM_TESSERACT_ONLY
constexpr const char* kTesseractLibrary = "libtesseract.so.5";
constexpr const char* kSystemData = "/usr/share/tesseract-ocr/5/tessdata";
constexpr const char* kOsdFile = "osd.traineddata";

// The Tesseract entry points used here; a non-null handle means every one of them was resolved.
struct Tesseract {
  void* handle = nullptr;
  CreateFn create = nullptr;
  DeleteFn destroy = nullptr;
  SetVariableFn setVariable = nullptr;
  Init2Fn init = nullptr;
  SetPageSegModeFn setPageSegMode = nullptr;
  SetImageFn setImage = nullptr;
  SetSourceResolutionFn setSourceResolution = nullptr;
  DetectOrientationScriptFn detect = nullptr;
  ClearFn clear = nullptr;
  EndFn end = nullptr;
};

// Loaded once and kept (RTLD_NODELETE): Tesseract and its OpenMP runtime
// are not made to be unloaded.
const Tesseract* LoadTesseract() {
  // Kept for the life of the process and filled only after every symbol resolved, so a partly
  // resolved library is never returned.
  static Tesseract t;
  if (t.handle != nullptr) return &t;
  // OpenMP reads its thread limit when its runtime is loaded, which is
  // now (with libtesseract) unless something loaded it before.
  setenv("OMP_THREAD_LIMIT", "1", 1);
  // RTLD_LOCAL keeps Tesseract's symbols from serving other lookups; RTLD_NODELETE keeps it mapped
  // even with no handle held.
  void* h = dlopen(kTesseractLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (h == nullptr) return nullptr;
  auto sym = [h](const char* name) { return dlsym(h, name); };
  Tesseract n;
  n.handle = h;
  n.create = reinterpret_cast<CreateFn>(sym("TessBaseAPICreate"));
  n.destroy = reinterpret_cast<DeleteFn>(sym("TessBaseAPIDelete"));
  n.setVariable = reinterpret_cast<SetVariableFn>(sym("TessBaseAPISetVariable"));
  n.init = reinterpret_cast<Init2Fn>(sym("TessBaseAPIInit2"));
  n.setPageSegMode = reinterpret_cast<SetPageSegModeFn>(sym("TessBaseAPISetPageSegMode"));
  n.setImage = reinterpret_cast<SetImageFn>(sym("TessBaseAPISetImage"));
  n.setSourceResolution = reinterpret_cast<SetSourceResolutionFn>(sym("TessBaseAPISetSourceResolution"));
  n.detect = reinterpret_cast<DetectOrientationScriptFn>(sym("TessBaseAPIDetectOrientationScript"));
  n.clear = reinterpret_cast<ClearFn>(sym("TessBaseAPIClear"));
  n.end = reinterpret_cast<EndFn>(sym("TessBaseAPIEnd"));
  if (!n.create || !n.destroy || !n.setVariable || !n.init || !n.setPageSegMode || !n.setImage ||
      !n.setSourceResolution || !n.detect || !n.clear || !n.end)
    return nullptr;  // stays loaded (NODELETE); a later call fails the same way
  // The calling thread's own OpenMP setting, should the runtime have been
  // there before the limit was set.
  if (auto omp = reinterpret_cast<OmpSetNumThreadsFn>(sym("omp_set_num_threads"))) omp(1);
  t = n;
  return &t;
}

// ---- Data and locales ----

bool IsFolder(const std::string& path) {
  struct stat st {};
  // An empty path is refused before stat.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Bit flags, so the set of scripts found in the data fits in one unsigned.
enum Script : unsigned {
  kLatin = 1,
  kCyrillic = 2,
  kHan = 4,
  kHiragana = 8,
  kKatakana = 16,
  kHangul = 32,
};

struct Locale {
  uint32_t lcid;
  unsigned all;  // scripts that must all be known
  unsigned any;  // of which at least one (0: none asked)
};

// Keyed by locale identifier; Japanese is the only entry with an any set, needing Han and at least
// one of the two kana scripts.
constexpr Locale kLocales[] = {
    {1041, kHan, kHiragana | kKatakana}, {1033, kLatin, 0}, {1036, kLatin, 0},    {1031, kLatin, 0},
    {1040, kLatin, 0},                   {1042, kHangul, 0}, {1049, kCyrillic, 0}, {1034, kLatin, 0},
    {1046, kLatin, 0},                   {2052, kHan, 0},    {1028, kHan, 0},
};

const Locale* FindLocale(uint32_t lcid) {
  for (const Locale& l : kLocales)
    if (l.lcid == lcid) return &l;
  return nullptr;
}

// The script names Tesseract's OSD reports for a locale's pages.
bool ScriptMatches(uint32_t lcid, const char* script) {
  const Locale* l = FindLocale(lcid);
  if (l == nullptr || script == nullptr) return false;
  const std::string s = script;
  // Checked by the locale's all value: Latin locales also accept Fraktur; of the Han locales, the
  // one with an any set (Japanese) also accepts "Japanese", the Chinese ones only "Han".
  if (l->all == kLatin) return s == "Latin" || s == "Fraktur";
  if (l->all == kCyrillic) return s == "Cyrillic";
  if (l->all == kHangul) return s == "Korean" || s == "Hangul";
  if (l->any != 0) return s == "Japanese" || s == "Han";
  return s == "Han";
}

// The scripts of the character set of osd.traineddata (the unicharset,
// component 1 of the file): one line per character, its script among the
// words of the line. 0 when the file cannot be read.
unsigned OsdScripts(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  unsigned scripts = 0;
  int32_t count = 0;
  std::vector<int64_t> offsets;
  // The file begins with a 32-bit component count and that many 64-bit offsets; a count outside 2
  // to 63 is taken as an unknown layout and leaves offsets empty, so no scripts are found.
  if (std::fread(&count, 4, 1, f) == 1 && count > 1 && count < 64) {
    offsets.resize(static_cast<size_t>(count));
    if (std::fread(offsets.data(), 8, offsets.size(), f) != offsets.size()) offsets.clear();
  }
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  // Component 1 must start inside the file, else the scripts stay 0 and the caller sees the data
  // as unreadable.
  if (offsets.size() > 1 && offsets[1] > 0 && offsets[1] < size) {
    int64_t end = size;
    // The component ends at the nearest offset after its start, or at the file's end: with
    // offsets[1] at 100 and others at 5000 and 300, it runs from 100 to 300; negative offsets lie
    // below the start and are ignored.
    for (int64_t o : offsets)
      if (o > offsets[1] && o < end) end = o;
    // At most 4 MiB of the component is read.
    std::string text(static_cast<size_t>(std::min<int64_t>(end - offsets[1], 4 << 20)), '\0');
    if (std::fseek(f, static_cast<long>(offsets[1]), SEEK_SET) == 0 &&
        std::fread(text.data(), 1, text.size(), f) == text.size()) {
      static const struct {
        const char* name;
        Script script;
      } kNames[] = {{"Latin", kLatin},       {"Cyrillic", kCyrillic}, {"Han", kHan},
                    {"Hiragana", kHiragana}, {"Katakana", kKatakana}, {"Hangul", kHangul}};
      // Every word of a line but its first (the character itself).
      size_t at = 0;
      while (at < text.size()) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        // If the first blank lies on a later line or there is none, the line is one word and the
        // inner loop is skipped.
        size_t from = text.find_first_of(" \t", at);
        while (from < eol) {
          ++from;
          // Each word after a blank is compared whole, so in a line "x 1 Latin" the words "1" and
          // "Latin" are tested and only Latin sets a bit; two blanks in a row give an empty word
          // that matches nothing.
          const size_t to = std::min(text.find_first_of(" \t", from), eol);
          for (const auto& n : kNames)
            if (to - from == std::strlen(n.name) && text.compare(from, to - from, n.name) == 0) scripts |= n.script;
          from = to;
        }
        // A last line without a newline ends the loop, as eol is then the text's size.
        at = eol + 1;
      }
    }
  }
  std::fclose(f);
  return scripts;
}

// ---- State ----

struct Image {
  // Each row is bytesPerLine bytes, the first pixel in the top bit of its byte.
  std::vector<uint8_t> bits;  // top-down, 1 = white (Tesseract's binary layout)
  int width = 0, height = 0, bytesPerLine = 0, ppi = 0;
};

struct Engine {
  std::string ocrPath;
  IDR_PROC_MODE mode = DefaultMode();
  // Empty until IDRSetLocale succeeds, cleared by IDRTerminateJCharRecog; IDRInitJCharRecog
  // requires it.
  std::optional<uint32_t> locale;
  uint32_t charClass = 0;
  const Tesseract* tess = nullptr;
  // Non-null from a successful IDRInitJCharRecog until EndTesseract; the image and orientation
  // calls treat it as the running session.
  TessBaseAPI* api = nullptr;
  bool postProc = false;
  uint32_t postProcMode = 0;
  // Set by IDRSetOriginalImage and dropped whenever the session ends, so an image never outlives
  // the session it was handed to.
  std::optional<Image> image;

  static IDR_PROC_MODE DefaultMode() {
    IDR_PROC_MODE m{};
    m.size = sizeof m;
    m.minConfidence = 100;
    m.minCharacters = 10;
    m.scriptCheck = 0;
    m.sureConfidence = 250;
    m.moreCharacters = 30;
    return m;
  }
};

// A function-local static, built on first use by any export.
Engine& State() {
  static Engine e;
  return e;
}

std::string DataFolder() {
  // TESSDATA_PREFIX wins even when it lacks osd.traineddata; IDRSetLocale then reports
  // IDR_ERR_DATA rather than looking further.
  if (const char* env = std::getenv("TESSDATA_PREFIX"); env != nullptr && *env != '\0') return env;
  const Engine& e = State();
  // The OCR path counts only when its tessdata folder already holds the OSD file.
  if (!e.ocrPath.empty() && IsFile(e.ocrPath + "/tessdata/" + kOsdFile)) return e.ocrPath + "/tessdata";
  return kSystemData;
}

std::string OsdPath() {
  std::string folder = DataFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/" + kOsdFile;
}

bool Supported(uint32_t lcid, unsigned scripts) {
  const Locale* l = FindLocale(lcid);
  if (l == nullptr) return false;
  // Every bit of all must be present and, when any is non-zero, at least one of its bits: Japanese
  // needs Han plus Hiragana or Katakana.
  return (scripts & l->all) == l->all && (l->any == 0 || (scripts & l->any) != 0);
}

// Ends the Tesseract session and drops the image, but keeps the loaded library and the locale.
void EndTesseract() {
  Engine& e = State();
  if (e.api != nullptr) {
    e.tess->end(e.api);
    e.tess->destroy(e.api);
  }
  e.api = nullptr;
  e.image.reset();
}

// ---- The image ----

uint32_t Get32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
// DIB fields are little-endian, read byte by byte whatever the host order.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// OR of bit pairs: byte -> four bits (pixel pairs 0-1, 2-3, 4-5, 6-7).
uint8_t PairBits(uint8_t b) {
  unsigned r = 0;
  // Each result bit is set when either pixel of its pair is set: 10000001 gives 1001.
  for (int k = 0; k < 4; ++k) r = (r << 1) | ((b >> (6 - 2 * k)) & 3u ? 1u : 0u);
  return static_cast<uint8_t>(r);
}

// The DIB's rows top-down with 1 = black, OR-reduced by fx x fy, then
// inverted into Tesseract's 1 = white.
int32_t TakeImage(const uint8_t* dib, uint32_t dpiX, uint32_t dpiY, Image* out) {
  // The header's fields: offset 12 planes, 14 bits per pixel, 16 compression; only one plane, one
  // bit and no compression are accepted.
  const uint32_t headerSize = Get32(dib);
  const auto width = static_cast<int32_t>(Get32(dib + 4)), height = static_cast<int32_t>(Get32(dib + 8));
  if (headerSize < 40 || headerSize > 4096 || Get16(dib + 12) != 1 || Get16(dib + 14) != 1 || Get32(dib + 16) != 0)
    return IDR_ERR_IMAGE;
  constexpr int32_t kMaxSide = 1 << 17;
  // Each side at most 131072 pixels; a negative height means rows stored top-down.
  if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) return IDR_ERR_IMAGE;
  // A colour count of 0 means the full two-entry palette.
  const uint32_t colours = Get32(dib + 32) == 0 ? 2 : Get32(dib + 32);
  if (colours > 2) return IDR_ERR_IMAGE;
  const uint8_t* palette = dib + headerSize;
  // Palette entries are blue, green, red, reserved; green counts twice, so of black and white the
  // black entry has the lower value.
  auto luma = [palette](int i) { return palette[4 * i] + 2 * palette[4 * i + 1] + palette[4 * i + 2]; };
  // Which bit value is black: the darker palette entry.
  const bool oneIsBlack = colours == 2 ? luma(1) < luma(0) : true;
  const uint8_t* rows = palette + 4 * colours;
  const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(std::abs(height));
  // DIB rows are padded to 4 bytes: width 100 needs 13 bytes, stored in 16.
  const uint32_t stride = (w + 31) / 32 * 4;
  const bool bottomUp = height > 0;

  // Integer factors towards 150 dpi: 600 dpi gives 4, 400 gives 2 (200 ppi), anything under 300
  // gives 1.
  const uint32_t fx = std::max<uint32_t>(1, dpiX / 150), fy = std::max<uint32_t>(1, dpiY / 150);
  Image img;
  img.width = static_cast<int>((w + fx - 1) / fx);
  img.height = static_cast<int>((h + fy - 1) / fy);
  img.bytesPerLine = (img.width + 7) / 8;
  // The resolution given to Tesseract follows the vertical dpi only.
  img.ppi = static_cast<int>(dpiY / fy);
  img.bits.assign(static_cast<size_t>(img.bytesPerLine) * static_cast<size_t>(img.height), 0);
  std::vector<uint8_t> merged(stride);
  static const auto kPairs = [] {
    std::vector<uint8_t> t(256);
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = PairBits(static_cast<uint8_t>(i));
    return t;
  }();
  // Each output row ORs up to fy source rows, so a black pixel in any of them stays black.
  for (int oy = 0; oy < img.height; ++oy) {
    std::fill(merged.begin(), merged.end(), 0);
    for (uint32_t k = 0; k < fy; ++k) {
      const uint32_t y = static_cast<uint32_t>(oy) * fy + k;  // top-down
      // The last band of rows may be shorter than fy.
      if (y >= h) break;
      const uint8_t* src = rows + static_cast<size_t>(bottomUp ? h - 1 - y : y) * stride;
      // Rows are normalised to 1 = black before the OR, so the reduction keeps black pixels
      // whichever palette order the DIB uses.
      for (uint32_t i = 0; i < stride; ++i) merged[i] |= oneIsBlack ? src[i] : static_cast<uint8_t>(~src[i]);
    }
    uint8_t* dst = img.bits.data() + static_cast<size_t>(oy) * static_cast<size_t>(img.bytesPerLine);
    if (fx == 1) {
      // Padding bits past the width are copied as they are, then inverted with the rest.
      std::memcpy(dst, merged.data(), static_cast<size_t>(img.bytesPerLine));
    } else if (fx == 2) {
      // Two merged bytes give one output byte of eight pair bits; a missing second byte at the
      // row's end counts as white.
      for (int i = 0; i < img.bytesPerLine; ++i) {
        const size_t s = 2 * static_cast<size_t>(i);
        const uint8_t hi = kPairs[merged[s]], lo = s + 1 < merged.size() ? kPairs[merged[s + 1]] : 0;
        dst[i] = static_cast<uint8_t>(hi << 4 | lo);
      }
    } else {
      // Any other factor tests each output pixel's fx source pixels one by one, stopping at the
      // first black one or at the row's width.
      for (int ox = 0; ox < img.width; ++ox) {
        bool black = false;
        for (uint32_t k = 0; k < fx && !black; ++k) {
          const uint32_t x = static_cast<uint32_t>(ox) * fx + k;
          black = x < w && ((merged[x >> 3] >> (7 - (x & 7))) & 1) != 0;
        }
        if (black) dst[ox >> 3] |= static_cast<uint8_t>(0x80u >> (ox & 7));
      }
    }
    // Inverting turns the row into Tesseract's 1 = white, including the unused bits past the
    // width.
    for (int i = 0; i < img.bytesPerLine; ++i) dst[i] = static_cast<uint8_t>(~dst[i]);
  }
  *out = std::move(img);
  return IDR_OK;
}

struct Detection {
  bool found = false;
  int degrees = 0;
  uint32_t hundredths = 0;  // Tesseract's orientation confidence x 100
  std::string script;
};

// One OSD run over the image handed over, classifying up to five times
// `characters` characters (Tesseract's min_characters_to_try).
Detection Detect(uint32_t characters) {
  Engine& e = State();
  const Image& img = *e.image;
  e.tess->setVariable(e.api, "min_characters_to_try", std::to_string(characters).c_str());
  e.tess->setImage(e.api, img.bits.data(), img.width, img.height, 0, img.bytesPerLine);
  e.tess->setSourceResolution(e.api, img.ppi);
  Detection d;
  float orientConf = 0, scriptConf = 0;
  // The name is Tesseract's own string (capi.h asks for TessDeleteText,
  // but 5.3 hands out its unicharset's copy, which must stay).
  const char* script = nullptr;
  d.found = e.tess->detect(e.api, &d.degrees, &orientConf, &script, &scriptConf) != 0;
  if (d.found) {
    // Rounded to hundredths, clamped at zero: 2.504 becomes 250.
    d.hundredths = static_cast<uint32_t>(std::max(0.0f, orientConf) * 100.0f + 0.5f);
    if (script != nullptr) d.script = script;
  }
  e.tess->clear(e.api);
  return d;
}

}  // namespace

// ---- Exports ----

OCRMNG_EXPORT int32_t IDRSetOCRPath(const char* directory) {
  try {
    // Only an existing folder is accepted; anything else leaves the previous path in place.
    if (directory == nullptr || !IsFolder(directory)) return IDR_ERR_LIBRARY;
    State().ocrPath = directory;
    return IDR_OK;
  } catch (...) {
    return IDR_ERR_MEMORY;
  }
}

OCRMNG_EXPORT int32_t IDRGetProcMode(IDR_PROC_MODE* mode) {
  if (mode == nullptr) return IDR_ERR_IMAGE;
  *mode = State().mode;
  return IDR_OK;
}

OCRMNG_EXPORT int32_t IDRSetProcMode(const IDR_PROC_MODE* mode) {
  if (mode == nullptr) return IDR_ERR_IMAGE;
  IDR_PROC_MODE m = *mode;
  // The size field is forced to 64 whatever the caller wrote; all other fields, zeros included,
  // are taken as given.
  m.size = sizeof m;
  State().mode = m;
  return IDR_OK;
}

OCRMNG_EXPORT int32_t IDRSetLocale(uint32_t lcid) {
  try {
    // The data file is read afresh on each call, so changes to the folder or to TESSDATA_PREFIX
    // take effect at once.
    const unsigned scripts = OsdScripts(OsdPath());
    if (scripts == 0) return IDR_ERR_DATA;
    if (!Supported(lcid, scripts)) return IDR_ERR_LOCALE;
    State().locale = lcid;
    return IDR_OK;
  } catch (...) {
    return IDR_ERR_MEMORY;
  }
}

OCRMNG_EXPORT int32_t IDRInitJCharRecog(uint32_t mode) {
  try {
    (void)mode;  // orientation and script: what OSD does in one pass
    Engine& e = State();
    if (!e.locale) return IDR_ERR_NOT_READY;
    // A second initialisation ends the running session first, which also drops any image handed
    // over.
    if (e.api != nullptr) EndTesseract();
    const std::string osd = OsdPath();
    if (!IsFile(osd)) return IDR_ERR_DATA;
    e.tess = LoadTesseract();
    if (e.tess == nullptr) return IDR_ERR_LIBRARY;
    TessBaseAPI* api = e.tess->create();
    if (api == nullptr) return IDR_ERR_MEMORY;
    e.tess->setVariable(api, "debug_file", "/dev/null");  // no messages on the caller's stderr
    // The data folder is the OSD path less "/osd.traineddata", so Init2 finds the file as language
    // "osd".
    const std::string folder = osd.substr(0, osd.size() - std::strlen(kOsdFile) - 1);
    if (e.tess->init(api, folder.c_str(), "osd", kOemTesseractOnly) != 0) {
      e.tess->destroy(api);
      return IDR_ERR_DATA;
    }
    e.tess->setPageSegMode(api, kPsmOsdOnly);
    e.api = api;
    return IDR_OK;
  } catch (...) {
    return IDR_ERR_MEMORY;
  }
}

OCRMNG_EXPORT int32_t IDRInitJPostProc(void) {
  // Recorded only; orientation never reads the post-processing state.
  State().postProc = true;
  return IDR_OK;
}

OCRMNG_EXPORT int32_t IDRSetPostProcMode(uint32_t mode) {
  State().postProcMode = mode;
  return IDR_OK;
}

OCRMNG_EXPORT int32_t IDRTerminateJPostProc(void) {
  State().postProc = false;
  return IDR_OK;
}

OCRMNG_EXPORT int32_t IDRTerminateJCharRecog(void) {
  EndTesseract();
  // With the locale cleared, a new session needs IDRSetLocale before IDRInitJCharRecog.
  State().locale.reset();
  return IDR_OK;
}

OCRMNG_EXPORT int32_t IDRSetOriginalImage(const void* dib, uint32_t dpiX, uint32_t dpiY) {
  try {
    Engine& e = State();
    if (dib == nullptr) return IDR_ERR_IMAGE;
    if (e.api == nullptr) return IDR_ERR_NOT_READY;
    int32_t code = IDR_OK;
    auto usable = [](uint32_t dpi) { return dpi >= 50 && dpi <= 2400; };
    // If either resolution is out of range, both are replaced, so the image is reduced as if
    // scanned at 300 dpi.
    if (!usable(dpiX) || !usable(dpiY)) {
      dpiX = dpiY = 300;
      code = IDR_WARN_RESOLUTION;
    }
    // The previous image is dropped before decoding, so a rejected DIB leaves no image to detect
    // on.
    e.image.reset();
    Image img;
    if (int32_t rc = TakeImage(static_cast<const uint8_t*>(dib), dpiX, dpiY, &img); rc != IDR_OK) return rc;
    e.image = std::move(img);
    return code;
  } catch (...) {
    return IDR_ERR_MEMORY;
  }
}

OCRMNG_EXPORT int32_t IDRColor_RotateImageAuto(uint32_t* orientation, uint32_t* confidence, uint32_t flags,
                                               void* reserved) {
  (void)flags;
  (void)reserved;
  if (orientation == nullptr) return IDR_ERR_IMAGE;
  *orientation = IDR_ORIENTATION_NONE;
  if (confidence != nullptr) *confidence = 0;
  Engine& e = State();
  if (e.api == nullptr) return IDR_ERR_NOT_READY;
  if (!e.image) return IDR_ERR_IMAGE;
  const IDR_PROC_MODE& mode = e.mode;
  // A quick pass on few characters; when it is not sure, one on more.
  Detection d = Detect(std::max<uint32_t>(mode.minCharacters, 1));
  // With the defaults, a quick pass on 10 that scores 2.10 (210, under 250) or finds nothing is
  // redone on 30 characters; the second result replaces the first even if it is worse.
  if (mode.moreCharacters > mode.minCharacters && (!d.found || d.hundredths < mode.sureConfidence))
    d = Detect(mode.moreCharacters);
  if (!d.found) return IDR_WARN_FEW_CHARACTERS;
  if (confidence != nullptr) *confidence = d.hundredths;
  if (d.hundredths < mode.minConfidence) return IDR_WARN_UNCERTAIN;
  // With no locale, 0 matches no entry and the script check fails; past these checks the clockwise
  // turn maps 0 to 0, 90 to 3, 180 to 2 and 270 to 1.
  if (mode.scriptCheck != 0 && !ScriptMatches(e.locale.value_or(0), d.script.c_str())) return IDR_WARN_UNCERTAIN;
  // Tesseract gives the page's clockwise turn; the code counts quarter
  // turns counter-clockwise.
  *orientation = static_cast<uint32_t>((4 - ((d.degrees / 90) & 3)) & 3);
  return IDR_OK;
}

OCRMNG_EXPORT int32_t IDRCheckLocale(uint32_t lcid) {
  try {
    // A missing or unreadable data file gives no scripts, so every locale reports 0.
    return Supported(lcid, OsdScripts(OsdPath())) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

OCRMNG_EXPORT int32_t IDRSetCharClass(uint32_t charClass) {
  State().charClass = charClass;
  return IDR_OK;
}
