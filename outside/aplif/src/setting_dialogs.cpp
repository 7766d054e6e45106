// ScanSettingForAPL and JobScanSetting: editors of the current scan setting
// and the current file naming setting.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common_dialogs.h"
#include "devices.h"
#include "dialogs.h"
#include "settings_store.h"

#include <cmath>

namespace aplif {
namespace {

// Paper sizes are in tenths of a millimetre. In inches they are divided by 254 to two decimals, so
// 2100 gives 8.27. In millimetres they are divided by 10 with 'g' and five significant digits, so
// 2970 gives 297 with no trailing zeros.
QString PaperText(int32_t paper, int32_t unit) {
  const PaperSize size = PaperSizeOf(paper);
  auto number = [unit](int32_t tenthsMm) {
    return unit == APL_UNIT_INCH ? QString::number(tenthsMm / 254.0, 'f', 2) : QString::number(tenthsMm / 10.0, 'g', 5);
  };
  return Text(TextId::kPaperWithSize)
      .arg(Text(TextId::kPaperFirst, paper), number(size.width), number(size.length), Text(TextId::kUnitFirst, unit));
}

// clear() resets the selection, so the index is saved and put back. The items are added in
// paper-code order, so an index equals a paper code.
void FillPapers(QComboBox* box, int32_t unit) {
  const int selected = box->currentIndex();
  box->clear();
  for (int p = 0; p < kPaperCount; ++p) box->addItem(PaperText(p, unit));
  box->setCurrentIndex(selected);
}

// The combo index stands for the unit code in both directions: it is set from work_.unit here and
// read back into it in Collect.
QComboBox* UnitCombo(int32_t unit) {
  auto* box = Tagged(new QComboBox, APL_IDC_UNIT);
  box->addItem(Text(TextId::kUnitFirst, APL_UNIT_MM));
  box->addItem(Text(TextId::kUnitFirst, APL_UNIT_INCH));
  box->setCurrentIndex(unit);
  return box;
}

QLineEdit* NameEdit(const std::string& name) {
  auto* edit = Tagged(new QLineEdit(ToQ(name)), APL_IDC_NAME);
  edit->setMinimumWidth(240);
  return edit;
}

class ScanSettingDialog : public SettingDialog {
 public:
  // This reads work_.scans[work_.curScan] with no range check of its own. work_ is the caller's
  // copy of the store, and nothing reaches inst.store unless the dialog is accepted.
  ScanSettingDialog(SettingStore& work, const DeviceInfo* device, const std::string& scanIni, QWidget* parent)
      : SettingDialog(APL_DLG_SCAN_SETTING, "ScanSettingForAPL", TextId::kCaptionScanSetting, parent),
        work_(work),
        scanIni_(scanIni) {
    const ScanSetting& s = work_.scans[work_.curScan];
    auto* form = new QFormLayout;
    Body()->addLayout(form);
    name_ = NameEdit(s.name);
    // Editing the name clears a stale error left by a refused OK.
    connect(name_, &QLineEdit::textChanged, this, [this] { SetError({}); });
    form->addRow(Text(TextId::kLabelName), name_);

    imageType_ = Tagged(new QComboBox, APL_IDC_IMAGE_TYPE);
    for (int t = 0; t < kImageTypeCount; ++t) imageType_->addItem(Text(TextId::kImageTypeFirst, t));
    imageType_->setCurrentIndex(s.imageType);
    form->addRow(Text(TextId::kLabelImageType), imageType_);

    resolution_ = Tagged(new QSpinBox, APL_IDC_RESOLUTION);
    // The range comes from the current device, or from the defaults when there is none. QSpinBox
    // clamps setValue into that range, so a stored 1200 dpi on a 600 dpi device shows as 600 and
    // is saved as 600 on OK.
    resolution_->setRange(device ? device->minDpi : kMinResolution, device ? device->maxDpi : kMaxResolution);
    resolution_->setSingleStep(50);
    resolution_->setSuffix(Text(TextId::kSuffixDpi));
    resolution_->setValue(s.resolution);
    form->addRow(Text(TextId::kLabelResolution), resolution_);

    paper_ = Tagged(new QComboBox, APL_IDC_PAPER);
    FillPapers(paper_, work_.unit);
    paper_->setCurrentIndex(s.paper);
    form->addRow(Text(TextId::kLabelPaper), paper_);

    duplex_ = Tagged(new QCheckBox(Text(TextId::kLabelDuplex)), APL_IDC_DUPLEX);
    duplex_->setChecked(s.duplex);
    // When the device has no duplex the box is disabled, and Collect keeps the stored value.
    duplex_->setEnabled(!device || device->duplex);
    form->addRow(QString(), duplex_);

    unit_ = UnitCombo(work_.unit);
    // A unit change only relabels the paper sizes; the chosen paper stays the same.
    connect(unit_, &QComboBox::currentIndexChanged, this, [this](int unit) { FillPapers(paper_, unit); });
    form->addRow(Text(TextId::kLabelUnit), unit_);

    // What the recognition engine reads: nothing without the engine.
    const std::vector<int32_t> languages = RecognitionLanguages();
    // The engine's language list is fetched once. An empty list disables automatic orientation
    // here and the orientation button below.
    AddFilters(s.filters, !languages.empty());

    // The common dialogs keep their own lists; what they store does not
    // wait for OK here.
    auto* common = new QHBoxLayout;
    Body()->addLayout(common);
    auto* gamma = Tagged(new QPushButton(Text(TextId::kButtonCustomGamma)), APL_IDC_CUSTOM_GAMMA);
    auto* size = Tagged(new QPushButton(Text(TextId::kButtonCustomSize)), APL_IDC_CUSTOM_SIZE);
    auto* orientation = Tagged(new QPushButton(Text(TextId::kButtonOrientation)), APL_IDC_ORIENTATION);
    for (QPushButton* b : {gamma, size, orientation}) {
      // Without autoDefault, Enter keeps reaching OK instead of these buttons.
      b->setAutoDefault(false);
      common->addWidget(b);
    }
    orientation->setEnabled(!languages.empty());  // nothing to choose from without the engine
    connect(gamma, &QPushButton::clicked, this, [this] {
      const int32_t type = imageType_->currentIndex();
      // The colour flag follows the image type currently in the combo, not the stored one.
      RunCustomGamma(scanIni_, type == APL_IMAGE_COLOR || type == APL_IMAGE_BW_COLOR);
    });
    connect(size, &QPushButton::clicked, this, [this] {
      int32_t unit = unit_->currentIndex();
      // Only a return of 0 applies the unit the size dialog chose. Setting the combo also relabels
      // the papers through the connection above.
      if (RunCustomSize(scanIni_, paper_->currentIndex(), &unit) == 0) unit_->setCurrentIndex(unit);
    });
    connect(orientation, &QPushButton::clicked, this, [this, languages] { RunOrientationLanguage(scanIni_, languages); });
  }

