// The exports of QelScnCommUI: argument checks, the dialog language, and
// running each dialog modally on the caller's behalf.
#include <QApplication>
#include <clocale>
#include <memory>
#include <string>

#include "dialogs.h"

#define COMMUI_EXPORT extern "C" __attribute__((visibility("default")))

namespace commui {
namespace {

// A caller without a Qt application (a plain C program) still gets its
// dialog: the call makes one for its own duration and removes it again.
// The toolkit sets the process locale when its first application starts;
// the caller's locale is put back so that the call leaves no trace.
class CallApplication {
 public:
  CallApplication() {
    if (QCoreApplication::instance()) return;
    const char* locale = std::setlocale(LC_ALL, nullptr);
    std::string callerLocale = locale ? locale : "C";
    static int argc = 1;
    static char name[] = "QelScnCommUI";
    static char* argv[] = {name, nullptr};
    own_ = std::make_unique<QApplication>(argc, argv);
    std::setlocale(LC_ALL, callerLocale.c_str());
  }
  // Only a widget application can show a dialog.
  bool Usable() const { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

 private:
  std::unique_ptr<QApplication> own_;
};

// The resources of the dialog language of a LANGID argument, or null when
// the library has no template in it.
const Language* DialogLanguage(int32_t langId, int dialog) {
  const Language* language = FindLanguage(ResolveDialogLanguage(uint16_t(langId & 0xFFFF)));
  if (!language || !Lookup(*language, dialog, kCaption)) return nullptr;
  return language;
}

// The calling thread's active window owns the dialog, as a dialog without
// an explicit parent gets on the system it comes from.
QWidget* Owner() { return QApplication::activeWindow(); }

int32_t CustomGamma(CSTM_GAMMA_LIST* list, const CSTM_NAME_LIST* reserved, int32_t* selection, int32_t langId) {
  if (int32_t check = CheckGammaArguments(list, selection); check != COMMUI_OK) return check;
  const Language* language = DialogLanguage(langId, kGammaDialog);
  if (!language || !Lookup(*language, kGammaNameDialog, kCaption)) return COMMUI_ERR_NO_DIALOG;
  CallApplication app;
  if (!app.Usable()) return COMMUI_ERR_NO_DIALOG;
  Texts texts(*language);
  CCommUIGammaDlg dialog(texts, list, ReadReservedNames(reserved), selection, Owner());
  dialog.exec();
  return COMMUI_OK;
}

int32_t CustomSize(CSTM_SIZE_LIST* list, const CSTM_SIZE_INFO& current, int32_t minWidth, int32_t minLength,
                   int32_t maxWidth, int32_t maxLength, const CSTM_NAME_LIST* reserved, int32_t* unit,
                   int32_t* added, int32_t langId) {
  if (int32_t check = CheckSizeArguments(list, minWidth, minLength, maxWidth, maxLength, unit); check != COMMUI_OK)
    return check;
  const Language* language = DialogLanguage(langId, kSizeDialog);
  if (!language) return COMMUI_ERR_NO_DIALOG;
  CallApplication app;
  if (!app.Usable()) return COMMUI_ERR_NO_DIALOG;
  Texts texts(*language);
  CCommUISizeDlg dialog(texts, list, current, {minWidth, minLength, maxWidth, maxLength},
                        ReadReservedNames(reserved), unit, Owner());
  dialog.exec();
  if (added) *added = dialog.Added();
  return COMMUI_OK;
}

int32_t AutomaticRotation(int32_t show, int32_t* language, int32_t count, const int32_t* offered, int32_t langId) {
  if (!language || (count > 0 && !offered)) return COMMUI_ERR_NULL;
  if (show == 0) {
    if (*language == 0) *language = DefaultOrientationLanguage(0);
    return COMMUI_OK;
  }
  // Only the low 16 bits of a LANGID slot count.
  const uint16_t normalised = DefaultOrientationLanguage(uint16_t(*language & 0xFFFF));
  const std::span<const int32_t> list(offered, count > 0 ? std::size_t(count) : 0);
  const std::array<std::optional<int>, 11> positions = OfferedPositions(list);
  const std::optional<int> preselected = positions[PreselectedRow(normalised)];
  const Language* dialogLanguage = DialogLanguage(langId, kRotateDialog);
  if (!dialogLanguage) return COMMUI_ERR_NO_DIALOG;
  CallApplication app;
  if (!app.Usable()) return COMMUI_ERR_NO_DIALOG;
  Texts texts(*dialogLanguage);
  CCommUIAutoRotateDlg dialog(texts, list, preselected, Owner());
  if (dialog.exec() != QDialog::Accepted) {
    *language = normalised;
    return COMMUI_OK;
  }
  int32_t chosen = 0;
  if (std::optional<int> position = dialog.Position())
    for (std::size_t r = 0; r < kOrientationRows.size(); ++r)
      if (positions[r] == position) chosen = kOrientationRows[r].langId;
  *language = chosen;
  return COMMUI_OK;
}

template <typename F>
int32_t Guarded(F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    return COMMUI_ERR_NO_DIALOG;
  }
}

}  // namespace
}  // namespace commui

