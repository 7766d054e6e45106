/* commui_c_test: QelScnCommUI.so as a plain C caller without Qt sees it —
 * loaded by name, every refusal with its code and the caller's records
 * untouched byte for byte, the gamma tables, the orientation defaults and
 * the library's own locale; then each dialog run to its ends by the steps
 * that commui_c_driver.so plays, with the records compared byte for byte.
 * Prints one line per failed check; the exit status is the number of
 * failures. */
#include <dlfcn.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "QelScnCommUI.h"

/* Counts failed checks. It is also the exit status, capped at 99 so that 100 stays the code for a
   library that cannot be loaded. */
static int failures;

/* Records the failure with file and line and goes on, so one run reports every broken check. */
#define CHECK(cond, ...)                             \
  do {                                               \
    if (!(cond)) {                                   \
      ++failures;                                    \
      fprintf(stderr, "%s:%d: ", __FILE__, __LINE__); \
      fprintf(stderr, __VA_ARGS__);                  \
      fputc('\n', stderr);                           \
    }                                                \
  } while (0)

/* A missing export ends the run at once with status 100, because every later check would call
   through that pointer. */
static void* Symbol(void* lib, const char* name) {
  void* sym = dlsym(lib, name);
  if (!sym) {
    fprintf(stderr, "%s not exported\n", name);
    exit(100);
  }
  return sym;
}

/* Copies the bytes of the void* from dlsym into the function pointer, so the code never converts
   an object pointer to a function pointer directly. */
#define LOAD(var, lib, name) memcpy(&(var), &(void*){Symbol(lib, name)}, sizeof(var))

/* The entry points without a language id are typed here by hand. The others use the typedefs from
   QelScnCommUI.h. */
typedef int32_t (*GammaFn)(CSTM_GAMMA_LIST*, const CSTM_NAME_LIST*, int32_t*);
typedef int32_t (*SizeFn)(CSTM_SIZE_LIST*, CSTM_SIZE_INFO, int32_t, int32_t, int32_t, int32_t,
                          const CSTM_NAME_LIST*, int32_t*, int32_t*);
typedef int32_t (*RotationFn)(int32_t, int32_t*, int32_t, const int32_t*);

static GammaFn customGamma;
static CommUICustomGammaWithLangIDFn customGammaLang;
static CommUIGetGammaTableFn gammaTable;
static SizeFn customSize;
static CommUICustomSizeWithLangIDFn customSizeLang;
static RotationFn rotation;
static CommUIAutomaticRotationWithLangIDFn rotationLang;
static CommUISetLocaleFn setLocale;

/* Libraries are looked for next to this program. */
static void* LoadBeside(const char* name) {
  char path[4096];
  /* readlink does not add a terminator, and 64 bytes are held back for the library name that
     replaces the program's name after the last slash. */
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 64);
  if (n <= 0) return NULL;
  path[n] = '\0';
  char* slash = strrchr(path, '/');
  if (!slash) return NULL;
  strcpy(slash + 1, name);
  /* RTLD_NOW resolves every symbol during the load, so an unresolved one fails here and not at a
     later call. */
  return dlopen(path, RTLD_NOW);
}

/* A list whose every byte is known, so that a refusal can be checked to
 * have written nothing. */
static void FillGammaList(CSTM_GAMMA_LIST* list, int32_t count, uint8_t color) {
  /* Filling every byte, padding included, is what lets memcmp prove that a refused call wrote
     nothing. */
  memset(list, 0xA5, sizeof *list);
  list->count = count;
  list->color = color;
  for (int i = 0; i < COMMUI_MAX_ENTRIES; ++i) {
    CSTM_GAMMA_INFO* e = &list->entries[i];
    snprintf(e->name, sizeof e->name, "Curve %d", i);
    e->redGamma = e->greenGamma = e->blueGamma = 100 + i;
    e->rgbLink = 0;
    e->inUse = 3;
    e->blackClip = 0;
    e->whiteClip = 255;
  }
}

/* The table fixes the order of the checks: selection (accepted from -1 to 49) before count, count
   (0 to 50) before the colour flag (0 or 1), and the flag before gammas (20 to 500). For example,
   count 51 with selection 50 must report the selection. */