 protected:
  // The name is checked before anything is written into work_, so a refused OK leaves the copy
  // untouched. The blank ratio is stored in hundredths of a percent: 0.29 gives 29, where lround
  // avoids the 28 that truncating 28.999… would give. Controls that follow() disabled are still
  // read.
  bool Collect() override {
    const std::string name = FromQ(name_->text().trimmed());
    const NameProblem problem = work_.CheckScanName(name, work_.curScan);
    if (problem != NameProblem::kNone) {
      SetError(NameProblemText(static_cast<int>(problem), ToQ(name)));
      return false;
    }
    work_.RenameScan(work_.curScan, name);
    ScanSetting& s = work_.scans[work_.curScan];
    s.imageType = imageType_->currentIndex();
    s.resolution = resolution_->value();
    s.paper = paper_->currentIndex();
    s.duplex = duplex_->isEnabled() ? duplex_->isChecked() : s.duplex;
    work_.unit = unit_->currentIndex();
    SheetFilters& f = s.filters;
    f.deskew = deskew_->isChecked();
    f.crop = crop_->isChecked();
    f.rotation = rotation_->currentIndex();
    f.binarization = binarization_->currentIndex();
    f.threshold = threshold_->value();
    f.blankSkip = blankSkip_->isChecked();
    f.blankRatio = int32_t(std::lround(blankRatio_->value() * 100));
    f.autoColor = autoColor_->isChecked();
    // Without the engine the choice cannot be made; a stored one is kept.
    if (autoOrientation_->isEnabled()) f.autoOrientation = autoOrientation_->isChecked();
    f.noise = noise_->value();
    f.borderRemoval = borderRemoval_->isChecked();
    f.holeRemoval = holeRemoval_->isChecked();
    f.multiCrop = multiCrop_->isChecked();
    return true;
  }

