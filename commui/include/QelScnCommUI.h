/* QelScnCommUI: the common dialogs of the scanner stack — named custom
 * gamma curves and their tone tables, named custom paper sizes, and the
 * target language of automatic orientation — in ten resource languages.
 *
 * Exports: CommUICustomGamma, CommUICustomGammaWithLangID,
 * CommUIGetGammaTable, CommUICustomSize, CommUICustomSizeWithLangID,
 * CommUIAutomaticRotation, CommUIAutomaticRotationWithLangID,
 * CommUISetLocale.
 *
 * Every list a dialog edits belongs to the caller. A dialog works on a copy
 * and writes back only as each entry describes; a call that is refused
 * (result other than 0) writes nothing. The library keeps no settings; only
 * its own run-time locale (CommUISetLocale) outlives a call. Calls run on
 * the caller's GUI thread (or, in a program without Qt, any one thread) and
 * must not overlap. */
#ifndef QELSCNCOMMUI_H
#define QELSCNCOMMUI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define COMMUI_MAX_ENTRIES 50
#define COMMUI_NAME_FIELD 36 /* bytes of a name field */
#define COMMUI_NAME_MAX 32   /* bytes of a name, without its terminator */

/* Names under which nothing may be saved (the caller's built-in settings).
 * Read only; a null list, a null array or a null entry means no name. */
typedef struct CSTM_NAME_LIST {
  int32_t count;
  char** names; /* count pointers to NUL-terminated UTF-8 names */
} CSTM_NAME_LIST;

/* One named gamma setting (60 bytes). */
typedef struct CSTM_GAMMA_INFO {
  char name[COMMUI_NAME_FIELD]; /* NUL-terminated, at most 32 bytes */
  int32_t rgbLink;              /* 1: green and blue follow red (colour lists) */
  int32_t inUse;                /* > 0: in use by the caller, cannot be deleted */
  int32_t redGamma;             /* hundredths, 20..500; the one gamma of a monochrome list */
  int32_t greenGamma;           /* hundredths (colour lists) */
  int32_t blueGamma;            /* hundredths (colour lists) */
  uint8_t blackClip;            /* 0..255 */
  uint8_t whiteClip;            /* 0..255 */
  uint8_t reserved[2];
} CSTM_GAMMA_INFO;

/* The caller's gamma list (3008 bytes); room for all 50 entries. */
typedef struct CSTM_GAMMA_LIST {
  int32_t count;   /* 0..50 valid entries */
  uint8_t color;   /* 1 colour list, 0 monochrome list */
  uint8_t reserved[3];
  CSTM_GAMMA_INFO entries[COMMUI_MAX_ENTRIES];
} CSTM_GAMMA_LIST;

/* One named paper size (48 bytes); lengths in tenths of a millimetre. */
typedef struct CSTM_SIZE_INFO {
  char name[COMMUI_NAME_FIELD]; /* NUL-terminated, at most 32 bytes, zero-filled after */
  int32_t width;
  int32_t length;
  int32_t inUse; /* >= 1: in use by the caller, cannot be deleted */
} CSTM_SIZE_INFO;

/* The caller's size list (2404 bytes); room for all 50 entries. */
typedef struct CSTM_SIZE_LIST {
  int32_t count; /* 0..50 valid entries */
  CSTM_SIZE_INFO entries[COMMUI_MAX_ENTRIES];
} CSTM_SIZE_LIST;

/* Result codes. */
#define COMMUI_OK 0
#define COMMUI_ERR_COUNT 1       /* list count below 0 or above 50 */
#define COMMUI_ERR_LIMITS 2      /* a minimum is not below its maximum */
#define COMMUI_ERR_UNIT 3        /* unit other than 0 or 1 */
#define COMMUI_ERR_SELECTION 4   /* selection outside -1..49 */
#define COMMUI_ERR_COLOR 5       /* colour flag other than 0 or 1 */
#define COMMUI_ERR_GAMMA 6       /* a gamma outside 20..500 */
#define COMMUI_ERR_NULL 7        /* a pointer the call must read or write is null */
#define COMMUI_ERR_NO_DIALOG 99  /* no template in the dialog language, or no dialog */

