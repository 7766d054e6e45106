// The Qt-free part of QelScnCommUI: records, checks, gamma, languages,
// names and the library's run-time locale.
#include "core.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/langid.h"

namespace commui {

// ---- Records ----

std::string NameOf(const char (&field)[COMMUI_NAME_FIELD]) {
  // strnlen is bounded to the field, so an unterminated field yields all 36 bytes.
  return std::string(field, strnlen(field, COMMUI_NAME_FIELD));
}

void SetName(char (&field)[COMMUI_NAME_FIELD], std::string_view name) {
  // Clearing first leaves zeros after the name. Since at most 32 bytes are copied, the last 4
  // bytes stay zero; a 40-byte name keeps only its first 32.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), COMMUI_NAME_MAX));
}

std::vector<std::string> ReadReservedNames(const CSTM_NAME_LIST* reserved) {
  std::vector<std::string> names;
  // A count of zero or less gives no names. Null entries are skipped, so the result may hold fewer
  // than count names.
  if (!reserved || !reserved->names || reserved->count <= 0) return names;
  names.reserve(std::size_t(reserved->count));
  for (int32_t i = 0; i < reserved->count; ++i) {
    const char* name = reserved->names[i];
    if (!name) continue;
    // A name is read no further than 33 bytes, even when it is unterminated.
    names.emplace_back(name, strnlen(name, COMMUI_NAME_MAX + 1));
  }
  return names;
}

namespace {
bool GammaInRange(int32_t v) { return v >= kGammaMin && v <= kGammaMax; }
}  // namespace

int32_t CheckGammaArguments(const CSTM_GAMMA_LIST* list, const int32_t* selection) {
  if (!selection) return COMMUI_ERR_NULL;
  // Casting to unsigned and adding 1 maps -1 to 0 and anything below -1 to a huge value, so one
  // comparison accepts exactly -1..49. For example, -2 becomes 0xFFFFFFFF, and 49 becomes 50,
  // which passes.
  if (uint32_t(*selection) + 1u > uint32_t(COMMUI_MAX_ENTRIES)) return COMMUI_ERR_SELECTION;
  if (!list) return COMMUI_ERR_NULL;
  if (list->count < 0 || list->count > COMMUI_MAX_ENTRIES) return COMMUI_ERR_COUNT;
  // color is a uint8_t, so only values above 1 need refusing.
  if (list->color > 1) return COMMUI_ERR_COLOR;
  for (int32_t i = 0; i < list->count; ++i) {
    const CSTM_GAMMA_INFO& e = list->entries[i];
    if (!GammaInRange(e.redGamma)) return COMMUI_ERR_GAMMA;
    if (list->color == 1 && (!GammaInRange(e.greenGamma) || !GammaInRange(e.blueGamma))) return COMMUI_ERR_GAMMA;
  }
  return COMMUI_OK;
}

int32_t CheckSizeArguments(const CSTM_SIZE_LIST* list, int32_t minWidth, int32_t minLength, int32_t maxWidth,
                           int32_t maxLength, const int32_t* unit) {
  // The limits come before the unit pointer, which keeps the documented order of result codes.
  if (minWidth >= maxWidth || minLength >= maxLength) return COMMUI_ERR_LIMITS;
  if (!unit) return COMMUI_ERR_NULL;
  if (*unit != COMMUI_UNIT_MM && *unit != COMMUI_UNIT_INCH) return COMMUI_ERR_UNIT;
  if (!list) return COMMUI_ERR_NULL;
  if (list->count < 0 || list->count > COMMUI_MAX_ENTRIES) return COMMUI_ERR_COUNT;
  return COMMUI_OK;
}

// ---- Gamma ----

std::array<uint8_t, 256> GammaTable(double gamma, uint8_t black, uint8_t white) {
  // Each input above black maps to 255 × (d / (white − black))^(1/gamma), capped at 255 and
  // truncated. With gamma 2.2, black 16 and white 235, input 125 gives x ≈ 0.498 and an output of
  // 185.
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int d = i - black;
    if (d <= 0) {
      table[i] = 0;  // also keeps 0/0 out of the threshold case
    } else if (white <= black) {
      table[i] = 255;
    } else {
      double x = double(d) / double(white - black);
      // The cap covers inputs above white, where x exceeds 1.
      double v = std::min(255.0 * std::pow(x, 1.0 / gamma), 255.0);
      table[i] = uint8_t(v);
    }
  }
  return table;
}

