/*
 * Holds the naming rules of the plain-scan save dialog as free functions, plus the two dialogs
 * that apply them. The save dialog is a non-native QFileDialog with an extra group of controls. A
 * change of filter, page mode or numbers re-runs the enable rule and the example label. accept()
 * checks the numbers, builds the output path and runs the target checks before closing. The file
 * type dialog edits the EachFileTypes copy held by the save dialog, and opens when the by-image
 * entry is chosen or its button is pressed. Controls carry a ctrlId property so callers can find
 * them by numeric id.
 */
#include "scan/scan_naming.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <span>

#include "message/message_presenter.h"
#include "model/vexo_file_info.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "res/resource_module.h"

namespace scan {

namespace {

// Message ids handed to the presenter; each refusal below shows exactly one of them.
constexpr uint32_t kMsgBadNumber = 0x4F, kMsgWorkFolder = 0x25, kMsgAlreadyOpen = 0x28, kMsgTooLong = 0x43,
                   kMsgReadOnly = 0x3C, kMsgOverwrite = 0x3E;
// CheckScanTarget refuses longer targets, so the later cut to kMaxOutputPath (300) never shortens
// an accepted path.
constexpr size_t kMaxPathChars = 255;

// Folds case byte by byte; the unsigned char parameters keep tolower defined for bytes above 127.
// Strings of different length never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Titles are looked up as control 0, and labels as 0x10000 plus the control's id.
QString Text(int dialog, int control) { return QString::fromStdString(res::DialogText(uint32_t(dialog), uint32_t(control))); }

template <class W>
W* WithId(W* w, int id) {
  // List() and Control() find widgets by this property; returning the widget lets the call be
  // chained.
  w->setProperty("ctrlId", id);
  return w;
}

}  // namespace

// ---- rules --------------------------------------------------------------------------------

QString CorrectInitialNumber(const QString& text) {
  // Empty or blank gives "0", as do text that does not parse and negatives. Values above 9999999
  // become "9999999". Anything else is returned as typed, so "0042" stays "0042".
  if (text.trimmed().isEmpty()) return QStringLiteral("0");
  bool ok = false;
  const qlonglong v = text.toLongLong(&ok);
  if (!ok) return QStringLiteral("0");
  if (v < 0) return QStringLiteral("0");
  if (v > kMaxInitial) return QString::number(kMaxInitial);
  return text;
}

QString CorrectDigits(const QString& text) {
  // Blank gives the default 7, and "0" or unparsable text gives "1". Values above 7 are cut to
  // "7", so "9" becomes "7".
  if (text.trimmed().isEmpty()) return QString::number(kDefaultDigits);
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < 1) return QStringLiteral("1");
  if (v > kMaxDigits) return QString::number(kMaxDigits);
  return text;
}

QString ExampleLabel(bool singlePage, int digits, const QString& extension, int typeCode) {
  if (!singlePage) return {};
  // One star per digit, taken from sixteen. Digits 3 give "***", and a negative count gives none.
  const QString stars = QString(16, QLatin1Char('*')).right(std::clamp(digits, 0, 16));
  // The prefix is string 506, followed by the stars, a dot, and the entry's extension. When the
  // type follows each page's image type, "***" stands in for the extension.
  return QString::fromStdString(res::StringText(CVEXOSimpleScanExecFileDlg::kIdsExampleName)) + stars +
         QStringLiteral(".") + (typeCode == kTypeByImage ? QStringLiteral("***") : extension);
}

EnableState NamingEnableRule(int typeCode, bool singleTicked) {
  EnableState e;
  e.configEnabled = typeCode == kTypeByImage;
  // BMP, JPEG and per-image output always use single-page mode with numbering. TIFF and PDF leave
  // the choice to the user, and the number fields follow the Single tick.
  if (typeCode == kTypeBmp || typeCode == kTypeJpeg || typeCode == kTypeByImage) {
    // One page a file: these types hold one page.
    e.forceSingle = true;
    e.multiEnabled = false;
    e.numbersEnabled = true;
  } else {
    e.multiEnabled = true;
    e.numbersEnabled = singleTicked;
  }
  return e;
}

