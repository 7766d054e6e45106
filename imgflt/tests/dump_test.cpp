// The tuning file "HuxImgFlt.ini" read at the moment of use, and the
// parameter dump it switches on: file names and numbering, header and field
// lines, enumerator names.
#include <gtest/gtest.h>

#include <testsupport/temp_env.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "fixtures.h"
#include "tuning/param_dump.h"
#include "tuning/tuning_ini.h"

namespace imgflt::test {
namespace {

namespace fs = std::filesystem;

// A Windows folder of its own for each test, holding the tuning file.
class TuningFile {
 public:
  // env_ is declared after windows_, so the folder exists before the variable points at it, and
  // the variable is restored before the folder is removed.
  TuningFile() : env_("VISTEL_WINDOWS_DIR", windows_.Path()) {}
  // Replaces the whole file each time, so earlier switches vanish.
  void Write(const std::string& text) { testsupport::WriteFile(windows_.File("HuxImgFlt.ini"), text); }
  // Leaves only the dump-folder switch and removes every other section.
  void DumpInto(const std::string& folder) { Write("[ImgFlt]\noutputDir=" + folder + "\n"); }

 private:
  testsupport::TempDir windows_;
  testsupport::ScopedEnv env_;
};

// The names are sorted so that repeated listings compare in a stable order.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Contains(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

TEST(TuningIni, SwitchesAreReadWhenUsed) {
  TuningFile ini;
  // The fresh folder holds no tuning file yet, so every switch has its default.
  EXPECT_FALSE(tuning::AllSideDetect()) << "no file: default";
  EXPECT_FALSE(tuning::CropRemovesSpecks());
  EXPECT_EQ(tuning::DumpFolder(), "");
  // Section and key names match without regard to case, and spaces around '=' and quotes around a
  // value are accepted.
  ini.Write("[deskew]\nALLSIDEDETECT = 1\n[Crop]\nnRmvKind=\"1\"\n[ImgFlt]\noutputDir=/some/where\n");
  EXPECT_TRUE(tuning::AllSideDetect());
  EXPECT_TRUE(tuning::CropRemovesSpecks());
  EXPECT_EQ(tuning::DumpFolder(), "/some/where");
  // A value of 2 does not switch on, and a file without outputDir gives an empty folder.
  ini.Write("[Deskew]\nallSideDetect=2\n[Crop]\nnRmvKind=0\n");
  EXPECT_FALSE(tuning::AllSideDetect()) << "only 1 switches it on";
  EXPECT_FALSE(tuning::CropRemovesSpecks());
  EXPECT_EQ(tuning::DumpFolder(), "");
}

TEST(ParamDump, FileStemHasTheDateAndNumberPattern) {
  // tm_mon counts from 0 and tm_year from 1900; the stem shows day-month-year with a four-digit
  // year, the time with underscores, and the number padded to five digits.
  std::tm t{};
  t.tm_mday = 5;
  t.tm_mon = 2;
  t.tm_year = 126;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  EXPECT_EQ(dump::FileStem("QelExecute", t, 42), "QelExecute05-03-2026 07_08_09[00042]");
  EXPECT_EQ(dump::FileStem("QelMulti", t, 9999), "QelMulti05-03-2026 07_08_09[09999]");
}

TEST(ParamDump, NoFolderNoFile) {
  TuningFile ini;
  testsupport::TempDir out;
  // An empty outputDir switches the dump off.
  ini.Write("[ImgFlt]\noutputDir=\n");
  TestImage t = MakeImage(10, 10, 8);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  EXPECT_TRUE(FilesIn(out.Path()).empty());
}

TEST(ParamDump, CallsAreNumberedWithinTheSameSecond) {
  TuningFile ini;
  testsupport::TempDir out;
  std::string folder = out.Path();
  folder.pop_back();  // the separator is added when missing
  ini.DumpInto(folder);
  TestImage t = MakeImage(10, 10, 8);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);

