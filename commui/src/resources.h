// Private header of QelScnCommUI: the texts of its dialogs and its string
// table in the ten resource languages, looked up by (dialog, control id).
#pragma once

#include <cstdint>
#include <span>

namespace commui {

struct Text {
  int dialog;  // kStringTable, kMessageButtons or a dialog id
  int id;      // string id, control id, or kCaption
  const char* text;
};

struct Language {
  uint16_t langId;  // resource language: 7, 10, 12, 16, 1028, 1033, 1041, 1046, 1049, 2052
  std::span<const Text> texts;
};

constexpr int kStringTable = 0;
constexpr int kMessageButtons = -1;  // ids 1 OK, 2 Cancel, 6 Yes, 7 No
constexpr int kCaption = 0;

constexpr int kGammaDialog = 563;
constexpr int kGammaNameDialog = 2018;
constexpr int kSizeDialog = 2000;
constexpr int kRotateDialog = 2034;

// Labels that carry no control id of their own get these.
constexpr int kSettingsLabel = 3001;
constexpr int kOutputLabel = 3002;
constexpr int kInputLabel = 3003;
constexpr int kSizeGroup = 3010;
constexpr int kNameLabel = 3011;
constexpr int kWidthLabel = 3012;
constexpr int kTimesLabel = 3013;
constexpr int kLengthLabel = 3014;
constexpr int kMinimumLabel = 3015;
constexpr int kMaximumLabel = 3016;
constexpr int kUnitLabel = 3017;
constexpr int kListLabel = 3018;
constexpr int kTargetLabel = 3030;

// The resources of exactly that resource language, or null: there is no
// fall-back to another language.
const Language* FindLanguage(uint16_t resourceLanguage);

// A text of a language, or null when it has none under that key.
const char* Lookup(const Language& language, int dialog, int id);

// Every dialog template of the library (the keys a complete language has).
std::span<const int> DialogIds();

}  // namespace commui
