// CCommUISizeDlg: the custom paper size dialog (2000, 200 x 209 dialog
// units: wider than its first template so that every language fits): a name, a width and a length within the caller's limits, in
// millimetres or inches, saved into and deleted from the named list.
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

#include "dialogs.h"

namespace commui {
namespace {

// kLimitIds follow limits_ order (min width, min length, max width, max length), the same order
// ShowNumbers fills them in.
constexpr int kNameId = 2000, kWidthId = 2001, kLengthId = 2002, kLimitIds[4] = {2003, 2004, 2005, 2006};
constexpr int kUnitId = 1003, kSaveId = 2007, kListId = 1001, kDeleteId = 2008, kCloseId = 2;
// Column 1 gets the list's inner width minus 155 pixels, at least 20: a 300-pixel list gives 145.
constexpr int kNameColumnWidth = 150;  // pixels
constexpr int kSizeColumnGap = 155;    // pixels of the list not given to the size column

// Places a label at a fixed rectangle; the label is owned by parent, so Qt deletes it with the
// dialog.
QLabel* Label(QWidget* parent, const QString& text, QRect r, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  l->setAlignment(a);
  return l;
}

}  // namespace

// Works on copies: list_ and unit_ are taken from the caller here and written back only in reject,
// so list and unit must stay valid until the dialog closes. From here on, sizes are held as
// millimetres in doubles.
CCommUISizeDlg::CCommUISizeDlg(const Texts& texts, CSTM_SIZE_LIST* list, const CSTM_SIZE_INFO& current,
                               Limits limits, std::vector<std::string> reserved, int32_t* unit, QWidget* owner)
    : QDialog(owner),
      texts_(texts),
      callerList_(list),
      callerUnit_(unit),
      reserved_(std::move(reserved)),
      list_(list->entries, list->entries + list->count),
      unit_(*unit),
      width_(TenthsToMm(current.width)),
      length_(TenthsToMm(current.length)),
      minWidth_(TenthsToMm(limits.minWidth)),
      minLength_(TenthsToMm(limits.minLength)),
      maxWidth_(TenthsToMm(limits.maxWidth)),
      maxLength_(TenthsToMm(limits.maxLength)) {
  setObjectName(QStringLiteral("CCommUISizeDlg"));
  SetId(this, kSizeDialog);
  setWindowTitle(texts.Dialog(kSizeDialog, kCaption));
  // No close-button hint is set, so the title bar offers none. The dialog is left through Close or
  // Escape, and both reach the overridden reject.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  DialogUnits du(font());
  setFixedSize(du.X(200), du.Y(209));
  auto T = [&](int id) { return texts.Dialog(kSizeDialog, id); };

  auto* group = new QGroupBox(T(kSizeGroup), this);
  group->setGeometry(du.Rect(7, 4, 186, 108));
  QLabel* nameLabel = Label(this, T(kNameLabel), du.Rect(14, 18, 56, 10));
  name_ = new QLineEdit(this);
  SetId(name_, kNameId);
  name_->setGeometry(du.Rect(72, 16, 114, 13));
  nameLabel->setBuddy(name_);

  QLabel* widthLabel = Label(this, T(kWidthLabel), du.Rect(14, 34, 56, 10));
  width_edit_ = new CNumEdit(this);
  SetId(width_edit_, kWidthId);
  width_edit_->setGeometry(du.Rect(72, 32, 50, 13));
  widthLabel->setBuddy(width_edit_);
  QLabel* lengthLabel = Label(this, T(kLengthLabel), du.Rect(14, 50, 56, 10));
  length_edit_ = new CNumEdit(this);
  SetId(length_edit_, kLengthId);
  length_edit_->setGeometry(du.Rect(72, 48, 50, 13));
  lengthLabel->setBuddy(length_edit_);

  for (int row = 0; row < 2; ++row) {
    const int y = 66 + row * 12;
    Label(this, T(row == 0 ? kMinimumLabel : kMaximumLabel), du.Rect(14, y, 96, 10));
    // Row 0 fills limits_[0] and [1] with the minimum width and length, and row 1 fills [2] and
    // [3] with the maximums. Each pair is shown as width x length.
    limits_[std::size_t(2 * row)] = Label(this, QString(), du.Rect(110, y, 34, 10), Qt::AlignRight | Qt::AlignVCenter);
    Label(this, T(kTimesLabel), du.Rect(145, y, 6, 10), Qt::AlignHCenter | Qt::AlignVCenter);
    limits_[std::size_t(2 * row + 1)] = Label(this, QString(), du.Rect(152, y, 34, 10));
  }
  for (std::size_t i = 0; i < 4; ++i) SetId(limits_[i], kLimitIds[i]);

  QLabel* unitLabel = Label(this, T(kUnitLabel), du.Rect(14, 94, 56, 10));
  unitBox_ = new QComboBox(this);
  SetId(unitBox_, kUnitId);
  unitBox_->setGeometry(du.Rect(72, 92, 58, 14));
  // The combo index is the unit value itself (setCurrentIndex(unit_), and unit_ = index in
  // OnUnit), so string 7 must stay first and string 8 second.
  unitBox_->addItem(texts.String(7));
  unitBox_->addItem(texts.String(8));
  unitLabel->setBuddy(unitBox_);
  auto* save = new QPushButton(T(2007), this);
  SetId(save, kSaveId);
  save->setGeometry(du.Rect(136, 91, 50, 15));
  // As the default button, Save is triggered by Enter in any field. Enter causes no focus change,
  // which is why OnSave applies the width and length itself.
  save->setDefault(true);

  QLabel* listLabel = Label(this, T(kListLabel), du.Rect(7, 117, 186, 10));
  sizes_ = new QTreeWidget(this);
  SetId(sizes_, kListId);
  sizes_->setGeometry(du.Rect(7, 128, 186, 55));
  sizes_->setRootIsDecorated(false);
  sizes_->setItemsExpandable(false);
  sizes_->setUniformRowHeights(true);
  sizes_->setSelectionMode(QAbstractItemView::SingleSelection);
  sizes_->setSelectionBehavior(QAbstractItemView::SelectRows);
  sizes_->setColumnCount(2);
  sizes_->setHeaderLabels({texts.String(0), texts.String(1)});
  sizes_->header()->setSectionsClickable(false);
  sizes_->header()->setSectionsMovable(false);
  sizes_->header()->setStretchLastSection(false);
  sizes_->setColumnWidth(0, kNameColumnWidth);
  // Set after setGeometry so that contentsRect already has the final size.
  sizes_->setColumnWidth(1, std::max(sizes_->contentsRect().width() - kSizeColumnGap, 20));
  listLabel->setBuddy(sizes_);

  deleteButton_ = new QPushButton(T(2008), this);
  SetId(deleteButton_, kDeleteId);
  deleteButton_->setGeometry(du.Rect(7, 189, 50, 14));
  auto* close = new QPushButton(T(2), this);
  SetId(close, kCloseId);
  close->setGeometry(du.Rect(143, 189, 50, 14));

  name_->setText(FromBytes(NameOf(current.name)));
  unitBox_->setCurrentIndex(unit_);
  ShowNumbers();
  FillList();
  deleteButton_->setEnabled(!list_.empty());

  width_edit_->onFocusOut = [this] { ApplyWidth(); };
  length_edit_->onFocusOut = [this] { ApplyLength(); };
  connect(unitBox_, &QComboBox::currentIndexChanged, this, [this](int i) { OnUnit(i); });
  // Both keyboard moves and clicks load a row. itemClicked also reloads the current row when it is
  // clicked again after its fields were edited, which currentItemChanged alone would miss.
  connect(sizes_, &QTreeWidget::currentItemChanged, this, [this] { OnRow(); });
  connect(sizes_, &QTreeWidget::itemClicked, this, [this] { OnRow(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(close, &QPushButton::clicked, this, &CCommUISizeDlg::reject);
}

// Inches show two decimals and millimetres one: 210 mm shows as 210.0.
QString CCommUISizeDlg::Number(double mm) const {
  return FromBytes(unit_ == COMMUI_UNIT_INCH ? Format("%.2f", mm * kInchPerMm) : Format("%.1f", mm));
}

QString CCommUISizeDlg::SizeText(const CSTM_SIZE_INFO& e) const {
  return Number(TenthsToMm(e.width)) + QStringLiteral(" x ") + Number(TenthsToMm(e.length));
}

// Parses the text and converts inches back to millimetres, so every stored value stays in one
// unit.
double CCommUISizeDlg::ReadLength(const QString& text) const {
  const double v = ParseNumber(Bytes(text));
  return unit_ == COMMUI_UNIT_INCH ? v * kMmPerInch : v;
}

// A field whose text is still the one shown keeps its value: reading the
// rounded text back (11.69 inches) would move a size nobody touched.
void CCommUISizeDlg::ApplyWidth() {
  if (width_edit_->text() != Number(width_)) width_ = ReadLength(width_edit_->text());
  // Clamping always runs, so an untouched value outside the limits is still pulled inside them.
  // std::clamp needs the minimum to be no greater than the maximum.
  width_ = std::clamp(width_, minWidth_, maxWidth_);
  // Writing the normalised text back makes the next comparison in ApplyWidth match.
  width_edit_->setText(Number(width_));
}

void CCommUISizeDlg::ApplyLength() {
  if (length_edit_->text() != Number(length_)) length_ = ReadLength(length_edit_->text());
  length_ = std::clamp(length_, minLength_, maxLength_);
  length_edit_->setText(Number(length_));
}

void CCommUISizeDlg::ShowNumbers() {
  width_edit_->setText(Number(width_));
  length_edit_->setText(Number(length_));
  const double limits[4] = {minWidth_, minLength_, maxWidth_, maxLength_};
  for (std::size_t i = 0; i < 4; ++i) limits_[i]->setText(Number(limits[i]));
}

void CCommUISizeDlg::FillList() {
  // clear and setCurrentItem emit currentItemChanged. filling_ makes OnRow ignore those signals,
  // so rebuilding the list does not load an entry into the fields.
  filling_ = true;
  sizes_->clear();
  for (const CSTM_SIZE_INFO& e : list_)
    new QTreeWidgetItem(sizes_, {FromBytes(NameOf(e.name)), SizeText(e)});
  // selection_ is -1 when nothing is chosen, which skips reselecting a row.
  if (selection_ >= 0 && selection_ < sizes_->topLevelItemCount()) {
    QTreeWidgetItem* row = sizes_->topLevelItem(selection_);
    sizes_->setCurrentItem(row);
    row->setSelected(true);
  }
  filling_ = false;
}

void CCommUISizeDlg::OnUnit(int index) {
  // An index of -1 arrives when the combo is emptied, and the same index needs no redraw. Values
  // stay in millimetres, so switching units back and forth never makes them drift.
  if (index < 0 || index == unit_) return;
  unit_ = index;
  ShowNumbers();
  FillList();
}

// There is no bounds check here. OnRow passes a tree row index, which mirrors list_, and OnDelete
// passes an index already clamped to the list.
void CCommUISizeDlg::LoadEntry(int index) {
  const CSTM_SIZE_INFO& e = list_[std::size_t(index)];
  name_->setText(FromBytes(NameOf(e.name)));
  width_ = TenthsToMm(e.width);
  length_ = TenthsToMm(e.length);
  width_edit_->setText(Number(width_));
  length_edit_->setText(Number(length_));
}

void CCommUISizeDlg::OnRow() {
  if (filling_) return;
  QTreeWidgetItem* item = sizes_->currentItem();
  if (!item) return;
  // Tree rows are built in list_ order, so the row index is the list index.
  selection_ = sizes_->indexOfTopLevelItem(item);
  if (selection_ >= 0) LoadEntry(selection_);
}

void CCommUISizeDlg::OnSave() {
  const std::string name = TrimName(Bytes(name_->text()));
  // When AcceptEntryName refuses the name, nothing is saved and the fields stay as typed.
  if (!AcceptEntryName(this, texts_, name, reserved_)) return;
  int index = -1;
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (SameNameIgnoringCase(name, NameOf(list_[i].name))) {
      if (Ask(this, texts_, 101, texts_.String(101), Buttons::YesNo) != kIdYes) return;
      index = int(i);
      break;
    }
  // The limit only blocks adding; overwriting still works when the list is full.
  if (index < 0 && list_.size() >= COMMUI_MAX_ENTRIES) {
    Tell(this, texts_, 108);
    return;
  }
  // Reads any edit that still has focus, for example after Enter triggered the default Save.
  ApplyWidth();
  ApplyLength();
  CSTM_SIZE_INFO e;
  // Zeroing first leaves every byte after the name, and each field not set below, at 0.
  std::memset(&e, 0, sizeof e);
  SetName(e.name, name);
  e.width = MmToTenths(width_);
  e.length = MmToTenths(length_);
  if (index < 0) {
    list_.push_back(e);
    selection_ = int(list_.size()) - 1;
    // added_ is 1 after appending and 0 after replacing an entry.
    added_ = 1;
  } else {
    // The old inUse is kept, so an entry marked in use stays undeletable after it is overwritten.
    e.inUse = list_[std::size_t(index)].inUse;
    list_[std::size_t(index)] = e;
    selection_ = index;
    added_ = 0;
  }
  // The field now shows the trimmed name that was stored.
  name_->setText(FromBytes(name));
  FillList();
  deleteButton_->setEnabled(true);
  ShowNumbers();
}

void CCommUISizeDlg::OnDelete() {
  if (selection_ < 0 || selection_ >= int(list_.size())) return;
  const CSTM_SIZE_INFO& e = list_[std::size_t(selection_)];
  if (e.inUse >= 1) {
    Tell(this, texts_, 105);
    return;
  }
  // Message 106 is followed directly by the name, and 107 goes on its own line: "Setting Name: A4
  // wide", then "will be deleted."
  const QString text = texts_.String(106) + FromBytes(NameOf(e.name)) + u'\n' + texts_.String(107);
  if (Ask(this, texts_, 106, text, Buttons::OkCancel) != kIdOk) return;
  list_.erase(list_.begin() + selection_);
  // The selection stays on the same index, which now holds the next entry, or moves to the new
  // last entry. Deleting the third of three selects the second; deleting the only entry gives -1
  // and loads nothing.
  if (selection_ >= int(list_.size())) selection_ = int(list_.size()) - 1;
  if (selection_ >= 0) LoadEntry(selection_);
  FillList();
  deleteButton_->setEnabled(!list_.empty());
}

void CCommUISizeDlg::reject() {
  // Copies the edited list back on every close, Escape included, so the caller's entries array
  // must hold list_.size() rows. OnSave never adds an entry once the list has COMMUI_MAX_ENTRIES.
  callerList_->count = int32_t(list_.size());
  if (!list_.empty()) std::memcpy(callerList_->entries, list_.data(), list_.size() * sizeof(CSTM_SIZE_INFO));
  *callerUnit_ = unit_;
  QDialog::reject();
}

// ---- Automatic orientation ----

CCommUIAutoRotateDlg::CCommUIAutoRotateDlg(const Texts& texts, std::span<const int32_t> offered,
                                           std::optional<int> preselected, QWidget* owner)
    : QDialog(owner), position_(preselected) {
  setObjectName(QStringLiteral("CCommUIAutoRotateDlg"));
  SetId(this, kRotateDialog);
  setWindowTitle(texts.Dialog(kRotateDialog, kCaption));
  // Unlike the size dialog, this one has a title-bar close button, which rejects.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  DialogUnits du(font());
  setFixedSize(du.X(186), du.Y(58));
  QLabel* label = Label(this, texts.Dialog(kRotateDialog, kTargetLabel), du.Rect(7, 5, 172, 10));
  auto* combo = new QComboBox(this);
  SetId(combo, 2019);
  combo->setGeometry(du.Rect(7, 16, 172, 14));
  label->setBuddy(combo);
  // In offered order; a LANGID offered twice is listed once, as the
  // positions count it once.
  std::array<bool, kOrientationRows.size()> listed{};
  // An offered id that is missing from kOrientationRows adds no item, so combo indices count only
  // matched rows, in the order they were first seen.
  for (int32_t id : offered)
    for (std::size_t r = 0; r < kOrientationRows.size(); ++r)
      if (id == kOrientationRows[r].langId) {
        if (!listed[r]) combo->addItem(texts.String(kOrientationRows[r].nameId));
        listed[r] = true;
        break;
      }
  // preselected is used as a combo index as is. With no value, the combo starts empty and
  // position_ stays empty.
  combo->setCurrentIndex(preselected ? *preselected : -1);
  auto* ok = new QPushButton(texts.Dialog(kRotateDialog, 1), this);
  SetId(ok, kIdOk);
  ok->setGeometry(du.Rect(73, 37, 50, 14));
  ok->setDefault(true);
  auto* cancel = new QPushButton(texts.Dialog(kRotateDialog, 2), this);
  SetId(cancel, kIdCancel);
  cancel->setGeometry(du.Rect(129, 37, 50, 14));
  connect(combo, &QComboBox::currentIndexChanged, this, [this](int i) {
    // A -1 emitted when the combo is cleared is ignored, so position_ keeps the last real choice.
    if (i >= 0) position_ = i;
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace commui
