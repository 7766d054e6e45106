/* A plain C caller of Hux_ImgFlt.so: includes only the public header and
 * uses the exports as an outside program would.
 *   1. inverts a small generated grey image in place;
 *   2. turns it by 90 degrees and frees the result block it gets back;
 *   3. deskews and crops a generated scan: a light page with dark text
 *      lines, turned by 5 degrees on a dark backing, must come back
 *      straight, at the page's size;
 *   4. joins two images, splits the result again, runs the two-sided
 *      entry, the multi-crop list, the colour ranges and the dropout to
 *      grey, as a caller of the shared library reaches them.
 *   5. removes the specks of a 1-bit page and fills its margins;
 *   6. asks the recognition engine (ocrmng.so beside it) which locales it
 *      supports and shuts it down.
 * Exit status 0 when every check holds; otherwise the failed check is
 * printed and the status is 1. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Hux_ImgFlt.h"

static int failures = 0;

#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "c_caller: check failed: %s\n", #cond);    \
      ++failures;                                                \
    }                                                            \
  } while (0)

static uint32_t Stride8(uint32_t width) { return (8 * width + 31) / 32 * 4; }

static HUX_IMG_INF Describe(uint8_t* rows, uint32_t w, uint32_t h, uint32_t dpi) {
  HUX_IMG_INF inf;
  memset(&inf, 0, sizeof inf);
  inf.pOrgImg = rows;
  inf.dwWidth = w;
  inf.dwHeight = h;
  inf.bitsPixel = IMG_FLT_BITSPIXEL8;
  inf.dataDIB = IMG_FLT_OFF;
  inf.dataUpDown = IMG_FLT_UPDOWN_NORMAL;
  inf.orderRGB = IMG_FLT_COLOR_RGB;
  inf.inLineAlign = IMG_FLT_MEM_BNDRY32;
  inf.outLineAlign = IMG_FLT_MEM_BNDRY32;
  inf.outBuffKind = IMG_FLT_MEMAREA_ORGN;
  inf.imgDpiX = dpi;
  inf.imgDpiY = dpi;
  return inf;
}

static void AskForNothing(HUX_IMG_FILTER_PARAM* prm) {
  int i;
  memset(prm, 0, sizeof *prm);
  prm->verNo = 9;
  prm->binaryMode = IMG_FLT_BINARY_OFF;
  prm->detectedAngle = 0xFFFF;
  for (i = 0; i < 256; ++i) prm->gamma_r[i] = prm->gamma_g[i] = prm->gamma_b[i] = (uint8_t)i;
}

static void InvertAndTurn(void) {
  enum { W = 6, H = 4 };
  uint8_t rows[H * 8];
  HUX_IMG_INF inf;
  HUX_IMG_FILTER_PARAM prm;
  uint32_t x, y;
  uint8_t* turned;
  for (y = 0; y < H; ++y)
    for (x = 0; x < 8; ++x) rows[y * 8 + x] = (uint8_t)(y * 10 + x);
  inf = Describe(rows, W, H, 200);

  AskForNothing(&prm);
  prm.invert = IMG_FLT_ON;
  CHECK(HUX_ImgFlt_Execute(&inf, &prm) == IMG_FLT_SUCCESS);
  CHECK(inf.outBuffKind == IMG_FLT_MEMAREA_ORGN);
  CHECK(rows[1 * 8 + 2] == (uint8_t)~12);

  AskForNothing(&prm);
  prm.rotAngle = 9000;
  CHECK(HUX_ImgFlt_Execute(&inf, &prm) == IMG_FLT_SUCCESS);
  CHECK(inf.outBuffKind == IMG_FLT_MEMAREA_NEW);
  CHECK(inf.dwWidth == H && inf.dwHeight == W);
  turned = (uint8_t*)GlobalLock(inf.hOutBuff);
  CHECK(turned != NULL);
  /* Output row j is input column W-1-j, top to bottom. */
  if (turned != NULL) CHECK(turned[0 * Stride8(H) + 1] == (uint8_t)~(1 * 10 + (W - 1)));
  GlobalUnlock(inf.hOutBuff);
  CHECK(GlobalFree(inf.hOutBuff) == NULL);
}

/* The scan: a canvas of the backing with the page turned by `degrees`
 * about the canvas centre. */
