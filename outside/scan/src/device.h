// Private header of ZoScan: what the worker needs of a device, whichever
// kind it is.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ZoScan.h"

namespace zoscan {

// ReadPage's answer when the feeder has no more paper (never a public code).
inline constexpr int32_t kFeederEmpty = 100;

class Device {
 public:
  virtual ~Device() = default;
  // Caller's thread, outside a batch, or the worker between pages.
  virtual int32_t SetOption(std::string_view name, std::string_view value) = 0;
  // Before a batch, on the caller's thread.
  virtual int32_t Configure(const ScanOptions& options) = 0;
  // Worker thread: reads the next page. kOk with the page in out,
  // kFeederEmpty, or an error of the public table. index is the page's
  // 0-based number in the batch.
  virtual int32_t ReadPage(int32_t index, zoimg::PageImage& out, Sheet& info) = 0;
  // Any thread: makes a read under way return soon (kCancelled).
  virtual void Abort() noexcept = 0;
  // Worker thread: after the last page of a batch, whatever its result.
  virtual void EndBatch() noexcept = 0;
};

// devices.cpp: the virtual feeder for kVirtualFeederId, else the SANE
// device that EnumerateDevices gave that id. kOk or an error.
int32_t OpenDevice(int32_t id, std::unique_ptr<Device>& out);

// sane_device.cpp
int32_t EnumerateSane(std::vector<DeviceInfo>& out);
int32_t OpenSaneDevice(int32_t id, std::unique_ptr<Device>& out);

// virtual_feeder.cpp
std::unique_ptr<Device> MakeVirtualFeeder();

}  // namespace zoscan