using namespace commui;

COMMUI_EXPORT int32_t CommUICustomGammaWithLangID(CSTM_GAMMA_LIST* list, const CSTM_NAME_LIST* reserved,
                                                  int32_t* selection, int32_t langId) {
  return Guarded([&] { return CustomGamma(list, reserved, selection, langId); });
}

COMMUI_EXPORT int32_t CommUICustomGamma(CSTM_GAMMA_LIST* list, const CSTM_NAME_LIST* reserved, int32_t* selection) {
  return CommUICustomGammaWithLangID(list, reserved, selection, 0);
}

COMMUI_EXPORT int32_t CommUIGetGammaTable(int32_t red, int32_t green, int32_t blue, uint32_t clip, uint8_t color,
                                          uint8_t** tables) {
  return Guarded([&] { return GetGammaTable(red, green, blue, clip, color, tables); });
}

COMMUI_EXPORT int32_t CommUICustomSizeWithLangID(CSTM_SIZE_LIST* list, CSTM_SIZE_INFO current, int32_t minWidth,
                                                 int32_t minLength, int32_t maxWidth, int32_t maxLength,
                                                 const CSTM_NAME_LIST* reserved, int32_t* unit, int32_t* added,
                                                 int32_t langId) {
  return Guarded([&] {
    return CustomSize(list, current, minWidth, minLength, maxWidth, maxLength, reserved, unit, added, langId);
  });
}

COMMUI_EXPORT int32_t CommUICustomSize(CSTM_SIZE_LIST* list, CSTM_SIZE_INFO current, int32_t minWidth,
                                       int32_t minLength, int32_t maxWidth, int32_t maxLength,
                                       const CSTM_NAME_LIST* reserved, int32_t* unit, int32_t* added) {
  return CommUICustomSizeWithLangID(list, current, minWidth, minLength, maxWidth, maxLength, reserved, unit, added, 0);
}

COMMUI_EXPORT int32_t CommUIAutomaticRotationWithLangID(int32_t show, int32_t* language, int32_t count,
                                                        const int32_t* offered, int32_t langId) {
  return Guarded([&] { return AutomaticRotation(show, language, count, offered, langId); });
}

COMMUI_EXPORT int32_t CommUIAutomaticRotation(int32_t show, int32_t* language, int32_t count,
                                              const int32_t* offered) {
  return CommUIAutomaticRotationWithLangID(show, language, count, offered, 0);
}

COMMUI_EXPORT char* CommUISetLocale(int32_t category, const char* locale) {
  try {
    return const_cast<char*>(SetLocale(category, locale));
  } catch (...) {
    return nullptr;
  }
}
