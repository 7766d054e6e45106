/* mscms.so: the system colour management functions the filter library
 * looks up by name, on Little CMS 2. Only what the filter library uses:
 *   GetStandardColorSpaceProfileA, GetColorDirectoryA, OpenColorProfileA,
 *   IsColorProfileValid, CloseColorProfile, CreateColorTransformA,
 *   TranslateBitmapBits, DeleteColorTransform.
 *
 * The colour directory is a folder of ICC profiles: $VISTEL_COLOR_DIR when
 * it is set and not empty, else /usr/share/color/icc (where Debian's
 * profile packages install theirs). The standard sRGB profile is
 * "<colour directory>/sRGB Color Space Profile.icm"; when no file of that
 * name exists, opening it gives the built-in sRGB profile of Little CMS.
 *
 * Results follow the system's conventions: BOOL functions return non-zero
 * on success; size queries report the needed size (bytes, terminator
 * included) and fail when the buffer is missing or too small; handles are
 * null on failure. Calls on one handle must not overlap. */
#ifndef MSCMS_MSCMS_H
#define MSCMS_MSCMS_H

#include <stdint.h>

#ifdef __cplusplus
#define MSCMS_EXPORT extern "C" __attribute__((visibility("default")))
extern "C" {
#else
#define MSCMS_EXPORT __attribute__((visibility("default")))
#endif

typedef int32_t MSCMS_BOOL;
typedef void* HPROFILE;
typedef void* HTRANSFORM;

enum { PROFILE_FILENAME = 1, PROFILE_MEMBUFFER = 2 };
enum { PROFILE_READ = 1, PROFILE_READWRITE = 2 };
enum { MSCMS_OPEN_EXISTING = 3 };

/* Standard colour spaces (GetStandardColorSpaceProfileA, lcsCSType). */
#define LCS_sRGB 0x73524742u
#define LCS_WINDOWS_COLOR_SPACE 0x57696E20u
#define LCS_SIGNATURE 0x50534F43u /* "PSOC" */

/* lcsIntent */
enum { LCS_GM_BUSINESS = 1, LCS_GM_GRAPHICS = 2, LCS_GM_IMAGES = 4, LCS_GM_ABS_COLORIMETRIC = 8 };

/* CreateColorTransformA flags */
#define MSCMS_NORMAL_MODE 0x00000002u
#define MSCMS_ENABLE_GAMUT_CHECKING 0x00010000u
#define MSCMS_USE_RELATIVE_COLORIMETRIC 0x00020000u

/* TranslateBitmapBits formats: RGBTRIPLETS are stored blue, green, red
 * (the DIB order); BGRTRIPLETS red, green, blue. */
enum { BM_RGBTRIPLETS = 0x0002, BM_BGRTRIPLETS = 0x0004 };

typedef struct PROFILE {
  uint32_t dwType;     /* PROFILE_FILENAME or PROFILE_MEMBUFFER */
  void* pProfileData;  /* path (NUL-terminated) or profile bytes */
  uint32_t cbDataSize; /* bytes at pProfileData */
} PROFILE;

typedef struct MSCMS_CIEXYZ {
  int32_t ciexyzX, ciexyzY, ciexyzZ;
} MSCMS_CIEXYZ;

/* 328 bytes. */
typedef struct LOGCOLORSPACEA {
  uint32_t lcsSignature; /* LCS_SIGNATURE */
  uint32_t lcsVersion;   /* 0x400 */
  uint32_t lcsSize;      /* 328 */
  uint32_t lcsCSType;    /* used when lcsFilename is empty: LCS_sRGB */
  uint32_t lcsIntent;    /* LCS_GM_*; other values: perceptual */
  MSCMS_CIEXYZ lcsEndpoints[3];
  uint32_t lcsGammaRed, lcsGammaGreen, lcsGammaBlue;
  char lcsFilename[260]; /* source profile; a bare name is in the colour directory */
} LOGCOLORSPACEA;

MSCMS_EXPORT MSCMS_BOOL GetStandardColorSpaceProfileA(const char* machine, uint32_t profileId, char* name,
                                                      uint32_t* size);
MSCMS_EXPORT MSCMS_BOOL GetColorDirectoryA(const char* machine, char* buffer, uint32_t* size);
/* access, share: any; creation: OPEN_EXISTING (a missing file fails). */
MSCMS_EXPORT HPROFILE OpenColorProfileA(const PROFILE* profile, uint32_t access, uint32_t share,
                                        uint32_t creation);
/* *valid: the profile describes a colour space a transform can use. */
MSCMS_EXPORT MSCMS_BOOL IsColorProfileValid(HPROFILE profile, MSCMS_BOOL* valid);
MSCMS_EXPORT MSCMS_BOOL CloseColorProfile(HPROFILE profile);
/* From the colour space's profile to dest; target (proofing) must be null.
 * Null when a profile cannot be used for 8-bit RGB. */
MSCMS_EXPORT HTRANSFORM CreateColorTransformA(const LOGCOLORSPACEA* colorSpace, HPROFILE dest, HPROFILE target,
                                              uint32_t flags);
/* 8-bit triplets only; a stride of 0 means rows padded to 4 bytes;
 * callback must be null. */
MSCMS_EXPORT MSCMS_BOOL TranslateBitmapBits(HTRANSFORM transform, const void* src, uint32_t inFormat,
                                            uint32_t width, uint32_t height, uint32_t inStride, void* dst,
                                            uint32_t outFormat, uint32_t outStride, void* callback,
                                            uintptr_t callbackData);
MSCMS_EXPORT MSCMS_BOOL DeleteColorTransform(HTRANSFORM transform);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(LOGCOLORSPACEA) == 328, "LOGCOLORSPACEA is 328 bytes");
#else
_Static_assert(sizeof(LOGCOLORSPACEA) == 328, "LOGCOLORSPACEA is 328 bytes");
#if UINTPTR_MAX == 0xFFFFFFFFu
_Static_assert(sizeof(PROFILE) == 12, "PROFILE is 12 bytes");
#endif
#endif

#endif
