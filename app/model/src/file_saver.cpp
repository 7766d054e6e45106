// CVEXOFileSaver: writing edits back, replacing files safely, the prompts.
#include "model/file_saver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ZoImgFileIO.h"
#include "message/message_presenter.h"
#include "model/vexo_dib.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/syserror.h"
#include "res/resource_module.h"

namespace fs = std::filesystem;

namespace {

// Shows the message for code with detail attached and discards the user's answer, so it is only
// used where nothing depends on the choice.
void Show(uint32_t code, std::string_view detail) { msg::Messages().ShowMessage(code, detail, false); }

// Takes the text after the last dot only when that dot lies in the final path component:
// "/x/y.tif" gives "tif", "/a.b/c" gives empty, and "name." gives empty.
std::string Extension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

// Only the four TIFF encodings count; BMP, JPEG and PDF are left out.
bool IsTiffType(int type) {
  return type == zoimg::TIFF_UNCOMPRESSED || type == zoimg::TIFF_G3_FAX || type == zoimg::TIFF_G4_FAX ||
         type == zoimg::TIFF_JPEG;
}

// Test-only: with VISTEL_ABORT_AFTER_WRITE=n the process ends at once after
// its n-th write step of a save (a page written, the file flushed, a move, a
// rename), so that a test can prove every moment of a save leaves a sound
// file behind.
void WriteStepDone() {
  // An unset or empty variable turns the hook off. The counter is static, so n counts write steps
  // since the process started, across saves. A value that strtol reads as 0 or less ends the
  // process at the first step.
  const char* v = std::getenv("VISTEL_ABORT_AFTER_WRITE");
  if (!v || !*v) return;
  static long steps = 0;
  if (++steps >= std::strtol(v, nullptr, 10)) _exit(86);
}

// fsync through a fresh read-only descriptor pushes to disk the data written earlier by whatever
// descriptor wrote it. Returns false when open or fsync fails.
bool FlushFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Syncing the directory makes a rename or a new entry in it survive a crash. A bare file name has
// an empty parent, so the current directory is used instead. Failures are ignored.
void FlushFolderOf(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

// Copies src to dst (a new file), flushed. errno on failure.
bool CopyFlushed(const std::string& src, const std::string& dst) {
  // When open fails, the function returns false with errno left as open set it.
  const int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // O_TRUNC empties any existing dst. The 0666 mode is then narrowed by the process umask.
  const int out = open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    // errno is kept across close(in) so the caller sees why dst could not be opened.
    const int e = errno;
    close(in);
    errno = e;
    return false;
  }
  char buf[1 << 16];
  bool ok = true;
  // Copies 64 KiB at a time until read returns 0 at end of file. A read interrupted by a signal
  // (EINTR) is retried.
  for (;;) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // Handles short writes. If a 65536-byte read is followed by a write that returns 40000, the
    // next write starts at offset 40000 with the remaining 25536 bytes.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buf + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // The read or write error code is captured here, before fsync and close run and may change
  // errno.
  const int e = errno;
  ok = ok && fsync(out) == 0;
  close(in);
  // close(out) runs even when ok is already false, so the descriptor is always released.
  ok = close(out) == 0 && ok;
  if (!ok) {
    // A partial or unflushed copy is deleted, so no half-written dst remains. EIO stands in when
    // no error code was captured.
    unlink(dst.c_str());
    errno = e ? e : EIO;
  }
  return ok;
}

// JPEG holds only grey and colour: a 1- or 4-bit page becomes 8-bit grey
// (palette entries by their luminance) before it is written as JPEG.
// 0, or the error code of the failed write.
int WriteForType(CVexoDIB& dib, const std::string& path, int32_t type, int32_t quality) {
  // A page goes straight to Write2File when there is no page image, when the target is neither
  // JPEG nor TIFF_JPEG, or when the page has 8 bits per pixel or more.
  const zoimg::PageImage* src = dib.GetPageImage();
  if (!src || (type != zoimg::JPEG && type != zoimg::TIFF_JPEG) || src->bitsPerPixel >= 8)
    return dib.Write2File(path, type) ? 0 : CDIB::GetErrorInformation();
  zoimg::PageImage grey;
  grey.width = src->width;
  grey.height = src->height;
  grey.bitsPerPixel = 8;
  grey.xDpi = src->xDpi;
  grey.yDpi = src->yDpi;
  // Builds a grey ramp palette with each entry repeating i in all three colour bytes; entry 128
  // becomes 0x808080.
  for (uint32_t i = 0; i < 256; ++i) grey.palette.push_back(i * 0x010101u);
  grey.pixels.assign(size_t(grey.Stride()) * size_t(grey.height), 0);
  // Sixteen entries cover both 1-bit (2 colours) and 4-bit (16 colours) palettes. Entries the
  // source palette lacks stay 0, which is black.
  uint8_t lum[16] = {};
  for (size_t i = 0; i < src->palette.size() && i < 16; ++i) {
    const uint32_t c = src->palette[i];
    // Weighted luminance of the palette colour. Pure red 0xFF0000 gives 255*299/1000 = 76; white
    // gives 255.
    lum[i] = uint8_t((((c >> 16) & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + (c & 0xFF) * 114) / 1000);
  }
  const int bits = src->bitsPerPixel;
  for (int y = 0; y < src->height; ++y) {
    const uint8_t* in = src->pixels.data() + size_t(y) * src->Stride();
    uint8_t* out = grey.pixels.data() + size_t(y) * grey.Stride();
    for (int x = 0; x < src->width; ++x) {
      // In 1-bit rows the leftmost pixel is the high bit: x=10 reads byte 1, shifted right by 5.
      // In 4-bit rows an even x is the high nibble: x=3 reads the low nibble of byte 1.
      const int index = bits == 1 ? (in[x / 8] >> (7 - x % 8)) & 1 : (in[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
      out[x] = lum[index];
    }
  }
  // The grey page is written through zoimg::WritePage with the given quality, not through the DIB
  // object. The library's error code is passed back unchanged.
  const int32_t e = zoimg::WritePage(path, type, grey, quality);
  return e == zoimg::kOk ? 0 : e;
}

// Falls back to the literal text when the code has no known message or its text is empty.
std::string MessageText(uint32_t code, const char* fallback) {
  const msg::ComposedMessage m = msg::ComposeMessage(code, {}, msg::DetailPlacement::kAfterMessage, false);
  return m.known && !m.text.empty() ? m.text : std::string(fallback);
}

}  // namespace

int32_t TiffTypeForDepth(const SaveSettings& s, int bitsPerPixel) noexcept {
  // Setting values map as 1 → G3 fax, 2 → G4 fax, 3 → JPEG; any other value means uncompressed.
  auto type = [](int32_t v) {
    return v == 1 ? zoimg::TIFF_G3_FAX : v == 2 ? zoimg::TIFF_G4_FAX : v == 3 ? zoimg::TIFF_JPEG : zoimg::TIFF_UNCOMPRESSED;
  };
  switch (bitsPerPixel) {
    case 1: {
      const int32_t t = type(s.compTiff1Bit);
      return t == zoimg::TIFF_JPEG ? zoimg::TIFF_UNCOMPRESSED : t;  // JPEG does not hold 1-bit pages
    }
    case 4: return zoimg::TIFF_UNCOMPRESSED;  // neither fax nor JPEG holds 16 colours
    // The 8-bit and 24-bit settings honour only JPEG (3); a fax value such as 1 gives
    // uncompressed. Depths other than 1, 4, 8 and 24 are also written uncompressed.
    case 8: return s.compTiff8Bit == 3 ? zoimg::TIFF_JPEG : zoimg::TIFF_UNCOMPRESSED;
    case 24: return s.compTiff24Bit == 3 ? zoimg::TIFF_JPEG : zoimg::TIFF_UNCOMPRESSED;
    default: return zoimg::TIFF_UNCOMPRESSED;
  }
}

// BMP and JPEG sources keep their type. A PDF source becomes G4 for 1-bit images and TIFF JPEG
// otherwise. A TIFF source keeps its encoding only when the depth is unchanged and the encoding
// still fits: G4 at 1 bit is kept, while a 1-bit G3 page edited to 8 bits goes to
// TiffTypeForDepth(8).
int32_t EditWriteType(const SaveSettings& settings, int sourceType, int sourceBits, int imageBits) noexcept {
  if (sourceType == zoimg::BMP_UNCOMPRESSED || sourceType == zoimg::JPEG) return sourceType;
  if (sourceType == zoimg::PDF) return imageBits == 1 ? zoimg::TIFF_G4_FAX : zoimg::TIFF_JPEG;
  if (IsTiffType(sourceType) && sourceBits == imageBits) {
    // A fax type cannot hold more than one bit, nor JPEG one bit.
    if ((sourceType == zoimg::TIFF_G3_FAX || sourceType == zoimg::TIFF_G4_FAX) == (imageBits == 1) ||
        sourceType == zoimg::TIFF_UNCOMPRESSED)
      return sourceType;
  }
  return TiffTypeForDepth(settings, imageBits);
}

// Writes page records firstIndex..lastIndex, inclusive, into dst in dstType. Returns 1 on success;
// returns 0 after a message when a page fails, and the loop stops at that page.
int CVEXOFileSaver::WriteImageData(int firstIndex, int lastIndex, const CVEXOFileInfo& model, int dstType,
                                   const std::string& dst, int side) {
  // max(0, …) keeps the progress total from going negative when lastIndex is below firstIndex.
  ui_.ProgressBegin(res::StringText(kIdsWriting), std::max(0, lastIndex - firstIndex + 1));
  // Pages are appended without a flush each; the finished file is flushed once.
  zoimg::NoSyncPerWrite noSync;
  std::error_code ec;
  // Any old dst is removed so that TIFF pages are appended into a fresh file.
  fs::remove(dst, ec);
  int result = 1;
  for (int i = firstIndex; i <= lastIndex && result == 1; ++i) {
    PageSource src;
    model.GetPageSource(i, side, &src);
    // Records without a source path are skipped but still advance the progress bar.
    if (src.path.empty()) {
      ui_.ProgressStep();
      continue;
    }
    if (dstType == zoimg::BMP_UNCOMPRESSED || dstType == zoimg::JPEG) {
      // One page: the page's file is the new file.
      fs::remove(dst, ec);
      if (!CopyFlushed(src.path, dst)) {
        Show(kMsgCopyFailed, src.path);
        result = 0;
      }
    } else if (dstType == zoimg::PDF) {
      CVexoDIB dib;
      dib.SetJpegQuality(settings_.jpegQuality);
      if (!dib.LoadDIBObject(src.path, src.page) || !dib.Write2File(dst, zoimg::PDF)) {
        CVexoDIB::ShowError();
        result = 0;
      }
    } else if (!CDIB::TIFF_PageCopy(dst, src.path, src.page)) {
      // Not a TIFF page (a PDF page edited into a TIFF, say): encoded anew.
      CVexoDIB dib;
      dib.SetJpegQuality(settings_.jpegQuality);
      // The source page's type is read before loading. A non-TIFF encoding is replaced by the TIFF
      // type that fits the loaded depth.
      int type = CDIB::GetPageFileType(src.path, src.page);
      if (!dib.LoadDIBObject(src.path, src.page)) {
        CVexoDIB::ShowError();
        result = 0;
      } else {
        if (!IsTiffType(type)) type = TiffTypeForDepth(settings_, dib.GetDIBitCount());
        if (!dib.Write2File(dst, type)) {
          CVexoDIB::ShowError();
          result = 0;
        }
      }
    }
    // Only successful pages count as write steps for the abort hook.
    if (result == 1) WriteStepDone();
    ui_.ProgressStep();
  }
  // A range made only of skipped records leaves no file. Nothing is then flushed, and the result
  // stays 1.
  if (result == 1 && fs::exists(dst, ec)) {
    if (!FlushFile(dst)) {
      // errno still holds the code from the failed open or fsync inside FlushFile.
      Show(kMsgWriteFailed, platform::SystemErrorText(errno) + "\n" + dst);
      result = 0;
    } else {
      WriteStepDone();
    }
  }
  ui_.ProgressEnd();
  return result;
}

// Returns true with no new file when the index is out of range, the side has no target or the file
// has no page records; Commit then does nothing. Returns false, after a message, only when the
// target's type cannot be read or the new file cannot be written.
bool CVEXOFileSaver::Prepare(CVEXOFileInfo& model, int fileIndex, int side, Job* job) {
  const auto& files = model.Files();
  if (fileIndex < 0 || fileIndex >= int(files.size())) return true;
  const VEXO_FILE_NAME_INF& file = files[size_t(fileIndex)];
  job->fileIndex = fileIndex;
  job->side = side;
  // Side 2 saves to the file's second path.
  job->target = side == 2 ? file.path2 : file.path;
  if (job->target.empty()) return true;
  // Every page record of the file, deleted ones included (they are skipped).
  int first = -1, last = -1;
  const auto& pages = model.Pages();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].fileIndex != fileIndex) continue;
    if (first < 0) first = int(i);
    last = int(i);
  }
  if (first < 0) return true;
  std::string reserved;
  // The edit-file name is reserved and then removed, and only its stem is reused. If the reserved
  // name were /w/N0001.dat and the target x.tif, newFile would be /w/N0001.tif.
  model.NewEditFile(&reserved);
  std::error_code ec;
  fs::remove(reserved, ec);
  const std::string ext = Extension(job->target);
  job->newFile = reserved.substr(0, reserved.size() - 4) + (ext.empty() ? "" : "." + ext);