static void GammaRefusals(void) {
  struct {
    const char* what;
    int32_t count, selection, entry, red, green;
    uint8_t color;
    int nullList, nullSelection;
    int32_t expected;
  } cases[] = {
      {"selection -2", 3, -2, 0, 100, 100, 1, 0, 0, COMMUI_ERR_SELECTION},
      {"selection 50", 3, 50, 0, 100, 100, 1, 0, 0, COMMUI_ERR_SELECTION},
      {"selection checked before the count", 51, 50, 0, 100, 100, 1, 0, 0, COMMUI_ERR_SELECTION},
      {"null selection", 3, 0, 0, 100, 100, 1, 0, 1, COMMUI_ERR_NULL},
      {"null list", 3, 0, 0, 100, 100, 1, 1, 0, COMMUI_ERR_NULL},
      {"count -1", -1, 0, 0, 100, 100, 1, 0, 0, COMMUI_ERR_COUNT},
      {"count 51", 51, 0, 0, 100, 100, 1, 0, 0, COMMUI_ERR_COUNT},
      {"count 100000", 100000, -1, 0, 100, 100, 1, 0, 0, COMMUI_ERR_COUNT},
      {"colour flag 2", 3, 0, 0, 100, 100, 2, 0, 0, COMMUI_ERR_COLOR},
      {"count checked before the colour flag", 51, 0, 0, 100, 100, 2, 0, 0, COMMUI_ERR_COUNT},
      {"red 19 in the last entry", 3, 0, 2, 19, 100, 1, 0, 0, COMMUI_ERR_GAMMA},
      {"red 501", 3, 0, 0, 501, 100, 0, 0, 0, COMMUI_ERR_GAMMA},
      {"green 501 in a colour list", 3, 0, 1, 100, 501, 1, 0, 0, COMMUI_ERR_GAMMA},
      {"colour flag checked before the gammas", 3, 0, 1, 100, 501, 7, 0, 0, COMMUI_ERR_COLOR},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    CSTM_GAMMA_LIST list, before;
    FillGammaList(&list, cases[i].count, cases[i].color);
    /* The bad gamma goes only into the entry named by the case. Entry 2 of a count of 3 shows that
       the last entry in use is checked too. */
    list.entries[cases[i].entry].redGamma = cases[i].red;
    list.entries[cases[i].entry].greenGamma = cases[i].green;
    memcpy(&before, &list, sizeof list);
    int32_t selection = cases[i].selection;
    char name[] = "Default";
    char* names[] = {name};
    CSTM_NAME_LIST reserved = {1, names};
    /* The nullList and nullSelection flags replace a pointer with NULL. One reserved name,
       "Default", goes with every call. */
    int32_t r = customGamma(cases[i].nullList ? NULL : &list, &reserved, cases[i].nullSelection ? NULL : &selection);
    CHECK(r == cases[i].expected, "gamma, %s: result %d, expected %d", cases[i].what, r, cases[i].expected);
    CHECK(memcmp(&list, &before, sizeof list) == 0, "gamma, %s: list written", cases[i].what);
    CHECK(selection == cases[i].selection, "gamma, %s: selection written", cases[i].what);
    /* The same case through the entry with a language id must give the same code. The id 0xFFFF is
       not one the orientation table lists. */
    r = customGammaLang(cases[i].nullList ? NULL : &list, &reserved, cases[i].nullSelection ? NULL : &selection,
                        0xFFFF);
    CHECK(r == cases[i].expected, "gamma with LANGID, %s: result %d", cases[i].what, r);
  }
  /* A monochrome list does not look at green and blue. */
  CSTM_GAMMA_LIST list;
  /* Green 0 and blue 9999 are outside 20..500 but belong to a monochrome list. With selection 60
     the call must still report the selection and never the gammas. No reserved list is passed. */
  FillGammaList(&list, 2, 0);
  list.entries[0].greenGamma = 0;
  list.entries[1].blueGamma = 9999;
  int32_t selection = 60;
  CHECK(customGamma(&list, NULL, &selection) == COMMUI_ERR_SELECTION, "monochrome: selection still checked");
}

/* Order taken from the cases: limits before unit, unit before count. A minimum equal to its
   maximum is refused just like a larger one. The unit must be 0 or 1. */
