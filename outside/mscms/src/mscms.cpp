// The colour management functions on Little CMS 2. Profiles and
// transforms are heap objects behind the opaque handles; a transform keeps
// its two profiles open and makes the Little CMS transform for the pixel
// formats of its first translation.
#include "mscms/mscms.h"

#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// Used when VISTEL_COLOR_DIR is unset or empty; ColorDirectory strips trailing slashes from either
// source but keeps a lone "/", so "/icc//" becomes "/icc".
constexpr const char* kDefaultColorDir = "/usr/share/color/icc";
// StandardProfilePath joins this to the colour directory, and OpenPath compares against that exact
// string to decide when a missing file falls back to the built-in sRGB profile.
constexpr const char* kStandardProfileName = "sRGB Color Space Profile.icm";
constexpr uint32_t kLogColorSpaceVersion = 0x400;

// Owns one Little CMS profile and closes it when destroyed, so an exported profile handle and the
// members of a Transform release their profile just by being deleted.
struct Profile {
  cmsHPROFILE handle = nullptr;
  ~Profile() {
    if (handle != nullptr) cmsCloseProfile(handle);
  }
};

// The object behind an HTRANSFORM. inFormat and outFormat are the BM_ formats that lcms was built
// for; TranslateBitmapBits rebuilds lcms from source, dest and intent when a call asks for other
// formats.
struct Transform {
  Profile source;
  cmsHPROFILE dest = nullptr;  // owned by the caller's Profile; kept alive by a copy
  Profile destCopy;
  cmsUInt32Number intent = INTENT_PERCEPTUAL;
  cmsHTRANSFORM lcms = nullptr;
  uint32_t inFormat = 0, outFormat = 0;
  // Only the Little CMS transform is deleted here; source and destCopy are members, so they close
  // their profiles after this body runs and outlive the transform that uses them.
  ~Transform() {
    if (lcms != nullptr) cmsDeleteTransform(lcms);
  }
};