  // A target that went away: the user may bring it back (a network share).
  while (!fs::exists(job->target, ec)) {
    if (msg::Messages().ShowMessage(kMsgTargetMissing, platform::SystemErrorText(ENOENT) + "\n" + job->target,
                                    false) != msg::kResultRetry)
      break;
  }
  // Read-only status is only recorded here; Commit acts on it.
  job->readOnly = platform::IsReadOnlyFile(job->target);
  // The type of the target's first page decides the type of the whole new file.
  const int type = CDIB::GetPageFileType(job->target, 0);
  if (type < 0) {
    Show(kMsgTypeUnreadable, job->target);
    return false;
  }
  if (WriteImageData(first, last, model, type, job->newFile, side) != 1) {
    Show(kMsgWriteFailed, job->target);
    // A failed write leaves no stray new file behind.
    fs::remove(job->newFile, ec);
    return false;
  }
  return true;
}

// A read-only target is saved under another name only if the user answers Yes. A ReplaceFile
// result of 0 means the user asked for another name.
void CVEXOFileSaver::Commit(const Job& job) {
  if (job.newFile.empty()) return;
  if (job.readOnly) {
    if (msg::Messages().ShowMessage(kMsgReadOnlySaveAnother, job.target, false) == msg::kResultYes)
      SaveAsAnotherName(job.newFile, job.target);
  } else if (ReplaceFile(job.newFile, job.target) == 0) {
    SaveAsAnotherName(job.newFile, job.target);
  }
  std::error_code ec;
  // newFile is removed in every case. After a successful replace it no longer exists, and the
  // error is ignored.
  fs::remove(job.newFile, ec);
}