static void SizeRefusals(void) {
  struct {
    const char* what;
    int32_t count, minW, minL, maxW, maxL, unit;
    int nullList, nullUnit;
    int32_t expected;
  } cases[] = {
      {"minimum width equal to the maximum", 2, 550, 700, 550, 25400, 0, 0, 0, COMMUI_ERR_LIMITS},
      {"minimum length above the maximum", 2, 550, 800, 25400, 700, 0, 0, 0, COMMUI_ERR_LIMITS},
      {"limits checked before the unit", 2, 550, 700, 550, 25400, 2, 0, 0, COMMUI_ERR_LIMITS},
      {"unit 2", 2, 550, 700, 25400, 25400, 2, 0, 0, COMMUI_ERR_UNIT},
      {"unit -1", 2, 550, 700, 25400, 25400, -1, 0, 0, COMMUI_ERR_UNIT},
      {"unit checked before the count", 51, 550, 700, 25400, 25400, 2, 0, 0, COMMUI_ERR_UNIT},
      {"null unit", 2, 550, 700, 25400, 25400, 0, 0, 1, COMMUI_ERR_NULL},
      {"count 51", 51, 550, 700, 25400, 25400, 1, 0, 0, COMMUI_ERR_COUNT},
      {"count -5", -5, 550, 700, 25400, 25400, 1, 0, 0, COMMUI_ERR_COUNT},
      {"count 100000", 100000, 550, 700, 25400, 25400, 1, 0, 0, COMMUI_ERR_COUNT},
      {"null list", 2, 550, 700, 25400, 25400, 1, 1, 0, COMMUI_ERR_NULL},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    CSTM_SIZE_LIST list, before;
    memset(&list, 0x5A, sizeof list);
    list.count = cases[i].count;
    memcpy(&before, &list, sizeof list);
    CSTM_SIZE_INFO current;
    memset(&current, 0, sizeof current);
    strcpy(current.name, "A4");
    current.width = 2100;
    current.length = 2970;
    /* 0x55 in added marks that a refusal leaves the flag unwritten. */
    int32_t unit = cases[i].unit, added = 0x55;
    int32_t r = customSize(cases[i].nullList ? NULL : &list, current, cases[i].minW, cases[i].minL, cases[i].maxW,
                           cases[i].maxL, NULL, cases[i].nullUnit ? NULL : &unit, &added);
    CHECK(r == cases[i].expected, "size, %s: result %d, expected %d", cases[i].what, r, cases[i].expected);
    CHECK(memcmp(&list, &before, sizeof list) == 0, "size, %s: list written", cases[i].what);
    CHECK(unit == cases[i].unit && added == 0x55, "size, %s: unit or added flag written", cases[i].what);
    r = customSizeLang(cases[i].nullList ? NULL : &list, current, cases[i].minW, cases[i].minL, cases[i].maxW,
                       cases[i].maxL, NULL, cases[i].nullUnit ? NULL : &unit, &added, 0x0407);
    CHECK(r == cases[i].expected, "size with LANGID, %s: result %d", cases[i].what, r);
  }
}

