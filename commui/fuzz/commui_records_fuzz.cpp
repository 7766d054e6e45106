// Fuzz target over the readers of the caller's records: the gamma and size
// lists with their checks and names, the reserved-name list, the gamma
// table export's checks, and the tone tables of whatever gammas pass.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core.h"

namespace {

// Copies up to sizeof(T) bytes from the front of the input and advances past them. When fewer
// bytes remain, the rest of value keeps the zeros of its initialization, so a short input never
// reads past data.
template <typename T>
T Take(const uint8_t*& data, std::size_t& size) {
  T value{};
  std::size_t n = std::min(size, sizeof value);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

// Aborting is how a broken property reaches the fuzzer as a crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

// The input is one CSTM_GAMMA_LIST followed by an int32 selection. Only records that
// CheckGammaArguments accepts go on to the property checks.
void GammaList(const uint8_t* data, std::size_t size) {
  auto list = Take<CSTM_GAMMA_LIST>(data, size);
  int32_t selection = Take<int32_t>(data, size);
  if (commui::CheckGammaArguments(&list, &selection) != COMMUI_OK) return;
  // An accepted record must lie in the ranges the check claims; selection < 50 matches
  // COMMUI_MAX_ENTRIES.
  Require(list.count >= 0 && list.count <= COMMUI_MAX_ENTRIES && selection >= -1 && selection < 50);
  for (int32_t i = 0; i < list.count; ++i) {
    const CSTM_GAMMA_INFO& e = list.entries[i];
    std::string name = commui::NameOf(e.name);
    // NameOf stops at the 36-byte field even when no NUL is present.
    Require(name.size() <= sizeof e.name);
    std::string trimmed = commui::TrimName(name);
    Require(trimmed.size() <= name.size());
    // Every table a stored setting gives rises with its input.
    for (int32_t g : {e.redGamma, e.greenGamma, e.blueGamma}) {
      // Green and blue are checked only for colour lists, so in a monochrome list they may be out
      // of range and are skipped here.
      if (g < commui::kGammaMin || g > commui::kGammaMax) continue;
      std::array<uint8_t, 256> t = commui::GammaTable(commui::StoredToGamma(g), e.blackClip, e.whiteClip);
      // A tone table must never fall as its input rises.
      Require(std::is_sorted(t.begin(), t.end()));
      // The output is 0 at the black clip, and 255 at the white clip when white is above black.
      // With black 16 and white 235, d = 219 gives x = 1, so the output is 255.
      Require(t[e.blackClip] == 0 && (e.whiteClip <= e.blackClip || t[e.whiteClip] == 255));
      // Stored to gamma and back must be exact over 20..500. For example, 220 becomes 2.2, and 2.2
      // × 100 + 0.5 truncates back to 220.
      Require(commui::GammaToStored(commui::StoredToGamma(g)) == g);
      int p = commui::GammaToPosition(commui::StoredToGamma(g));
      Require(p >= 0 && p <= commui::kGammaPositions);
    }
  }
}

// The input is one CSTM_SIZE_LIST followed by minWidth, minLength, maxWidth, maxLength and the
// unit.
void SizeList(const uint8_t* data, std::size_t size) {
  auto list = Take<CSTM_SIZE_LIST>(data, size);
  auto limits = Take<std::array<int32_t, 5>>(data, size);
  if (commui::CheckSizeArguments(&list, limits[0], limits[1], limits[2], limits[3], &limits[4]) != COMMUI_OK) return;
  Require(limits[0] < limits[2] && limits[1] < limits[3] && (limits[4] == 0 || limits[4] == 1));
  for (int32_t i = 0; i < list.count; ++i) {
    // The entry is copied so the untouched original can be compared afterwards.
    CSTM_SIZE_INFO copy = list.entries[i];
    std::string name = commui::TrimName(commui::NameOf(copy.name));
    commui::SetName(copy.name, name);
    // SetName keeps at most COMMUI_NAME_MAX bytes, so reading the field back gives the first 32
    // bytes of the trimmed name.
    Require(commui::NameOf(copy.name) == name.substr(0, COMMUI_NAME_MAX));
    // SetName must change only the name field.
    Require(copy.width == list.entries[i].width && copy.length == list.entries[i].length);
  }
}

// The whole input is name text.
void Names(const uint8_t* data, std::size_t size) {
  // Names cut from the input at zero bytes; some entries null.
  std::vector<std::string> storage;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      storage.push_back(current);
      current.clear();
    } else {
      current += char(data[i]);
    }
  }
  storage.push_back(current);
  std::vector<char*> pointers;
  for (std::size_t i = 0; i < storage.size(); ++i)
    pointers.push_back(storage[i].size() == 1 && storage[i][0] == 'N' ? nullptr : storage[i].data());
  CSTM_NAME_LIST list{int32_t(pointers.size()), pointers.data()};
  // ReadReservedNames reads no name beyond COMMUI_NAME_MAX + 1 bytes.
  for (const std::string& n : commui::ReadReservedNames(&list)) Require(n.size() <= COMMUI_NAME_MAX + 1);
}

// The input is red, green, blue and clip as int32 values, then a colour byte and a mask byte.
void Table(const uint8_t* data, std::size_t size) {
  auto args = Take<std::array<int32_t, 4>>(data, size);
  uint8_t color = Take<uint8_t>(data, size);
  uint8_t mask = Take<uint8_t>(data, size);
  std::array<std::array<uint8_t, 256>, 3> tables;
  // The 0xA5 fill makes any write visible.
  for (auto& t : tables) t.fill(0xA5);
  // Mask bits 0 to 2 null out single tables; bit 3 nulls out the whole array.
  uint8_t* pointers[3] = {mask & 1 ? nullptr : tables[0].data(), mask & 2 ? nullptr : tables[1].data(),
                          mask & 4 ? nullptr : tables[2].data()};
  int32_t r = commui::GetGammaTable(args[0], args[1], args[2], uint32_t(args[3]), color,
                                    mask & 8 ? nullptr : pointers);
  // A refused call must leave every table exactly as it was filled.
  if (r != COMMUI_OK) {
    for (const auto& t : tables) Require(std::all_of(t.begin(), t.end(), [](uint8_t b) { return b == 0xA5; }));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // An empty input carries no mode byte and is ignored.
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  // The first byte, taken modulo 4, picks the reader.
  switch (mode % 4) {
    case 0: GammaList(data, size); break;
    case 1: SizeList(data, size); break;
    case 2: Names(data, size); break;
    default: Table(data, size); break;
  }
  return 0;
}
