// Printing to PDF files, read back with poppler's tools: which pages land on
// which sheets for each range choice, the image's size on the sheet fitted
// and at actual size, the companion side of a pair, a 1-bit page kept sharp,
// copies, pages that cannot be loaded and a printer that cannot start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPrinter>
#include <QProgressBar>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ZoImgFileIO.h"
#include "message/scripted_presenter.h"
#include "model/vexo_file_info.h"
#include "testsupport/qt_dialogs.h"
#include "testsupport/temp_env.h"
#include "view/image_print.h"

namespace view {
namespace {
using testsupport::FindById;
using testsupport::Screenshot;


// Runs act on the print dialog once it is up.
void WhenPrintDialog(std::function<void(CImagePrintDlg*)> act) {
  // Tests printing end to end by printing to PDF files through QPrinter and reading them back with
  // poppler's pdfinfo and pdfimages, run as child processes. PrintTest gives each test a temporary
  // folder, a scripted presenter that records messages, and a model with a one-view layout; Tiff
  // writes 8-bit pages whose widths tell them apart, so Widths(Images(pdf)) shows which pages
  // landed on which sheets, in order. PrintPages opens a modal dialog, so WhenPrintDialog must be
  // called before it: the zero-delay timer fires inside the dialog's exec loop, acts on the active
  // modal widget, then rejects a dialog still showing so exec returns.
  QTimer::singleShot(0, [act] {
    // Null when the active modal widget is missing or is not the print dialog.
    auto* dialog = qobject_cast<CImagePrintDlg*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no print dialog";
      return;
    }
    act(dialog);
    // A dialog act left open is closed here; otherwise exec would wait forever.
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
  });
}

// As in the info tests, with the fill byte chosen by the caller; 0 gives all-zero pixel bits.
zoimg::PageImage Page(int width, int height, int bits, int dpi, uint8_t fill = 0x5A) {
  zoimg::PageImage img;
  img.width = width;
  img.height = height;
  img.bitsPerPixel = bits;
  img.xDpi = img.yDpi = dpi;
  if (bits == 1) {
    img.palette = {0xFFFFFFu, 0x000000u};
  } else if (bits == 8) {
    for (uint32_t i = 0; i < 256; ++i) img.palette.push_back(i * 0x010101u);
  }
  img.pixels.assign(size_t(img.Stride()) * size_t(height), fill);
  return img;
}

// Waits up to 20 seconds; on failure or a non-zero exit it records a test failure and returns an
// empty string, so SheetCount gives -1 and Images an empty list.
std::string Tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(20000) || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return p.readAllStandardOutput().toStdString();
}

int SheetCount(const std::string& pdf) {
  // pdfinfo prints one "Pages:" line; rfind with position 0 tests for that prefix, and stoi skips
  // the spaces after the colon.
  std::istringstream in(Tool(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)}));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  return -1;
}

// sheet is the 1-based PDF page the image lies on; xppi and yppi are its resolution as placed on
// the sheet.
struct PdfImage {
  int sheet = 0, width = 0, height = 0, bpc = 0;
  double xppi = 0, yppi = 0;
  std::string color;
};

// The images of a PDF as `pdfimages -list` reports them (masks left out).
std::vector<PdfImage> Images(const std::string& pdf) {
  std::istringstream in(Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(pdf)}));
  std::vector<PdfImage> out;
  std::string line;
  // Skips the two header lines pdfimages prints before its rows.
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream f(line);
    PdfImage im;
    std::string num, type, comp, enc, interp, object, id;
    // Columns are read by position; the ones between are read into throwaway strings.
    f >> im.sheet >> num >> type >> im.width >> im.height >> im.color >> comp >> im.bpc >> enc >> interp >>
        object >> id >> im.xppi >> im.yppi;
    // Mask rows have another type and are dropped.
    if (type == "image") out.push_back(im);
  }
  return out;
}

std::vector<int> Widths(const std::vector<PdfImage>& images) {
  std::vector<int> w;
  for (const PdfImage& im : images) w.push_back(im.width);
  return w;
}