#define COMMUI_UNIT_MM 0
#define COMMUI_UNIT_INCH 1

/* The custom gamma dialog.
 *   [in,out] list       the caller's gamma list; written back on Close
 *   [in]     reserved   names that cannot be saved; may be null
 *   [in,out] selection  index selected in the list, -1 for none
 *   [in]     langId     dialog language (low 16 bits); 0 = the user's
 * Checks in this order: selection null → 7, outside -1..49 → 4; list null
 * → 7, count outside 0..50 → 1; colour flag not 0/1 → 5; a gamma of one of
 * the count entries outside 20..500 → 6; then 99 when the dialog cannot be
 * shown. Close writes the list and selection back; Esc writes nothing.
 * Returns 0 whatever the user did. */
int32_t CommUICustomGamma(CSTM_GAMMA_LIST* list, const CSTM_NAME_LIST* reserved, int32_t* selection);
int32_t CommUICustomGammaWithLangID(CSTM_GAMMA_LIST* list, const CSTM_NAME_LIST* reserved, int32_t* selection,
                                    int32_t langId);

/* Tone tables for a gamma setting.
 *   [in]  red, green, blue  gammas in hundredths (green and blue only when color is 1)
 *   [in]  clip              byte 0 black clip, byte 1 white clip
 *   [in]  color             0: only tables[0] from red; 1: three tables from red, green, blue
 *   [out] tables            three pointers to 256-byte tables; unused pointers may be null
 * Returns 0; 5 for a colour flag other than 0/1; 6 for a gamma outside
 * 20..500; 7 when tables or a table to fill is null. Nothing is written on
 * refusal. A black clip at or above the white clip gives a hard threshold. */
int32_t CommUIGetGammaTable(int32_t red, int32_t green, int32_t blue, uint32_t clip, uint8_t color,
                            uint8_t** tables);

/* The custom paper size dialog.
 *   [in,out] list      the caller's size list; written back on Close and Esc
 *   [in]     current   name and size shown when the dialog opens (in use ignored)
 *   [in]     minWidth, minLength, maxWidth, maxLength  limits, tenths of a millimetre
 *   [in]     reserved  names that cannot be saved; may be null
 *   [in,out] unit      0 mm, 1 inches; the unit chosen last comes back
 *   [out]    added     1 when the last save added an entry, else 0; may be null
 *   [in]     langId    dialog language (low 16 bits); 0 = the user's
 * Checks in this order: a minimum not below its maximum → 2; unit null → 7,
 * unit not 0/1 → 3; list null → 7, count outside 0..50 → 1; then 99 when
 * the dialog cannot be shown. Returns 0 otherwise. */
int32_t CommUICustomSize(CSTM_SIZE_LIST* list, CSTM_SIZE_INFO current, int32_t minWidth, int32_t minLength,
                         int32_t maxWidth, int32_t maxLength, const CSTM_NAME_LIST* reserved, int32_t* unit,
                         int32_t* added);
int32_t CommUICustomSizeWithLangID(CSTM_SIZE_LIST* list, CSTM_SIZE_INFO current, int32_t minWidth,
                                   int32_t minLength, int32_t maxWidth, int32_t maxLength,
                                   const CSTM_NAME_LIST* reserved, int32_t* unit, int32_t* added, int32_t langId);

/* The target language of automatic orientation.
 *   [in]     show      0: only give an unset language its default; else ask the user
 *   [in,out] language  LANGID, 0 = not set
 *   [in]     count     number of offered LANGIDs (≤ 0: none)
 *   [in]     offered   the LANGIDs to list, in order; may be null when count ≤ 0
 *   [in]     langId    dialog language (low 16 bits); 0 = the user's
 * With show set, the language is first replaced by its default (Korean,
 * Chinese and Russian become English); OK gives the LANGID chosen (0 when
 * nothing is), Cancel that default.
 * Returns 0; 7 when language is null, or offered is null with count > 0;
 * 99 when the dialog cannot be shown (language unchanged). */
