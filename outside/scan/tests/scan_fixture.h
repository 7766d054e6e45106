// Test helpers of ZoScan: a SANE configuration of the test's own that
// enables only the "test" backend, and running a whole batch.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ZoScan.h"
#include "testsupport/temp_env.h"

namespace scanfix {

// libsane reads its configuration once per process, so the folder is set
// up before the first test runs and stays for the whole process.
class SaneTestBackend : public testing::Environment {
 public:
  void SetUp() override {
    const std::string folder = testsupport::ProcessFolder() + "sane/";
    std::filesystem::create_directories(folder);
    // Debian ships the test backend disabled; this folder is all libsane sees.
    testsupport::WriteFile(folder + "dll.conf", "test\n");
    testsupport::WriteFile(folder + "test.conf", "number_of_devices 2\n");
    setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
  }
};

// The id EnumerateDevices gave the SANE device of that name; 0 when none.
inline int32_t SaneId(const std::string& deviceName) {
  std::vector<zoscan::DeviceInfo> devices;
  if (zoscan::EnumerateDevices(&devices) != zoscan::kOk) return 0;
  for (const auto& d : devices)
    if (d.deviceName == deviceName) return d.id;
  return 0;
}

// Opens a device of the test backend. With waitable, the device offers a
// descriptor to wait on ("select-fd"), as most real backends do; the test
// backend's reader thread is then never cancelled before it has sent data.
inline int32_t OpenTestDevice(zoscan::Scanner& scanner, const std::string& deviceName, bool waitable = true) {
  const int32_t r = scanner.Open(SaneId(deviceName));
  if (r != zoscan::kOk) return r;
  return scanner.SetDeviceOption("select-fd", waitable ? "yes" : "no");
}

struct BatchOutcome {
  std::vector<zoscan::Sheet> sheets;
  int32_t result = zoscan::kErrInternal;
};

// Starts a batch on an open scanner and drains it to its end.
inline BatchOutcome RunBatch(zoscan::Scanner& scanner, const zoscan::ScanOptions& options) {
  BatchOutcome out;
  const int32_t started = scanner.Start(options);
  if (started != zoscan::kOk) {
    out.result = started;
    return out;
  }
  zoscan::Sheet sheet;
  while (true) {
    const int32_t r = scanner.WaitSheet(&sheet, 10000);
    if (r == zoscan::kOk) {
      out.sheets.push_back(std::move(sheet));
      continue;
    }
    EXPECT_EQ(r, zoscan::kEndOfBatch) << "a batch that neither ends nor delivers";
    break;
  }
  out.result = scanner.Finish();
  return out;
}

// The pixel's value as 0..255 grey (1 bit: 0 black, 255 white).
inline int GreyAt(const zoimg::PageImage& p, int x, int y) {
  const uint8_t* row = p.pixels.data() + std::size_t(p.Stride()) * std::size_t(y);
  switch (p.bitsPerPixel) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    case 8: return row[x];
    default: return (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3;
  }
}

}  // namespace scanfix
