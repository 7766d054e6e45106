#include "devices.h"

#include "ZoScan.h"
#include "instance.h"
#include "settings_store.h"

namespace aplif {
namespace {

// Maintenance intervals of the virtual sheet feeder, in pages.
constexpr int32_t kVirtualCleanRollerPages = 5000;
constexpr int32_t kVirtualReplaceRollerPages = 200000;
constexpr int32_t kVirtualLampPages = 100000;
constexpr int32_t kVirtualCleanPlatePages = 2500;

class VirtualSource : public DeviceSource {
 public:
  std::vector<DeviceInfo> Enumerate() override {
    DeviceInfo d;
    d.id = APL_SCANNER_ID_VIRTUAL_FEEDER;
    d.name = "Virtual Sheet Feeder";
    d.minDpi = 50;
    d.maxDpi = 600;
    d.duplex = true;
    d.userFunctions = APLIF_USER_READ_CONDS;
    d.scanModes = 1 | 2 | 4 | 8 | 16;
    d.limits = {kVirtualCleanRollerPages, kVirtualReplaceRollerPages, kVirtualLampPages,
                kVirtualLampPages,        kVirtualCleanPlatePages,    kVirtualCleanPlatePages};
    return {d};
  }
};

// The scanners libsane finds. What a device can do is learnt when it scans
// (a source or mode it lacks ends that scan with a clear message), so the
// list offers the common range and both sides.
class SaneSource : public DeviceSource {
 public:
  bool Probes() const noexcept override { return true; }
  std::vector<DeviceInfo> Enumerate() override {
    std::vector<zoscan::DeviceInfo> found;
    if (zoscan::EnumerateDevices(&found) != zoscan::kOk) return {};
    std::vector<DeviceInfo> out;
    for (const zoscan::DeviceInfo& f : found) {
      if (f.id < zoscan::kFirstSaneDeviceId) continue;  // the feeder has its own source
      DeviceInfo d;
      d.id = f.id;
      // Two scanners of one model are told apart by their device names.
      d.name = f.displayName == f.deviceName ? f.deviceName : f.displayName + " (" + f.deviceName + ")";
      d.minDpi = 50;
      d.maxDpi = 1200;
      d.duplex = true;
      d.userFunctions = 0;
      d.scanModes = 1 | 2 | 4 | 8 | 16;
      out.push_back(std::move(d));
    }
    return out;
  }
};

}  // namespace

DeviceRegistry& DeviceRegistry::Instance() {
  static DeviceRegistry registry;
  return registry;
}

DeviceRegistry::DeviceRegistry() {
  sources_.push_back(std::make_unique<VirtualSource>());
  sources_.push_back(std::make_unique<SaneSource>());
  Enumerate(false);
  if (!devices_.empty()) SetCurrent(devices_.front().id);
}

void DeviceRegistry::Refresh() { Enumerate(true); }

void DeviceRegistry::Enumerate(bool probe) {
  probed_ = probed_ || probe;
  std::vector<DeviceInfo> found;
  auto known = [&found](int32_t id) {
    for (const DeviceInfo& d : found)
      if (d.id == id) return true;
    return false;
  };
  for (auto& source : sources_) {
    if (source->Probes() && !probe) continue;
    for (DeviceInfo& d : source->Enumerate())
      if (d.id > 0 && !known(d.id)) found.push_back(std::move(d));
  }
  devices_ = std::move(found);
  if (!Find(currentId_)) SetCurrent(0);
}

const DeviceInfo* DeviceRegistry::Find(int32_t id) const noexcept {
  if (id <= 0) return nullptr;
  for (const DeviceInfo& d : devices_)
    if (d.id == id) return &d;
  return nullptr;
}

const DeviceInfo* DeviceRegistry::FindByName(std::string_view name) const noexcept {
  if (name.empty()) return nullptr;
  for (const DeviceInfo& d : devices_)
    if (EqualsIgnoringCase(d.name, name)) return &d;
  return nullptr;
}

bool DeviceRegistry::SetCurrent(int32_t id) noexcept {
  if (id != 0 && !Find(id)) return false;
  currentId_ = id;
  GlobalData().curScannerId = id;
  return true;
}

}  // namespace aplif
