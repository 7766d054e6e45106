// CBelvFileDialog: the save dialog with the page-range template, and the
// checks on a confirmed name.
#include "view/file_save_dlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cerrno>
#include <charconv>

#include "dlg_support.h"
#include "message/message_presenter.h"
#include "model/vexo_file_info.h"
#include "platform/files.h"
#include "view/file_open_dlg.h"

namespace view {
namespace {

using dlg::EqualsIgnoringCase;
using dlg::FromUtf8;
using dlg::WithId;

// Message ids handed to the presenter by the checks below.
constexpr uint32_t kMsgInvalidPage = 0x4f;
constexpr uint32_t kMsgWorkFolder = 0x25;
constexpr uint32_t kMsgAlreadyOpen = 0x28;
constexpr uint32_t kMsgNameTooLong = 0x43;
constexpr uint32_t kMsgReadOnly = 0x3c;
constexpr uint32_t kMsgOverwrite = 0x3e;
// The longest final path accepted, in bytes.
constexpr size_t kMaxFinalPath = 255;
// Width of the wide template's page edits, in dialog units.
constexpr int kEditWidthDlu = 40, kWideEditWidthDlu = 60;

// The file name part of a path.
std::string_view FileNamePart(std::string_view path) noexcept {
  // Only '/' separates folders here. With no slash the whole text is the name, and a trailing
  // slash gives an empty name: "/a/b.tif" gives "b.tif", and "/a/" gives "".
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder part keeps its trailing slash: "/a/b.tif" gives "/a/". A bare name with no slash
// gives an empty string, which ConfirmSaveName passes to IsInWorkFolder as is.
std::string FolderPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// A whole decimal number (optional sign), nothing else.
bool ReadDecimal(std::string_view text, int* value) noexcept {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // std::from_chars takes no leading '+', so one is dropped here; a second one, as in "++1", then
  // fails the parse. Spaces are trimmed but tabs are not.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // The whole remaining text must be consumed: "12a" stops at 'a' and fails, and a value too large
  // for int sets an error code, so both give false. A minus sign is still parsed by from_chars, so
  // negatives return true and are left to the caller's range checks.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

// True when either recorded path of any file in the working file's list equals path, ignoring
// case. Empty recorded paths are skipped so they never match.
bool IsWorkingFileSource(const CVEXOFileInfo& model, std::string_view path) {
  for (const VEXO_FILE_NAME_INF& f : model.Files()) {
    if (!f.path.empty() && EqualsIgnoringCase(f.path, path)) return true;
    if (!f.path2.empty() && EqualsIgnoringCase(f.path2, path)) return true;
  }
  return false;
}

}  // namespace

// Splits a '|'-separated list into name and pattern pairs. Example: "TIFF|*.TIF|All|*.*||" gives
// the parts TIFF, *.TIF, All, *.* and "" (the last bar leaves nothing after it). That makes two
// entries: TIFF with extension TIF, and All with an empty extension.
std::vector<SaveFilterEntry> ParseSaveFilter(std::string_view filter) {
  std::vector<std::string_view> parts;
  while (!filter.empty()) {
    const size_t bar = filter.find('|');
    parts.push_back(filter.substr(0, bar));
    if (bar == std::string_view::npos) break;
    filter.remove_prefix(bar + 1);
  }
  std::vector<SaveFilterEntry> entries;
  // Parts are taken two at a time; an odd part left at the end is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    // An empty name with an empty pattern ends the list, so any pairs after it are ignored.
    if (parts[i].empty() && parts[i + 1].empty()) break;
    // The extension starts as a copy of the pattern and is cut down below: "*.TIF" becomes "TIF",
    // while "*.*" and "*" leave it empty, meaning no extension is forced.
    SaveFilterEntry e{std::string(parts[i]), std::string(parts[i + 1]), std::string(parts[i + 1])};
    if (e.extension.starts_with("*.")) e.extension.erase(0, 2);
    if (e.extension == "*") e.extension.clear();
    entries.push_back(std::move(e));
  }
  return entries;
}

// For explicit pages both texts must parse and satisfy first <= from <= to <= last, with both at
// least 1. With first 1 and last 5, "2" to "4" is accepted, while "4" to "2", "0" to "3" or an
// empty edit are refused. On refusal the message is shown here and the default result is returned,
// so the caller only has to stop.
PageRangeResult ValidatePageRange(const PageRangeInput& in) {
  PageRangeResult r;
  if (in.checked == kRangePages) {
    int from = 0, to = 0;
    if (!ReadDecimal(in.fromText, &from) || !ReadDecimal(in.toText, &to) || from < in.first || to > in.last ||
        from < 1 || to < 1 || from > to) {
      msg::Messages().ShowMessage(kMsgInvalidPage, false);
      return r;
    }
    r = {true, kRangePages, from, to};
  } else if (in.checked == kRangeAll) {
    // All pages and the current page need no parsing; they take the bounds, or the current page,
    // as both ends.
    r = {true, kRangeAll, in.first, in.last};
  } else {
    r = {true, kRangeCurrent, in.current, in.current};
  }
  return r;
}

// Settles the final name, then runs the checks in order: work folder, already open working file,
// length, then what is on disk. Each refusal shows its message and returns before accepted is set.
// The result still carries finalPath and extensionAdded, so the caller can show the completed
// name.
SaveNameResult ConfirmSaveName(const SaveNameInput& in) {
  SaveNameResult r;
  // The extension is looked for in the file name only: a dot in a folder
  // name is no extension.
  const std::string_view name = FileNamePart(in.typedPath);
  const size_t dot = name.rfind('.');
  const std::string_view typedExtension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  // The typed name is kept when no extension is forced, or when its own extension equals the
  // filter's ignoring case; otherwise the filter's extension is appended. With filter TIF,
  // "/d/scan" becomes "/d/scan.TIF", "/d/scan.tif" stays as typed with extension "tif", and
  // "/d/scan.jpg" becomes "/d/scan.jpg.TIF".
  if (in.filterExtension.empty() || (dot != std::string_view::npos && EqualsIgnoringCase(typedExtension, in.filterExtension))) {
    r.finalPath = in.typedPath;
    r.extension = std::string(typedExtension);
  } else {
    r.finalPath = in.typedPath + "." + in.filterExtension;
    r.extension = in.filterExtension;
    r.extensionAdded = true;
  }

  msg::MessagePresenter& messages = msg::Messages();
  // Every check uses the final path, so an appended extension is already part of what is compared.
  if (IsInWorkFolder(FolderPart(r.finalPath), in.workFolder)) {
    messages.ShowMessage(kMsgWorkFolder, false);
    return r;
  }
  if (in.refuseOpenFiles && in.workingFile && IsWorkingFileSource(*in.workingFile, r.finalPath)) {
    messages.ShowMessage(kMsgAlreadyOpen, false);
    return r;
  }
  // Measured in bytes of the UTF-8 text, after any extension was added.
  if (r.finalPath.size() > kMaxFinalPath) {
    messages.ShowMessage(kMsgNameTooLong, false);
    return r;
  }
  struct stat st {};
  // stat follows symbolic links. Any failure, not only a missing file, leads to the creation probe
  // below, which then reports its own error.
  if (::stat(r.finalPath.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      messages.SystemErrorBox(EISDIR);
      return r;
    }
    if (platform::IsReadOnlyFile(r.finalPath)) {
      messages.ShowMessageDetailFirst(kMsgReadOnly, r.finalPath, false);
      return r;
    }
    // The question's box offers OK and Cancel; either agreeing answer counts.
    const int answer = messages.ShowMessageDetailFirst(kMsgOverwrite, r.finalPath, false);
    // Any answer other than OK or Yes, such as Cancel, refuses the name without a further message.
    if (answer != msg::kResultOk && answer != msg::kResultYes) return r;
  } else {
    // Proves that a file can be made there, and leaves nothing behind.
    const int fd = ::open(r.finalPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes the probe fail rather than touch a file that appeared since stat. errno is
    // copied before the message box call can change it.
    if (fd < 0) {
      const int error = errno;
      messages.SystemErrorBox(error);
      return r;
    }
    ::close(fd);
    ::unlink(r.finalPath.c_str());
  }
  // Reached only when the path is new and creatable, or names an existing file the user agreed to
  // overwrite.
  r.accepted = true;
  return r;
}

// ---- the dialog ---------------------------------------------------------------

CBelvFileDialog::CBelvFileDialog(const std::string& defaultExtension, const std::string& initialName,
                                 const std::string& filter, QWidget* parent)
    : QFileDialog(parent), defaultExtension_(defaultExtension), filters_(ParseSaveFilter(filter)) {
  setObjectName(QStringLiteral("CBelvFileDialog"));
  // The page-range group is added to the dialog's own layout, and EnablePageRange looks up its
  // "sidebar" child; both need the widget-based dialog rather than the platform one.
  setOption(QFileDialog::DontUseNativeDialog, true);
  // The overwrite question is asked by the name checks, after the
  // extension has been settled.
  setOption(QFileDialog::DontConfirmOverwrite, true);
  setOption(QFileDialog::HideNameFilterDetails, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);

  // Patterns match ignoring case, so each is offered as written and in
  // both cases.
  QStringList nameFilters;
  // Example: pattern "*.TIF" is offered as "*.TIF *.tif", while "*.*", the same in every case,
  // appears once, so an entry reads "TIFF (*.TIF *.tif)". The order of nameFilters follows
  // filters_, which ChosenFilterIndex relies on.
  for (const SaveFilterEntry& e : filters_) {
    const QString pattern = FromUtf8(e.pattern);
    QStringList variants{pattern};
    for (const QString& v : {pattern.toLower(), pattern.toUpper()})
      if (!variants.contains(v)) variants << v;
    nameFilters << FromUtf8(e.name) + QStringLiteral(" (") + variants.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  // With no entries the dialog keeps its default filter list.
  if (!nameFilters.isEmpty()) setNameFilters(nameFilters);

  const QFileInfo initial(FromUtf8(initialName));
  // A name holding a folder opens the dialog in that folder with just the file name filled in. A
  // bare name is filled in and the directory is left as it is.
  if (initialName.find('/') != std::string::npos) {
    setDirectory(initial.absolutePath());
    selectFile(initial.fileName());
  } else if (!initialName.empty()) {
    selectFile(FromUtf8(initialName));
  }
  // Changing the type updates which range choices are allowed.
  connect(this, &QFileDialog::filterSelected, this, &CBelvFileDialog::UpdateRangeControls);
}

// An out-of-range index selects nothing, but the controls are still brought in line with whatever
// filter is chosen.
void CBelvFileDialog::SelectFilterIndex(int index) {
  const QStringList list = nameFilters();
  if (index >= 0 && index < list.size()) selectNameFilter(list[index]);
  UpdateRangeControls();
}

// Filter i matches nameFilters()[i] because both lists were built in the same order; the shown
// name alone is also accepted. With no match the first type is assumed. With no types at all the
// answer is -1, which accept() replaces with the default extension.
int CBelvFileDialog::ChosenFilterIndex() const {
  // With the patterns hidden the dialog answers with the shown name only.
  const QString chosen = selectedNameFilter();
  const QStringList list = nameFilters();
  for (int i = 0; i < static_cast<int>(filters_.size()) && i < list.size(); ++i)
    if (chosen == list[i] || chosen == FromUtf8(filters_[size_t(i)].name)) return i;
  return filters_.empty() ? -1 : 0;
}

// The work folder is taken from the working file only while SetWorkFolder has not been called, so
// an explicit folder wins in either call order. A null file turns off the open-file check but
// keeps the folder.
void CBelvFileDialog::SetWorkingFile(const CVEXOFileInfo* workingFile) {
  workingFile_ = workingFile;
  if (!workFolderSet_ && workingFile) workFolder_ = workingFile->WorkFolder();
}

void CBelvFileDialog::SetWorkFolder(const std::string& workFolder) {
  workFolder_ = workFolder;
  workFolderSet_ = true;
}

// Fields are set before BuildTemplate because the template reads templateId_ for its texts and
// widths, and current_ for the edits' starting text. Calling this again keeps the controls already
// built, with their first texts and widths. The choice starts at the current page, and
// UpdateRangeControls then applies the selected type's rules.
void CBelvFileDialog::EnablePageRange(int first, int last, int current, std::array<int, 4> typeIndexes,
                                      bool factoryTest) {
  first_ = first;
  last_ = last;
  current_ = current;
  typeIndexes_ = typeIndexes;
  rangeEnabled_ = true;
  templateId_ = factoryTest ? kTemplateNarrow : kTemplateWide;
  setWindowTitle(FromUtf8(res::StringText(kIdsSavePageAs)));
  if (factoryTest) {
    if (auto* places = findChild<QWidget*>(QStringLiteral("sidebar"))) places->hide();
  }
  BuildTemplate();
  choice_ = kRangeCurrent;
  fromPage_ = toPage_ = current;
  UpdateRangeControls();
}

// Builds the group once. The edits' validator admits only digit strings, possibly empty, from the
// user; an empty edit reaches ValidatePageRange and is refused there.
void CBelvFileDialog::BuildTemplate() {
  if (group_) return;
  auto text = [this](uint32_t id) { return dlg::DialogText(templateId_, id); };
  group_ = WithId(new QGroupBox(text(kIdcGroup), this), kIdcGroup);
  all_ = WithId(new QRadioButton(text(kIdcAll), group_), kIdcAll);
  pages_ = WithId(new QRadioButton(text(kIdcPages), group_), kIdcPages);
  currentPage_ = WithId(new QRadioButton(text(kIdcCurrent), group_), kIdcCurrent);
  fromLabel_ = WithId(new QLabel(text(kIdcFromLabel), group_), kIdcFromLabel);
  toLabel_ = WithId(new QLabel(text(kIdcToLabel), group_), kIdcToLabel);
  fromEdit_ = WithId(new QLineEdit(group_), kIdcFrom);
  toEdit_ = WithId(new QLineEdit(group_), kIdcTo);
  fromLabel_->setBuddy(fromEdit_);
  toLabel_->setBuddy(toEdit_);
  // Dialog units are converted to pixels for this dialog: 60 units for the wide template, 40 for
  // the narrow one.
  const int editWidth = dlg::DluX(this, templateId_ == kTemplateWide ? kWideEditWidthDlu : kEditWidthDlu);
  for (QLineEdit* edit : {fromEdit_, toEdit_}) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setFixedWidth(editWidth);
    edit->setText(QString::number(current_));
  }

  auto* range = new QHBoxLayout;
  range->addWidget(pages_);
  range->addWidget(fromLabel_);
  range->addWidget(fromEdit_);
  range->addWidget(toLabel_);
  range->addWidget(toEdit_);
  range->addStretch(1);
  auto* column = new QVBoxLayout(group_);
  column->addWidget(all_);
  column->addLayout(range);
  column->addWidget(currentPage_);

  currentPage_->setChecked(true);
  for (QRadioButton* b : {all_, pages_, currentPage_})
    connect(b, &QRadioButton::toggled, this, &CBelvFileDialog::UpdateRangeControls);

  // In a grid the group goes into a new row below the existing ones, spanning every column.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(group_, grid->rowCount(), 0, 1, grid->columnCount());
  } else if (layout()) {
    layout()->addWidget(group_);
  }
}

// Types with index 0 or 3 allow all pages and a page range. Every other type forces the current
// page, including a filter index past the four known types and no chosen filter. Example: with
// typeIndexes {0,1,2,3}, choosing the third filter gives type 2, so only Current Page stays
// enabled.
void CBelvFileDialog::UpdateRangeControls() {
  if (!group_) return;
  const int chosen = ChosenFilterIndex();
  const int type = chosen >= 0 && chosen < static_cast<int>(typeIndexes_.size()) ? typeIndexes_[size_t(chosen)] : -1;
  // TIFF and PDF hold several pages; the other types only the current one.
  const bool multiPage = type == 0 || type == 3;
  if (!multiPage) {
    // Signals are blocked so that forcing the buttons does not re-enter this method through
    // toggled.
    const QSignalBlocker a(all_), p(pages_), c(currentPage_);
    all_->setChecked(false);
    pages_->setChecked(false);
    currentPage_->setChecked(true);
  }
  all_->setEnabled(multiPage);
  pages_->setEnabled(multiPage);
  fromLabel_->setEnabled(multiPage);
  toLabel_->setEnabled(multiPage);
  fromEdit_->setEnabled(multiPage && pages_->isChecked());
  toEdit_->setEnabled(multiPage && pages_->isChecked());
}

// The range is checked before the name, so a bad range stops before any probe file is created or
// the overwrite question is asked.
void CBelvFileDialog::accept() {
  const QStringList chosen = selectedFiles();
  if (chosen.isEmpty()) return;
  const QString typed = chosen.front();
  // A folder typed as the name is opened, as the dialog always does.
  if (QFileInfo(typed).isDir()) {
    QFileDialog::accept();
    return;
  }

  // Without the range template the result is the current page with both ends -1.
  PageRangeResult range{true, kRangeCurrent, -1, -1};
  if (rangeEnabled_) {
    PageRangeInput in;
    in.checked = all_->isChecked() ? kRangeAll : pages_->isChecked() ? kRangePages : kRangeCurrent;
    in.fromText = fromEdit_->text().toStdString();
    in.toText = toEdit_->text().toStdString();
    in.first = first_;
    in.last = last_;
    in.current = current_;
    range = ValidatePageRange(in);
    if (!range.valid) return;
  }

  SaveNameInput in;
  in.typedPath = typed.toStdString();
  const int filter = ChosenFilterIndex();
  if (filter >= 0 && filter < static_cast<int>(filters_.size())) {
    in.filterExtension = filters_[size_t(filter)].extension;
  } else {
    in.filterExtension = defaultExtension_;  // no types offered: the caller's extension
  }
  in.workFolder = workFolder_;
  in.refuseOpenFiles = refuseOpenFiles_;
  in.workingFile = workingFile_;
  const SaveNameResult name = ConfirmSaveName(in);
  // The completed name is put back in the name box even when the checks refuse it, so pressing
  // Save again finds the extension already there and does not append it twice.
  if (name.extensionAdded) selectFile(QFileInfo(FromUtf8(name.finalPath)).fileName());
  if (!name.accepted) return;

  finalPath_ = name.finalPath;
  finalExtension_ = name.extension;
  choice_ = range.choice;
  fromPage_ = range.from;
  toPage_ = range.to;
  // QDialog::accept closes the dialog directly, skipping QFileDialog's own handling of the typed
  // name, which the checks above replace.
  QDialog::accept();
}

}  // namespace view
