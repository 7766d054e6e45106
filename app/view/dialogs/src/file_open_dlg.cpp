// CBelvFileOpenDlg (dialog 102) and the listing rules behind its files list.
#include "view/file_open_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dlg_support.h"
#include "platform/paths.h"

namespace view {
namespace {

namespace fs = std::filesystem;
using dlg::EqualsIgnoringCase;
using dlg::FoldAscii;
using dlg::FromUtf8;
using dlg::LabelKey;
using dlg::WithId;

// The one type used when the caller hands over none.
constexpr char kAllFilesName[] = "ALL(*.*)";
// The one pattern that MatchesFilePattern takes as matching every name, including names without a
// dot.
constexpr char kAllFilesPattern[] = "*.*";
// What marks a two-stream companion file: "<stem>-C.<extension>".
constexpr char kCompanionPattern[] = "*-C.*";
// Appended to a file's stem to give the stem its companion must have: "A" needs "A-C".
constexpr std::string_view kCompanionSuffix = "-C";
// The dialog's size in dialog units.
constexpr int kWidthDlu = 307, kHeightDlu = 223;

// Texts of dialog 102 by control id; id 0 gives the window title.
QString Text(uint32_t controlId) { return dlg::DialogText(CBelvFileOpenDlg::kDialogId, controlId); }

// Drops only the last extension: "A-C.TIF" gives "A-C", "X.TAR.GZ" gives "X.TAR", and a name
// without a dot stays whole.
std::string_view Stem(std::string_view name) noexcept {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// Compares folded bytes, puts a shorter prefix first, and breaks ties between names differing only
// in case by raw bytes. The ordering stays strict, so "A.TIF" sorts before "a.tif".
bool LessIgnoringCase(const std::string& a, const std::string& b) noexcept {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = FoldAscii(a[i]), y = FoldAscii(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Strips every trailing '/', so "/" becomes empty.
std::string_view WithoutTrailingSlashes(std::string_view path) noexcept {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

// A list entry showing name and keeping its bytes: a name that is not
// valid UTF-8 must still reach the file it names.
QListWidgetItem* NameItem(const std::string& name) {
  // The shown text is the name decoded as UTF-8; the exact bytes are kept under Qt::UserRole for
  // RawName.
  auto* item = new QListWidgetItem(FromUtf8(name));
  item->setData(Qt::UserRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
  return item;
}

std::string RawName(const QListWidgetItem* item) { return item->data(Qt::UserRole).toByteArray().toStdString(); }

// Shell-like folder pictures; the style's folder icon where the platform
// theme has none (offscreen, minimal desktops).
class FolderIcons : public QFileIconProvider {
 public:
  // The style is not owned here and must outlive the provider.
  explicit FolderIcons(const QStyle* style) : style_(style) {}
  QIcon icon(IconType type) const override {
    QIcon icon = QFileIconProvider::icon(type);
    // Drive and computer entries fall back to the hard-disk picture, everything else to the folder
    // picture.
    return icon.isNull() ? Fallback(type == Drive || type == Computer) : icon;
  }
  QIcon icon(const QFileInfo& info) const override {
    QIcon icon = QFileIconProvider::icon(info);
    // A root path is drawn as a drive.
    return icon.isNull() ? Fallback(info.isRoot()) : icon;
  }

 private:
  QIcon Fallback(bool drive) const {
    return style_->standardIcon(drive ? QStyle::SP_DriveHDIcon : QStyle::SP_DirIcon);
  }
  const QStyle* style_;
};

}  // namespace

// The record starts zeroed and at most 63 bytes are copied, so each text keeps a terminating zero;
// a 70-byte name keeps its first 63 bytes.
FILE_FILTER_REC MakeFilterRecord(std::string_view name, std::string_view pattern, int32_t typeIndex) noexcept {
  FILE_FILTER_REC r{};
  std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
  std::memcpy(r.pattern, pattern.data(), std::min(pattern.size(), sizeof r.pattern - 1));
  r.typeIndex = typeIndex;
  return r;
}

// Init preselects by typeIndex, so each index appears once here and "All" carries -1.
std::vector<FILE_FILTER_REC> StandardOpenFilters() {
  return {MakeFilterRecord("TIFF(*.TIF)", "*.TIF", 0), MakeFilterRecord("BITMAP(*.BMP)", "*.BMP", 1),
          MakeFilterRecord("JPEG(*.JPG)", "*.JPG", 2), MakeFilterRecord("PDF(*.PDF)", "*.PDF", 3),
          MakeFilterRecord("All(*.*)", "*.*", -1)};
}

// The "*.*" test comes first because the general match below would demand a dot.
bool MatchesFilePattern(std::string_view name, std::string_view pattern) noexcept {
  if (pattern == "*.*") return true;
  // Iterative wildcard match with one backtracking point.
  size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    // '?' or an equal folded character advances both positions.
    if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and where in the name it began matching, first matching nothing.
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch after a star, the star takes one more character and matching resumes. For
      // "AB.TIF" against "*.TIF", the star absorbs "A", then "B", before ".TIF" matches.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Both sides lose their trailing slashes first, so "/w/" and "/w" compare equal.
bool IsInWorkFolder(std::string_view folder, std::string_view workFolder) noexcept {
  if (workFolder.empty()) return false;
  // A prefix that ends inside a component ("/tmp/VEXO_TMP" of
  // "/tmp/VEXO_TMP2") is another folder, whose files are the user's.
  const std::string_view work = WithoutTrailingSlashes(workFolder);
  const std::string_view path = WithoutTrailingSlashes(folder);
  // "/tmp/VEXO_TMP2" against "/tmp/VEXO_TMP": the prefix matches, but the next character is '2',
  // not '/', so the folder lies outside.
  if (path.size() < work.size() || !EqualsIgnoringCase(path.substr(0, work.size()), work)) return false;
  return path.size() == work.size() || path[work.size()] == '/';
}

std::vector<std::string> ListFolderFiles(const std::string& folder, std::string_view pattern,
                                         std::string_view workFolder, bool pairMode) {
  std::vector<std::string> names;
  // An empty folder path lists nothing.
  if (folder.empty() || IsInWorkFolder(folder, workFolder)) return names;
  std::error_code ec;
  // On failure ec is set instead of an exception being thrown.
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return names;  // cannot be searched: lists nothing
  std::vector<std::string> all;
  // A failed step ends the walk, keeping the names read so far.
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code typeError;
    // An entry whose type cannot be read counts as not a directory and is listed. A link to a
    // directory is followed and left out.
    if (it->is_directory(typeError)) continue;
    all.push_back(it->path().filename().string());
  }
  // Views into the names held by all, which stays unchanged for the rest of the function.
  std::vector<std::string_view> companionStems;
  if (pairMode) {
    for (const std::string& name : all)
      if (MatchesFilePattern(name, kCompanionPattern)) companionStems.push_back(Stem(name));
  }
  for (const std::string& name : all) {
    if (name == "." || name == ".." || !MatchesFilePattern(name, pattern)) continue;
    if (pairMode) {
      // Listed: a companion itself, or a file whose companion is there.
      const std::string_view stem = Stem(name);
      const std::string withSuffix = std::string(stem) + std::string(kCompanionSuffix);
      const bool paired = std::any_of(companionStems.begin(), companionStems.end(), [&](std::string_view c) {
        return EqualsIgnoringCase(c, stem) || EqualsIgnoringCase(c, withSuffix);
      });
      if (!paired) continue;
    }
    names.push_back(name);
  }
  // Sorted case-blind, with ties ordered by LessIgnoringCase.
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

// ---- the dialog ---------------------------------------------------------------

CBelvFileOpenDlg::CBelvFileOpenDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CBelvFileOpenDlg"));
  setProperty("ctrlId", kDialogId);
  setWindowTitle(Text(0));

  typeList_ = WithId(new QComboBox(this), kIdcFileType);
  folderText_ = WithId(new dlg::MiddleElidedLabel(this), kIdcFolder);
  folderText_->setFrameShape(QFrame::StyledPanel);
  folderText_->setFrameShadow(QFrame::Sunken);

  // Only directories and drives go into the tree; files are listed separately by ListFolderFiles.
  folders_ = new QFileSystemModel(this);
  // The model does not own the provider; the destructor removes the model before icons_ is
  // released.
  icons_ = std::make_unique<FolderIcons>(style());
  folders_->setIconProvider(icons_.get());
  folders_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  folders_->setReadOnly(true);
  tree_ = WithId(new QTreeView(this), kIdcTree);
  tree_->setModel(folders_);
  // Only the name column is shown.
  for (int column = 1; column < folders_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setUniformRowHeights(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  files_ = WithId(new QListWidget(this), kIdcFiles);
  files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  selected_ = WithId(new QListWidget(this), kIdcSelected);
  selected_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  selected_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  selected_->setTextElideMode(Qt::ElideNone);
  multiStream_ = WithId(new QCheckBox(Text(kIdcMultiStream), this), kIdcMultiStream);

  // No button becomes default on focus, so Enter always means OK.
  auto button = [this](uint32_t id) {
    auto* b = WithId(new QPushButton(Text(id), this), id);
    b->setAutoDefault(false);
    return b;
  };
  select_ = button(kIdcSelect);
  selectAll_ = button(kIdcSelectAll);
  remove_ = button(kIdcRemove);
  removeAll_ = button(kIdcRemoveAll);
  ok_ = button(kIdcOk);
  ok_->setDefault(true);
  cancel_ = button(kIdcCancel);
  QPushButton* help = button(kIdcHelp);
  help->hide();

  // A label's text is keyed by LabelKey of the control it names, and the buddy gives its mnemonic
  // that control.
  auto label = [this](uint32_t forId, QWidget* buddy) {
    auto* l = new QLabel(Text(LabelKey(forId)), this);
    l->setBuddy(buddy);
    return l;
  };

  // Column 0 holds type and tree, column 1 the folder's files, column 2 the collected files. Lists
  // occupy rows 3–4 and their buttons row 5.
  auto* grid = new QGridLayout;
  grid->addWidget(label(kIdcFileType, typeList_), 0, 0);
  grid->addWidget(typeList_, 1, 0);
  grid->addWidget(label(kIdcFolder, tree_), 2, 0);
  grid->addWidget(folderText_, 3, 0);
  grid->addWidget(tree_, 4, 0, 2, 1);
  grid->addWidget(label(kIdcFiles, files_), 2, 1);
  grid->addWidget(files_, 3, 1, 2, 1);
  auto* collectButtons = new QHBoxLayout;
  collectButtons->addWidget(select_);
  collectButtons->addWidget(selectAll_);
  grid->addLayout(collectButtons, 5, 1);
  grid->addWidget(label(kIdcSelected, selected_), 2, 2);
  grid->addWidget(selected_, 3, 2, 2, 1);
  auto* removeButtons = new QHBoxLayout;
  removeButtons->addWidget(remove_);
  removeButtons->addWidget(removeAll_);
  grid->addLayout(removeButtons, 5, 2);
  grid->setColumnStretch(0, 4);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(2, 4);
  grid->setRowStretch(4, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(multiStream_);
  bottom->addStretch(1);
  bottom->addWidget(ok_);
  bottom->addWidget(cancel_);
  bottom->addWidget(help);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(bottom);
  // At least as wide as the layout needs, even if the dialog units come out narrower.
  resize(std::max(dlg::DluX(this, kWidthDlu), sizeHint().width()), dlg::DluY(this, kHeightDlu));

  // The tree reads folders in the background: each folder read along the
  // way to the one being opened lets the tree go one level deeper.
  connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    // Any loaded folder whose path begins the target may let RevealInTree expand one more level.
    if (!treeTarget_.empty() && treeTarget_.starts_with(loaded.toStdString())) RevealInTree();
  });
  // Folders keep arriving and being sorted after the current one has been
  // reached; it stays in view until the user moves about the tree.
  auto keepInView = [this] {
    if (keepCurrentInView_ && tree_->currentIndex().isValid())
      tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
  };
  connect(folders_, &QAbstractItemModel::layoutChanged, this, keepInView);
  connect(folders_, &QAbstractItemModel::rowsInserted, this, keepInView);
  // The filter on both the tree and its viewport lets eventFilter notice the user's clicks, wheel
  // turns and keys.
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
  connect(typeList_, &QComboBox::currentIndexChanged, this, &CBelvFileOpenDlg::OnTypeChosen);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { OnTreeCurrentChanged(current); });
  connect(multiStream_, &QCheckBox::toggled, this, &CBelvFileOpenDlg::OnMultiStreamToggled);
  connect(files_, &QListWidget::itemSelectionChanged, this, &CBelvFileOpenDlg::UpdateButtons);
  connect(selected_, &QListWidget::itemSelectionChanged, this, &CBelvFileOpenDlg::UpdateButtons);
  connect(files_, &QListWidget::itemDoubleClicked, this, [this] { Collect(false); });
  connect(select_, &QPushButton::clicked, this, [this] { Collect(false); });
  connect(selectAll_, &QPushButton::clicked, this, [this] { Collect(true); });
  connect(remove_, &QPushButton::clicked, this, [this] { Remove(false); });
  connect(removeAll_, &QPushButton::clicked, this, [this] { Remove(true); });
  connect(ok_, &QPushButton::clicked, this, &CBelvFileOpenDlg::OnOk);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // Until the caller initialises the dialog it offers all files.
  Init({}, -1, std::string(), std::string());
  // The default "ALL(*.*)" record is in place, yet initialised_ reports only a call made by the
  // caller.
  initialised_ = false;
}

// Members are destroyed after this body, so the model is removed here while icons_ still exists.
CBelvFileOpenDlg::~CBelvFileOpenDlg() {
  // The model asks the icon provider for pictures until it is gone.
  tree_->setModel(nullptr);
  delete folders_;
}

void CBelvFileOpenDlg::Init(const std::vector<FILE_FILTER_REC>& records, int preselectType,
                            const std::string& openFilePath, const std::string& workFolder) {
  records_ = records;
  // With no records the list holds the single all-files type, so records_[0] always exists below.
  if (records_.empty()) records_.push_back(MakeFilterRecord(kAllFilesName, kAllFilesPattern, -1));
  preselected_ = 0;
  // The first record with the wanted type index is chosen, and the first record when none has it.
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].typeIndex == preselectType) {
      preselected_ = static_cast<int>(i);
      break;
    }
  }
  folder_ = openFilePath;
  workFolder_ = workFolder;
  initialised_ = true;

  // Blocking signals keeps OnTypeChosen from firing while the list is rebuilt; typeIndex_ is set
  // directly instead.
  const QSignalBlocker blocker(typeList_);
  typeList_->clear();
  for (const FILE_FILTER_REC& r : records_)
    typeList_->addItem(QString::fromUtf8(r.name, static_cast<qsizetype>(strnlen(r.name, sizeof r.name))));
  typeList_->setCurrentIndex(preselected_);
  typeIndex_ = records_[size_t(preselected_)].typeIndex;
  UpdateButtons();
}

void CBelvFileOpenDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (treeFilled_) return;
  // The tree is set up on the first show only.
  treeFilled_ = true;
  // Filled once the dialog is up, so that it shows at once even when the
  // folder lies on a slow file system.
  QTimer::singleShot(0, this, [this] {
    // The folder is copied because OpenTreeAlong reaches SetCurrentFolder, which overwrites
    // folder_.
    const std::string folder = folder_;
    folders_->setRootPath(QStringLiteral("/"));
    OpenTreeAlong(folder);
  });
}

// Starting at "/", each component is tried as spelt, then found by a case-blind scan. The walk
// stops at the first one missing, so "/home/User/x" with only "/home/user" on disk reaches
// "/home/user". Empty and "." components are skipped, and an empty folder reaches "/".
void CBelvFileOpenDlg::OpenTreeAlong(const std::string& folder) {
  // Each component is matched as it is spelt first, then ignoring case.
  std::string reached = "/";
  size_t pos = 0;
  while (pos < folder.size()) {
    // A missing '/' gives npos, which min turns into the end of the string.
    const size_t end = std::min(folder.find('/', pos), folder.size());
    const std::string component = folder.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    const std::string exact = platform::JoinPath(reached, component);
    std::error_code ec;
    if (fs::is_directory(exact, ec)) {
      reached = exact;
      continue;
    }
    std::string found;
    fs::directory_iterator it(reached, fs::directory_options::skip_permission_denied, ec);
    for (const fs::directory_iterator end_; !ec && it != end_; it.increment(ec)) {
      std::error_code typeError;
      const std::string name = it->path().filename().string();
      if (EqualsIgnoringCase(name, component) && it->is_directory(typeError)) {
        found = it->path().string();
        break;
      }
    }
    if (found.empty()) break;
    reached = found;
  }

  // Set before SetCurrentFolder, so directoryLoaded keeps opening toward it until RevealInTree
  // finishes.
  treeTarget_ = reached;
  SetCurrentFolder(reached);
  RevealInTree();
}

// Walks the prefixes "/", "/a", "/a/b" … and expands each one the model already holds, stopping at
// the first it does not. The directoryLoaded handler calls again as more folders arrive.
void CBelvFileOpenDlg::RevealInTree() {
  // Expands every folder on the way that the tree holds already; the rest
  // follows as their contents arrive.
  QModelIndex deepest;
  size_t pos = 0;
  while (true) {
    const size_t end = treeTarget_.find('/', pos);
    // A leading '/' gives end 0, whose prefix is the root itself.
    const std::string prefix = end == 0 ? std::string("/") : treeTarget_.substr(0, end);
    const QModelIndex index = folders_->index(FromUtf8(prefix));
    if (!index.isValid()) break;
    deepest = index;
    if (end == std::string::npos) break;
    tree_->expand(index);
    pos = end + 1;
    if (pos >= treeTarget_.size()) break;
  }
  if (!deepest.isValid()) return;
  // Only the full target ends the opening. setCurrentIndex then reports a folder equal to folder_,
  // so the files are not listed twice.
  if (folders_->filePath(deepest).toStdString() == treeTarget_) {
    treeTarget_.clear();
    tree_->setCurrentIndex(deepest);
    keepCurrentInView_ = true;
    tree_->scrollTo(deepest, QAbstractItemView::PositionAtCenter);
  }
}

bool CBelvFileOpenDlg::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
      // From now on the keepInView handler stops recentring the tree.
      keepCurrentInView_ = false;  // the user moves about the tree now
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void CBelvFileOpenDlg::OnTreeCurrentChanged(const QModelIndex& current) {
  if (!current.isValid()) return;
  const std::string path = folders_->filePath(current).toStdString();
  // Choosing the folder already current does not list its files again.
  if (path == folder_) return;
  // Otherwise later directoryLoaded calls would pull the tree back to the old target.
  treeTarget_.clear();  // the user chose another folder meanwhile
  SetCurrentFolder(path);
}

void CBelvFileOpenDlg::SetCurrentFolder(const std::string& folder) {
  folder_ = folder;
  // folderText_ was created as a MiddleElidedLabel.
  static_cast<dlg::MiddleElidedLabel*>(folderText_)->SetFullText(FromUtf8(folder_));
  ListFiles();
}

void CBelvFileOpenDlg::ListFiles() {
  files_->clear();
  const int chosen = typeList_->currentIndex();
  // Nothing is listed without a folder or a valid type.
  if (!folder_.empty() && chosen >= 0 && chosen < static_cast<int>(records_.size())) {
    const FILE_FILTER_REC& r = records_[size_t(chosen)];
    const std::string_view pattern(r.pattern, strnlen(r.pattern, sizeof r.pattern));
    for (const std::string& name : ListFolderFiles(folder_, pattern, workFolder_, multiStream_->isChecked()))
      files_->addItem(NameItem(name));
  }
  UpdateButtons();
}

void CBelvFileOpenDlg::OnTypeChosen(int index) {
  if (index >= 0 && index < static_cast<int>(records_.size())) typeIndex_ = records_[size_t(index)].typeIndex;
  ListFiles();
}

// Companion mode changes which files may be chosen, so the collection starts over.
void CBelvFileOpenDlg::OnMultiStreamToggled() {
  // The collected files were chosen for the other way of opening.
  selected_->clear();
  ListFiles();
}

void CBelvFileOpenDlg::Collect(bool all) {
  for (int row = 0; row < files_->count(); ++row) {
    QListWidgetItem* item = files_->item(row);
    if (!all && !item->isSelected()) continue;
    // A full path; the same path in other letter case is not collected twice.
    const std::string path = platform::JoinPath(folder_, RawName(item));
    bool present = false;
    for (int i = 0; i < selected_->count() && !present; ++i)
      present = EqualsIgnoringCase(RawName(selected_->item(i)), path);
    if (!present) selected_->addItem(NameItem(path));
  }
  files_->clearSelection();
  // Focus moves to OK once files are collected.
  ok_->setFocus();
  UpdateButtons();
}

void CBelvFileOpenDlg::Remove(bool all) {
  if (all) {
    selected_->clear();
  } else {
    // Rows go from the bottom up so that taking one leaves the indexes still to visit unchanged;
    // takeItem hands over the item, which is deleted.
    for (int row = selected_->count() - 1; row >= 0; --row)
      if (selected_->item(row)->isSelected()) delete selected_->takeItem(row);
  }
  selected_->clearSelection();
  cancel_->setFocus();
  UpdateButtons();
}

void CBelvFileOpenDlg::UpdateButtons() {
  const bool haveFiles = files_->count() > 0;
  const bool haveCollected = selected_->count() > 0;
  selectAll_->setEnabled(haveFiles);
  select_->setEnabled(haveFiles && !files_->selectedItems().isEmpty());
  removeAll_->setEnabled(haveCollected);
  // OK needs at least one collected file.
  ok_->setEnabled(haveCollected);
  remove_->setEnabled(haveCollected && !selected_->selectedItems().isEmpty());
}

void CBelvFileOpenDlg::OnOk() {
  // A guard for OK with nothing collected, though the button is then disabled.
  if (selected_->count() == 0) return;
  paths_.clear();
  for (int row = 0; row < selected_->count(); ++row) paths_.push_back(RawName(selected_->item(row)));
  const int chosen = typeList_->currentIndex();
  if (chosen >= 0 && chosen < static_cast<int>(records_.size())) typeIndex_ = records_[size_t(chosen)].typeIndex;
  // Pair mode is reported as 1 with companions, 0 without.
  pairMode_ = multiStream_->isChecked() ? 1 : 0;
  accept();
}

}  // namespace view
