// Tests of the colour management exports with the mscms.so stand-in: a
// page converted from a real RGB profile agrees with Little CMS's own
// tificc on the same pixels, and missing, corrupt and grey profiles are
// refused with the page untouched.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "fixtures.h"
#include "testsupport/temp_env.h"

namespace imgflt {
namespace {

namespace fs = std::filesystem;
using test::MakeImage;
using test::TestImage;

// Debian's free profiles (icc-profiles-free).
const fs::path kProfiles = "/usr/share/color/icc";
constexpr const char* kRgbProfile = "compatibleWithAdobeRGB1998.icc";
constexpr const char* kGreyProfile = "Gray.icc";

// A 24-bit page holding a spread of colours (every 17th level of each
// channel, and some noise).
TestImage ColourPage(bool dib, uint8_t order) {
  // A 96 by 64 page has 6144 pixels, and only the first 4096 of them form the level grid. With 96
  // pixels per row, the grid fills 42 full rows and the first 64 pixels of row 42.
  TestImage t = MakeImage(96, 64, 24, dib, 300);
  t.inf.orderRGB = order;
  uint32_t s = 11;
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 96; ++x) {
      uint8_t* p = t.Row(y) + 3 * x;
      const uint32_t i = y * 96 + x;
      // Pixel index i picks one step of 17 for each channel from base-16 digits of i. For example,
      // i = 300 gives byte 0 = 17·12 = 204, byte 1 = 17·(18 % 16) = 34 and byte 2 = 17·1 = 17.
      if (i < 16 * 16 * 16) {
        p[0] = static_cast<uint8_t>(17 * (i % 16)), p[1] = static_cast<uint8_t>(17 * (i / 16 % 16)),
        p[2] = static_cast<uint8_t>(17 * (i / 256));
      } else {
        // A linear congruential step seeded with 11 supplies the top byte of each new state, so
        // the noise is the same on every run.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
      }
    }
  return t;
}

// The page's pixels as R, G, B bytes, row after row.
std::vector<uint8_t> RgbOf(TestImage& t) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < t.inf.dwHeight; ++y)
    for (uint32_t x = 0; x < t.inf.dwWidth; ++x) {
      const uint8_t* p = t.Row(y) + 3 * x;
      // In BGR order, byte 0 of a pixel is blue, so the first and third bytes swap. The result is
      // always R, G, B and can be compared with the TIFF data.
      const bool bgr = t.inf.orderRGB == IMG_FLT_COLOR_BGR;
      out.insert(out.end(), {bgr ? p[2] : p[0], p[1], bgr ? p[0] : p[2]});
    }
  return out;
}

// Writes an uncompressed, contiguous 8-bit RGB TIFF as one strip of h rows. It stops at the first
// scanline that fails and returns false if the file cannot be opened.
bool WriteTiff(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  bool ok = true;
  for (uint32_t y = 0; y < h && ok; ++y)
    ok = TIFFWriteScanline(tif, const_cast<uint8_t*>(rgb.data() + size_t{y} * w * 3), y, 0) >= 0;
  TIFFClose(tif);
  return ok;
}

// Returns an empty vector if the file cannot be opened, if its size or sample format differs from
// w by h 8-bit RGB, or if any scanline read fails. Callers detect all of these by checking the
// size.
std::vector<uint8_t> ReadTiff(const std::string& path, uint32_t w, uint32_t h) {
  std::vector<uint8_t> rgb;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return rgb;
  uint32_t tw = 0, th = 0;
  uint16_t spp = 0, bps = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  if (tw == w && th == h && spp == 3 && bps == 8) {
    rgb.resize(size_t{w} * h * 3);
    for (uint32_t y = 0; y < h; ++y)
      if (TIFFReadScanline(tif, rgb.data() + size_t{y} * w * 3, y, 0) < 0) rgb.clear();
  }
  TIFFClose(tif);
  return rgb;
}

// Each test gets a fresh directory holding the RGB and grey profiles and a corrupt file, with
// VISTEL_COLOR_DIR pointing at it. The colour module is initialised after the files exist and
// terminated when the test ends.
class Icm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kProfiles / kRgbProfile)) << "icc-profiles-free is not installed (scripts/setup)";
    fs::copy_file(kProfiles / kRgbProfile, fs::path(colours_.Path()) / kRgbProfile);
    fs::copy_file(kProfiles / kGreyProfile, fs::path(colours_.Path()) / kGreyProfile);
    // 600 identical bytes, which the refusal test expects to be rejected with IMG_FLT_ERR_ICM.
    testsupport::WriteFile(colours_.File("broken.icc"), std::string(600, '\x5A'));
    ASSERT_EQ(HUX_ImgFlt_InitICM(), 1);
  }
  void TearDown() override { HUX_ImgFlt_TerminateICM(); }

  // colours_ is declared before env_, so the directory exists before env_ reads its path. The
  // variable is also restored before the directory is removed.
  testsupport::TempDir colours_;
  testsupport::ScopedEnv env_{"VISTEL_COLOR_DIR", colours_.Path()};
};