 private:
  template <typename W>
  W* Check(W* w, int id, bool on) {
    Tagged(w, id)->setChecked(on);
    return w;
  }

  // Builds the filter group. Every control takes its value from f, and follow() decides which ones
  // the image type enables.
  void AddFilters(const SheetFilters& f, bool engine) {
    auto* group = new QGroupBox(Text(TextId::kGroupFilters));
    Body()->addWidget(group);
    auto* form = new QFormLayout(group);
    deskew_ = Check(new QCheckBox(Text(TextId::kLabelDeskew)), APL_IDC_DESKEW, f.deskew);
    crop_ = Check(new QCheckBox(Text(TextId::kLabelCrop)), APL_IDC_CROP, f.crop);
    form->addRow(deskew_);
    form->addRow(crop_);
    rotation_ = Tagged(new QComboBox, APL_IDC_ROTATION);
    for (int r = 0; r < 4; ++r) rotation_->addItem(Text(TextId::kRotationFirst, r));
    rotation_->setCurrentIndex(f.rotation);
    form->addRow(Text(TextId::kLabelRotation), rotation_);
    autoOrientation_ = Check(new QCheckBox(Text(TextId::kLabelAutoOrientation)), APL_IDC_AUTO_ORIENTATION,
                             f.autoOrientation);
    autoOrientation_->setEnabled(engine);
    form->addRow(autoOrientation_);
    binarization_ = Tagged(new QComboBox, APL_IDC_BINARIZATION);
    for (int b = 0; b < kBinCount; ++b) binarization_->addItem(Text(TextId::kBinarizationFirst, b));
    binarization_->setCurrentIndex(f.binarization);
    form->addRow(Text(TextId::kLabelBinarization), binarization_);
    threshold_ = Tagged(new QSpinBox, APL_IDC_THRESHOLD);
    threshold_->setRange(1, 255);
    threshold_->setValue(f.threshold);
    form->addRow(Text(TextId::kLabelThreshold), threshold_);
    noise_ = Tagged(new QSpinBox, APL_IDC_NOISE);
    noise_->setRange(0, kMaxNoise);
    noise_->setSpecialValueText(Text(TextId::kNoiseOff));
    noise_->setSuffix(Text(TextId::kSuffixPixels));
    noise_->setValue(f.noise);
    form->addRow(Text(TextId::kLabelNoise), noise_);
    autoColor_ = Check(new QCheckBox(Text(TextId::kLabelAutoColor)), APL_IDC_AUTO_COLOR, f.autoColor);
    form->addRow(autoColor_);
    blankSkip_ = Check(new QCheckBox(Text(TextId::kLabelBlankSkip)), APL_IDC_BLANK_SKIP, f.blankSkip);
    form->addRow(blankSkip_);
    blankRatio_ = Tagged(new QDoubleSpinBox, APL_IDC_BLANK_RATIO);
    blankRatio_->setRange(0.01, 5.0);
    blankRatio_->setDecimals(2);
    blankRatio_->setSingleStep(0.05);
    blankRatio_->setSuffix(QStringLiteral(" %"));
    blankRatio_->setValue(f.blankRatio / 100.0);
    form->addRow(Text(TextId::kLabelBlankRatio), blankRatio_);
    borderRemoval_ = Check(new QCheckBox(Text(TextId::kLabelBorderRemoval)), APL_IDC_BORDER_REMOVAL, f.borderRemoval);
    holeRemoval_ = Check(new QCheckBox(Text(TextId::kLabelHoleRemoval)), APL_IDC_HOLE_REMOVAL, f.holeRemoval);
    multiCrop_ = Check(new QCheckBox(Text(TextId::kLabelMultiCrop)), APL_IDC_MULTI_CROP, f.multiCrop);
    form->addRow(borderRemoval_);
    form->addRow(holeRemoval_);
    form->addRow(multiCrop_);
    // What applies to the chosen image type only is enabled for it.
    auto follow = [this] {
      const int32_t type = imageType_->currentIndex();
      const bool bw = type == APL_IMAGE_BW || type == APL_IMAGE_BW_GRAY || type == APL_IMAGE_BW_COLOR;
      const bool colour = type == APL_IMAGE_COLOR;
      binarization_->setEnabled(bw || (colour && autoColor_->isChecked()));
      threshold_->setEnabled(binarization_->isEnabled() && binarization_->currentIndex() == kBinFixed);
      noise_->setEnabled(binarization_->isEnabled());
      autoColor_->setEnabled(colour);
      blankRatio_->setEnabled(blankSkip_->isChecked());
    };
    connect(imageType_, &QComboBox::currentIndexChanged, this, follow);
    connect(binarization_, &QComboBox::currentIndexChanged, this, follow);
    connect(autoColor_, &QCheckBox::toggled, this, follow);
    connect(blankSkip_, &QCheckBox::toggled, this, follow);
    // This first call sets the enabled states to match the stored values before the dialog shows.
    follow();
  }