// Multi-page names carry no number, so nothing is checked. Example: digits "3" with initial "1000"
// gives largest 999 and message 0x4F, while initial "999" passes.
uint32_t CheckNumbers(bool singlePage, const QString& initial, const QString& digits) {
  if (!singlePage) return 0;
  if (initial.isEmpty() || digits.isEmpty()) return kMsgBadNumber;
  bool ok1 = false, ok2 = false;
  const qlonglong n = initial.toLongLong(&ok1);
  const int d = digits.toInt(&ok2);
  if (!ok1 || !ok2 || n < 0 || n > kMaxInitial || d < 1 || d > kMaxDigits) return kMsgBadNumber;
  // The largest number of that many digits.
  const qlonglong largest = QStringLiteral("999999999999").left(d).toLongLong();
  return n > largest ? kMsgBadNumber : 0;
}

OutputPath BuildOutputPath(const std::string& typed, const std::string& entryExtension, int typeCode, bool singlePage,
                           int digits, int initialNumber, const std::string& currentName) {
  OutputPath out;
  // Splits at the last '/' and takes the extension after the last dot of the name; the extension
  // matches the entry's extension regardless of case.
  const size_t slash = typed.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : typed.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? typed : typed.substr(slash + 1);
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  const bool sameExt = !ext.empty() && EqualNoCase(ext, entryExtension);
  if (!singlePage) {
    // Multi-page: "/a/scan.TIF" with entry "tif" is kept as typed. "/a/scan" becomes
    // "/a/scan.tif", and the name field shows "scan.tif". "/a/scan.pdf" with entry "tif" becomes
    // "/a/scan.pdf.tif".
    if (sameExt) {
      out.path = typed;
    } else {
      out.path = typed + "." + entryExtension;
      out.nameField = name + "." + entryExtension;
    }
    return out;
  }
  // Single page: a matching extension is stripped before the number goes in. "/a/scan.tif" with 3
  // digits and initial 5 gives "/a/scan005.tif". For per-image output it gives "/a/scan005.*".
  std::string base = sameExt ? typed.substr(0, typed.size() - ext.size() - 1) : typed;
  // A name of just "*" is replaced by currentName under the same folder.
  if (name == "*") base = folder + currentName;
  char number[32];
  // The width is kept to 1..7 and negatives count as 0. A number wider than the width prints in
  // full, so 1234 with 3 digits gives "1234".
  std::snprintf(number, sizeof number, "%0*d", std::clamp(digits, 1, kMaxDigits), std::max(0, initialNumber));
  out.path = base + number + "." + (typeCode == kTypeByImage ? std::string("*") : entryExtension);
  return out;
}

bool CheckScanTarget(const std::string& path, const std::string& workFolder, const CVEXOFileInfo* openDocument,
                     bool multiPage, bool overwriteWarning) {
  msg::MessagePresenter& m = msg::Messages();
  // A target whose path starts with the work folder, compared regardless of case, is refused
  // first.
  if (!workFolder.empty() && path.size() >= workFolder.size() &&
      EqualNoCase(std::string_view(path).substr(0, workFolder.size()), workFolder)) {
    m.ShowMessage(kMsgWorkFolder, false);
    return false;
  }
  if (openDocument) {
    // A target equal to either path of any file in the open document is refused.
    for (const VEXO_FILE_NAME_INF& f : openDocument->Files()) {
      if (EqualNoCase(f.path, path) || (!f.path2.empty() && EqualNoCase(f.path2, path))) {
        m.ShowMessage(kMsgAlreadyOpen, false);
        return false;
      }
    }
  }
  if (path.size() > kMaxPathChars) {
    m.ShowMessage(kMsgTooLong, false);
    return false;
  }
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  // An existing read-only file is refused with its path shown.
  if (exists && platform::IsReadOnlyFile(path)) {
    m.ShowMessageDetailFirst(kMsgReadOnly, path, true);
    return false;
  }
  // When the file exists, the user is asked only in multi-page mode with the warning on; the
  // answer decides. In every other case an existing file passes silently.
  if (exists && multiPage && overwriteWarning) {
    return m.ShowMessageDetailFirst(kMsgOverwrite, path, true) == msg::kResultOk;
  }
  // Paths ending in '*' are skipped here because their extension depends on each page. O_EXCL
  // makes the probe fail rather than touch a file that appeared since the exists check, and errno
  // from open is what gets reported.
  if (!exists && (path.empty() || path.back() != '*')) {
    // The scan will write here: make sure it can, and leave nothing behind.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      m.SystemErrorBox(errno);
      return false;
    }
    close(fd);
    unlink(path.c_str());
  }
  return true;
}