  // The captures are the timestamp, the five-digit number, and whether the file is Start or End.
  const std::regex name(R"(QelExecute(\d\d-\d\d-\d{4} \d\d_\d\d_\d\d)\[(\d{5})\]\((Start|End)\)\.csv)");
  std::map<std::string, std::vector<int>> startsBySecond;
  int ends = 0;
  for (const std::string& file : FilesIn(out.Path())) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(file, m, name)) << file;
    // Start numbers are grouped by their second; each call is expected to give one Start file and
    // one End file.
    if (m[3] == "Start") startsBySecond[m[1]].push_back(std::stoi(m[2]));
    else ++ends;
    if (m[3] == "Start") {
      // Every Start file has an End file with the same stem.
      std::string end = file.substr(0, file.size() - std::string("(Start).csv").size()) + "(End).csv";
      EXPECT_TRUE(fs::exists(out.File(end))) << end;
    }
  }
  EXPECT_EQ(ends, 3);
  for (auto& [second, numbers] : startsBySecond) {
    std::sort(numbers.begin(), numbers.end());
    // Within each second the numbers run 0, 1, 2 without gaps, so the numbering restarts when the
    // second changes.
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i)) << second;
  }
}

TEST(ParamDump, FailedCallLeavesOnlyTheStartFile) {
  TuningFile ini;
  testsupport::TempDir out;
  ini.DumpInto(out.Path());
  TestImage t = MakeImage(10, 10, 4);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  // Halftone on a 4-bit page is refused after the Start file has been written.
  prm.binaryMode = IMG_FLT_HALFTONE;
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), IMG_FLT_ERR_HALFTONE);
  auto files = FilesIn(out.Path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("(Start).csv"), std::string::npos);
}

TEST(ParamDump, TheFolderIsReadAtEveryCall) {
  TuningFile ini;
  testsupport::TempDir first, second;
  TestImage t = MakeImage(10, 10, 8);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  ini.DumpInto(first.Path());
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  ini.DumpInto(second.Path());
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  // Each call writes its Start and End files in the folder named at the time of that call.
  EXPECT_EQ(FilesIn(first.Path()).size(), 2u);
  EXPECT_EQ(FilesIn(second.Path()).size(), 2u);
}

TEST(ParamDump, StartAndEndListTheRecordsFieldByField) {
  TuningFile ini;
  testsupport::TempDir out;
  ini.DumpInto(out.Path());
  TestImage t = MakeImage(10, 4, 8);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  // 9000 lies in rotAngle's 0..35999 range; the End file shows width and height swapped.
  prm.rotAngle = 9000;
  // Dumped under the name SCANNER_MODEL_9, as the expected lines show.
  prm.scannerID = SCANNER_MODEL_9_ALT;
  // 0 is written as "nothing", and so are the untouched contrast and saturation.
  prm.bright = 0;
  prm.threshold = 140;
  prm.halftoneKind = 9;  // not read by this run, but dumped as it is
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  std::string start, end;
  for (const std::string& f : FilesIn(out.Path()))
    (f.find("(Start)") != std::string::npos ? start : end) = testsupport::ReadFile(out.File(f));

  // Enumerators appear by name, gamma tables eight entries to a line, unknown values as an error
  // line followed by the number, and null strings as NULL.
  for (const char* line : {
           "<<< HUX_IMG_INF [0] (画像関連情報) >>>\n",
           "\tdwWidth[IN/OUT], 10 \n",
           "\tdwHeight[IN/OUT], 4 \n",
           "\tbitsPixel[IN/OUT], IMG_FLT_BITSPIXEL8 \n",
           "\tdataDIB[IN], IMG_FLT_OFF \n",
           "\torderRGB[IN], IMG_FLT_COLOR_BGR \n",
           "\tinLineAlign[IN], IMG_FLT_MEM_BNDRY32 \n",
           "\toutBuffKind[OUT], IMG_FLT_MEMAREA_ORGN \n",
           "\thOutBuff[OUT](有効時のみ), 0x0 \n",
           "\timgDpiX[IN], 200 \n",
           "<<< HUX_IMG_FILTER_PARAM [0] (画像編集パラメータ) >>>\n",
           "\tverNo[IN], 9 \n",
           "\tdeskew[IN], IMG_FLT_OFF \n",
           "\tdeskewAngle[IN/OUT], 0.000000 \n",
           "\trotAngle(0～35999)[IN], 9000 \n",
           "\tgamma_r[IN], \n\t  0,  1,  2,  3,  4,  5,  6,  7,\n\t  8,  9, 10, 11, 12, 13, 14, 15,\n",
           "\tbinaryMode[IN], IMG_FLT_BINARY_OFF \n",
           "\tbright[IN], nothing \n",
           "\tthreshold[IN], 140 \n",
           "\tcontrast[IN], nothing \n",
           "\thalftoneKind, ???? halftoneKind error ????, 9 \n",
           "$$$$ subArea1[IN] $$$$\n\tenable[IN], IMG_FLT_OFF \n",
           "$$$$ subArea3[IN] $$$$\n",
           "\tsaturation[IN], nothing \n",
           "\tscannerID[IN], SCANNER_MODEL_9 \n",
           "\tcolortoGray[IN], IMG_FLT_OFF \n",
           "\t,\t++++ SuperImpose ++++ [IN] \n\tstring[IN], NULL \n",
           "\tpDthPrmTbl[IN], NULL \n",
           "\tdetectedAngle[OUT], 65535 \n",
       })
    EXPECT_TRUE(Contains(start, line)) << line;
  // The image block comes before the parameter block, and a plain execute writes no CIM_INFO
  // block.
  EXPECT_LT(start.find("<<< HUX_IMG_INF"), start.find("<<< HUX_IMG_FILTER_PARAM"));
  EXPECT_EQ(start.find("CIM_INFO"), std::string::npos);
  // The end file shows the result: turned, in a new block.
  EXPECT_TRUE(Contains(end, "\tdwWidth[IN/OUT], 4 \n"));
  EXPECT_TRUE(Contains(end, "\toutBuffKind[OUT], IMG_FLT_MEMAREA_NEW \n"));
  // After the call, the handle to the new buffer is no longer 0.
  EXPECT_FALSE(Contains(end, "\thOutBuff[OUT](有効時のみ), 0x0 \n"));
  // The new output buffer belongs to the caller.
  GlobalFree(t.inf.hOutBuff);
}