struct OneView : ViewLayoutOwner {
  int SeparationLayout() const noexcept override { return 0; }
  bool PairDisplay() const noexcept override { return pairs; }
  // Set by the pair test so the model lays pages out in pairs.
  bool pairs = false;
};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.SetWorkFolder(dir_.File("work/"));
    model_.SetLayoutOwner(&layout_);
  }
  // A file of pages whose widths tell them apart on the sheets.
  std::string Tiff(const std::string& name, const std::vector<int>& widths, int dpi = 100) {
    const std::string path = dir_.File(name);
    // Each write appends a page 80 high at the given dpi, so a file's page order follows widths.
    for (int w : widths) EXPECT_EQ(zoimg::WritePage(path, zoimg::TIFF_UNCOMPRESSED, Page(w, 80, 8, dpi), 90), zoimg::kOk);
    return path;
  }
  std::unique_ptr<QPrinter> PdfPrinter(const std::string& name) {
    // HighResolution gives the printer the device's resolution instead of the screen's.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(dir_.File(name)));
    return printer;
  }

  testsupport::TempDir dir_;
  msg::ScriptedPresenter presenter_;
  msg::ScopedMessagePresenter scope_{presenter_};
  OneView layout_;
  CVEXOFileInfo model_;
};

TEST_F(PrintTest, DialogOpensOnTheCurrentPageWithTheDocumentsLimits) {
  QPrinter printer;
  // Five pages, current page 3: the range must open on 3 … 3 with Current Page chosen.
  CImagePrintDlg dialog(&printer, 5, 3);
  EXPECT_EQ(dialog.minPage(), 1);
  EXPECT_EQ(dialog.maxPage(), 5);
  EXPECT_EQ(dialog.printRange(), QAbstractPrintDialog::CurrentPage);
  dialog.show();
  auto* current = FindById<QRadioButton>(&dialog, CImagePrintDlg::kIdcSelection);
  auto* all = FindById<QRadioButton>(&dialog, CImagePrintDlg::kIdcAll);
  ASSERT_NE(current, nullptr);
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(current->isChecked());
  // The resource string is expected, not the built-in fallback.
  EXPECT_EQ(current->text(), QStringLiteral("Current Page(&S)"));
  EXPECT_EQ(all->text(), QStringLiteral("&All"));
  for (uint32_t id : {CImagePrintDlg::kIdcPages, CImagePrintDlg::kIdcFrom, CImagePrintDlg::kIdcTo,
                      CImagePrintDlg::kIdcCopies, CImagePrintDlg::kIdcCollate})
    EXPECT_NE(FindById(&dialog, id), nullptr) << id;
  // The From spin box takes its maximum from the page count.
  EXPECT_EQ(FindById<QSpinBox>(&dialog, CImagePrintDlg::kIdcFrom)->maximum(), 5);
  Screenshot(&dialog, QStringLiteral("print_dialog_en"));
  dialog.hide();
}