static void GammaTables(void) {
  uint8_t t[3][256];
  uint8_t* tables[3] = {t[0], t[1], t[2]};
  /* Identity; the two unused tables are not touched. */
  memset(t, 0x77, sizeof t);
  /* The channel gammas appear to be in hundredths (100 is 1.00). The clip argument holds black in
     its low byte and white in the next one, so 0xFF00 means black 0 and white 255. Colour flag 0
     fills only the first table. */
  CHECK(gammaTable(100, 0, 0, 0xFF00, 0, tables) == COMMUI_OK, "identity: result");
  int identity = 1, untouched = 1;
  for (int i = 0; i < 256; ++i) {
    identity = identity && t[0][i] == i;
    untouched = untouched && t[1][i] == 0x77 && t[2][i] == 0x77;
  }
  CHECK(identity, "gamma 1.00 is not the identity");
  CHECK(untouched, "a monochrome call wrote the green or blue table");

  /* Known values, one channel each, in a colour call. */
  CHECK(gammaTable(220, 50, 100, 0xFF00, 1, tables) == COMMUI_OK, "colour: result");
  /* Fixed points of a 2.20 curve: 0 stays 0 and 1 rises to 20. In the same call the green table
     (0.50) brings 128 down to 64, and blue (1.00) leaves 100 as it is. */
  CHECK(t[0][0] == 0 && t[0][1] == 20 && t[0][2] == 28 && t[0][3] == 33 && t[0][128] == 186,
        "gamma 2.20: %d %d %d %d %d", t[0][0], t[0][1], t[0][2], t[0][3], t[0][128]);
  CHECK(t[1][128] == 64, "gamma 0.50 at 128: %d", t[1][128]);
  CHECK(t[2][100] == 100, "gamma 1.00 in the blue table: %d", t[2][100]);

  /* Clip levels 16 / 235. */
  CHECK(gammaTable(100, 0, 0, 16u | (235u << 8), 0, tables) == COMMUI_OK, "clip: result");
  /* The expected values lie on a line from (16, 0) to (235, 255), with everything outside clamped.
     For example, 128 gives 112·255/219 ≈ 130.4, which is checked as 130. */
  CHECK(t[0][0] == 0 && t[0][16] == 0 && t[0][17] == 1 && t[0][128] == 130 && t[0][234] == 253 &&
            t[0][235] == 255 && t[0][255] == 255,
        "clip 16/235: %d %d %d %d %d %d", t[0][16], t[0][17], t[0][128], t[0][234], t[0][235], t[0][255]);

  /* Black = white = 128, and black above white: hard thresholds. Bytes
   * above the clip argument's two levels do not count. */
  const uint32_t clips[] = {128u | (128u << 8), 0xABCD0000u | 128u | (128u << 8), 128u | (100u << 8)};
  for (int c = 0; c < 3; ++c) {
    CHECK(gammaTable(250, 0, 0, clips[c], 0, tables) == COMMUI_OK, "threshold %d: result", c);
    int ok = 1;
    for (int i = 0; i < 256; ++i) ok = ok && t[0][i] == (i <= 128 ? 0 : 255);
    CHECK(ok, "threshold %d: not 0 up to 128 and 255 above", c);
  }

  /* Refusals write nothing. */
  struct {
    const char* what;
    int32_t r, g, b;
    uint8_t color;
    int nullTables, nullSecond;
    int32_t expected;
  } refusals[] = {
      {"colour 1, green 19", 100, 19, 100, 1, 0, 0, COMMUI_ERR_GAMMA},
      {"colour 1, blue 501", 100, 100, 501, 1, 0, 0, COMMUI_ERR_GAMMA},
      {"red 19", 19, 100, 100, 0, 0, 0, COMMUI_ERR_GAMMA},
      {"colour flag 2", 100, 100, 100, 2, 0, 0, COMMUI_ERR_COLOR},
      {"colour flag before the gammas", 0, 0, 0, 3, 0, 0, COMMUI_ERR_COLOR},
      {"null tables", 100, 100, 100, 0, 1, 0, COMMUI_ERR_NULL},
      {"colour call, null green table", 100, 100, 100, 1, 0, 1, COMMUI_ERR_NULL},
  };
  for (size_t i = 0; i < sizeof refusals / sizeof refusals[0]; ++i) {
    /* 0x33 is refilled before each case, so a write by an earlier call cannot hide a later one. */
    memset(t, 0x33, sizeof t);
    /* nullSecond clears only the green pointer, which a colour call needs and a monochrome call
       does not. */
    uint8_t* ptrs[3] = {t[0], refusals[i].nullSecond ? NULL : t[1], t[2]};
    int32_t r = gammaTable(refusals[i].r, refusals[i].g, refusals[i].b, 0xFF00, refusals[i].color,
                           refusals[i].nullTables ? NULL : ptrs);
    CHECK(r == refusals[i].expected, "table, %s: result %d", refusals[i].what, r);
    int clean = 1;
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 256; ++j) clean = clean && t[c][j] == 0x33;
    CHECK(clean, "table, %s: a table was written", refusals[i].what);
  }
  /* Green and blue of a monochrome call are not checked. */
  CHECK(gammaTable(100, 0, 9999, 0xFF00, 0, tables) == COMMUI_OK, "monochrome call checked green or blue");
}

/* Language 0 means unset, and the library fills it in from the user's locale. From the table:
   Austrian German gives 1031, Japanese 1041, Brazilian Portuguese 1046, and Portuguese (Portugal),
   Korean and C fall back to 1033. Any nonzero value, even one that is not offered, is kept. */