// Returns 0 only when preparing the new file fails; problems while replacing are handled by
// prompts inside Commit.
int CVEXOFileSaver::SaveFile(CVEXOFileInfo& model, int fileIndex, int side) {
  Job job;
  if (!Prepare(model, fileIndex, side, &job)) return 0;
  Commit(job);
  return 1;
}

// Returns 1 when the target was replaced or the user declined another name. Returns 0 when, after
// a failure, the user answers Yes to saving under another name.
int CVEXOFileSaver::ReplaceFile(const std::string& newFile, const std::string& target) {
  const std::string title = res::LoadString(kIdsWriting).value_or("Wirting...");
  ui_.ProgressBegin(title, 2);
  // The folder is taken up to the last '/'; a bare file name is rejected because no folder can be
  // derived from it.
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) {
    ui_.ProgressEnd();
    Show(kMsgBadFolder, target);
    return 0;
  }
  const std::string folder = target.substr(0, slash + 1);
  int error = 0;
  // The new file moves beside the target under a name of its own, then
  // takes the target's name in one rename: the target is never missing.
  std::string pic = MakeBesideTarget(folder);
  bool moved = false, renamedBack = false;
  if (pic.empty()) {
    error = errno ? errno : EIO;
  } else if (rename(newFile.c_str(), pic.c_str()) == 0) {
    moved = true;
  } else if (errno == EXDEV && CopyFlushed(newFile, pic)) {
    moved = true;
  } else {
    error = errno ? errno : EIO;
  }
  if (moved) {
    WriteStepDone();
    ui_.ProgressStep();
    // rename replaces an existing target in one step, so readers see either the old file or the
    // new one.
    if (rename(pic.c_str(), target.c_str()) == 0) {
      // Flushing the folder makes the new directory entry survive a crash.
      FlushFolderOf(target);
      WriteStepDone();
      ui_.ProgressStep();
      ui_.ProgressEnd();
      return 1;
    }
    error = errno ? errno : EIO;
    // The target is as it was; the new file goes back for another name.
    renamedBack = rename(pic.c_str(), newFile.c_str()) == 0;
  }
  // When no rename back happened: if newFile is gone because it was moved, the move is undone once
  // more. Otherwise pic is a copy or an empty placeholder and is removed.
  if (!pic.empty() && !renamedBack) {
    std::error_code ec;
    if (moved && !fs::exists(newFile, ec)) {
      (void)rename(pic.c_str(), newFile.c_str());
    } else {
      fs::remove(pic, ec);
    }
  }
  ui_.ProgressEnd();
  char code[32];
  // The message code is shown as eight hex digits.
  std::snprintf(code, sizeof code, "(Code:%08x)", unsigned(kMsgCopyFailed));
  const std::string detail = MessageText(kMsgCopyFailed, "Updating error(File Copy)") + "\n" + code + "\n" + target +
                             "\n" + platform::SystemErrorText(error);
  // Yes maps to 0 so the caller asks for another name; any other answer gives up and returns 1.
  return msg::Messages().ShowMessage(kMsgSaveAnother, detail, false) == msg::kResultYes ? 0 : 1;
}

