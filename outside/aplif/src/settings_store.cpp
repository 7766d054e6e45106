/*
 * Loads and saves named scan settings and job settings, kept as INI text in two files and held in
 * one SettingStore. LoadSettings parses each file's numbered sections into the store and checks
 * every value against its range. Entries that are unnamed or duplicate are skipped. A file that
 * yields no setting gets the defaults, which are then written back. Jobs and user read conditions
 * refer to scan settings by name, compared ignoring case, so RenameScan and RemoveScan update or
 * clear those references. The save functions rebuild the whole part and number its sections 1…size
 * in vector order.
 */
#include "settings_store.h"

#include "aplif_resources.h"

#include <QString>

#include <algorithm>
#include <optional>

#include "platform/ini.h"
#include "profile_text.h"

namespace aplif {
namespace {

constexpr const char* kScanHead = "ScanSet";
constexpr const char* kJobHead = "JobSet";
constexpr const char* kUserSection = "UserReadCond";

// Section numbers are 1-based, so ScanSection(1) is "ScanSetting1", matching the loops that run
// from 1 to Count.
std::string ScanSection(int n) { return "ScanSetting" + std::to_string(n); }
std::string JobSection(int n) { return "JobSetting" + std::to_string(n); }
std::string FunctionKey(int n) { return "Function" + std::to_string(n); }

// A value outside the inclusive range [lo, hi] is replaced by the fallback, not clamped: a
// resolution of 2000 becomes 200, not 1200. When hi < lo, every value yields the fallback.
int32_t InRange(int32_t v, int32_t lo, int32_t hi, int32_t fallback) { return v >= lo && v <= hi ? v : fallback; }

// A name as read from a file: cut to size; empty means unusable.
std::string StoredName(const std::optional<std::string>& raw) {
  // A missing key gives an empty name, which callers treat as unusable. An overlong value is
  // shortened at a UTF-8 boundary, not rejected.
  return raw ? CutUtf8(*raw, kMaxNameBytes) : std::string();
}

void ReadScanPart(const std::string& text, SettingStore& s) {
  // Count is clamped to 0…APLIF_MAX_SETTINGS, so sections beyond the limit are never read.
  const int32_t count = std::clamp<int32_t>(FindInt(text, kScanHead, "Count", 0), 0, APLIF_MAX_SETTINGS);
  for (int n = 1; n <= count; ++n) {
    const std::string section = ScanSection(n);
    ScanSetting v;
    v.name = StoredName(FindString(text, section, "Name"));
    // A section with no name, or with a name that matches an earlier one ignoring case, is
    // skipped. The kept settings close up, so a setting's index can differ from its section
    // number.
    if (v.name.empty() || s.FindScan(v.name) >= 0) continue;
    v.imageType = InRange(FindInt(text, section, "ImageType", APL_IMAGE_BW), 0, kImageTypeCount - 1, APL_IMAGE_BW);
    v.resolution = InRange(FindInt(text, section, "Resolution", kDefaultResolution), kMinResolution,
                           kMaxResolution, kDefaultResolution);
    v.paper = InRange(FindInt(text, section, "Paper", APL_PAPER_LETTER), 0, kPaperCount - 1, APL_PAPER_LETTER);
    v.duplex = FindInt(text, section, "Duplex", 0) != 0;
    SheetFilters& f = v.filters;
    // The default-constructed filters supply each flag's fallback, so a missing key keeps the
    // struct default rather than becoming false.
    const SheetFilters d;
    // The boolean fallback is passed to FindInt as 1 or 0, and any nonzero stored integer reads as
    // true.
    auto flag = [&](const char* key, bool fallback) { return FindInt(text, section, key, fallback ? 1 : 0) != 0; };
    f.deskew = flag("Deskew", d.deskew);
    f.crop = flag("Crop", d.crop);
    f.rotation = InRange(FindInt(text, section, "Rotation", 0), 0, 3, 0);
    f.binarization = InRange(FindInt(text, section, "Binarization", kBinFixed), 0, kBinCount - 1, kBinFixed);
    f.threshold = InRange(FindInt(text, section, "Threshold", kDefaultThreshold), 1, 255, kDefaultThreshold);
    f.blankSkip = flag("BlankSkip", d.blankSkip);
    f.blankRatio = InRange(FindInt(text, section, "BlankRatio", kDefaultBlankRatio), 1, 500, kDefaultBlankRatio);
    f.autoColor = flag("AutoColor", d.autoColor);
    f.autoOrientation = flag("AutoOrientation", d.autoOrientation);
    f.noise = InRange(FindInt(text, section, "NoiseRemoval", 0), 0, kMaxNoise, 0);
    f.borderRemoval = flag("BorderRemoval", d.borderRemoval);
    f.holeRemoval = flag("HoleRemoval", d.holeRemoval);
    f.multiCrop = flag("MultiCrop", d.multiCrop);
    s.scans.push_back(std::move(v));
  }
  // Current is checked against the settings actually kept. If none were kept, hi is -1 and curScan
  // becomes 0.
  s.curScan = InRange(FindInt(text, kScanHead, "Current", 0), 0, static_cast<int32_t>(s.scans.size()) - 1, 0);
  s.unit = InRange(FindInt(text, kScanHead, "Unit", APL_UNIT_MM), APL_UNIT_MM, APL_UNIT_INCH, APL_UNIT_MM);
  // These names are not checked against the scan settings, so a name with no matching setting is
  // kept as it is.
  for (int f = 1; f <= APLIF_USER_READ_CONDS; ++f)
    s.userReadCond[f - 1] = StoredName(FindString(text, kUserSection, FunctionKey(f)));
}

void ReadJobPart(const std::string& text, SettingStore& s) {
  const int32_t count = std::clamp<int32_t>(FindInt(text, kJobHead, "Count", 0), 0, APLIF_MAX_SETTINGS);
  for (int n = 1; n <= count; ++n) {
    const std::string section = JobSection(n);
    JobSetting v;
    v.name = StoredName(FindString(text, section, "Name"));
    if (v.name.empty() || s.FindJob(v.name) >= 0) continue;
    std::string prefix = StoredName(FindString(text, section, "FilePrefix"));
    // A prefix holding a character that file names cannot contain is ignored, and the default
    // "SCAN" stays. A missing or empty prefix passes the check and is stored as empty.
    if (!HasFileNameBreaker(prefix)) v.filePrefix = prefix;
    v.digits = InRange(FindInt(text, section, "Digits", kDefaultDigits), kMinDigits, kMaxDigits, kDefaultDigits);
    v.pagesPerFile = InRange(FindInt(text, section, "PagesPerFile", 0), 0, kMaxPagesPerFile, 0);
    // readCond is not matched against the scans here; OwnScanOfCurrentJob later yields -1 when it
    // names no existing setting.
    v.readCond = StoredName(FindString(text, section, "ReadCond"));
    v.separator = FindInt(text, section, "Separator", 0) != 0;
    s.jobs.push_back(std::move(v));
  }
  s.curJob = InRange(FindInt(text, kJobHead, "Current", 0), 0, static_cast<int32_t>(s.jobs.size()) - 1, 0);
}

// Empties every job readCond and user read condition that names the given scan setting, ignoring
// case.
void ClearReferences(SettingStore& s, const std::string& name) {
  for (JobSetting& j : s.jobs)
    if (EqualsIgnoringCase(j.readCond, name)) j.readCond.clear();
  for (std::string& u : s.userReadCond)
    if (EqualsIgnoringCase(u, name)) u.clear();
}

// Moves the selection down one when an earlier entry was removed, then clamps it to the new range.
// For example, current 3 with index 1 removed and 4 left gives 2. Current 3 with index 3 removed
// and 3 left stays 3 and is clamped to 2. With 0 left the result is 0.
int32_t AfterRemoval(int32_t current, int32_t removed, std::size_t newSize) {
  if (current > removed) --current;
  return std::clamp<int32_t>(current, 0, std::max<int32_t>(0, static_cast<int32_t>(newSize) - 1));
}

}  // namespace

int32_t BitsOfImageType(int32_t imageType) noexcept {
  switch (imageType) {
    case APL_IMAGE_GRAY16: return 4;
    case APL_IMAGE_GRAY256: return 8;
    case APL_IMAGE_COLOR: return 24;
    default: return 1;  // black and white, and the main stream of the two-stream types
  }
}

// Sizes are in tenths of a millimetre. Any paper number not listed, letter included, gets 2159 by
// 2794.
PaperSize PaperSizeOf(int32_t paper) noexcept {
  switch (paper) {
    case APL_PAPER_LEGAL: return {2159, 3556};
    case APL_PAPER_A3: return {2970, 4200};
    case APL_PAPER_A4: return {2100, 2970};
    case APL_PAPER_A5: return {1480, 2100};
    case APL_PAPER_B5: return {1820, 2570};
    default: return {2159, 2794};
  }
}

// Both sides are decoded from UTF-8 and compared through QString without regard to case. If
// anything throws, the comparison falls back to exact bytes.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  try {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
  } catch (...) {
    return a == b;
  }
}