static void OrientationDefaults(void) {
  struct {
    const char* what;
    const char* userLocale;
    int32_t language, expected;
  } cases[] = {
      {"unset, user German (Austria)", "de_AT.UTF-8", 0, 1031},
      {"unset, user Japanese", "ja_JP.UTF-8", 0, 1041},
      {"unset, user Brazilian Portuguese", "pt_BR.UTF-8", 0, 1046},
      {"unset, user Portuguese (Portugal)", "pt_PT.UTF-8", 0, 1033},
      {"unset, user Korean", "ko_KR.UTF-8", 0, 1033},
      {"unset, user C", "C", 0, 1033},
      {"Korean stays", "de_DE.UTF-8", 1042, 1042},
      {"any set value stays", "de_DE.UTF-8", 0xFFFF, 0xFFFF},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* LC_ALL is set before each pair of calls, so each case sees only its own user locale. */
    setenv("LC_ALL", cases[i].userLocale, 1);
    int32_t language = cases[i].language;
    int32_t offered[] = {1033};
    CHECK(rotation(0, &language, 1, offered) == COMMUI_OK, "orientation, %s: result", cases[i].what);
    CHECK(language == cases[i].expected, "orientation, %s: %d, expected %d", cases[i].what, language,
          cases[i].expected);
    language = cases[i].language;
    CHECK(rotationLang(0, &language, 0, NULL, 0x0411) == COMMUI_OK && language == cases[i].expected,
          "orientation with LANGID, %s: %d", cases[i].what, language);
  }
  unsetenv("LC_ALL");
  CHECK(rotation(0, NULL, 0, NULL) == COMMUI_ERR_NULL, "orientation: null language");
  int32_t language = 7;
  /* The refusal must leave the caller's value 7 as it was. */
  CHECK(rotation(1, &language, 3, NULL) == COMMUI_ERR_NULL && language == 7, "orientation: null offered list");
}

/* The library's locale is its own: setting it leaves the process's alone.
 * German comes from a locale generated here, in a folder of this run. */
static void LibraryLocale(void) {
  char* r = setLocale(LC_ALL, NULL);
  CHECK(r && strcmp(r, "C") == 0, "initial locale: %s", r ? r : "(null)");
  /* An unknown name returns NULL, and the check after it confirms that the library's locale stayed
     C. */
  CHECK(setLocale(LC_ALL, "xx_NOWHERE.UTF-8") == NULL, "an unknown locale was accepted");
  r = setLocale(LC_NUMERIC, NULL);
  CHECK(r && strcmp(r, "C") == 0, "an unknown locale changed the locale: %s", r ? r : "(null)");
  CHECK(setLocale(12345, "C") == NULL, "an unknown category was accepted");

  const char* tmp = getenv("TMPDIR");
  char pattern[4096];
  snprintf(pattern, sizeof pattern, "%s/commui_c_test.XXXXXX", tmp && *tmp ? tmp : "/tmp");
  char* dir = mkdtemp(pattern);
  CHECK(dir != NULL, "no temporary folder");
  if (!dir) return;
  char command[8192];
  /* A German locale is compiled into a fresh temporary folder, so the test does not depend on
     which locales the system has installed. */
  snprintf(command, sizeof command, "localedef -i de_DE -f UTF-8 '%s/de_DE.UTF-8' >/dev/null 2>&1", dir);
  int made = system(command);
  /* LOCPATH makes glibc look for locales in that folder. It is unset again before the folder is
     removed. */
  setenv("LOCPATH", dir, 1);
  if (made == 0) {
    r = setLocale(LC_ALL, "de_DE.UTF-8");
    CHECK(r && strcmp(r, "de_DE.UTF-8") == 0, "German locale: %s", r ? r : "(null)");
    r = setLocale(LC_NUMERIC, NULL);
    CHECK(r && strcmp(r, "de_DE.UTF-8") == 0, "German numbers: %s", r ? r : "(null)");
    r = setLocale(LC_TIME, "C");
    CHECK(r && strcmp(r, "C") == 0, "time back to C: %s", r ? r : "(null)");
    r = setLocale(LC_ALL, NULL);
    /* After LC_TIME alone goes back to C, the composite string must name each category, with
       numbers still German. */
    CHECK(r && strstr(r, "LC_NUMERIC=de_DE.UTF-8") && strstr(r, "LC_TIME=C"), "mixed locale: %s",
          r ? r : "(null)");
    const char* process = setlocale(LC_NUMERIC, NULL);
    /* The plain setlocale of this process must still report C even though the library is now
       German. */
    CHECK(process && strcmp(process, "C") == 0, "the process's locale changed: %s", process ? process : "(null)");
    setLocale(LC_ALL, "C");
  } else {
    ++failures;
    fprintf(stderr, "localedef could not make de_DE.UTF-8\n");
  }
  unsetenv("LOCPATH");
  snprintf(command, sizeof command, "rm -rf '%s'", dir);
  if (system(command) != 0) fprintf(stderr, "could not remove %s\n", dir);
}