// The range choices through the whole command, five pages showing page 3.
TEST_F(PrintTest, RangeChoicesPrintTheirPages) {
  // Page 3, the one shown, is 130 wide.
  ASSERT_EQ(model_.OpenFiles({Tiff("five.tif", {110, 120, 130, 140, 150})}, false), 1);
  struct Case {
    const char* name;
    uint32_t choice;
    int from, to;
    std::vector<int> widths;
  } cases[] = {
      {"current", CImagePrintDlg::kIdcSelection, 0, 0, {130}},
      {"all", CImagePrintDlg::kIdcAll, 0, 0, {110, 120, 130, 140, 150}},
      {"pages", CImagePrintDlg::kIdcPages, 2, 4, {120, 130, 140}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = std::string(c.name) + ".pdf";
    auto printer = PdfPrinter(pdf);
    WhenPrintDialog([&](CImagePrintDlg* dialog) {
      auto* button = FindById<QRadioButton>(dialog, c.choice);
      ASSERT_NE(button, nullptr);
      button->click();
      // A zero from leaves the spin boxes as the dialog set them.
      if (c.from > 0) {
        FindById<QSpinBox>(dialog, CImagePrintDlg::kIdcFrom)->setValue(c.from);
        FindById<QSpinBox>(dialog, CImagePrintDlg::kIdcTo)->setValue(c.to);
      }
      dialog->accept();
    });
    // Active page 3 and side 0, which becomes side 1; the result is the number of sheets printed.
    EXPECT_EQ(PrintPages(nullptr, model_, 3, 0, kPrintFitPage, *printer), int(c.widths.size()));
    EXPECT_EQ(SheetCount(dir_.File(pdf)), int(c.widths.size()));
    EXPECT_EQ(Widths(Images(dir_.File(pdf))), c.widths);
  }
  // No range choice may raise a message.
  EXPECT_TRUE(presenter_.Codes().empty());
}

TEST_F(PrintTest, NothingHappensWithoutEntriesViewOrOk) {
  ASSERT_EQ(model_.OpenFiles({Tiff("one.tif", {100})}, false), 1);
  auto printer = PdfPrinter("none.pdf");
  // No entries in the file list, no active view: no dialog at all.
  EXPECT_EQ(PrintPages(nullptr, model_, 1, -1, kPrintFitPage, *printer), 0);
  EXPECT_EQ(PrintPages(nullptr, model_, 0, 0, kPrintFitPage, *printer), 0);
  WhenPrintDialog([](CImagePrintDlg* dialog) { dialog->reject(); });
  // Cancelling returns 0 as well.
  EXPECT_EQ(PrintPages(nullptr, model_, 1, 0, kPrintFitPage, *printer), 0);
  // None of the three calls may have written the PDF.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir_.File("none.pdf"))));
}

// A 600 × 300 page at 100 dpi is 152.4 mm wide at actual size; fitted it
// spans the printable width. pdfimages reports the resolution the image
// has on the sheet, from which its size follows; 1 mm of tolerance.
TEST_F(PrintTest, FitPageAndActualSizeGiveTheImageItsSizeOnTheSheet) {
  const std::string path = dir_.File("wide.tif");
  ASSERT_EQ(zoimg::WritePage(path, zoimg::TIFF_UNCOMPRESSED, Page(600, 300, 8, 100), 90), zoimg::kOk);
  ASSERT_EQ(model_.OpenFiles({path}, false), 1);
  for (int mode : {kPrintActualSize, kPrintFitPage}) {
    SCOPED_TRACE(mode);
    const std::string pdf = "mode" + std::to_string(mode) + ".pdf";
    auto printer = PdfPrinter(pdf);
    // The printable width is what a fitted image must span.
    const QRectF printable = printer->pageRect(QPrinter::Millimeter);
    // The job fields in order: first page, last page, side, mode.
    ASSERT_EQ(PrintImagePages(model_, {1, 1, 1, mode}, *printer), 1);
    const std::vector<PdfImage> images = Images(dir_.File(pdf));
    ASSERT_EQ(images.size(), 1u);
    // Size on the sheet is pixels over placed resolution: 600 / 100 × 25.4 gives 152.4 mm at
    // actual size.
    const double widthMm = 600 / images[0].xppi * 25.4, heightMm = 300 / images[0].yppi * 25.4;
    const double expectedWidth = mode == kPrintActualSize ? 152.4 : printable.width();
    EXPECT_NEAR(widthMm, expectedWidth, 1.0);
    // The aspect ratio is kept, so the 600 × 300 image is half as high as wide.
    EXPECT_NEAR(heightMm, expectedWidth / 2, 1.0);
  }
}

TEST_F(PrintTest, PairDisplayPrintsTheChosenSide) {
  const std::string main = Tiff("pair.tif", {210, 220});
  // A second file whose widths 310 and 320 differ from the main file's 210 and 220.
  const std::string companion = Tiff("pair-C.tif", {310, 320});
  layout_.pairs = true;
  ASSERT_EQ(model_.OpenFilePairs({main}, false, false), 1);
  std::vector<int> side[3];
  for (int s : {1, 2}) {
    const std::string pdf = "side" + std::to_string(s) + ".pdf";
    auto printer = PdfPrinter(pdf);
    WhenPrintDialog([](CImagePrintDlg* dialog) {
      FindById<QRadioButton>(dialog, CImagePrintDlg::kIdcAll)->click();
      dialog->accept();
    });
    // The side goes in as the file list side; printing all pages gives 2 sheets for either side.
    ASSERT_EQ(PrintPages(nullptr, model_, 1, s, kPrintFitPage, *printer), 2);
    side[s] = Widths(Images(dir_.File(pdf)));
  }
  // The two sides are the two files of the pair, one each.
  PageSource s2;
  // Which file is side 2 is read from the model rather than assumed.
  ASSERT_TRUE(model_.GetPageSource(model_.PageToIndex(1), 2, &s2));
  const bool side2IsMain = s2.path == main;
  EXPECT_EQ(side[2], side2IsMain ? std::vector<int>({210, 220}) : std::vector<int>({310, 320}));
  EXPECT_EQ(side[1], side2IsMain ? std::vector<int>({310, 320}) : std::vector<int>({210, 220}));
}

// A 1-bit page of one-pixel stripes at 300 dpi, printed at actual size and
// fitted (enlarged): the sheet carries it as the same 1-bit image, pixel for
// pixel, placed at 300 dpi at actual size. Smoothing would have made it an
// 8-bit image of greys.
TEST_F(PrintTest, OneBitPageStaysSharp) {
  const std::string path = dir_.File("mono.tif");
  zoimg::PageImage page = Page(304, 200, 1, 300, 0);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width / 8; ++x) page.pixels[size_t(y) * page.Stride() + x] = 0xAA;
  ASSERT_EQ(zoimg::WritePage(path, zoimg::TIFF_G4_FAX, page, 90), zoimg::kOk);
  ASSERT_EQ(model_.OpenFiles({path}, false), 1);
  for (int mode : {kPrintActualSize, kPrintFitPage}) {
    SCOPED_TRACE(mode);
    const std::string pdf = dir_.File("mono" + std::to_string(mode) + ".pdf");
    auto printer = PdfPrinter("mono" + std::to_string(mode) + ".pdf");
    // Matching the page's 300 dpi, so at actual size each image pixel is one device pixel.
    printer->setResolution(300);
    ASSERT_EQ(PrintImagePages(model_, {1, 1, 1, mode}, *printer), 1);
    const std::vector<PdfImage> images = Images(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].bpc, 1);
    EXPECT_EQ(images[0].width, 304);
    if (mode == kPrintActualSize) {
      // Only at actual size is the placed resolution fixed; fitting enlarges the image.
      EXPECT_NEAR(images[0].xppi, 300, 1);
    }
    const QString prefix = QString::fromStdString(dir_.File("extract" + std::to_string(mode)));
    Tool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), QString::fromStdString(pdf), prefix});
    // pdfimages -png names the first image it extracts prefix-000.png.
    QImage sheet(prefix + QStringLiteral("-000.png"));
    ASSERT_FALSE(sheet.isNull());
    sheet = sheet.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(sheet.size(), QSize(304, 200));
    int wrong = 0;
    for (int y = 0; y < sheet.height(); ++y)
      for (int x = 0; x < sheet.width(); ++x) wrong += sheet.pixel(x, y) != (x % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PrintTest, PageThatCannotBeLoadedLeavesABlankSheet) {
  const std::string first = Tiff("first.tif", {110});
  const std::string gone = Tiff("gone.tif", {120});
  const std::string last = Tiff("last.tif", {130});
  ASSERT_EQ(model_.OpenFiles({first, gone, last}, false), 1);
  // Removed after opening, so the model still counts page 2 but cannot load it.
  std::filesystem::remove(gone);
  auto printer = PdfPrinter("gap.pdf");
  // The blank sheet still counts; the failed load raises message 0x07 exactly once.
  EXPECT_EQ(PrintImagePages(model_, {1, 3, 1, kPrintFitPage}, *printer), 3);
  EXPECT_EQ(presenter_.Codes(), std::vector<uint32_t>{0x07});
  EXPECT_EQ(SheetCount(dir_.File("gap.pdf")), 3);
  const std::vector<PdfImage> images = Images(dir_.File("gap.pdf"));
  ASSERT_EQ(images.size(), 2u);
  // Images sit on sheets 1 and 3 only; sheet 2 is blank.
  EXPECT_EQ((std::vector<int>{images[0].sheet, images[1].sheet}), (std::vector<int>{1, 3}));
}

