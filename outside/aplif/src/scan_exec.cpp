// The scan: pages off the device layer (ZoScan, read on its own worker
// thread), each written as a page file through the image file layer and
// announced to the caller, on the caller's thread with its event loop
// turning so that its panes repaint and the progress window's Cancel works.
#include "scan_exec.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Hux_ImgFlt.h"
#include "ZoImgFileIO.h"
#include "platform/global_memory.h"
#include "ZoScan.h"
#include "dialogs.h"
#include "instance.h"
#include "platform/paths.h"
#include "aplif_resources.h"

namespace aplif {

namespace {

constexpr int32_t kWaitSliceMs = 30;

// The image file type of a page from the naming's file type code (0 TIFF,
// 1 BMP, 2 JPEG, 3 PDF, −1 by image type) and its depth.
int32_t PageFileType(const ScanFileInfo& info, int bits) {
  int32_t code = info.fileType;
  if (code < 0) {
    code = bits == 1 ? info.fileTypes.bwFileType
           : bits == 4 ? info.fileTypes.gray16FileType
           : bits == 8 ? info.fileTypes.gray256FileType
                       : info.fileTypes.colorFileType;
  }
  switch (code) {
    case 1: return zoimg::BMP_UNCOMPRESSED;
    case 2: return bits >= 8 ? zoimg::JPEG : zoimg::TIFF_G4_FAX;  // JPEG holds no 1-bit pages
    case 3: return zoimg::PDF;
    default: break;
  }
  // TIFF: the compression the caller chose for the depth (1 G3, 2 G4, 3 JPEG).
  const int32_t c = info.compression[bits == 1 ? 0 : bits == 4 ? 1 : bits == 8 ? 2 : 3];
  if (bits == 1) return c == 1 ? zoimg::TIFF_G3_FAX : c == 2 ? zoimg::TIFF_G4_FAX : zoimg::TIFF_UNCOMPRESSED;
  if (bits >= 8 && c == 3) return zoimg::TIFF_JPEG;
  return zoimg::TIFF_UNCOMPRESSED;
}

const char* ExtensionOf(int32_t type) {
  switch (type) {
    case zoimg::BMP_UNCOMPRESSED: return "bmp";
    case zoimg::JPEG: return "jpg";
    case zoimg::PDF: return "pdf";
    default: return "tif";
  }
}

bool MultiPageType(int32_t type) { return type != zoimg::BMP_UNCOMPRESSED && type != zoimg::JPEG; }

std::string FeederFolder() {
  if (const char* dir = std::getenv("VISTEL_FEEDER_DIR"); dir && *dir) return dir;
  return platform::ProgramFolder() + "Feeder";
}

zoscan::ColorMode ModeOf(int32_t imageType) {
  switch (imageType) {
    case APL_IMAGE_GRAY16:
    case APL_IMAGE_GRAY256: return zoscan::ColorMode::kGray;
    case APL_IMAGE_COLOR: return zoscan::ColorMode::kColor;
    default: return zoscan::ColorMode::kLineart;  // the two-stream types deliver their black and white stream
  }
}

// Straightens the page and cuts it to the paper with the filter library;
// a page the library refuses is kept as it came.
void Straighten(zoimg::PageImage& page) {
  HUX_IMG_FILTER_PARAM prm{};
  prm.verNo = 9;
  prm.binaryMode = IMG_FLT_BINARY_OFF;
  prm.detectedAngle = 0xFFFF;
  for (int i = 0; i < 256; ++i) prm.gamma_r[i] = prm.gamma_g[i] = prm.gamma_b[i] = uint8_t(i);
  prm.deskew = IMG_FLT_ON;
  prm.crop = IMG_FLT_ON;
  HUX_IMG_INF inf{};
  inf.pOrgImg = page.pixels.data();
  inf.dwWidth = uint32_t(page.width);
  inf.dwHeight = uint32_t(page.height);
  inf.bitsPixel = uint8_t(page.bitsPerPixel);
  inf.dataDIB = IMG_FLT_OFF;
  inf.dataUpDown = IMG_FLT_UPDOWN_NORMAL;
  inf.orderRGB = IMG_FLT_COLOR_BGR;
  inf.inLineAlign = inf.outLineAlign = IMG_FLT_MEM_BNDRY32;
  inf.imgDpiX = uint32_t(page.xDpi);
  inf.imgDpiY = uint32_t(page.yDpi);
  if (HUX_ImgFlt_Execute(&inf, &prm) != 0) {
    if (inf.hOutBuff) GlobalFree(inf.hOutBuff);
    return;
  }
  if (inf.bitsPixel != page.bitsPerPixel) {
    if (inf.hOutBuff) GlobalFree(inf.hOutBuff);
    return;
  }
  const size_t stride = ((size_t(inf.dwWidth) * inf.bitsPixel + 31) / 32) * 4;
  const size_t bytes = stride * inf.dwHeight;
  if (inf.outBuffKind == IMG_FLT_MEMAREA_NEW && inf.hOutBuff) {
    const auto* data = static_cast<const uint8_t*>(GlobalLock(inf.hOutBuff));
    if (data && GlobalSize(inf.hOutBuff) >= bytes) page.pixels.assign(data, data + bytes);
    GlobalUnlock(inf.hOutBuff);
    GlobalFree(inf.hOutBuff);
  } else {
    page.pixels.resize(bytes);
  }
  page.width = int32_t(inf.dwWidth);
  page.height = int32_t(inf.dwHeight);
}

}  // namespace

int32_t RunScan(CAplIFData& data, int32_t mode, int32_t, char*, int32_t* detail) {
  Instance& inst = State();
  *detail = 0;
  if ((mode != 1 && mode != 2 && mode != 4 && mode != 8 && mode != 16) || !inst.eventFunc || !inst.fileInfo)
    return APLIF_ERR_BAD_ARGUMENT;
  if (data.curScannerId <= 0) return APLIF_ERR_NO_SCANNER;
  const int32_t scanIndex = inst.store.ScanInForce(mode == 2);
  ScanSetting setting;
  if (scanIndex >= 0 && scanIndex < int32_t(inst.store.scans.size())) setting = inst.store.scans[size_t(scanIndex)];
  const ScanFileInfo info = *inst.fileInfo;

  zoscan::Scanner scanner;
  if (const int32_t r = scanner.Open(data.curScannerId); r != zoscan::kOk) {
    *detail = r;
    return APLIF_ERR_DEVICE;
  }
  zoscan::ScanOptions options;
  options.source = setting.duplex ? zoscan::Source::kAdfDuplex : zoscan::Source::kAdf;
  options.mode = ModeOf(setting.imageType);
  options.dpi = setting.resolution;
  const PaperSize paper = PaperSizeOf(setting.paper);
  options.pageWidth = paper.width;
  options.pageHeight = paper.length;
  options.feederFolder = FeederFolder();
  // How many sheets the feeder generates when it has no image files.
  if (const char* sheets = std::getenv("VISTEL_FEEDER_SHEETS"); sheets && *sheets)
    options.generatedSheets = std::clamp(std::atoi(sheets), 1, 100000);
  options.readAhead = 1;
  // Replacing a page takes one sheet.
  if (mode == 8) options.maxSheets = 1;
  if (const int32_t r = scanner.Start(options); r != zoscan::kOk) {
    *detail = r;
    return APLIF_ERR_DEVICE;
  }
  SendToOwner(APLIF_MSG_SCAN_STARTED, 0);

  // A progress window with Cancel while the pages come (not without a screen).
  std::unique_ptr<QProgressDialog> progress;
  const bool screen = qobject_cast<QApplication*>(QCoreApplication::instance()) &&
                      QGuiApplication::platformName() != QLatin1String("offscreen");
  if (screen) {
    progress = std::make_unique<QProgressDialog>(Text(TextId::kScanProgress),
                                                 Text(TextId::kButtonCancel), 0, 0);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setWindowTitle(QString::fromStdString(inst.title));
    progress->setMinimumDuration(0);
    progress->show();
  }

  int32_t result = 0;
  int32_t pages = 0;
  std::string multiFile;
  int32_t pagesInMultiFile = 0;
  bool stopped = false;
  for (;;) {
    zoscan::Sheet sheet;
    const int32_t w = scanner.WaitSheet(&sheet, kWaitSliceMs);
    if (w == zoscan::kPending) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, kWaitSliceMs);
      if (progress && progress->wasCanceled() && !stopped) {
        scanner.Cancel();
        stopped = true;
      }
      continue;
    }
    if (w != zoscan::kOk) break;
    // A sheet the device had already read when the scan was stopped is
    // neither written nor announced: the user or the caller refused it.
    if (stopped) continue;
    Straighten(sheet.image);
    const int bits = sheet.image.bitsPerPixel;
    const int32_t type = PageFileType(info, bits);
    // One multi-page file, or a numbered file a page.
    std::string path;
    bool newFile = false;
    if (info.multiPage != 0 && MultiPageType(type)) {
      path = info.folder + info.name + "." + (info.extension.empty() ? std::string(ExtensionOf(type)) : info.extension);
      newFile = pagesInMultiFile == 0;
      if (newFile) {
        std::error_code ec;
        std::filesystem::remove(path, ec);  // the naming dialog already agreed to overwrite it
      }
    } else {
      char number[16];
      std::snprintf(number, sizeof number, "%0*d", std::max(1, info.digits), info.initialNumber + pages);
      path = info.folder + info.name + number + "." + ExtensionOf(type);
      newFile = true;
    }
    if (const int32_t e = zoimg::WritePage(path, type, sheet.image, info.jpegQuality); e != zoimg::kOk) {
      *detail = e;
      result = APLIF_ERR_FILE;
      scanner.Cancel();
      break;
    }
    ++pages;
    pagesInMultiFile = newFile ? 1 : pagesInMultiFile + 1;
    if (progress) progress->setLabelText(Text(TextId::kScanProgress) + QStringLiteral(" %1").arg(pages));
    APLIF_PAGE_EVENT event{};
    event.size = sizeof event;
    event.pageNumber = pages;
    event.attribute = 0;
    event.bitsPerPixel = bits;
    event.width = sheet.image.width;
    event.height = sheet.image.height;
    event.dpi = sheet.image.xDpi;
    event.fileReady = 1;
    event.side = uint8_t(sheet.side);
    event.pageInFile = info.multiPage != 0 && MultiPageType(type) ? pagesInMultiFile : 1;
    event.newFile = newFile ? 1 : 0;
    event.fileType = zoimg::GetPageFileType(path, event.pageInFile);
    inst.currentPageFile = path;
    const int32_t answer = inst.eventFunc(&event);
    inst.currentPageFile.clear();
    // The caller's panes paint the page and Cancel stays live even while
    // the device keeps pages coming without a pause.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (progress && progress->wasCanceled() && !stopped) {
      scanner.Cancel();
      stopped = true;
    }
    if (answer < 0 && !stopped) {
      scanner.Cancel();
      stopped = true;
    }
  }
  const int32_t finished = scanner.Finish();
  scanner.Close();
  if (progress) progress->close();
  SendToOwner(APLIF_MSG_SCAN_ENDED, uintptr_t(pages));
  if (result != 0) return result;
  if (finished == zoscan::kCancelled || stopped) return 1;
  if (finished < 0) {
    *detail = finished;
    return APLIF_ERR_DEVICE;
  }
  return 0;
}

}  // namespace aplif
