/*
 * Carries out the blank page command in three steps, which Run calls in order: asking for a
 * threshold, Detect, which records each blank page, and DeleteChecked, which acts on the records
 * left checked. records_ owns every record; the review dialog, or its replacement in reviewList,
 * gets raw pointers into it and writes each deleteFlag back through them. DeleteChecked groups the
 * checked pages by source file, removes the files left with no page, and has the model drop the
 * pages of the other files before the kept files are reopened.
 */
#include "view/blank_page_skip.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>

#include "message/message_presenter.h"
#include "model/vexo_dib.h"
#include "model/vexo_file_info.h"
#include "res/resource_module.h"
#include "view/belv_doc.h"

namespace view {

namespace {

// Gives the text of one control of a dialog from the loaded resources; control 0 is used as the
// window title.
QString Text(uint32_t dialog, uint32_t control) { return QString::fromStdString(res::DialogText(dialog, control)); }
constexpr uint32_t kIdsPage = 503;

}  // namespace

// ---- threshold dialog -----------------------------------------------------------------

int CBlankPageSkipSettingDlg::ParseTyped(const QString& text) noexcept {
  bool ok = false;
  // Reads at most 31 characters, trims spaces and parses the rest as a percent; e.g. " 1.234 "
  // gives 1.234, which rounds to 123.
  const double percent = text.left(31).trimmed().toDouble(&ok);
  // Unparsable text and NaN fall back to the minimum of 1, which means 0.01 percent.
  if (!ok || std::isnan(percent)) return kMin;
  // Clamping before rounding keeps the long within range; e.g. "9" becomes 5.00 and then 500, and
  // "0" becomes 0.01 and then 1.
  const long v = std::lround(std::clamp(percent, 0.01, 5.00) * 100);
  return int(std::clamp<long>(v, kMin, kMax));
}

CBlankPageSkipSettingDlg::CBlankPageSkipSettingDlg(int threshold, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("BlankPageSetting"));
  setProperty("dialogId", kDialogId);
  setWindowTitle(Text(kDialogId, 0));
  auto* label = new QLabel(Text(kDialogId, 0x10000 + kIdcEdit), this);
  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setProperty("ctrlId", kIdcScroll);
  scroll_->setRange(kMin, kMax);
  scroll_->setSingleStep(1);
  scroll_->setPageStep(kPageStep);
  scroll_->setMinimumWidth(220);
  edit_ = new QLineEdit(this);
  edit_->setProperty("ctrlId", kIdcEdit);
  edit_->setMaximumWidth(80);
  auto* scaleLow = new QLabel(QStringLiteral("0.01"), this);
  auto* scaleHigh = new QLabel(QStringLiteral("5.00"), this);
  // The box follows the bar, the bar follows what was typed when the box is left.
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) { edit_->setText(QString::number(v / 100.0)); });
  // Typed text is taken only when editing finishes, not on every keystroke.
  connect(edit_, &QLineEdit::editingFinished, this, &CBlankPageSkipSettingDlg::TakeTyped);
  scroll_->setValue(std::clamp(threshold, kMin, kMax));
  // The text is set again here because valueChanged does not fire when the clamped threshold
  // equals the bar's current value, e.g. a threshold of 1 on a fresh bar already at its minimum.
  edit_->setText(QString::number(scroll_->value() / 100.0));
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Text(kDialogId, 1), QDialogButtonBox::AcceptRole);
  ok->setProperty("ctrlId", 1);
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(Text(kDialogId, 2), QDialogButtonBox::RejectRole);
  cancel->setProperty("ctrlId", 2);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    TakeTyped();  // as the focus moving to OK would
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(edit_);
  auto* scale = new QHBoxLayout;
  scale->addWidget(scaleLow);
  scale->addStretch(1);
  scale->addWidget(scaleHigh);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(scroll_);
  layout->addLayout(scale);
  layout->addWidget(buttons);
}

void CBlankPageSkipSettingDlg::TakeTyped() {
  const int v = ParseTyped(edit_->text());
  // The box is rewritten with two decimals, so the user sees the value that was kept; e.g. "7"
  // becomes "5.00".
  edit_->setText(QString::asprintf("%.2f", v / 100.0));
  // The bar's signal is blocked so that valueChanged does not replace the two-decimal text with
  // the shorter QString::number form, e.g. "1.50" with "1.5".
  const QSignalBlocker block(scroll_);
  scroll_->setValue(v);
}

int CBlankPageSkipSettingDlg::Value() const { return scroll_->value(); }

// ---- list dialog ----------------------------------------------------------------------

