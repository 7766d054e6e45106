/* ocrmng.so: a stand-in for the character recognition engine "ocrmng.dll"
 * that the filter library's automatic orientation loads by name (Part
 * 6.7). It answers the thirteen functions the library looks up, under
 * their undecorated names (the library asks for "_IDRSetLocale@4" and the
 * platform's lookup drops the decoration), and finds a page's orientation
 * with Tesseract's orientation and script detection (OSD).
 *
 * Tesseract: libtesseract.so.5 is loaded when recognition is initialised,
 * after OMP_THREAD_LIMIT=1 has been put into the environment (Tesseract's
 * OpenMP runtime reads it when it is loaded), so the engine works in the
 * calling thread only and its answers do not depend on the machine. The
 * engine is not thread-safe: its callers serialise the calls.
 *
 * Data: osd.traineddata (Debian: tesseract-ocr-osd), looked for in
 *   1. $TESSDATA_PREFIX, when set (Tesseract's own variable: the folder
 *      holding the .traineddata files);
 *   2. <OCR path>/tessdata, when IDRSetOCRPath named a folder that has one
 *      holding osd.traineddata (data shipped beside the engine);
 *   3. /usr/share/tesseract-ocr/5/tessdata (Debian's folder).
 *
 * Locales: the engine only determines orientation, which OSD does for the
 * script a locale is written in. A locale is supported when osd.traineddata
 * is readable and its character set covers the locale's script:
 *   1041 Japanese                          Han and Hiragana or Katakana
 *   1042 Korean                            Hangul
 *   2052 Simplified, 1028 Traditional Chinese   Han
 *   1049 Russian                           Cyrillic
 *   1033 English, 1036 French, 1031 German, 1040 Italian, 1034 Spanish,
 *   1046 Brazilian Portuguese              Latin
 * Any other locale is not supported. With Debian's osd.traineddata all
 * eleven are supported; without it none is.
 *
 * Orientation codes (IDRColor_RotateImageAuto): how far the page is turned
 * counter-clockwise, in quarter turns: 0 upright, 1 turned a quarter
 * counter-clockwise (the text runs upwards), 2 upside down, 3 turned a
 * quarter clockwise (the text runs downwards). The filter library turns
 * the page back by 0, 27000, 18000 and 9000 hundredths of a degree
 * counter-clockwise. IDR_ORIENTATION_NONE: no decision.
 *
 * Every function returns an engine code (IDR_OK or one of the codes
 * below), except IDRCheckLocale (1 supported, 0 not). */
#ifndef OCRMNG_OCRMNG_H
#define OCRMNG_OCRMNG_H

#include <stdint.h>

#ifdef __cplusplus
#define OCRMNG_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define OCRMNG_EXPORT __attribute__((visibility("default")))
#endif

/* ---- Engine codes (the filter library's mapping in brackets) ---- */
enum {
  IDR_OK = 0,
  IDR_ERR_IMAGE = 1,              /* no image, not a 1-bit DIB, bad header, null pointer [28] */
  IDR_WARN_FEW_CHARACTERS = 3,    /* too little text to decide: orientation NONE [accepted] */
  IDR_WARN_UNCERTAIN = 4,         /* orientation below the confidence of the mode: NONE [accepted] */
  IDR_WARN_RESOLUTION = 256,      /* resolution outside 50 ... 2400 dpi, taken as 300 [accepted] */
  IDR_ERR_NOT_READY = 512,        /* called out of order: no locale, no recognition session [27] */
  IDR_ERR_LOCALE = 513,           /* locale not supported by the installed data [27] */
  IDR_ERR_MEMORY = 522,           /* out of memory [27] */
  IDR_ERR_LIBRARY = 65539,        /* libtesseract.so.5 cannot be loaded, or the OCR path is no folder [27] */
  IDR_ERR_DATA = 65542            /* osd.traineddata missing or unreadable [27] */
};

enum { IDR_ORIENTATION_NONE = 4 };

/* The processing mode record (64 bytes). The filter library clears the
 * fourth DWORD (scriptCheck) before it sets a locale. Orientation runs OSD
 * on up to 5 x minCharacters characters; when that finds nothing or is
 * less sure than sureConfidence, once more on up to 5 x moreCharacters. */