TEST_F(Icm, AgreesWithTificcOnARealProfile) {
  // std::system returns 0 only when command -v finds tificc.
  ASSERT_EQ(std::system("command -v tificc > /dev/null"), 0) << "liblcms2-utils is not installed (scripts/setup)";
  for (bool dib : {true, false})
    for (uint8_t order : {IMG_FLT_COLOR_BGR, IMG_FLT_COLOR_RGB}) {
      SCOPED_TRACE(std::string(dib ? "DIB" : "bare rows") + (order == IMG_FLT_COLOR_BGR ? ", BGR" : ", RGB"));
      TestImage t = ColourPage(dib, order);
      const std::vector<uint8_t> before = RgbOf(t);
      const std::string in = colours_.File("in.tif"), out = colours_.File("out.tif");
      ASSERT_TRUE(WriteTiff(in, before, 96, 64));
      // The reference run converts the same pixels from the RGB profile to Little CMS's built-in
      // sRGB with rendering intent 0.
      const std::string command = "tificc -t 0 -i '" + (kProfiles / kRgbProfile).string() + "' -o '*sRGB' '" + in +
                                  "' '" + out + "' > /dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      const std::vector<uint8_t> expected = ReadTiff(out, 96, 64);
      ASSERT_EQ(expected.size(), before.size());

      // The profile is passed by file name only. The fixture copied it into the directory that
      // VISTEL_COLOR_DIR names.
      ASSERT_EQ(HUX_ImgFlt_TranslateColorICM(&t.inf, kRgbProfile, 0), 0);
      const std::vector<uint8_t> got = RgbOf(t);
      int worst = 0;
      size_t changed = 0;
      // Tracks the largest per-channel difference from tificc and counts the bytes that differ
      // from the original.
      for (size_t i = 0; i < got.size(); ++i) {
        worst = std::max(worst, std::abs(got[i] - expected[i]));
        changed += got[i] != before[i];
      }
      EXPECT_LE(worst, 1) << "per channel against tificc";
      // More than half of the 18432 channel bytes must change.
      EXPECT_GT(changed, got.size() / 2) << "the profile must actually move the colours";
      if (dib) {
        // Byte 14 of the DIB buffer is expected to still hold the bit depth 24.
        EXPECT_EQ(t.buffer[14], 24) << "the header is not touched";
      }
    }
}

TEST_F(Icm, RefusalsLeaveThePageUntouched) {
  struct Case {
    const char* profile;
    uint32_t flag;
    int32_t code;
  } cases[] = {{"missing.icc", 0, IMG_FLT_ERR_PROFILE},
               {"broken.icc", 0, IMG_FLT_ERR_ICM},
               {kGreyProfile, 0, IMG_FLT_ERR_ICM},
               {kRgbProfile, 1, IMG_FLT_ERR_ICM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    TestImage t = ColourPage(true, IMG_FLT_COLOR_BGR);
    // This is a copy of the whole buffer, header included, so any write at all fails the
    // comparison.
    const std::vector<uint8_t> before = t.buffer;
    EXPECT_EQ(HUX_ImgFlt_TranslateColorICM(&t.inf, c.profile, c.flag), c.code);
    EXPECT_EQ(t.buffer, before);
  }
  TestImage grey = MakeImage(8, 8, 8);
  // An 8-bit page is refused as unsupported, even with a valid RGB profile.
  EXPECT_EQ(HUX_ImgFlt_TranslateColorICM(&grey.inf, kRgbProfile, 0), IMG_FLT_ERR_UNSUPPORTED);
  // After termination, the call must fail with IMG_FLT_ERR_ICM. TearDown still calls
  // HUX_ImgFlt_TerminateICM again afterwards.
  HUX_ImgFlt_TerminateICM();
  TestImage t = ColourPage(false, IMG_FLT_COLOR_BGR);
  EXPECT_EQ(HUX_ImgFlt_TranslateColorICM(&t.inf, kRgbProfile, 0), IMG_FLT_ERR_ICM) << "not initialised";
}

}  // namespace
}  // namespace imgflt
