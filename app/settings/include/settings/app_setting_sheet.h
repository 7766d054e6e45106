// The application setting sheet: six pages over the program-wide settings
// of AppData.ini.
//
//   RunAppSettingSheet         the Application Setting command
//   AppSettingBlock            what the pages edit, taken from and put back into AppSettings
//   CMySheet                   a tabbed sheet that validates the page being left
//   CAppSettingPropertySheet   the six pages
//   CPropPage*                 the pages
//   RoundWidth / WidthForUnit  the rules of the Customize page
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/app_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace view {
class CNumEditCtrl;
}

namespace settings {

// The values the sheet edits. Widths in millimetres, in the order border
// left, right, top, bottom, shadow left, right, top, bottom.
struct AppSettingBlock {
  int32_t zoomStep = 10;
  int32_t scaleToGray = 1;
  std::array<int32_t, 4> tiffCodes{};  // 1, 4, 8 and 24 bits per pixel
  int32_t jpegQuality = 75;
  int32_t diskFreeMb = 1;
  std::string workFolder;  // ends in '/'
  int32_t unit = 0;        // 0 millimetres, 1 inches
  std::array<double, 8> widths{};
  int32_t continueJob = 1;
  friend bool operator==(const AppSettingBlock&, const AppSettingBlock&) = default;
};

AppSettingBlock BlockFromSettings(const shell::AppSettings& settings, const std::string& workFolder);
void BlockToSettings(const AppSettingBlock& block, shell::AppSettings& settings, std::string& workFolder);

// A width typed on the Customize page: limited to 0 … 17.00 in or
// 0 … 431.8 mm and rounded to 2 or 1 decimals (in the unit shown).
double RoundWidth(double value, int unit) noexcept;
// A kept width (mm) as shown in unit: rounded to 1 decimal in millimetres,
// converted and rounded to 2 decimals in inches.
double WidthForUnit(double millimetres, int unit) noexcept;

// What the sheet needs to know of the program around it.
struct AppSettingContext {
  bool documentHasPages = false;  // the working folder cannot change then
  int32_t toolkitUnit = 0;        // the scanner interface's unit (0 mm, 1 inches)
};

// What OK changed; all false after Cancel.
struct AppSettingChanges {
  bool accepted = false;
  bool zoomStep = false;
  bool grayScale = false;
  bool compression = false;  // TIFF codes or JPEG quality
  bool diskFree = false;
  bool workFolder = false;
  bool customize = false;    // unit or widths
  bool continueJob = false;
  bool written = false;      // the sheet's keys reached AppData.ini
};

// The Application Setting command. Runs the sheet over settings and
// workFolder; on OK puts the values back into both and writes the sheet's
// keys (Option, File/ImageTempPath, Customize-Image) to iniPath (none when
// empty). Cancel changes nothing.
AppSettingChanges RunAppSettingSheet(QWidget* parent, shell::AppSettings& settings, std::string& workFolder,
                                     const std::string& iniPath, const AppSettingContext& context = {});

// Writes the keys the sheet owns from settings and workFolder; every key is
// tried, false when any could not be written.
bool WriteSheetKeys(const std::string& iniPath, const shell::AppSettings& settings, const std::string& workFolder);

// One page: takes its fields, checks what was typed, gives them back.
class CSettingPage : public QWidget {
 public:
  CSettingPage(uint32_t dialogId, QWidget* parent);
  uint32_t DialogId() const noexcept { return dialogId_; }
  QString Caption() const;
  virtual void Load(const AppSettingBlock& block) = 0;
  // False, after the message and with the focus on the field, when a
  // typed value is refused: the page cannot be left.
  virtual bool Validate() { return true; }
  virtual void Store(AppSettingBlock& block) const = 0;

 protected:
  QString Text(uint32_t control) const;

 private:
  uint32_t dialogId_;
};

// A tabbed sheet with OK and Cancel (ids 1, 2; their texts are keyed by
// textsId as a dialog's). Leaving a page, and OK, first ask the page to
// validate what was typed.
class CMySheet : public QDialog {
 public:
  CMySheet(uint32_t textsId, const QString& caption, QWidget* parent);
  void AddPage(CSettingPage* page);
  int PageCount() const;
  CSettingPage* Page(int index) const;
  CSettingPage* ActivePage() const;
  void SetActivePage(int index);
  QTabWidget* Tabs() const noexcept { return tabs_; }
  void accept() override;

 protected:
  // Every page, the one in sight first; false on the first refusal, with
  // its page shown.
  bool ValidatePages();

