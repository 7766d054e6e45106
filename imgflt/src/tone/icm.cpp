// Colour management through the system's library: HUX_ImgFlt_InitICM looks
// up eight functions of "mscms.dll" (mscms.so here) and keeps them in a
// module-wide table until HUX_ImgFlt_TerminateICM; HUX_ImgFlt_TranslateColorICM
// converts a 24-bit image from a profile of the colour directory to sRGB.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "geometry/geometry.h"
#include "interface/descriptor.h"
#include "platform/dynlib.h"

namespace imgflt {
namespace {

// The system library's records and functions, as it defines them.
struct IcmProfile {
  uint32_t dwType;
  void* pProfileData;
  uint32_t cbDataSize;
};
struct IcmLogColorSpace {
  uint32_t lcsSignature, lcsVersion, lcsSize, lcsCSType, lcsIntent;
  int32_t lcsEndpoints[9];
  uint32_t lcsGammaRed, lcsGammaGreen, lcsGammaBlue;
  char lcsFilename[260];
};
// 5 * 4 + 9 * 4 + 3 * 4 + 260 = 328, the size of the record the library reads.
static_assert(sizeof(IcmLogColorSpace) == 328, "the colour space record is 328 bytes");

using GetStandardColorSpaceProfileFn = int32_t (*)(const char*, uint32_t, char*, uint32_t*);
using OpenColorProfileFn = void* (*)(const IcmProfile*, uint32_t, uint32_t, uint32_t);
using IsColorProfileValidFn = int32_t (*)(void*, int32_t*);
using CloseColorProfileFn = int32_t (*)(void*);
using CreateColorTransformFn = void* (*)(const IcmLogColorSpace*, void*, void*, uint32_t);
using TranslateBitmapBitsFn = int32_t (*)(void*, const void*, uint32_t, uint32_t, uint32_t, uint32_t, void*,
                                          uint32_t, uint32_t, void*, uintptr_t);
using DeleteColorTransformFn = int32_t (*)(void*);
using GetColorDirectoryFn = int32_t (*)(const char*, char*, uint32_t*);

constexpr uint32_t kSrgbSpace = 0x73524742;  // LCS_sRGB
constexpr uint32_t kProfileFileName = 1, kProfileRead = 1, kShareRead = 1, kOpenExisting = 3;
constexpr uint32_t kLogColorSpaceSignature = 0x50534F43, kLogColorSpaceVersion = 0x400;
constexpr uint32_t kTransformFlags = 0x10002;  // normal mode, gamut checking
constexpr uint32_t kRgbTriplets = 0x0002;      // blue, green, red in memory
constexpr uint32_t kBgrTriplets = 0x0004;      // red, green, blue in memory

// The module-wide table (calls into the library do not overlap).
struct IcmTable {
  // Owns the loaded library. The function pointers below are valid only while it is held, and they
  // are replaced together with it.
  std::unique_ptr<platform::DynamicLibrary> library;
  GetStandardColorSpaceProfileFn getStandardProfile = nullptr;
  OpenColorProfileFn openProfile = nullptr;
  IsColorProfileValidFn isValid = nullptr;
  CloseColorProfileFn closeProfile = nullptr;
  CreateColorTransformFn createTransform = nullptr;
  TranslateBitmapBitsFn translate = nullptr;
  DeleteColorTransformFn deleteTransform = nullptr;
  GetColorDirectoryFn getColorDirectory = nullptr;
};
// One table per process, built on first use; InitICM fills it and TerminateICM empties it.
IcmTable& Table() {
  static IcmTable table;
  return table;
}

// A string query with the size protocol: ask for the size, then fetch.
bool QueryString(const std::function<int32_t(char*, uint32_t*)>& query, std::string* out, bool* memory) {
  // Calls query first with a null buffer to learn the size and rejects 0 or more than 65536 bytes,
  // then fetches into a zeroed buffer. A zero return from the second call is a failure, and the
  // text is cut at its first NUL. Only an allocation failure sets *memory, which callers turn into
  // IMG_FLT_ERR_MEMORY instead of IMG_FLT_ERR_ICM.
  uint32_t size = 0;
  query(nullptr, &size);
  if (size == 0 || size > 65536) return false;
  std::vector<char> buffer;
  try {
    buffer.assign(size, '\0');
  } catch (...) {
    *memory = true;
    return false;
  }
  if (query(buffer.data(), &size) == 0) return false;
  out->assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  return true;
}

// True only when the file opens and yields at least one byte, so an empty profile counts as
// unreadable.
bool Readable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char c;
  const bool ok = std::fread(&c, 1, 1, f) == 1;
  std::fclose(f);
  return ok;
}

// Needs a successful InitICM. Queries the sRGB profile path and the colour directory, checks the
// source profile, opens sRGB as the destination, builds a transform from the source and converts
// the image row by row in place. Once the transform exists, it and the destination profile are
// released on every path.
int32_t Translate(HUX_IMG_INF& img, const char* profileName) noexcept {
  const IcmTable& t = Table();
  if (!t.library) return IMG_FLT_ERR_ICM;
  bool memory = false;
  std::string srgbPath, directory;
  if (!QueryString([&](char* b, uint32_t* s) { return t.getStandardProfile(nullptr, kSrgbSpace, b, s); }, &srgbPath,
                   &memory))
    return memory ? IMG_FLT_ERR_MEMORY : IMG_FLT_ERR_ICM;
  if (!QueryString([&](char* b, uint32_t* s) { return t.getColorDirectory(nullptr, b, s); }, &directory, &memory))
    return memory ? IMG_FLT_ERR_MEMORY : IMG_FLT_ERR_ICM;
  const std::string source = directory + "/" + profileName;
  IcmLogColorSpace space{};
  // The path plus its terminator must fit the 260-byte lcsFilename, so 259 characters is the
  // longest path accepted.
  if (source.size() >= sizeof space.lcsFilename || !Readable(source)) return IMG_FLT_ERR_PROFILE;

  geometry::CurrentImage current;
  // Any Open failure, and every depth but 24 bit, reports IMG_FLT_ERR_UNSUPPORTED.
  if (current.Open(img) != 0 || current.View().bitsPixel != 24) return IMG_FLT_ERR_UNSUPPORTED;
  const ImageView& v = current.View();

  // The profile record names a file: its data is the path, and its size counts the terminating
  // NUL.
  IcmProfile srgb{kProfileFileName, srgbPath.data(), static_cast<uint32_t>(srgbPath.size() + 1)};
  void* dest = t.openProfile(&srgb, kProfileRead, kShareRead, kOpenExisting);
  if (dest == nullptr) return IMG_FLT_ERR_ICM;
  int32_t valid = 0;
  if (t.isValid(dest, &valid) == 0 || valid == 0) {
    t.closeProfile(dest);
    return IMG_FLT_ERR_ICM;
  }
  space.lcsSignature = kLogColorSpaceSignature;
  space.lcsVersion = kLogColorSpaceVersion;
  space.lcsSize = sizeof space;
  std::memcpy(space.lcsFilename, source.c_str(), source.size() + 1);
  void* transform = t.createTransform(&space, dest, nullptr, kTransformFlags);
  if (transform == nullptr) {
    t.closeProfile(dest);
    return IMG_FLT_ERR_ICM;
  }
  int32_t rc = 0;
  std::vector<uint8_t> scratch;
  try {
    // Four spare bytes lie beyond the row. If this allocation fails, rc is set, the loop never
    // runs and cleanup still happens.
    scratch.assign(size_t{v.width} * 3 + 4, 0);
  } catch (...) {
    rc = IMG_FLT_ERR_MEMORY;
  }
  // The library's format names describe channel order in memory, so a BGR image uses kRgbTriplets,
  // as noted on the constants.
  const uint32_t format = v.orderRGB == kOrderBGR ? kRgbTriplets : kBgrTriplets;
  for (uint32_t y = 0; rc == 0 && y < v.height; ++y) {
    std::memset(scratch.data(), 0, scratch.size());
    // Each row is translated into scratch and copied back. After a failure, rows already done stay
    // converted and the rest stay as they were.
    if (t.translate(transform, v.Row(y), format, v.width, 1, 0, scratch.data(), format, 0, nullptr, 0) == 0) {
      rc = IMG_FLT_ERR_ICM;
      break;
    }
    std::memcpy(v.Row(y), scratch.data(), size_t{v.width} * 3);
  }
  t.deleteTransform(transform);
  t.closeProfile(dest);
  return rc;
}

}  // namespace
}  // namespace imgflt