// Creates a uniquely named file in folder and, when a journal path is set, appends that name to
// the journal and syncs it. Returns an empty string when no name could be created.
std::string CVEXOFileSaver::MakeBesideTarget(const std::string& folder) {
  std::string pic = platform::CreateTempFileName(folder, "PIC");
  if (pic.empty() || journal_.empty()) return pic;
  // Listed before anything is written into it, so that a start after a
  // crash finds it.
  const int fd = open(journal_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const std::string line = pic + "\n";
    // A short write to the journal is ignored; the save goes on without it.
    const bool ok = write(fd, line.data(), line.size()) == ssize_t(line.size());
    (void)ok;
    (void)fsync(fd);
    close(fd);
  }
  return pic;
}

// Keeps asking for a name until the user cancels, giving an empty name, or a replacement succeeds.
// A ReplaceFile result of 0 means the user wants yet another name. Always returns 1.
int CVEXOFileSaver::SaveAsAnotherName(const std::string& newFile, const std::string& target) {
  for (;;) {
    const std::string chosen = ui_.AskAnotherName(target, Extension(newFile));
    if (chosen.empty()) return 1;
    if (ReplaceFile(newFile, chosen) == 1) return 1;
  }
}

bool CVEXOFileSaver::SaveModified(CVEXOFileInfo& model, int fileIndex, bool side1, bool side2) {
  // The vector is sized to reach fileIndex; a negative index returns true before anything is
  // saved.
  std::vector<ModifiedFile> flags(size_t(std::max(0, fileIndex + 1)));
  if (fileIndex < 0) return true;
  flags[size_t(fileIndex)] = {side1 ? 1 : 0, side2 ? 1 : 0};
  // Saves without prompts (ask is false).
  return SaveModifiedFiles(model, flags, false);
}

