// The toolkit's own texts (its print and file dialogs, its context menus)
// in the language of the loaded resource library, so that a German or
// Japanese user meets no English in the dialogs the toolkit builds.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// The toolkit's catalogue name for a LANGID ("de", "ja", "zh_CN" …);
// empty for English and for languages without a resource library.
std::string ToolkitLanguageName(uint16_t langId);

// Installs the toolkit's translation for langId into the application,
// replacing one installed before; English (or no catalogue) removes it.
// True when a catalogue is installed.
bool InstallToolkitTranslations(uint16_t langId);

}  // namespace shell