  QCheckBox* deskew_;
  QCheckBox* crop_;
  QComboBox* rotation_;
  QCheckBox* autoOrientation_;
  QComboBox* binarization_;
  QSpinBox* threshold_;
  QSpinBox* noise_;
  QCheckBox* autoColor_;
  QCheckBox* blankSkip_;
  QDoubleSpinBox* blankRatio_;
  QCheckBox* borderRemoval_;
  QCheckBox* holeRemoval_;
  QCheckBox* multiCrop_;
  // A reference to the caller's local copy, which outlives the modal dialog.
  SettingStore& work_;
  std::string scanIni_;
  QLineEdit* name_;
  QComboBox* imageType_;
  QSpinBox* resolution_;
  QComboBox* paper_;
  QCheckBox* duplex_;
  QComboBox* unit_;
};

class JobSettingDialog : public SettingDialog {
 public:
  JobSettingDialog(SettingStore& work, QWidget* parent)
      : SettingDialog(APL_DLG_JOB_SETTING, "JobScanSetting", TextId::kCaptionJobSetting, parent), work_(work) {
    // Only non-empty jobs is checked by the caller; curJob is used as an index unchecked.
    const JobSetting& j = work_.jobs[work_.curJob];
    auto* form = new QFormLayout;
    Body()->addLayout(form);
    name_ = NameEdit(j.name);
    connect(name_, &QLineEdit::textChanged, this, [this] { SetError({}); });
    form->addRow(Text(TextId::kLabelName), name_);

    prefix_ = Tagged(new QLineEdit(ToQ(j.filePrefix)), APL_IDC_FILE_PREFIX);
    connect(prefix_, &QLineEdit::textChanged, this, [this] { SetError({}); });
    form->addRow(Text(TextId::kLabelFilePrefix), prefix_);

    digits_ = Tagged(new QSpinBox, APL_IDC_DIGITS);
    digits_->setRange(kMinDigits, kMaxDigits);
    digits_->setValue(j.digits);
    form->addRow(Text(TextId::kLabelDigits), digits_);

    pages_ = Tagged(new QSpinBox, APL_IDC_PAGES_PER_FILE);
    pages_->setRange(0, kMaxPagesPerFile);
    // 0 shows the special text rather than a number.
    pages_->setSpecialValueText(Text(TextId::kPagesAtControlSheets));
    pages_->setValue(j.pagesPerFile);
    form->addRow(Text(TextId::kLabelPagesPerFile), pages_);

    // A negative result means the job has no scan setting of its own. The combo then preselects
    // the current scan but stays disabled.
    const int32_t own = work_.OwnScanOfCurrentJob();
    useOwn_ = Tagged(new QCheckBox(Text(TextId::kLabelUseOwnSetting)), APL_IDC_USE_OWN_SETTING);
    useOwn_->setChecked(own >= 0);
    form->addRow(QString(), useOwn_);
    ownSetting_ = Tagged(new QComboBox, APL_IDC_OWN_SETTING);
    for (const ScanSetting& s : work_.scans) ownSetting_->addItem(ToQ(s.name));
    ownSetting_->setCurrentIndex(own >= 0 ? own : work_.curScan);
    ownSetting_->setEnabled(own >= 0);
    connect(useOwn_, &QCheckBox::toggled, ownSetting_, &QWidget::setEnabled);
    form->addRow(Text(TextId::kLabelOwnSetting), ownSetting_);

    separator_ = Tagged(new QCheckBox(Text(TextId::kLabelSeparator)), APL_IDC_SEPARATOR);
    separator_->setChecked(j.separator);
    form->addRow(QString(), separator_);
  }