std::string ColorDirectory() {
  const char* env = std::getenv("VISTEL_COLOR_DIR");
  std::string dir = env != nullptr && *env != '\0' ? env : kDefaultColorDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string StandardProfilePath() { return ColorDirectory() + "/" + kStandardProfileName; }

bool FileExists(const std::string& path) {
  struct stat st {};
  // Only regular files count, so a directory of that name is treated by OpenPath as a missing
  // file.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The size protocol of the string queries.
MSCMS_BOOL CopyOut(const std::string& text, char* buffer, uint32_t* size) {
  // Without a size pointer there is nowhere to report the needed size, so the call just fails.
  if (size == nullptr) return 0;
  // The terminator is counted: a 20-character path needs 21 bytes.
  const uint32_t need = static_cast<uint32_t>(text.size() + 1);
  // A null buffer is the size query: *size gets the need and the call reports failure, so callers
  // ask once for the size and again with a buffer.
  if (buffer == nullptr || *size < need) {
    *size = need;
    return 0;
  }
  std::memcpy(buffer, text.c_str(), need);
  *size = need;
  return 1;
}

cmsHPROFILE OpenPath(const std::string& path) {
  // A missing file fails, except the exact standard path, which gives Little CMS's built-in sRGB
  // profile; the same path spelled differently, e.g. with a doubled slash, does not match and
  // fails.
  if (!FileExists(path)) return path == StandardProfilePath() ? cmsCreate_sRGBProfile() : nullptr;
  return cmsOpenProfileFromFile(path.c_str(), "r");
}

// An RGB profile that can serve as the source or the destination of 8-bit
// RGB conversions.
bool UsableRgb(cmsHPROFILE p) {
  // Only RGB data in input, display, output or colour space classes pass; link, abstract and named
  // colour profiles are refused.
  if (cmsGetColorSpace(p) != cmsSigRgbData) return false;
  const cmsProfileClassSignature c = cmsGetDeviceClass(p);
  return c == cmsSigInputClass || c == cmsSigDisplayClass || c == cmsSigOutputClass || c == cmsSigColorSpaceClass;
}

cmsUInt32Number FormatOf(uint32_t bm) {
  switch (bm) {
    // The names cross over: BM_RGBTRIPLETS is stored blue first, which is Little CMS's BGR layout.
    case BM_RGBTRIPLETS: return TYPE_BGR_8;
    case BM_BGRTRIPLETS: return TYPE_RGB_8;
    // 0 marks a format this code cannot translate; TranslateBitmapBits refuses it.
    default: return 0;
  }
}

cmsUInt32Number IntentOf(uint32_t lcsIntent, uint32_t flags) {
  // The flag overrides whatever intent the colour space record asks for.
  if ((flags & MSCMS_USE_RELATIVE_COLORIMETRIC) != 0) return INTENT_RELATIVE_COLORIMETRIC;
  switch (lcsIntent) {
    case LCS_GM_BUSINESS: return INTENT_SATURATION;
    case LCS_GM_GRAPHICS: return INTENT_RELATIVE_COLORIMETRIC;
    case LCS_GM_ABS_COLORIMETRIC: return INTENT_ABSOLUTE_COLORIMETRIC;
    default: return INTENT_PERCEPTUAL;
  }
}

}  // namespace

MSCMS_EXPORT MSCMS_BOOL GetStandardColorSpaceProfileA(const char* machine, uint32_t profileId, char* name,
                                                      uint32_t* size) {
  try {
    if (machine != nullptr) return 0;  // no remote machines
    // Both accepted identifiers name the same standard profile path.
    if (profileId != LCS_sRGB && profileId != LCS_WINDOWS_COLOR_SPACE) return 0;
    return CopyOut(StandardProfilePath(), name, size);
  } catch (...) {
    return 0;
  }
}

MSCMS_EXPORT MSCMS_BOOL GetColorDirectoryA(const char* machine, char* buffer, uint32_t* size) {
  try {
    if (machine != nullptr) return 0;
    return CopyOut(ColorDirectory(), buffer, size);
  } catch (...) {
    return 0;
  }
}

MSCMS_EXPORT HPROFILE OpenColorProfileA(const PROFILE* profile, uint32_t access, uint32_t share,
                                        uint32_t creation) {
  (void)access;
  (void)share;
  try {
    // A zero size is refused for a filename too, so a path must come with a byte count.
    if (profile == nullptr || profile->pProfileData == nullptr || profile->cbDataSize == 0) return nullptr;
    auto p = std::make_unique<Profile>();
    if (profile->dwType == PROFILE_FILENAME) {
      if (creation != MSCMS_OPEN_EXISTING) return nullptr;  // only existing profiles are read
      const char* text = static_cast<const char*>(profile->pProfileData);
      // strnlen bounds the path by cbDataSize, so a buffer without a terminator is read no further
      // than its stated size.
      p->handle = OpenPath(std::string(text, strnlen(text, profile->cbDataSize)));
    } else if (profile->dwType == PROFILE_MEMBUFFER) {
      // Any other dwType leaves the handle null, and the check below fails the call.
      p->handle = cmsOpenProfileFromMem(profile->pProfileData, profile->cbDataSize);
    }
    if (p->handle == nullptr) return nullptr;
    // The caller owns the handle from here until CloseColorProfile.
    return p.release();
  } catch (...) {
    return nullptr;
  }
}

MSCMS_EXPORT MSCMS_BOOL IsColorProfileValid(HPROFILE profile, MSCMS_BOOL* valid) {
  if (profile == nullptr || valid == nullptr) return 0;
  *valid = UsableRgb(static_cast<Profile*>(profile)->handle) ? 1 : 0;
  return 1;
}

MSCMS_EXPORT MSCMS_BOOL CloseColorProfile(HPROFILE profile) {
  if (profile == nullptr) return 0;
  // Transforms made with this profile as destination hold their own copy, so closing it here does
  // not affect them.
  delete static_cast<Profile*>(profile);
  return 1;
}

MSCMS_EXPORT HTRANSFORM CreateColorTransformA(const LOGCOLORSPACEA* cs, HPROFILE dest, HPROFILE target,
                                              uint32_t flags) {
  try {
    // Proofing against a target profile is not supported, so any non-null target fails.
    if (cs == nullptr || dest == nullptr || target != nullptr) return nullptr;
    if (cs->lcsSignature != LCS_SIGNATURE || cs->lcsVersion != kLogColorSpaceVersion ||
        cs->lcsSize != sizeof(LOGCOLORSPACEA))
      return nullptr;
    auto t = std::make_unique<Transform>();
    // lcsFilename need not be terminated; strnlen stops at its 260 bytes.
    const std::string file(cs->lcsFilename, strnlen(cs->lcsFilename, sizeof cs->lcsFilename));
    if (!file.empty()) {
      // An absolute path is used as given; any other name is looked up in the colour directory, so
      // the bare standard name resolves to the standard path and its built-in fallback.
      t->source.handle = OpenPath(file.front() == '/' ? file : ColorDirectory() + "/" + file);
    } else if (cs->lcsCSType == LCS_sRGB || cs->lcsCSType == LCS_WINDOWS_COLOR_SPACE) {
      t->source.handle = cmsCreate_sRGBProfile();
    }
    // An empty filename with any lcsCSType other than the two standard ones also ends here with a
    // null source.
    if (t->source.handle == nullptr || !UsableRgb(t->source.handle)) return nullptr;
    // The destination handle belongs to the caller, who may close it first:
    // keep a copy of the profile of our own.
    cmsHPROFILE d = static_cast<Profile*>(dest)->handle;
    cmsUInt32Number bytes = 0;
    // The first save, with a null buffer, only reports how many bytes the profile needs.
    if (!UsableRgb(d) || !cmsSaveProfileToMem(d, nullptr, &bytes) || bytes == 0) return nullptr;
    std::string copy(bytes, '\0');
    if (!cmsSaveProfileToMem(d, copy.data(), &bytes)) return nullptr;
    // Reopening the saved bytes gives a profile that belongs to this transform alone.
    t->destCopy.handle = cmsOpenProfileFromMem(copy.data(), bytes);
    if (t->destCopy.handle == nullptr) return nullptr;
    t->dest = t->destCopy.handle;
    t->intent = IntentOf(cs->lcsIntent, flags);
    // Prove the pair usable now, as the system does when it creates one.
    t->lcms = cmsCreateTransform(t->source.handle, TYPE_BGR_8, t->dest, TYPE_BGR_8, t->intent, 0);
    // A pair that cannot convert fails here rather than at the first translation; the BGR 8-bit
    // layout matches BM_RGBTRIPLETS recorded next, so a first call in that format reuses this
    // transform.
    if (t->lcms == nullptr) return nullptr;
    t->inFormat = t->outFormat = BM_RGBTRIPLETS;
    return t.release();
  } catch (...) {
    return nullptr;
  }
}

MSCMS_EXPORT MSCMS_BOOL TranslateBitmapBits(HTRANSFORM transform, const void* src, uint32_t inFormat,
                                            uint32_t width, uint32_t height, uint32_t inStride, void* dst,
                                            uint32_t outFormat, uint32_t outStride, void* callback,
                                            uintptr_t callbackData) {
  (void)callbackData;
  // Progress callbacks are not supported, so a non-null callback fails.
  if (transform == nullptr || src == nullptr || dst == nullptr || callback != nullptr) return 0;
  const cmsUInt32Number in = FormatOf(inFormat), out = FormatOf(outFormat);
  if (in == 0 || out == 0) return 0;
  auto* t = static_cast<Transform*>(transform);
  if (t->inFormat != inFormat || t->outFormat != outFormat) {
    // The new transform is built before the old one is deleted, so a failure keeps the previous
    // transform and its recorded formats.
    cmsHTRANSFORM x = cmsCreateTransform(t->source.handle, in, t->dest, out, t->intent, 0);
    if (x == nullptr) return 0;
    cmsDeleteTransform(t->lcms);
    t->lcms = x;
    t->inFormat = inFormat;
    t->outFormat = outFormat;
  }
  // Rows padded to 4 bytes: width 5 is 15 bytes of pixels, rounded up to 16.
  const uint64_t padded = (uint64_t{width} * 3 + 3) / 4 * 4;
  const uint64_t inBytes = inStride != 0 ? inStride : padded, outBytes = outStride != 0 ? outStride : padded;
  // A stride shorter than one row of triplets, or too large for Little CMS's 32-bit stride, fails
  // the call.
  if (inBytes < uint64_t{width} * 3 || outBytes < uint64_t{width} * 3 || inBytes > UINT32_MAX || outBytes > UINT32_MAX)
    return 0;
  // An empty bitmap succeeds without touching either buffer, but only after the stride checks.
  if (width == 0 || height == 0) return 1;
  cmsDoTransformLineStride(t->lcms, src, dst, width, height, static_cast<cmsUInt32Number>(inBytes),
                           static_cast<cmsUInt32Number>(outBytes), 0, 0);
  return 1;
}

MSCMS_EXPORT MSCMS_BOOL DeleteColorTransform(HTRANSFORM transform) {
  if (transform == nullptr) return 0;
  delete static_cast<Transform*>(transform);
  return 1;
}