// Works in three phases. It returns false only when a new file failed to write; every new file is
// then removed, and no target or edit is touched.
bool CVEXOFileSaver::SaveModifiedFiles(CVEXOFileInfo& model, const std::vector<ModifiedFile>& flags, bool ask) {
  // 1. What to save: the prompts.
  struct Choice {
    int file;
    bool side1, side2;
  };
  std::vector<Choice> toSave;
  bool yesToAll = false;
  const std::string question = MessageText(kMsgModified, "The file is modified\nOverwrite?");
  // The loop is bounded by both the flags and the file list, so flags for unknown files are
  // ignored.
  for (size_t f = 0; f < flags.size() && f < model.Files().size(); ++f) {
    if (!flags[f].Modified()) continue;
    const bool s1 = flags[f].side1 == 1, s2 = flags[f].side2 == 1;
    if (ask && !yesToAll) {
      const VEXO_FILE_NAME_INF& file = model.Files()[f];
      // The prompt names the side-1 path first, or the side-2 path when only side 2 changed.
      const std::string first = s1 ? file.path : file.path2;
      const std::string second = s1 && s2 ? file.path2 : std::string();
      const int answer = ui_.AskSaveModified(first, second, question);
      if (answer != SaveUi::kYes && answer != SaveUi::kYesAll) {
        // No, or the box closed without an answer: nothing is overwritten
        // without a Yes.
        model.DiscardChanges(int(f), s1, s2);
        continue;
      }
      // Yes to all stops further prompts for the rest of the loop.
      if (answer == SaveUi::kYesAll) yesToAll = true;
    }
    toSave.push_back({int(f), s1, s2});
  }
  // 2. Every new file written before any target is touched.
  if (journal_.empty()) journal_ = model.SaveJournalPath();
  std::vector<Job> jobs;
  bool written = true;
  for (const Choice& c : toSave) {
    // The inner loop stops at the first failure. The failed job is still pushed, and removing its
    // already-removed new file is harmless.
    for (int side = 1; side <= 2 && written; ++side) {
      if (!(side == 1 ? c.side1 : c.side2)) continue;
      Job job;
      written = Prepare(model, c.file, side, &job);
      jobs.push_back(job);
    }
    if (!written) break;
  }
  if (!written) {
    std::error_code ec;
    for (const Job& job : jobs)
      if (!job.newFile.empty()) fs::remove(job.newFile, ec);
    return false;
  }
  // 3. The targets replaced, the edits dropped.
  for (const Job& job : jobs) Commit(job);
  // Edits are dropped for every chosen file, whatever each Commit ended with.
  for (const Choice& c : toSave) model.DiscardChanges(c.file, c.side1, c.side2);
  if (!journal_.empty()) {
    std::error_code ec;
    // The journal is deleted once all targets have been handled.
    fs::remove(journal_, ec);
  }
  return true;
}