/* The driver reads COMMUI_DRIVE each time the library starts an application, so every dialog call
   plays the steps set just before it. */
static void Drive(const char* steps) { setenv("COMMUI_DRIVE", steps, 1); }

static void GammaDialogFromC(void) {
  CSTM_GAMMA_LIST list, before;
  FillGammaList(&list, 2, 1);
  memcpy(&before, &list, sizeof list);
  int32_t selection = 0;

  /* Esc after a change: nothing written. */
  Drive("CCommUIGammaDlg:slider=1295=60;CCommUIGammaDlg:esc");
  /* Moving a slider and then pressing Esc must leave both the list and the selection byte for byte
     as they were. */
  CHECK(customGammaLang(&list, NULL, &selection, 1033) == COMMUI_OK, "gamma, Esc: result");
  CHECK(memcmp(&list, &before, sizeof list) == 0 && selection == 0, "gamma, Esc: records written");

  /* Red to 2.00, Close, and OK on the offered name: entry 0 overwritten. */
  Drive("CCommUIGammaDlg:slider=1295=50;CCommUIGammaDlg:click=1;CCommUIGammaEntryDlg:click=1");
  CHECK(customGamma(&list, NULL, &selection) == COMMUI_OK, "gamma, Close: result");
  /* Because expected starts zeroed while FillGammaList left 0xA5 after each name and in padding,
     the check also requires the library to zero the whole entry it writes. */
  CSTM_GAMMA_INFO expected;
  memset(&expected, 0, sizeof expected);
  strcpy(expected.name, "Curve 0");
  expected.rgbLink = before.entries[0].rgbLink;
  expected.inUse = before.entries[0].inUse;
  expected.redGamma = 200;
  expected.greenGamma = before.entries[0].greenGamma;
  expected.blueGamma = before.entries[0].blueGamma;
  expected.blackClip = 0;
  expected.whiteClip = 255;
  CHECK(list.count == 2 && selection == 0, "gamma, Close: count %d, selection %d", list.count, selection);
  CHECK(memcmp(&list.entries[0], &expected, sizeof expected) == 0, "gamma, Close: entry 0 red %d green %d",
        list.entries[0].redGamma, list.entries[0].greenGamma);
  /* Compares entries 1 through the end of the array in a single block. */
  CHECK(memcmp(&list.entries[1], &before.entries[1], sizeof list.entries - sizeof list.entries[0]) == 0,
        "gamma, Close: other entries written");
  /* The first 8 bytes of the list must stay as they were after the entry is overwritten. */
  CHECK(memcmp(&list, &before, 8) == 0, "gamma, Close: header written");
}

