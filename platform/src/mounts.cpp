// The mount table: parsing mountinfo, drive types by file system, the mount
// root of a path and the list of fixed drives.
#include "platform/mounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits.h>

namespace platform {
namespace {

// Larger than any real mount table; a reader stops there.
constexpr std::size_t kMaxTableBytes = std::size_t{16} << 20;

// File system names of network mounts; ClassifyMount checks this list first, so these are remote
// whatever device numbers they carry.
constexpr std::array<std::string_view, 12> kRemote = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs", "ceph", "glusterfs", "davfs",
    "fuse.rclone"};
constexpr std::array<std::string_view, 2> kCdrom = {"iso9660", "udf"};
constexpr std::array<std::string_view, 2> kRamdisk = {"tmpfs", "ramfs"};
// Kernel and virtual file systems: never a drive, and skipped by FixedDriveRoots.
constexpr std::array<std::string_view, 21> kPseudo = {
    "proc",    "sysfs",   "cgroup",  "cgroup2",   "devtmpfs", "devpts",      "securityfs",
    "debugfs", "tracefs", "pstore",  "bpf",       "mqueue",   "hugetlbfs",   "configfs",
    "fusectl", "autofs",  "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs", "selinuxfs"};

// statfs type numbers (linux/magic.h and the file systems' own headers)
// by the name the mount table gives the file system.
struct MagicName {
  uint64_t magic;
  std::string_view name;
};
// Used only by ClassifyFileSystem; names such as ext4 or xfs appear in none of the lists, so like
// an unknown number they fall through to the removable check.
constexpr std::array<MagicName, 30> kMagicNames = {{
    {0x6969, "nfs"},           {0xFF534D42, "cifs"},     {0xFE534D42, "smb3"},    {0x517B, "smbfs"},
    {0x01021997, "9p"},        {0x5346414F, "afs"},      {0x00C36400, "ceph"},    {0x9660, "iso9660"},
    {0x15013346, "udf"},       {0x01021994, "tmpfs"},    {0x858458F6, "ramfs"},   {0x9FA0, "proc"},
    {0x62656572, "sysfs"},     {0x0027E0EB, "cgroup"},   {0x63677270, "cgroup2"}, {0x1CD1, "devpts"},
    {0x73636673, "securityfs"}, {0x64626720, "debugfs"}, {0x74726163, "tracefs"}, {0xCAFE4A11, "bpf"},
    {0x19800202, "mqueue"},    {0x958458F6, "hugetlbfs"}, {0x62656570, "configfs"}, {0xEF53, "ext4"},
    {0x58465342, "xfs"},       {0x9123683E, "btrfs"},    {0x794C7630, "overlay"}, {0x4D44, "vfat"},
    {0xF2F52010, "f2fs"},      {0x2FC12FC1, "zfs"},
}};

// Exact, case-sensitive comparison of the whole name.
template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& list, std::string_view value) noexcept {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Mountinfo escapes space, tab, newline and backslash as \ooo octal.
std::string Unescape(std::string_view field) {
  auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Needs a backslash and three octal digits, the first at most 3 so that the value fits in a
    // byte: \040 is 0*64 + 4*8 + 0 = 32, a space. Anything else, a trailing backslash included, is
    // copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3' && octal(field[i + 1]) &&
        octal(field[i + 2]) && octal(field[i + 3])) {
      int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      if (value != 0) {  // a NUL would cut the name short: keep it as written
        out += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Accepts only a whole run of decimal digits: an empty text, a sign, trailing characters or a
// value above the uint32_t range all fail.
bool ParseUint(std::string_view text, uint32_t& value) noexcept {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

std::optional<MountEntry> ParseLine(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  // Splits on runs of spaces and tabs, so no field is ever empty.
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::size_t end = pos;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > pos) fields.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  // id parent major:minor root mountpoint options [optional...] - fstype source [superoptions]
  if (fields.size() < 9) return std::nullopt;
  // The separator is looked for from the seventh field on, since optional fields sit between the
  // options and it: with one optional field the dash is field 7, fstype field 8 and source field
  // 9.
  auto dash = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
  // The dash must be followed by at least fstype and source.
  if (dash == fields.end() || fields.end() - dash < 3) return std::nullopt;
  uint32_t id = 0, parent = 0;
  if (!ParseUint(fields[0], id) || !ParseUint(fields[1], parent)) return std::nullopt;
  std::string_view device = fields[2];
  // A device field of 8:1 gives major 8 and minor 1; a missing colon or a non-number drops the
  // line.
  std::size_t colon = device.find(':');
  MountEntry entry;
  if (colon == std::string_view::npos || !ParseUint(device.substr(0, colon), entry.major) ||
      !ParseUint(device.substr(colon + 1), entry.minor))
    return std::nullopt;
  entry.mountPoint = Unescape(fields[4]);
  // Entries whose unescaped mount point is empty or relative are dropped, as FindMountFor only
  // matches absolute paths.
  if (entry.mountPoint.empty() || entry.mountPoint.front() != '/') return std::nullopt;
  entry.fsType = Unescape(dash[1]);
  entry.source = Unescape(dash[2]);
  return entry;
}

// Reads a whole file, procfs ones included (they report size 0).
std::optional<std::string> ReadSmallFile(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[16384];
  bool ok = true;
  // Reads until end of file without trusting the reported size; the cap is checked before each
  // read, so the text can pass it by less than one buffer.
  while (text.size() < kMaxTableBytes) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // An interrupted read is retried; any other error discards all that was read.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (!ok) return std::nullopt;
  return text;
}

std::string RealPath(const std::string& path) {
  std::string result;
  // realpath allocates the result; any failure (a missing path, a loop) leaves the string empty.
  if (char* real = realpath(path.c_str(), nullptr)) {
    result = real;
    std::free(real);
  }
  return result;
}

// The deepest existing ancestor of path (itself when it exists), resolved.
std::string ResolveExisting(std::string_view path) {
  std::string p(path);
  // An embedded NUL would cut short the path handed to the system, so such a path is refused.
  if (p.empty() || p.find('\0') != std::string::npos) return {};
  if (p.front() != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return {};
    p = std::string(cwd) + "/" + p;
  }
  while (true) {
    std::string real = RealPath(p);
    if (!real.empty()) return real;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::size_t slash = p.rfind('/');
    // Nothing below the root resolved, so the root answers.
    if (slash == std::string::npos || p == "/") return "/";
    // Cutting /a leaves / rather than an empty string.
    p.resize(slash == 0 ? 1 : slash);
  }
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// stat follows symbolic links, so a link to a directory counts as a directory; a path stat cannot
// reach is not reported as a non-directory.
bool IsNonDirectory(const std::string& path) noexcept {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

// Lines end at newlines, with a carriage return stripped, and the last line needs no newline; a
// malformed line is skipped without ending the parse.
std::vector<MountEntry> ParseMountInfo(std::string_view text) noexcept {
  std::vector<MountEntry> entries;
  try {
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t nl = text.find('\n', pos);
      std::size_t end = nl == std::string_view::npos ? text.size() : nl;
      std::string_view line = text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (auto entry = ParseLine(line)) entries.push_back(std::move(*entry));
      pos = end + 1;
    }
  } catch (...) {
    // Out of memory: what was read so far.
  }
  return entries;
}

bool IsPseudoFileSystem(std::string_view fsType) noexcept { return OneOf(kPseudo, fsType); }

DriveType ClassifyMount(const MountEntry& entry, const RemovableQuery& removable) noexcept {
  // The name lists are checked before any device is queried, so a remote or pseudo mount never
  // reaches the removable query.
  if (OneOf(kRemote, entry.fsType)) return kDriveRemote;
  if (OneOf(kCdrom, entry.fsType)) return kDriveCdrom;
  if (OneOf(kRamdisk, entry.fsType)) return kDriveRamdisk;
  if (IsPseudoFileSystem(entry.fsType)) return kDriveNoRootDir;
  // Major 0 is the kernel's anonymous devices (overlay, btrfs subvolumes):
  // no block device to ask.
  try {
    // A query that throws counts as not removable, so the mount is fixed.
    if (entry.major != 0 && removable && removable(entry.major, entry.minor)) return kDriveRemovable;
  } catch (...) {
  }
  return kDriveFixed;
}

// A number missing from the table leaves fsType empty, so only the device numbers and the
// removable query decide.
DriveType ClassifyFileSystem(uint64_t magic, uint32_t major, uint32_t minor,
                             const RemovableQuery& removable) noexcept {
  try {
    MountEntry entry;
    for (const MagicName& m : kMagicNames)
      if (m.magic == magic) entry.fsType = m.name;
    entry.major = major;
    entry.minor = minor;
    return ClassifyMount(entry, removable);
  } catch (...) {
    return kDriveFixed;
  }
}

// The longest mount point that is the path itself or a folder above it wins: with / and /home
// mounted, /home/a picks /home (5 beats 0), while /homework picks /, because the character after
// /home must be a slash.
std::optional<MountEntry> FindMountFor(const std::vector<MountEntry>& mounts,
                                       std::string_view absolutePath) noexcept {
  if (absolutePath.empty() || absolutePath.front() != '/') return std::nullopt;
  try {
    const MountEntry* best = nullptr;
    std::size_t bestLength = 0;
    for (const MountEntry& m : mounts) {
      std::string_view mp = m.mountPoint;
      while (mp.size() > 1 && mp.back() == '/') mp.remove_suffix(1);
      bool matches = mp == "/" ||
                     (absolutePath.substr(0, mp.size()) == mp &&
                      (absolutePath.size() == mp.size() || absolutePath[mp.size()] == '/'));
      // The root matches every absolute path and counts as length 0, so any other match beats it,
      // and among several root entries the later one wins.
      std::size_t length = mp == "/" ? 0 : mp.size();
      // ">=": of two mounts on the same point the later one is on top.
      if (matches && (!best || length >= bestLength)) {
        best = &m;
        bestLength = length;
      }
    }
    if (!best) return std::nullopt;
    return *best;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::vector<MountEntry>> ReadMountTable() noexcept {
  try {
    // A non-empty VISTEL_MOUNTINFO names another file to read instead; an empty value is ignored.
    const char* override = std::getenv("VISTEL_MOUNTINFO");
    std::optional<std::string> text =
        ReadSmallFile(override && *override ? override : "/proc/self/mountinfo");
    if (!text) return std::nullopt;
    return ParseMountInfo(*text);
  } catch (...) {
    return std::nullopt;
  }
}

bool SysfsRemovable(uint32_t major, uint32_t minor) noexcept { return SysfsRemovableAt("/sys/", major, minor); }

bool SysfsRemovableAt(std::string_view sysRoot, uint32_t major, uint32_t minor) noexcept {
  try {
    std::string root = RealPath(std::string(sysRoot));
    if (root.empty()) return false;
    // dev/block/MAJOR:MINOR is a link into the device tree.
    std::string device = RealPath(root + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
    // Both the root and the device link are resolved, so the device must still lie under the root
    // once links are followed.
    if (device.empty() || device.compare(0, root.size(), root) != 0) return false;
    // A device whose path in the device tree runs through a USB bus.
    std::string_view below = std::string_view(device).substr(root.size());
    if (below.find("/usb") != std::string_view::npos) return true;
    // A partition has no flag of its own: its disk is the parent folder.
    for (const std::string& folder : {device, device.substr(0, device.rfind('/'))}) {
      std::optional<std::string> flag = ReadSmallFile((folder + "/removable").c_str());
      // The first folder with a readable flag decides, and the device counts as removable only
      // when that flag starts with 1.
      if (flag) return !flag->empty() && (*flag)[0] == '1';
    }
    // No USB in the path and no flag in either folder: not removable.
    return false;
  } catch (...) {
    return false;
  }
}

std::string MountRootOf(std::string_view path) noexcept {
  try {
    std::string resolved = ResolveExisting(path);
    // Any failure (a path that cannot be resolved, an unreadable table, or no mount covering the
    // path) gives an empty string.
    if (resolved.empty()) return {};
    std::optional<std::vector<MountEntry>> table = ReadMountTable();
    if (!table) return {};
    std::optional<MountEntry> mount = FindMountFor(*table, resolved);
    // The mount point comes back with one trailing slash.
    return mount ? WithSlash(mount->mountPoint) : std::string();
  } catch (...) {
    return {};
  }
}

DriveType GetDriveType(std::string_view path) noexcept {
  try {
    std::optional<std::vector<MountEntry>> table = ReadMountTable();
    // An unreadable table gives unknown, while a path that cannot be resolved at all gives no root
    // directory.
    if (!table) return kDriveUnknown;
    std::string resolved = ResolveExisting(path);
    if (resolved.empty()) return kDriveNoRootDir;
    if (std::optional<MountEntry> mount = FindMountFor(*table, resolved)) return ClassifyMount(*mount, SysfsRemovable);
    // No entry covers the path (a chroot's root is no mount point): its
    // own file system tells.
    struct statfs fs {};
    struct stat st {};
    if (statfs(resolved.c_str(), &fs) != 0 || stat(resolved.c_str(), &st) != 0) return kDriveNoRootDir;
    // The device of the resolved path supplies major and minor, as a mount entry would.
    return ClassifyFileSystem(static_cast<uint64_t>(static_cast<uint32_t>(fs.f_type)), major(st.st_dev),
                              minor(st.st_dev), SysfsRemovable);
  } catch (...) {
    return kDriveUnknown;
  }
}

std::vector<std::string> FixedDriveRoots() noexcept {
  std::vector<std::string> roots;
  try {
    std::optional<std::vector<MountEntry>> table = ReadMountTable();
    if (!table) return roots;
    for (const MountEntry& m : *table) {
      // Only mounts classed fixed count: remote, optical, RAM, pseudo and removable ones are left
      // out.
      if (IsPseudoFileSystem(m.fsType) || ClassifyMount(m, SysfsRemovable) != kDriveFixed) continue;
      // Files bound onto files (a container's /etc/hosts) are no drives.
      if (IsNonDirectory(m.mountPoint)) continue;
      std::string root = WithSlash(m.mountPoint);
      // Several entries on one mount point yield one root, kept in table order.
      if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(std::move(root));
    }
  } catch (...) {
  }
  return roots;
}

}  // namespace platform