 protected:
  // The name is checked first, then the prefix, whose size is counted in UTF-8 bytes. Unlike the
  // scan dialog, the name is assigned directly rather than through a rename.
  bool Collect() override {
    const std::string name = FromQ(name_->text().trimmed());
    const NameProblem problem = work_.CheckJobName(name, work_.curJob);
    if (problem != NameProblem::kNone) {
      SetError(NameProblemText(static_cast<int>(problem), ToQ(name)));
      return false;
    }
    const std::string prefix = FromQ(prefix_->text().trimmed());
    if (prefix.size() > kMaxNameBytes || HasFileNameBreaker(prefix)) {
      SetError(Text(TextId::kErrPrefixCharacter));
      return false;
    }
    JobSetting& j = work_.jobs[work_.curJob];
    j.name = name;
    j.filePrefix = prefix;
    j.digits = digits_->value();
    j.pagesPerFile = pages_->value();
    const int own = ownSetting_->currentIndex();
    // The own setting is stored by scan name and left empty when unused. own >= 0 covers an empty
    // combo, whose currentIndex is -1.
    j.readCond = useOwn_->isChecked() && own >= 0 ? work_.scans[own].name : std::string();
    j.separator = separator_->isChecked();
    return true;
  }

 private:
  SettingStore& work_;
  QLineEdit* name_;
  QLineEdit* prefix_;
  QSpinBox* digits_;
  QSpinBox* pages_;
  QCheckBox* useOwn_;
  QComboBox* ownSetting_;
  QCheckBox* separator_;
};

}  // namespace

// Cancel returns 0 and leaves inst.store exactly as it was, since the dialog edited only the copy.
int32_t RunScanSettingDialog(Instance& inst) {
  if (inst.store.ScanInForce(false) < 0) return APLIF_ERR_NOT_FOUND;
  SettingStore work = inst.store;
  ScanSettingDialog dialog(work, DeviceRegistry::Instance().Current(), inst.scanIni, OwnerWidget());
  if (ExecModal(dialog) != QDialog::Accepted) return 0;
  return CommitScanWork(inst, std::move(work));
}

// A current scanner is required before jobs are looked at, so with neither the result is
// APLIF_ERR_NO_SCANNER.
int32_t RunJobSettingDialog(Instance& inst) {
  if (!DeviceRegistry::Instance().Current()) return APLIF_ERR_NO_SCANNER;
  if (inst.store.jobs.empty()) return APLIF_ERR_NOT_FOUND;
  SettingStore work = inst.store;
  JobSettingDialog dialog(work, OwnerWidget());
  if (ExecModal(dialog) != QDialog::Accepted) return 0;
  return CommitJobWork(inst, std::move(work));
}

}  // namespace aplif
