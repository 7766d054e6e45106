// The common dialogs reached from the scan setting dialog, and the lists
// they edit kept in ScanSet.ini.
#include "common_dialogs.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "aplif_resources.h"
#include "platform/dynlib.h"
#include "platform/ini.h"
#include "platform/langid.h"
#include "profile_text.h"
#include "settings_store.h"

namespace aplif {
namespace {

// These are section names in ScanSet.ini; the gamma section chosen depends on the colour flag.
constexpr const char* kGammaColor = "CustomGammaColor";
constexpr const char* kGammaMono = "CustomGammaMono";
constexpr const char* kSizeSection = "CustomSize";
constexpr const char* kRotateSection = "AutoRotate";
// 1033 is the fallback orientation language when nothing was chosen and the engine does not offer
// the user's language.
constexpr int32_t kEnglishUs = 1033;
// Custom paper sizes the stand-in's feeder takes (tenths of a millimetre).
constexpr int32_t kMinWidth = 520, kMinLength = 740, kMaxWidth = 2160, kMaxLength = 3556;
constexpr std::size_t kMaxLanguages = 20;  // entries of the filter library's language array

// Key("Name", 3) gives "Name3". Keys are numbered from 1.
std::string Key(const char* name, int n) { return name + std::to_string(n); }

const platform::DynamicLibrary* CommonUi() {
  // The library is loaded on first use only. A failed load stays null for the life of the process.
  static std::unique_ptr<platform::DynamicLibrary> library = platform::DynamicLibrary::Load("QelScnCommUI.so");
  return library.get();
}

template <typename Fn>
Fn Entry(const char* name) {
  const platform::DynamicLibrary* library = CommonUi();
  return library ? library->Function<Fn>(name) : nullptr;
}

void CopyName(char (&field)[COMMUI_NAME_FIELD], const std::string& name) {
  // The field is zero-filled, then at most COMMUI_NAME_MAX bytes are copied, so longer names are
  // cut.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), COMMUI_NAME_MAX));
}

// strnlen keeps the read inside the field even when the field holds no terminator.
std::string NameOf(const char (&field)[COMMUI_NAME_FIELD]) { return std::string(field, strnlen(field, sizeof field)); }

// The names of the built-in papers: a custom size may not take one.
struct ReservedPapers {
  ReservedPapers() {
    // All strings are built before any pointer is taken. Pointers taken while storage was still
    // growing could be left dangling when it reallocates.
    for (int p = 0; p < kPaperCount; ++p) storage.push_back(Text(TextId::kPaperFirst, p).toStdString());
    for (std::string& s : storage) pointers.push_back(s.data());
    // list points into pointers, which point into storage, so the object must stay where it is. It
    // is used only as a function-local static.
    list = {int32_t(pointers.size()), pointers.data()};
  }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
  CSTM_NAME_LIST list{};
};

}  // namespace

CSTM_GAMMA_LIST ReadGammaList(const std::string& scanIni, bool color, int32_t* selection) {
  CSTM_GAMMA_LIST list;
  std::memset(&list, 0, sizeof list);
  list.color = color ? 1 : 0;
  const ProfileText file = ReadProfileText(scanIni);
  const char* section = color ? kGammaColor : kGammaMono;
  // Count is clamped to 0..COMMUI_MAX_ENTRIES.
  const int32_t count = std::clamp(FindInt(file.text, section, "Count", 0), 0, COMMUI_MAX_ENTRIES);
  auto gamma = [](int32_t v) { return std::clamp(v, 20, 500); };  // a hand-edited file stays usable
  for (int n = 1; n <= count; ++n) {
    // e is the next free slot, and list.count advances only for kept entries, so blank names
    // compact the list. With Count 3 and Name2 empty, entries 1 and 3 land at positions 0 and 1.
    CSTM_GAMMA_INFO& e = list.entries[list.count];
    const std::optional<std::string> name = FindString(file.text, section, Key("Name", n));
    if (!name || name->empty()) continue;
    CopyName(e.name, *name);
    e.rgbLink = FindInt(file.text, section, Key("Link", n), 0) ? 1 : 0;
    e.redGamma = gamma(FindInt(file.text, section, Key("Red", n), 100));
    e.greenGamma = gamma(FindInt(file.text, section, Key("Green", n), 100));
    e.blueGamma = gamma(FindInt(file.text, section, Key("Blue", n), 100));
    e.blackClip = uint8_t(std::clamp(FindInt(file.text, section, Key("Black", n), 0), 0, 255));
    // White is never below black: Black 200 with White 100 gives a white clip of 200.
    e.whiteClip = uint8_t(std::clamp(FindInt(file.text, section, Key("White", n), 255), int(e.blackClip), 255));
    ++list.count;
  }
  if (selection) {
    *selection = FindInt(file.text, section, "Selected", -1);
    // The selection is checked against the entries actually kept, not against Count.
    if (*selection < -1 || *selection >= list.count) *selection = -1;
  }
  return list;
}

bool WriteGammaList(const std::string& scanIni, const CSTM_GAMMA_LIST& list, int32_t selection) {
  ProfileText file = ReadProfileText(scanIni);
  // When the file cannot be read, nothing is written.
  if (file.error) return false;
  const char* section = list.color ? kGammaColor : kGammaMono;
  // The section is dropped and rebuilt, so keys above the new Count vanish and entries are
  // renumbered 1..count.
  std::string text = platform::ini::WithoutSection(file.text, section);
  const int32_t count = std::clamp(list.count, 0, COMMUI_MAX_ENTRIES);
  text = WithInt(text, section, "Count", count);
  text = WithInt(text, section, "Selected", selection);
  for (int n = 1; n <= count; ++n) {
    const CSTM_GAMMA_INFO& e = list.entries[n - 1];
    text = WithString(text, section, Key("Name", n), NameOf(e.name));
    text = WithInt(text, section, Key("Link", n), e.rgbLink);
    text = WithInt(text, section, Key("Red", n), e.redGamma);
    text = WithInt(text, section, Key("Green", n), e.greenGamma);
    text = WithInt(text, section, Key("Blue", n), e.blueGamma);
    text = WithInt(text, section, Key("Black", n), e.blackClip);
    text = WithInt(text, section, Key("White", n), e.whiteClip);
  }
  int error = 0;
  return ReplaceProfileText(scanIni, text, &error);
}

CSTM_SIZE_LIST ReadSizeList(const std::string& scanIni) {
  CSTM_SIZE_LIST list;
  std::memset(&list, 0, sizeof list);
  const ProfileText file = ReadProfileText(scanIni);
  const int32_t count = std::clamp(FindInt(file.text, kSizeSection, "Count", 0), 0, COMMUI_MAX_ENTRIES);
  for (int n = 1; n <= count; ++n) {
    CSTM_SIZE_INFO& e = list.entries[list.count];
    const std::optional<std::string> name = FindString(file.text, kSizeSection, Key("Name", n));
    if (!name || name->empty()) continue;
    CopyName(e.name, *name);
    // A missing width starts at the minimum, and any value is clamped: Width 3000 gives 2160, and
    // Width 100 gives 520.
    e.width = std::clamp(FindInt(file.text, kSizeSection, Key("Width", n), kMinWidth), kMinWidth, kMaxWidth);
    e.length = std::clamp(FindInt(file.text, kSizeSection, Key("Length", n), kMinLength), kMinLength, kMaxLength);
    ++list.count;
  }
  return list;
}

bool WriteSizeList(const std::string& scanIni, const CSTM_SIZE_LIST& list) {
  ProfileText file = ReadProfileText(scanIni);
  // When the file cannot be read, nothing is written.
  if (file.error) return false;
  // The section is rebuilt from scratch, so sizes removed in the dialog leave no keys behind.
  std::string text = platform::ini::WithoutSection(file.text, kSizeSection);
  const int32_t count = std::clamp(list.count, 0, COMMUI_MAX_ENTRIES);
  text = WithInt(text, kSizeSection, "Count", count);
  for (int n = 1; n <= count; ++n) {
    const CSTM_SIZE_INFO& e = list.entries[n - 1];
    text = WithString(text, kSizeSection, Key("Name", n), NameOf(e.name));
    text = WithInt(text, kSizeSection, Key("Width", n), e.width);
    text = WithInt(text, kSizeSection, Key("Length", n), e.length);
  }
  int error = 0;
  return ReplaceProfileText(scanIni, text, &error);
}

std::vector<int32_t> RecognitionLanguages() {
  using GetLcIdFn = int32_t (*)(uint32_t*);
  static std::unique_ptr<platform::DynamicLibrary> filters = platform::DynamicLibrary::Load("Hux_ImgFlt.so");
  auto get = filters ? filters->Function<GetLcIdFn>("ImgFltIdrGetLcId") : nullptr;
  if (!get) return {};
  uint32_t ids[kMaxLanguages] = {};
  // A negative count gives an empty list, and more than kMaxLanguages is cut to kMaxLanguages.
  const int32_t n = std::clamp(get(ids), 0, int32_t(kMaxLanguages));
  return std::vector<int32_t>(ids, ids + n);
}

int32_t RunCustomGamma(const std::string& scanIni, bool color) {
  auto run = Entry<decltype(&CommUICustomGamma)>("CommUICustomGamma");
  if (!run) return -1;
  int32_t selection = -1;
  CSTM_GAMMA_LIST list = ReadGammaList(scanIni, color, &selection);
  // "Normal" is passed as the one reserved name, so a custom curve cannot take it.
  char normal[] = "Normal";  // the feeder's own curve
  char* names[] = {normal};
  const CSTM_NAME_LIST reserved{1, names};
  const int32_t result = run(&list, &reserved, &selection);
  // A dialog result other than COMMUI_OK is returned as is, and the file is not touched.
  if (result != COMMUI_OK) return result;
  return WriteGammaList(scanIni, list, selection) ? 0 : -2;
}

int32_t RunCustomSize(const std::string& scanIni, int32_t paper, int32_t* unit) {
  auto run = Entry<decltype(&CommUICustomSize)>("CommUICustomSize");
  if (!run) return -1;
  CSTM_SIZE_LIST list = ReadSizeList(scanIni);
  CSTM_SIZE_INFO current;
  std::memset(&current, 0, sizeof current);
  const PaperSize size = PaperSizeOf(paper);
  // The chosen paper's size, clamped into the feeder's range, is offered as the starting entry.
  current.width = std::clamp(size.width, kMinWidth, kMaxWidth);
  current.length = std::clamp(size.length, kMinLength, kMaxLength);
  static const ReservedPapers reserved;
  int32_t added = 0;
  const int32_t result =
      run(&list, current, kMinWidth, kMinLength, kMaxWidth, kMaxLength, &reserved.list, unit, &added);
  // A dialog result other than COMMUI_OK is returned as is, and the file is not touched.
  if (result != COMMUI_OK) return result;
  return WriteSizeList(scanIni, list) ? 0 : -2;
}

int32_t OrientationLanguage(const std::string& scanIni) {
  const int32_t chosen = FindInt(ReadProfileText(scanIni).text, kRotateSection, "Language", 0);
  // Any stored value above 0 wins over the user's language.
  if (chosen > 0) return chosen;
  // Nobody chose: the user's language where the engine reads it, else English.
  const std::vector<int32_t> offered = RecognitionLanguages();
  const int32_t user = int32_t(platform::UserDefaultLangId());
  // The user's language is used only when the engine lists it. An empty list from
  // RecognitionLanguages always leads to 1033.
  if (std::find(offered.begin(), offered.end(), user) != offered.end()) return user;
  return kEnglishUs;
}

int32_t RunOrientationLanguage(const std::string& scanIni, const std::vector<int32_t>& offered) {
  auto run = Entry<decltype(&CommUIAutomaticRotation)>("CommUIAutomaticRotation");
  if (!run) return -1;
  // The stored value, or 0 when none is stored, is what the dialog opens with.
  int32_t language = FindInt(ReadProfileText(scanIni).text, kRotateSection, "Language", 0);
  const int32_t result = run(1, &language, int32_t(offered.size()), offered.data());
  if (result != COMMUI_OK) return result;
  // Read again: the file is the one on disk now, not the one before the dialog.
  ProfileText file = ReadProfileText(scanIni);
  int error = 0;
  // Either a failed read or a failed write answers -2.
  if (file.error || !ReplaceProfileText(scanIni, WithInt(file.text, kRotateSection, "Language", language), &error))
    return -2;
  return 0;
}

}  // namespace aplif
