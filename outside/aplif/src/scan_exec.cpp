// The scan: pages off the device layer (ZoScan, read on its own worker
// thread), each written as a page file through the image file layer and
// announced to the caller, on the caller's thread with its event loop
// turning so that its panes repaint and the progress window's Cancel works.
#include "scan_exec.h"

#include <QApplication>
#include <QProgressDialog>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ZoImgFileIO.h"
#include "ZoScan.h"
#include "aplif_resources.h"
#include "common_dialogs.h"
#include "dialogs.h"
#include "instance.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "profile_text.h"
#include "sheet_filter.h"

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

std::string Numbered(int32_t number, int32_t digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*d", std::clamp(digits, 1, 9), number);
  return text;
}

// "<stem>-C.<ext>": the companion of a two-stream page.
std::string CompanionStem(const std::string& stem) { return stem + "-C"; }

// Where the pages of a scan go: the naming's one multi-page file or
// numbered single-page files, or, for a job scan, the job's numbered files
// (see BelvAplIF.h for the division rules). Main and companion files break
// together.
class PageFiles {
 public:
  struct Target {
    std::string path;
    bool newFile = false;
    int32_t pageInFile = 1;
  };

  PageFiles(const ScanFileInfo& info, const JobSetting* job, std::string jobFolder)
      : info_(info), job_(job), jobFolder_(std::move(jobFolder)) {}

  // A job scan goes on in the previous job's last file.
  void Continue(const std::string& stem, int32_t sheets) {
    stem_ = stem;
    sheetsInFile_ = sheets;
    continued_ = true;
  }
  // The next sheet starts a new file (a separator or control sheet).
  void Break() { breakPending_ = true; }

  // Names the main (and companion) page of the next sheet.
  void NextSheet(int32_t mainType, int32_t companionType) {
    const bool multi = MultiPageType(mainType) && (companionType < 0 || MultiPageType(companionType));
    bool fresh;
    if (job_) {
      fresh = !multi || breakPending_ || stem_.empty() ||
              (job_->pagesPerFile > 0 && sheetsInFile_ >= job_->pagesPerFile);
      if (fresh) stem_ = jobFolder_ + job_->filePrefix + Numbered(NextJobNumber(), job_->digits);
    } else if (info_.multiPage != 0 && multi) {
      fresh = stem_.empty();
      stem_ = info_.folder + info_.name;
    } else {
      fresh = true;
      stem_ = info_.folder + info_.name + Numbered(info_.initialNumber + sheets_, std::max(1, info_.digits));
    }
    breakPending_ = false;
    sheetsInFile_ = fresh ? 1 : sheetsInFile_ + 1;
    ++sheets_;
    // A file started here replaces what an earlier scan left under the
    // name (the naming dialog asked); a continued job file is appended to.
    const bool replace = fresh && !continued_;
    continued_ = continued_ && !fresh;
    main_ = Make(mainType, stem_, fresh, replace, /*useNamingExtension=*/!job_ && info_.multiPage != 0);
    companion_ = companionType >= 0 ? Make(companionType, CompanionStem(stem_), fresh, replace, false) : Target{};
  }

  const Target& Main() const noexcept { return main_; }
  const Target& Companion() const noexcept { return companion_; }
  const std::string& Stem() const noexcept { return stem_; }
  int32_t SheetsInFile() const noexcept { return sheetsInFile_; }

 private:
  Target Make(int32_t type, const std::string& stem, bool fresh, bool replace, bool useNamingExtension) {
    Target t;
    const std::string ext =
        useNamingExtension && !info_.extension.empty() ? info_.extension : std::string(ExtensionOf(type));
    t.path = stem + "." + ext;
    t.newFile = fresh;
    if (replace) {
      std::error_code ec;
      std::filesystem::remove(t.path, ec);
    }
    t.pageInFile = fresh ? 1 : sheetsInFile_;
    return t;
  }

  // One past the highest number a file of the job's prefix has in the
  // folder, so that a new job file never replaces an old one.
  int32_t NextJobNumber() {
    if (nextJobNumber_ == 0) {
      nextJobNumber_ = 1;
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(jobFolder_, ec)) {
        const std::string name = entry.path().stem().string();
        if (name.size() <= job_->filePrefix.size() || !EqualsIgnoringCase(name.substr(0, job_->filePrefix.size()), job_->filePrefix))
          continue;
        std::string digits = name.substr(job_->filePrefix.size());
        if (digits.size() > 2 && digits.compare(digits.size() - 2, 2, "-C") == 0) digits.resize(digits.size() - 2);
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
          continue;
        nextJobNumber_ = std::max(nextJobNumber_, std::atoi(digits.c_str()) + 1);
      }
    }
    return nextJobNumber_++;
  }

  const ScanFileInfo& info_;
  const JobSetting* job_;
  std::string jobFolder_;
  std::string stem_;
  int32_t sheets_ = 0;
  int32_t sheetsInFile_ = 0;
  int32_t nextJobNumber_ = 0;
  bool breakPending_ = false;
  bool continued_ = false;
  Target main_, companion_;
};

