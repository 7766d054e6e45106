// SANE devices: libsane started once per process, device ids by name,
// options by name, the scan settings mapped onto the usual option names,
// and one page read into a page image.
//
// Real scanners name their sources and modes freely ("ADF Front",
// "Automatic Document Feeder", "Lineart", "Binary" …); the choice below
// goes by words, so no model needs code of its own.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "device.h"

namespace zoscan {
namespace {

// Largest page accepted from a device whose page length is not known in
// advance (hand scanners, some sheet feeders): 5 m at 600 dpi.
constexpr int32_t kMaxUnknownRows = 118110;
// Rows are assembled from these chunks wherever the chunk boundaries fall, so this size only sets
// how many bytes each sane_read call may return.
constexpr std::size_t kReadChunk = 64 * 1024;  // bytes per sane_read

// libsane is not re-entrant across its global calls (init, device list,
// open, close): one lock for them.
std::mutex& SaneLock() {
  // A function-local static, so the mutex exists before its first use on any thread.
  static std::mutex lock;
  return lock;
}

// Module-wide libsane state; every use of it in this file happens with SaneLock held.
struct SaneState {
  bool started = false;
  // Set when sane_init fails; EnsureStarted then answers false for the rest of the process without
  // trying again.
  bool failed = false;
  // Entries are only ever added, so an id keeps naming the same device name while the process
  // runs, even after the device has gone.
  std::map<std::string, int32_t> ids;  // device name -> id, first come first served
  int32_t nextId = kFirstSaneDeviceId;
  // Raised by OpenSaneDevice and lowered by ~SaneDevice, both under SaneLock.
  int openHandles = 0;
};

// libsane stays up until the process ends: sane_exit then would only
// unload the backends, which the end of the process does anyway.
SaneState& State() {
  // Allocated once and never freed, so no destructor for it runs at process end.
  static SaneState* state = new SaneState;
  return *state;
}

// With SaneLock held.
bool EnsureStarted() {
  SaneState& s = State();
  if (s.started) return true;
  if (s.failed) return false;
  SANE_Int version = 0;
  // The null authorisation callback means a backend that needs credentials cannot ask for them.
  if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) {
    s.failed = true;
    return false;
  }
  s.started = true;
  return true;
}

// Returns the id already given to name, else hands out the next one; needs SaneLock. For example,
// "test:0" then "test:1" get 100 and 101, and a later listing that shows only "test:1" still gives
// it 101.
int32_t IdFor(const std::string& name) {
  SaneState& s = State();
  auto it = s.ids.find(name);
  if (it != s.ids.end()) return it->second;
  const int32_t id = s.nextId++;
  s.ids.emplace(name, id);
  return id;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only the haystack is lowercased, so the needle must already be lowercase; every needle passed in
// this file is.
bool Contains(std::string_view haystack, std::string_view needle) {
  return Lower(haystack).find(needle) != std::string::npos;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// The whole trimmed text must be one finite number: " 12.5 " gives 12.5, while "12mm", "inf" and
// "" give nothing.
std::optional<double> ParseNumber(std::string_view text) {
  std::string t = Trimmed(text);
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Listed at the start of a batch after an I/O error: is the device still
// there? Only local backends are asked, so this stays quick.
bool StillListed(const std::string& name) {
  // Takes the lock itself, because Fault calls this on the worker thread without holding it.
  std::lock_guard<std::mutex> lock(SaneLock());
  const SANE_Device** list = nullptr;
  // SANE_TRUE limits the listing to local devices; a listing that fails counts as the device being
  // gone.
  if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || list == nullptr) return false;
  for (int i = 0; list[i] != nullptr; ++i)
    if (list[i]->name != nullptr && name == list[i]->name) return true;
  return false;
}

// Wraps one open SANE handle. The caller's thread runs SetOption and Configure, the worker runs
// ReadPage once per page and then EndBatch, and Abort may come from any thread. aborted_, waiting_
// and the wake pipe let Abort reach a read that is under way.
class SaneDevice final : public Device {
 public:
  SaneDevice(std::string name, SANE_Handle handle) : name_(std::move(name)), handle_(handle) {
    // If the pipe cannot be made, both ends stay -1; no page is then waitable, and Abort stops
    // reads with sane_cancel.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  }

  ~SaneDevice() override {
    for (int fd : wake_)
      if (fd >= 0) close(fd);
    // sane_close is one of the global calls, so the handle is closed and the count lowered under
    // the lock.
    std::lock_guard<std::mutex> lock(SaneLock());
    sane_close(handle_);
    --State().openHandles;
  }

  // Finds the option by name, refuses inactive or read-only ones, and converts the text by the
  // option's type. A refused value gives kErrOption; other device failures are mapped through
  // Fault.
  int32_t SetOption(std::string_view name, std::string_view value) override {
    const int index = Find(name);
    // Index 0 is the option-count option and Find returns -1 when no option matches, so anything
    // not above 0 means the device has no such option.
    if (index <= 0) return kErrOption;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
    if (d == nullptr || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return kErrOption;
    switch (d->type) {
      case SANE_TYPE_BOOL: {
        const std::string v = Lower(Trimmed(value));
        SANE_Bool b;
        if (v == "yes" || v == "true" || v == "1" || v == "on") b = SANE_TRUE;
        else if (v == "no" || v == "false" || v == "0" || v == "off") b = SANE_FALSE;
        else return kErrOption;
        return Control(index, &b);
      }
      case SANE_TYPE_INT:
      case SANE_TYPE_FIXED: {
        std::optional<double> v = ParseNumber(value);
        if (!v) return kErrOption;
        // Numbers go through SetNumber, so an out-of-range value is snapped rather than refused:
        // 310 on a range of 50 to 600 in steps of 25 becomes 300.
        return SetNumber(index, *v);
      }
      case SANE_TYPE_STRING: {
        std::string chosen(value);
        // Matched on the trimmed text ignoring case, and the device's own spelling is sent, so
        // "adf front" is set as "ADF Front"; strings without a list are passed as given.
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
          bool found = false;
          for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
            if (Lower(*s) == Lower(Trimmed(value))) {
              chosen = *s;
              found = true;
              break;
            }
          if (!found) return kErrOption;
        }
        // d->size counts the terminating NUL, so the text must be shorter than it; the zero-filled
        // buffer supplies the terminator.
        if (d->size <= 0 || chosen.size() >= std::size_t(d->size)) return kErrOption;
        std::vector<char> buffer(std::size_t(d->size), '\0');
        std::memcpy(buffer.data(), chosen.data(), chosen.size());
        return Control(index, buffer.data());
      }
      // A button takes no value; setting it triggers it.
      case SANE_TYPE_BUTTON:
        return Control(index, nullptr);
      default:
        return kErrOption;
    }
  }

  int32_t Configure(const ScanOptions& options) override {
    // No worker runs and Cancel cannot reach Abort here: a cancel that came
    // after the last batch ended is forgotten.
    char drain[16];
    // The read end is non-blocking, so this loop stops once the pipe is empty instead of waiting.
    while (wake_[0] >= 0 && read(wake_[0], drain, sizeof drain) > 0) {
    }
    aborted_.store(false);
    waiting_.store(false);
    // A refused source, mode or resolution ends Configure with that code; the page-size and
    // scan-area calls below are best effort and their results are ignored.
    if (int32_t r = ChooseSource(options.source); r != kOk) return r;
    if (int32_t r = ChooseMode(options.mode); r != kOk) return r;
    if (int32_t r = SetNumberNearest(SANE_NAME_SCAN_RESOLUTION, options.dpi); r != kOk) return r;
    // Sheet-fed backends size the paper first; the scan area follows it.
    const double widthMm = options.pageWidth / 10.0, heightMm = options.pageHeight / 10.0;
    SetExtent("page-width", widthMm);
    SetExtent("page-height", heightMm);
    // The scan area starts at the top-left corner of the bed or the paper.
    SetNumberNearest(SANE_NAME_SCAN_TL_X, 0);
    SetNumberNearest(SANE_NAME_SCAN_TL_Y, 0);
    SetExtent(SANE_NAME_SCAN_BR_X, widthMm);
    SetExtent(SANE_NAME_SCAN_BR_Y, heightMm);
    dpi_ = options.dpi;
    // The device may have snapped the resolution, so the value it now holds tags the images:
    // asking 310 of a device that offers 150, 300 and 600 gives 300.
    if (auto v = GetNumber(SANE_NAME_SCAN_RESOLUTION)) dpi_ = int32_t(std::lround(*v));
    return kOk;
  }

  int32_t ReadPage(int32_t index, zoimg::PageImage& out, Sheet& info) override {
    if (aborted_.load()) return kCancelled;
    SANE_Status status = sane_start(handle_);
    if (status != SANE_STATUS_GOOD) return FromStart(status, index);
    SANE_Parameters p{};
    status = sane_get_parameters(handle_, &p);
    if (status != SANE_STATUS_GOOD) return Fault(status);
    int bits = 0;
    // 16-bit samples are taken here and cut down to 8 bits in StoreRow.
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) bits = 1;
    else if (p.format == SANE_FRAME_GRAY && (p.depth == 8 || p.depth == 16)) bits = 8;
    else if (p.format == SANE_FRAME_RGB && (p.depth == 8 || p.depth == 16)) bits = 24;
    // Only single-pass frames are taken; a three-pass RGB device, whose first frame is not
    // last_frame, gets kErrFormat.
    if (bits == 0 || !p.last_frame || p.pixels_per_line <= 0 || p.bytes_per_line <= 0) return kErrFormat;
    const int samples = p.format == SANE_FRAME_RGB ? 3 : 1;
    // For example, 2480 pixels need 310 bytes at 1 bit, 2480 at 8-bit grey and 14880 at 16-bit
    // RGB; bytes_per_line may be larger (padding), never smaller.
    const std::size_t needed = bits == 1 ? (std::size_t(p.pixels_per_line) + 7) / 8
                                         : std::size_t(p.pixels_per_line) * samples * (p.depth / 8);
    if (std::size_t(p.bytes_per_line) < needed) return kErrFormat;

    out = zoimg::PageImage{};
    out.width = p.pixels_per_line;
    out.bitsPerPixel = bits;
    out.xDpi = out.yDpi = dpi_;
    // Index 0 is white and index 1 black, matching SANE's set-bit-is-black line art that StoreRow
    // copies unchanged.
    if (bits == 1) out.palette = {0xFFFFFF, 0x000000};
    if (bits == 8) {
      out.palette.resize(256);
      // A grey ramp: entry 128 is 0x808080.
      for (uint32_t i = 0; i < 256; ++i) out.palette[i] = i * 0x010101u;
    }
    const bool knownHeight = p.lines > 0;
    // With an unknown length the cap is 5000 mm / 25.4 × 600 ≈ 118110 rows.
    const int32_t maxRows = knownHeight ? p.lines : kMaxUnknownRows;
    // The row length in the image, padded to 4 bytes: a 1-bit row of 2483 pixels needs 311 bytes
    // and takes 312.
    const std::size_t stride = out.Stride();
    // A known height is checked against the size limit up front; an unknown one is checked row by
    // row below.
    if (knownHeight && uint64_t(stride) * uint64_t(p.lines) > zoimg::kMaxDecodedBytes) return kErrNoMemory;
    out.pixels.reserve(knownHeight ? stride * std::size_t(p.lines) : stride * 1024);

    // A backend that offers a descriptor to wait on is waited on here, so
    // that Cancel wakes this thread and the batch is cancelled from it;
    // others are cancelled from Cancel's thread while sane_read blocks.
    SANE_Int selectFd = -1;
    const bool waitable = wake_[0] >= 0 && sane_get_select_fd(handle_, &selectFd) == SANE_STATUS_GOOD && selectFd >= 0;
    // waiting_ is stored before aborted_ is read here, while Abort stores aborted_ before it reads
    // waiting_; so an Abort that lands between the two checks is seen here, or Abort cancels the
    // read itself.
    waiting_.store(waitable);
    if (aborted_.load()) return kCancelled;

    std::vector<uint8_t> chunk(kReadChunk);
    std::vector<uint8_t> line(std::size_t(p.bytes_per_line));
    std::size_t inLine = 0;
    int32_t rows = 0;
    bool anyData = false;
    while (true) {
      SANE_Int got = 0;
      // A waitable page blocks in poll rather than in sane_read, so Abort's byte on the pipe ends
      // the read with kCancelled.
      if (waitable && !WaitForData(selectFd)) return kCancelled;
      status = sane_read(handle_, chunk.data(), SANE_Int(chunk.size()), &got);
      if (status == SANE_STATUS_EOF) break;
      if (status != SANE_STATUS_GOOD) {
        // No paper before any byte of this page counts like the same status at sane_start: no
        // paper at all on the first page, the end of the batch on a later one.
        if (status == SANE_STATUS_NO_DOCS && !anyData) return index == 0 ? kErrNoPaper : kFeederEmpty;
        return Fault(status);
      }
      if (aborted_.load()) return kCancelled;
      // A read may return no bytes; the loop just reads again.
      if (got <= 0) continue;
      anyData = true;
      std::size_t pos = 0;
      while (pos < std::size_t(got)) {
        // Rows are built up in line across chunk boundaries; a row is stored only when all
        // bytes_per_line of it have arrived.
        const std::size_t take = std::min(line.size() - inLine, std::size_t(got) - pos);
        std::memcpy(line.data() + inLine, chunk.data() + pos, take);
        inLine += take;
        pos += take;
        if (inLine == line.size()) {
          inLine = 0;
          if (rows >= maxRows) continue;  // more than announced: the surplus is dropped
          // Checked before each new row, so a page of unknown length stops with kErrNoMemory at
          // the size limit.
          if (stride * std::size_t(rows + 1) > zoimg::kMaxDecodedBytes) return kErrNoMemory;
          out.pixels.resize(stride * std::size_t(rows + 1), 0);
          StoreRow(line.data(), out.pixels.data() + stride * std::size_t(rows), out.width, bits, p.depth);
          ++rows;
        }
      }
    }
    // An EOF before one whole row arrived hands out no empty page.
    if (rows == 0) return kErrIo;
    out.height = rows;
    // The side recorded is the one before the toggle: with duplex the pages go 0, 1, 0, 1 …;
    // otherwise side_ stays 0.
    info.side = side_;
    // A duplex device sends front and back as alternate frames.
    if (duplex_) side_ ^= 1;
    return kOk;
  }

  // Sets the flag, wakes WaitForData through the pipe, and, when the read does not go through
  // WaitForData, cancels the handle from this thread so a blocked sane_read returns.
  void Abort() noexcept override {
    aborted_.store(true);
    if (wake_[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] ssize_t n = write(wake_[1], &byte, 1);
    }
    if (!waiting_.load()) sane_cancel(handle_);
  }

  void EndBatch() noexcept override {
    // Cancelling after the last page ends the device's scan whatever the batch's result, and
    // resetting side_ starts the next batch on a front page.
    sane_cancel(handle_);
    waiting_.store(false);
    side_ = 0;
  }

 private:
  // Until the device has data (true) or Abort woke us (false).
  bool WaitForData(int fd) {
    // Waits with no time limit on the device's descriptor and the wake pipe; the pipe is checked
    // first, so an abort wins when both are ready. A poll failure other than EINTR lets sane_read
    // report the fault.
    while (!aborted_.load()) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      const int n = poll(fds, 2, -1);
      if (n < 0 && errno != EINTR) return true;  // let sane_read report it
      if (fds[1].revents != 0) return false;
      if (fds[0].revents != 0) return true;
    }
    return false;
  }

  // The value of option 0 is the number of options; they are searched by name on every call, which
  // returns -1 when none matches.
  int Find(std::string_view name) {
    SANE_Int count = 0;
    if (sane_control_option(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
    for (SANE_Int i = 1; i < count; ++i) {
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
      if (d != nullptr && d->name != nullptr && name == d->name) return i;
    }
    return -1;
  }

  // The flags libsane returns in info are not used. A refused value gives kErrOption rather than
  // kErrInvalid; any other failure goes through Fault.
  int32_t Control(int index, void* value) {
    SANE_Int info = 0;
    const SANE_Status status =
        sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, value, &info);
    if (status == SANE_STATUS_GOOD) return kOk;
    return status == SANE_STATUS_INVAL ? kErrOption : Fault(status);
  }

  // Empty when the option is missing, inactive or not limited to a list of strings.
  std::vector<std::string> StringList(std::string_view name) {
    std::vector<std::string> list;
    const int index = Find(name);
    if (index <= 0) return list;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
    if (d == nullptr || !SANE_OPTION_IS_ACTIVE(d->cap) || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
      return list;
    for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) list.emplace_back(*s);
    return list;
  }

  // The numeric option's value (one value; fixed-point read as a number).
  std::optional<double> GetNumber(std::string_view name) {
    const int index = Find(name);
    if (index <= 0) return std::nullopt;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
    if (d == nullptr || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size < int(sizeof(SANE_Word))) return std::nullopt;
    if (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) return std::nullopt;
    std::vector<SANE_Word> words(std::size_t(d->size) / sizeof(SANE_Word));
    if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
      return std::nullopt;
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(words[0]) : double(words[0]);
  }

  // Sets every element of a numeric option to the allowed value nearest v.
  int32_t SetNumber(int index, double v) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
    if (d == nullptr || d->size < int(sizeof(SANE_Word))) return kErrOption;
    const bool fixed = d->type == SANE_TYPE_FIXED;
    auto toWord = [fixed](double x) -> SANE_Word { return fixed ? SANE_FIX(x) : SANE_Word(std::lround(x)); };
    auto fromWord = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    SANE_Word word = toWord(v);
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
      const SANE_Range& r = *d->constraint.range;
      double x = std::clamp(v, fromWord(r.min), fromWord(r.max));
      if (r.quant > 0) {
        const double q = fromWord(r.quant);
        x = fromWord(r.min) + std::round((x - fromWord(r.min)) / q) * q;
        // Snapping can round past the maximum, so the value is pulled back to it.
        x = std::min(x, fromWord(r.max));
      }
      word = toWord(x);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
               d->constraint.word_list[0] > 0) {
      const SANE_Word* list = d->constraint.word_list;
      SANE_Word best = list[1];
      for (SANE_Word i = 1; i <= list[0]; ++i)
        if (std::fabs(fromWord(list[i]) - v) < std::fabs(fromWord(best) - v)) best = list[i];
      word = best;
    }
    // An option with several elements gets the same value in each.
    std::vector<SANE_Word> words(std::size_t(d->size) / sizeof(SANE_Word), word);
    return Control(index, words.data());
  }

  int32_t SetNumberNearest(std::string_view name, double v) {
    const int index = Find(name);
    if (index <= 0) return kOk;  // a device without the option has one fixed value
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
    // An inactive or read-only option is skipped, and success is reported.
    if (d == nullptr || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return kOk;
    return SetNumber(index, v);
  }

  // A length in millimetres; 0 = as far as the device goes.
  void SetExtent(std::string_view name, double mm) {
    const int index = Find(name);
    if (index <= 0) return;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
    if (d == nullptr || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return;
    // A length of 0 asks for the range's maximum: a width range of 0 to 215.9 mm gives 215.9.
    if (mm <= 0 && d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range)
      mm = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(d->constraint.range->max) : d->constraint.range->max;
    if (mm > 0) SetNumber(index, mm);
  }

  // The first list entry whose words fit the request is chosen, in the device's order.
  int32_t ChooseSource(Source source) {
    std::vector<std::string> list = StringList(SANE_NAME_SCAN_SOURCE);
    // A device without a source list has one way to take paper.
    if (list.empty()) return kOk;
    auto isFeeder = [](const std::string& s) {
      return Contains(s, "adf") || Contains(s, "feeder") || Contains(s, "automatic document");
    };
    const std::string* chosen = nullptr;
    for (const std::string& s : list) {
      const bool duplex = Contains(s, "duplex");
      const bool feeder = isFeeder(s) || duplex;
      const bool match = source == Source::kFlatbed ? (Contains(s, "flatbed") || Contains(s, "platen"))
                         : source == Source::kAdfDuplex ? duplex
                                                        : feeder && !duplex && !Contains(s, "back");
      if (match) {
        chosen = &s;
        break;
      }
    }
    if (chosen == nullptr) return kErrOption;
    // Set before the source is sent, and read by ReadPage to alternate the sides.
    duplex_ = source == Source::kAdfDuplex;
    return SetOption(SANE_NAME_SCAN_SOURCE, *chosen);
  }

  int32_t ChooseMode(ColorMode mode) {
    std::vector<std::string> list = StringList(SANE_NAME_SCAN_MODE);
    // The words are tried in order over the whole list, so an earlier word wins: "Lineart" is
    // taken over "Binary" wherever they are listed.
    auto pick = [&list](std::initializer_list<std::string_view> words) -> const std::string* {
      for (std::string_view w : words)
        for (const std::string& s : list)
          if (Contains(s, w)) return &s;
      return nullptr;
    };
    const std::string* chosen = nullptr;
    int depth = 8;
    switch (mode) {
      case ColorMode::kLineart:
        chosen = pick({"lineart", "binary", "black & white", "black and white", "monochrome"});
        depth = 1;
        if (chosen == nullptr) {
          // Grey at one bit per sample is line art too.
          chosen = pick({"gray", "grey"});
          // The grey fallback for line art needs 1 among the offered bit depths; otherwise the
          // device cannot give line art.
          if (chosen == nullptr || !DepthOffered(1)) return kErrOption;
          if (int32_t r = SetOption(SANE_NAME_SCAN_MODE, *chosen); r != kOk) return r;
          return SetDepth(1);
        }
        break;
      case ColorMode::kGray: chosen = pick({"gray", "grey"}); break;
      case ColorMode::kColor: chosen = pick({"color", "colour"}); break;
    }
    // A device with no mode list keeps the one mode it has.
    if (chosen == nullptr && !list.empty()) return kErrOption;
    if (chosen != nullptr)
      if (int32_t r = SetOption(SANE_NAME_SCAN_MODE, *chosen); r != kOk) return r;
    // Grey and colour ask for 8-bit depth when it is offered; line art chosen by name leaves the
    // depth as it is.
    return depth == 8 && DepthOffered(8) ? SetDepth(8) : kOk;
  }

  // True only when the bit-depth option is active, limited to a word list, and lists this depth.
  bool DepthOffered(int depth) {
    const int index = Find(SANE_NAME_BIT_DEPTH);
    if (index <= 0) return false;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
    if (d == nullptr || !SANE_OPTION_IS_ACTIVE(d->cap) || d->constraint_type != SANE_CONSTRAINT_WORD_LIST) return false;
    for (SANE_Word i = 1; i <= d->constraint.word_list[0]; ++i)
      if (d->constraint.word_list[i] == depth) return true;
    return false;
  }

  int32_t SetDepth(int depth) {
    const int index = Find(SANE_NAME_BIT_DEPTH);
    if (index <= 0) return kOk;
    return SetNumber(index, depth);
  }

  // Converts one SANE row into the image's layout: copy with masking for 1 bit, one byte per
  // sample for grey, reversed channel order for colour.
  static void StoreRow(const uint8_t* in, uint8_t* out, int32_t width, int bits, int depth) {
    // 16-bit samples come in the host's byte order; the high byte is kept.
    auto sample = [in, depth](std::size_t i) -> uint8_t {
      if (depth == 8) return in[i];
      uint16_t v;
      std::memcpy(&v, in + 2 * i, 2);
      return uint8_t(v >> 8);
    };
    switch (bits) {
      case 1:
        // SANE line art: a set bit is black, most significant bit first, as ours.
        std::memcpy(out, in, (std::size_t(width) + 7) / 8);
        // Clears the padding bits after the last pixel: for width 2483, 2483 % 8 = 3, and 0xFF00
        // >> 3 = 0x1FE0 keeps the top three bits (0xE0).
        if (width % 8) out[width / 8] &= uint8_t(0xFF00 >> (width % 8));
        break;
      case 8:
        for (int32_t x = 0; x < width; ++x) out[x] = sample(std::size_t(x));
        break;
      default:
        for (int32_t x = 0; x < width; ++x) {
          // SANE sends R, G, B; the image stores B, G, R.
          out[3 * x] = sample(3 * std::size_t(x) + 2);
          out[3 * x + 1] = sample(3 * std::size_t(x) + 1);
          out[3 * x + 2] = sample(3 * std::size_t(x));
        }
    }
  }

  // No paper at sane_start is kErrNoPaper on the first page and the end of the feeder on any later
  // one.
  int32_t FromStart(SANE_Status status, int32_t index) {
    if (status == SANE_STATUS_NO_DOCS) return index == 0 ? kErrNoPaper : kFeederEmpty;
    return Fault(status);
  }

  // Maps a status onto the public table; an I/O error asks whether the device is still listed, and
  // an unknown status after Abort counts as cancelled.
  int32_t Fault(SANE_Status status) {
    switch (status) {
      case SANE_STATUS_CANCELLED: return kCancelled;
      case SANE_STATUS_UNSUPPORTED: return kErrUnsupported;
      case SANE_STATUS_DEVICE_BUSY: return kErrBusy;
      case SANE_STATUS_INVAL: return kErrInvalid;
      case SANE_STATUS_JAMMED: return kErrJammed;
      case SANE_STATUS_NO_DOCS: return kErrNoPaper;
      case SANE_STATUS_COVER_OPEN: return kErrCoverOpen;
      case SANE_STATUS_IO_ERROR: return StillListed(name_) ? kErrIo : kErrDeviceGone;
      case SANE_STATUS_NO_MEM: return kErrNoMemory;
      case SANE_STATUS_ACCESS_DENIED: return kErrAccessDenied;
      default: return aborted_.load() ? kCancelled : kErrDevice;
    }
  }

  std::string name_;
  SANE_Handle handle_;
  // Set by Abort on any thread, cleared by Configure before a batch.
  std::atomic<bool> aborted_{false};
  std::atomic<bool> waiting_{false};  // this page is read through WaitForData
  int wake_[2] = {-1, -1};            // Abort writes a byte to wake WaitForData
  // The resolution the device holds after Configure, written into every page.
  int32_t dpi_ = 0;
  bool duplex_ = false;
  // The side of the next page, 0 front or 1 back.
  int32_t side_ = 0;
};

}  // namespace

// Appends to out. A libsane that will not start or cannot list devices still gives kOk with
// nothing added; SANE_FALSE asks network backends too.
int32_t EnumerateSane(std::vector<DeviceInfo>& out) {
  std::lock_guard<std::mutex> lock(SaneLock());
  if (!EnsureStarted()) return kOk;
  const SANE_Device** list = nullptr;
  if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr) return kOk;
  for (int i = 0; list[i] != nullptr; ++i) {
    const SANE_Device& d = *list[i];
    if (d.name == nullptr || *d.name == '\0') continue;
    DeviceInfo info;
    info.deviceName = d.name;
    info.vendor = d.vendor ? d.vendor : "";
    info.model = d.model ? d.model : "";
    info.type = d.type ? d.type : "";
    // Vendor and model joined and trimmed: an empty vendor with model "X" gives "X"; if both are
    // empty the device name is used.
    info.displayName = Trimmed(info.vendor + " " + info.model);
    if (info.displayName.empty()) info.displayName = info.deviceName;
    info.id = IdFor(info.deviceName);
    out.push_back(std::move(info));
  }
  return kOk;
}

int32_t OpenSaneDevice(int32_t id, std::unique_ptr<Device>& out) {
  std::string name;
  SANE_Handle handle = nullptr;
  {
    std::lock_guard<std::mutex> lock(SaneLock());
    if (!EnsureStarted()) return kErrNoDevice;
    // Only ids already handed out by EnumerateSane are known; any other id gives kErrNoDevice.
    for (const auto& [n, known] : State().ids)
      if (known == id) name = n;
    if (name.empty()) return kErrNoDevice;
    const SANE_Status status = sane_open(name.c_str(), &handle);
    switch (status) {
      case SANE_STATUS_GOOD: break;
      case SANE_STATUS_DEVICE_BUSY: return kErrBusy;
      case SANE_STATUS_ACCESS_DENIED: return kErrAccessDenied;
      case SANE_STATUS_NO_MEM: return kErrNoMemory;
      default: return kErrNoDevice;
    }
    ++State().openHandles;
  }
  // The device object is built after the lock is released; it owns the handle from here on and
  // closes it when destroyed.
  out = std::make_unique<SaneDevice>(std::move(name), handle);
  return kOk;
}

}  // namespace zoscan