typedef struct IDR_PROC_MODE {
  uint32_t size;           /* 64 */
  uint32_t minConfidence;  /* hundredths of Tesseract's orientation confidence below which the
                              answer is IDR_WARN_UNCERTAIN; default 100 (1.0) */
  uint32_t minCharacters;  /* characters of the quick pass; default 10 */
  uint32_t scriptCheck;    /* 1: a page in a script of another locale has no orientation */
  uint32_t sureConfidence; /* hundredths; a quick answer this sure stands; default 250 */
  uint32_t moreCharacters; /* characters of the second pass; default 30 (none when not above
                              minCharacters) */
  uint32_t reserved[10];
} IDR_PROC_MODE;

#ifdef __cplusplus
static_assert(sizeof(IDR_PROC_MODE) == 64, "IDR_PROC_MODE is 64 bytes");
#else
_Static_assert(sizeof(IDR_PROC_MODE) == 64, "IDR_PROC_MODE is 64 bytes");
#endif

/* The folder the engine lies in (see Data). IDR_ERR_LIBRARY when it is
 * null or no folder. */
OCRMNG_EXPORT int32_t IDRSetOCRPath(const char* directory);
/* Copies the mode record out / in (IDR_ERR_IMAGE for null). */
OCRMNG_EXPORT int32_t IDRGetProcMode(IDR_PROC_MODE* mode);
OCRMNG_EXPORT int32_t IDRSetProcMode(const IDR_PROC_MODE* mode);
/* Selects the locale: IDR_OK, IDR_ERR_LOCALE, IDR_ERR_DATA. */
OCRMNG_EXPORT int32_t IDRSetLocale(uint32_t lcid);
/* Starts recognition for the locale (mode: bit 0 orientation, bit 1
 * script; 3 both): loads Tesseract and its OSD data. IDR_OK,
 * IDR_ERR_NOT_READY (no locale), IDR_ERR_LIBRARY, IDR_ERR_DATA,
 * IDR_ERR_MEMORY. */
OCRMNG_EXPORT int32_t IDRInitJCharRecog(uint32_t mode);
/* Post-processing: nothing to do for orientation; kept for the protocol. */
OCRMNG_EXPORT int32_t IDRInitJPostProc(void);
OCRMNG_EXPORT int32_t IDRSetPostProcMode(uint32_t mode);
OCRMNG_EXPORT int32_t IDRTerminateJPostProc(void);
/* Ends recognition: Tesseract's data are released (the library stays). */
OCRMNG_EXPORT int32_t IDRTerminateJCharRecog(void);
/* Hands over a packed 1-bit DIB (40-byte header, two palette entries,
 * rows; bottom-up unless the height is negative) and its resolution. The
 * engine keeps its own copy, reduced to about 150 dpi. IDR_OK,
 * IDR_WARN_RESOLUTION, IDR_ERR_IMAGE, IDR_ERR_NOT_READY, IDR_ERR_MEMORY. */
OCRMNG_EXPORT int32_t IDRSetOriginalImage(const void* dib, uint32_t dpiX, uint32_t dpiY);
/* The orientation of the image handed over: *orientation gets 0 ... 3 or
 * IDR_ORIENTATION_NONE, *confidence (may be null) Tesseract's confidence
 * in hundredths. flags and reserved are not used. IDR_OK,
 * IDR_WARN_FEW_CHARACTERS, IDR_WARN_UNCERTAIN, IDR_ERR_IMAGE,
 * IDR_ERR_NOT_READY. */
OCRMNG_EXPORT int32_t IDRColor_RotateImageAuto(uint32_t* orientation, uint32_t* confidence, uint32_t flags,
                                               void* reserved);
/* 1 when the locale is supported (see Locales), else 0. */
OCRMNG_EXPORT int32_t IDRCheckLocale(uint32_t lcid);
/* Character classes are not used for orientation: kept, IDR_OK. */
OCRMNG_EXPORT int32_t IDRSetCharClass(uint32_t charClass);

#endif
