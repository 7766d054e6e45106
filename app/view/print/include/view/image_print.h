// Printing the working file's pages, one image per sheet.
//
//   PrintPages         the Fit Page / Actual Size commands: dialog, then print
//   RunPrintSetup      the Print Setup command
//   CImagePrintDlg     the print dialog: All, Current Page or a page range
//   ImagePrintJob / PrintImagePages   the print loop without the dialog
//
// GUI thread only.
#pragma once

#include <QPrintDialog>
#include <cstdint>

class CVEXOFileInfo;
class QMainWindow;
class QPrinter;
class QWidget;

namespace view {

// Print modes, handed unchanged to the image object.
inline constexpr int kPrintActualSize = 0;
inline constexpr int kPrintFitPage = 1;

class CImagePrintDlg : public QPrintDialog {
  Q_OBJECT

 public:
  static constexpr uint32_t kIdsAll = 536;          // "&All"
  static constexpr uint32_t kIdsCurrentPage = 501;  // "Current Page(&S)"
  // The range choices carry these ids as "ctrlId".
  static constexpr uint32_t kIdcAll = 1056, kIdcSelection = 1057, kIdcPages = 1058, kIdcFrom = 1152,
                            kIdcTo = 1153, kIdcCopies = 1154, kIdcCollate = 1041;

  // Limits 1 … pageCount; the range opens on currentPage alone.
  CImagePrintDlg(QPrinter* printer, int pageCount, int currentPage, QWidget* parent = nullptr);

  // The pages chosen, valid after OK: All → 1 … pageCount, Current Page →
  // the current page, Pages → the typed from … to.
  int FirstPage() const;
  int LastPage() const;

  void setVisible(bool visible) override;

 private:
  void Customise();
  void HideUnusedChoices();
  int pageCount_, currentPage_;
};

struct ImagePrintJob {
  int firstPage = 1;  // visible page numbers, inclusive
  int lastPage = 1;
  int side = 1;       // 1, or 2 for the companion side of a pair
  int mode = kPrintFitPage;
};

// Prints firstPage … lastPage of model on printer, one sheet per page (and
// per copy where the printer cannot make copies itself). A page that cannot
// be resolved leaves its sheet blank; one that cannot be loaded shows
// message 7 and leaves its sheet blank. progressFrame (may be null) shows
// the progress in its status bar. Returns the number of sheets printed;
// 0, with message 8 naming the printer or file, when the printer cannot be
// started.
int PrintImagePages(const CVEXOFileInfo& model, const ImagePrintJob& job, QPrinter& printer,
                    QMainWindow* progressFrame = nullptr);

// The two print commands. activePage: the page of the active view (0 or
// less: no active view). fileListSide: the file list bar's SideState()
// (−1 no entries: nothing happens; 2 prints the companion side). mode:
// kPrintFitPage or kPrintActualSize. The dialog starts from printer and
// leaves the choice in it. Returns the number of sheets printed, 0 when
// nothing was (no view, no entries, dialog cancelled, printer failed).
int PrintPages(QWidget* parent, const CVEXOFileInfo& model, int activePage, int fileListSide, int mode,
               QPrinter& printer);

// Print Setup: the page setup dialog on printer. True on OK.
bool RunPrintSetup(QWidget* parent, QPrinter& printer);

}  // namespace view