CommandLineTarget CommandLineScanTarget(const std::string& scanFile, const std::string& scanFileType,
                                        const std::string& programFolder) {
  CommandLineTarget t;
  // Any type other than "pdf", compared regardless of case, falls back to TIFF.
  const std::string type = EqualNoCase(scanFileType, "pdf") ? "pdf" : "tif";
  t.typeCode = type == "pdf" ? kTypePdf : kTypeTiff;
  if (scanFile.empty()) {
    t.path = programFolder + "Image/ScanData." + type;
  } else {
    // Only a dot-led last four characters count as an extension. "out.PDF" with type pdf stays as
    // it is. "out.jpg" becomes "out.jpg.tif", "out.tiff" becomes "out.tiff.tif", and "out" becomes
    // "out.tif".
    const std::string last4 = scanFile.size() >= 4 ? scanFile.substr(scanFile.size() - 4) : scanFile;
    if (last4.empty() || last4[0] != '.') {
      t.path = scanFile + "." + type;
    } else {
      const std::string ext = last4.substr(1);
      // A name with the type's own extension stays; any other gets the
      // type's, so that the file's extension always tells what it holds.
      t.path = EqualNoCase(ext, type) ? scanFile : scanFile + "." + type;
    }
  }
  t.valid = platform::IsValidPathName(t.path);
  return t;
}

// ---- File Type Settings -------------------------------------------------------------------

namespace {
struct TypeEntry {
  const char* text;
  int code;
};
// The outputs offered per image type: 16-level grey has no PDF or JPEG. The colour row reuses the
// 256-level list.
constexpr TypeEntry kBw[] = {{"TIFF", kTypeTiff}, {"PDF", kTypePdf}, {"Bitmap", kTypeBmp}};
constexpr TypeEntry kGray16[] = {{"TIFF", kTypeTiff}, {"Bitmap", kTypeBmp}};
constexpr TypeEntry kGray256[] = {{"TIFF", kTypeTiff}, {"PDF", kTypePdf}, {"Bitmap", kTypeBmp}, {"JPEG", kTypeJpeg}};
}  // namespace

