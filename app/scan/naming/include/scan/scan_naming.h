// Naming the output of a plain scan.
//
//   ScanNamingRules             the number corrections, the example label,
//                               the enable rule, the output path, the checks
//   CEachFileTypeDlg            "File Type Settings": a file type per image type
//   CVEXOSimpleScanExecFileDlg  the save dialog with the page mode and numbering
//
// File type codes of the dialog's entries: 0 TIFF, 3 PDF, 1 BMP, 2 JPEG, −1
// by the image type of each page.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CVEXOFileInfo;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace scan {

inline constexpr int kTypeTiff = 0, kTypeBmp = 1, kTypeJpeg = 2, kTypePdf = 3, kTypeByImage = -1;
inline constexpr int kMaxInitial = 9999999, kMaxDigits = 7, kDefaultDigits = 7;
inline constexpr size_t kMaxOutputPath = 300;

// The SimpleScan keys the dialog reads and writes.
struct NamingOptions {
  int32_t overWriteCheck = 1;
  int32_t filePageMode = 0;  // 0 multi-page, else single page
  int32_t initialNumber = 1;
  int32_t digit = 3;
};

// The four output types per image type (black and white, 16-level grey,
// 256-level grey, colour).
struct EachFileTypes {
  int32_t bw = 0, gray16 = 0, gray256 = 0, color = 2;
};

// What a number field holds after the user's change.
QString CorrectInitialNumber(const QString& text);
QString CorrectDigits(const QString& text);
// The example of the generated name: single-page mode only.
QString ExampleLabel(bool singlePage, int digits, const QString& extension, int typeCode);

struct EnableState {
  bool forceSingle = false;  // tick "Single Page"
  bool multiEnabled = true;
  bool numbersEnabled = false;
  bool configEnabled = false;
};
EnableState NamingEnableRule(int typeCode, bool singleTicked);

// Accepting a name, step 1: 0 when the numbers are usable, else message 0x4F.
uint32_t CheckNumbers(bool singlePage, const QString& initial, const QString& digits);

struct OutputPath {
  std::string path;         // the output path
  std::string nameField;    // what the name field shows afterwards (empty: unchanged)
};
// The output path from the typed path (folder + name), the selected
// entry's extension and code, the mode and numbering. currentName: the
// dialog's current file name, for a typed "*".
OutputPath BuildOutputPath(const std::string& typed, const std::string& entryExtension, int typeCode,
                           bool singlePage, int digits, int initialNumber, const std::string& currentName);

// Accepting a name, step 5: the target checks in their order, each refusal
// shown through the message presenter. true: accepted.
bool CheckScanTarget(const std::string& path, const std::string& workFolder, const CVEXOFileInfo* openDocument,
                     bool multiPage, bool overwriteWarning);

// The target of a scan the command line asked for: ScanFile and
// ScanFileType as typed. valid false: the path fails the path check
// (message 0x38 is the caller's).
struct CommandLineTarget {
  std::string path;
  int typeCode = kTypeTiff;  // 0 TIFF or 3 PDF
  bool valid = false;
};
CommandLineTarget CommandLineScanTarget(const std::string& scanFile, const std::string& scanFileType,
                                        const std::string& programFolder);

class CEachFileTypeDlg : public QDialog {
 public:
  static constexpr int kDialogId = 1020;
  static constexpr int kIdcBw = 1401, kIdcGray16 = 1402, kIdcGray256 = 1403, kIdcColor = 1404;

  CEachFileTypeDlg(const EachFileTypes& types, QWidget* parent = nullptr);
  // The types after OK.
  EachFileTypes Types() const;
  QComboBox* List(int controlId) const;

 private:
  std::array<QComboBox*, 4> lists_{};
  EachFileTypes initial_;
};

class CVEXOSimpleScanExecFileDlg : public QFileDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 117;
  static constexpr int kIdcOverwrite = 1009, kIdcMulti = 1010, kIdcSingle = 1011, kIdcInitial = 1013,
                       kIdcDigits = 1015, kIdcExample = 1203, kIdcConfig = 1016;
  static constexpr uint32_t kIdsExampleName = 506;

  // filter: "name|pattern|…|" with five entries in the order of the codes
  // 0, 3, 1, 2, −1.
  CVEXOSimpleScanExecFileDlg(const std::string& filter, const std::string& initialPath, QWidget* parent = nullptr);

  void SetOptions(const NamingOptions& options, const EachFileTypes& types);
  void SetWorkingFile(const std::string& workFolder, const CVEXOFileInfo* openDocument);
  void SelectEntry(int index);

  // After OK.
  const std::string& OutputPathName() const noexcept { return output_; }
  bool SinglePage() const noexcept { return singlePage_; }
  bool OverwriteWarning() const noexcept { return overwrite_; }
  int FileTypeCode() const noexcept { return typeCode_; }
  int Digits() const noexcept { return digits_; }
  int InitialNumber() const noexcept { return initial_; }
  NamingOptions Options() const;
  const EachFileTypes& Types() const noexcept { return types_; }

  QWidget* Control(int id) const;

 public slots:
  void accept() override;

 private:
  int SelectedCode() const;
  QString SelectedExtension() const;
  void ApplyRule();
  void UpdateExample();
  void OpenTypes();

  std::vector<QString> extensions_;
  std::vector<int> codes_ = {kTypeTiff, kTypePdf, kTypeBmp, kTypeJpeg, kTypeByImage};
  QCheckBox* overwriteBox_ = nullptr;
  QRadioButton* multi_ = nullptr;
  QRadioButton* single_ = nullptr;
  QLineEdit* initialEdit_ = nullptr;
  QLineEdit* digitsEdit_ = nullptr;
  QLabel* example_ = nullptr;
  QPushButton* config_ = nullptr;
  bool typesOpen_ = false;
  EachFileTypes types_;
  std::string workFolder_;
  const CVEXOFileInfo* openDocument_ = nullptr;
  std::string output_;
  bool singlePage_ = false, overwrite_ = true;
  int typeCode_ = kTypeTiff, digits_ = kDefaultDigits, initial_ = 0;
};

}  // namespace scan