int32_t GetGammaTable(int32_t red, int32_t green, int32_t blue, uint32_t clip, uint8_t color, uint8_t** tables) {
  // Every check runs before any write, so a refused call leaves the caller's tables untouched.
  if (color > 1) return COMMUI_ERR_COLOR;
  if (!GammaInRange(red) || (color == 1 && (!GammaInRange(green) || !GammaInRange(blue)))) return COMMUI_ERR_GAMMA;
  const int channels = color == 1 ? 3 : 1;
  if (!tables) return COMMUI_ERR_NULL;
  for (int c = 0; c < channels; ++c)
    if (!tables[c]) return COMMUI_ERR_NULL;
  // The low byte of clip is black and the next byte is white; the upper 16 bits are ignored.
  const uint8_t black = uint8_t(clip & 0xFF);
  const uint8_t white = uint8_t((clip >> 8) & 0xFF);
  const int32_t gammas[3] = {red, green, blue};
  for (int c = 0; c < channels; ++c) {
    std::array<uint8_t, 256> t = GammaTable(StoredToGamma(gammas[c]), black, white);
    std::memcpy(tables[c], t.data(), t.size());
  }
  return COMMUI_OK;
}

// Two linear pieces meet at position 40, which is gamma 1.0. Positions 0..40 step 0.02 up from
// 0.2, and 40..80 step 0.1 up to 5.0; for example, 20 gives 0.6 and 60 gives 3.0.
double PositionToGamma(int p) {
  if (p <= 0) return 0.2;
  if (p >= kGammaPositions) return 5.0;
  if (p >= 40) return 1.0 + (p - 40) * 0.1;
  return 0.2 + p * 0.02;
}

int GammaToPosition(double g) {
  if (g == 1.0) return 40;
  if (g >= 5.0) return kGammaPositions;
  if (g <= 0.2) return 0;
  if (g > 1.0) return int((g - 1.0) * 10.0 + 40.0);
  // The added 0.01 keeps truncation from dropping a step when the subtraction lands just under a
  // whole position, so 0.6 gives 20.
  return int((g - 0.2 + 0.01) * 50.0);
}

// Adding 0.5 before truncation rounds to the nearest hundredth for positive values.
int32_t GammaToStored(double g) { return int32_t(g * 100.0 + 0.5); }

int32_t MmToTenths(double mm) { return int32_t(mm * 10.0 + 0.5); }

// ---- Languages ----

namespace {
constexpr uint16_t kChinese = 4, kGerman = 7, kSpanish = 10, kFrench = 12, kItalian = 16, kJapanese = 17,
                   kPortuguese = 22, kRussian = 25;

// A LANGID of 0 stands for the user's default from the platform.
uint16_t OrUserDefault(uint16_t langId) { return langId ? langId : platform::UserDefaultLangId(); }
}  // namespace

// Chinese sublanguage 2 gives 2052 and sublanguage 1 gives 1028; any other gives 1033. German,
// Spanish, French and Italian return their primary id alone.
uint16_t ResolveDialogLanguage(uint16_t langId) {
  langId = OrUserDefault(langId);
  const uint16_t primary = platform::PrimaryLangId(langId);
  const uint16_t sub = platform::SubLangId(langId);
  switch (primary) {
    case kChinese: return sub == 2 ? 2052 : sub == 1 ? 1028 : 1033;
    case kGerman:
    case kSpanish:
    case kFrench:
    case kItalian: return primary;
    case kJapanese: return 1041;
    case kRussian: return 1049;
    case kPortuguese: return 1046;
    default: return 1033;
  }
}