// If the byte at the cut is a UTF-8 continuation byte (10xxxxxx), end walks back to the lead byte,
// dropping the split sequence whole. For example, "aé" is 61 C3 A9; with maxBytes 2, s[2] is A9,
// so end becomes 1 and the result is "a".
std::string CutUtf8(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return std::string(s);
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return std::string(s.substr(0, end));
}

// Bytes 0x80 and above are accepted, so UTF-8 names pass; only control bytes, DEL and the listed
// ASCII characters fail.
bool HasFileNameBreaker(std::string_view s) noexcept {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
    if (std::string_view("<>:\"|?*\\/").find(c) != std::string_view::npos) return true;
  }
  return false;
}

// There are four scan settings. The first three user read conditions name the first three scans,
// and the second job's readCond names the third, so every default reference resolves. curScan,
// curJob and unit keep their member defaults.
SettingStore SettingStore::Defaults() {
  SettingStore s;
  // Named in the user's language: the user meets these names in every list.
  auto scan = [](int i) { return Text(TextId::kDefaultScanFirst, i).toStdString(); };
  auto job = [](int i) { return Text(TextId::kDefaultJobFirst, i).toStdString(); };
  s.scans = {
      {scan(0), APL_IMAGE_BW, 200, APL_PAPER_LETTER, false, {}},
      {scan(1), APL_IMAGE_COLOR, 300, APL_PAPER_A4, false, {}},
      {scan(2), APL_IMAGE_BW, 200, APL_PAPER_A4, true, {}},
      {scan(3), APL_IMAGE_BW_COLOR, 300, APL_PAPER_A4, true, {}},
  };
  s.userReadCond[0] = scan(0);
  s.userReadCond[1] = scan(1);
  s.userReadCond[2] = scan(2);
  s.jobs = {
      {job(0), "PAGE", 4, 1, "", false},
      {job(1), "INV", 5, 0, scan(2), true},
  };
  return s;
}

