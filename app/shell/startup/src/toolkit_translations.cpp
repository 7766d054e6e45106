/*
 * Maps a LANGID to the toolkit's catalogue name and keeps at most one toolkit translator installed
 * in the application. Each install first removes the previous translator, then loads qtbase_<name>
 * from the toolkit's translations folder; with an empty name or a failed load, none stays
 * installed.
 */
#include "shell/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "platform/langid.h"

namespace shell {

namespace {
// A function-local static that owns the translator the application only points at, so the next
// call can find it and remove it.
std::unique_ptr<QTranslator>& Installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}
}  // namespace

std::string ToolkitLanguageName(uint16_t langId) {
  switch (platform::PrimaryLangId(langId)) {
    case 0x04: return platform::SubLangId(langId) == 0x01 ? "zh_TW" : "zh_CN";
    case 0x07: return "de";
    case 0x0A: return "es";
    case 0x0C: return "fr";
    case 0x10: return "it";
    case 0x11: return "ja";
    case 0x12: return "ko";
    case 0x16: return "pt_BR";
    case 0x19: return "ru";
    default: return {};
  }
}

bool InstallToolkitTranslations(uint16_t langId) {
  std::unique_ptr<QTranslator>& installed = Installed();
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const std::string name = ToolkitLanguageName(langId);
  if (name.empty()) return false;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(name),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return true;
}

}  // namespace shell