const std::array<OrientationRow, 11> kOrientationRows{{
    {1041, 9}, {1033, 10}, {1031, 11}, {1040, 12}, {1036, 13}, {1034, 14},
    {1049, 15}, {2052, 16}, {1028, 17}, {1042, 18}, {1046, 19},
}};

// Korean, Chinese and Russian fall to the default 1033. Portuguese gives 1046 only for sublanguage
// 1.
uint16_t DefaultOrientationLanguage(uint16_t langId) {
  langId = OrUserDefault(langId);
  switch (platform::PrimaryLangId(langId)) {
    case kJapanese: return 1041;
    case kGerman: return 1031;
    case kItalian: return 1040;
    case kFrench: return 1036;
    case kSpanish: return 1034;
    case kPortuguese: return platform::SubLangId(langId) == 1 ? 1046 : 1033;
    default: return 1033;
  }
}

// Portuguese other than sublanguage 1 takes row 1, and Chinese sublanguage 1 takes row 8 (1028).
// Anything else takes the first row with the same primary language, so other Chinese takes row 7
// (2052).
std::size_t PreselectedRow(uint16_t language) {
  const uint16_t primary = platform::PrimaryLangId(language);
  const uint16_t sub = platform::SubLangId(language);
  if (primary == kPortuguese && sub != 1) return 1;
  if (primary == kChinese && sub == 1) return 8;
  for (std::size_t r = 0; r < kOrientationRows.size(); ++r)
    if (platform::PrimaryLangId(kOrientationRows[r].langId) == primary) return r;
  return 1;
}

// Positions count up from 0 in the order offered. For example, {1033, 9999, 1041} gives row 1
// position 0 and row 0 position 1, while 9999 takes none.
std::array<std::optional<int>, 11> OfferedPositions(std::span<const int32_t> offered) {
  std::array<std::optional<int>, 11> positions;
  int next = 0;
  for (int32_t id : offered)
    for (std::size_t r = 0; r < kOrientationRows.size(); ++r)
      if (id == kOrientationRows[r].langId) {
        // A LANGID offered twice keeps its first place.
        if (!positions[r]) positions[r] = next++;
        break;
      }
  return positions;
}

// ---- Names ----

