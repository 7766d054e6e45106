// The global CAplIFData object, its operation table and the one export.
// Every slot checks its arguments, catches everything and answers with the
// codes documented in BelvAplIF.h.
#include <cstring>
#include <string>

#include "BelvAplIF.h"
#include "devices.h"
#include "dialogs.h"
#include "disk_check.h"
#include "instance.h"
#include "maintenance.h"
#include "settings_store.h"
#include "scan_exec.h"

namespace aplif {
namespace {

// Runs body and turns any exception into APLIF_ERR_INTERNAL. Every slot in the table below wraps
// its work in this so that no C++ exception reaches the C caller. Because this function is
// noexcept, an exception that escaped the try would end the process instead.
template <typename F>
int32_t Guarded(F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return APLIF_ERR_INTERNAL;
  }
}

// The status word: errno of a failed file write, else the negative result, else 0.
int32_t WithStatus(int32_t result, int32_t* status, int error = 0) noexcept {
  // A null status is ignored. WithStatus(1, &s, 13) sets s to 13 and returns 1.
  // WithStatus(APLIF_ERR_BUSY, &s) sets s to that negative code. A non-negative result with no
  // error leaves s at 0.
  if (status) *status = error ? error : (result < 0 ? result : 0);
  return result;
}

// Copies s into a caller's buffer of size bytes, cut at a character
// boundary; returns the bytes written.
int32_t CopyOut(const std::string& s, char* buffer, int32_t size) {
  // Callers reject size < 1 first, so size - 1 never wraps. With size 5 and "abcdef", this writes
  // "abcd" plus the terminator and returns 4.
  const std::string cut = CutUtf8(s, static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
  return static_cast<int32_t>(cut.size());
}

// Every slot that reads the instance or its settings checks this first.
bool Ready() noexcept { return State().initialized; }

std::string FolderOf(const std::string& path) {
  // The trailing slash is kept: "/a/b/ScanSet.ini" gives "/a/b/". A bare file name gives "", which
  // leaves the device ini path as just kDeviceIniName.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// --- lifecycle ---

// Writes again what a failed write left behind: APLIF_OK or APLIF_ERR_WRITE.
int32_t FlushDirty(Instance& inst) {
  // An instance that was never initialized has nothing pending.
  if (!inst.initialized) return APLIF_OK;
  int32_t result = APLIF_OK;
  // Both stores are attempted even when the first fails. Either failure alone makes the result
  // APLIF_ERR_WRITE.
  if (inst.scanDirty && StoreScan(inst) != APLIF_OK) result = APLIF_ERR_WRITE;
  if (inst.jobDirty && StoreJob(inst) != APLIF_OK) result = APLIF_ERR_WRITE;
  return result;
}

int32_t InitInstanceForVEXO(CAplIFData*, const char* title, uint32_t ownerWindow, int32_t callerKind,
                            int32_t interfaceRevision, int32_t options, const char* jobSetIni,
                            const char* scanSetIni, int32_t* status) {
  return Guarded([&] {
    // Both ini paths must be non-empty and options must be 0. A null title is allowed.
    if (!jobSetIni || !*jobSetIni || !scanSetIni || !*scanSetIni || options != 0)
      return WithStatus(APLIF_ERR_BAD_ARGUMENT, status);
    // A caller built for a newer revision is refused; equal or older revisions are accepted.
    if (interfaceRevision > APLIF_INTERFACE_REVISION) return WithStatus(APLIF_ERR_REVISION, status);
    // The instance is replaced below, so this refuses while a dialog is open.
    if (DialogOpen()) return WithStatus(APLIF_ERR_BUSY, status);
    // Calling init twice without ExitInstance first writes back what the old instance still holds
    // dirty. The result of that write is ignored.
    FlushDirty(State());
    // The new instance is built in a local and moved in only at the end. A throw before then
    // leaves the previous instance untouched and returns APLIF_ERR_INTERNAL.
    Instance fresh;
    fresh.title = title ? title : "";
    fresh.callerKind = callerKind;
    fresh.jobIni = jobSetIni;
    fresh.scanIni = scanSetIni;
    fresh.deviceIni = FolderOf(fresh.scanIni) + kDeviceIniName;
    // A load error does not fail the call. The instance still becomes initialized and the call
    // answers 1 with the error as status. With error 2 it returns 1 and status 2; with no error it
    // returns 0 and status 0.
    const int error = LoadSettings(fresh.scanIni, fresh.jobIni, fresh.store);
    fresh.initialized = true;
    State() = std::move(fresh);
    GlobalData().ownerWindow = ownerWindow;
    return WithStatus(error ? 1 : APLIF_OK, status, error);
  });
}

int32_t ExitInstance(CAplIFData*, int32_t* status) {
  return Guarded([&] {
    Instance& inst = State();
    // Order of checks: not initialized first, then busy. Both leave the instance as it is.
    if (!inst.initialized) return WithStatus(APLIF_ERR_NOT_INITIALIZED, status);
    if (DialogOpen()) return WithStatus(APLIF_ERR_BUSY, status);
    const int32_t result = FlushDirty(inst);
    // The status carries inst.lastError only when a flush failed; otherwise it is 0.
    const int error = result == APLIF_OK ? 0 : inst.lastError;
    // The instance is reset even when the flush failed, so the failure is reported but the
    // unwritten changes are discarded.
    inst = Instance();
    return WithStatus(result, status, error);
  });
}

int32_t SetHelpPath(CAplIFData*, const char* manualPath) {
  return Guarded([&] {
    // This needs no initialized instance. A null path stores an empty one.
    HelpPath() = manualPath ? manualPath : "";
    return APLIF_OK;
  });
}

// --- scanning ---

int32_t EntryEventFunc(CAplIFData*, APLIF_EVENT_FUNC callback, int32_t, int32_t* status) {
  return Guarded([&] {
    // The trailing int argument is not used.
    if (!Ready()) return WithStatus(APLIF_ERR_NOT_INITIALIZED, status);
    // A null callback is refused, so this slot cannot clear an earlier callback, only replace it.
    if (!callback) return WithStatus(APLIF_ERR_BAD_ARGUMENT, status);
    State().eventFunc = callback;
    return WithStatus(APLIF_OK, status);
  });
}

int32_t ScanExecForVEXO(CAplIFData* data, int32_t mode, int32_t flag, int32_t, int32_t, int32_t, char* jobFolder,
                        int32_t continueOption, int32_t* status) {
  return Guarded([&] {
    if (!Ready()) return WithStatus(APLIF_ERR_NOT_INITIALIZED, status);
    int32_t detail = 0;
    // A null data pointer falls back to the global object. The three unnamed int arguments are not
    // passed on.
    const int32_t r = RunScan(data ? *data : GlobalData(), mode, flag, jobFolder, continueOption, &detail);
    // A nonzero detail from RunScan becomes the status word; otherwise the status is the negative
    // result or 0.
    return WithStatus(r, status, detail);
  });
}

int32_t GetFileName(CAplIFData*, char* buffer, int32_t bufferSize) {
  return Guarded([&] {
    if (!buffer || bufferSize < 1) return APLIF_ERR_BAD_ARGUMENT;
    // The buffer is emptied before the later checks, so every failure after the argument check
    // leaves an empty string.
    buffer[0] = '\0';
    if (!Ready()) return APLIF_ERR_NOT_INITIALIZED;
    const std::string& file = State().currentPageFile;
    if (file.empty()) return APLIF_ERR_NO_PAGE;
    // On success this returns the byte count written, not APLIF_OK.
    return CopyOut(file, buffer, bufferSize);
  });
}

// Accepted file type codes are -1 through 3, for both the main type and each per-colour type.
bool IsFileTypeCode(int32_t t) noexcept { return t >= -1 && t <= 3; }

int32_t SetScanFileInfoForApl(CAplIFData*, const char* folder, const char* name, const char* extension,
                              int32_t overwriteWarning, int32_t fileType, int32_t digits, int32_t initialNumber,
                              int32_t compressionBW, int32_t compression4, int32_t compression8,
                              int32_t compression24, int32_t jpegQuality, const EACH_FILETYPE* fileTypes,
                              int32_t multiPage, int32_t* status) {
  return Guarded([&] {
    if (!Ready()) return WithStatus(APLIF_ERR_NOT_INITIALIZED, status);
    // Ranges checked: digits 0..kMaxDigits, initialNumber 0..9999999, jpegQuality 1..100, and the
    // two flags 0 or 1. The four compression values are taken as given.
    if (!folder || !name || !extension || !fileTypes || (overwriteWarning != 0 && overwriteWarning != 1) ||
        !IsFileTypeCode(fileType) || digits < 0 || digits > kMaxDigits || initialNumber < 0 ||
        initialNumber > 9999999 || jpegQuality < 1 || jpegQuality > 100 || (multiPage != 0 && multiPage != 1) ||
        !IsFileTypeCode(fileTypes->bwFileType) || !IsFileTypeCode(fileTypes->gray16FileType) ||
        !IsFileTypeCode(fileTypes->gray256FileType) || !IsFileTypeCode(fileTypes->colorFileType))
      return WithStatus(APLIF_ERR_BAD_ARGUMENT, status);
    ScanFileInfo info;
    info.folder = folder;
    info.name = name;
    info.extension = extension;
    info.overwriteWarning = overwriteWarning;
    info.fileType = fileType;
    info.digits = digits;
    info.initialNumber = initialNumber;
    info.compression[0] = compressionBW;
    info.compression[1] = compression4;
    info.compression[2] = compression8;
    info.compression[3] = compression24;
    info.jpegQuality = jpegQuality;
    info.fileTypes = *fileTypes;
    info.multiPage = multiPage;
    // The stored file info is replaced as a whole, and only after every check passed, so a refused
    // call keeps the earlier info.
    State().fileInfo = std::move(info);
    return WithStatus(APLIF_OK, status);
  });
}

int32_t SetCustomizeInfo(CAplIFData*, const APL_CSTM_INF* widths, int32_t* status) {
  return Guarded([&] {
    if (!Ready()) return WithStatus(APLIF_ERR_NOT_INITIALIZED, status);
    if (!widths) return WithStatus(APLIF_ERR_BAD_ARGUMENT, status);
    constexpr int32_t kMaxWidth = 4318;  // tenths of a millimetre: 17 inches
    // All eight border and shadow widths must lie in 0..kMaxWidth. A single value outside that
    // range refuses the whole struct and keeps the earlier widths.
    for (int32_t w : {widths->borderLeft, widths->borderTop, widths->borderRight, widths->borderBottom,
                      widths->shadowLeft, widths->shadowTop, widths->shadowRight, widths->shadowBottom})
      if (w < 0 || w > kMaxWidth) return WithStatus(APLIF_ERR_BAD_ARGUMENT, status);
    State().widths = *widths;
    return WithStatus(APLIF_OK, status);
  });
}

// --- image type ---

int32_t ImageTypeInForce(int32_t jobMode) {
  if (!Ready()) return APLIF_ERR_NOT_INITIALIZED;
  const SettingStore& store = State().store;
  // A nonzero jobMode asks the store for the scan setting that is in force for the current job. A
  // negative index means no setting applies.
  const int32_t index = store.ScanInForce(jobMode != 0);
  return index < 0 ? APLIF_ERR_NOT_FOUND : store.scans[index].imageType;
}

// GetImageType and GetCurrentImageType give the same answer, both through ImageTypeInForce.
int32_t GetImageType(CAplIFData*, int32_t jobMode) { return Guarded([&] { return ImageTypeInForce(jobMode); }); }

int32_t GetCurrentImageType(CAplIFData*, int32_t jobMode) {
  return Guarded([&] { return ImageTypeInForce(jobMode); });
}

int32_t GetBitPixel(CAplIFData*, int32_t jobMode) {
  return Guarded([&] {
    const int32_t type = ImageTypeInForce(jobMode);
    // Negative error codes pass through unchanged; only a real image type is turned into bits per
    // pixel.
    return type < 0 ? type : BitsOfImageType(type);
  });
}

// --- scanners ---

int32_t GetScannerID(CAplIFData*, const char* name) {
  return Guarded([&] {
    if (!name) return APLIF_ERR_BAD_ARGUMENT;
    DeviceRegistry& devices = DeviceRegistry::Instance();
    // The first lookup sees only devices already listed.
    const DeviceInfo* d = devices.FindByName(name);
    if (!d) {
      devices.ProbeOnce();  // a scanner found through SANE in an earlier run
      d = devices.FindByName(name);
    }
    if (!d) return APLIF_ERR_NOT_FOUND;
    const int32_t id = d->id;
    // A successful lookup also makes that scanner current, which updates curScannerId in the
    // global data.
    devices.SetCurrent(id);
    return id;
  });
}

int32_t GetCurScannerName(CAplIFData*, char* buffer, int32_t bufferSize) {
  return Guarded([&] {
    if (!buffer || bufferSize < 1) return APLIF_ERR_BAD_ARGUMENT;
    const DeviceInfo* d = DeviceRegistry::Instance().Current();
    // With no current scanner this writes an empty string and returns 0.
    return CopyOut(d ? d->name : std::string(), buffer, bufferSize);
  });
}

int32_t CheckEnableScannerID(CAplIFData*, int32_t scannerId, int32_t feature, int32_t option) {
  return Guarded([&] {
    const DeviceInfo* d = DeviceRegistry::Instance().Find(scannerId);
    // An unknown id answers 0, not an error code.
    if (!d) return 0;
    if (feature == APL_FEATURE_SCAN) {
      if (option == -1) return d->scanModes != 0 ? 1 : 0;
      const auto mode = static_cast<uint32_t>(option);
      // An option other than -1 must name exactly one mode bit. For example, 4 tests bit 4, 6 (two
      // bits) answers 0, and 0 or a negative value answers 0.
      const bool oneMode = option > 0 && (mode & (mode - 1)) == 0;
      return (oneMode && (d->scanModes & mode) != 0) ? 1 : 0;
    }
    if (feature == APL_FEATURE_USER_SHEET) {
      if (d->userFunctions <= 0) return 0;
      // User sheets are numbered 1..userFunctions, and -1 asks whether there is any. A device with
      // none answers 0 either way.
      return option == -1 || (option >= 1 && option <= d->userFunctions) ? 1 : 0;
    }
    return 0;
  });
}

int32_t GetToolkitUnit(CAplIFData*) {
  return Guarded([&] { return Ready() ? State().store.unit : APLIF_ERR_NOT_INITIALIZED; });
}

// --- setting lists ---

template <typename List>
int32_t HeadOf(const List& list) {
  if (!Ready()) return APLIF_ERR_NOT_INITIALIZED;
  // Positions are 1-based, so 1 is the first entry and 0 means there is nothing to walk.
  return list.empty() ? 0 : 1;
}

template <typename List>
int32_t NextOf(const List& list, int32_t* position, char* name, int32_t nameSize) {
  if (!position || !name || nameSize < 1) {
    // When the arguments are bad, position is still zeroed if it can be, so a caller's loop ends.
    if (position) *position = 0;
    return APLIF_ERR_BAD_ARGUMENT;
  }
  name[0] = '\0';
  const int32_t pos = *position;
  *position = 0;
  // Position was zeroed above, so this and every later failure end the walk.
  if (!Ready()) return APLIF_ERR_NOT_INITIALIZED;
  const auto count = static_cast<int32_t>(list.size());
  if (pos < 1 || pos > count) return APLIF_ERR_BAD_ARGUMENT;
  CopyOut(list[pos - 1].name, name, nameSize);
  *position = pos < count ? pos + 1 : 0;
  return pos - 1;
}

int32_t ScanGetHeadPosition(CAplIFData*) { return Guarded([&] { return HeadOf(State().store.scans); }); }

int32_t ScanGetNext(CAplIFData*, int32_t* position, char* name, int32_t nameSize) {
  return Guarded([&] { return NextOf(State().store.scans, position, name, nameSize); });
}

int32_t FileNamingGetHeadPosition(CAplIFData*) { return Guarded([&] { return HeadOf(State().store.jobs); }); }

int32_t FileNamingGetNext(CAplIFData*, int32_t* position, char* name, int32_t nameSize) {
  return Guarded([&] { return NextOf(State().store.jobs, position, name, nameSize); });
}

int32_t GetCurScanSettingNo(CAplIFData*) {
  return Guarded([&] { return Ready() ? State().store.curScan : APLIF_ERR_NOT_INITIALIZED; });
}

int32_t GetCurFileNamingSettingNo(CAplIFData*) {
  return Guarded([&] { return Ready() ? State().store.curJob : APLIF_ERR_NOT_INITIALIZED; });
}

int32_t GetFileNamingSettingCnt(CAplIFData*) {
  return Guarded(
      [&] { return Ready() ? static_cast<int32_t>(State().store.jobs.size()) : APLIF_ERR_NOT_INITIALIZED; });
}

// Makes number current in the scan (job) list and stores the file.
int32_t Select(bool scans, int32_t number) {
  if (!Ready()) return APLIF_ERR_NOT_INITIALIZED;
  if (DialogOpen()) return APLIF_ERR_BUSY;
  Instance& inst = State();
  const auto count = static_cast<int32_t>(scans ? inst.store.scans.size() : inst.store.jobs.size());
  // number is zero-based, in 0..count-1.
  if (number < 0 || number >= count) return APLIF_ERR_NOT_FOUND;
  (scans ? inst.store.curScan : inst.store.curJob) = number;
  return scans ? StoreScan(inst) : StoreJob(inst);
}

int32_t SetCurScanSettingNo(CAplIFData*, int32_t number) { return Guarded([&] { return Select(true, number); }); }

int32_t SetCurFileNamingSettingNo(CAplIFData*, int32_t number) {
  return Guarded([&] { return Select(false, number); });
}

int32_t SetCurSameName(CAplIFData*, int32_t kind, const char* name) {
  return Guarded([&] {
    if (kind != APL_KIND_SCAN && kind != APL_KIND_FILE_NAMING) return APLIF_ERR_BAD_ARGUMENT;
    if (!Ready()) return APLIF_ERR_NOT_INITIALIZED;
    if (DialogOpen()) return APLIF_ERR_BUSY;
    const SettingStore& store = State().store;
    // A null name is looked up as the empty string.
    const std::string wanted = name ? name : "";
    const int32_t index = kind == APL_KIND_SCAN ? store.FindScan(wanted) : store.FindJob(wanted);
    // A name that is not found answers 0, not an error code.
    if (index < 0) return 0;
    const int32_t stored = Select(kind == APL_KIND_SCAN, index);
    // Returns 1 when the setting was made current and stored, otherwise Select's code.
    return stored == APLIF_OK ? 1 : stored;
  });
}

int32_t GetUseSpecifiedReadCond(CAplIFData*, char* name, int32_t nameSize) {
  return Guarded([&] {
    if (!name || nameSize < 1) return APLIF_ERR_BAD_ARGUMENT;
    name[0] = '\0';
    if (!Ready()) return APLIF_ERR_NOT_INITIALIZED;
    const SettingStore& store = State().store;
    // A negative index means the current job has no scan setting of its own; the name stays empty
    // and the result is 0.
    const int32_t own = store.OwnScanOfCurrentJob();
    if (own < 0) return 0;
    CopyOut(store.scans[own].name, name, nameSize);
    return 1;
  });
}

// --- dialogs ---

// Common entry checks of the dialogs.
template <typename F>
int32_t Dialog(bool needsInstance, F&& run) {
  return Guarded([&] {
    // Checks run in this order: instance, GUI, then busy. ScanSelectDlg skips only the instance
    // check.
    if (needsInstance && !Ready()) return APLIF_ERR_NOT_INITIALIZED;
    if (!HaveGui()) return APLIF_ERR_NO_GUI;
    if (DialogOpen()) return APLIF_ERR_BUSY;
    return run();
  });
}

int32_t ScanSettingForAPL(CAplIFData*) { return Dialog(true, [] { return RunScanSettingDialog(State()); }); }
int32_t ScanSettingListDlg(CAplIFData*) { return Dialog(true, [] { return RunScanListDialog(State()); }); }
int32_t JobScanSetting(CAplIFData*) { return Dialog(true, [] { return RunJobSettingDialog(State()); }); }
int32_t JobScanSettingListDlg(CAplIFData*) { return Dialog(true, [] { return RunJobListDialog(State()); }); }
int32_t ScanSelectDlg(CAplIFData*) { return Dialog(false, [] { return RunScanSelectDialog(); }); }
int32_t PreCheckScannerBaseInfo(CAplIFData*) { return Dialog(true, [] { return ShowScannerInfo(State()); }); }

int32_t DispUserReadCond(CAplIFData*, int32_t function, int32_t* settingNumber) {
  // -1 is written before any check, so the caller sees -1 on every early return.
  if (settingNumber) *settingNumber = -1;
  // The function number is checked before Dialog; valid numbers are 1 through
  // APLIF_USER_READ_CONDS.
  if (function < 1 || function > APLIF_USER_READ_CONDS) return APLIF_ERR_BAD_ARGUMENT;
  return Dialog(true, [&] { return RunUserReadCondDialog(State(), function, settingNumber); });
}

// --- maintenance ---

int32_t CheckRollerWarning(CAplIFData*, APL_WARNING_TEXTS* texts) {
  return Guarded([&] {
    if (!texts) return APLIF_ERR_BAD_ARGUMENT;
    if (!Ready()) return APLIF_ERR_NOT_INITIALIZED;
    const DeviceInfo* device = DeviceRegistry::Instance().Current();
    if (!device) return APLIF_ERR_NO_SCANNER;
    if (!HaveGui()) return APLIF_ERR_NO_GUI;
    if (DialogOpen()) return APLIF_ERR_BUSY;
    // busy lives until the return, so it covers the whole CheckMaintenance call.
    BusyMark busy;
    return CheckMaintenance(State().deviceIni, *device, *texts, OwnerWidget(),
                            MessageCaption(TextId::kCaptionMaintenance));
  });
}

// --- disk space ---

int32_t InitDiskChkParam(CAplIFData*, APL_DISK_CHK_PARAM* param) {
  return Guarded([&] {
    // This needs no instance. A null param only clears the stored copy.
    State().diskParam.reset();
    if (param) std::memset(param, 0, sizeof *param);
    return APLIF_OK;
  });
}

int32_t SetDiskChkParam(CAplIFData*, const APL_DISK_CHK_PARAM* param) {
  return Guarded([&] {
    // The same RootsTerminated check guards both storing a param and checking with one.
    if (!param || !RootsTerminated(*param)) return APLIF_ERR_BAD_ARGUMENT;
    State().diskParam = *param;
    return APLIF_OK;
  });
}

int32_t CheckDiskFree(CAplIFData*, const APL_DISK_CHK_PARAM* param) {
  return Guarded([&] {
    if (!param) {
      const std::optional<APL_DISK_CHK_PARAM>& stored = State().diskParam;
      // A null param uses the stored copy; with none stored, this answers 1 without checking
      // anything.
      return stored ? CheckFreeSpace(*stored) : 1;
    }
    if (!RootsTerminated(*param)) return APLIF_ERR_BAD_ARGUMENT;
    return CheckFreeSpace(*param);
  });
}

// The entries must follow the field order of APLIF_OPS. The table leads with its own size and the
// interface revision.
constexpr APLIF_OPS kOps = {
    sizeof(APLIF_OPS),
    APLIF_INTERFACE_REVISION,
    InitInstanceForVEXO,
    ExitInstance,
    SetHelpPath,
    EntryEventFunc,
    ScanExecForVEXO,
    GetFileName,
    SetScanFileInfoForApl,
    SetCustomizeInfo,
    GetImageType,
    GetCurrentImageType,
    GetBitPixel,
    GetScannerID,
    GetCurScannerName,
    CheckEnableScannerID,
    GetToolkitUnit,
    ScanGetHeadPosition,
    ScanGetNext,
    FileNamingGetHeadPosition,
    FileNamingGetNext,
    GetCurScanSettingNo,
    SetCurScanSettingNo,
    GetCurFileNamingSettingNo,
    SetCurFileNamingSettingNo,
    GetFileNamingSettingCnt,
    SetCurSameName,
    GetUseSpecifiedReadCond,
    ScanSettingForAPL,
    ScanSettingListDlg,
    JobScanSetting,
    JobScanSettingListDlg,
    ScanSelectDlg,
    PreCheckScannerBaseInfo,
    DispUserReadCond,
    CheckRollerWarning,
    InitDiskChkParam,
    SetDiskChkParam,
    CheckDiskFree,
};

// The ops pointer is kOps. ownerWindow is filled by InitInstanceForVEXO and curScannerId by
// DeviceRegistry::SetCurrent.
CAplIFData g_data = {0, {}, 0, &kOps};

}  // namespace

CAplIFData& GlobalData() noexcept { return g_data; }

}  // namespace aplif

// This is the only exported symbol; callers reach every slot through the returned object's ops
// table.
extern "C" __attribute__((visibility("default"))) CAplIFData* AplIFGetGlobalDataPtr(void) {
  // The registry sets the current scanner id on first use.
  (void)aplif::DeviceRegistry::Instance();
  return &aplif::GlobalData();
}
