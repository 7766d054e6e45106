// Private header of the scanner interface: what the filter library makes of
// one scanned sheet under a scan setting.
//
// The device is asked for grey (colour for the colour types) and the black
// and white stream is made here, so that the setting's binarization kind
// and threshold apply and deskew and crop see the full tonal range. The
// order for a sheet:
//   1. geometry and clean-up on the sheet as read: deskew, crop, rotation,
//      automatic orientation, dark border and punch-hole removal; a colour
//      sheet with colour detection on is decided here as well (a monochrome
//      one leaves this step in black and white);
//   2. the blank decision on that result (blank sheets are reported, never
//      written);
//   3. for the black-and-white types: binarization and speck removal, on a
//      copy when the setting keeps a grey or colour companion stream.
// A setting that splits sheets first looks for separate documents on the
// dark backing (cards, receipts); each one found goes through 1-3 as a page
// of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "Hux_ImgFlt.h"
#include "ZoImgFileIO.h"
#include "ZoScan.h"
#include "settings_store.h"

namespace aplif {

struct FilteredPage {
  zoimg::PageImage main;       // the page of the main stream
  zoimg::PageImage companion;  // the two-stream types: the grey or colour "-C" page; empty otherwise
};

struct FilteredSheet {
  // The pages the sheet gives: one, or one per document found on it when
  // the setting splits sheets (multi-crop); none for a dropped sheet.
  std::vector<FilteredPage> pages;
  bool blank = false;         // the blank decision dropped the sheet
  uint32_t controlCode = 0;   // a control sheet (its mark's code): nothing else is made of it
};

// The device mode a setting scans in.
zoscan::ColorMode DeviceModeOf(const ScanSetting& setting) noexcept;

// Runs the filters of setting on sheet (consumed). With readControl (a job
// scan) a sheet that carries a control-sheet mark, in any of the four
// orientations and either side up, is reported by its code and not
// processed. Returns 0, or the filter library's result code of the step
// that refused the sheet (out is then unspecified).
int32_t FilterSheet(const ScanSetting& setting, zoimg::PageImage&& sheet, bool readControl, FilteredSheet* out);

// The two sides of duplex sheets through the library's two-sided entry:
// the back is straightened and cut with the geometry found on its front,
// and each side is decided (colour, blank, control mark) on its own.
// Sides come front, back, front, back …; each is filtered as it comes.
class DuplexSheet {
 public:
  DuplexSheet(const ScanSetting& setting, bool readControl);
  ~DuplexSheet();
  DuplexSheet(const DuplexSheet&) = delete;
  DuplexSheet& operator=(const DuplexSheet&) = delete;

  // sideIndex 0 front, 1 back; a back without its front is filtered alone.
  // Returns as FilterSheet.
  int32_t Filter(zoimg::PageImage&& side, int32_t sideIndex, FilteredSheet* out);

 private:
  ScanSetting setting_;
  bool readControl_;
  HUX_IMG_FILTER_PARAM prm_[4];
  PLURAL_RESULT results_[2];
  zoimg::PageImage front_;  // the front as the library left it, until its back comes
  bool haveFront_ = false;
};

// Whether a page holds nothing but paper, by the setting's blank limit.
// Returns 0 and sets *blank, or the filter library's result code.
int32_t IsBlankSheet(const zoimg::PageImage& page, int32_t ratio, bool* blank);

}  // namespace aplif