TEST(ParamDump, MultiListsItsRecordsWithTheirLimits) {
  TestImage t = MakeImage(6, 6, 24);
  HUX_IMG_FILTER_PARAM prm[5];
  const HUX_IMG_FILTER_PARAM* prms[5];
  CIM_INFO cims[4]{};
  const CIM_INFO* cimPtrs[4];
  for (int i = 0; i < 5; ++i) {
    // verNo 3 to 7, so each dumped block can be recognised by its version.
    prm[i] = NothingRecord(static_cast<uint16_t>(i + 3));
    prms[i] = &prm[i];
  }
  // Each table row is dumped as clamp, m, n; the first two rows are checked.
  DTH_PARAM dth[5] = {{80, 0, 45}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  prm[1].pDthPrmTbl = dth;
  prm[1].contrast = -5;
  prm[1].superImpose.string = "Seite";
  prm[1].superImpose.fontName = "Sans";
  // The null third record is skipped but keeps its index, so the fourth record is still [3].
  prms[2] = nullptr;
  // One known kind is written as Japanese text, another by name, and the unknown 3 as an error
  // line; the fourth block lies beyond the limit of three.
  const uint8_t kinds[4] = {COLOR_EXTRACT, COLOR_NONE, 3, COLOR_JUDGE};
  for (int i = 0; i < 4; ++i) {
    cims[i].mngKind = kinds[i];
    cimPtrs[i] = &cims[i];
  }
  const HUX_IMG_INF* images[] = {&t.inf};
  std::string text = dump::Format({images, prms, cimPtrs});
  EXPECT_TRUE(Contains(text, "<<< HUX_IMG_FILTER_PARAM [0] (画像編集パラメータ) >>>\n\tverNo[IN], 3 \n"));
  EXPECT_TRUE(Contains(text, "<<< HUX_IMG_FILTER_PARAM [1] (画像編集パラメータ) >>>\n\tverNo[IN], 4 \n"));
  EXPECT_FALSE(Contains(text, "HUX_IMG_FILTER_PARAM [2]")) << "a null record is skipped";
  EXPECT_TRUE(Contains(text, "<<< HUX_IMG_FILTER_PARAM [3] (画像編集パラメータ) >>>\n\tverNo[IN], 6 \n"));
  EXPECT_FALSE(Contains(text, "HUX_IMG_FILTER_PARAM [4]")) << "at most four";
  EXPECT_TRUE(Contains(text, "\tpDthPrmTbl(clamp, m, n)[IN], 80, 0, 45 \n\tpDthPrmTbl(clamp, m, n)[IN], 1, 2, 3 \n"));
  EXPECT_TRUE(Contains(text, "\tstring[IN], Seite \n"));
  EXPECT_TRUE(Contains(text, "\tcontrast[IN], -5 \n"));
  EXPECT_TRUE(Contains(text, "\tfontName[IN], Sans \n"));
  EXPECT_TRUE(Contains(text, "<<< CIM_INFO [0] (カラーイメージマネージメント情報) >>>\n\tmngKind[IN], 色抽出 \n"));
  EXPECT_TRUE(Contains(text, "<<< CIM_INFO [1] (カラーイメージマネージメント情報) >>>\n\tmngKind[IN], COLOR_NONE \n"));
  EXPECT_TRUE(Contains(text, "\tmngKind, ???? mngKind error ????, 3 \n"));
  EXPECT_FALSE(Contains(text, "CIM_INFO [3]")) << "at most three";
  // CIM_INFO blocks come after the parameter records.
  EXPECT_LT(text.find("<<< HUX_IMG_FILTER_PARAM [3]"), text.find("<<< CIM_INFO [0]"));

  // The entry itself writes under its own prefix.
  TuningFile ini;
  testsupport::TempDir out;
  ini.DumpInto(out.Path());
  HUX_IMG_FILTER_PARAM* run[] = {&prm[0]};
  HUX_IMG_INF outs[1]{};
  // One record run through the multi entry; its two dump files carry the QelMulti prefix.
  ASSERT_EQ(HUX_ImgFlt_Execute_Multi(&t.inf, run, nullptr, outs, 1), 0);
  GlobalFree(outs[0].hOutBuff);
  auto files = FilesIn(out.Path());
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& f : files) EXPECT_EQ(f.rfind("QelMulti", 0), 0u) << f;
}

