// The Scanner: opening a device, the batch's worker thread and the bounded
// hand-over of pages to the caller's thread; the device list and the
// result texts.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "device.h"

namespace zoscan {
namespace {

// Upper bound for ScanOptions::dpi in Start; the device's Configure may still refuse lower values.
constexpr int32_t kMaxDpi = 9600;
constexpr int32_t kMaxPageLength = 100000;  // tenths of a millimetre: 10 m
// Caps ScanOptions::readAhead, the number of pages the worker may read beyond what the caller has
// asked for; this keeps the queue bounded.
constexpr int32_t kMaxReadAhead = 64;

}  // namespace

// Returns fixed static text, so the caller never frees it; any code not listed maps to "unknown
// result".
const char* ResultText(int32_t result) noexcept {
  switch (result) {
    case kOk: return "done";
    case kCancelled: return "cancelled";
    case kEndOfBatch: return "end of batch";
    case kPending: return "no page yet";
    case kErrUnsupported: return "not supported by the device";
    case kErrBusy: return "device busy";
    case kErrInvalid: return "request refused by the device";
    case kErrJammed: return "paper jam";
    case kErrNoPaper: return "no paper in the feeder";
    case kErrCoverOpen: return "cover open";
    case kErrIo: return "device input/output error";
    case kErrNoMemory: return "out of memory";
    case kErrAccessDenied: return "access to the device denied";
    case kErrDevice: return "device error";
    case kErrNoDevice: return "no such device";
    case kErrDeviceGone: return "device disconnected";
    case kErrOption: return "option not available";
    case kErrFormat: return "image format not supported";
    case kErrState: return "not possible now";
    case kErrArgument: return "bad argument";
    case kErrInternal: return "internal error";
    default: return "unknown result";
  }
}

// The virtual feeder is always listed first, then EnumerateSane appends to the same list and its
// result is returned. On failure the list may hold a partial result.
int32_t EnumerateDevices(std::vector<DeviceInfo>* devices) noexcept {
  if (devices == nullptr) return kErrArgument;
  try {
    devices->clear();
    DeviceInfo feeder;
    feeder.id = kVirtualFeederId;
    feeder.deviceName = "virtual";
    feeder.vendor = "Vistel";
    feeder.model = "Virtual Sheet Feeder";
    feeder.type = "virtual device";
    feeder.displayName = "Virtual Sheet Feeder";
    devices->push_back(std::move(feeder));
    return EnumerateSane(*devices);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  } catch (...) {
    return kErrInternal;
  }
}

// Not noexcept; Open catches what it throws. Ids below kFirstSaneDeviceId, other than the virtual
// feeder's id, give kErrNoDevice.
int32_t OpenDevice(int32_t id, std::unique_ptr<Device>& out) {
  if (id == kVirtualFeederId) {
    out = MakeVirtualFeeder();
    return kOk;
  }
  if (id < kFirstSaneDeviceId) return kErrNoDevice;
  return OpenSaneDevice(id, out);
}

struct Scanner::Impl {
  std::unique_ptr<Device> device;
  std::thread worker;
  std::function<void()> notifier;

  std::mutex lock;
  std::condition_variable changed;
  // Guarded by lock:
  std::deque<Sheet> queue;
  std::vector<std::pair<std::string, std::string>> pendingOptions;
  // demand and taken drive the read-ahead: the worker may read page index only while index <
  // demand + options.readAhead.
  int32_t demand = 0;  // pages the caller has waited for
  int32_t taken = 0;   // pages the caller has taken
  bool batch = false;  // Start succeeded and Finish has not yet been called
  bool ended = false;  // the worker has finished the batch
  int32_t result = kOk;

  // Read by the worker without the lock; set by Cancel and StopWorker.
  std::atomic<bool> cancel{false};
  std::atomic<int32_t> pagesRead{0};
  ScanOptions options;

  // Both calls in Run come after the lock is released, so a notifier may call WaitSheet without
  // deadlocking.
  void Notify() noexcept {
    if (!notifier) return;
    try {
      notifier();
    } catch (...) {
      // A failing notifier must not end the batch: the caller still drains it.
    }
  }