static void DrawScan(uint8_t* rows, uint32_t w, uint32_t h, uint32_t pageW, uint32_t pageH, double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  const double c = cos(a), s = sin(a);
  const double cx = w / 2.0, cy = h / 2.0;
  uint32_t x, y;
  for (y = 0; y < h; ++y) {
    for (x = 0; x < w; ++x) {
      /* Page coordinates of this pixel (turned back). */
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double px = c * dx - s * dy + pageW / 2.0;
      double py = s * dx + c * dy + pageH / 2.0;
      uint8_t v = 24; /* backing */
      if (px >= 0 && py >= 0 && px < pageW && py < pageH) {
        v = 235;
        /* Text-like lines: 3 mm high every 8 mm, inside 15 mm margins. */
        if (px > 120 && px < pageW - 120 && py > 120 && py < pageH - 120) {
          int line = (int)(py - 120) % 64;
          int word = (int)(px - 120) % 90;
          if (line < 24 && word < 70) v = 40;
        }
      }
      rows[(size_t)y * Stride8(w) + x] = v;
    }
  }
}

static void DeskewAndCrop(void) {
  enum { W = 1300, H = 1600, PAGE_W = 1000, PAGE_H = 1300 };
  const double degrees = 5.0;
  uint8_t* rows = (uint8_t*)malloc((size_t)Stride8(W) * H);
  HUX_IMG_INF inf;
  HUX_IMG_FILTER_PARAM prm;
  double found;
  if (rows == NULL) {
    ++failures;
    return;
  }
  DrawScan(rows, W, H, PAGE_W, PAGE_H, degrees);
  inf = Describe(rows, W, H, 200);
  AskForNothing(&prm);
  prm.deskew = IMG_FLT_ON;
  prm.crop = IMG_FLT_ON;
  prm.smoothing = IMG_FLT_ON;
  prm.blackLevel = 80; /* the backing (24) is dark, the page (235) is not */
  CHECK(HUX_ImgFlt_Execute(&inf, &prm) == IMG_FLT_SUCCESS);
  found = fabs(prm.deskewAngle) * 180.0 / 3.14159265358979323846;
  printf("c_caller: deskew angle %.3f degrees (drawn %.1f), page %u x %u (drawn %u x %u)\n", found, degrees,
         inf.dwWidth, inf.dwHeight, (unsigned)PAGE_W, (unsigned)PAGE_H);
  CHECK(fabs(found - degrees) < 0.3);
  /* The crop keeps the page within 2 % of its size. */
  CHECK(inf.dwWidth > PAGE_W * 98 / 100 && inf.dwWidth < PAGE_W * 102 / 100);
  CHECK(inf.dwHeight > PAGE_H * 98 / 100 && inf.dwHeight < PAGE_H * 102 / 100);
  if (inf.outBuffKind == IMG_FLT_MEMAREA_NEW) GlobalFree(inf.hOutBuff);
  free(rows);
}

