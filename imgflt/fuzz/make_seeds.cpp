// Writes the seeds of execute_fuzz: a small image header (the layout the
// target reads) followed by filter records that reach the built steps.
// Usage: execute_seeds <corpus root>  (writes <root>/execute/seed_*)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Hux_ImgFlt.h"

namespace {

// Every seed, plain and layout, starts from this record and changes only the fields it names; the
// rest stays zero, and the target replaces the pointer fields anyway according to its
// pointer-choice byte.
HUX_IMG_FILTER_PARAM Nothing() {
  HUX_IMG_FILTER_PARAM p{};
  p.verNo = 9;
  p.binaryMode = IMG_FLT_BINARY_OFF;
  p.detectedAngle = 0xFFFF;
  return p;
}

// Lays out the 16-byte header in the order the target's Reader consumes it, then the raw filter
// record. The target maps depth through its {1, 4, 8, 24} table by the low two bits and each size
// byte to 1 + byte % 64, so w 40 gives 41 columns. Returns false on any open, write or close
// failure.
bool Write(const std::string& path, uint8_t depth, uint8_t w, uint8_t h, uint8_t flags, uint32_t dpi,
           uint8_t pointers, const HUX_IMG_FILTER_PARAM& p) {
  // The seeds' flags never carry bit 1, so the target reads one resolution for both axes and the
  // header stays 16 bytes.
  std::vector<uint8_t> bytes = {depth, w, h, flags};
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(dpi >> (8 * i)));
  // 0x5A has bits 1, 3 and 4 set. fill & 3 is 2, so the target runs HUX_ImgFlt_Execute rather than
  // ImgProMTF when pointer bits 0x40 and 0x80 are clear. Bit 2 clear skips ImgFltIdrGetLcId, bit 3
  // ends the orientation session after each run, and bit 0 clear passes the CLBW record.
  bytes.push_back(0x5A);                                   // fill
  // Little-endian, and the target keeps only the low 24 bits as the ExportCheckParam mask.
  for (uint32_t mask = IMG_FLT_MASK_EXECUTE, i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(mask >> (8 * i)));
  // Pointer-choice bits: 1 text, 2 font, 4 dither table, 8 custom dither, 16 sub-area dither, 32
  // tuning file, 64 two-record entry, 128 multi-output entry (64 wins over 128).
  bytes.push_back(pointers);
  // Read only when flags has bit 7: the target then copies the image into a block of size × 100 /
  // 128 bytes, shorter than the image.
  bytes.push_back(100);  // hOutBuff size in 128ths of the image
  // Padding byte the target reads and discards, completing the 16 bytes.
  bytes.push_back(0);
  const auto* r = reinterpret_cast<const uint8_t*>(&p);
  // The target copies at most sizeof the record, so these bytes land field for field in its
  // HUX_IMG_FILTER_PARAM.
  bytes.insert(bytes.end(), r, r + sizeof p);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked as well, so a failed flush also counts as failure.
  return std::fclose(f) == 0 && ok;
}