// The job scan's memory of where it ended (JobSet.ini, [JobSet]
// LastJobFile = the stem of its last file, LastJobSheets).
struct LastJob {
  std::string stem;
  int32_t sheets = 0;
};

LastJob ReadLastJob(const std::string& jobIni) {
  const ProfileText text = ReadProfileText(jobIni);
  LastJob last;
  if (text.error) return last;
  last.stem = FindString(text.text, "JobSet", "LastJobFile").value_or(std::string());
  last.sheets = std::max(0, FindInt(text.text, "JobSet", "LastJobSheets", 0));
  return last;
}

void WriteLastJob(const std::string& jobIni, const LastJob& last) {
  ProfileText text = ReadProfileText(jobIni);
  if (text.error) return;
  std::string t = WithString(text.text, "JobSet", "LastJobFile", last.stem);
  t = WithInt(t, "JobSet", "LastJobSheets", last.sheets);
  int error = 0;
  ReplaceProfileText(jobIni, t, &error);  // a job that cannot be continued later is no loss now
}

// Whether the last job's file is still there to go on with.
bool LastJobExists(const LastJob& last) {
  if (last.stem.empty() || last.sheets <= 0) return false;
  std::error_code ec;
  const std::filesystem::path stem(last.stem);
  for (const auto& entry : std::filesystem::directory_iterator(stem.parent_path(), ec))
    if (entry.path().stem() == stem.filename()) return true;
  return false;
}

std::string DefaultJobFolder() { return platform::ProgramFolder() + "Image/Job/"; }

void ShowStop(const QString& text) {
  platform::ShowMessageBox(OwnerWidget(), text.toStdString(), MessageCaption(TextId::kCaptionScan),
                           platform::kMbOk | platform::kMbIconStop);
}

}  // namespace

