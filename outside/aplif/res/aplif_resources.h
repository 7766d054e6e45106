// The library's own texts, by id. Every text a dialog or message box of the
// interface shows comes from this table (English); "%1", "%2" … are filled
// with QString::arg.
#pragma once

#include <QString>
#include <cstdint>

namespace aplif {

enum class TextId : int {
  // Dialog captions.
  kCaptionScanSetting = 100,
  kCaptionScanSettingList,
  kCaptionJobSetting,
  kCaptionJobSettingList,
  kCaptionScanSelect,
  kCaptionUserReadCond,
  kCaptionScannerInfo,
  kCaptionMaintenance,
  // Buttons.
  kButtonOk = 200,
  kButtonCancel,
  kButtonHelp,
  kButtonAdd,
  kButtonRename,
  kButtonDelete,
  kButtonCustomGamma,
  kButtonCustomSize,
  kButtonOrientation,
  // Field labels.
  kLabelName = 300,
  kLabelImageType,
  kLabelResolution,
  kLabelPaper,
  kLabelDuplex,
  kLabelUnit,
  kLabelSettings,
  kLabelNewName,
  kLabelFilePrefix,
  kLabelDigits,
  kLabelPagesPerFile,
  kLabelUseOwnSetting,
  kLabelOwnSetting,
  kLabelScanners,
  kLabelFunction,
  kLabelReadCond,
  kSuffixDpi,
  kPagesAtControlSheets,
  kReadCondNone,
  // Image processing of a scan setting, and job division.
  kGroupFilters = 350,
  kLabelDeskew,
  kLabelCrop,
  kLabelRotation,
  kLabelBinarization,
  kLabelThreshold,
  kLabelBlankSkip,
  kLabelBlankRatio,
  kLabelAutoColor,
  kLabelAutoOrientation,
  kLabelNoise,
  kNoiseOff,
  kLabelBorderRemoval,
  kLabelHoleRemoval,
  kLabelMultiCrop,
  kLabelSeparator,
  kSuffixPixels,
  kRotationFirst = 380,      // 0°, 90°, 180°, 270° clockwise: 380 … 383
  kBinarizationFirst = 390,  // kBinFixed … kBinSeparation: 390 … 394
  // Value names (consecutive, indexed by their code).
  kImageTypeFirst = 400,  // APL_IMAGE_BW … APL_IMAGE_BW_COLOR: 400 … 405
  kPaperFirst = 420,      // APL_PAPER_LETTER … APL_PAPER_B5: 420 … 425
  kPaperWithSize = 430,   // "%1 (%2 × %3 %4)"
  kUnitFirst = 440,       // APL_UNIT_MM, APL_UNIT_INCH: 440, 441
  kMaintenanceFirst = 460,  // the six maintenance items: 460 … 465
  kDefaultScanFirst = 480,  // names of the four scan settings written when none exist: 480 … 483
  kDefaultJobFirst = 490,   // names of the two job settings written when none exist: 490, 491
  // Refusals shown in a dialog's error line.
  kErrNameEmpty = 500,
  kErrNameTooLong,
  kErrNameCharacter,
  kErrNameDuplicate,
  kErrNoSelection,
  kErrLastSetting,
  kErrTooMany,
  kErrPrefixCharacter,
  // Information and warnings.
  kInfoScanner = 600,   // "%1" name, "%2" id
  kInfoCounterLine,     // "%1" item, "%2" pages, "%3" limit
  kInfoNoScanner,
  kWarnMaintenance,     // "%1" scanner, "%2" item, "%3" pages, "%4" limit
  kScanProgress,        // the progress window of a scan
  kErrFilter,           // "%1" page, "%2" code, "%3" what the code means
  kAskContinueJob,      // whether a job scan continues the previous job
  kCaptionScan,
  kErrDeviceStopped,    // "%1" what the scanner reported
  kErrPageWrite,        // "%1" page, "%2" file, "%3" error code
  kFilterCodeFirst = 700,  // what filter library result n means: 700 + n (1 … 29)
};

// The text of id in the user's language (German and Japanese have tables
// of their own, every other language reads English); an id missing from
// the table gives the English text, and one missing there an empty text.
QString Text(TextId id);
// The n-th text of a consecutive group (kImageTypeFirst, kPaperFirst …).
QString Text(TextId first, int index);
// The same for a given LANGID.
QString Text(TextId first, int index, uint16_t langId);

}  // namespace aplif