CEachFileTypeDlg::CEachFileTypeDlg(const EachFileTypes& types, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      initial_(types) {
  setObjectName(QStringLiteral("FileTypeSettings"));
  setProperty("dialogId", kDialogId);
  setWindowTitle(Text(kDialogId, 0));
  auto* form = new QFormLayout;
  const struct {
    int id;
    std::span<const TypeEntry> entries;
    int current;
  } rows[] = {{kIdcBw, kBw, types.bw}, {kIdcGray16, kGray16, types.gray16}, {kIdcGray256, kGray256, types.gray256},
              {kIdcColor, kGray256, types.color}};
  for (size_t i = 0; i < 4; ++i) {
    auto* list = WithId(new QComboBox(this), rows[i].id);
    for (const TypeEntry& e : rows[i].entries) list->addItem(QString::fromLatin1(e.text), e.code);
    // The entry of the current type, else the first.
    list->setCurrentIndex(std::max(0, list->findData(rows[i].current)));
    lists_[i] = list;
    form->addRow(Text(kDialogId, 0x10000 + rows[i].id), list);
  }
  auto* buttons = new QDialogButtonBox(this);
  // OK and Cancel carry ids 1 and 2; OK is the default button.
  WithId(buttons->addButton(Text(kDialogId, 1), QDialogButtonBox::AcceptRole), 1)->setDefault(true);
  WithId(buttons->addButton(Text(kDialogId, 2), QDialogButtonBox::RejectRole), 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

QComboBox* CEachFileTypeDlg::List(int controlId) const {
  // Searches only the four combo boxes; an unknown id gives nullptr.
  for (QComboBox* l : lists_)
    if (l->property("ctrlId").toInt() == controlId) return l;
  return nullptr;
}

EachFileTypes CEachFileTypeDlg::Types() const {
  // Starting from the input values lets a list with no selection keep its original code.
  EachFileTypes t = initial_;
  int32_t* fields[] = {&t.bw, &t.gray16, &t.gray256, &t.color};
  for (size_t i = 0; i < 4; ++i)
    if (lists_[i]->currentIndex() >= 0) *fields[i] = lists_[i]->currentData().toInt();
  return t;
}

// ---- the save dialog ------------------------------------------------------------------------

CVEXOSimpleScanExecFileDlg::CVEXOSimpleScanExecFileDlg(const std::string& filter, const std::string& initialPath,
                                                       QWidget* parent)
    : QFileDialog(parent) {
  setObjectName(QStringLiteral("SimpleScanExecFile"));
  // The extra controls are added to the dialog's own Qt layout, which exists only in the
  // non-native dialog.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setOption(QFileDialog::DontConfirmOverwrite, true);  // the checks below ask themselves
  // "name|pattern|…|": the entries and the extension of each pattern.
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    // A name that shows its pattern already ("TIFF(*.tif)") is the filter as it stands.
    filters << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + parts[i + 1] + QStringLiteral(")"));
    const int dot = parts[i + 1].lastIndexOf(QLatin1Char('.'));
    extensions_.push_back(dot >= 0 ? parts[i + 1].mid(dot + 1) : QStringLiteral("*"));
  }
  setNameFilters(filters);
  // The initial path is split into the starting folder and the proposed name.
  const std::filesystem::path start(initialPath);
  if (!start.parent_path().empty()) setDirectory(QString::fromStdString(start.parent_path().string()));
  selectFile(QString::fromStdString(start.filename().string()));

  const int t = kTemplateId;
  overwriteBox_ = WithId(new QCheckBox(Text(t, kIdcOverwrite), this), kIdcOverwrite);
  multi_ = WithId(new QRadioButton(Text(t, kIdcMulti), this), kIdcMulti);
  single_ = WithId(new QRadioButton(Text(t, kIdcSingle), this), kIdcSingle);
  initialEdit_ = WithId(new QLineEdit(this), kIdcInitial);
  digitsEdit_ = WithId(new QLineEdit(this), kIdcDigits);
  example_ = WithId(new QLabel(this), kIdcExample);
  config_ = WithId(new QPushButton(Text(t, kIdcConfig), this), kIdcConfig);
  // With the digits-only validator, these lengths keep the fields within 7 digits and 1 digit. A
  // field can still be emptied, which the corrections handle.
  initialEdit_->setMaxLength(7);
  digitsEdit_->setMaxLength(1);
  for (QLineEdit* e : {initialEdit_, digitsEdit_}) {
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("99999999")) + 12);
  }
  auto* box = new QGroupBox(this);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(multi_);
  row1->addWidget(single_);
  row1->addWidget(new QLabel(Text(t, 0x10000 + kIdcInitial), box));
  row1->addWidget(initialEdit_);
  row1->addWidget(new QLabel(Text(t, 0x10000 + kIdcDigits), box));
  row1->addWidget(digitsEdit_);
  row1->addStretch(1);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(overwriteBox_);
  row2->addWidget(example_, 1);
  row2->addWidget(config_);
  auto* column = new QVBoxLayout(box);
  column->addLayout(row1);
  column->addLayout(row2);
  // The group is appended as a new row spanning the full width of the dialog's grid; any other
  // layout simply gets it added at the end.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
  } else if (layout()) {
    layout()->addWidget(box);
  }

  // Choosing the per-image entry opens the file type dialog at once.
  connect(this, &QFileDialog::filterSelected, this, [this] {
    UpdateExample();
    ApplyRule();
    if (SelectedCode() == kTypeByImage) OpenTypes();
  });
  for (QRadioButton* r : {multi_, single_})
    connect(r, &QRadioButton::toggled, this, [this] {
      ApplyRule();
      UpdateExample();
    });
  // textEdited fires only on user edits, so the corrective setText does not loop back into this
  // handler.
  connect(initialEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString fixed = CorrectInitialNumber(text);
    if (fixed != text) initialEdit_->setText(fixed);
    UpdateExample();
  });
  connect(digitsEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString fixed = CorrectDigits(text);
    if (fixed != text) digitsEdit_->setText(fixed);
    UpdateExample();
  });
  connect(config_, &QPushButton::clicked, this, &CVEXOSimpleScanExecFileDlg::OpenTypes);
  // Starting from the defaults leaves the controls, the example and the enable state consistent
  // before a caller's SetOptions.
  SetOptions(NamingOptions{}, EachFileTypes{});
}

void CVEXOSimpleScanExecFileDlg::SetOptions(const NamingOptions& options, const EachFileTypes& types) {
  types_ = types;
  overwriteBox_->setChecked(options.overWriteCheck != 0);
  (options.filePageMode == 0 ? multi_ : single_)->setChecked(true);
  initialEdit_->setText(QString::number(options.initialNumber));
  digitsEdit_->setText(QString::number(options.digit));
  UpdateExample();
  ApplyRule();
}

void CVEXOSimpleScanExecFileDlg::SetWorkingFile(const std::string& workFolder, const CVEXOFileInfo* openDocument) {
  workFolder_ = workFolder;
  openDocument_ = openDocument;
}

