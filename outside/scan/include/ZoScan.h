// ZoScan: scanner device access under the scanner application interface.
// SANE devices through libsane and the built-in virtual sheet feeder, read
// one batch at a time on a worker thread of the library.
//
//   devices        EnumerateDevices, DeviceInfo, kVirtualFeederId
//   one batch      Scanner::Open, SetDeviceOption, Start, WaitSheet, Cancel, Finish
//   results        Result (below, with the SANE status table), ResultText
//
// Threads: a Scanner belongs to the thread that opened it (the caller's
// thread); only Cancel() and the notifier may cross threads. The device is
// read on the Scanner's own worker thread, which hands each sheet over
// through a bounded queue that the caller drains with WaitSheet(), so memory
// stays the same however long the batch is. Module-wide state: libsane is
// initialised once per process on first use ($SANE_CONFIG_DIR is read
// then), and the SANE device ids handed out so far.
//
// Every function returns a documented code and never throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZoImgFileIO.h"

// What the library exports; everything else in it is hidden.
#define ZOSCAN_API __attribute__((visibility("default")))

namespace zoscan {

// Result codes. 0 and positive values are outcomes, negative ones errors.
//
// SANE status          at sane_start / sane_read           our result
// -------------------  ----------------------------------  -------------------
// GOOD                 -                                   (the sheet goes on)
// EOF                  end of one sheet's data             (the sheet is whole)
// NO_DOCS              before any data of a later sheet    kOk (feeder empty)
// NO_DOCS              before any data of the first sheet  kErrNoPaper
// NO_DOCS              after part of a sheet was read      kErrNoPaper
// CANCELLED            any                                 kCancelled
// UNSUPPORTED          any                                 kErrUnsupported
// DEVICE_BUSY          any                                 kErrBusy
// INVAL                any                                 kErrInvalid
// JAMMED               any                                 kErrJammed
// COVER_OPEN           any                                 kErrCoverOpen
// IO_ERROR             any                                 kErrIo, or kErrDeviceGone
//                                                          when the device is no
//                                                          longer listed
// NO_MEM               any                                 kErrNoMemory
// ACCESS_DENIED        any                                 kErrAccessDenied
// any other value      any                                 kErrDevice
//
// A sheet whose reading fails is never handed over; the sheets before it
// were.
enum Result : int32_t {
  kOk = 0,               // done; for a batch: the feeder ran empty or maxSheets were read
  kCancelled = 1,        // Cancel() was called, or the device cancelled the batch
  kEndOfBatch = 2,       // WaitSheet: no sheet will come; Finish() tells why
  kPending = 3,          // WaitSheet: the time ran out before a sheet came
  kErrUnsupported = -1,  // the device cannot do what was asked
  kErrBusy = -2,         // the device is in use
  kErrInvalid = -3,      // the device refused a value or a request
  kErrJammed = -4,       // paper jam in the feeder
  kErrNoPaper = -5,      // no paper in the feeder at the start, or it ran out inside a sheet
  kErrCoverOpen = -6,    // the scanner's cover is open
  kErrIo = -7,           // the device failed to send its data
  kErrNoMemory = -8,     // the device, or this library, ran out of memory
  kErrAccessDenied = -9, // the device wants authorisation we do not have
  kErrDevice = -10,      // any other failure the device reports
  kErrNoDevice = -11,    // no device with that id, or it cannot be opened
  kErrDeviceGone = -12,  // the device disappeared during the batch
  kErrOption = -13,      // an option the device does not have or a value it does not take
  kErrFormat = -14,      // the device sends a frame format this library does not take
  kErrState = -15,       // wrong call for the state (no device open, a batch runs …)
  kErrArgument = -16,    // a bad argument
  kErrInternal = -17,    // an unexpected failure inside the library
};

// A short English name of a result ("paper jam" …), for logs and
// messages; "unknown result" for any other value. Never null.
ZOSCAN_API const char* ResultText(int32_t result) noexcept;

// The built-in virtual sheet feeder's id; SANE devices get ids from
// kFirstSaneDeviceId up, in the order they are first seen in this process,
// and keep them while it runs.
inline constexpr int32_t kVirtualFeederId = 18;
inline constexpr int32_t kFirstSaneDeviceId = 100;

struct DeviceInfo {
  int32_t id = 0;
  std::string deviceName;  // SANE device name ("test:0"); "virtual" for the feeder
  std::string vendor;
  std::string model;
  std::string type;        // "flatbed scanner", "sheetfed scanner", "virtual device" …
  std::string displayName; // vendor and model, or the device name when both are empty
};

// The virtual sheet feeder, then every SANE device libsane finds. Asking
// every backend can take seconds on a machine with network scanners.
// [out] devices: replaced; never null. Returns kOk (also when libsane
// finds nothing or cannot start: the feeder is always there), kErrArgument,
// kErrNoMemory.
ZOSCAN_API int32_t EnumerateDevices(std::vector<DeviceInfo>* devices) noexcept;

enum class Source : int32_t { kFlatbed = 0, kAdf = 1, kAdfDuplex = 2 };
enum class ColorMode : int32_t { kLineart = 0, kGray = 1, kColor = 2 };

struct ScanOptions {
  Source source = Source::kAdf;
  ColorMode mode = ColorMode::kLineart;
  int32_t dpi = 300;        // the device's nearest resolution is used
  int32_t pageWidth = 0;    // tenths of a millimetre; 0 = the device's widest (A4 for the virtual feeder)
  int32_t pageHeight = 0;   // tenths of a millimetre; 0 = the device's longest (A4 for the virtual feeder)
  int32_t maxSheets = 0;    // pages to read at most; 0 = until the feeder is empty
  // Pages the worker may read before the caller waits for them; 0 = a page
  // is read only while the caller waits for it (nothing is fed that nobody
  // asked for). At most readAhead + 1 pages are held in memory.
  int32_t readAhead = 1;
  // Virtual feeder only: the folder whose image files are fed, page by
  // page, in name order; when it holds no image file (or is empty or
  // missing), generatedSheets document-like sheets drawn from seed.
  std::string feederFolder;
  uint32_t seed = 1;
  int32_t generatedSheets = 10;
};

// One page off the device. With ADF duplex the pages of a sheet come front,
// then back.
struct Sheet {
  // 1 bit (a set bit is black, palette {white, black}), 8 bits (grey ramp
  // palette) or 24 bits (B, G, R); rows top-down, padded to 4 bytes; dpi
  // as read.
  zoimg::PageImage image;
  int32_t index = 0;  // 0-based page number within the batch
  int32_t side = 0;   // 0 front, 1 back
};

class ZOSCAN_API Scanner {
 public:
  Scanner() noexcept;
  ~Scanner();  // cancels a running batch and waits for the worker
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Opens a device by the id EnumerateDevices gave it (closing the one
  // open before). kOk, kErrNoDevice, kErrBusy, kErrAccessDenied,
  // kErrNoMemory, kErrState (a batch runs), kErrInternal.
  int32_t Open(int32_t deviceId) noexcept;
  // Ends a running batch (as Cancel) and closes the device. Safe to repeat.
  void Close() noexcept;

  // Sets a device option by its SANE name (bool: "yes"/"no", numbers in
  // the option's unit, strings matched ignoring case against the device's
  // list). Outside a batch it is set at once; during a batch it is set by
  // the worker before the next page starts, and a refusal then ends the
  // batch with kErrOption. The virtual feeder has no device options.
  // kOk, kErrOption, kErrState (no device open), kErrInternal.
  int32_t SetDeviceOption(std::string_view name, std::string_view value) noexcept;

  // Sets source, mode, resolution and page size and starts reading on the
  // worker thread. kOk, kErrState (no device, or a batch not finished),
  // kErrArgument (dpi or sizes out of range), kErrOption (the device has no
  // such source or mode), kErrNoMemory, kErrInternal.
  int32_t Start(const ScanOptions& options) noexcept;

  // Waits up to timeoutMs (< 0: without limit) for the next page.
  // [out] sheet: replaced when kOk; must not be null.
  // kOk (a page), kPending (none yet; the batch goes on), kEndOfBatch (no
  // page will come), kErrState (no batch started), kErrArgument.
  int32_t WaitSheet(Sheet* sheet, int32_t timeoutMs) noexcept;

  // Called on the worker thread whenever a page is queued and when the
  // batch ends, so that a GUI can post itself an event and drain the queue
  // on its own thread. Set it before Start. It must not call the Scanner
  // back.
  void SetNotifier(std::function<void()> notifier) noexcept;

  // Stops the batch: any thread, any time (also from the notifier). Pages
  // queued before stay available to WaitSheet.
  void Cancel() noexcept;

  // Ends the batch and returns its result: kOk, kCancelled or an error of
  // the table above; kErrState when no batch was started. Called before
  // WaitSheet answered kEndOfBatch, it cancels the batch first. Pages not
  // taken are dropped. A new Start may follow.
  int32_t Finish() noexcept;

  // Pages read whole in the current or last batch (taken or not).
  int32_t PagesRead() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace zoscan