CBlankPageListDlg::CBlankPageListDlg(std::vector<DELETE_FILEINF*> records, std::function<void(int)> showPage,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      records_(std::move(records)) {
  setObjectName(QStringLiteral("PagesList"));
  setProperty("dialogId", kDialogId);
  setWindowTitle(Text(kDialogId, 0));
  list_ = new QTreeWidget(this);
  list_->setProperty("ctrlId", kIdcList);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({QString::fromStdString(res::LoadString(kIdsPage).value_or("Page"))});
  list_->header()->setStretchLastSection(true);
  for (size_t i = 0; i < records_.size(); ++i) {
    auto* item = new QTreeWidgetItem(list_, {QString::number(records_[i]->page)});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    item->setData(0, Qt::UserRole, int(i));
  }
  auto* buttons = new QDialogButtonBox(this);
  delete_ = buttons->addButton(Text(kDialogId, 1), QDialogButtonBox::AcceptRole);
  delete_->setProperty("ctrlId", 1);
  QPushButton* cancel = buttons->addButton(Text(kDialogId, 2), QDialogButtonBox::RejectRole);
  cancel->setProperty("ctrlId", 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &CBlankPageListDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemChanged, this, [this] { UpdateDeleteButton(); });
  connect(list_, &QTreeWidget::currentItemChanged, this, [this, showPage](QTreeWidgetItem* item) {
    // Selecting a row shows that record's page; a null item (no current row) is ignored.
    if (item && showPage) showPage(records_[size_t(item->data(0, Qt::UserRole).toInt())]->page);
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  resize(260, 320);
  // Called directly once, because the rows were checked before itemChanged was connected; with no
  // records, Delete starts disabled.
  UpdateDeleteButton();
}

void CBlankPageListDlg::UpdateDeleteButton() {
  bool any = false;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) any |= list_->topLevelItem(i)->checkState(0) == Qt::Checked;
  delete_->setEnabled(any);
}

void CBlankPageListDlg::accept() {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list_->topLevelItem(i);
    // Check states are written through the shared pointers into CBlankPageSkip's records, where
    // DeleteChecked reads them.
    records_[size_t(item->data(0, Qt::UserRole).toInt())]->deleteFlag = item->checkState(0) == Qt::Checked ? 1 : 0;
  }
  // Any answer other than OK ends the dialog as rejected, so Run stops without deleting anything.
  if (msg::Messages().ShowMessage(kMsgDeleteChecked, false) != msg::kResultOk) {
    QDialog::reject();
    return;
  }
  QDialog::accept();
}

// ---- the command ------------------------------------------------------------------------

CBlankPageSkip::CBlankPageSkip() = default;
CBlankPageSkip::~CBlankPageSkip() = default;

std::vector<DELETE_FILEINF*> CBlankPageSkip::RecordPointers() {
  std::vector<DELETE_FILEINF*> out;
  for (auto& r : records_) out.push_back(r.get());
  return out;
}

int CBlankPageSkip::Detect(const CVEXOFileInfo& model, int threshold) {
  // Earlier results are dropped first, and every failure below clears again, so records_ is either
  // complete or empty.
  records_.clear();
  for (int page = 1; page <= model.Total(); ++page) {
    PageSides sides;
    if (!model.GetPageSides(page, &sides) || sides.source1.path.empty()) continue;
    CVexoDIB dib;
    if (!dib.LoadDIBObject(sides.source1.path, sides.source1.page)) {
      msg::Messages().ShowMessage(kMsgLoadFailed, sides.source1.path, false);
      records_.clear();
      return 0;
    }
    bool blank = false;
    if (!dib.DetectBlankPage(threshold, &blank)) {
      CVexoDIB::ShowError();
      records_.clear();
      return 0;
    }
    if (!blank) continue;
    // Allocated with nothrow, so a failed allocation leads to the no-memory message instead of an
    // exception.
    auto record = std::unique_ptr<DELETE_FILEINF>(new (std::nothrow) DELETE_FILEINF);
    if (!record) {
      msg::Messages().ShowMessage(kMsgNoMemory, false);
      records_.clear();
      return 0;
    }
    record->page = page;
    // snprintf always terminates the string and keeps at most 259 characters of a longer path.
    std::snprintf(record->path, sizeof record->path, "%s", sides.source1.path.c_str());
    record->pageInPath = sides.source1.page;
    record->deleteFlag = 1;
    records_.push_back(std::move(record));
  }
  return 1;
}

int CBlankPageSkip::DeleteChecked(CBelvAppDoc& doc) {
  CVEXOFileInfo& model = doc.Model();
  const int activePage = doc.ActivePage();
  // The checked pages by the file they come from, in order of appearance.
  std::vector<std::pair<int, std::vector<int>>> groups;  // file index, visible pages
  // Groups keep the order in which their files first appear; e.g. checked pages 2, 5 and 3 from
  // files A, B and A give {A: 2, 3}, {B: 5}.
  for (const auto& r : records_) {
    if (r->deleteFlag != 1) continue;
    const int index = model.PageToIndex(r->page);
    if (index < 0) continue;
    const int file = model.Pages()[size_t(index)].fileIndex;
    auto it = std::find_if(groups.begin(), groups.end(), [file](const auto& g) { return g.first == file; });
    if (it == groups.end()) it = groups.insert(groups.end(), {file, {}});
    it->second.push_back(r->page);
  }
  if (groups.empty()) return 0;
  std::vector<bool> fileGone(model.Files().size(), false);
  std::vector<int> partial;
  for (const auto& [file, pages] : groups) {
    const VEXO_FILE_NAME_INF& record = model.Files()[size_t(file)];
    // A file is deleted when its checked pages reach its page count; e.g. 3 blank pages of a
    // 3-page file remove the file, while 2 of 3 leave it for rewriting.
    if (int(pages.size()) >= record.pageCount) {
      // Every page of the file is blank: the file (and its pair) goes.
      for (const std::string& path : {record.path, doc.PairDisplay() ? record.path2 : std::string()}) {
        if (path.empty()) continue;
        std::error_code ec;
        // A failed removal stops the command at once; files removed earlier in this loop stay
        // removed.
        if (!std::filesystem::remove(path, ec) || ec) {
          msg::Messages().ShowMessage(kMsgDeleteFailed, path, false);
          return 0;
        }
      }
      fileGone[size_t(file)] = true;
    } else {
      partial.insert(partial.end(), pages.begin(), pages.end());
    }
  }
  // The files that keep pages are rewritten without the blank ones.
  std::vector<std::string> keep;
  const bool pairs = doc.PairDisplay();
  for (size_t f = 0; f < model.Files().size(); ++f)
    if (!fileGone[f]) keep.push_back(pairs && !model.Files()[f].path2.empty() ? model.Files()[f].path2 : model.Files()[f].path);
  // When every file was deleted, the document is closed instead of reopened, and the command still
  // counts as done.
  if (keep.empty()) {
    doc.CloseDocument();
    return 1;
  }
  // Only the files that keep pages are modified: a deleted file's pages stay
  // untouched in the model, so the save does not look for it.
  model.DeleteVisiblePages(partial);
  if (!model.Finish(false)) return 0;
  doc.OpenChosenFiles(keep, pairs);
  // Returns to the page that was active, limited to the new total; e.g. active page 8 with 6 pages
  // left goes to 6, and with no active page it goes to the last.
  if (doc.Total() > 0) doc.GoToPage(activePage > 0 ? std::min(activePage, doc.Total()) : doc.Total(), 0, true);
  return 1;
}

int CBlankPageSkip::Run(CBelvAppDoc& doc, int* threshold, QWidget* parent) {
  CVEXOFileInfo& model = doc.Model();
  if (model.Total() <= 0) return 0;
  // Changes are saved first: the deletion works on the files on disk.
  std::vector<ModifiedFile> flags;
  if (model.GetModifiedFiles(&flags) > 0) {
    if (msg::Messages().ShowMessage(kMsgSaveFirst, false) != msg::kResultOk) return 0;
    const int active = doc.ActiveView();
    model.RememberFiles(active >= 0 ? model.Slot(active).side : 1, doc.ActivePage());
    if (!model.Finish(false)) return 0;
    doc.ShowReopened(model.ReopenFiles());
  }
  // Works on a copy, so *threshold changes only after the user accepts.
  int value = *threshold;
  // When askThreshold is set, it replaces the dialog: it returns false to cancel and may change
  // value.
  const bool asked = askThreshold ? askThreshold(&value) : [&] {
    CBlankPageSkipSettingDlg dialog(value, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.Value();
    return true;
  }();
  if (!asked) return 0;
  *threshold = value;
  if (!Detect(model, value)) return 0;
  // These raw pointers into records_ stay valid until the next Detect clears it.
  std::vector<DELETE_FILEINF*> records = RecordPointers();
  const bool reviewed = reviewList ? reviewList(records) : [&] {
    CBlankPageListDlg dialog(records, [&doc](int page) { doc.GoToPage(page); }, parent);
    return dialog.exec() == QDialog::Accepted;
  }();
  if (!reviewed) return 0;
  return DeleteChecked(doc);
}

}  // namespace view