  // Worker thread.
  void Run() noexcept {
    int32_t outcome = kOk;
    try {
      for (int32_t index = 0;; ++index) {
        // maxSheets of 0 means no limit.
        if (options.maxSheets > 0 && index >= options.maxSheets) break;
        std::vector<std::pair<std::string, std::string>> toSet;
        {
          std::unique_lock<std::mutex> guard(lock);
          // Example: with readAhead 2 and demand 0, pages 0 and 1 are read and the worker then
          // waits. The first WaitSheet raises demand to 1, which allows page 2. With readAhead 0,
          // nothing is read until the caller waits.
          changed.wait(guard, [&] { return cancel.load() || index < demand + options.readAhead; });
          // Options queued during the batch are taken here and applied outside the lock, between
          // pages.
          toSet.swap(pendingOptions);
        }
        if (cancel.load()) {
          outcome = kCancelled;
          break;
        }
        // Every queued option is tried; one failure ends the batch with kErrOption.
        for (const auto& [name, value] : toSet)
          if (device->SetOption(name, value) != kOk) outcome = kErrOption;
        if (outcome != kOk) break;

        Sheet sheet;
        const int32_t r = device->ReadPage(index, sheet.image, sheet);
        // Checked after the read because Abort can make the read fail. A cancelled batch then
        // reports kCancelled, not the device error.
        if (cancel.load()) {
          outcome = kCancelled;
          break;
        }
        // An empty feeder ends the batch with kOk.
        if (r == kFeederEmpty) break;
        if (r != kOk) {
          outcome = r;
          break;
        }
        sheet.index = index;
        pagesRead.fetch_add(1);
        {
          std::lock_guard<std::mutex> guard(lock);
          queue.push_back(std::move(sheet));
        }
        changed.notify_all();
        Notify();
      }
    } catch (const std::bad_alloc&) {
      outcome = kErrNoMemory;
    } catch (...) {
      outcome = kErrInternal;
    }
    // Runs on every exit path, exceptions included, before ended is published.
    device->EndBatch();
    {
      std::lock_guard<std::mutex> guard(lock);
      // result and ended change under one lock, so WaitSheet and Finish see them together.
      result = outcome;
      ended = true;
    }
    changed.notify_all();
    Notify();
  }