static void SizeDialogFromC(void) {
  CSTM_SIZE_LIST list, before;
  memset(&list, 0x5A, sizeof list);
  list.count = 1;
  memset(&list.entries[0], 0, sizeof list.entries[0]);
  strcpy(list.entries[0].name, "Letter");
  list.entries[0].width = 2159;
  list.entries[0].length = 2794;
  memcpy(&before, &list, sizeof list);
  CSTM_SIZE_INFO current;
  memset(&current, 0, sizeof current);
  strcpy(current.name, "A4");
  current.width = 2100;
  current.length = 2970;

  /* Unit changed, then Esc: the unit comes back, the list as it was. */
  int32_t unit = 0, added = 0x55;
  Drive("CCommUISizeDlg:combo=1003=1;CCommUISizeDlg:esc");
  CHECK(customSize(&list, current, 550, 700, 25400, 25400, NULL, &unit, &added) == COMMUI_OK, "size, Esc: result");
  /* After Esc the changed unit is still reported back as 1, added is written as 0, and the list
     stays unchanged. */
  CHECK(unit == 1 && added == 0, "size, Esc: unit %d, added %d", unit, added);
  CHECK(memcmp(&list, &before, sizeof list) == 0, "size, Esc: list changed");

  /* A new size saved, then Close. */
  unit = 0;
  /* The name is typed with spaces on both sides and must be saved as "Postcard". The texts 100 and
     148 are stored as 1000 and 1480. Button 2007 saves and button 2 closes. */
  Drive("CCommUISizeDlg:text=2000= Postcard ;CCommUISizeDlg:text=2001=100;CCommUISizeDlg:text=2002=148;"
        "CCommUISizeDlg:click=2007;CCommUISizeDlg:click=2");
  CHECK(customSizeLang(&list, current, 550, 700, 25400, 25400, NULL, &unit, &added, 0x0411) == COMMUI_OK,
        "size, Save: result");
  CSTM_SIZE_INFO expected;
  memset(&expected, 0, sizeof expected);
  strcpy(expected.name, "Postcard");
  expected.width = 1000;
  expected.length = 1480;
  CHECK(list.count == 2 && added == 1 && unit == 0, "size, Save: count %d, added %d", list.count, added);
  CHECK(memcmp(&list.entries[0], &before.entries[0], sizeof expected) == 0, "size, Save: first entry changed");
  CHECK(memcmp(&list.entries[1], &expected, sizeof expected) == 0, "size, Save: new entry %s %d %d",
        list.entries[1].name, list.entries[1].width, list.entries[1].length);
  /* Entries 2 to 49, that is 48 entries, must keep their 0x5A bytes, so only one slot is written. */
  CHECK(memcmp(&list.entries[2], &before.entries[2], sizeof expected * 48) == 0, "size, Save: entries beyond");
}

static void OrientationDialogFromC(void) {
  const int32_t offered[] = {1033, 1041, 2052};
  struct {
    const char* steps;
    int32_t language, expected;
  } cases[] = {
      {"CCommUIAutoRotateDlg:click=1", 1041, 1041},
      {"CCommUIAutoRotateDlg:combo=2019=2;CCommUIAutoRotateDlg:click=1", 1041, 2052},
      {"CCommUIAutoRotateDlg:combo=2019=1;CCommUIAutoRotateDlg:click=2", 1042, 1033},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    Drive(cases[i].steps);
    int32_t language = cases[i].language;
    CHECK(rotationLang(1, &language, 3, offered, 0x0407) == COMMUI_OK, "orientation %zu: result", i);
    CHECK(language == cases[i].expected, "orientation %zu: %d, expected %d", i, language, cases[i].expected);
  }
}

int main(void) {
  void* lib = LoadBeside("QelScnCommUI.so");
  if (!lib) {
    fprintf(stderr, "cannot load QelScnCommUI.so: %s\n", dlerror());
    return 100;
  }
  LOAD(customGamma, lib, "CommUICustomGamma");
  LOAD(customGammaLang, lib, "CommUICustomGammaWithLangID");
  LOAD(gammaTable, lib, "CommUIGetGammaTable");
  LOAD(customSize, lib, "CommUICustomSize");
  LOAD(customSizeLang, lib, "CommUICustomSizeWithLangID");
  LOAD(rotation, lib, "CommUIAutomaticRotation");
  LOAD(rotationLang, lib, "CommUIAutomaticRotationWithLangID");
  LOAD(setLocale, lib, "CommUISetLocale");

  GammaRefusals();
  SizeRefusals();
  GammaTables();
  OrientationDefaults();
  LibraryLocale();

  /* The dialogs, each in an application the library makes for the call. */
  if (!LoadBeside("commui_c_driver.so")) {
    fprintf(stderr, "cannot load commui_c_driver.so: %s\n", dlerror());
    return 100;
  }
  GammaDialogFromC();
  SizeDialogFromC();
  OrientationDialogFromC();
  unsetenv("COMMUI_DRIVE");
  /* This program never calls setlocale to change anything, so the process locale is C from the
     start and must still be C after all the dialog runs. */
  const char* process = setlocale(LC_ALL, NULL);
  CHECK(process && strcmp(process, "C") == 0, "the dialogs changed the process's locale: %s",
        process ? process : "(null)");

  if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
  else printf("all checks passed\n");
  dlclose(lib);
  /* Failures are capped at 99 so the status never looks like the 100 used when a library cannot be
     loaded. */
  return failures > 99 ? 99 : failures;
}