TEST(ParamDump, DecisionRecordsFollowTheFilterRecords) {
  TestImage t = MakeImage(6, 6, 24);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  const HUX_IMG_INF* images[] = {&t.inf};
  const HUX_IMG_FILTER_PARAM* prms[] = {&prm};
  DISTIN_CLBW clbw{};
  clbw.colorRatio = 250;
  clbw.ignWidth = 12;
  clbw.backDistin = IMG_FLT_ON;
  clbw.endDistin = 7;
  DISTIN_BLANK blank{};
  blank.toBinKind = IMG_FLT_DISTIN_TOBIN_DTH;
  blank.threshold = 128;
  blank.ratio = 40;
  blank.ignWidth = 3;
  // The null first record is skipped, the second is dumped as [1], and the third lies beyond the
  // limit of two.
  const DISTIN_CLBW* clbws[] = {nullptr, &clbw, &clbw};
  const DISTIN_BLANK* blanks[] = {&blank};
  CIM_INFO cim{};
  const CIM_INFO* cims[] = {&cim};
  // The order checked below is filter records, colour/monochrome, blank, then CIM_INFO.
  const std::string text = dump::Format({images, prms, cims, clbws, blanks});
  EXPECT_TRUE(Contains(text, "<<< DISTIN_CLBW [1] (白黒カラー判別) >>>\n\tcolorRatio[IN], 250 \n\tignWidth[IN], 12 \n"
                             "\tbackDistin[IN], IMG_FLT_ON \n\tendDistin, ???? endDistin error ????, 7 \n"));
  EXPECT_FALSE(Contains(text, "DISTIN_CLBW [0]")) << "a null record is skipped";
  EXPECT_FALSE(Contains(text, "DISTIN_CLBW [2]")) << "at most two";
  EXPECT_TRUE(Contains(text, "<<< DISTIN_BLANK [0] (空白ページ判別) >>>\n\ttoBinKind[IN], IMG_FLT_DISTIN_TOBIN_DTH \n"
                             "\tthreshold[IN], 128 \n\tratio[IN], 40 \n\tignWidth[IN], 3 \n"));
  EXPECT_LT(text.find("<<< HUX_IMG_FILTER_PARAM [0]"), text.find("<<< DISTIN_CLBW [1]"));
  EXPECT_LT(text.find("<<< DISTIN_CLBW [1]"), text.find("<<< DISTIN_BLANK [0]"));
  EXPECT_LT(text.find("<<< DISTIN_BLANK [0]"), text.find("<<< CIM_INFO [0]"));

  // The two-record entry lists its DISTIN_CLBW.
  TuningFile ini;
  testsupport::TempDir out;
  ini.DumpInto(out.Path());
  HUX_IMG_FILTER_PARAM mono = NothingRecord(), colour = NothingRecord();
  DISTIN_CLBW_RESULT result{};
  // The two-record entry dumps under QelDistinClbw, listing its decision record as [0] and its
  // second filter record as [1].
  ASSERT_EQ(HUX_ImgFlt_Execute_With_Distin_CLBW(&t.inf, &mono, &colour, &clbw, &result), 0);
  const auto files = FilesIn(out.Path());
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& f : files) {
    EXPECT_EQ(f.rfind("QelDistinClbw", 0), 0u) << f;
    const std::string body = testsupport::ReadFile(out.File(f));
    EXPECT_TRUE(Contains(body, "<<< DISTIN_CLBW [0] (白黒カラー判別) >>>\n\tcolorRatio[IN], 250 \n")) << f;
    EXPECT_TRUE(Contains(body, "<<< HUX_IMG_FILTER_PARAM [1] (画像編集パラメータ) >>>\n")) << f;
  }
}

