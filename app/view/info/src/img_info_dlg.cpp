// CBelvImgInfoDlg (dialog 156) and the rules for its values.
#include "view/img_info_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "ZoDIBImage.h"
#include "model/vexo_file_info.h"
#include "res/resource_module.h"
#include "view/file_name_disp_sta.h"

namespace view {
namespace {

// Converts UTF-8 bytes to a QString, passing the length explicitly.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Looks up this dialog's strings by control id. Id 0 is the title.
QString Text(uint32_t controlId) { return FromUtf8(res::DialogText(CBelvImgInfoDlg::kDialogId, controlId)); }

// Statics that only label a value are keyed by the value's id in this range.
constexpr uint32_t LabelKey(uint32_t valueId) noexcept { return 0x10000u | valueId; }

// 16 bytes hold any int printed with "%d".
std::string Number(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

// Tests an ASCII case-insensitive "tiff" prefix. "TIFF_JPEG" passes and "JPEG" fails. Names
// shorter than 4 characters fail.
bool BeginsWithTiff(const std::string& name) {
  static constexpr char kTiff[] = "tiff";
  if (name.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] - 'A' + 'a') : name[i];
    if (c != kTiff[i]) return false;
  }
  return true;
}

}  // namespace

std::string FileTypeName(int code) {
  switch (code) {
    case 0: return "TIFF_UNCOMPRESSED";
    case 1: return "BMP_UNCOMPRESSED";
    case 8: return "TIFF_G3_FAX";
    case 10: return "TIFF_G4_FAX";
    case 13: return "JPEG";
    case 40: return "TIFF_JPEG";
    case 59: return "PDF";
    default: return "Unknown Type";
  }
}

// File type 10 ("TIFF_G4_FAX") with page type 40 gives "TIFF_JPEG". File type 59 gives "PDF"
// whatever the page type.
std::string AboutImageTypeName(int fileType, int pageType) {
  const std::string name = FileTypeName(fileType);
  return BeginsWithTiff(name) ? FileTypeName(pageType) : name;
}

ImgInfoValues MakeImgInfoValues(const CVEXOFileInfo& model, int view, const CDIB& image) {
  ImgInfoValues v;
  // Values stay empty for a view out of range, or for a slot whose file or page index falls
  // outside the model's lists.
  if (view < 0 || view >= kViewCount) return v;
  const VEXO_VIEW_SLOT_INF& slot = model.Slot(view);
  const auto& files = model.Files();
  const auto& pages = model.Pages();
  if (slot.fileIndex < 0 || slot.fileIndex >= static_cast<int>(files.size()) || slot.pageIndex < 0 ||
      slot.pageIndex >= static_cast<int>(pages.size()))
    return v;
  const VEXO_FILE_NAME_INF& file = files[size_t(slot.fileIndex)];
  // The source file, not the temporary file an edited page is shown from.
  v.path = slot.side == 2 && !file.path2.empty() ? file.path2 : file.path;

  // count is the number of live pages of the slot's file. position is how many of them lie at or
  // before the slot's page. With live pages at 2, 3 and 5, a slot at page 3 gives "2/3".
  int position = 0, count = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].deleted != 0 || pages[i].fileIndex != slot.fileIndex) continue;
    ++count;
    if (static_cast<int>(i) <= slot.pageIndex) position = count;
  }
  v.page = Number(position) + "/" + Number(count);

  // Depth, size and resolution come from the image shown, not from the model.
  v.bitDepth = Number(image.GetDIBitCount());
  const QSize size = image.GetDIBSize();
  v.width = Number(size.width());
  v.length = Number(size.height());
  RESOLUTION resolution;
  image.GetDIBResolution(&resolution);
  v.resolution = Number(resolution.xDpi);

  const int pageInFile = pages[size_t(slot.pageIndex)].pageInFile;
  // Index 0 asks for the file's type. A pageInFile below 1 reuses that type for the page.
  const int fileType = CDIB::GetPageFileType(v.path, 0);
  const int pageType = pageInFile >= 1 ? CDIB::GetPageFileType(v.path, pageInFile) : fileType;
  v.fileType = AboutImageTypeName(fileType, pageType);
  return v;
}

CBelvImgInfoDlg::CBelvImgInfoDlg(const ImgInfoValues& values, QWidget* parent)
    : QDialog(parent), path_(new CFileNameDispSta(this)) {
  setObjectName(QStringLiteral("CBelvImgInfoDlg"));
  setProperty("ctrlId", kDialogId);
  setWindowTitle(Text(0));

  // The path uses the control that elides in the middle. The tooltip keeps the full path.
  path_->setProperty("ctrlId", kIdcPath);
  path_->setText(FromUtf8(values.path));
  path_->setToolTip(FromUtf8(values.path));

  // The rows point into values, which the constructor only reads while building.
  const struct {
    uint32_t id;
    const std::string* value;
  } rows[] = {{kIdcPath, &values.path},       {kIdcPage, &values.page},     {kIdcBitDepth, &values.bitDepth},
              {kIdcWidth, &values.width},     {kIdcLength, &values.length}, {kIdcResolution, &values.resolution},
              {kIdcFileType, &values.fileType}};
  auto* grid = new QGridLayout;
  int r = 0;
  for (const auto& row : rows) {
    auto* label = new QLabel(Text(LabelKey(row.id)), this);
    label->setTextFormat(Qt::PlainText);
    grid->addWidget(label, r, 0);
    // The path row takes the eliding control. Every other row gets a selectable plain-text label
    // carrying its id.
    if (row.id == kIdcPath) {
      grid->addWidget(path_, r, 1);
    } else {
      auto* value = new QLabel(FromUtf8(*row.value), this);
      value->setProperty("ctrlId", row.id);
      value->setTextFormat(Qt::PlainText);
      value->setTextInteractionFlags(Qt::TextSelectableByMouse);
      grid->addWidget(value, r, 1);
    }
    ++r;
  }
  grid->setColumnStretch(1, 1);

  auto* close = new QPushButton(Text(kIdcClose), this);
  close->setProperty("ctrlId", kIdcClose);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);

  const QFontMetrics metrics = fontMetrics();
  // The size is fixed at the dialog-unit size, grown to the layout's minimum when that is larger.
  setFixedSize(std::max(kWidthDlu * metrics.averageCharWidth() / 4, layout->minimumSize().width()),
               std::max(kHeightDlu * metrics.height() / 8, layout->minimumSize().height()));
}

}  // namespace view
