// libFuzzer target of the filter library's entry points: ExportCheckParam,
// HUX_ImgFlt_Execute, HUX_ImgFlt_Execute_With_Distin_CLBW and
// HUX_ImgFlt_Execute_Multi with fuzzed records on small images, and the
// blank and colour/monochrome decisions and ImgProMTF on the same image;
// ImgFltIdrGetLcId and ImgFltIdrTerminate between them. Automatic
// orientation runs on the fault-injecting engine, which the fuzz build has
// as its ocrmng.so (tests/fake_engine): its codes and orientation codes
// come from the image's bytes, so the mapping sees accepted, failing,
// unlisted and garbage answers, without Tesseract's time.
//
// Input: 16 bytes that describe a valid small image (depth, size, DIB or
// bare rows, row order, colour order, resolution, buffer kind), then the
// bytes of the filter record (missing bytes are zero). The record's
// pointers are replaced by null or by valid objects of the harness, chosen
// by the record's own bytes, since a caller's garbage address is no input
// a library can survive; every other field stays as fuzzed. The decision
// records are taken from reserved bytes of the filter record (DISTIN_BLANK
// from offset 2004, DISTIN_CLBW from offset 2052), so the input layout is
// the same for every entry. Bytes 6 ... 11 at offset 2052 give, when
// pointer choice bit 5 is set, a tuning file of the clean-up and
// orientation switches (punch-hole band and sizes, border strips and
// corner, dynamic-threshold tuning); otherwise no tuning file is read.
//
// After the filter record: a selector byte and the records of the
// two-sided, colour and multi-crop entries (CIM_INFO, HUX_COMPO_INF,
// RECOGNIZE_INFO, a dropout table), which run on a copy of the image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"

namespace {

const char kText[] = "Fuzz 1";
const char kFont[] = "Sans";
const DTH_PARAM kDth[5] = {{80, 0, 45}, {60, 1, 30}, {40, 2, 20}, {20, 3, 10}, {0, 4, 0}};
const uint8_t kDither[64] = {0, 32, 8, 40, 2, 34, 10, 42};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t U8() { return at < size ? data[at++] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{U8()} << (8 * i);
    return v;
  }
};

uint32_t Stride(uint32_t w, uint32_t bits) { return (bits * w + 31) / 32 * 4; }

void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Points the record's pointers at harness objects or null.
void SanitizePointers(HUX_IMG_FILTER_PARAM& p, uint8_t choice) {
  p.superImpose.string = (choice & 1) ? kText : nullptr;
  p.superImpose.fontName = (choice & 2) ? kFont : nullptr;
  p.pDthPrmTbl = (choice & 4) ? kDth : nullptr;
  p.pCustomDither = (choice & 8) ? kDither : nullptr;
  for (SUBAREA_PARAM* s : {&p.subArea1, &p.subArea2, &p.subArea3}) s->pCustomDither = (choice & 16) ? kDither : nullptr;
}

