// The print commands: the print dialog, the print loop and Print Setup.
#include "view/image_print.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <string>

#include "message/message_presenter.h"
#include "model/vexo_dib.h"
#include "model/vexo_file_info.h"
#include "res/resource_module.h"
#include "view/progress_bar.h"

namespace view {

namespace {

constexpr uint32_t kMsgCreateFailed = 0x08;  // "Failed to create the file."
constexpr uint32_t kMsgWriteFailed = 0x06;   // "Failed to write the file."
constexpr uint32_t kIdsPrinting = 539;       // "Printing..."

QString StringOr(uint32_t id, const char* fallback) {
  const std::optional<std::string> s = res::LoadString(id);
  return s && !s->empty() ? QString::fromStdString(*s) : QString::fromUtf8(fallback);
}

// The print dialog's own widgets are found by the names the toolkit gives
// them; one that is missing is left as the toolkit made it.
template <typename W>
W* Child(QWidget* root, const char* name) {
  return root->findChild<W*>(QLatin1String(name));
}

void Tag(QWidget* w, uint32_t id) {
  if (w) w->setProperty("ctrlId", id);
}

// Where the printer is going, for a message.
std::string PrinterName(const QPrinter& printer) {
  const QString file = printer.outputFileName();
  return (file.isEmpty() ? printer.printerName() : file).toStdString();
}

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

CImagePrintDlg::CImagePrintDlg(QPrinter* printer, int pageCount, int currentPage, QWidget* parent)
    : QPrintDialog(printer, parent), pageCount_(std::max(1, pageCount)),
      currentPage_(std::clamp(currentPage, 1, std::max(1, pageCount))) {
  setObjectName(QStringLiteral("ImagePrintDlg"));
  // Copies and collation come from the printer; a PDF file stays a choice
  // so that a job can go to a file as well as to paper.
  setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
             QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize |
             QAbstractPrintDialog::PrintToFile);
  setMinMax(1, pageCount_);
  setFromTo(currentPage_, currentPage_);
  setPrintRange(QAbstractPrintDialog::CurrentPage);
  Customise();
}

void CImagePrintDlg::Customise() {
  if (auto* all = Child<QRadioButton>(this, "printAll")) {
    all->setText(StringOr(kIdsAll, "&All"));
    Tag(all, kIdcAll);
  }
  if (auto* current = Child<QRadioButton>(this, "printCurrentPage")) {
    current->setText(StringOr(kIdsCurrentPage, "Current Page"));
    Tag(current, kIdcSelection);
    current->setChecked(true);
  }
  Tag(Child<QRadioButton>(this, "printRange"), kIdcPages);
  Tag(Child<QSpinBox>(this, "from"), kIdcFrom);
  Tag(Child<QSpinBox>(this, "to"), kIdcTo);
  Tag(Child<QSpinBox>(this, "copies"), kIdcCopies);
  Tag(Child<QCheckBox>(this, "collate"), kIdcCollate);
  HideUnusedChoices();
  // The range must be in sight when the dialog opens: open it with its
  // options shown, on the page that holds the range.
  if (auto* tabs = Child<QTabWidget>(this, "tabs")) {
    if (auto* copies = Child<QWidget>(this, "copiesTab")) tabs->setCurrentWidget(copies);
    // The toolkit's options button is the one of its buttons that neither
    // accepts nor rejects.
    for (QDialogButtonBox* box : findChildren<QDialogButtonBox*>()) {
      for (QAbstractButton* b : box->buttons()) {
        const QDialogButtonBox::ButtonRole role = box->buttonRole(b);
        if (tabs->isVisibleTo(this) || role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::RejectRole)
          continue;
        b->click();
        if (!tabs->isVisibleTo(this)) b->click();  // not the options button: back as it was
      }
    }
  }
}

void CImagePrintDlg::HideUnusedChoices() {
  // The pages go from one number to another, in order, each printed once:
  // the toolkit's selection, page list, odd/even and reverse choices have
  // nothing to act on here.
  for (const char* name : {"printSelection", "pagesRadioButton", "pagesLineEdit", "pageSetCombo", "reverse"})
    if (auto* w = Child<QWidget>(this, name)) w->hide();
  // The odd/even choice's label sits on its row of the range box.
  if (QWidget* pageSet = Child<QWidget>(this, "pageSetCombo"); pageSet && pageSet->parentWidget()) {
    if (QLayout* layout = pageSet->parentWidget()->layout()) layout->activate();
    const int middle = pageSet->geometry().center().y();
    for (QLabel* label : pageSet->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (label->geometry().top() <= middle && label->geometry().bottom() >= middle) label->hide();
  }
}

void CImagePrintDlg::setVisible(bool visible) {
  QPrintDialog::setVisible(visible);
  // The toolkit shows its own choices again as it opens.
  if (visible) HideUnusedChoices();
}

int CImagePrintDlg::FirstPage() const {
  switch (printRange()) {
    case QAbstractPrintDialog::AllPages: return 1;
    case QAbstractPrintDialog::PageRange: return std::clamp(fromPage(), 1, pageCount_);
    default: return currentPage_;
  }
}

int CImagePrintDlg::LastPage() const {
  switch (printRange()) {
    case QAbstractPrintDialog::AllPages: return pageCount_;
    case QAbstractPrintDialog::PageRange: return std::clamp(toPage(), 1, pageCount_);
    default: return currentPage_;
  }
}

int PrintImagePages(const CVEXOFileInfo& model, const ImagePrintJob& job, QPrinter& printer,
                    QMainWindow* progressFrame) {
  if (job.firstPage > job.lastPage || job.lastPage < 1) return 0;
  // Printers that cannot make copies themselves get them from here, in the
  // order the user chose.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  const bool collate = printer.collateCopies();
  const int pages = job.lastPage - job.firstPage + 1;
  const int sheets = pages * copies;

  QPainter painter;
  if (!painter.begin(&printer)) {
    msg::Messages().ShowMessage(kMsgCreateFailed, PrinterName(printer), false);
    return 0;
  }
  CProgressBar progress;
  progress.Create(progressFrame, StringOr(kIdsPrinting, ""), sheets);
  const int side = job.side == 2 ? 2 : 1;
  int printed = 0;
  for (int sheet = 0; sheet < sheets; ++sheet) {
    const int page = job.firstPage + (collate ? sheet % pages : sheet / copies);
    if (sheet > 0 && !printer.newPage()) break;
    ++printed;
    PageSource src;
    if (model.GetPageSource(model.PageToIndex(page), side, &src) && !src.path.empty() && src.page >= 1) {
      CVexoDIB image;
      if (image.LoadDIBObject(src.path, src.page)) {
        image.PrintDIB(&painter, job.mode == kPrintActualSize ? CDIB::kPrintActualSize : CDIB::kPrintFitPage);
      } else {
        msg::Messages().ShowMessage(CVexoDIB::kMsgOpenFailed, false);
      }
    }
    progress.Step();
  }
  if (!painter.end()) {
    msg::Messages().ShowMessage(kMsgWriteFailed, PrinterName(printer), false);
    return 0;
  }
  return printed;
}

int PrintPages(QWidget* parent, const CVEXOFileInfo& model, int activePage, int fileListSide, int mode,
               QPrinter& printer) {
  if (activePage <= 0 || fileListSide < 0 || model.Total() <= 0) return 0;
  ImagePrintJob job;
  job.side = fileListSide == 2 ? 2 : 1;
  job.mode = mode == kPrintActualSize ? kPrintActualSize : kPrintFitPage;
  {
    CImagePrintDlg dialog(&printer, model.Total(), activePage, parent);
    if (dialog.exec() != QDialog::Accepted) return 0;
    job.firstPage = dialog.FirstPage();
    job.lastPage = dialog.LastPage();
  }
  // The dialog's own page range is ours to print; the printer must not cut it again.
  printer.setPrintRange(QPrinter::AllPages);
  printer.setFromTo(0, 0);
  WaitCursor wait;
  QMainWindow* frame = parent ? qobject_cast<QMainWindow*>(parent->window()) : nullptr;
  return PrintImagePages(model, job, printer, frame);
}

bool RunPrintSetup(QWidget* parent, QPrinter& printer) {
  QPageSetupDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("PrintSetupDlg"));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace view