TEST_F(PrintTest, DeletedPagesAreNotCounted) {
  ASSERT_EQ(model_.OpenFiles({Tiff("three.tif", {110, 120, 130})}, false), 1);
  model_.FillViewSlots(2);
  // With page 2 in slot 0, deleting slot 0 removes the page 120 wide, leaving 2 pages.
  ASSERT_EQ(model_.DeletePage(0, -1), 1);
  ASSERT_EQ(model_.Total(), 2);
  auto printer = PdfPrinter("deleted.pdf");
  WhenPrintDialog([](CImagePrintDlg* dialog) {
    // The dialog's limit follows the model's total after the deletion.
    EXPECT_EQ(dialog->maxPage(), 2);
    FindById<QRadioButton>(dialog, CImagePrintDlg::kIdcAll)->click();
    dialog->accept();
  });
  EXPECT_EQ(PrintPages(nullptr, model_, 1, 0, kPrintFitPage, *printer), 2);
  EXPECT_EQ(Widths(Images(dir_.File("deleted.pdf"))), (std::vector<int>{110, 130}));
}

TEST_F(PrintTest, CopiesInTheChosenOrder) {
  ASSERT_EQ(model_.OpenFiles({Tiff("two.tif", {110, 120})}, false), 1);
  struct Case {
    bool collate;
    std::vector<int> widths;
  } cases[] = {{true, {110, 120, 110, 120}}, {false, {110, 110, 120, 120}}};
  for (const Case& c : cases) {
    auto printer = PdfPrinter(c.collate ? "collated.pdf" : "uncollated.pdf");
    printer->setCopyCount(2);
    printer->setCollateCopies(c.collate);
    // A PDF printer makes no copies itself, so PrintImagePages makes them: collated, the page is
    // first + sheet % 2, giving 1, 2, 1, 2; uncollated, first + sheet / 2, giving 1, 1, 2, 2.
    ASSERT_FALSE(printer->supportsMultipleCopies());
    EXPECT_EQ(PrintImagePages(model_, {1, 2, 1, kPrintFitPage}, *printer), 4);
    EXPECT_EQ(Widths(Images(printer->outputFileName().toStdString())), c.widths);
  }
}