// The two-sided, colour, composition, division and multi-crop entries on a
// fresh copy of the image (bare rows, caller's buffer), with their records
// from the bytes after the filter record. Every block they return is freed.
void FuzzLayoutAndColour(HUX_IMG_INF img, const std::vector<uint8_t>& pixels, const HUX_IMG_FILTER_PARAM& prm,
                         Reader& in) {
  const uint8_t select = in.U8();
  CIM_INFO cim{};
  uint8_t* c = reinterpret_cast<uint8_t*>(&cim);
  for (size_t i = 0; i < offsetof(CIM_INFO, outRectNum); ++i) c[i] = in.U8();
  HUX_COMPO_INF compo{};
  for (size_t i = 0; i < sizeof compo; ++i) reinterpret_cast<uint8_t*>(&compo)[i] = in.U8();
  RECOGNIZE_INFO recognize{};
  for (size_t i = 0; i < sizeof recognize; ++i) reinterpret_cast<uint8_t*>(&recognize)[i] = in.U8();
  uint8_t table[48];
  for (uint8_t& b : table) b = in.U8();

  std::vector<uint8_t> a = pixels, b = pixels;
  img.pOrgImg = a.data();
  img.outBuffKind = IMG_FLT_MEMAREA_ORGN;
  img.hOutBuff = nullptr;
  HUX_IMG_INF second = img;
  second.pOrgImg = b.data();
  HUX_IMG_FILTER_PARAM p[4] = {prm, prm, prm, prm};
  auto release = [](HUX_IMG_INF& i) {
    if (i.outBuffKind == IMG_FLT_MEMAREA_NEW && i.hOutBuff != nullptr) GlobalFree(i.hOutBuff);
    i.hOutBuff = nullptr;
  };
  switch (select % 6) {
    case 0: {
      HUX_IMG_FILTER_PARAM* prms[1] = {&p[0]};
      CIM_INFO* cims[1] = {&cim};
      HUX_IMG_INF out{};
      if (HUX_ImgFlt_Execute_Multi(&img, prms, cims, &out, 1) == 0) release(out);
      if (ImgFltFreeOutRect(&cim) != 0) std::abort();
      break;
    }
    case 1: {
      HUX_IMG_INF* images[2] = {&img, (select & 8) ? &second : nullptr};
      HUX_IMG_FILTER_PARAM* prms[4] = {&p[0], &p[1], &p[2], &p[3]};
      DISTIN_CLBW clbw{};
      std::memcpy(&clbw, prm.reserved2052, sizeof clbw);
      DISTIN_BLANK blank{};
      std::memcpy(&blank, prm.reserved2004, sizeof blank < sizeof prm.reserved2004 ? sizeof blank : sizeof prm.reserved2004);
      const DISTIN_CLBW* clbws[2] = {&clbw, &clbw};
      const DISTIN_BLANK* blanks[2] = {&blank, (select & 16) ? &blank : nullptr};
      const RECOGNIZE_INFO* recognizes[2] = {&recognize, &recognize};
      PLURAL_RESULT results[2]{};
      PLURAL_RESULT* r[2] = {&results[0], &results[1]};
      if (ImgFltExecutePluralFunc(images, prms, clbws, blanks, recognizes, (select & 32) ? &compo : nullptr, r,
                                  select >> 7) == 0 &&
          (results[0].flags & PLURAL_COMPOSED) != 0)
        GlobalFree(results[0].image.hOutBuff);
      break;
    }
    case 2: {
      HUX_IMG_INF out{};
      if (ImgFlt_ComposeImg(&img, &second, &compo, &out) == 0) release(out);
      HUX_IMG_INF half{};
      if (ImgProDivideImage(&img, &half, nullptr, compo.type % 6) == 0 && compo.type % 6 != 0) release(half);
      break;
    }
    case 3: {
      MULTI_CROP_INF info{};
      (void)ImgProGetMultiCropInf(&img, &prm, &info);
      for (uint32_t i = 0; i <= info.count; ++i) {
        HUX_IMG_INF out{};
        const int32_t rc = ImgProCropFromMulti(&img, &info, &out, i);
        if (rc == 0) release(out);
        if (i == info.count && rc != IMG_FLT_ERR_MULTICROP_INDEX) std::abort();
      }
      if (ImgProDeleteMultiCropInf(&info) != 0 || ImgProDeleteMultiCropInf(&info) != 0) std::abort();
      break;
    }
    case 4:
      (void)ImgFltMcdColor2Gray(&img, select >> 7, table, compo.interval & 0xFF);
      break;
    default:
      (void)ImgFltRecognizeControlSheet(&img, recognize.bMirror, recognize.rotKind, recognize.bInvert);
      break;
  }
  release(img);
  release(second);
}

std::string& TuningFolder() {
  static std::string folder;
  return folder;
}