int32_t RunScan(CAplIFData& data, int32_t mode, int32_t, char* jobFolder, int32_t continueOption, int32_t* detail) {
  Instance& inst = State();
  *detail = 0;
  if ((mode != 1 && mode != 2 && mode != 4 && mode != 8 && mode != 16) || !inst.eventFunc || !inst.fileInfo)
    return APLIF_ERR_BAD_ARGUMENT;
  if (data.curScannerId <= 0) return APLIF_ERR_NO_SCANNER;
  const int32_t scanIndex = inst.store.ScanInForce(mode == 2);
  ScanSetting setting;
  if (scanIndex >= 0 && scanIndex < int32_t(inst.store.scans.size())) setting = inst.store.scans[size_t(scanIndex)];
  // Asking which languages the engine reads loads it: only when needed.
  if (setting.filters.autoOrientation)
    setting.filters.orientationLanguage = uint32_t(OrientationLanguage(inst.scanIni));
  const ScanFileInfo info = *inst.fileInfo;

  // A job scan writes the job's files into the job folder, which it tells
  // the caller through the buffer.
  const JobSetting* job = nullptr;
  std::string folder;
  if (mode == 2 && inst.store.curJob >= 0 && inst.store.curJob < int32_t(inst.store.jobs.size())) {
    job = &inst.store.jobs[size_t(inst.store.curJob)];
    folder = jobFolder && jobFolder[0] ? std::string(jobFolder) : DefaultJobFolder();
    if (folder.back() != '/') folder += '/';
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (jobFolder && folder.size() < APLIF_JOB_FOLDER_SIZE) std::snprintf(jobFolder, APLIF_JOB_FOLDER_SIZE, "%s", folder.c_str());
  }
  PageFiles files(info, job, folder);
  if (job && continueOption != 0) {
    const LastJob last = ReadLastJob(inst.jobIni);
    if (LastJobExists(last) && std::filesystem::path(last.stem).parent_path() == std::filesystem::path(folder).parent_path() &&
        platform::ShowMessageBox(OwnerWidget(), Text(TextId::kAskContinueJob).toStdString(),
                                 MessageCaption(TextId::kCaptionScan),
                                 platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes)
      files.Continue(last.stem, last.sheets);
  }

  zoscan::Scanner scanner;
  if (const int32_t r = scanner.Open(data.curScannerId); r != zoscan::kOk) {
    *detail = r;
    ShowStop(Text(TextId::kErrDeviceStopped).arg(QString::fromUtf8(zoscan::ResultText(r))));
    return APLIF_ERR_DEVICE;
  }
  zoscan::ScanOptions options;
  options.source = setting.duplex ? zoscan::Source::kAdfDuplex : zoscan::Source::kAdf;
  options.mode = DeviceModeOf(setting);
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
    ShowStop(Text(TextId::kErrDeviceStopped).arg(QString::fromUtf8(zoscan::ResultText(r))));
    return APLIF_ERR_DEVICE;
  }
  SendToOwner(APLIF_MSG_SCAN_STARTED, 0);

  // A progress window with Cancel while the pages come (not without a screen).
  std::unique_ptr<QProgressDialog> progress;
  const bool screen = qobject_cast<QApplication*>(QCoreApplication::instance()) && !platform::NobodyCanSeeWindows();
  if (screen) {
    progress = std::make_unique<QProgressDialog>(Text(TextId::kScanProgress),
                                                 Text(TextId::kButtonCancel), 0, 0);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setWindowTitle(QString::fromStdString(inst.title));
    progress->setMinimumDuration(0);
    progress->show();
  }

  // Both sides of a sheet go through the library together (not when the
  // sheets are split into documents: each document is a page of its own).
  std::unique_ptr<DuplexSheet> duplex;
  if (setting.duplex && !setting.filters.multiCrop) duplex = std::make_unique<DuplexSheet>(setting, job != nullptr);
  int32_t result = 0;
  int32_t pages = 0;   // events sent
  int32_t sheets = 0;  // sheets read
  bool stopped = false;
  auto stop = [&] {
    if (!stopped) scanner.Cancel();
    stopped = true;
  };
  // Writes one page file and tells the caller; false when the scan stops.
  auto deliver = [&](const PageFiles::Target& target, const zoimg::PageImage& image, int32_t type,
                     int32_t attribute, int32_t side) {
    if (const int32_t e = zoimg::WritePage(target.path, type, image, info.jpegQuality); e != zoimg::kOk) {
      *detail = e;
      result = APLIF_ERR_FILE;
      ShowStop(Text(TextId::kErrPageWrite).arg(sheets).arg(QString::fromStdString(target.path)).arg(e));
      stop();
      return false;
    }
    ++pages;
    APLIF_PAGE_EVENT event{};
    event.size = sizeof event;
    event.pageNumber = pages;
    event.attribute = attribute;
    event.bitsPerPixel = image.bitsPerPixel;
    event.width = image.width;
    event.height = image.height;
    event.dpi = image.xDpi;
    event.fileReady = 1;
    event.side = uint8_t(side);
    event.pageInFile = target.pageInFile;
    event.newFile = target.newFile ? 1 : 0;
    event.fileType = zoimg::GetPageFileType(target.path, event.pageInFile);
    inst.currentPageFile = target.path;
    const int32_t answer = inst.eventFunc(&event);
    inst.currentPageFile.clear();
    if (answer < 0) stop();
    return answer >= 0;
  };

  for (;;) {
    zoscan::Sheet sheet;
    const int32_t w = scanner.WaitSheet(&sheet, kWaitSliceMs);
    if (w == zoscan::kPending) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, kWaitSliceMs);
      if (progress && progress->wasCanceled()) stop();
      continue;
    }
    if (w != zoscan::kOk) break;
    // A sheet the device had already read when the scan was stopped is
    // neither written nor announced: the user or the caller refused it.
    if (stopped) continue;
    ++sheets;
    FilteredSheet filtered;
    const int32_t rc = duplex ? duplex->Filter(std::move(sheet.image), sheet.side, &filtered)
                              : FilterSheet(setting, std::move(sheet.image), job != nullptr, &filtered);
    if (rc != 0) {
      *detail = rc;
      result = APLIF_ERR_FILTER;
      ShowStop(Text(TextId::kErrFilter).arg(sheets).arg(rc).arg(Text(TextId::kFilterCodeFirst, rc)));
      stop();
      continue;
    }
    // A control sheet between the documents of a job ends a file.
    if (filtered.controlCode != 0) {
      files.Break();
      continue;
    }
    // So does a blank sheet, when the job says so.
    if (job && job->separator) {
      bool separator = filtered.blank;
      if (!separator && filtered.pages.size() == 1 &&
          IsBlankSheet(filtered.pages.front().main, setting.filters.blankRatio, &separator) != 0)
        separator = false;
      if (separator) {
        files.Break();
        continue;
      }
    }
    for (const FilteredPage& page : filtered.pages) {
      const bool twoStreams = !page.companion.pixels.empty();
      const int32_t mainType = PageFileType(info, page.main.bitsPerPixel);
      const int32_t companionType = twoStreams ? PageFileType(info, page.companion.bitsPerPixel) : -1;
      files.NextSheet(mainType, companionType);
      // The companion comes first: it opens the pair the main page completes.
      if (twoStreams && !deliver(files.Companion(), page.companion, companionType, 1, sheet.side)) break;
      if (!deliver(files.Main(), page.main, mainType, 0, sheet.side)) break;
    }
    if (stopped) continue;
    if (progress) progress->setLabelText(Text(TextId::kScanProgress) + QStringLiteral(" %1").arg(sheets));
    // The caller's panes paint the page and Cancel stays live even while
    // the device keeps pages coming without a pause.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (progress && progress->wasCanceled()) stop();
  }
  const int32_t finished = scanner.Finish();
  scanner.Close();
  if (progress) progress->close();
  if (job && !files.Stem().empty()) WriteLastJob(inst.jobIni, {files.Stem(), files.SheetsInFile()});
  SendToOwner(APLIF_MSG_SCAN_ENDED, uintptr_t(pages));
  if (result != 0) return result;
  if (finished == zoscan::kCancelled || stopped) return 1;
  if (finished < 0) {
    *detail = finished;
    ShowStop(Text(TextId::kErrDeviceStopped).arg(QString::fromUtf8(zoscan::ResultText(finished))));
    return APLIF_ERR_DEVICE;
  }
  return 0;
}

}  // namespace aplif