TEST_F(PrintTest, PrinterThatCannotStartWritesNothing) {
  ASSERT_EQ(model_.OpenFiles({Tiff("one.tif", {100})}, false), 1);
  // A folder nobody can write to, even the superuser: a plain file.
  const std::string locked = dir_.File("locked/");
  testsupport::WriteFile(dir_.File("locked"), "not a folder");
  QMainWindow frame;
  // Makes the status bar, so a progress bar could be shown if printing started.
  frame.statusBar();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(locked + "out.pdf"));
  // The painter fails to begin, so 0 comes back before any progress bar is made.
  EXPECT_EQ(PrintImagePages(model_, {1, 1, 1, kPrintFitPage}, printer, &frame), 0);
  ASSERT_EQ(presenter_.Calls().size(), 1u);
  EXPECT_EQ(presenter_.Calls()[0].code, 0x08u);
  // Message 0x08 names the output file, which PrinterName prefers to the printer's name.
  EXPECT_EQ(presenter_.Calls()[0].detail, locked + "out.pdf");
  EXPECT_EQ(testsupport::ReadFile(dir_.File("locked")), "not a folder");
  // No progress bar is left in the status bar.
  EXPECT_EQ(frame.statusBar()->findChildren<QProgressBar*>().size(), 0);
}

}  // namespace
}  // namespace view