// The clean-up and orientation switches from six fuzzed bytes (never
// outputDir: no dump files).
void WriteTuningFile(const uint8_t* b) {
  const std::string path = TuningFolder() + "HuxImgFlt.ini";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  const auto s = [](uint8_t v) { return static_cast<int>(static_cast<int8_t>(v)); };
  std::fprintf(f,
               "[HoleRemoval]\nminDepth=%d\nmaxDepth=%d\nrangeMin=%d\nrangeMax=%d\nmargin=%d\n"
               "Up=%d\nDown=%d\nLeft=%d\nRight=%d\nFillWhite=%d\n"
               "[RmvBrdAuto]\nareaLimitCorner=%d\nareaLimitSide=%d\nareaLimitBottom=%d\n"
               "[AutoImageOrientation]\ndthClamp=%d\ndthM=%d\ndthN=%d\n",
               s(b[0]) * 4, b[1] * 2, s(b[2]), b[3], s(b[4]), b[5] & 1, (b[5] >> 1) & 1, (b[5] >> 2) & 1,
               (b[5] >> 3) & 1, (b[5] >> 4) & 1, s(b[4]) * 3, s(b[2]), s(b[0]), b[1], b[3] & 7, s(b[5]));
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No tuning file unless an input asks for one (in a folder of its own).
  char folder[] = "/tmp/vistel-fuzz-XXXXXX";
  if (mkdtemp(folder) != nullptr) TuningFolder() = std::string(folder) + "/";
  setenv("VISTEL_WINDOWS_DIR", "/nonexistent-vistel-fuzz/", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  static const uint8_t kDepths[4] = {1, 4, 8, 24};
  const uint8_t bits = kDepths[in.U8() & 3];
  const uint32_t width = 1 + in.U8() % 64;
  const uint32_t height = 1 + in.U8() % 64;
  const uint8_t flags = in.U8();
  const bool dib = (flags & 1) != 0;
  const uint32_t dpiX = in.U32();
  const uint32_t dpiY = (flags & 2) ? in.U32() : dpiX;
  const uint8_t fill = in.U8();
  const uint32_t mask = in.U32() & 0xFFFFFF;
  const uint8_t pointerChoice = in.U8();
  const uint8_t outBuffSize = in.U8();
  (void)in.U8();

  const uint32_t stride = Stride(width, bits);
  const uint32_t palette = bits == 24 ? 0 : 4u << bits;
  const uint32_t prefix = dib ? 40 + palette : 0;
  std::vector<uint8_t> buffer(prefix + size_t{stride} * height);
  for (size_t i = prefix; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(fill + i * 37);
  if (dib) {
    PutLE32(buffer.data(), 40);
    PutLE32(buffer.data() + 4, width);
    PutLE32(buffer.data() + 8, height);
    buffer[12] = 1;
    buffer[14] = bits;
    PutLE32(buffer.data() + 32, palette / 4);
  }

  HUX_IMG_INF img{};
  img.pOrgImg = buffer.data();
  img.dwWidth = width;
  img.dwHeight = height;
  img.bitsPixel = bits;
  img.dataDIB = dib ? IMG_FLT_ON : IMG_FLT_OFF;
  img.dataUpDown = (flags >> 2) & 1;
  img.orderRGB = (flags >> 3) % 3;
  img.inLineAlign = (flags & 0x40) ? IMG_FLT_MEM_BNDRY16 : IMG_FLT_MEM_BNDRY32;
  img.outLineAlign = IMG_FLT_MEM_BNDRY32;
  img.outBuffKind = IMG_FLT_MEMAREA_ORGN;
  img.imgDpiX = dpiX;
  img.imgDpiY = dpiY;
  // Sometimes the image arrives in an hOutBuff block, which may be too small.
  HGLOBAL claimed = nullptr;
  if (flags & 0x80) {
    size_t bytes = buffer.size() * outBuffSize / 128;
    claimed = GlobalAlloc(GHND, bytes);
    if (claimed != nullptr) {
      void* p = GlobalLock(claimed);
      std::memcpy(p, buffer.data(), bytes < buffer.size() ? bytes : buffer.size());
      GlobalUnlock(claimed);
    }
    img.outBuffKind = IMG_FLT_MEMAREA_NEW;
    img.hOutBuff = claimed;
  }

  HUX_IMG_FILTER_PARAM prm{};
  size_t rest = size - in.at < sizeof prm ? size - in.at : sizeof prm;
  if (in.at < size) std::memcpy(&prm, data + in.at, rest);
  SanitizePointers(prm, pointerChoice);

  (void)ExportCheckParam(&img, &prm, mask);
  in.at += rest;
  FuzzLayoutAndColour(img, buffer, prm, in);

  const bool tuned = (pointerChoice & 0x20) != 0 && !TuningFolder().empty();
  if (tuned) WriteTuningFile(prm.reserved2052 + 6);
  setenv("VISTEL_WINDOWS_DIR", tuned ? TuningFolder().c_str() : "/nonexistent-vistel-fuzz/", 1);
  if (fill & 4) {
    uint32_t lcids[20];
    const int32_t n = ImgFltIdrGetLcId(lcids);
    if (n < 0 || n > 11) std::abort();
  }

  DISTIN_BLANK blank{};
  std::memcpy(&blank, prm.reserved2004, sizeof blank < sizeof prm.reserved2004 ? sizeof blank : sizeof prm.reserved2004);
  DISTIN_CLBW clbw{};
  std::memcpy(&clbw, prm.reserved2052, sizeof clbw);
  const std::vector<uint8_t> before = buffer;
  DISTIN_BLANK_RESULT blankResult{};
  DISTIN_CLBW_RESULT clbwResult{};
  (void)ImgFlt_Distin_Blank(&img, &prm, &blank, &blankResult);
  (void)ImgFlt_Distin_CLBW(&img, &prm, &clbw, &clbwResult);
  if (buffer != before) std::abort();  // the decisions never write the image

  if (pointerChoice & 0x40) {
    // Two-record entry: the decision picks the monochrome or colour record.
    HUX_IMG_FILTER_PARAM colour = prm;
    colour.binaryMode = IMG_FLT_BINARY_OFF;
    (void)HUX_ImgFlt_Execute_With_Distin_CLBW(&img, &prm, &colour, (fill & 1) == 0 ? &clbw : nullptr, &clbwResult);
  } else if (pointerChoice & 0x80) {
    // Multi-output entry: up to three outputs sharing the record.
    const uint16_t count = 1 + (pointerChoice >> 5 & 3) % 3;
    HUX_IMG_FILTER_PARAM second = prm;
    HUX_IMG_FILTER_PARAM* prms[3] = {&prm, (pointerChoice & 32) ? &second : nullptr, &second};
    CIM_INFO cim{};
    cim.mngKind = fill;
    CIM_INFO* cims[3] = {nullptr, &cim, nullptr};
    HUX_IMG_INF outs[3];
    std::memset(outs, 0xEE, sizeof outs);
    if (HUX_ImgFlt_Execute_Multi(&img, prms, cims, outs, count) == 0) {
      for (uint16_t i = 0; i < count; ++i) {
        if (outs[i].outBuffKind != IMG_FLT_MEMAREA_NEW || outs[i].pOrgImg != nullptr) std::abort();
        if (GlobalFree(outs[i].hOutBuff) != nullptr) std::abort();
      }
    } else {
      for (uint16_t i = 0; i < count; ++i)
        if (outs[i].hOutBuff != nullptr || outs[i].pOrgImg != nullptr) std::abort();
    }
  } else if ((fill & 3) == 3) {
    (void)ImgProMTF(&img, &prm);
  } else {
    (void)HUX_ImgFlt_Execute(&img, &prm);
  }
  if (fill & 8) (void)ImgFltIdrTerminate();  // the next orientation opens a new session
  // Whatever the image's current block is now, it is ours to free.
  if (img.outBuffKind == IMG_FLT_MEMAREA_NEW && img.hOutBuff != nullptr && img.hOutBuff != claimed)
    GlobalFree(img.hOutBuff);
  if (claimed != nullptr) GlobalFree(claimed);
  return 0;
}