  // cancel is set before notify_all so the wait predicate in Run sees it. Abort wakes a read
  // blocked in the device, and only then is join called.
  void StopWorker() noexcept {
    if (!worker.joinable()) return;
    cancel.store(true);
    changed.notify_all();
    if (device) device->Abort();
    worker.join();
  }
};

// If allocation fails, d_ stays null.
Scanner::Scanner() noexcept {
  try {
    d_ = std::make_unique<Impl>();
  } catch (...) {
    // Every call answers kErrNoMemory / kErrState without an Impl.
  }
}

Scanner::~Scanner() { Close(); }

int32_t Scanner::Open(int32_t deviceId) noexcept {
  if (!d_) return kErrNoMemory;
  try {
    {
      std::lock_guard<std::mutex> guard(d_->lock);
      if (d_->batch) return kErrState;
    }
    // The previous device is dropped first, so a failed open leaves the Scanner with no device.
    Close();
    std::unique_ptr<Device> device;
    const int32_t r = OpenDevice(deviceId, device);
    if (r != kOk) return r;
    std::lock_guard<std::mutex> guard(d_->lock);
    d_->device = std::move(device);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  } catch (...) {
    return kErrInternal;
  }
}

void Scanner::Close() noexcept {
  if (!d_) return;
  d_->StopWorker();
  std::unique_ptr<Device> device;
  {
    std::lock_guard<std::mutex> guard(d_->lock);
    d_->queue.clear();
    d_->batch = false;
    // Moved out under the lock and destroyed when the local goes out of scope, after the lock is
    // released.
    device = std::move(d_->device);
  }
}

int32_t Scanner::SetDeviceOption(std::string_view name, std::string_view value) noexcept {
  if (!d_) return kErrNoMemory;
  try {
    if (!d_->device) return kErrState;
    {
      std::lock_guard<std::mutex> guard(d_->lock);
      // While the worker runs, the option is queued and kOk is returned at once. A later failure
      // surfaces only as the batch result kErrOption. Once the worker has ended, the option is set
      // directly.
      if (d_->batch && !d_->ended) {
        d_->pendingOptions.emplace_back(std::string(name), std::string(value));
        return kOk;
      }
    }
    return d_->device->SetOption(name, value);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  } catch (...) {
    return kErrInternal;
  }
}

int32_t Scanner::Start(const ScanOptions& options) noexcept {
  if (!d_) return kErrNoMemory;
  try {
    if (!d_->device) return kErrState;
    {
      std::lock_guard<std::mutex> guard(d_->lock);
      if (d_->batch) return kErrState;
    }
    if (options.dpi <= 0 || options.dpi > kMaxDpi || options.pageWidth < 0 || options.pageHeight < 0 ||
        options.pageWidth > kMaxPageLength || options.pageHeight > kMaxPageLength || options.maxSheets < 0 ||
        options.readAhead < 0 || options.readAhead > kMaxReadAhead || options.generatedSheets < 0)
      return kErrArgument;
    // Configure runs before any state is reset, so a refused configuration leaves the previous
    // batch's queue and result untouched.
    if (const int32_t r = d_->device->Configure(options); r != kOk) return r;
    {
      std::lock_guard<std::mutex> guard(d_->lock);
      d_->queue.clear();
      d_->pendingOptions.clear();
      d_->demand = 0;
      d_->taken = 0;
      d_->ended = false;
      d_->result = kOk;
      d_->batch = true;
    }
    // Written without the lock; starting the thread afterwards orders this before the worker's
    // unlocked reads.
    d_->options = options;
    d_->cancel.store(false);
    d_->pagesRead.store(0);
    try {
      // The raw pointer stays valid because Close, called by the destructor, joins the worker
      // before Impl goes away.
      d_->worker = std::thread([impl = d_.get()] { impl->Run(); });
    } catch (...) {
      std::lock_guard<std::mutex> guard(d_->lock);
      d_->batch = false;
      return kErrNoMemory;
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  } catch (...) {
    return kErrInternal;
  }
}

int32_t Scanner::WaitSheet(Sheet* sheet, int32_t timeoutMs) noexcept {
  if (!d_) return kErrNoMemory;
  if (sheet == nullptr) return kErrArgument;
  try {
    std::unique_lock<std::mutex> guard(d_->lock);
    if (!d_->batch) return kErrState;
    // The caller asks for the page after the ones it has taken.
    if (d_->demand <= d_->taken) {
      // Example: with taken 3 and demand 3, demand becomes 4, and the worker may read up to index
      // 3 + readAhead.
      d_->demand = d_->taken + 1;
      d_->changed.notify_all();
    }
    auto ready = [this] { return !d_->queue.empty() || d_->ended; };
    // A negative timeout waits without limit; 0 only polls.
    if (timeoutMs < 0)
      d_->changed.wait(guard, ready);
    else
      d_->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
    // Queued pages are handed out before kEndOfBatch, even after the worker has ended.
    if (!d_->queue.empty()) {
      *sheet = std::move(d_->queue.front());
      d_->queue.pop_front();
      ++d_->taken;
      return kOk;
    }
    return d_->ended ? kEndOfBatch : kPending;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  } catch (...) {
    return kErrInternal;
  }
}

void Scanner::SetNotifier(std::function<void()> notifier) noexcept {
  if (!d_) return;
  std::lock_guard<std::mutex> guard(d_->lock);
  // Ignored while the worker runs, since it calls the notifier without the lock.
  if (d_->batch && !d_->ended) return;  // the worker reads it unlocked
  d_->notifier = std::move(notifier);
}

void Scanner::Cancel() noexcept {
  if (!d_) return;
  {
    // Under the lock: Close on the owner's thread cannot drop the device
    // while another thread aborts its read.
    std::lock_guard<std::mutex> guard(d_->lock);
    // After the worker has ended there is nothing to stop, so the worker's result is kept.
    if (!d_->batch || d_->ended) return;
    d_->cancel.store(true);
    if (d_->device) d_->device->Abort();
  }
  d_->changed.notify_all();
}

int32_t Scanner::Finish() noexcept {
  if (!d_) return kErrNoMemory;
  {
    std::lock_guard<std::mutex> guard(d_->lock);
    if (!d_->batch) return kErrState;
  }
  // A batch not yet ended stops here: nobody will take its pages.
  Cancel();
  // Joined without the lock, because the worker needs the lock to finish.
  if (d_->worker.joinable()) d_->worker.join();
  std::lock_guard<std::mutex> guard(d_->lock);
  // Pages not yet taken are discarded; the return value is the worker's outcome.
  d_->queue.clear();
  d_->batch = false;
  return d_->result;
}

// Counts pages of the current or last batch; Start resets it to 0.
int32_t Scanner::PagesRead() const noexcept { return d_ ? d_->pagesRead.load() : 0; }

}  // namespace zoscan