int32_t CommUIAutomaticRotation(int32_t show, int32_t* language, int32_t count, const int32_t* offered);
int32_t CommUIAutomaticRotationWithLangID(int32_t show, int32_t* language, int32_t count, const int32_t* offered,
                                          int32_t langId);

/* Sets or, with a null name, queries one category (LC_ALL, LC_NUMERIC …)
 * of the library's own run-time locale, which formats and reads the numbers
 * of the dialogs; it starts as "C". The process's locale is not changed.
 * Returns the resulting locale name (valid until the next call), or null
 * when the category or the name is not known. */
char* CommUISetLocale(int32_t category, const char* locale);

typedef int32_t (*CommUICustomGammaWithLangIDFn)(CSTM_GAMMA_LIST*, const CSTM_NAME_LIST*, int32_t*, int32_t);
typedef int32_t (*CommUIGetGammaTableFn)(int32_t, int32_t, int32_t, uint32_t, uint8_t, uint8_t**);
typedef int32_t (*CommUICustomSizeWithLangIDFn)(CSTM_SIZE_LIST*, CSTM_SIZE_INFO, int32_t, int32_t, int32_t,
                                                int32_t, const CSTM_NAME_LIST*, int32_t*, int32_t*, int32_t);
typedef int32_t (*CommUIAutomaticRotationWithLangIDFn)(int32_t, int32_t*, int32_t, const int32_t*, int32_t);
typedef char* (*CommUISetLocaleFn)(int32_t, const char*);

#ifdef __cplusplus
#define QELSCNCOMMUI_ASSERT(c, m) static_assert(c, m)
#else
#define QELSCNCOMMUI_ASSERT(c, m) _Static_assert(c, m)
#endif
QELSCNCOMMUI_ASSERT(sizeof(CSTM_GAMMA_INFO) == 60, "CSTM_GAMMA_INFO is 60 bytes");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_GAMMA_INFO, rgbLink) == 36, "rgbLink at 36");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_GAMMA_INFO, inUse) == 40, "inUse at 40");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_GAMMA_INFO, redGamma) == 44, "redGamma at 44");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_GAMMA_INFO, blueGamma) == 52, "blueGamma at 52");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_GAMMA_INFO, blackClip) == 56, "blackClip at 56");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_GAMMA_INFO, whiteClip) == 57, "whiteClip at 57");
QELSCNCOMMUI_ASSERT(sizeof(CSTM_GAMMA_LIST) == 3008, "CSTM_GAMMA_LIST is 3008 bytes");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_GAMMA_LIST, color) == 4, "color at 4");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_GAMMA_LIST, entries) == 8, "entries at 8");
QELSCNCOMMUI_ASSERT(sizeof(CSTM_SIZE_INFO) == 48, "CSTM_SIZE_INFO is 48 bytes");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_SIZE_INFO, width) == 36, "width at 36");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_SIZE_INFO, inUse) == 44, "inUse at 44");
QELSCNCOMMUI_ASSERT(sizeof(CSTM_SIZE_LIST) == 2404, "CSTM_SIZE_LIST is 2404 bytes");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_SIZE_LIST, entries) == 4, "entries at 4");
#if UINTPTR_MAX == 0xFFFFFFFFu
QELSCNCOMMUI_ASSERT(sizeof(CSTM_NAME_LIST) == 8, "CSTM_NAME_LIST is 8 bytes on 32-bit builds");
QELSCNCOMMUI_ASSERT(offsetof(CSTM_NAME_LIST, names) == 4, "names at 4 on 32-bit builds");
#endif
#undef QELSCNCOMMUI_ASSERT

#ifdef __cplusplus
}
#endif

#endif