void CVEXOSimpleScanExecFileDlg::SelectEntry(int index) {
  const QStringList filters = nameFilters();
  // Indexes follow the filter order; an out-of-range index is ignored. The example and the rule
  // are refreshed directly, and the type dialog is not opened.
  if (index < 0 || index >= filters.size()) return;
  selectNameFilter(filters[index]);
  UpdateExample();
  ApplyRule();
}

int CVEXOSimpleScanExecFileDlg::SelectedCode() const {
  const int i = int(nameFilters().indexOf(selectedNameFilter()));
  // An unknown filter maps to TIFF, and in SelectedExtension to "tif".
  return i >= 0 && size_t(i) < codes_.size() ? codes_[size_t(i)] : kTypeTiff;
}

QString CVEXOSimpleScanExecFileDlg::SelectedExtension() const {
  const int i = int(nameFilters().indexOf(selectedNameFilter()));
  return i >= 0 && size_t(i) < extensions_.size() ? extensions_[size_t(i)] : QStringLiteral("tif");
}

QWidget* CVEXOSimpleScanExecFileDlg::Control(int id) const {
  for (QWidget* w : findChildren<QWidget*>())
    if (w->property("ctrlId").toInt() == id) return w;
  return nullptr;
}

void CVEXOSimpleScanExecFileDlg::ApplyRule() {
  const EnableState e = NamingEnableRule(SelectedCode(), single_->isChecked());
  if (e.forceSingle && !single_->isChecked()) {
    // Signals are blocked so forcing Single does not re-enter the toggled handlers.
    const QSignalBlocker b1(single_), b2(multi_);
    single_->setChecked(true);
  }
  multi_->setEnabled(e.multiEnabled);
  // The number fields are enabled whenever a single page is in effect, forced or ticked.
  const bool numbers = e.forceSingle || (e.multiEnabled && single_->isChecked());
  initialEdit_->setEnabled(numbers);
  digitsEdit_->setEnabled(numbers);
  config_->setEnabled(e.configEnabled);
  UpdateExample();
}

void CVEXOSimpleScanExecFileDlg::UpdateExample() {
  example_->setText(ExampleLabel(single_->isChecked(), digitsEdit_->text().toInt(), SelectedExtension(), SelectedCode()));
}

void CVEXOSimpleScanExecFileDlg::OpenTypes() {
  // Stops a second type dialog from opening while one is already running its modal loop. Cancel
  // leaves types_ as it was.
  if (typesOpen_) return;
  typesOpen_ = true;
  CEachFileTypeDlg dialog(types_, this);
  if (dialog.exec() == QDialog::Accepted) types_ = dialog.Types();
  typesOpen_ = false;
}

NamingOptions CVEXOSimpleScanExecFileDlg::Options() const {
  NamingOptions o;
  o.overWriteCheck = overwriteBox_->isChecked() ? 1 : 0;
  o.filePageMode = single_->isChecked() ? 1 : 0;
  // toInt turns an empty field into 0.
  o.initialNumber = initialEdit_->text().toInt();
  o.digit = digitsEdit_->text().toInt();
  return o;
}

// The order is: number check, chosen file, stored settings, built path, corrected name, target
// checks, then close. Any refusal returns and leaves the dialog open with the user's input.
void CVEXOSimpleScanExecFileDlg::accept() {
  const bool single = single_->isChecked();
  if (const uint32_t code = CheckNumbers(single, initialEdit_->text(), digitsEdit_->text()); code != 0) {
    msg::Messages().ShowMessage(code, false);
    return;
  }
  const QStringList chosen = selectedFiles();
  if (chosen.isEmpty()) return;
  const std::string typed = chosen.front().toStdString();
  singlePage_ = single;
  typeCode_ = SelectedCode();
  overwrite_ = overwriteBox_->isChecked();
  digits_ = digitsEdit_->text().toInt();
  initial_ = initialEdit_->text().toInt();
  const std::string current = std::filesystem::path(typed).filename().string();
  const OutputPath out = BuildOutputPath(typed, SelectedExtension().toStdString(), typeCode_, single, digits_, initial_,
                                         current);
  // The name field shows the added extension even if a later target check refuses.
  if (!out.nameField.empty()) selectFile(QString::fromStdString(out.nameField));
  if (!CheckScanTarget(out.path, workFolder_, openDocument_, !single, overwrite_)) return;
  // Cut to kMaxOutputPath characters.
  output_ = out.path.substr(0, kMaxOutputPath);
  QDialog::accept();
}

}  // namespace scan