using namespace imgflt;

// Empties the table first, so any failure leaves ICM unavailable and Translate returns
// IMG_FLT_ERR_ICM. All eight functions must resolve, and the library is moved in last so the table
// holds pointers only together with the library that owns them. Returns 1 on success and 0
// otherwise, including on exceptions.
HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_InitICM(void) {
  try {
    IcmTable& t = Table();
    t = IcmTable{};
    auto lib = platform::DynamicLibrary::Load("mscms.dll");
    if (!lib) return 0;
    IcmTable n;
    n.getStandardProfile = lib->Function<GetStandardColorSpaceProfileFn>("GetStandardColorSpaceProfileA");
    n.openProfile = lib->Function<OpenColorProfileFn>("OpenColorProfileA");
    n.isValid = lib->Function<IsColorProfileValidFn>("IsColorProfileValid");
    n.closeProfile = lib->Function<CloseColorProfileFn>("CloseColorProfile");
    n.createTransform = lib->Function<CreateColorTransformFn>("CreateColorTransformA");
    n.translate = lib->Function<TranslateBitmapBitsFn>("TranslateBitmapBits");
    n.deleteTransform = lib->Function<DeleteColorTransformFn>("DeleteColorTransform");
    n.getColorDirectory = lib->Function<GetColorDirectoryFn>("GetColorDirectoryA");
    if (!n.getStandardProfile || !n.openProfile || !n.isValid || !n.closeProfile || !n.createTransform ||
        !n.translate || !n.deleteTransform || !n.getColorDirectory)
      return 0;
    n.library = std::move(lib);
    t = std::move(n);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Replacing the table releases the library and nulls every pointer; the call always returns 0.
HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_TerminateICM(void) {
  Table() = IcmTable{};
  return 0;
}

HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_TranslateColorICM(HUX_IMG_INF* img, const char* profileName, uint32_t flag) {
  // Any nonzero flag is refused before the pointers are checked.
  if (flag != 0) return IMG_FLT_ERR_ICM;
  if (img == nullptr || profileName == nullptr || CheckDescriptor(*img) != 0) return IMG_FLT_ERR_UNSUPPORTED;
  // Exceptions from building strings and paths surface as IMG_FLT_ERR_MEMORY.
  try {
    return Translate(*img, profileName);
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
}
