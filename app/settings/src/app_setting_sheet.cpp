// The application setting sheet, its pages and the command that runs it.
#include "settings/app_setting_sheet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <set>
#include <utility>

#include "message/message_presenter.h"
#include "platform/ini.h"
#include "platform/mounts.h"
#include "platform/paths.h"
#include "res/resource_module.h"
#include "shell/work_folder.h"
#include "view/num_edit_ctrl.h"

namespace settings {

namespace {

constexpr uint32_t kMsgNotInteger = 0x70000001;  // "Please enter an integer."
constexpr uint32_t kMsgOutOfRange = 0x70000002;  // "... within these limits:" + "min - max"
// Width limits, one per unit: 431.8 mm is the same width as 17 inches (17 × 25.4).
constexpr double kMaxInches = 17.00;
constexpr double kMaxMillimetres = 431.8;
constexpr double kMmPerInch = 25.4;
// Reciprocal of kMmPerInch, used when a width kept in millimetres is shown in inches.
constexpr double kInchesPerMm = 0.03937007874015748;

// Text of a string resource by its id, used for list entries such as None, Default and the unit
// names.
QString Str(uint32_t id) { return QString::fromStdString(res::StringText(id)); }

// Any decimals other than 2 round to one place. Example: 3.456 to one decimal scales to 34.56,
// rounds to 35 and gives 3.5; to two it is 345.6, 346, 3.46. std::round sends halves away from
// zero.
double RoundTo(double value, int decimals) noexcept {
  const double scale = decimals == 2 ? 100.0 : 10.0;
  return std::round(value * scale) / scale;
}

// Two folder names are equal only with the same length and a difference, if any, in ASCII letter
// case alone. A trailing slash on one side makes them differ, so "c/X/" and "c/X" are different
// folders.
char LowerAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool SameFolder(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                             [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The whole text an integer, as the edit fields take it: blanks around an
// optional sign and digits.
bool ParseInteger(const QString& text, int* out) {
  // Blanks are trimmed before the length test, so " 5" parses as 5. Text longer than ten
  // characters is refused before parsing. toInt also fails on a value that overflows int, on "1x"
  // and on an empty field. *out is written only on success.
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 10) return false;
  bool ok = false;
  const int v = t.toInt(&ok, 10);
  if (ok) *out = v;
  return ok;
}

// A number field with its spin button: the field carries editId, the
// button spinId. The button steps the field's value within min … max.
QLineEdit* NumberWithSpin(QWidget* parent, QLayout* row, uint32_t editId, uint32_t spinId, int min, int max) {
  // The field's maximum length is the digit count of max, e.g. three for 100, so a longer number
  // cannot be typed in.
  auto* edit = new QLineEdit(parent);
  edit->setProperty("ctrlId", editId);
  edit->setMaxLength(QString::number(max).size());
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
  auto* spin = new QWidget(parent);
  spin->setProperty("ctrlId", spinId);
  auto* arrows = new QVBoxLayout(spin);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  // Two buttons, +1 for up and -1 for down. The step is also kept as a property so the two can be
  // told apart from outside.
  for (int step : {1, -1}) {
    auto* b = new QToolButton(spin);
    b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setProperty("step", step);
    b->setFixedSize(16, 11);
    b->setAutoRepeat(true);
    // Each press parses the field again. Unparsable text restarts from min without a step. A
    // number is stepped and then clamped: with limits 5 and 20, 20 plus one stays 20 and a typed
    // 25 minus one becomes 20.
    QObject::connect(b, &QToolButton::clicked, edit, [edit, step, min, max] {
      int v = min;
      if (ParseInteger(edit->text(), &v)) v += step;
      edit->setText(QString::number(std::clamp(v, min, max)));
    });
    arrows->addWidget(b);
  }
  row->addWidget(edit);
  row->addWidget(spin);
  return edit;
}

// The typed value, or the message and the focus back on the field.
bool CheckInteger(QLineEdit* edit, int min, int max, int* out) {
  // On refusal the field takes the focus back with its text selected, so the user can retype at
  // once. *out is written only for an accepted value.
  int v = 0;
  if (!ParseInteger(edit->text(), &v)) {
    msg::Messages().ShowMessage(kMsgNotInteger, false);
  } else if (v < min || v > max) {
    // The limits go with the message as its detail, e.g. "5 - 20".
    msg::Messages().ShowMessage(kMsgOutOfRange, std::to_string(min) + " - " + std::to_string(max), false);
  } else {
    *out = v;
    return true;
  }
  edit->setFocus();
  edit->selectAll();
  return false;
}

// Unparsable text yields 0. The Store methods that call this clamp the result, and they run only
// after ValidatePages has accepted every page.
int IntOf(const QLineEdit* edit) {
  int v = 0;
  ParseInteger(edit->text(), &v);
  return v;
}

QCheckBox* Check(QWidget* parent, uint32_t id, const QString& text) {
  auto* c = new QCheckBox(text, parent);
  c->setProperty("ctrlId", id);
  return c;
}

QComboBox* MakeList(QWidget* parent, uint32_t id) {
  auto* c = new QComboBox(parent);
  c->setProperty("ctrlId", id);
  return c;
}

// Signals are blocked so that loading a value runs no change handler. A code with no entry makes
// findData return -1, which leaves the list with no selection.
void Select(QComboBox* list, int code) {
  const QSignalBlocker block(list);
  list->setCurrentIndex(list->findData(code));
}

// One level, as the system makes a directory. True when it was made here.
bool MakeFolder(const std::string& folder) { return !folder.empty() && mkdir(folder.c_str(), 0777) == 0; }

}  // namespace

// ---- the block ---------------------------------------------------------------

AppSettingBlock BlockFromSettings(const shell::AppSettings& s, const std::string& workFolder) {
  // Flags become 1 or 0. The eight widths run left, right, top, bottom for border removal, then
  // the same four for shadow removal; BlockToSettings reads them back in that order.
  AppSettingBlock b;
  b.zoomStep = s.zoomStep;
  b.scaleToGray = s.dispGrayScale ? 1 : 0;
  b.tiffCodes = {s.compTiff1BitBW, s.compTiff4BitGR, s.compTiff8BitGR, s.compTiff24BitCLR};
  b.jpegQuality = s.compJpegQ;
  b.diskFreeMb = s.compDiskSpace;
  b.workFolder = workFolder;
  b.unit = s.unit;
  b.widths = {s.borderRemovalLeft, s.borderRemovalRight, s.borderRemovalTop, s.borderRemovalBottom,
              s.removeShadowLeft,  s.removeShadowRight,  s.removeShadowTop,  s.removeShadowBottom};
  b.continueJob = s.supportContinueforJobScan ? 1 : 0;
  return b;
}

// Inverse of BlockFromSettings. Only the value 1 counts as true for the two flags, so any other
// number in the block turns them off.
void BlockToSettings(const AppSettingBlock& b, shell::AppSettings& s, std::string& workFolder) {
  s.zoomStep = b.zoomStep;
  s.dispGrayScale = b.scaleToGray == 1;
  s.compTiff1BitBW = b.tiffCodes[0];
  s.compTiff4BitGR = b.tiffCodes[1];
  s.compTiff8BitGR = b.tiffCodes[2];
  s.compTiff24BitCLR = b.tiffCodes[3];
  s.compJpegQ = b.jpegQuality;
  s.compDiskSpace = b.diskFreeMb;
  workFolder = b.workFolder;
  s.unit = b.unit;
  s.borderRemovalLeft = b.widths[0];
  s.borderRemovalRight = b.widths[1];
  s.borderRemovalTop = b.widths[2];
  s.borderRemovalBottom = b.widths[3];
  s.removeShadowLeft = b.widths[4];
  s.removeShadowRight = b.widths[5];
  s.removeShadowTop = b.widths[6];
  s.removeShadowBottom = b.widths[7];
  s.supportContinueforJobScan = b.continueJob == 1;
}

// Non-finite input becomes 0. The width is then clamped to its unit's limits and rounded: unit 1
// (inches) to two decimals, any other unit as millimetres to one. Examples: 20 inches gives 17.00,
// 500 mm gives 431.8, -1 mm gives 0.
double RoundWidth(double value, int unit) noexcept {
  if (!std::isfinite(value)) value = 0;
  return unit == 1 ? RoundTo(std::clamp(value, 0.0, kMaxInches), 2) : RoundTo(std::clamp(value, 0.0, kMaxMillimetres), 1);
}

// Converts a width kept in millimetres for display. Unit 1 multiplies by 1/25.4 and rounds to two
// decimals, so 431.8 gives 17.0 and 3 gives 0.12. Any other unit only rounds to one decimal, so
// 3.46 gives 3.5.
double WidthForUnit(double millimetres, int unit) noexcept {
  return unit == 1 ? RoundTo(millimetres * kInchesPerMm, 2) : RoundTo(millimetres, 1);
}

// ---- pages and sheet ------------------------------------------------------------

CSettingPage::CSettingPage(uint32_t dialogId, QWidget* parent) : QWidget(parent), dialogId_(dialogId) {
  // The page's resource id is kept as a property, alongside the ctrlId property set on each of its
  // controls.
  setProperty("dialogId", dialogId);
}

// Control 0 of the page's dialog resource supplies the tab caption.
QString CSettingPage::Caption() const { return Text(0); }

QString CSettingPage::Text(uint32_t control) const {
  return QString::fromStdString(res::DialogText(dialogId_, control));
}

CMySheet::CMySheet(uint32_t textsId, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      tabs_(new QTabWidget(this)) {
  setWindowTitle(caption);
  // Every tab in sight: the sheet grows to hold them.
  tabs_->setUsesScrollButtons(false);
  tabs_->setElideMode(Qt::ElideNone);
  auto* buttons = new QDialogButtonBox(this);
  // The OK and Cancel captions come from controls 1 and 2 of the textsId resource, and the buttons
  // carry those ids as ctrlId.
  QPushButton* ok = buttons->addButton(QString::fromStdString(res::DialogText(textsId, 1)), QDialogButtonBox::AcceptRole);
  ok->setProperty("ctrlId", 1);
  ok->setDefault(true);
  QPushButton* cancel =
      buttons->addButton(QString::fromStdString(res::DialogText(textsId, 2)), QDialogButtonBox::RejectRole);
  cancel->setProperty("ctrlId", 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &CMySheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A page that refuses what was typed keeps the sheet on it.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // shown_ is the index of the page last accepted as current, and going back to it needs no
    // check. Leaving it runs its Validate. A refusal puts the tab back with signals blocked, so
    // this handler is not run again for the reverse move.
    if (index == shown_) return;
    if (CSettingPage* left = Page(shown_); left && !left->Validate()) {
      const QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(shown_);
      return;
    }
    shown_ = index;
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
}

void CMySheet::AddPage(CSettingPage* page) { tabs_->addTab(page, page->Caption()); }
int CMySheet::PageCount() const { return tabs_->count(); }
// dynamic_cast yields null for an index out of range, such as -1, and for a tab that is not a
// setting page.
CSettingPage* CMySheet::Page(int index) const { return dynamic_cast<CSettingPage*>(tabs_->widget(index)); }
CSettingPage* CMySheet::ActivePage() const { return Page(tabs_->currentIndex()); }
void CMySheet::SetActivePage(int index) { tabs_->setCurrentIndex(index); }

bool CMySheet::ValidatePages() {
  // The page in sight first, then the others: the first refusal shows its page.
  for (int i = -1; i < PageCount(); ++i) {
    // i == -1 stands for the current page. From 0 on, the current index is skipped because it was
    // already checked. Each other page is made current with signals blocked, so the tab handler
    // does not validate again, and shown_ follows. A refusal therefore leaves the refusing page in
    // sight and the tab handler in step with it.
    const int index = i < 0 ? tabs_->currentIndex() : i;
    if (i >= 0 && index == tabs_->currentIndex()) continue;
    CSettingPage* page = Page(index);
    if (!page) continue;
    if (index != tabs_->currentIndex()) {
      const QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(index);
      shown_ = index;
    }
    if (!page->Validate()) return false;
  }
  return true;
}

// OK closes the sheet only when every page accepts its contents.
void CMySheet::accept() {
  if (ValidatePages()) QDialog::accept();
}

// Display.
CPropPageDisplay::CPropPageDisplay(QWidget* parent) : CSettingPage(kDialogId, parent) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(Text(0x10000 + kIdcZoom), this);
  row->addWidget(label);
  zoom_ = NumberWithSpin(this, row, kIdcZoom, kIdcZoomSpin, kMin, kMax);
  label->setBuddy(zoom_);
  row->addStretch(1);
  gray_ = Check(this, kIdcGray, Text(kIdcGray));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(gray_);
  layout->addStretch(1);
}

void CPropPageDisplay::Load(const AppSettingBlock& b) {
  // A stored value outside the page's limits is clamped, so the field never opens with a number
  // Validate would refuse.
  zoom_->setText(QString::number(std::clamp(b.zoomStep, kMin, kMax)));
  gray_->setChecked(b.scaleToGray == 1);
}

// Only the zoom field can be refused; the check box has no invalid state.
bool CPropPageDisplay::Validate() {
  int v = 0;
  return CheckInteger(zoom_, kMin, kMax, &v);
}

void CPropPageDisplay::Store(AppSettingBlock& b) const {
  // The value is clamped again after Validate accepted it, so the block never gets a step outside
  // the limits.
  b.zoomStep = std::clamp(IntOf(zoom_), kMin, kMax);
  b.scaleToGray = gray_->isChecked() ? 1 : 0;
}

// Compression.
CPropPageCompression::CPropPageCompression(QWidget* parent) : CSettingPage(kDialogId, parent) {
  const QString none = Str(kIdsNone);
  // One entry list per TIFF depth, in the order of ids. Each entry's data is the code stored in
  // the block: 1-bit offers 1, 2 and 0; 4-bit only 0; 8-bit and 24-bit offer 0 and 3.
  const std::array<std::vector<std::pair<QString, int>>, 4> entries = {{
      {{QStringLiteral("G3"), 1}, {QStringLiteral("G4"), 2}, {none, 0}},
      {{none, 0}},
      {{none, 0}, {QStringLiteral("JPEG"), 3}},
      {{none, 0}, {QStringLiteral("JPEG"), 3}},
  }};
  const std::array<uint32_t, 4> ids = {kIdc1Bit, kIdc4Bit, kIdc8Bit, kIdc24Bit};
  auto* tiff = new QGroupBox(Text(0x30000 + kIdc1Bit), this);
  auto* grid = new QGridLayout(tiff);
  for (size_t i = 0; i < ids.size(); ++i) {
    // lists_ follows the order of ids and of tiffCodes, so index i on each side is the same depth.
    lists_[i] = MakeList(tiff, ids[i]);
    for (const auto& [text, code] : entries[i]) lists_[i]->addItem(text, code);
    auto* label = new QLabel(Text(0x10000 + ids[i]), tiff);
    label->setBuddy(lists_[i]);
    grid->addWidget(label, int(i), 0);
    grid->addWidget(lists_[i], int(i), 1);
  }
  grid->setColumnStretch(2, 1);
  auto* jpeg = new QGroupBox(Text(0x30000 + kIdcQuality), this);
  auto* row = new QHBoxLayout(jpeg);
  auto* label = new QLabel(Text(0x10000 + kIdcQuality), jpeg);
  row->addWidget(label);
  quality_ = NumberWithSpin(jpeg, row, kIdcQuality, kIdcQualitySpin, kMin, kMax);
  label->setBuddy(quality_);
  row->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tiff);
  layout->addWidget(jpeg);
  layout->addStretch(1);
}

void CPropPageCompression::Load(const AppSettingBlock& b) {
  // A code without an entry in its list leaves that list unselected (see Select).
  for (size_t i = 0; i < lists_.size(); ++i) Select(lists_[i], b.tiffCodes[i]);
  quality_->setText(QString::number(std::clamp(b.jpegQuality, kMin, kMax)));
}

bool CPropPageCompression::Validate() {
  int v = 0;
  return CheckInteger(quality_, kMin, kMax, &v);
}

void CPropPageCompression::Store(AppSettingBlock& b) const {
  for (size_t i = 0; i < lists_.size(); ++i) {
    // An unselected list, such as one loaded with a code it does not offer, shows a message. The
    // block then keeps the code it was loaded with, and the sheet still closes.
    if (lists_[i]->currentIndex() < 0) {
      msg::Messages().ShowMessage(kMsgNoSelection[i], false);
      continue;
    }
    b.tiffCodes[i] = lists_[i]->currentData().toInt();
  }
  b.jpegQuality = std::clamp(IntOf(quality_), kMin, kMax);
}

// System.
CPropPageDiskInfo::CPropPageDiskInfo(QWidget* parent) : CSettingPage(kDialogId, parent) {
  auto* group = new QGroupBox(Text(0x30000 + kIdcCapacity), this);
  auto* row = new QHBoxLayout(group);
  auto* label = new QLabel(Text(0x10000 + kIdcCapacity), group);
  row->addWidget(label);
  capacity_ = NumberWithSpin(group, row, kIdcCapacity, kIdcCapacitySpin, kMin, kMax);
  label->setBuddy(capacity_);
  row->addWidget(new QLabel(Text(0x20000 + kIdcCapacity), group));
  row->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addStretch(1);
}

void CPropPageDiskInfo::Load(const AppSettingBlock& b) {
  capacity_->setText(QString::number(std::clamp(b.diskFreeMb, kMin, kMax)));
}

bool CPropPageDiskInfo::Validate() {
  int v = 0;
  return CheckInteger(capacity_, kMin, kMax, &v);
}

void CPropPageDiskInfo::Store(AppSettingBlock& b) const { b.diskFreeMb = std::clamp(IntOf(capacity_), kMin, kMax); }

// Work Folder.
CPropPageTempFolder::CPropPageTempFolder(bool documentHasPages, QWidget* parent) : CSettingPage(kDialogId, parent) {
  // folders_ runs parallel to the list. Entry i is the path tried and stored for list item i, with
  // a trailing slash that the item's text lacks.
  list_ = MakeList(this, kIdcFolder);
  list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list_->setMinimumContentsLength(40);
  const std::string name(shell::kWorkFolderName);
  const std::string temp = platform::TempFolder(shell::kTempFolderBufferSize);
  if (temp.empty()) {
    // The temporary folder goes unreported only when it does not fit.
    msg::Messages().ShowSystemError(ENAMETOOLONG);
    // An empty path holds the default entry's place so the indexes stay aligned; Chosen refuses
    // it.
    folders_.push_back({});
  } else {
    folders_.push_back(temp + name + "/");
  }
  // The default entry shows the temporary folder in brackets, or empty brackets when no temporary
  // folder was returned.
  list_->addItem(Str(kIdsDefault) + QStringLiteral(" (") +
                 QString::fromStdString(temp.empty() ? std::string() : temp + name) + QLatin1Char(')'));
  // One entry per fixed-drive root from the platform layer, each with the working folder name
  // appended.
  for (const std::string& root : platform::FixedDriveRoots()) {
    list_->addItem(QString::fromStdString(root + name));
    folders_.push_back(root + name + "/");
  }
  // The working folder cannot be changed while the document has pages.
  list_->setEnabled(!documentHasPages);
  connect(list_, &QComboBox::currentIndexChanged, this, &CPropPageTempFolder::Chosen);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addStretch(1);
}

void CPropPageTempFolder::Load(const AppSettingBlock& b) {
  // The default entry is selected when nothing matches. Among matching entries the last one wins,
  // and the empty default path never matches.
  current_ = 0;
  for (size_t i = 0; i < folders_.size(); ++i)
    if (!folders_[i].empty() && SameFolder(folders_[i], b.workFolder)) current_ = int(i);
  const QSignalBlocker block(list_);
  // Signals are blocked so that loading does not run Chosen and its write test.
  list_->setCurrentIndex(current_);
  list_->setToolTip(list_->currentText());
  // kept_ holds the folder exactly as loaded, so Store can return it unchanged when the user
  // picked nothing, even when no entry matched it.
  kept_ = b.workFolder;
  chosen_ = false;
}

void CPropPageTempFolder::Chosen(int index) {
  // -1 (a cleared list) and choosing the current entry again are both ignored.
  if (index < 0 || index == current_) return;
  const std::string& folder = folders_[size_t(index)];
  // The folder is made before the write test, and made records whether this call created it. Only
  // a folder made here is removed when the test fails. A folder made for an accepted choice stays
  // on disk, and nothing here removes it if the sheet is then cancelled.
  const bool made = MakeFolder(folder);
  // An empty path reports ENOENT and counts as refused; otherwise TestWriteFolder's answer
  // decides.
  if (folder.empty() ? (msg::Messages().ShowSystemError(ENOENT), false) : shell::TestWriteFolder(folder)) {
    current_ = index;
    chosen_ = true;
  } else {
    if (made) rmdir(folder.c_str());
    const QSignalBlocker block(list_);
    // Signals are blocked so that putting back the previous entry does not call this again.
    list_->setCurrentIndex(current_);
  }
  list_->setToolTip(list_->currentText());
}

void CPropPageTempFolder::Store(AppSettingBlock& b) const {
  // Only a folder the user picked replaces the working folder: one that is
  // on no entry of the list stays as it is.
  b.workFolder = chosen_ ? folders_[size_t(current_)] : kept_;
}

// Customize.
CPropPageCstmImage::CPropPageCstmImage(int32_t toolkitUnit, QWidget* parent)
    : CSettingPage(kDialogId, parent), toolkitUnit_(toolkitUnit) {
  auto* layout = new QVBoxLayout(this);
  for (int g = 0; g < 2; ++g) {
    // Two groups of four fields: g 0 holds fields 0 to 3 and g 1 fields 4 to 7. Each group takes
    // its caption from its first field's id.
    auto* group = new QGroupBox(Text(0x30000 + kIdcWidths[size_t(g) * 4]), this);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 4; ++i) {
      const size_t f = size_t(g) * 4 + size_t(i);
      // Decimals beyond what is kept may be typed: they are rounded away.
      auto* edit = new view::CNumEditCtrl(3, kMaxChars - 1, false, group);
      edit->setProperty("ctrlId", kIdcWidths[f]);
      edit->setMaxLength(kMaxChars);
      edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
      // Leaving a field rounds and keeps its value at once through Typed.
      connect(edit, &QLineEdit::editingFinished, this, [this, f] { Typed(int(f)); });
      auto* label = new QLabel(Text(0x10000 + kIdcWidths[f]), group);
      label->setBuddy(edit);
      // Two fields per row: i 0 and 1 on row 0, i 2 and 3 on row 1, each label in the column
      // before its field.
      grid->addWidget(label, i / 2, (i % 2) * 2);
      grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
      fields_[f] = edit;
    }
    grid->setColumnStretch(4, 1);
    layout->addWidget(group);
  }
  auto* row = new QHBoxLayout;
  unit_ = MakeList(this, kIdcUnit);
  // The item index equals the unit code: 0 for millimetres, 1 for inches.
  unit_->addItem(Str(kIdsMm));
  unit_->addItem(Str(kIdsInches));
  auto* label = new QLabel(Text(0x10000 + kIdcUnit), this);
  label->setBuddy(unit_);
  row->addWidget(label);
  row->addWidget(unit_);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(1);
  connect(unit_, &QComboBox::currentIndexChanged, this, &CPropPageCstmImage::UnitChanged);
}

void CPropPageCstmImage::Load(const AppSettingBlock& b) {
  // widths_ is kept in millimetres whatever unit is shown. Any unit other than 1 is shown as
  // millimetres.
  widths_ = b.widths;
  shownUnit_ = b.unit == 1 ? 1 : 0;
  const QSignalBlocker block(unit_);
  // Signals are blocked so that setting the unit here does not run UnitChanged.
  unit_->setCurrentIndex(shownUnit_);
  Show();
}

QString CPropPageCstmImage::Format(double value) const {
  return QString::number(value, 'f', shownUnit_ == 1 ? 2 : 1);
}

void CPropPageCstmImage::Typed(int field) {
  const double shown = RoundWidth(fields_[size_t(field)]->text().toDouble(), shownUnit_);
  fields_[size_t(field)]->setText(Format(shown));
  widths_[size_t(field)] = shownUnit_ == 1 ? shown * kMmPerInch : shown;
  // Remembering the text as shown lets Validate find a field whose typing was never finished.
  shownTexts_[size_t(field)] = fields_[size_t(field)]->text();
}

void CPropPageCstmImage::UnitChanged(int unit) {
  // -1 comes from a cleared list and is ignored.
  if (unit < 0) return;
  shownUnit_ = unit;
  // The kept widths are replaced by their one-decimal values only when millimetres are chosen and
  // the interface's unit is also millimetres, so 3.04 mm becomes 3.0. Otherwise they stay as they
  // were and are only shown again in the new unit.
  if (unit == 0 && unit == toolkitUnit_)
    for (double& w : widths_) w = WidthForUnit(w, 0);
  Show();
}

void CPropPageCstmImage::Show() {
  for (size_t i = 0; i < fields_.size(); ++i) {
    // All eight fields are rewritten from the kept millimetres, e.g. 431.8 mm as 17.00 in inches,
    // and shownTexts_ is reset to match.
    fields_[i]->setText(Format(WidthForUnit(widths_[i], shownUnit_)));
    shownTexts_[i] = fields_[i]->text();
  }
}

// This page never refuses: it only brings the kept widths up to date and always returns true.
bool CPropPageCstmImage::Validate() {
  // A field still being typed in when the page is left counts as left too.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i]->text() != shownTexts_[i]) Typed(int(i));
  return true;
}

void CPropPageCstmImage::Store(AppSettingBlock& b) const {
  b.unit = shownUnit_;
  b.widths = widths_;
}

// Others.
CPropPageJobContinue::CPropPageJobContinue(QWidget* parent) : CSettingPage(kDialogId, parent) {
  check_ = Check(this, kIdcContinue, Text(kIdcContinue));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(check_);
  layout->addStretch(1);
}

void CPropPageJobContinue::Load(const AppSettingBlock& b) { check_->setChecked(b.continueJob == 1); }
void CPropPageJobContinue::Store(AppSettingBlock& b) const { b.continueJob = check_->isChecked() ? 1 : 0; }

// The sheet.
CAppSettingPropertySheet::CAppSettingPropertySheet(const AppSettingBlock& block, const AppSettingContext& context,
                                                   QWidget* parent)
    : CMySheet(kIdsCaption, QString::fromStdString(res::LoadString(kIdsCaption).value_or("Application Setting")), parent),
      block_(block) {
  setObjectName(QStringLiteral("AppSettingSheet"));
  // Pages are added in the order of their tabs, each with the sheet as its parent.
  AddPage(new CPropPageDisplay(this));
  AddPage(new CPropPageCompression(this));
  AddPage(new CPropPageDiskInfo(this));
  AddPage(new CPropPageTempFolder(context.documentHasPages, this));
  AddPage(new CPropPageCstmImage(context.toolkitUnit, this));
  AddPage(new CPropPageJobContinue(this));
  // Every page loads from the same copy of the block before the first page is made current.
  for (int i = 0; i < PageCount(); ++i) Page(i)->Load(block_);
  SetActivePage(0);
}

// Overrides CMySheet::accept. Once every page accepts, each page writes its part into block_ in
// page order, and only then does the dialog close. On a refusal nothing is stored.
void CAppSettingPropertySheet::accept() {
  if (!ValidatePages()) return;
  for (int i = 0; i < PageCount(); ++i) Page(i)->Store(block_);
  QDialog::accept();
}

// ---- the command ---------------------------------------------------------------

bool WriteSheetKeys(const std::string& iniPath, const shell::AppSettings& settings, const std::string& workFolder) {
  // Only these keys belong to the sheet: the listed Option keys, the working folder under File,
  // and every Customize-Image key. Other entries from AppSettingsWrites are skipped.
  static const std::set<std::string> kOptionKeys = {"ZoomStep",       "DispGrayScale",  "SupportContinueforJobScan",
                                                    "CompTiff1BitBW", "CompTiff4BitGR", "CompTiff8BitGR",
                                                    "CompTiff24BitCLR", "CompJpeg-Q",   "CompDiskSpace"};
  bool ok = true;
  for (const shell::IniEntry& e : shell::AppSettingsWrites(settings, workFolder)) {
    const bool mine = (e.section == "Option" && kOptionKeys.count(e.key) != 0) ||
                      (e.section == "File" && e.key == "ImageTempPath") || e.section == "Customize-Image";
    // A failed write does not stop the rest; the result is false if any one failed.
    if (mine && !platform::ini::WriteString(iniPath, e.section, e.key, e.value)) ok = false;
  }
  return ok;
}

AppSettingChanges RunAppSettingSheet(QWidget* parent, shell::AppSettings& settings, std::string& workFolder,
                                     const std::string& iniPath, const AppSettingContext& context) {
  AppSettingChanges changes;
  // This snapshot is compared with the accepted block to set each change flag.
  const AppSettingBlock before = BlockFromSettings(settings, workFolder);
  AppSettingBlock after;
  {
    // The sheet lives only inside this block, so it is gone before the settings and the file are
    // changed. Cancel returns with every flag false and nothing touched.
    CAppSettingPropertySheet sheet(before, context, parent);
    if (sheet.exec() != QDialog::Accepted) return changes;
    after = sheet.Block();
  }
  changes.accepted = true;
  changes.zoomStep = after.zoomStep != before.zoomStep;
  changes.grayScale = after.scaleToGray != before.scaleToGray;
  changes.compression = after.tiffCodes != before.tiffCodes || after.jpegQuality != before.jpegQuality;
  changes.diskFree = after.diskFreeMb != before.diskFreeMb;
  // Folder names are compared ignoring letter case, so a change of case alone is not a change.
  changes.workFolder = !SameFolder(after.workFolder, before.workFolder);
  changes.customize = after.unit != before.unit || after.widths != before.widths;
  changes.continueJob = after.continueJob != before.continueJob;
  // The new working folder is made when it does not exist yet.
  if (changes.workFolder) MakeFolder(after.workFolder);
  BlockToSettings(after, settings, workFolder);
  // Nothing is written without an ini path, and written is then false.
  changes.written = !iniPath.empty() && WriteSheetKeys(iniPath, settings, workFolder);
  return changes;
}

}  // namespace settings
