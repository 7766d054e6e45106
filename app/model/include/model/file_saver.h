// CVEXOFileSaver: writes the edits of the working file back to disk.
//
//   WriteImageData     a range of pages of one side into a file of a type
//   SaveFile           rewrites one source file (one side) from its pages
//   ReplaceFile        puts a finished new file in the place of the target
//   SaveAsAnotherName  the same under a name the user chooses
//   SaveModified       SaveFile for each modified side, then drops the edits
//   SaveModifiedFiles  the close-time prompts (the model's CloseTimeSaver)
//   SavePageAs         a page range of one side into a new file
//
// A source file is never written in place: the new file is built in the
// working folder without a flush per page, flushed once, moved beside the
// target and renamed over it in one step, so that at every moment the
// target holds either the old or the new document. Every failure is a
// message code shown through the message presenter; the dialogs and the
// progress window are the caller's (SaveUi).
//
// GUI thread only (the model's thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vexo_file_info.h"

// What saving asks of the user interface.
class SaveUi {
 public:
  virtual ~SaveUi() = default;
  enum Answer { kYes = 1, kYesAll = 2, kNo = 3 };
  // The close-time question for a modified file (path2 empty unless its
  // companion is modified too).
  virtual int AskSaveModified(const std::string& path1, const std::string& path2, const std::string& question) = 0;
  // Another name for newFile's contents, offered in target's folder with
  // only extension as the file type. Empty: the user cancelled.
  virtual std::string AskAnotherName(const std::string& target, const std::string& extension) = 0;
  virtual void ProgressBegin(const std::string& title, int steps) = 0;
  virtual void ProgressStep() = 0;
  virtual void ProgressEnd() = 0;
};

// The settings saving reads.
struct SaveSettings {
  int32_t jpegQuality = 75;  // CompJpeg-Q (1 … 100)
  int32_t compTiff1Bit = 2;  // CompTiff1BitBW: 1 G3, 2 G4, else none
  int32_t compTiff4Bit = 0;  // CompTiff4BitGR
  int32_t compTiff8Bit = 0;  // CompTiff8BitGR: 3 JPEG, else none
  int32_t compTiff24Bit = 0; // CompTiff24BitCLR: 3 JPEG, else none
};

// The TIFF type for a page of bitsPerPixel under the settings.
int32_t TiffTypeForDepth(const SaveSettings& settings, int bitsPerPixel) noexcept;
// The type an edited page is written as (rotate, crop): BMP and JPEG keep
// theirs, a PDF page becomes G4 (1 bit) or TIFF JPEG, a TIFF page keeps its
// type when its depth is unchanged, else the settings decide.
int32_t EditWriteType(const SaveSettings& settings, int sourceType, int sourceBits, int imageBits) noexcept;

class CVEXOFileSaver : public CloseTimeSaver {
 public:
  // Message codes.
  static constexpr uint32_t kMsgModified = 0x13, kMsgCopyFailed = 0x21, kMsgSaveAnother = 0x24,
                            kMsgReadOnlySaveAnother = 0x30, kMsgTypeUnreadable = 0x31, kMsgWriteFailed = 0x32,
                            kMsgBadFolder = 0x38, kMsgTargetMissing = 0x47;
  static constexpr uint32_t kIdsWriting = 524;

  CVEXOFileSaver(SaveUi& ui, SaveSettings settings) : ui_(ui), settings_(settings) {}
  void SetSettings(const SaveSettings& settings) noexcept { settings_ = settings; }
  // Where the files made beside targets are listed until they are renamed
  // (the model's SaveJournalPath); empty: not listed.
  void SetJournal(std::string path) { journal_ = std::move(path); }

  int WriteImageData(int firstIndex, int lastIndex, const CVEXOFileInfo& model, int dstType, const std::string& dst,
                     int side);
  // 1 when the file was written (or left as the user chose), 0 when it
  // could not be written and its edits must stay.
  int SaveFile(CVEXOFileInfo& model, int fileIndex, int side);
  int ReplaceFile(const std::string& newFile, const std::string& target);
  int SaveAsAnotherName(const std::string& newFile, const std::string& target);
  // False (edits kept) when a side could not be written.
  bool SaveModified(CVEXOFileInfo& model, int fileIndex, bool side1, bool side2);
  // Every file is written first and only then are the targets replaced: a
  // full disk leaves every source file and every edit as they were.
  bool SaveModifiedFiles(CVEXOFileInfo& model, const std::vector<ModifiedFile>& flags, bool ask) override;

  // Save Page As: visible pages from … to of side into path, typed by its
  // extension (jpg, bmp, pdf, else TIFF with the compression of each page's
  // depth). Returns 1, or 0 after a reported failure.
  int SavePageAs(const CVEXOFileInfo& model, int fromPage, int toPage, int side, const std::string& path);
  static int32_t TypeOfExtension(const std::string& extension) noexcept;

 private:
  // One side of one file on its way to disk.
  struct Job {
    int fileIndex = -1, side = 1;
    std::string target, newFile;
    bool readOnly = false;
  };
  // Checks the target and writes the new file; false after a reported failure.
  bool Prepare(CVEXOFileInfo& model, int fileIndex, int side, Job* job);
  // Puts the new file in the target's place (or under another name).
  void Commit(const Job& job);

  std::string MakeBesideTarget(const std::string& folder);

  SaveUi& ui_;
  SaveSettings settings_;
  std::string journal_;
};