// A linear search returns the first match ignoring case. An empty name always gives -1, so an
// empty readCond never resolves.
int32_t SettingStore::FindScan(std::string_view name) const noexcept {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < scans.size(); ++i)
    if (EqualsIgnoringCase(scans[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

int32_t SettingStore::FindJob(std::string_view name) const noexcept {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (EqualsIgnoringCase(jobs[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

namespace {
// The checks run in a fixed order, which decides the problem reported: empty, too many bytes,
// control byte, blank at either end, duplicate. found is the matching index. A match equal to
// except is the setting's own name, so renaming index 2 to a case variant of its name passes. With
// except -1, any match is a duplicate.
NameProblem CheckName(std::string_view name, int32_t found, int32_t except) {
  if (name.empty()) return NameProblem::kEmpty;
  if (name.size() > kMaxNameBytes) return NameProblem::kTooLong;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return NameProblem::kBadCharacter;
  }
  // Stored trimmed by the INI rules: blanks at either end would not survive.
  if (name.front() == ' ' || name.back() == ' ') return NameProblem::kBadCharacter;
  if (found >= 0 && found != except) return NameProblem::kDuplicate;
  return NameProblem::kNone;
}
}  // namespace

NameProblem SettingStore::CheckScanName(std::string_view name, int32_t except) const {
  return CheckName(name, FindScan(name), except);
}

NameProblem SettingStore::CheckJobName(std::string_view name, int32_t except) const {
  return CheckName(name, FindJob(name), except);
}

// No name check is made here; CheckScanName performs it. The old name is copied first because
// references are compared against it after it is overwritten. Each match takes the new spelling
// exactly.
void SettingStore::RenameScan(int32_t index, const std::string& name) {
  if (index < 0 || index >= static_cast<int32_t>(scans.size())) return;
  const std::string old = scans[index].name;
  scans[index].name = name;
  for (JobSetting& j : jobs)
    if (EqualsIgnoringCase(j.readCond, old)) j.readCond = name;
  for (std::string& u : userReadCond)
    if (EqualsIgnoringCase(u, old)) u = name;
}

void SettingStore::RemoveScan(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(scans.size())) return;
  // References are cleared before the erase, while the name is still available.
  ClearReferences(*this, scans[index].name);
  scans.erase(scans.begin() + index);
  curScan = AfterRemoval(curScan, index, scans.size());
}

void SettingStore::RemoveJob(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(jobs.size())) return;
  // No other field in the store names a job, so nothing needs clearing.
  jobs.erase(jobs.begin() + index);
  curJob = AfterRemoval(curJob, index, jobs.size());
}

int32_t SettingStore::OwnScanOfCurrentJob() const noexcept {
  if (curJob < 0 || curJob >= static_cast<int32_t>(jobs.size())) return -1;
  return FindScan(jobs[curJob].readCond);
}

// In job mode the job's own scan setting wins. Otherwise, or when the job has none, curScan is
// used if it is in range, and -1 is returned when there are no scans.
int32_t SettingStore::ScanInForce(bool jobMode) const noexcept {
  if (jobMode) {
    const int32_t own = OwnScanOfCurrentJob();
    if (own >= 0) return own;
  }
  if (curScan < 0 || curScan >= static_cast<int32_t>(scans.size())) return -1;
  return curScan;
}

bool SaveScanSettings(const std::string& scanIni, const SettingStore& s, int* error) {
  // The existing text is read first so that keys and sections other than the numbered ones are
  // kept. If reading fails, nothing is written.
  ProfileText old = ReadProfileText(scanIni);
  if (old.error) {
    if (error) *error = old.error;
    return false;
  }
  std::string text = std::move(old.text);
  // All possible numbered sections are removed first, so sections of deleted settings beyond the
  // new Count cannot linger.
  for (int n = 1; n <= APLIF_MAX_SETTINGS; ++n) text = platform::ini::WithoutSection(text, ScanSection(n));
  text = WithInt(text, kScanHead, "Count", static_cast<int64_t>(s.scans.size()));
  text = WithInt(text, kScanHead, "Current", s.curScan);
  text = WithInt(text, kScanHead, "Unit", s.unit);
  for (std::size_t i = 0; i < s.scans.size(); ++i) {
    const ScanSetting& v = s.scans[i];
    const std::string section = ScanSection(static_cast<int>(i) + 1);
    text = WithString(text, section, "Name", v.name);
    text = WithInt(text, section, "ImageType", v.imageType);
    text = WithInt(text, section, "Resolution", v.resolution);
    text = WithInt(text, section, "Paper", v.paper);
    text = WithInt(text, section, "Duplex", v.duplex ? 1 : 0);
    const SheetFilters& f = v.filters;
    text = WithInt(text, section, "Deskew", f.deskew ? 1 : 0);
    text = WithInt(text, section, "Crop", f.crop ? 1 : 0);
    text = WithInt(text, section, "Rotation", f.rotation);
    text = WithInt(text, section, "Binarization", f.binarization);
    text = WithInt(text, section, "Threshold", f.threshold);
    text = WithInt(text, section, "BlankSkip", f.blankSkip ? 1 : 0);
    text = WithInt(text, section, "BlankRatio", f.blankRatio);
    text = WithInt(text, section, "AutoColor", f.autoColor ? 1 : 0);
    text = WithInt(text, section, "AutoOrientation", f.autoOrientation ? 1 : 0);
    text = WithInt(text, section, "NoiseRemoval", f.noise);
    text = WithInt(text, section, "BorderRemoval", f.borderRemoval ? 1 : 0);
    text = WithInt(text, section, "HoleRemoval", f.holeRemoval ? 1 : 0);
    text = WithInt(text, section, "MultiCrop", f.multiCrop ? 1 : 0);
  }
  for (int f = 1; f <= APLIF_USER_READ_CONDS; ++f) {
    const std::string& name = s.userReadCond[f - 1];
    // An empty user read condition removes its key through WithValue with std::nullopt, instead of
    // writing an empty string.
    text = name.empty() ? platform::ini::WithValue(text, kUserSection, FunctionKey(f), std::nullopt)
                        : WithString(text, kUserSection, FunctionKey(f), name);
  }
  return ReplaceProfileText(scanIni, text, error);
}

bool SaveJobSettings(const std::string& jobIni, const SettingStore& s, int* error) {
  ProfileText old = ReadProfileText(jobIni);
  if (old.error) {
    if (error) *error = old.error;
    return false;
  }
  std::string text = std::move(old.text);
  // Same rebuild as the scan file: every numbered section is removed, then sections 1…size are
  // written in vector order, so Current still indexes the same job.
  for (int n = 1; n <= APLIF_MAX_SETTINGS; ++n) text = platform::ini::WithoutSection(text, JobSection(n));
  text = WithInt(text, kJobHead, "Count", static_cast<int64_t>(s.jobs.size()));
  text = WithInt(text, kJobHead, "Current", s.curJob);
  for (std::size_t i = 0; i < s.jobs.size(); ++i) {
    const JobSetting& v = s.jobs[i];
    const std::string section = JobSection(static_cast<int>(i) + 1);
    text = WithString(text, section, "Name", v.name);
    text = WithString(text, section, "FilePrefix", v.filePrefix);
    text = WithInt(text, section, "Digits", v.digits);
    text = WithInt(text, section, "PagesPerFile", v.pagesPerFile);
    text = WithString(text, section, "ReadCond", v.readCond);
    text = WithInt(text, section, "Separator", v.separator ? 1 : 0);
  }
  return ReplaceProfileText(jobIni, text, error);
}

int LoadSettings(const std::string& scanIni, const std::string& jobIni, SettingStore& store) {
  // The store is reset so that nothing from its earlier contents survives a partial read.
  store = SettingStore();
  const SettingStore defaults = SettingStore::Defaults();
  int result = 0;

  ProfileText scanText = ReadProfileText(scanIni);
  if (!scanText.error) ReadScanPart(scanText.text, store);
  bool scanDefaults = store.scans.empty();
  if (scanDefaults) {
    store.scans = defaults.scans;
    store.curScan = defaults.curScan;
    store.unit = defaults.unit;
    // With scan defaults, the user read conditions are replaced too, so they name the default
    // scans.
    store.userReadCond = defaults.userReadCond;
  }

  ProfileText jobText = ReadProfileText(jobIni);
  if (!jobText.error) ReadJobPart(jobText.text, store);
  bool jobDefaults = store.jobs.empty();
  if (jobDefaults) {
    store.jobs = defaults.jobs;
    store.curJob = defaults.curJob;
  }

  int error = 0;
  // Defaults are written only to a file that was read without error. An unreadable file keeps its
  // contents and its read error is reported.
  if (scanDefaults) {
    if (scanText.error)
      result = scanText.error;
    else if (!SaveScanSettings(scanIni, store, &error))
      result = error;
  }
  if (jobDefaults) {
    if (jobText.error) {
      // result keeps the first error, so a scan file error takes precedence over any job file
      // error.
      if (!result) result = jobText.error;
    } else if (!SaveJobSettings(jobIni, store, &error) && !result) {
      result = error;
    }
  }
  return result;
}

}  // namespace aplif