static void LayoutAndColour(void) {
  enum { W = 10, H = 6 };
  uint8_t a[H * 12], b[H * 12], rgb[H * 32];
  HUX_IMG_INF first, second, joined, half, front;
  HUX_COMPO_INF compo;
  HUX_IMG_FILTER_PARAM prm[4];
  HUX_IMG_INF* images[2];
  HUX_IMG_FILTER_PARAM* prms[4];
  PLURAL_RESULT result[2];
  PLURAL_RESULT* results[2];
  MULTI_CROP_INF list;
  CIM_INFO cim;
  uint8_t table[48];
  uint32_t colour[3] = {255, 0, 0}, low[3], high[3];
  int i;
  memset(a, 10, sizeof a);
  memset(b, 200, sizeof b);
  first = Describe(a, W, H, 200);
  second = Describe(b, W, H, 200);
  memset(&compo, 0, sizeof compo);
  compo.type = IMG_FLT_COMP_L1R2;
  CHECK(ImgFlt_ComposeImg(&first, &second, &compo, &joined) == IMG_FLT_SUCCESS);
  CHECK(joined.dwWidth == 2 * W && joined.outBuffKind == IMG_FLT_MEMAREA_NEW);
  CHECK(ImgProDivideImage(&joined, &half, NULL, 1) == IMG_FLT_SUCCESS);
  CHECK(joined.dwWidth == W && half.dwWidth == W);
  GlobalFree(half.hOutBuff);
  GlobalFree(joined.hOutBuff);

  for (i = 0; i < 4; ++i) {
    AskForNothing(&prm[i]);
    prms[i] = &prm[i];
  }
  prm[0].invert = IMG_FLT_ON;
  front = Describe(a, W, H, 200);
  images[0] = &front;
  images[1] = NULL;
  results[0] = &result[0];
  results[1] = &result[1];
  CHECK(ImgFltExecutePluralFunc(images, prms, NULL, NULL, NULL, NULL, results, 0) == IMG_FLT_SUCCESS);
  CHECK(a[0] == (uint8_t)~10 && result[0].image.dwWidth == W);
  CHECK(ImgFltRecognizeControlSheet(&front, 0, IMG_FLT_ANGLE_0, 0) == 0);

  memset(&list, 0, sizeof list);
  CHECK(ImgProGetMultiCropInf(&first, &prm[1], &list) == IMG_FLT_SUCCESS);
  CHECK(ImgProCropFromMulti(&first, &list, &half, list.count) == IMG_FLT_ERR_MULTICROP_INDEX);
  CHECK(ImgProDeleteMultiCropInf(&list) == IMG_FLT_SUCCESS && list.count == 0);

  RGB2HSVRange(colour, low, high, 0);
  CHECK(low[0] == 0 && high[0] == 0 && high[1] == 255);
  memset(&cim, 0, sizeof cim);
  CHECK(ImgFltFreeOutRect(&cim) == IMG_FLT_SUCCESS);
  memset(rgb, 0, sizeof rgb);
  for (i = 0; i < W; ++i) rgb[3 * i] = 255; /* the first row red */
  front = Describe(rgb, W, H, 200);
  front.bitsPixel = IMG_FLT_BITSPIXEL24;
  memset(table, 0, sizeof table);
  table[2] = 0x55; /* 0 ... 20 degrees */
  table[4] = 80, table[5] = 255, table[6] = 80, table[7] = 255;
  CHECK(ImgFltMcdColor2Gray(&front, 0, table, 0) == IMG_FLT_SUCCESS);
  CHECK(front.bitsPixel == 8 && rgb[0] == 255 && rgb[12] == 0);
}

static void SpecksAndMargins(void) {
  enum { W = 64, H = 32, STRIDE = 8 };
  uint8_t rows[H * STRIDE];
  HUX_IMG_INF inf;
  HUX_IMG_FILTER_PARAM prm;
  memset(rows, 0, sizeof rows);
  rows[10 * STRIDE + 2] = 0x18;                      /* a 2 x 2 speck */
  rows[11 * STRIDE + 2] = 0x18;
  memset(rows + 20 * STRIDE + 3, 0xFF, 2);           /* a 16 x 1 line */
  inf = Describe(rows, W, H, 254);
  inf.bitsPixel = IMG_FLT_BITSPIXEL1;
  AskForNothing(&prm);
  prm.noise_matrix = 2;
  prm.noise_kind = IMG_FLT_RMVNS_BLACK;
  prm.marginFill = IMG_FLT_ON;
  prm.fillTop = 1; /* 254 dpi: one row */
  CHECK(HUX_ImgFlt_Execute(&inf, &prm) == IMG_FLT_SUCCESS);
  CHECK(rows[10 * STRIDE + 2] == 0 && rows[11 * STRIDE + 2] == 0);
  CHECK(rows[20 * STRIDE + 3] == 0xFF && rows[20 * STRIDE + 4] == 0xFF);
}

static void EngineLocales(void) {
  static const uint32_t table[] = {1041, 1033, 1036, 1031, 1040, 1042, 1049, 1034, 1046, 2052, 1028};
  uint32_t lcids[20];
  int32_t n, i, j, known;
  n = ImgFltIdrGetLcId(lcids);
  printf("c_caller: the recognition engine supports %d locale(s)\n", (int)n);
  CHECK(n >= 0 && n <= 11);
  for (i = 0; i < 20; ++i) {
    if (i >= n) {
      CHECK(lcids[i] == 0);
      continue;
    }
    known = 0;
    for (j = 0; j < 11; ++j) known |= lcids[i] == table[j];
    CHECK(known);
  }
  CHECK(ImgFltIdrTerminate() == 0);
}

int main(void) {
  InvertAndTurn();
  DeskewAndCrop();
  LayoutAndColour();
  SpecksAndMargins();
  EngineLocales();
  CHECK(ImgFltIsSupportDskwCrpEnhMode() == 0);
  if (failures != 0) {
    fprintf(stderr, "c_caller: %d check(s) failed\n", failures);
    return 1;
  }
  printf("c_caller: all checks passed\n");
  return 0;
}