// Seeds for the two-sided, colour and multi-crop entries: the filter
// record followed by a selector and their records.
bool WriteLayoutSeeds(const std::string& dir) {
  // Numbers the files seed_layout_0 ... seed_layout_5, one per selector.
  int n = 0;
  // In 1 | 8 | 32, bit 8 asks for the second image and bit 32 for the composition record. 0 and 2
  // ... 5 pick multi-output, composition and division, multi-crop, colour-to-gray and
  // control-sheet recognition in the target's switch.
  for (uint8_t select : {0, 1 | 8 | 32, 2, 3, 4, 5}) {
    HUX_IMG_FILTER_PARAM p = Nothing();
    p.blackLevel = 60;
    std::vector<uint8_t> bytes = {3, 64, 48, 0};  // 24 bit, 64 x 48, bare rows
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(200 >> (8 * i)));
    bytes.push_back(0x5A);
    // Mask 0, then pointer choice 0 (all pointers null), hOutBuff size 100 and the padding byte.
    for (int i = 0; i < 4; ++i) bytes.push_back(0);
    bytes.insert(bytes.end(), {0, 100, 0});
    const auto* r = reinterpret_cast<const uint8_t*>(&p);
    bytes.insert(bytes.end(), r, r + sizeof p);
    bytes.push_back(select);
    CIM_INFO cim{};
    // Only selector 0 hands this record to HUX_ImgFlt_Execute_Multi; it gets the judge-and-convert
    // kind, and the others carry the mask kind.
    cim.mngKind = static_cast<uint8_t>(select == 0 ? COLOR_JUDGE_CONVERT : COLOR_MASK);
    cim.dstClrIndexInfoNum = 2;
    cim.dstClrIndexInfo[0].srcClrIndexNum = 1;
    cim.dstClrIndexInfo[1] = {1, 1, {}, {1}, {}};
    cim.jdgClrIndexNo[1] = 1;
    cim.srcColor[0] = {340, 40, 40, 20, 255, 255};
    cim.srcColor[1] = {0, 0, 0, 359, 30, 255};
    cim.dstColor[0] = {0, 0, 255};
    cim.areaRecInfo = {10, 10, 5, -10, 10};
    const auto* c = reinterpret_cast<const uint8_t*>(&cim);
    // Only the bytes before outRectNum, which is the prefix the target reads; the rest of its
    // CIM_INFO stays zero.
    bytes.insert(bytes.end(), c, c + offsetof(CIM_INFO, outRectNum));
    const HUX_COMPO_INF compo{IMG_FLT_COMP_T1B2, IMG_FLT_COMP_BLACK, 4, 1, 0, 2100, 2970, 1, 0};
    const auto* k = reinterpret_cast<const uint8_t*>(&compo);
    bytes.insert(bytes.end(), k, k + sizeof compo);
    const RECOGNIZE_INFO rec{1, IMG_FLT_ANGLE_90, {}, 0};
    const auto* q = reinterpret_cast<const uint8_t*>(&rec);
    bytes.insert(bytes.end(), q, q + sizeof rec);
    // The target reads 48 table bytes, and its Reader returns zero past the end of input, so the
    // other 40 are zero.
    const uint8_t table[8] = {0x00, 0x05, 0x80, 0x00, 60, 255, 60, 255};
    bytes.insert(bytes.end(), table, table + 8);
    FILE* f = std::fopen((dir + "/seed_layout_" + std::to_string(n++)).c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Stops at the first failure so main reports it with status 1.
    if (std::fclose(f) != 0 || !ok) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 for wrong arguments, 1 when any seed file cannot be written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus root>\n", argv[0]);
    return 2;
  }
  // mkdir's result is ignored, so an existing folder is reused; a real failure shows up at the
  // first fopen.
  std::string dir = std::string(argv[1]) + "/execute";
  ::mkdir(dir.c_str(), 0777);
  // ask edits the baseline record. depth is the index into the target's depth table, so 0 ... 3
  // mean 1, 4, 8 and 24 bits.
  struct Seed {
    uint8_t depth, w, h, flags;
    uint32_t dpi;
    uint8_t pointers;
    void (*ask)(HUX_IMG_FILTER_PARAM&);
  } seeds[] = {
      {2, 40, 30, 0, 200, 0, [](HUX_IMG_FILTER_PARAM&) {}},
      {3, 33, 21, 1, 300, 0, [](HUX_IMG_FILTER_PARAM& p) { p.rotAngle = 9000; }},
      {0, 63, 17, 4, 200, 0, [](HUX_IMG_FILTER_PARAM& p) { p.rotAngle = 27000; }},
      {2, 50, 50, 1, 200, 0,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.rotAngle = 4500;
         p.rotCut = IMG_FLT_ON;
       }},
      {1, 31, 9, 0, 200, 0,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.invert = IMG_FLT_ON;
         p.flip_H = IMG_FLT_ON;
       }},
      {3, 60, 60, 1, 400, 0x80, [](HUX_IMG_FILTER_PARAM& p) { p.chgResolution = 150; }},
      {2, 64, 64, 0, 100, 0,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.deskew = IMG_FLT_ON;
         p.crop = IMG_FLT_ON;
         p.blackLevel = 60;
         p.cropMargin = -50;
       }},
      {2, 64, 48, 0x80, 100, 0xA0,
       [](HUX_IMG_FILTER_PARAM& p) {
         // Pointer choice 0xA0 selects the multi-output entry with count 1 + (5 & 3) % 3 = 2, the
         // second output on its own copy of the record, plus the tuning file. Flags 0x80 hands the
         // image in the short block.
         p.crop = IMG_FLT_SPECIFIED;
         p.cropSquare = {{5, 5}, {40, 30}, {5, 5}, {40, 30}};
         p.invert = IMG_FLT_ON;
       }},
      {3, 20, 20, 0, 200, 0x01,
       [](HUX_IMG_FILTER_PARAM& p) {
         // Pointer choice 1 points superImpose.string at the harness text.
         p.binaryMode = IMG_FLT_THRESHOLD;
         p.superImpose.bold = IMG_FLT_ON;
       }},
      // Binarization, tone and colour, decisions.
      {3, 40, 24, 1, 300, 0, [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_THRESHOLD, p.threshold = 120; }},
      {2, 48, 20, 0, 300, 0, [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_HALFTONE; }},
      {2, 48, 20, 1, 300, 0x08,
       [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_HALFTONE, p.halftoneKind = IMG_FLT_CUSTOM_DITHER; }},
      {2, 40, 16, 0, 300, 0x04, [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_DTH, p.dth_level = 3; }},
      {3, 40, 16, 1, 300, 0,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.binaryMode = IMG_FLT_ASEPARATION;
         p.scannerID = SCANNER_MODEL_2;
         p.contrast = 40;
       }},
      {2, 40, 30, 1, 300, 0x10,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.binaryMode = IMG_FLT_THRESHOLD;
         p.subArea1.enable = IMG_FLT_ON;
         // Sub-area 1 runs past the right edge of the 41-column image. Pointer bit 16 gives both
         // sub-areas the harness dither.
         p.subArea1.dwLeft = 30, p.subArea1.dwTop = 4, p.subArea1.dwWidth = 100, p.subArea1.dwHeight = 9;
         p.subArea1.binaryMode = IMG_FLT_HALFTONE;
         p.subArea2.enable = IMG_FLT_ON;
         p.subArea2.dwLeft = 2, p.subArea2.dwWidth = 8, p.subArea2.dwHeight = 8;
         p.subArea2.halftoneKind = IMG_FLT_CUSTOM_DITHER;
         p.subArea2.binaryMode = IMG_FLT_HALFTONE;
       }},
      {3, 40, 30, 0, 300, 0,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.mtf = IMG_FLT_MTF_HIGH;
         p.saturation = 90;
         p.backUniform = 5;
         p.gamma = IMG_FLT_GAMMA_STD;
         p.bright = 20;
       }},
      {3, 40, 30, 1, 300, 0, [](HUX_IMG_FILTER_PARAM& p) { p.colortoGray = IMG_FLT_BITSPIXEL4, p.mtf = 0x82; }},
      {2, 64, 64, 0, 100, 0, [](HUX_IMG_FILTER_PARAM& p) { p.whiteLevel = IMG_FLT_ON, p.colortoGray = 8; }},
      {3, 64, 40, 0, 300, 0x40,
       [](HUX_IMG_FILTER_PARAM& p) {
         // Pointer choice 0x40 runs the two-record entry. The decision records ride in the
         // reserved bytes that the target copies into DISTIN_BLANK and DISTIN_CLBW.
         p.binaryMode = IMG_FLT_THRESHOLD;
         p.sRGB = IMG_FLT_ON;
         const DISTIN_BLANK blank{IMG_FLT_DISTIN_TOBIN_DTH, 100, 50, 2, {}};
         const DISTIN_CLBW clbw{50, 3, IMG_FLT_ON, IMG_FLT_ON};
         std::memcpy(p.reserved2004, &blank, sizeof p.reserved2004);
         std::memcpy(p.reserved2052, &clbw, sizeof clbw);
       }},
      // Clean-up and automatic orientation (the fuzz build's engine is the
      // fault-injecting one); pointer choice 0x20 adds a tuning file.
      {0, 64, 64, 0, 300, 0, [](HUX_IMG_FILTER_PARAM& p) { p.noise_matrix = 3, p.noise_kind = IMG_FLT_RMVNS_WHITE; }},
      {2, 64, 48, 0, 60, 0x20,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.autoBdrRmvl2 = IMG_FLT_ON;
         p.blackLevel = 90;
         for (uint32_t& a : p.bdrRmvlArea) a = 30;
         // 0xFE read as signed is -2, giving minDepth -8 and areaLimitBottom -2. margin 1 gives
         // areaLimitCorner 3. 0x1F turns on all four sides and FillWhite and gives dthN 31, and
         // dthM is 9 & 7 = 1.
         const uint8_t tuning[6] = {0xFE, 40, 3, 9, 1, 0x1F};
         std::memcpy(p.reserved2052 + 6, tuning, sizeof tuning);
       }},
      {3, 64, 64, 1, 30, 0x20,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.holeRemoval = IMG_FLT_ON;
         p.blackLevel = 128;
         // 0x10 sets FillWhite alone and dthN 16; every other switch is zero.
         const uint8_t tuning[6] = {0, 0, 0, 0, 0, 0x10};
         std::memcpy(p.reserved2052 + 6, tuning, sizeof tuning);
       }},
      {0, 50, 40, 0, 254, 0,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.marginFill = IMG_FLT_ON;
         p.fillLeft = 3, p.fillTop = 60, p.fillRight = 7, p.fillBottom = 1;
         p.holeRemoval = IMG_FLT_ON;
       }},
      {1, 33, 20, 0, 200, 0,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.verNo = 8;
         p.borderInterval = 3;
         p.autoBdrRmvl = IMG_FLT_ON;
         p.abrFromBottom = 40;
       }},
      {2, 48, 40, 0, 200, 0, [](HUX_IMG_FILTER_PARAM& p) { p.autoOrientation = IMG_FLT_ON, p.orientationLcid = 1033; }},
      {3, 40, 48, 1, 300, 0x20,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.autoOrientation = IMG_FLT_ON;
         p.orientationLcid = 1041;
         p.rotAngle = 27000;
         p.binaryMode = IMG_FLT_DTH;
         p.noise_matrix = 2;
         p.noise_kind = IMG_FLT_RMVNS_BLACK;
       }},
      {0, 40, 40, 0, 300, 0, [](HUX_IMG_FILTER_PARAM& p) { p.autoOrientation = IMG_FLT_ON; }},
  };
  int n = 0;
  for (const Seed& s : seeds) {
    // A fresh baseline per seed, so one seed's changes never reach the next.
    HUX_IMG_FILTER_PARAM p = Nothing();
    s.ask(p);
    // Files are named seed_0 onward in the order of the table.
    if (!Write(dir + "/seed_" + std::to_string(n++), s.depth, s.w, s.h, s.flags, s.dpi, s.pointers, p)) return 1;
  }
  if (!WriteLayoutSeeds(dir)) return 1;
  return 0;
}
