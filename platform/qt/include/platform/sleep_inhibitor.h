// Keeps the machine from going to sleep while something must not be cut
// short (a scan): a logind "sleep" inhibitor lock in block mode, taken over
// the system bus. The reason given is what the desktop shows to whoever
// tries to suspend. Where there is no system bus or no logind (a container,
// a chroot) there is nobody to refuse, and nothing is held.
#pragma once

#include <string>

namespace platform {

class SleepInhibitor {
 public:
  SleepInhibitor() = default;
  ~SleepInhibitor() { Release(); }
  SleepInhibitor(const SleepInhibitor&) = delete;
  SleepInhibitor& operator=(const SleepInhibitor&) = delete;

  // Takes the lock (who: the program's name, why: the reason shown).
  // False when no lock could be had; waits for logind at most 2 seconds.
  bool Acquire(const std::string& who, const std::string& why);
  // Gives the lock back; nothing when none is held.
  void Release() noexcept;
  bool Held() const noexcept { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