TEST(TuningIni, CleanUpAndOrientationSwitchesAreReadWhenUsed) {
  TuningFile ini;
  // With no tuning file every value takes its default, and all four hole sides are on.
  EXPECT_EQ(tuning::BorderCornerTenths(), 150);
  EXPECT_EQ(tuning::BorderSideTenths(), 30);
  EXPECT_EQ(tuning::BorderBottomTenths(30), 30);
  const tuning::HoleSwitches holes = tuning::ReadHoleSwitches();
  EXPECT_EQ(holes.minDepth, 10);
  EXPECT_EQ(holes.maxDepth, 254);
  EXPECT_EQ(holes.rangeMin, 38);
  EXPECT_EQ(holes.rangeMax, 120);
  EXPECT_EQ(holes.margin, 5);
  EXPECT_EQ(holes.up + holes.down + holes.left + holes.right, 4);
  EXPECT_EQ(holes.fillWhite, 0);
  tuning::DthSwitches dth = tuning::OrientationDth();
  EXPECT_EQ(dth.clamp, 80);
  EXPECT_EQ(dth.m, 0);
  EXPECT_EQ(dth.n, 45);
  // A negative side limit, a maxDepth beyond a byte and a dthN of 999 test the bounds: the first
  // falls back to the default, maxDepth is kept as 300, and dthN is capped at 255.
  ini.Write("[RmvBrdAuto]\nareaLimitCorner=90\nareaLimitSide=-1\nareaLimitBottom=12\n"
            "[HoleRemoval]\nminDepth=20\nmaxDepth=300\nrangeMin=40\nrangeMax=100\nmargin=7\n"
            "Up=0\nDown=0\nLeft=0\nRight=0\nFillWhite=1\n"
            "[AutoImageOrientation]\ndthClamp=60\ndthM=3\ndthN=999\n");
  EXPECT_EQ(tuning::BorderCornerTenths(), 90);
  EXPECT_EQ(tuning::BorderSideTenths(), 30) << "negative: the default";
  EXPECT_EQ(tuning::BorderBottomTenths(30), 12);
  const tuning::HoleSwitches set = tuning::ReadHoleSwitches();
  EXPECT_EQ(set.minDepth, 20);
  EXPECT_EQ(set.maxDepth, 300);
  EXPECT_EQ(set.rangeMin, 40);
  EXPECT_EQ(set.rangeMax, 100);
  EXPECT_EQ(set.margin, 7);
  EXPECT_EQ(set.up + set.down + set.left + set.right, 0);
  EXPECT_EQ(set.fillWhite, 1);
  dth = tuning::OrientationDth();
  EXPECT_EQ(dth.clamp, 60);
  EXPECT_EQ(dth.m, 3);
  EXPECT_EQ(dth.n, 255) << "at most a byte";
}

TEST(ParamDump, UnwritableFolderNeverFailsTheCall) {
  TuningFile ini;
  // The folder does not exist, and the call still returns 0.
  ini.DumpInto("/nonexistent-folder/for/the/dump");
  TestImage t = MakeImage(10, 10, 8);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  EXPECT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
}

}  // namespace
}  // namespace imgflt::test