// Matching ignores case. Only "jpg" maps to JPEG, so "jpeg", an empty extension and any unknown
// extension all give TIFF_UNCOMPRESSED.
int32_t CVEXOFileSaver::TypeOfExtension(const std::string& extension) noexcept {
  std::string e = extension;
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (e == "jpg") return zoimg::JPEG;
  if (e == "bmp") return zoimg::BMP_UNCOMPRESSED;
  if (e == "pdf") return zoimg::PDF;
  return zoimg::TIFF_UNCOMPRESSED;
}

// fromPage and toPage are visible page numbers, mapped to records through PageToIndex. Returns 1
// on success and 0 after a message.
int CVEXOFileSaver::SavePageAs(const CVEXOFileInfo& model, int fromPage, int toPage, int side,
                               const std::string& path) {
  const int32_t type = TypeOfExtension(Extension(path));
  const size_t slash = path.rfind('/');
  // A bare file name is written in the current folder.
  const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  // Written beside the destination and renamed over it at the end, so a
  // failure keeps a file the user chose to overwrite.
  const std::string temp = MakeBesideTarget(folder);
  if (temp.empty()) {
    Show(kMsgCopyFailed, path);
    return 0;
  }
  std::error_code ec;
  // The placeholder is removed so that the first page write creates the file anew.
  fs::remove(temp, ec);
  ui_.ProgressBegin(res::StringText(kIdsWriting), std::max(0, toPage - fromPage + 1));
  // Pages are appended without a flush each; the finished file is flushed once.
  zoimg::NoSyncPerWrite noSync;
  int result = 1;
  for (int p = fromPage; p <= toPage && result == 1; ++p) {
    PageSource src;
    model.GetPageSource(model.PageToIndex(p), side, &src);
    if (!src.path.empty()) {
      CVexoDIB dib;
      if (!dib.LoadDIBObject(src.path, src.page)) {
        CVexoDIB::ShowError();
        result = 0;
        break;
      }
      // For a TIFF destination each page picks its encoding from its own depth. With compTiff1Bit
      // 2, a 1-bit page is written G4 while a 24-bit page in the same file is written
      // uncompressed, unless compTiff24Bit is 3.
      const int32_t pageType = type == zoimg::TIFF_UNCOMPRESSED ? TiffTypeForDepth(settings_, dib.GetDIBitCount()) : type;
      dib.SetJpegQuality(settings_.jpegQuality);
      // WriteForType converts 1-bit and 4-bit pages to grey when JPEG is the target.
      if (const int e = WriteForType(dib, temp, pageType, settings_.jpegQuality); e != 0) {
        const DibErrorMessage m = CVexoDIB::MapError(e);
        msg::Messages().ShowMessage(m.code, false);
        result = 0;
        break;
      }
    }
    ui_.ProgressStep();
  }
  ui_.ProgressEnd();
  if (result == 1 && fs::exists(temp, ec)) {
    // The file is renamed over path only after it has been flushed. errno comes from whichever
    // call failed.
    if (!FlushFile(temp) || rename(temp.c_str(), path.c_str()) != 0) {
      Show(kMsgWriteFailed, platform::SystemErrorText(errno) + "\n" + path);
      result = 0;
    } else {
      FlushFolderOf(path);
    }
  }
  // The temporary file is removed in all cases; after a successful rename it no longer exists, and
  // the error is ignored.
  fs::remove(temp, ec);
  return result;
}
