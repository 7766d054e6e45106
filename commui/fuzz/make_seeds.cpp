// commui_seeds <corpus root>: writes valid records for commui_records_fuzz
// into <corpus root>/commui_records/, one file per reader, so that the
// fuzzer starts past the argument checks.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "QelScnCommUI.h"

namespace {

// Writes the mode byte, then the bytes of a, then the bytes of b, which is the layout the fuzzer
// reads with Take. A file that cannot be opened is skipped without notice.
void Write(const std::string& path, uint8_t mode, const void* a, std::size_t an, const void* b, std::size_t bn) {
  std::vector<uint8_t> bytes{mode};
  bytes.insert(bytes.end(), static_cast<const uint8_t*>(a), static_cast<const uint8_t*>(a) + an);
  bytes.insert(bytes.end(), static_cast<const uint8_t*>(b), static_cast<const uint8_t*>(b) + bn);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Without a corpus root the program exits with 2.
  if (argc < 2) return 2;
  const std::string dir = std::string(argv[1]) + "/commui_records/";
  std::filesystem::create_directories(dir);

  CSTM_GAMMA_LIST gamma;
  // Zeroing gives unused entries and reserved bytes fixed values.
  std::memset(&gamma, 0, sizeof gamma);
  gamma.count = 3;
  gamma.color = 1;
  // All three gammas lie within 20..500, so the argument check passes.
  const int32_t g[3] = {100, 220, 50};
  for (int i = 0; i < 3; ++i) {
    // The leading spaces give TrimName something to strip; snprintf keeps each name inside its
    // field.
    std::snprintf(gamma.entries[i].name, sizeof gamma.entries[i].name, "  Curve\xE3\x80\x80%d", i);
    gamma.entries[i].redGamma = gamma.entries[i].greenGamma = gamma.entries[i].blueGamma = g[i];
    // The clips are 0/255, 40/155 and 80/55, so the third entry has its white below its black and
    // yields a hard threshold.
    gamma.entries[i].blackClip = uint8_t(i * 40);
    gamma.entries[i].whiteClip = uint8_t(255 - i * 100);
  }
  const int32_t selection = 1;
  Write(dir + "gamma_list", 0, &gamma, sizeof gamma, &selection, sizeof selection);

  CSTM_SIZE_LIST sizes;
  std::memset(&sizes, 0, sizeof sizes);
  sizes.count = 2;
  std::strcpy(sizes.entries[0].name, "A4");
  sizes.entries[0].width = 2100;
  sizes.entries[0].length = 2970;
  // All 36 bytes are filled with no NUL, which exercises the field bound in NameOf.
  std::memset(sizes.entries[1].name, 'x', sizeof sizes.entries[1].name);  // unterminated
  // Each minimum is below its maximum, and the unit is 1 (inches).
  const int32_t limits[5] = {550, 700, 25400, 25400, 1};
  Write(dir + "size_list", 1, &sizes, sizeof sizes, limits, sizeof limits);

  // Split at zero bytes, this gives "Default", a null entry ("N"), an empty name, a 40-byte name
  // and a final empty piece from the literal's terminator.
  const char names[] = "Default\0N\0\0" "0123456789012345678901234567890123456789";
  Write(dir + "names", 2, names, sizeof names, nullptr, 0);

  // The clip holds black 16 in its low byte and white 235 in the next byte.
  const int32_t table[4] = {220, 100, 50, 16 | (235 << 8)};
  // Colour 1 with mask 0 asks for all three tables, each present.
  const uint8_t colorAndMask[2] = {1, 0};
  Write(dir + "table", 3, table, sizeof table, colorAndMask, sizeof colorAndMask);
  return 0;
}
