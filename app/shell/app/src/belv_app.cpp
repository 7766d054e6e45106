// CBelvAppApp: the start-up and shutdown sequences.
#include "shell/toolkit_translations.h"
#include "shell/belv_app.h"

#include <QApplication>

#include "BelvAplIF.h"
#include "model/vexo_file_info.h"
#include "platform/langid.h"
#include "platform/paths.h"
#include "res/resource_module.h"
#include "shell/about_dlg.h"
#include "shell/app_cursors.h"
#include "view/belv_doc.h"
#include "shell/event_wait.h"
#include "shell/opening_logo_dlg.h"
#include "shell/instance_slot.h"
#include "shell/main_frame.h"
#include "message/message_presenter.h"
#include "shell/qt_message_box.h"
#include "shell/work_folder.h"

namespace {

// Shown by InitInstance when CheckProgramLocation refuses the program folder; start-up then ends.
constexpr uint32_t kMsgWrongDrive = 0x41;

}  // namespace

// The settings start as the shell's defaults for 0x0409; ReadAppSettings in InitInstance later
// reads the stored values over this copy.
CBelvAppApp::CBelvAppApp() : settings_(shell::DefaultAppSettings(0x0409)) {}

CBelvAppApp::~CBelvAppApp() = default;

// Always read from the English resources, whatever language InitInstance picks, and empty when
// that string is missing; CMainFrame uses it as the exact window title.
std::string CBelvAppApp::Title() {
  const std::optional<std::string_view> title = res::EnglishResources().String(res::kIdsAppTitle);
  return title ? std::string(*title) : std::string();
}

// Gives kNoInstanceSlot until InitInstance creates slot_ and again after ExitInstance resets it;
// InitInstance creates the slot before handing this number to the model.
int CBelvAppApp::InstanceNumber() const noexcept { return slot_ ? slot_->Number() : shell::kNoInstanceSlot; }

bool CBelvAppApp::InitInstance(const std::vector<std::string>& arguments) {
  // Every message of the program goes through one presenter, parented to
  // the main window once it exists; with no display it is written to
  // standard error and answered there, so a run nobody watches never waits.
  sink_ = shell::MakeMessageBoxSink([this]() -> QWidget* { return frame_.get(); });
  // The presenter holds a reference to *sink_, so sink_ must outlive it; ExitInstance unregisters
  // the presenter at its very end.
  presenter_ = std::make_unique<msg::TableMessagePresenter>(*sink_);
  msg::SetMessagePresenter(presenter_.get());

  // One instance: another one is brought forward and this one ends.
  const shell::SingleInstanceResult instance = shell::SingleInstanceCheck(instanceSearch);
  // The atom is kept even when another instance wins; ExitInstance deletes it only after a
  // completed start-up.
  atom_ = instance.atom;
  if (instance.decision == shell::StartupDecision::kAnotherInstance) return false;

  logo_ = std::make_unique<shell::COpeningLogoDlg>();
  logo_->Open();
  shell::WaitWithEventsTurning(logoTime);

  const std::string program = platform::ProgramFolder();
  appDataIni_ = shell::AppDataIniPath();

  langId_ = platform::UserDefaultLangId();
  language_ = shell::ChooseLanguage(langId_);
  const shell::LanguageSetup languageSetup = shell::ApplyLanguageChoice(program, language_);
  resourceLibraryLoaded_ = languageSetup.resourceLibraryLoaded;
  // The toolkit's own dialogs (print, file) speak the same language.
  if (resourceLibraryLoaded_) shell::InstallToolkitTranslations(res::CurrentResources().LangId());
  helpFilePath_ = languageSetup.helpFilePath;

  // Failing here returns before any instance slot, settings, work folder or frame exist;
  // startupCompleted_ stays false, so ExitInstance writes no settings.
  if (!shell::CheckProgramLocation(program)) {
    msg::Messages().ShowMessage(kMsgWrongDrive, false);
    return false;
  }

  slot_ = std::make_unique<shell::InstanceSlot>();

  settings_ = shell::ReadAppSettings(appDataIni_, settings_, langId_);
  shell::CreateImageFolder();
  workFolder_ = shell::ChooseWorkFolder(settings_.imageTempPath);

  // DeleteLeftovers runs only after the model knows both the work folder and this instance's
  // number.
  CVEXOFileInfo& model = FileInfo();
  model.SetWorkFolder(workFolder_);
  model.SetInstance(InstanceNumber());
  model.DeleteLeftovers();

  cursors_ = std::make_unique<shell::CAppCursors>();

  cmdLine_.ParseCommandLine(arguments);
  // A command-line scan overrides the stored job mode; its setting names wait in
  // cmdScanSettingName and cmdJobSettingName until CMainFrame::Create applies and clears them.
  if (const std::optional<shell::CmdLineScanStart> scan = shell::CmdLineStartupScan(cmdLine_)) {
    cmdScanSettingName = scan->scanSettingName;
    cmdJobSettingName = scan->jobSettingName;
    settings_.jobMode = scan->jobMode;
  }

  hooks_.Load(program + "ExtFunc.ini");

  doc_ = std::make_unique<CBelvAppDoc>(model);
  frame_ = std::make_unique<CMainFrame>(*this);
  // A frame that fails to create is dropped, so ExitInstance finds no frame and skips the scanner
  // interface's exit.
  if (!frame_->Create()) {
    frame_.reset();
    return false;
  }
  frame_->show();
  frame_->Interface()->ownerWindow = frame_->WindowId();
  // The logo closes only once the frame is shown; startupCompleted_ then enables writing settings
  // and deleting the atom at exit.
  logo_.reset();
  startupCompleted_ = true;
  return true;
}

void CBelvAppApp::ShowAbout() { shell::ShowAboutBox(langId_, frame_.get()); }

int CBelvAppApp::ExitInstance() {
  CAplIFData* aplif = frame_ ? frame_->Interface() : nullptr;
  if (aplif) {
    char name[APLIF_NAME_SIZE] = {};
    // The current scanner name is read before the interface exits, so the settings written below
    // remember it.
    if (aplif->GetCurScannerName(name, sizeof name) >= 0) settings_.scannerName = name;
    int32_t status = 0;
    aplif->ExitInstance(&status);
  }
  hooks_.Unload();
  if (startupCompleted_) shell::WriteAppSettings(appDataIni_, settings_, workFolder_);
  slot_.reset();
  frame_.reset();
  // Resources are reset only when a language library was loaded in InitInstance.
  if (resourceLibraryLoaded_) res::SetCurrentResources(nullptr);
  // An early exit keeps the atom, as a crashed instance would.
  if (startupCompleted_ && atom_ != 0) shell::DeleteInstanceAtom(atom_);
  logo_.reset();
  msg::SetMessagePresenter(nullptr);
  return 0;
}