 private:
  QTabWidget* tabs_;
  int shown_ = 0;  // the page in sight, kept while a refused page is shown again
};

class CPropPageDisplay : public CSettingPage {
 public:
  static constexpr uint32_t kDialogId = 116, kIdcZoom = 1001, kIdcZoomSpin = 1008, kIdcGray = 1002;
  static constexpr int kMin = 5, kMax = 20;
  explicit CPropPageDisplay(QWidget* parent = nullptr);
  void Load(const AppSettingBlock& block) override;
  bool Validate() override;
  void Store(AppSettingBlock& block) const override;

 private:
  QLineEdit* zoom_;
  QCheckBox* gray_;
};

class CPropPageCompression : public CSettingPage {
 public:
  static constexpr uint32_t kDialogId = 114, kIdc1Bit = 1003, kIdc4Bit = 1004, kIdc8Bit = 1005, kIdc24Bit = 1008,
                            kIdcQuality = 1006, kIdcQualitySpin = 1007;
  static constexpr uint32_t kIdsNone = 178;
  static constexpr int kMin = 1, kMax = 100;
  // Reported at OK for a list without a selection (1, 4, 8, 24 bits).
  static constexpr std::array<uint32_t, 4> kMsgNoSelection = {0x17, 0x18, 0x19, 0x1A};
  explicit CPropPageCompression(QWidget* parent = nullptr);
  void Load(const AppSettingBlock& block) override;
  bool Validate() override;
  void Store(AppSettingBlock& block) const override;

 private:
  std::array<QComboBox*, 4> lists_{};
  QLineEdit* quality_;
};

class CPropPageDiskInfo : public CSettingPage {
 public:
  static constexpr uint32_t kDialogId = 204, kIdcCapacity = 1013, kIdcCapacitySpin = 1152;
  static constexpr int kMin = 1, kMax = 50;
  explicit CPropPageDiskInfo(QWidget* parent = nullptr);
  void Load(const AppSettingBlock& block) override;
  bool Validate() override;
  void Store(AppSettingBlock& block) const override;

 private:
  QLineEdit* capacity_;
};

class CPropPageTempFolder : public CSettingPage {
 public:
  static constexpr uint32_t kDialogId = 106, kIdcFolder = 1208;
  static constexpr uint32_t kIdsDefault = 525;  // "Default"
  CPropPageTempFolder(bool documentHasPages, QWidget* parent = nullptr);
  void Load(const AppSettingBlock& block) override;
  void Store(AppSettingBlock& block) const override;
  // The entries' folders, in list order (each ends in '/'; the default
  // one is empty when the temporary folder cannot be reported).
  const std::vector<std::string>& Folders() const noexcept { return folders_; }
  QComboBox* List() const noexcept { return list_; }

 private:
  void Chosen(int index);
  QComboBox* list_;
  std::vector<std::string> folders_;
  int current_ = 0;
  std::string kept_;     // the working folder the sheet opened with
  bool chosen_ = false;  // an entry was picked and passed the write test
};

class CPropPageCstmImage : public CSettingPage {
 public:
  static constexpr uint32_t kDialogId = 1562, kIdcUnit = 1567;
  static constexpr std::array<uint32_t, 8> kIdcWidths = {1563, 1564, 1565, 1566, 1568, 1569, 1570, 1571};
  static constexpr uint32_t kIdsMm = 537, kIdsInches = 538;
  static constexpr int kMaxChars = 6;
  CPropPageCstmImage(int32_t toolkitUnit, QWidget* parent = nullptr);
  void Load(const AppSettingBlock& block) override;
  // Takes what is still being typed, as leaving the field would.
  bool Validate() override;
  void Store(AppSettingBlock& block) const override;

 private:
  void Typed(int field);
  void UnitChanged(int unit);
  void Show();
  QString Format(double value) const;
  std::array<QString, 8> shownTexts_;
  std::array<view::CNumEditCtrl*, 8> fields_{};
  QComboBox* unit_;
  std::array<double, 8> widths_{};  // millimetres
  int shownUnit_ = 0;
  int32_t toolkitUnit_;
};

class CPropPageJobContinue : public CSettingPage {
 public:
  static constexpr uint32_t kDialogId = 1553, kIdcContinue = 1214;
  explicit CPropPageJobContinue(QWidget* parent = nullptr);
  void Load(const AppSettingBlock& block) override;
  void Store(AppSettingBlock& block) const override;

 private:
  QCheckBox* check_;
};

class CAppSettingPropertySheet : public CMySheet {
 public:
  static constexpr uint32_t kIdsCaption = 504;  // "Application Settings"
  CAppSettingPropertySheet(const AppSettingBlock& block, const AppSettingContext& context, QWidget* parent = nullptr);
  // The block as the pages hold it; valid after OK.
  const AppSettingBlock& Block() const noexcept { return block_; }
  void accept() override;

 private:
  AppSettingBlock block_;
};

}  // namespace settings