std::string TrimName(std::string_view s) {
  static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  // The loop repeats because removing one kind of blank can expose the other, as with a space, an
  // ideographic space and another space.
  for (;;) {
    if (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
    else if (s.starts_with(kIdeographicSpace)) s.remove_prefix(kIdeographicSpace.size());
    else break;
  }
  for (;;) {
    if (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
    else if (s.ends_with(kIdeographicSpace)) s.remove_suffix(kIdeographicSpace.size());
    else break;
  }
  return std::string(s);
}

// ---- Locale ----
//
// The library has a run-time locale of its own, as if it carried its own C
// library: the caller's and Qt's view of the process locale stay as they
// are. Numbers are formatted and read with this locale made current for
// the calling thread only (uselocale).

namespace {

constexpr int kCategories[] = {LC_CTYPE, LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY, LC_MESSAGES};
constexpr const char* kCategoryNames[] = {"LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY",
                                          "LC_MESSAGES"};

// The mutex guards both the locale and result. result holds the string handed back by SetLocale.
struct LibraryLocale {
  LibraryLocale() = default;
  LibraryLocale(const LibraryLocale&) = delete;
  LibraryLocale& operator=(const LibraryLocale&) = delete;
  ~LibraryLocale() {
    if (locale) freelocale(locale);
  }
  std::mutex mutex;
  // When newlocale fails, locale stays null: SetLocale then returns null, and formatting falls
  // back to the global locale.
  locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  std::string result;
};

LibraryLocale& TheLocale() {
  static LibraryLocale l;  // lives as long as the library
  return l;
}

std::string CategoryName(locale_t loc, int category) {
  // Asks glibc for the name of one category; a null answer reads as "C".
  const char* n = nl_langinfo_l(_NL_LOCALE_NAME(category), loc);
  return n ? n : "C";
}

// When every category has the same name, that name is returned; otherwise the result is a
// composite such as "LC_CTYPE=…;LC_NUMERIC=…" in kCategories order.
std::string AllName(locale_t loc) {
  std::string first = CategoryName(loc, kCategories[0]);
  bool same = true;
  for (int c : kCategories) same = same && CategoryName(loc, c) == first;
  if (same) return first;
  std::string composite;
  for (std::size_t i = 0; i < std::size(kCategories); ++i) {
    if (i) composite += ';';
    composite += kCategoryNames[i];
    composite += '=';
    composite += CategoryName(loc, kCategories[i]);
  }
  return composite;
}

// Makes the locale current for this thread and restores the previous one on destruction, even when
// an exception unwinds the scope.
class CurrentLocale {
 public:
  explicit CurrentLocale(locale_t l) : old_(uselocale(l)) {}
  ~CurrentLocale() { uselocale(old_); }
  CurrentLocale(const CurrentLocale&) = delete;
  CurrentLocale& operator=(const CurrentLocale&) = delete;

 private:
  locale_t old_;
};

}  // namespace

const char* SetLocale(int32_t category, const char* name) {
  LibraryLocale& l = TheLocale();
  std::lock_guard lock(l.mutex);
  if (!l.locale) return nullptr;
  int mask = 0;
  // LC_ALL selects every category. A known category selects the single bit 1 << c, and any other
  // value leaves mask at 0, which returns null.
  if (category == LC_ALL) mask = LC_ALL_MASK;
  for (int c : kCategories)
    if (category == c) mask = 1 << c;
  if (!mask) return nullptr;
  if (name) {
    // newlocale works on a duplicate, so a failure leaves l.locale as it was.
    locale_t copy = duplocale(l.locale);
    if (!copy) return nullptr;
    locale_t changed = newlocale(mask, name, copy);
    if (!changed) {
      freelocale(copy);  // an unknown name leaves the locale as it was
      return nullptr;
    }
    // A successful newlocale owns the copy it was given, except when it
    // answers plain "C" with the C library's static C locale: then the copy
    // is left over.
    static const locale_t kStaticC = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (changed == kStaticC && copy != kStaticC) freelocale(copy);
    // The old locale is freed only after the new one exists.
    freelocale(l.locale);
    l.locale = changed;
  }
  // A null name only queries. The returned pointer stays valid until result is overwritten by the
  // next call.
  l.result = category == LC_ALL ? AllName(l.locale) : CategoryName(l.locale, category);
  return l.result.c_str();
}

std::string Format(const char* format, double value) {
  LibraryLocale& l = TheLocale();
  std::lock_guard lock(l.mutex);
  // The lock is held through snprintf, so SetLocale cannot free the locale while it is in use.
  CurrentLocale current(l.locale ? l.locale : LC_GLOBAL_LOCALE);
  char text[64];
  // Output longer than 63 characters is truncated.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string FormatInt(int value) { return std::to_string(value); }

double ParseNumber(const std::string& text) {
  LibraryLocale& l = TheLocale();
  std::lock_guard lock(l.mutex);
  CurrentLocale current(l.locale ? l.locale : LC_GLOBAL_LOCALE);
  // Trailing text is ignored, and text with no number gives 0.
  return std::strtod(text.c_str(), nullptr);
}

char DecimalSeparator() {
  // "0.1" gives '.', and "0,1" gives ','. A result shorter than two characters falls back to '.'.
  std::string t = Format("%.1f", 0.1);
  return t.size() > 1 ? t[1] : '.';
}

}  // namespace commui
